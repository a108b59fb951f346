// Particle systems without GL: emission, limits, where particles live, descriptions and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Base64.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {

using test::deflated;
using test::pngBytes;
using test::writeText;

// One step at 60 frames a second; the frame counts in the tests below turn into seconds by
// dividing by 60.
constexpr float kFrame = 1.0f / 60.0f;

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::instance().setAssetRoot(HOSPITAL_TEST_DATA);
        // A fixed seed makes the random spread of the particles the same in each run, so the
        // tolerances below cannot fail by chance now and then.
        Random::seed(7);
    }
    void TearDown() override {
        Director::getInstance()->end();
        AutoreleasePool::instance().drain();
        setLogSink({});
    }
};

// A system whose particles stand still where they are born, for checking positions.
ParticleSystem* stillSystem(ParticleSystem::PositionType type, float life = 10.0f) {
    // The total of 100 leaves room for the few dozen frames the tests run at this rate, so the cap
    // plays no part unless a test lowers the total or raises the rate.
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(100);
    system->setLife(life);
    system->setEmissionRate(60.0f);  // one a frame
    system->setStartSize(4.0f);
    system->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
    system->setPositionType(type);
    return system;
}

// Follows one system through its whole course: filling up, holding at the maximum, reaching the
// end of its duration, and emptying as the last particles die.
TEST_F(ParticleSystemTest, EmitsAtItsRateUpToItsMaximumThenStops) {
    ParticleSystem* system = ParticleSystem::create("particles/fountain.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 50u);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 50.0f);  // maxParticles / particleLifespan
    EXPECT_FLOAT_EQ(system->getDuration(), 2.0f);
    EXPECT_EQ(system->getPosition(), Point(160, 240));
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{770, 1}));
    EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::Free);
    EXPECT_FLOAT_EQ(system->getEndColorVar().a, 0.25f);
    EXPECT_TRUE(system->isActive());

    system->update(0.1f);
    // 50 a second for 0.1 s is 5; the margin of 1 allows for how a fraction of a particle is
    // rounded or carried over.
    EXPECT_NEAR(system->getParticleCount(), 5, 1);

    unsigned most = 0;
    // Starts at 0.1 because the update above has already used that much of the 2 s duration.
    for (float t = 0.1f; t < 2.0f; t += kFrame) {
        system->update(kFrame);
        ASSERT_LE(system->getParticleCount(), 50u);
        most = std::max(most, system->getParticleCount());
    }
    // At 50 births a second and one second of life the count levels off at 50; 49 is accepted
    // because deaths and births in the same frame may not balance exactly.
    EXPECT_GE(most, 49u);
    // The loop ends at about 2 s, where summed float steps may fall a hair short, so one more
    // frame takes the system clearly past its duration.
    system->update(kFrame);
    EXPECT_FALSE(system->isActive());  // the 2 s duration is over
    // 65 frames are about 1.08 s, a little more than the one second the youngest particle can
    // still have to live.
    for (int i = 0; i < 65; ++i) system->update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 0u);  // one second of life, no new ones
}

TEST_F(ParticleSystemTest, StopLetsParticlesDieAndResetStartsAfresh) {
    ParticleSystem* system = ParticleSystem::create("particles/fountain.plist");
    ASSERT_NE(system, nullptr);
    // Half a second at 50 a second leaves about 25 particles in flight, all younger than their one
    // second of life, so none has died before the stop.
    for (int i = 0; i < 30; ++i) system->update(kFrame);
    const unsigned live = system->getParticleCount();
    ASSERT_GT(live, 0u);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    system->update(kFrame);
    EXPECT_LE(system->getParticleCount(), live);  // nothing new, the old ones still fly
    EXPECT_GT(system->getParticleCount(), 0u);
    // With the frame already run since the stop this makes 62 frames, about 1.03 s, so even a
    // particle born just before the stop has died.
    for (int i = 0; i < 61; ++i) system->update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 0u);

    // Stopping lasts until a reset: the system is empty and inactive here, and must emit again
    // without being created anew.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    system->update(0.1f);
    EXPECT_GT(system->getParticleCount(), 0u);
}

// The cap has to hold however many particles are due, and a change of total has to act on the
// living particles at once, without waiting for an update.
TEST_F(ParticleSystemTest, CountNeverExceedsTheMaximum) {
    ParticleSystem* system = stillSystem(ParticleSystem::PositionType::Grouped);
    ASSERT_TRUE(system->setTotalParticles(20));
    system->setEmissionRate(1e9f);
    // Even the shortest step makes 1e9 × 1e-6 = 1000 particles due for 20 places, and the long one
    // makes a billion due. The steps add up to just over 1 s, well inside the 10 s life, so no
    // death lowers the count.
    for (float dt : {kFrame, 1.0f, 1e-6f}) {
        system->update(dt);
        EXPECT_EQ(system->getParticleCount(), 20u) << dt;
    }
    // Shrinking while full drops the extra particles; absurd totals are refused.
    EXPECT_TRUE(system->setTotalParticles(3));
    EXPECT_EQ(system->getParticleCount(), 3u);
    EXPECT_FALSE(system->setTotalParticles(0));
    EXPECT_FALSE(system->setTotalParticles(ParticleSystem::kMaxParticles + 1));
    // A refused total changes nothing: the 3 set before stays in force.
    EXPECT_EQ(system->getTotalParticles(), 3u);
    system->update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 3u);

    // A full system saves up no burst: after particles die, emission goes on at its rate.
    system->setTotalParticles(100);
    system->setEmissionRate(60.0f);
    // Three particles are alive and one frame at 60 a second adds about one, so 4 or so are
    // expected. Had the surplus from the 1e9 rate been kept, it would fill the 97 free places at
    // once.
    system->update(kFrame);
    EXPECT_LE(system->getParticleCount(), 5u);
}

TEST_F(ParticleSystemTest, ParticlesLiveInTheSpaceTheirPositionTypeNames) {
    struct Case {
        ParticleSystem::PositionType type;
        Point expected;  // world position of the first particle after emitter and parent moved
    };
    // Parent at (100, 0), emitter at (10, 10) in it; then the emitter moves by (50, 0) and the parent
    // by (0, 30).
    const Case cases[] = {
        {ParticleSystem::PositionType::Free, Point(110, 10)},
        {ParticleSystem::PositionType::Relative, Point(110, 40)},
        {ParticleSystem::PositionType::Grouped, Point(160, 40)},
    };
    // The particle is born at world (110, 10). Free keeps that point. Relative keeps (10, 10) in
    // the parent, which now stands at (100, 30), giving (110, 40). Grouped stays at the emitter's
    // origin, giving (100 + 60, 30 + 10) = (160, 40).
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Node* parent = Node::create();
        parent->setPosition(100, 0);
        ParticleSystem* system = stillSystem(c.type);
        system->setPosition(10, 10);
        parent->addChild(system);
        system->update(kFrame);
        ASSERT_EQ(system->getParticleCount(), 1u);
        system->stopSystem();
        system->setPosition(60, 10);
        parent->setPosition(100, 30);
        // Read with no update after the moves, so the difference between the types comes from the
        // conversion to world positions and not from a simulation step.
        const std::vector<Point> at = system->getParticlePositions();
        EXPECT_NEAR(at[0].x, c.expected.x, 1e-3);
        EXPECT_NEAR(at[0].y, c.expected.y, 1e-3);
    }
}

// Anchor and content size must not shift the birth point, while the node's rotation must turn the
// direction of flight.
TEST_F(ParticleSystemTest, ContentSizeDoesNotMoveTheEmitterAndRotationTurnsTheEffect) {
    struct Case {
        const char* name;
        ParticleSystem::EmitterMode mode;
        float rotation;
        Point offset;  // from the emitter after 0.5 s
    };
    // Speed 100 for 0.5 s carries a gravity particle 50 along +x. In radius mode 90 degrees a
    // second for 0.5 s is 45 degrees, or 0.25 π, on a circle of 50, which is about (35.4, 35.4).
    const Case cases[] = {
        {"gravity, straight", ParticleSystem::EmitterMode::Gravity, 0, Point(50, 0)},
        // Node rotation is clockwise: +x turns to −y.
        {"gravity, turned 90", ParticleSystem::EmitterMode::Gravity, 90, Point(0, -50)},
        // Radius mode: radius 50, a quarter turn a second counter-clockwise from +x.
        {"radius, straight", ParticleSystem::EmitterMode::Radius, 0,
         Point(50 * std::cos(0.25f * 3.14159265f), 50 * std::sin(0.25f * 3.14159265f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* system = stillSystem(ParticleSystem::PositionType::Free);
        system->setAnchorPoint(Point(0.5f, 0.5f));
        // With the anchor in the middle, the content's corner lies at (200 - 150, 100 - 75) = (50,
        // 25), far enough from the node's position to show at once if particles started there.
        system->setContentSize(Size(300, 150));
        system->setPosition(200, 100);
        system->setRotation(c.rotation);
        system->setEmitterMode(c.mode);
        // Speed and radius settings are given in every case, and the mode decides which of them
        // count: the radius case expects no part of the 100 speed.
        system->setSpeed(100);
        system->setStartRadius(50);
        system->setEndRadius(ParticleSystem::kStartRadiusEqualToEndRadius);
        system->setRotatePerSecond(90);
        system->setEmissionRate(1e6f);
        // About 1000 particles are due in the first millisecond, but a total of 1 leaves a single
        // one to follow, at index 0.
        system->setTotalParticles(1);
        system->update(1e-3f);  // born, and moved on by that millisecond
        ASSERT_EQ(system->getParticleCount(), 1u);
        // Checked for gravity only, since a radius particle starts 50 away from the emitter. The
        // first millisecond moves a gravity particle 0.1, within the 0.2 allowed.
        if (c.mode == ParticleSystem::EmitterMode::Gravity) {
            const Point born = system->getParticlePositions()[0];
            EXPECT_NEAR(born.x, 200, 0.2);  // at the node's position, not its content's corner
            EXPECT_NEAR(born.y, 100, 0.2);
        }
        system->update(0.5f);
        const Point at = system->getParticlePositions()[0];
        // The particle has moved for 0.501 s in all, so it is about 0.1 beyond the listed offset;
        // 0.3 covers that.
        EXPECT_NEAR(at.x, 200 + c.offset.x, 0.3);
        EXPECT_NEAR(at.y, 100 + c.offset.y, 0.3);
    }
}

// Drives the system through the director's frames instead of calling update, to show when being on
// stage, moving, removal and reset start or stop its updates.
TEST_F(ParticleSystemTest, UpdatesWhileOnStageAndStopsAfterRemovalWithCleanup) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    ParticleSystem* system = stillSystem(ParticleSystem::PositionType::Free, 100.0f);
    // Holds a reference of its own, so the system outlives the spells below in which it has no
    // parent.
    RefPtr<ParticleSystem> keep(system);

    director->stepFrame(kFrame);
    EXPECT_EQ(system->getParticleCount(), 0u);  // not on stage yet

    scene->addChild(system);
    for (int i = 0; i < 5; ++i) director->stepFrame(kFrame);
    const unsigned onStage = system->getParticleCount();
    // Five frames at one particle a frame give about 5; the lower bound leaves slack for the frame
    // in which it joins the stage.
    EXPECT_GE(onStage, 3u);

    // Moved to another parent without clean-up: it carries on.
    Node* other = Node::create();
    scene->addChild(other);
    system->removeFromParent(false);
    other->addChild(system);
    for (int i = 0; i < 5; ++i) director->stepFrame(kFrame);
    // The life of 100 s means none die here, so a higher count can only come from updates that
    // went on after the move.
    EXPECT_GT(system->getParticleCount(), onStage);

    // Removed with clean-up: it stays still, even when added again, until it is reset.
    system->removeFromParent(true);
    other->addChild(system);
    const unsigned frozen = system->getParticleCount();
    for (int i = 0; i < 5; ++i) director->stepFrame(kFrame);
    EXPECT_EQ(system->getParticleCount(), frozen);
    // 0.05 s is 3 frames, which lets the system run empty soon after the stop below; at 100 s that
    // would take 6000 frames. The reset must also clear the old particles, which were born with
    // the long life.
    system->setLife(0.05f);
    system->resetSystem();
    for (int i = 0; i < 5; ++i) director->stepFrame(kFrame);
    EXPECT_GT(system->getParticleCount(), 0u);

    // A finished system can take itself off the stage once its last particle has died.
    system->setAutoRemoveOnFinish(true);
    system->stopSystem();
    EXPECT_NE(system->getParent(), nullptr);
    // Twelve frames are 0.2 s, four times the particle life, and the loop ends early once the
    // system has left its parent.
    for (int i = 0; i < 12 && system->getParent(); ++i) director->stepFrame(kFrame);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(system->getParticleCount(), 0u);
}

// --- descriptions --------------------------------------------------------------------------------

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// The smallest description that is accepted. Cases that test another key add one bad entry to it,
// so the refusal can be put down to that entry.
const char* const kValid = "<key>maxParticles</key><real>10</real><key>particleLifespan</key><real>1</real>";

TEST_F(ParticleSystemTest, MalformedDescriptionsGiveNoSystem) {
    std::vector<std::string> logged;
    setLogSink([&logged](const std::string& tag, const std::string& line) { logged.push_back(tag + ": " + line); });

    const std::string valid = kValid;
    // Proves the base description is good first; otherwise the cases built on it would be refused
    // for the wrong reason.
    ASSERT_NE(ParticleSystem::createWithDictionary(PropertyList::readString(plist(valid))->asValueMap()), nullptr);

    struct Case {
        const char* name;
        std::string body;
    };
    // A bad value has to refuse the whole description, not fall back to a default. 1e300, for one,
    // is a fine double but is far beyond the float limit of about 3.4e38.
    const Case cases[] = {
        {"no maxParticles", "<key>particleLifespan</key><real>1</real>"},
        {"no lifespan", "<key>maxParticles</key><real>10</real>"},
        {"zero particles", "<key>maxParticles</key><real>0</real><key>particleLifespan</key><real>1</real>"},
        {"negative particles", "<key>maxParticles</key><real>-5</real><key>particleLifespan</key><real>1</real>"},
        {"too many particles", "<key>maxParticles</key><real>1e9</real><key>particleLifespan</key><real>1</real>"},
        {"count as words", "<key>maxParticles</key><string>many</string><key>particleLifespan</key><real>1</real>"},
        {"count as a dictionary", "<key>maxParticles</key><dict/><key>particleLifespan</key><real>1</real>"},
        {"zero lifespan", "<key>maxParticles</key><real>10</real><key>particleLifespan</key><real>0</real>"},
        {"negative lifespan", "<key>maxParticles</key><real>10</real><key>particleLifespan</key><real>-1</real>"},
        {"nan lifespan", "<key>maxParticles</key><real>10</real><key>particleLifespan</key><real>nan</real>"},
        {"infinite speed", valid + "<key>speed</key><real>inf</real>"},
        {"overflowing angle", valid + "<key>angle</key><real>1e300</real>"},
        {"trailing junk", valid + "<key>gravityy</key><real>-10px</real>"},
        {"speed as an array", valid + "<key>speed</key><array><real>1</real></array>"},
        {"emitter type 2", valid + "<key>emitterType</key><real>2</real>"},
        {"position type 7", valid + "<key>positionType</key><integer>7</integer>"},
        {"unknown blend factor", valid + "<key>blendFuncSource</key><integer>12345</integer>"},
        {"fractional blend factor", valid + "<key>blendFuncDestination</key><real>1.5</real>"},
        {"texture name as a dictionary", valid + "<key>textureFileName</key><dict/>"},
        {"embedded texture not base64", valid + "<key>textureImageData</key><string>%%%%</string>"},
        {"embedded texture not compressed", valid + "<key>textureImageData</key><string>aGVsbG8gd29ybGQ=</string>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the check for a log line cannot be met by a message from
        // the case before.
        logged.clear();
        const std::optional<Value> root = PropertyList::readString(plist(c.body));
        // The property list itself has to parse, which places the refusal in the reading of the
        // description and not in the parser.
        ASSERT_TRUE(root && root->isDictionary());
        EXPECT_EQ(ParticleSystem::createWithDictionary(root->asValueMap(), "particles/"), nullptr);
        EXPECT_FALSE(logged.empty());
    }

    // Files: missing, not a property list, the wrong root.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "hospital-particles-bad";
    std::filesystem::create_directories(folder);
    // Names passed to create are looked up under this folder from here on; SetUp points the asset
    // root back to the test data for the next test.
    FileUtils::instance().setAssetRoot(folder.string());
    const std::pair<const char*, const char*> files[] = {
        {"text.plist", "this is not xml"},
        {"array.plist", "<plist><array><real>1</real></array></plist>"},
        {"empty.plist", ""},
        {"cut.plist", "<plist><dict><key>maxParticles</key>"},
    };
    for (const auto& [name, content] : files) ASSERT_TRUE(writeText(folder / name, content));
    for (const char* name : {"missing.plist", "text.plist", "array.plist", "empty.plist", "cut.plist", "../x.plist"}) {
        SCOPED_TRACE(name);
        logged.clear();
        EXPECT_EQ(ParticleSystem::create(name), nullptr);
        EXPECT_FALSE(logged.empty());
    }
    std::filesystem::remove_all(folder);
}

// Unlike a bad embedded texture, a texture file that cannot be found is not fatal: the system is
// made without a texture, and the log names the file.
TEST_F(ParticleSystemTest, AMissingTextureFileStillGivesASystem) {
    std::vector<std::string> logged;
    setLogSink([&logged](const std::string&, const std::string& line) { logged.push_back(line); });
    const std::optional<Value> root =
        PropertyList::readString(plist(std::string(kValid) + "<key>textureFileName</key><string>gone.png</string>"));
    ParticleSystem* system = ParticleSystem::createWithDictionary(root->asValueMap(), "particles/");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                            [](const std::string& line) { return line.find("gone.png") != std::string::npos; }));
}

// --- embedded textures ---------------------------------------------------------------------------

std::vector<uint8_t> pngOf2x1() {
    Image* image = Image::create();
    image->initWithSize(2, 1);
    image->setPixel(0, 0, Color4B{255, 0, 0, 255});
    // Half-transparent blue shows whether colours come back straight: had they been multiplied by
    // alpha, blue would read 255 × 128 / 255 = 128 and not 255.
    image->setPixel(1, 0, Color4B{0, 0, 255, 128});
    return pngBytes(image);
}

TEST_F(ParticleSystemTest, EmbeddedTexturesDecodeFromGzipZlibOrPlainData) {
    const std::vector<uint8_t> png = pngOf2x1();
    ASSERT_FALSE(png.empty());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The same picture in three wrappings, with no hint passed along, so the decoder has to tell
    // them apart by their bytes.
    const Case cases[] = {{"gzip", deflated(png, 15 + 16)}, {"zlib", deflated(png, 15)}, {"plain", png}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = ParticleSystem::imageFromEmbeddedData(Base64::encode(c.bytes));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), 2);
        EXPECT_EQ(image->getHeight(), 1);
        EXPECT_EQ(image->getPixel(0, 0), (Color4B{255, 0, 0, 255}));
        EXPECT_EQ(image->getPixel(1, 0), (Color4B{0, 0, 255, 128}));
    }

    // Damaged streams are refused: cut short, compressed junk, a picture too large to be a texture.
    std::vector<uint8_t> cut = deflated(png, 15 + 16);
    // Half the stream keeps a proper gzip start but never reaches its end, so the decoder must
    // notice that the data runs out.
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> huge = png;  // width in the IHDR chunk (bytes 16–19) set to 100000
    // The width is stored with its highest byte first: 0x000186A0 is 65536 + 134 × 256 + 160 =
    // 100000.
    huge[16] = 0;
    huge[17] = 0x01;
    huge[18] = 0x86;
    huge[19] = 0xA0;
    // The second entry unpacks without trouble, but a hundred equal bytes are no picture, so it
    // has to fail at the image step and not at decompression.
    for (const std::vector<uint8_t>& bad :
         {cut, deflated(std::vector<uint8_t>(100, 7), 15), deflated(huge, 15 + 16)}) {
        EXPECT_EQ(ParticleSystem::imageFromEmbeddedData(Base64::encode(bad)), nullptr);
    }
}

}  // namespace
}  // namespace eng
