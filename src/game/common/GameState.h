#pragma once
// The game state that outlives a scene. Nothing here is persisted: every launch starts from the
// initial values, which resetGameState() puts back (the application's launch calls it, so every run
// of a process that launches the game more than once starts afresh).
#include <array>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "src/game/common/GameTypes.h"

class SpritePatient;

// The tapped patient, the routing record from the lobby tap until the lobby's opening curtain has
// finished. Retained: assigning releases the previous record. Null while the child is in the lobby.
extern eng::RefPtr<SpritePatient>& g_clickSprite;
// The lobby layer's saved position (the floor the lobby shows).
extern eng::Point g_layerPosition;
// The ambulance is parked at the lobby door.
extern bool g_carAppearFlag;

// Model index of the patient last placed in each ward room, and last drawn by the ambulance game; −1
// for none.
extern int g_lastSurgeryModelIndex;
extern int g_lastEntModelIndex;
extern int g_lastMedicineModelIndex;
extern int g_lastAmbulanceModelIndex;

// Positions in the ward rooms' rotations (GameTypes.h), −1 before the first patient.
extern int g_lastSurgeryIndex;
extern int g_lastEntIndex;
extern int g_lastMedicineIndex;

// Models already placed in the ward rooms of the current lobby.
extern std::array<bool, MODEL_COUNT> MODEL_APPEAR_FLAG;
// The candy game: the candy (1–5) each patient wants, which candies were given and shown, and which
// patients twinkle and show their prompt.
extern std::array<int, 5> MODEL_CANDY_ORDER;
extern std::array<bool, 5> MODEL_GET_CANDY;
extern std::array<bool, 5> CANDY_APPEAR;
extern std::array<bool, 5> CANDY_TWINKLE;
extern std::array<bool, 5> PROMPT_APPEAR;
// The nurse game: whether each patient has been served.
extern std::array<bool, 5> MODEL_GET_CALL;
// Per-tooth state of the dental clinic.
extern std::array<bool, 16> TOOTH_DENTAL_FLAG;

// Screen scale factors: visible width ÷ 1024 and visible height ÷ 768.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// Every global above back to its initial value; the record is released.
void resetGameState();
