// The patient record's defaults, the rotation tables and the reset of the shared game state.
#include <gtest/gtest.h>

#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

// Checks the patient record's defaults and setters, a few entries of the model and disease tables,
// and the reset of the shared globals. The reset test first gives the globals values that differ
// from the expected ones, then calls resetGameState() and reads them back, so a global the reset
// skipped would show. The same test follows reference counts to prove that g_clickSprite owns its
// record: assigning retains the new one and releases the old.
class GameStateTest : public GameHarnessTest {};

TEST_F(GameStateTest, ANewPatientIsAFreshRecord) {
    for (SpritePatient* patient : {SpritePatient::create(), SpritePatient::create("test/layout/box.png")}) {
        ASSERT_NE(patient, nullptr);
        EXPECT_EQ(patient->getDiseaseStatus(), DISEASE_STATUS_NEW);
        EXPECT_EQ(patient->getRoomType(), 0);
        // -1 stands for no model yet; 0 would not do, as it is the index of a real model.
        EXPECT_EQ(patient->getModelIndex(), -1);
        EXPECT_EQ(patient->getDiseaseIndex(), -1);
        EXPECT_EQ(patient->getModelSex(), MODEL_SEX_BOY);
        EXPECT_EQ(patient->getJumpType(), JUMP_TO_WELCOME);
        EXPECT_EQ(patient->getCompleteState(), COMPLETE_NONE);
    }
    SpritePatient* shown = SpritePatient::create("test/layout/box.png");
    EXPECT_TRUE(shown->isSpriteLoaded());
    EXPECT_EQ(shown->getContentSize(), eng::Size(40, 40));
    // All six fields are set before the first is read back, so a setter that wrote into another's
    // field would show.
    shown->setRoomType(CLICK_CAR);
    shown->setModelIndex(3);
    shown->setDiseaseIndex(31);
    shown->setModelSex(MODEL_SEX_GIRL);
    shown->setJumpType(JUMP_TO_HEAL);
    shown->setCompleteState(COMPLETE_DONE);
    EXPECT_EQ(shown->getRoomType(), CLICK_CAR);
    EXPECT_EQ(shown->getModelIndex(), 3);
    EXPECT_EQ(shown->getDiseaseIndex(), 31);
    EXPECT_EQ(shown->getModelSex(), MODEL_SEX_GIRL);
    EXPECT_EQ(shown->getJumpType(), JUMP_TO_HEAL);
    EXPECT_EQ(shown->getCompleteState(), COMPLETE_DONE);
}

TEST_F(GameStateTest, ModelsAndRotations) {
    EXPECT_STREQ(modelLayoutName(3), "alien");
    EXPECT_STREQ(modelSoundStem(3), "saucerman");
    // An index outside the table, here -1 or 5, gives an empty string and not a null pointer,
    // which EXPECT_STREQ would tell apart from "".
    EXPECT_STREQ(modelLayoutName(-1), "");
    EXPECT_STREQ(modelSoundStem(5), "");
    // The first patient of each room gets the first entry; the last positions are 11, 5 and 6.
    EXPECT_EQ(SURGERY_DISEASE_ORDER.front(), 6);
    EXPECT_EQ(SURGERY_DISEASE_ORDER[11], 9);
    EXPECT_EQ(ENT_DISEASE_ORDER[5], 32);
    EXPECT_EQ(MEDICINE_DISEASE_ORDER.front(), 18);
    EXPECT_EQ(MEDICINE_DISEASE_ORDER[6], 24);
}

TEST_F(GameStateTest, TheRecordIsRetainedAndEveryGlobalResets) {
    SpritePatient* first = SpritePatient::create();
    g_clickSprite = first;
    // The count is exact only after the drain, once the reference left over from create() is gone.
    drain();
    ASSERT_EQ(first->getReferenceCount(), 1u) << "held by the global alone";
    // Keeps the first record alive past the reassignment: its count goes from 1 to 2 here and back
    // to 1 when the global lets go. Without it the next count would be read from a freed object.
    eng::RefPtr<SpritePatient> watch = first;
    eng::RefPtr<SpritePatient> second = SpritePatient::create();
    g_clickSprite = second.get();
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the previous record is released";
    EXPECT_EQ(g_clickSprite.get(), second.get());
    watch.reset();

    g_layerPosition = eng::Point(0, -1536);
    g_carAppearFlag = true;
    g_lastSurgeryModelIndex = g_lastEntModelIndex = g_lastMedicineModelIndex = g_lastAmbulanceModelIndex = 2;
    g_lastSurgeryIndex = 11;
    g_lastEntIndex = 5;
    g_lastMedicineIndex = 6;
    MODEL_APPEAR_FLAG.fill(true);
    // 4 differs both from the 1 expected after the reset and from a plain zero fill.
    MODEL_CANDY_ORDER.fill(4);
    MODEL_GET_CANDY.fill(true);
    CANDY_APPEAR.fill(true);
    CANDY_TWINKLE.fill(true);
    PROMPT_APPEAR.fill(true);
    MODEL_GET_CALL.fill(true);
    TOOTH_DENTAL_FLAG.fill(true);
    TO_SCALE_WIDTH = 1.33f;
    TO_SCALE_HEIGHT = 0.5f;

    drain();
    // The two holders are `second` and the global, so a drop to 1 means the reset gave up just the
    // global's reference.
    ASSERT_EQ(second->getReferenceCount(), 2u);
    resetGameState();
    EXPECT_EQ(g_clickSprite.get(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u) << "the reset released the record";
    EXPECT_EQ(g_layerPosition, eng::Point(0, 0));
    EXPECT_FALSE(g_carAppearFlag);
    // These go back to -1, not 0, because 0 is a valid position in the tables.
    for (int index : {g_lastSurgeryModelIndex, g_lastEntModelIndex, g_lastMedicineModelIndex,
                      g_lastAmbulanceModelIndex, g_lastSurgeryIndex, g_lastEntIndex, g_lastMedicineIndex})
        EXPECT_EQ(index, -1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(MODEL_APPEAR_FLAG[static_cast<size_t>(i)]);
        EXPECT_EQ(MODEL_CANDY_ORDER[static_cast<size_t>(i)], 1);
        // The five flags share one expectation, so a failure names the entry's check but not which
        // array was still set.
        EXPECT_FALSE(MODEL_GET_CANDY[static_cast<size_t>(i)] || CANDY_APPEAR[static_cast<size_t>(i)] ||
                     CANDY_TWINKLE[static_cast<size_t>(i)] || PROMPT_APPEAR[static_cast<size_t>(i)] ||
                     MODEL_GET_CALL[static_cast<size_t>(i)]);
    }
    for (bool flag : TOOTH_DENTAL_FLAG) EXPECT_FALSE(flag);
    EXPECT_EQ(TO_SCALE_WIDTH, 1.0f);
    EXPECT_EQ(TO_SCALE_HEIGHT, 1.0f);
}

}  // namespace
}  // namespace hospital::test
