// Particle systems drawn through the headless view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "ParticleTestSupport.h"
#include "engine/base/Base64.h"
#include "engine/base/Value.h"
#include "engine/scene/ParticleSystem.h"

namespace eng::test {
namespace {

using ParticleRender = RenderTest;

// Particles that stay where they are born, spread over (32 ± 8, 24 ± 8).
ParticleSystem* cloudAtTheCentre(float size) {
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(200);
    system->setLife(10);
    // A million a second makes 1000 particles due in a 1 ms update, so one short step fills all
    // 200 places.
    system->setEmissionRate(1e6f);
    system->setStartSize(size);
    system->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
    system->setPosVar(Point(8, 8));
    system->setPosition(32, 24);
    system->setPositionType(ParticleSystem::PositionType::Grouped);
    return system;
}

// Each particle is a quad of four vertices, so 200 particles make 800, and they must go out in a
// single draw call with a texture or without one.
TEST_F(ParticleRender, AllParticlesDrawInOneBatch) {
    for (bool textured : {true, false}) {
        SCOPED_TRACE(textured ? "textured" : "plain squares");
        restartDirector();
        Scene* scene = Scene::create();
        ParticleSystem* system = cloudAtTheCentre(6);
        system->setStartColor(Color4F(1, 0, 0, 1));
        // Start and end colours are equal, so the expected red does not depend on how old a
        // particle is.
        system->setEndColor(Color4F(1, 0, 0, 1));
        if (textured) system->setTexture(solidTexture(Color4B{255, 255, 255, 255}));
        scene->addChild(system);
        system->update(1e-3f);
        ASSERT_EQ(system->getParticleCount(), 200u);

        Image* frame = drawFrame(scene);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(rgbNear(pixelAt(frame, 32, 24), kRed));
        // Particle centres lie within 24 to 40 across and 16 to 32 up; half the size of 6 widens
        // that to 21 to 43 and 13 to 35, which leaves both tested pixels outside.
        EXPECT_TRUE(rgbNear(pixelAt(frame, 2, 2), kBlack));    // far from the cloud
        EXPECT_TRUE(rgbNear(pixelAt(frame, 60, 44), kBlack));
        EXPECT_EQ(Director::getInstance()->getDrawCalls(), 1u);
        EXPECT_EQ(Director::getInstance()->getVertices(), 800u);
    }
}

TEST_F(ParticleRender, AnEmbeddedTextureIsDecodedAndDrawn) {
    // A 2 x 2 green picture, gzip-compressed and base64-encoded as a designer file embeds it.
    const std::vector<uint8_t> png = pngBytes(solidImage(kGreen, 2, 2));
    ASSERT_FALSE(png.empty());
    const std::vector<uint8_t> gzip = deflated(png, 15 + 16);
    // The helpers check with EXPECT, which records a failure and carries on, so the test has to
    // stop here itself if the stream could not be made.
    ASSERT_FALSE(HasFailure());

    ValueMap description;
    description.set("maxParticles", Value(100));
    description.set("particleLifespan", Value(10.0));
    description.set("startParticleSize", Value(12.0));
    description.set("finishParticleSize", Value(12.0));
    // A particle is born at most 6 from the centre on each axis and reaches 6 to each side, so it
    // touches pixel (32, 24) wherever chance puts it.
    description.set("sourcePositionVariancex", Value(6.0));
    description.set("sourcePositionVariancey", Value(6.0));
    description.set("finishColorAlpha", Value(1.0));
    description.set("positionType", Value(2));
    description.set("blendFuncSource", Value(770));  // straight-alpha form, drawn correctly premultiplied
    description.set("blendFuncDestination", Value(771));
    description.set("textureFileName", Value("green.png"));  // not on disk: the embedded copy is used
    description.set("textureImageData", Value(Base64::encode(gzip)));
    ParticleSystem* system = ParticleSystem::createWithDictionary(description, "particles/");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    // The width matches the 2 x 2 picture made above, which ties the texture to the embedded data.
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);

    Scene* scene = Scene::create();
    system->setPosition(32, 24);
    scene->addChild(system);
    // 100 particles over a life of 10 s is 10 a second, so half a second brings about 5.
    system->update(0.5f);
    ASSERT_GT(system->getParticleCount(), 0u);
    Image* frame = drawFrame(scene);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 32, 24), kGreen));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 2, 2), kBlack));
}

TEST_F(ParticleRender, ATextureFileIsFoundBesideTheDescription) {
    const std::string root = makeAssetRoot("particles");
    std::filesystem::create_directories(root + "/particles");
    Image* dot = Image::create();
    dot->initWithSize(3, 3);
    ASSERT_TRUE(dot->saveToFile(root + "/particles/dot.png", false));
    ASSERT_TRUE(writeText(root + "/particles/dot.plist",
                          "<plist><dict><key>maxParticles</key><real>5</real><key>particleLifespan</key>"
                          "<real>1</real><key>textureFileName</key><string>dot.png</string></dict></plist>"));

    // The description says just dot.png, and that file exists only in particles/, so the lookup
    // has to start from the folder of the description.
    ParticleSystem* system = ParticleSystem::create("particles/dot.plist");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 3);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace eng::test
