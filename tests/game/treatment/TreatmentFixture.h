#pragma once
// A harness whose treatment rooms are entered directly: a routing record filled as a lobby tap fills
// it, the room's effects registered, the room shown. The mini-game catalogue is put back afterwards.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "src/app/Common.h"
#include "src/app/Middle.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/minigames/MiniGameCatalogue.h"
#include "src/game/treatment/Heal.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRToolbar.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {

class TreatmentTest : public GameHarnessTest {
protected:
    void SetUp() override {
        GameHarnessTest::SetUp();
        Common::loadEffect();
        ZQUtils::resetClickTimes();
    }
    // Nothing here looks at pixels.
    void configureHarness(HarnessOptions& options) override { options.skipUnseenFrames = true; }

    void TearDown() override {
        MiniGameCatalogue::instance().restoreDefaults();
        GameHarnessTest::TearDown();
    }

    static SpritePatient* newRecord(int room, int disease, int model) {
        SpritePatient* record = SpritePatient::create();
        record->setRoomType(static_cast<ClickSpriteType>(room));
        record->setDiseaseIndex(disease);
        record->setModelIndex(model);
        record->setModelSex(model == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
        record->setJumpType(JUMP_TO_HEAL);
        g_clickSprite = record;
        return record;
    }

    // The scene's first layer as T, or null.
    template <class T>
    T* layer() {
        eng::Scene* s = scene();
        if (!s) return nullptr;
        for (eng::Node* child : s->getChildren())
            if (T* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }

    // The room for a fresh record, shown and past its first frame (the curtain starts to open).
    Heal* enterRoom(int room, int disease, int model = 0) {
        newRecord(room, disease, model);
        Middle::addSoundEffect();
        eng::Director::getInstance()->replaceScene(Heal::scene());
        h().step(2);
        return layer<Heal>();
    }

    // Runs frames until the toolbar is enabled (the curtain has opened).
    bool openCurtain(Heal* heal) {
        return h().waitUntil([&] { return heal->getToolBar()->isEnabled(); }, 1.0);
    }

    // Effects started whose file name contains part.
    int plays(const std::string& part) {
        int n = 0;
        for (const auto& e : h().log().entries())
            if (e.type == "sound" && e.text.rfind("playEffect ", 0) == 0 && e.text.find(part) != std::string::npos) ++n;
        return n;
    }

    eng::Point backButton(Heal* heal) {
        eng::Node* back = heal->getToolBar()->getItemByTag(Heal::kBackButtonTag);
        const eng::Size size = back->getContentSize();
        return back->convertToWorldSpace(eng::Point(size.width / 2, size.height / 2));
    }
};

}  // namespace hospital::test
