// Particle systems drawn through the headless view.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "engine/base/Base64.h"
#include "engine/base/Value.h"
#include "engine/scene/ParticleSystem.h"

namespace eng::test {
namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

using ParticleRender = RenderTest;

// Particles that stay where they are born, spread over (32 ± 8, 24 ± 8).
ParticleSystem* cloudAtTheCentre(float size) {
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(200);
    system->setLife(10);
    system->setEmissionRate(1e6f);
    system->setStartSize(size);
    system->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
    system->setPosVar(Point(8, 8));
    system->setPosition(32, 24);
    system->setPositionType(ParticleSystem::PositionType::Grouped);
    return system;
}

TEST_F(ParticleRender, AllParticlesDrawInOneBatch) {
    for (bool textured : {true, false}) {
        SCOPED_TRACE(textured ? "textured" : "plain squares");
        Director::getInstance()->end();
        Director::getInstance()->setOpenGLView(s_view);
        SceneRenderer::install();
        Scene* scene = Scene::create();
        ParticleSystem* system = cloudAtTheCentre(6);
        system->setStartColor(Color4F(1, 0, 0, 1));
        system->setEndColor(Color4F(1, 0, 0, 1));
        if (textured) system->setTexture(solidTexture(Color4B{255, 255, 255, 255}));
        scene->addChild(system);
        system->update(1e-3f);
        ASSERT_EQ(system->getParticleCount(), 200u);

        Image* frame = drawFrame(scene);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(rgbNear(pixelAt(frame, 32, 24), kRed));
        EXPECT_TRUE(rgbNear(pixelAt(frame, 2, 2), kBlack));    // far from the cloud
        EXPECT_TRUE(rgbNear(pixelAt(frame, 60, 44), kBlack));
        EXPECT_EQ(Director::getInstance()->getDrawCalls(), 1u);
        EXPECT_EQ(Director::getInstance()->getVertices(), 800u);
    }
}

TEST_F(ParticleRender, AnEmbeddedTextureIsDecodedAndDrawn) {
    // A 2 x 2 green picture, gzip-compressed and base64-encoded as a designer file embeds it.
    Image* picture = Image::create();
    picture->initWithSize(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) picture->setPixel(x, y, kGreen);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "hospital-particle-green.png";
    ASSERT_TRUE(picture->saveToFile(file.string(), false));
    std::vector<uint8_t> png(std::filesystem::file_size(file));
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(png.data(), 1, png.size(), f), png.size());
    std::fclose(f);
    std::filesystem::remove(file);

    z_stream stream{};
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> gzip(deflateBound(&stream, static_cast<uLong>(png.size())) + 32);
    stream.next_in = png.data();
    stream.avail_in = static_cast<uInt>(png.size());
    stream.next_out = gzip.data();
    stream.avail_out = static_cast<uInt>(gzip.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    gzip.resize(stream.total_out);
    deflateEnd(&stream);

    ValueMap description;
    description.set("maxParticles", Value(100));
    description.set("particleLifespan", Value(10.0));
    description.set("startParticleSize", Value(12.0));
    description.set("finishParticleSize", Value(12.0));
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
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);

    Scene* scene = Scene::create();
    system->setPosition(32, 24);
    scene->addChild(system);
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
    FILE* f = std::fopen((root + "/particles/dot.plist").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<plist><dict><key>maxParticles</key><real>5</real><key>particleLifespan</key><real>1</real>"
               "<key>textureFileName</key><string>dot.png</string></dict></plist>",
               f);
    std::fclose(f);

    ParticleSystem* system = ParticleSystem::create("particles/dot.plist");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 3);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace eng::test
