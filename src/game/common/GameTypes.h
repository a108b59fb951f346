#pragma once
// The routing record's value types and the fixed tables every scene shares: the five patient models
// and the three ward-room treatment rotations.
#include <array>

// The lobby element a patient belongs to; decides the treatment the treatment room starts.
enum ClickSpriteType : int {
    CLICK_SURGERY_ROOM = 1,   // next entry of the surgery rotation
    CLICK_ENT_ROOM = 2,       // next entry of the ENT rotation
    CLICK_MEDICINE_ROOM = 3,  // next entry of the medicine rotation
    CLICK_FLOOR_002 = 4,      // P025
    CLICK_FLOOR_003 = 5,      // P026
    // 6 is not used.
    CLICK_FLOOR_004 = 7,  // P028
    CLICK_FLOOR_001 = 8,  // P029
    CLICK_NURSE = 9,      // P030
    CLICK_CAR = 10,       // P031
};

// Picks the "_b" or "_g" voice-over lines.
enum ModelSex : int {
    MODEL_SEX_BOY = 1,
    MODEL_SEX_GIRL = 2,
};

// Where the hand-over scene goes next.
enum JumpType : int {
    JUMP_TO_WELCOME = 1,
    JUMP_TO_HEAL = 2,
};

enum CompleteState : int {
    COMPLETE_DONE = 1,  // the completion scene was reached
    COMPLETE_NONE = 2,
};

// Patient models by model index: 0 boy, 1 girl, 2 vampire, 3 alien, 4 dragon.
inline constexpr int MODEL_COUNT = 5;
// Layout names ("boy.plist" …).
inline constexpr std::array<const char*, MODEL_COUNT> MODEL_LAYOUT_NAMES = {"boy", "girl", "vampire", "alien",
                                                                            "dragon"};
// Sound file stems: the alien's sounds are named "saucerman".
inline constexpr std::array<const char*, MODEL_COUNT> MODEL_SOUND_STEMS = {"boy", "girl", "vampire", "saucerman",
                                                                           "dragon"};

// The model's layout name or sound stem; "" for an index that is not one of the five models.
inline const char* modelLayoutName(int modelIndex) {
    return modelIndex >= 0 && modelIndex < MODEL_COUNT ? MODEL_LAYOUT_NAMES[modelIndex] : "";
}
inline const char* modelSoundStem(int modelIndex) {
    return modelIndex >= 0 && modelIndex < MODEL_COUNT ? MODEL_SOUND_STEMS[modelIndex] : "";
}

// The cyclic treatment order of each ward room (disease numbers; 32 is the dental clinic). The counters
// g_lastSurgeryIndex, g_lastEntIndex and g_lastMedicineIndex name the position used last.
inline constexpr std::array<int, 12> SURGERY_DISEASE_ORDER = {6, 11, 2, 3, 5, 7, 12, 1, 4, 8, 10, 9};
inline constexpr std::array<int, 6> ENT_DISEASE_ORDER = {13, 14, 15, 16, 17, 32};
inline constexpr std::array<int, 7> MEDICINE_DISEASE_ORDER = {18, 19, 20, 21, 22, 23, 24};
