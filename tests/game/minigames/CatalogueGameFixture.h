#pragma once
// The mini-games' fixture: a patient of a room (surgery unless a test says otherwise), the room's sounds
// and a fixture room; the game is made by the catalogue and begun as the treatment room begins it, and
// its finish fades to a marker.
#include <string>
#include <vector>

#include "src/app/Middle.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/MiniGameCatalogue.h"
#include "tests/game/minigames/MiniGameFixture.h"

namespace hospital::test {

class CatalogueGameTest : public GameHarnessTest {
protected:
    // Nothing here reads pixels: frames nobody captures are not drawn.
    void configureHarness(HarnessOptions& options) override { options.skipUnseenFrames = true; }
    void TearDown() override {
        DiseaseBase::setNextSceneFunction(nullptr);
        GameHarnessTest::TearDown();
    }

    // The patient, the room's sounds and the room; the game is added by start() or startWith().
    void prepare(int disease, int model) {
        Common::loadEffect();
        SpritePatient* patient = SpritePatient::create();
        patient->setRoomType(roomType);
        patient->setModelIndex(model);
        patient->setModelSex(model == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
        patient->setDiseaseIndex(disease);
        g_clickSprite = patient;
        Middle::addSoundEffect();
        DiseaseBase::setNextSceneFunction(&FixtureComplete::scene);
        room = FixtureRoom::create();
        ASSERT_TRUE(room);
        scene()->addChild(room);
        firstScene = scene();
    }
    // The game of the catalogue, begun as the treatment room begins it.
    template <class T>
    T* start(int disease, int model) {
        prepare(disease, model);
        const MiniGameCatalogue::Entry* entry = MiniGameCatalogue::instance().find(disease);
        EXPECT_TRUE(entry);
        if (!entry) return nullptr;
        eng::Node* node = entry->make();
        auto* game = dynamic_cast<T*>(node);
        EXPECT_TRUE(game);
        if (!game) return nullptr;
        room->addChild(game, 1, DiseaseBase::kTag);
        entry->begin(game);
        base = game;
        h().step();
        return game;
    }

    int plays(const std::string& part) {
        int n = 0;
        for (const auto& e : h().log().entries())
            n += e.type == "sound" && e.text.rfind("playEffect", 0) == 0 && e.text.find(part) != std::string::npos;
        return n;
    }
    ZQLayerPList* layout() const { return base->getLayerPList(); }
    SpriteDisease* spot(const char* key) const { return dynamic_cast<SpriteDisease*>(layout()->getSubNodeByKey(key)); }
    // The centre of a node's picture in the world.
    static eng::Point centre(eng::Node* node) {
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(eng::Point(s.width / 2, s.height / 2));
    }
    eng::Point layoutToWorld(eng::Point p) const { return layout()->convertToWorldSpace(p); }
    // The rectangle of the layout as a world point at its centre.
    eng::Point rectCentre(const char* key) const {
        const eng::Rect* r = layout()->getRectByKey(key);
        EXPECT_TRUE(r) << key;
        return r ? layoutToWorld(eng::Point(r->getMidX(), r->getMidY())) : eng::Point();
    }
    // Holding the finger down, moves so that the point `handle` (world, under the finger's drag) lands
    // on `target`.
    bool moveSoThat(eng::Point handle, eng::Point target, double seconds = 0.3) {
        return h().fingerMove(h().fingerPosition() + (target - handle), seconds);
    }
    // The finish ran: the completion scene replaced the room's scene.
    bool finishedToCompletion() {
        return h().waitUntil([this] { return scene() != firstScene; }, 5.0);
    }
    std::vector<LayerExpand*> plateTools() const {
        std::vector<LayerExpand*> tools;
        if (!base->getHandLayer() || !base->getHandLayer()->getPlateLayer()) return tools;
        for (eng::Node* child : base->getHandLayer()->getPlateLayer()->getChildren())
            if (LayerExpand* tool = Hand::convertToLayerExpand(child)) tools.push_back(tool);
        return tools;
    }

    ClickSpriteType roomType = CLICK_SURGERY_ROOM;
    FixtureRoom* room = nullptr;
    DiseaseBase* base = nullptr;
    eng::Scene* firstScene = nullptr;
};

using SurgeryTest = CatalogueGameTest;

}  // namespace hospital::test
