#pragma once
// A headless GL view shared by the render tests, a scene runner, pictures of one colour and pixel
// checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace eng::test {

inline constexpr int kViewWidth = 64;
inline constexpr int kViewHeight = 48;

inline constexpr Color4B kRed{255, 0, 0, 255};
inline constexpr Color4B kGreen{0, 255, 0, 255};
inline constexpr Color4B kBlue{0, 0, 255, 255};
inline constexpr Color4B kWhite{255, 255, 255, 255};
inline constexpr Color4B kBlack{0, 0, 0, 255};
inline constexpr Color4B kClear{0, 0, 0, 0};

// An image of one colour (straight alpha).
inline Image* solidImage(Color4B color, int width, int height) {
    Image* image = Image::create();
    image->initWithSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->setPixel(x, y, color);
    return image;
}

// Saves a picture of one colour at path (PNG or JPEG by extension), making its folder.
inline ::testing::AssertionResult writeSolidPicture(const std::string& path, Color4B color, int width,
                                                    int height) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!solidImage(color, width, height)->saveToFile(path, false))
        return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
}

// Copies a file of tests/data (its path below it) into the folder.
inline void copyFixture(const std::string& fixture, const std::string& folder) {
    const std::filesystem::path from = std::filesystem::path(HOSPITAL_TEST_DATA) / fixture;
    std::filesystem::copy_file(from, std::filesystem::path(folder) / from.filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

class RenderTest : public ::testing::Test {
public:
    // One view (one GL context) for the whole test program; it lives until the process ends.
    static void SetUpTestSuite() {
        if (!s_view) {
            s_view = EglGLView::create(kViewWidth, kViewHeight);
            if (s_view) s_view->retain();
            AutoreleasePool::instance().drain();
        }
    }

protected:
    void SetUp() override {
        ASSERT_NE(s_view, nullptr) << "no headless EGL/GLES2 context";
        s_view->makeCurrent();
        s_view->setDrawingEnabled(true);
        setDesign(kViewWidth, kViewHeight);
        Director::getInstance()->setOpenGLView(s_view);
        SceneRenderer::install();
        SceneRenderer::setClearColor(Color4F(0, 0, 0, 1));
    }

    void TearDown() override {
        Director::getInstance()->end();
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::instance().drain();
    }

public:
    static void setDesign(float width, float height) {
        s_view->setDesignResolutionSize(width, height, ResolutionPolicy::FIXED_HEIGHT);
    }

    // Ends the running scene so that the next drawFrame shows a new one (cases run in a loop). It drains
    // the autorelease pool: make the new nodes after it.
    static void restartDirector() {
        Director::getInstance()->end();
        Director::getInstance()->setOpenGLView(s_view);
        SceneRenderer::install();
    }

    // Shows the scene (first call) and draws one frame; returns the frame, rows top-down.
    static Image* drawFrame(Scene* scene) {
        Director* director = Director::getInstance();
        if (!director->getRunningScene() && scene) director->runWithScene(scene);
        director->stepFrame(1.0 / 60.0);
        return s_view->readPixels();
    }

    // A texture of one colour (straight alpha in, premultiplied on upload).
    static Texture2D* solidTexture(Color4B color, int width = 4, int height = 4) {
        return Texture2D::createWithImage(solidImage(color, width, height));
    }

    static EglGLView* s_view;
};

inline EglGLView* RenderTest::s_view = nullptr;

// Pixel in design/GL coordinates (origin lower left) of a top-down frame image.
inline Color4B pixelAt(const Image* frame, int x, int yUp) { return frame->getPixel(x, frame->getHeight() - 1 - yUp); }

inline ::testing::AssertionResult rgbNear(Color4B actual, Color4B expected, int tolerance = 2) {
    const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "rgb (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << ") expected (" << int(expected.r) << ", "
                                             << int(expected.g) << ", " << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult rgbaNear(Color4B actual, Color4B expected, int tolerance = 2) {
    auto rgb = rgbNear(actual, expected, tolerance);
    if (!rgb) return rgb;
    if (std::abs(actual.a - expected.a) > tolerance)
        return ::testing::AssertionFailure() << "alpha " << int(actual.a) << " expected " << int(expected.a);
    return ::testing::AssertionSuccess();
}

// A private asset root under the build's temporary folder.
inline std::string makeAssetRoot(const std::string& name) {
    const auto root = std::filesystem::temp_directory_path() / ("hospital-render-" + name + "-" +
                                                                std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    FileUtils::instance().setAssetRoot(root.string());
    return root.string();
}

}  // namespace eng::test
