/*
 * Defines the globals that scenes share and the function that puts them back. The initial values
 * stand twice, in the definitions and in resetGameState(), so a new or changed global has to be
 * edited in both places.
 */
#include "src/game/common/GameState.h"

#include "src/game/common/SpritePatient.h"

// Never destroyed: a record still held when the process ends is not released after the engine has
// gone (the application's shut-down resets the state while the engine is alive).
eng::RefPtr<SpritePatient>& g_clickSprite = *new eng::RefPtr<SpritePatient>();
eng::Point g_layerPosition;
bool g_carAppearFlag = false;
// −1 and not 0 in these counters, because 0 is a valid model index and a valid rotation position.
int g_lastSurgeryModelIndex = -1;
int g_lastEntModelIndex = -1;
int g_lastMedicineModelIndex = -1;
int g_lastAmbulanceModelIndex = -1;
int g_lastSurgeryIndex = -1;
int g_lastEntIndex = -1;
int g_lastMedicineIndex = -1;
std::array<bool, MODEL_COUNT> MODEL_APPEAR_FLAG{};
// Spelled out because {} would give 0, which is outside the candy range 1–5.
std::array<int, 5> MODEL_CANDY_ORDER = {1, 1, 1, 1, 1};
std::array<bool, 5> MODEL_GET_CANDY{};
std::array<bool, 5> CANDY_APPEAR{};
std::array<bool, 5> CANDY_TWINKLE{};
std::array<bool, 5> PROMPT_APPEAR{};
std::array<bool, 5> MODEL_GET_CALL{};
std::array<bool, 16> TOOTH_DENTAL_FLAG{};
float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;

void resetGameState() {
    // Drops the held record; the global itself stays usable for the next tap.
    g_clickSprite.reset();
    g_layerPosition = eng::Point(0, 0);
    g_carAppearFlag = false;
    g_lastSurgeryModelIndex = -1;
    g_lastEntModelIndex = -1;
    g_lastMedicineModelIndex = -1;
    g_lastAmbulanceModelIndex = -1;
    g_lastSurgeryIndex = -1;
    g_lastEntIndex = -1;
    g_lastMedicineIndex = -1;
    MODEL_APPEAR_FLAG.fill(false);
    MODEL_CANDY_ORDER.fill(1);
    MODEL_GET_CANDY.fill(false);
    CANDY_APPEAR.fill(false);
    CANDY_TWINKLE.fill(false);
    PROMPT_APPEAR.fill(false);
    MODEL_GET_CALL.fill(false);
    TOOTH_DENTAL_FLAG.fill(false);
    TO_SCALE_WIDTH = 1.0f;
    TO_SCALE_HEIGHT = 1.0f;
}
