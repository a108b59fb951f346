// The lobby's arrivals in-process, on the generated assets and the virtual clock: the ward patients'
// models, the reception items, the patient tap's gate, and the ambulance's and airplane's timelines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Harness.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/LayerMoving.h"
#include "src/game/lobby/Welcome.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;

constexpr float H = 768;
// The lobby layer's y with each floor in view. The layer moves down as the view climbs the
// building: the street is at 768, ward 3 at -2304, and the roof, one floor further, at -3072.
constexpr float kStreet = H, kReception = 0, kWard1 = -H, kWard3 = -3 * H;

// Each test gets a harness that has already reached the lobby, and most then open a lobby of their
// own on the floor they need. The record, the parked flag and the last model indices are globals
// that outlive a lobby, so tests set or clear them where they matter.
class ArrivalsTest : public ::testing::Test {
protected:
    void SetUp() override { boot(HOSPITAL_ASSET_ROOT); }
    void TearDown() override {
        m_harness.reset();
        // The title flag is static, so a test that opened the lobby with its title would pass it
        // on to the next.
        Welcome::setTitleShowing(false);
    }

    void boot(const std::string& assets) {
        // The old harness must be gone before a new one starts, because both would work on the
        // same global director. This matters when a test boots a second time with other assets.
        m_harness.reset();
        HarnessOptions o;
        o.assetRoot = assets;
        o.skipUnseenFrames = true;
        m_harness = std::make_unique<Harness>(o);
        ASSERT_TRUE(m_harness->boot()) << m_harness->error();
        ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 2.0));
        h().wait(0.6);
        ZQBase::globalMovingTouchId = -1;
    }

    Harness& h() { return *m_harness; }

    // A fresh lobby on the floor (lobby layer y), past its title, once its curtain has opened.
    Welcome* openLobby(float floor, bool title = false) {
        Welcome::setTitleShowing(title);
        // The lobby opens on the floor this global names, so it has to be set before the scene is
        // made.
        g_layerPosition = eng::Point(0, floor);
        // Forgets earlier clicks, so that the shared click gate does not refuse the test's first
        // tap.
        ZQUtils::resetClickTimes();
        eng::Director::getInstance()->replaceScene(Welcome::scene());
        // replaceScene takes effect in the director's loop, so a few frames must run before
        // welcome() can find the new lobby.
        h().step(2);
        Welcome* w = welcome();
        // A lobby with its title is returned without waiting for it to become ready.
        if (w && !title) {
            EXPECT_TRUE(h().waitUntil([&] { return w->isReady(); }, 2.0));
        }
        return w;
    }
    // Gives null when no scene is running or the scene holds no lobby, so callers assert on the
    // result before using it.
    Welcome* welcome() {
        eng::Scene* scene = h().runningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* w = dynamic_cast<Welcome*>(child)) return w;
        return nullptr;
    }
    // One floor per drag: up (towards the street) or down (towards the roof), then the settle.
    void dragFloor(bool up) {
        // The finger covers only 300 of a floor's 768 points. The settle does the rest, and the
        // wait gives it time to finish.
        h().drag(eng::Point(512, up ? 300 : 600), eng::Point(512, up ? 600 : 300), 0.3);
        h().wait(0.25);
    }
    eng::Point centreOfTouchRect(eng::Node* node) {
        ZQBase* base = ZQBase::convertToZQBase(node);
        // The rectangle is in the node's own coordinates. Taking it to the world first keeps the
        // tap right when the layer has scrolled or the car has moved.
        const eng::Rect r = node->nodeToWorldTransform().apply(base->getCustomizeTouchRect());
        return eng::Point(r.getMidX(), r.getMidY());
    }
    // The time of the last sound call that mentions part, or −1.
    double lastSoundTime(const std::string& part) const {
        double t = -1;
        // Goes through the whole log and overwrites t at each match, so the latest one remains.
        for (const auto& e : m_harness->log().entries())
            if (e.type == "sound" && e.text.find(part) != std::string::npos) t = e.time;
        return t;
    }
    // mark is an index into the whole log, as logSize() returns it. Any sound call whose text
    // holds part counts, stops as well as starts.
    int soundsSince(size_t mark, const std::string& part) const {
        const auto entries = m_harness->log().entries();
        int n = 0;
        for (size_t i = mark; i < entries.size(); ++i)
            if (entries[i].type == "sound" && entries[i].text.find(part) != std::string::npos) ++n;
        return n;
    }
    size_t logSize() const { return m_harness->log().entries().size(); }

    std::unique_ptr<Harness> m_harness;
};

TEST_F(ArrivalsTest, WardModelsAreDistinctNeverRepeatARoomAndVisitEveryModel) {
    for (uint32_t seed : {1u, 7u, 42u, 2026u}) {
        ZQUtils::setRunSeed(seed);
        ZQUtils::randomize();
        // -1 stands for no earlier lobby. previous starts at -1 too, which no model index can
        // equal, so the first lobby passes the repeat check.
        g_lastSurgeryModelIndex = g_lastEntModelIndex = g_lastMedicineModelIndex = -1;
        std::array<int, 3> previous{-1, -1, -1};
        std::array<std::set<int>, 3> seen;
        for (int lobby = 0; lobby < 100; ++lobby) {
            Welcome* w = Welcome::create();
            ASSERT_NE(w, nullptr);
            std::array<int, 3> models{};
            for (int room = 0; room < 3; ++room) {
                SpritePatient* p = w->getRoomPatient(room);
                ASSERT_NE(p, nullptr);
                models[room] = p->getModelIndex();
                ASSERT_GE(models[room], 0);
                ASSERT_LT(models[room], MODEL_COUNT);
                EXPECT_NE(models[room], previous[room]) << "seed " << seed << " lobby " << lobby << " room " << room;
                // The rooms count from 0 and the ward types from 1, hence the offset.
                EXPECT_EQ(p->getRoomType(), static_cast<ClickSpriteType>(room + 1));
                // File numbers start at 1 and have three digits, so model 0 is
                // model/small/001.png.
                EXPECT_EQ(p->getSpriteFileName(), ZQUtils::createFileName("model/small/", models[room] + 1, 3, ".png"));
                seen[room].insert(models[room]);
            }
            EXPECT_TRUE(models[0] != models[1] && models[1] != models[2] && models[0] != models[2])
                << "seed " << seed << " lobby " << lobby;
            EXPECT_EQ(models[0], g_lastSurgeryModelIndex);
            EXPECT_EQ(models[2], g_lastMedicineModelIndex);
            previous = models;
            // No frame runs inside this loop, so the pool is emptied by hand. Otherwise all
            // hundred lobbies of a seed would pile up in it.
            eng::AutoreleasePool::instance().drain();
        }
        for (int room = 0; room < 3; ++room) EXPECT_EQ(seen[room].size(), 5u) << "seed " << seed;
    }
}

TEST_F(ArrivalsTest, ReceptionItemsStartTheirRoomsOnlyInsideTheirRectangles) {
    struct Case {
        const char* key;
        ClickSpriteType room;
    };
    for (const Case& c : {Case{"floor_001", CLICK_FLOOR_001}, Case{"floor_002", CLICK_FLOOR_002},
                          Case{"floor_003", CLICK_FLOOR_003}, Case{"floor_004", CLICK_FLOOR_004},
                          Case{"nurse", CLICK_NURSE}}) {
        SCOPED_TRACE(c.key);
        Welcome* w = openLobby(kReception);
        ASSERT_NE(w, nullptr);
        eng::Node* item = w->getBuilding()->getSubNodeByKey(c.key);
        // The item must be a SpritePatient, because the tap makes the item itself the routing
        // record.
        ASSERT_NE(dynamic_cast<SpritePatient*>(item), nullptr);
        ZQBase* base = ZQBase::convertToZQBase(item);
        const eng::Rect r = item->nodeToWorldTransform().apply(base->getCustomizeTouchRect());
        h().tap(eng::Point(r.getMidX(), r.getMinY() - 3));  // just below the rectangle
        h().step(2);
        // A tap beside the rectangle leaves no record behind and does not close the lobby.
        EXPECT_EQ(g_clickSprite.get(), nullptr);
        EXPECT_TRUE(w->isReady());

        const size_t mark = logSize();
        h().tap(centreOfTouchRect(item));
        ASSERT_NE(g_clickSprite.get(), nullptr);
        EXPECT_EQ(g_clickSprite->getRoomType(), c.room);
        // The reception items carry no patient model, so the index keeps its -1.
        EXPECT_EQ(g_clickSprite->getModelIndex(), -1);
        EXPECT_FALSE(w->isReady());
        // The floor is saved at the tap, so the next lobby can open where the child left.
        EXPECT_EQ(g_layerPosition, eng::Point(0, kReception));
        h().wait(0.6);
        EXPECT_EQ(soundsSince(mark, "transition"), 1);
        ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Heal"; }, 2.0));
        EXPECT_EQ(g_clickSprite->getJumpType(), JUMP_TO_HEAL);
        // Lets the record go, so the next item's lobby opens without one and the check for null
        // after the outside tap means something.
        g_clickSprite = nullptr;
    }
    // During the title the nurse waits hidden.
    Welcome* titled = openLobby(kReception, true);
    ASSERT_NE(titled, nullptr);
    EXPECT_FALSE(titled->getBuilding()->getSubNodeByKey("nurse")->isVisible());
}

TEST_F(ArrivalsTest, WardPatientTapsPassTheSharedGateAndGroanOncePerLobby) {
    Welcome* w = openLobby(kReception);
    ASSERT_NE(w, nullptr);
    size_t mark = logSize();
    dragFloor(false);
    ASSERT_FLOAT_EQ(w->getLobbyLayer()->getPositionY(), kWard1);
    // The sound's name comes from the model the lobby drew for the surgery ward, so it differs
    // from run to run.
    const std::string groan = std::string(modelSoundStem(g_lastSurgeryModelIndex)) + "_pain";
    EXPECT_EQ(soundsSince(mark, groan), 1);
    // Leaves the ward and comes back; the count must stay at one, because the patient groans once
    // per lobby and not once per visit.
    dragFloor(false);
    dragFloor(true);
    EXPECT_EQ(soundsSince(mark, groan), 1);

    SpritePatient* patient = w->getRoomPatient(0);
    ASSERT_NE(patient, nullptr);
    const eng::Rect box = patient->getContentRectInWorld();
    // An accepted click starts the gate's interval, so the tap that follows at once is refused.
    // After 2.1 s, past the 2000 ms, the same tap goes through.
    ASSERT_TRUE(ZQUtils::canClick(2000));  // another accepted click just now
    h().tap(eng::Point(box.getMidX(), box.getMidY()));
    EXPECT_EQ(g_clickSprite.get(), nullptr);
    EXPECT_TRUE(w->isReady());
    h().wait(2.1);
    h().tap(eng::Point(box.getMidX(), box.getMidY()));
    ASSERT_EQ(g_clickSprite.get(), patient);
    // Model 1 is the girl; every other model is a boy.
    EXPECT_EQ(patient->getModelSex(), patient->getModelIndex() == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Heal"; }, 2.0));

    // The next lobby opens on the same floor; its new patient groans as the curtain opens, and the
    // record is let go.
    g_clickSprite->setJumpType(JUMP_TO_WELCOME);
    // A new mark, so the first lobby's groan is not counted for the next one.
    mark = logSize();
    Welcome* next = openLobby(kWard1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(g_clickSprite.get(), nullptr);
    // The stem is looked up again, because the new lobby has drawn another model and groan still
    // names the old one.
    EXPECT_EQ(soundsSince(mark, std::string(modelSoundStem(g_lastSurgeryModelIndex)) + "_pain"), 1);
}

TEST_F(ArrivalsTest, AmbulanceDrivesInParksAndResetsWhenTheChildLeavesMidDrive) {
    Welcome* w = openLobby(kReception);
    ASSERT_NE(w, nullptr);
    ZQLayerPList* car = w->getCar();
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(car->isVisible());
    eng::Node* wheel = car->getSubNodeByKey("wheel1");
    ASSERT_NE(wheel, nullptr);

    // Leaving the street mid-drive: reset, wheels and light stopped.
    dragFloor(true);
    EXPECT_TRUE(car->isVisible());
    // Well inside the drive, which takes 2 s, so the child leaves before the car has parked.
    h().wait(1.0);
    dragFloor(false);
    EXPECT_FALSE(car->isVisible());
    EXPECT_FALSE(g_carAppearFlag);
    // The start lies one window width to the left of the parking place at 512, so a reset car is
    // ready to drive in again.
    EXPECT_EQ(car->getPosition(), eng::Point(-512, -H));
    // Hiding the car would not end its actions, so the wheel and the animations are checked one by
    // one.
    EXPECT_EQ(wheel->numberOfRunningActions(), 0u);
    for (eng::Node* child : car->getChildren())
        if (auto* ani = dynamic_cast<ZQSpriteAni*>(child)) {
            EXPECT_EQ(ani->getActionByTag(ZQSpriteAni::kAnimationTag), nullptr);
        }

    // The next street settle drives in from the start at one turn's speed: 30° per 0.1 s.
    dragFloor(true);
    // The siren marks the start of the drive, and its logged time is the base for the 2 s check
    // below.
    const double start = lastSoundTime("Ambulance");
    ASSERT_GT(start, 0);
    EXPECT_LT(car->getPositionX(), 0);
    SpritePatient* patient = dynamic_cast<SpritePatient*>(car->getSubNodeByKey("car"));
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->getRoomType(), CLICK_CAR);
    const float before = wheel->getRotation();
    h().wait(0.5);
    // Half a second at 30° per 0.1 s is 150°.
    EXPECT_NEAR(wheel->getRotation() - before, 150.0f, 1.0f);
    // A tap during the drive-in changes nothing and leaves the gate unused.
    h().tap(centreOfTouchRect(patient));
    EXPECT_EQ(g_clickSprite.get(), nullptr);
    // The gate can only be tested by using it, so this accepted click has to be forgotten on the
    // next line; otherwise it would block the tap on the parked car.
    EXPECT_TRUE(ZQUtils::canClick(2000));
    ZQUtils::resetClickTimes();

    ASSERT_TRUE(h().waitUntil([&] { return g_carAppearFlag; }, 2.0));
    EXPECT_NEAR(h().now() - start, 2.0, 0.05);
    EXPECT_EQ(car->getPosition(), eng::Point(512, -H));
    // The wheels must stand still once the car has parked, so the angle is compared across 0.3 s.
    const float parked = wheel->getRotation();
    h().wait(0.3);
    EXPECT_EQ(wheel->getRotation(), parked);

    h().tap(centreOfTouchRect(patient));
    ASSERT_EQ(g_clickSprite.get(), patient);
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Heal"; }, 2.0));
}

TEST_F(ArrivalsTest, AmbulanceLeavesOnlyAfterACompletedTreatmentSeenFromTheStreet) {
    struct Case {
        bool record;
        CompleteState state;
        bool leaves;
    };
    // Only a finished treatment sends the car away. In the third case no record is made, so its
    // state is not used and the car stays parked.
    for (const Case& c : {Case{true, COMPLETE_DONE, true}, Case{true, COMPLETE_NONE, false},
                          Case{false, COMPLETE_DONE, false}}) {
        SCOPED_TRACE(c.leaves ? "completed" : c.record ? "back button" : "no record");
        // Starts from a parked car, the state in which a child goes from the street to the
        // treatment.
        g_carAppearFlag = true;
        if (c.record) {
            SpritePatient* record = SpritePatient::create();
            record->setRoomType(CLICK_CAR);
            record->setCompleteState(c.state);
            g_clickSprite = record;
        }
        const size_t mark = logSize();
        Welcome* w = openLobby(kStreet);
        ASSERT_NE(w, nullptr);
        ZQLayerPList* car = w->getCar();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(g_clickSprite.get(), nullptr);
        EXPECT_EQ(soundsSince(mark, "Ambulance"), c.leaves ? 1 : 0);
        // The flag falls as soon as the car sets off, before it is out of sight.
        EXPECT_EQ(g_carAppearFlag, !c.leaves);
        // Just over the 2 s the drive takes, so a leaving car is already hidden and back at its
        // start.
        h().wait(2.05);
        EXPECT_EQ(car->isVisible(), !c.leaves);
        EXPECT_EQ(car->getPosition(), c.leaves ? eng::Point(-512, -H) : eng::Point(512, -H));
    }
}

TEST_F(ArrivalsTest, AirplaneLandsTakesOffAndIgnoresTapsInFlight) {
    // Ward 3 is the floor below the roof, so one drag brings the airplane into view.
    Welcome* w = openLobby(kWard3);
    ASSERT_NE(w, nullptr);
    ZQLayerPList* plane = w->getAirplane();
    ASSERT_NE(plane, nullptr);
    EXPECT_FALSE(plane->isVisible());
    // The user tag holds the airplane's state: -1 away, 1 landing, 2 on the roof, 3 taking off,
    // then -1 again.
    EXPECT_EQ(plane->getUserTag(), -1.0f);
    // Counts the turning rotors, which are told from other animations by their z orders, 10 and
    // 49.
    auto rotorAnis = [&] {
        int n = 0;
        for (eng::Node* child : plane->getChildren())
            if (dynamic_cast<ZQSpriteAni*>(child) && (child->getZOrder() == 10 || child->getZOrder() == 49)) ++n;
        return n;
    };
    auto tapPlane = [&] {
        const eng::Rect box = plane->getSubSpriteByKey("plane")->getContentRectInWorld();
        h().tap(eng::Point(box.getMidX(), box.getMidY()));
    };

    const size_t mark = logSize();
    dragFloor(false);
    EXPECT_EQ(plane->getUserTag(), 1.0f);
    EXPECT_EQ(soundsSince(mark, "Airplane"), 1);
    EXPECT_EQ(rotorAnis(), 2);
    // In flight the still rotor pictures are hidden and the animations stand in for them; after
    // the landing it is the other way round.
    EXPECT_FALSE(plane->getSubNodeByKey("rotor1")->isVisible());
    // About 3 s into a landing of 3.5 s, so the tap meets the airplane still in the air.
    h().wait(2.8);
    tapPlane();  // still landing
    EXPECT_EQ(plane->getUserTag(), 1.0f);
    ASSERT_TRUE(h().waitUntil([&] { return plane->getUserTag() == 2.0f; }, 1.0));
    // The longer text picks out the call that started the sound, so the landing is timed from its
    // beginning.
    EXPECT_NEAR(h().now() - lastSoundTime("playEffect sound/disease/Airplane"), 3.5, 0.05);
    EXPECT_EQ(soundsSince(mark, "stopEffect"), 1);
    EXPECT_EQ(rotorAnis(), 0);
    EXPECT_TRUE(plane->getSubNodeByKey("rotor1")->isVisible());
    EXPECT_TRUE(plane->getSubNodeByKey("rotor2")->isVisible());
    EXPECT_EQ(plane->getPosition(), eng::Point(512, 5 * H + 100));

    tapPlane();
    EXPECT_EQ(plane->getUserTag(), 3.0f);
    EXPECT_FALSE(plane->isEnabled());
    // The count runs from the mark before the landing: one sound for the landing and one for the
    // take-off. It must still be 2 after the tap in flight.
    EXPECT_EQ(soundsSince(mark, "Airplane"), 2);
    h().wait(1.0);
    tapPlane();
    EXPECT_EQ(soundsSince(mark, "Airplane"), 2);
    h().wait(2.35);
    EXPECT_FALSE(plane->isVisible());
    EXPECT_EQ(plane->getUserTag(), -1.0f);
    // The take-off disabled the airplane; it has to be enabled again or the next landing could not
    // be tapped.
    EXPECT_TRUE(plane->isEnabled());

    // Down to ward 3 and up again: the airplane has left, so a new visit to the roof starts
    // another landing.
    dragFloor(true);
    dragFloor(false);
    EXPECT_EQ(plane->getUserTag(), 1.0f);
}

// Without the car and airplane layouts and a model picture the lobby still scrolls and its other
// patients still start treatments.
TEST_F(ArrivalsTest, MissingArrivalAssetsLeaveAWorkingLobby) {
    const fs::path root = fs::temp_directory_path() / ("arrivals-assets-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, since copy_file fails on
    // a file that exists.
    fs::remove_all(root);
    const fs::path assets = HOSPITAL_ASSET_ROOT;
    const std::set<std::string> missing = {"welcome/car.plist", "welcome/airplane/airplane.plist",
                                           "model/small/001.png", "model/small/002.png", "model/small/003.png"};
    // A copy of the asset folder without the missing files (the file reader keeps to the root: no links).
    for (auto it = fs::recursive_directory_iterator(assets); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = fs::relative(it->path(), assets);
        // The iterator gives a folder before its contents, so the target folder is there when its
        // files are copied.
        if (it->is_directory()) {
            fs::create_directories(root / rel);
        } else if (!missing.count(rel.generic_string())) {
            fs::copy_file(it->path(), root / rel);
        }
    }
    // Replaces the harness that SetUp booted on the full assets.
    boot(root.string());
    Welcome* w = openLobby(kReception);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getCar(), nullptr);
    EXPECT_EQ(w->getAirplane(), nullptr);
    EXPECT_TRUE(h().log().contains("log", "initCar"));
    EXPECT_TRUE(h().log().contains("log", "initAirplane"));
    ASSERT_NE(w->getBuilding(), nullptr);
    dragFloor(true);
    EXPECT_FLOAT_EQ(w->getLobbyLayer()->getPositionY(), kStreet);
    dragFloor(false);
    // The car's and the airplane's floors must scroll without them. Four drags from the reception
    // reach the roof at -3072, and four more lead back.
    for (int i = 0; i < 4; ++i) dragFloor(false);
    EXPECT_FLOAT_EQ(w->getLobbyLayer()->getPositionY(), -4 * H);
    for (int i = 0; i < 4; ++i) dragFloor(true);
    eng::Node* desk = w->getBuilding()->getSubNodeByKey("floor_001");
    ASSERT_NE(desk, nullptr);
    ZQUtils::resetClickTimes();
    h().tap(centreOfTouchRect(desk));
    ASSERT_NE(g_clickSprite.get(), nullptr);
    EXPECT_EQ(g_clickSprite->getRoomType(), CLICK_FLOOR_001);
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Heal"; }, 2.0));
    // The harness reads from this folder, so it goes first.
    m_harness.reset();
    fs::remove_all(root);
}

}  // namespace
}  // namespace hospital::test
