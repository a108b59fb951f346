// Screen capture into the last screenshot, saving it (kept captures and remembered files) and the album.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../engine/render/RenderTestSupport.h"
#include "../utils/UtilsFixture.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;
using eng::Color4B;
using eng::Image;
using eng::Point;
using eng::Rect;
using eng::Texture2D;
using eng::test::rgbaNear;
using eng::test::rgbNear;
using Bytes = std::string;
using Strings = std::vector<std::string>;

// Checks how ZQUtils turns a node, a render texture or a picture file into the last screenshot,
// and how that screenshot is then written to a path, the temporary folder or the album. The
// screenshot is state shared through static calls: a capture fills it, later saves read it, and
// the fixture releases it after each test. A RecordingShell answers folder questions from a table
// and records the requests the tests compare. Scene captures use four coloured quadrants, so a
// wrong offset, scale or flip shows up as a wrong colour.
constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// Reads the whole file in binary mode, so that two files can be compared byte for byte. A file
// that cannot be opened gives an empty string instead of an error.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Looks for the letters PNG after the first byte of the signature. The size test comes first, so
// an empty or very short file answers false without being indexed.
bool isPng(const Bytes& b) { return b.size() > 4 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G'; }
// The casts matter: where char is signed, a raw 0xFF byte would compare as -1 and never match.
bool isJpeg(const Bytes& b) { return b.size() > 3 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8; }

// Gives each test its own folders, shell and log, and undoes the global hooks afterwards. The
// hooks point into this object, so they must not outlive it.
class CaptureTest : public eng::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The frame has the size of the design, so one design unit is one frame pixel unless a
        // test calls useFrame again.
        useFrame(1024, 768);
        // The process id and test name keep test processes that run side by side out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("hospital-capture-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, so that checks
        // for absent files start from nothing.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "writable");
        fs::create_directories(m_dir / "tmp");
        eng::FileUtils::instance().setWritablePath((m_dir / "writable/").string());
        eng::FileUtils::instance().setTemporaryPath((m_dir / "tmp/").string());
        // Answer 40 is the folder in which the saveLastScreenShot form without a path puts its
        // file. Tests change it to cover a missing slash and an empty answer.
        m_shell.answers[40] = (m_dir / "tmp/").string();
        PlatformShell::setCurrent(&m_shell);
        // The lambda captures this and appends to m_log, so TearDown has to remove the sink before
        // the fixture is destroyed.
        eng::setLogSink([this](const std::string& tag, const std::string& line) { m_log.push_back(tag + ": " + line); });
    }
    void TearDown() override {
        // The last screenshot is not held by the fixture and would carry over into the next test.
        // FailedSavesAnswerFalseAndEmpty relies on starting with none.
        ZQUtils::releaseLastScreenShot();
        PlatformShell::setCurrent(nullptr);
        eng::setLogSink({});
        eng::FileUtils::instance().setWritablePath("");
        eng::FileUtils::instance().setTemporaryPath("");
        fs::remove_all(m_dir);
        RenderTest::TearDown();
    }

    // Changes the frame but keeps the design at 1024 x 768. A frame of 2048 x 1536 therefore has
    // two pixels per design unit in each direction, which is what the scaleToScreen cases measure.
    static void useFrame(int width, int height) {
        ASSERT_TRUE(s_view->resize(width, height));
        setDesign(1024, 768);
    }

    // Four quadrants of the visible area: red lower left, green lower right, blue upper left, white
    // upper right.
    static eng::Scene* quadrantScene() {
        eng::Scene* scene = eng::Scene::create();
        const Color4B colours[] = {kRed, kGreen, kBlue, kWhite};
        for (int i = 0; i < 4; ++i) {
            eng::LayerColor* layer = eng::LayerColor::create(colours[i], 512, 384);
            // The index picks the column by i % 2 and the row by i / 2. For i = 2 that is column
            // 0, row 1, so blue sits at (0, 384). The order of the colours array must follow this
            // numbering.
            layer->setPosition((i % 2) * 512.0f, (i / 2) * 384.0f);
            scene->addChild(layer);
        }
        return scene;
    }

    // A pixel of a top-down image at a fraction of its width and height, measured from the lower left.
    static Color4B at(const Image* image, float fx, float fy) {
        // Fractions count up from the bottom while image rows count down from the top, hence the
        // flip. In a 1024 x 768 image, (0.25, 0.25) reads column 256 and row 768 - 1 - 192 = 575.
        // Both fractions must stay below 1, or the pixel falls outside the image.
        return image->getPixel(int(fx * image->getWidth()), image->getHeight() - 1 - int(fy * image->getHeight()));
    }

    // A kept capture of one colour, 8 x 8: (r, g, b, a) premultiplied as a render texture holds it.
    static Texture2D* keepSolid(float r, float g, float b, float a) {
        eng::RenderTexture* rt = eng::RenderTexture::create(8, 8);
        rt->clear(r, g, b, a);
        return ZQUtils::captureScreenFromRender(rt);
    }

    std::string tmp(const std::string& name) const { return (m_dir / "tmp" / name).string(); }
    // Searches for a part of a line because the tests fix only the tag and the method name, not
    // the rest of the message. Lines are stored as the tag, a colon, a space and the text.
    bool logged(const std::string& part) const {
        for (const auto& line : m_log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    fs::path m_dir;
    // Take hands over the requests recorded so far and starts afresh, so each comparison sees only
    // the calls made since the previous one.
    RecordingShell m_shell;
    Strings m_log;
};

TEST_F(CaptureTest, TheVisibleAreaMatchesTheFrameAndTheSceneIsLeftAsItWas) {
    eng::Scene* scene = quadrantScene();
    // The frame drawn the ordinary way is the reference the capture is compared with.
    Image* frame = drawFrame(scene);
    const Point position = scene->getPosition(), anchor = scene->getAnchorPoint();
    Texture2D* texture = ZQUtils::captureScreen(scene, Rect(0, 0, 0, 0), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 1024);
    EXPECT_EQ(texture->getPixelsHigh(), 768);
    // The returned texture, the one cached under the screenshot key and the one from the getter
    // must be the same object, not equal copies.
    EXPECT_EQ(eng::TextureCache::getInstance()->textureForKey(ZQUtils::kScreenShotKey), texture);
    EXPECT_EQ(ZQUtils::getLastScreenShotTexture(), texture);
    Image* shot = ZQUtils::getLastScreenShotImage();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getWidth(), frame->getWidth());
    ASSERT_EQ(shot->getHeight(), frame->getHeight());
    // Samples a grid of 16 x 12 points. Starting at 8 with steps of 64 passes from 456 to 520
    // across and from 328 to 392 down, so no sample lands on the quadrant borders at 512 and 384.
    for (int y = 8; y < 768; y += 64)
        for (int x = 8; x < 1024; x += 64) ASSERT_TRUE(rgbNear(shot->getPixel(x, y), frame->getPixel(x, y))) << x << "," << y;
    EXPECT_TRUE(rgbNear(at(shot, 0.25f, 0.25f), kRed));
    EXPECT_TRUE(rgbNear(at(shot, 0.75f, 0.75f), kWhite));
    // The scene stays in use after a capture, so whatever transform the capture applies must be
    // undone.
    EXPECT_EQ(scene->getPosition(), position);
    EXPECT_EQ(scene->getAnchorPoint(), anchor);
    EXPECT_EQ(scene->getScaleX(), 1.0f);
    EXPECT_EQ(scene->getScaleY(), 1.0f);
    // This comes last because a new capture replaces the previous one, and texture and shot are
    // not used after it.
    EXPECT_EQ(ZQUtils::captureScreen(scene, false)->getPixelsWide(), 1024);  // the short form
}

TEST_F(CaptureTest, ScaleToScreenCapturesAtScreenPixelsAndRectsTakeTheirPart) {
    // The frame is twice the design size, so the two scaleToScreen settings give different pixel
    // sizes for the same rect.
    useFrame(2048, 1536);
    eng::Scene* scene = quadrantScene();
    drawFrame(scene);
    struct Case {
        Rect rect;
        bool scaleToScreen;
        int width, height;
        Color4B lowerLeft, upperRight;
    };
    // An empty rect means the whole visible area. Other rects are in design units from the lower
    // left, and scaleToScreen doubles only the pixels of the result: 512 x 384 units become 1024 x
    // 768 pixels. The rect at (256, 192) is centred on the point where the quadrants meet, so it
    // still shows red lower left and white upper right. The last two rects lie inside a single
    // quadrant, so both samples have the same colour.
    for (const Case& c : {Case{Rect(0, 0, 0, 0), true, 2048, 1536, kRed, kWhite},
                          Case{Rect(0, 0, 0, 0), false, 1024, 768, kRed, kWhite},
                          Case{Rect(256, 192, 512, 384), false, 512, 384, kRed, kWhite},
                          Case{Rect(256, 192, 512, 384), true, 1024, 768, kRed, kWhite},
                          Case{Rect(512, 0, 512, 384), true, 1024, 768, kGreen, kGreen},
                          Case{Rect(0, 384, 100, 50), false, 100, 50, kBlue, kBlue}}) {
        SCOPED_TRACE(testing::Message() << c.rect.origin.x << "," << c.rect.origin.y << " " << c.rect.size.width
                                        << "x" << c.rect.size.height << " scale " << c.scaleToScreen);
        Texture2D* texture = ZQUtils::captureScreen(scene, c.rect, c.scaleToScreen);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.height);
        Image* shot = ZQUtils::getLastScreenShotImage();
        // For the centred rect, a tenth of the width is about 51 units, which is x = 307 in the
        // scene and still left of the border at 512.
        EXPECT_TRUE(rgbNear(at(shot, 0.1f, 0.1f), c.lowerLeft));
        EXPECT_TRUE(rgbNear(at(shot, 0.9f, 0.9f), c.upperRight));
        // Checked in every round because the same scene is captured again, and a leftover scale or
        // offset would spoil the next case.
        EXPECT_EQ(scene->getScaleX(), 1.0f);
        EXPECT_EQ(scene->getPosition(), Point(0, 0));
    }
}

TEST_F(CaptureTest, AChildIsPutBackWithItsScalesPositionAndAnchor) {
    useFrame(2048, 1536);
    eng::Scene* scene = quadrantScene();
    drawFrame(scene);
    eng::LayerColor* child = eng::LayerColor::create(kGreen, 100, 100);
    // Makes the anchor count when the layer is placed, so a capture that disturbs it would also
    // move the child.
    child->ignoreAnchorPointForPosition(false);
    // Anchor, position and scales all differ between x and y and from the defaults. Swapping the
    // axes, or resetting to defaults instead of the old values, would therefore be noticed.
    child->setAnchorPoint(Point(0.2f, 0.7f));
    child->setPosition(300, 200);
    child->setScaleX(0.5f);
    child->setScaleY(1.5f);
    scene->addChild(child);
    ASSERT_NE(ZQUtils::captureScreen(child, Rect(0, 0, 0, 0), true), nullptr);
    EXPECT_EQ(child->getAnchorPoint(), Point(0.2f, 0.7f));
    EXPECT_EQ(child->getPosition(), Point(300, 200));
    EXPECT_EQ(child->getScaleX(), 0.5f);
    EXPECT_EQ(child->getScaleY(), 1.5f);
}

// Records the capture flag each time it is drawn.
class FlagProbe : public eng::Node {
public:
    // The pointer returned is autoreleased, so callers add the probe to a scene and do not delete
    // it.
    static FlagProbe* create() {
        auto* probe = new FlagProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void draw() override { seen.push_back(ZQUtils::s_isCaptureScreen); }
    std::vector<bool> seen;
};

TEST_F(CaptureTest, TheCaptureFlagIsSetOnlyWhileTheNodeIsDrawn) {
    eng::Scene* scene = quadrantScene();
    FlagProbe* probe = FlagProbe::create();
    scene->addChild(probe);
    drawFrame(scene);
    EXPECT_FALSE(ZQUtils::s_isCaptureScreen);
    ASSERT_NE(ZQUtils::captureScreen(scene, false), nullptr);
    EXPECT_FALSE(ZQUtils::s_isCaptureScreen);
    drawFrame(scene);
    // The three entries are the frame before, the capture and the frame after. The exact list also
    // shows that one capture draws the node once.
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true, false}));
}

TEST_F(CaptureTest, EachCaptureReplacesTheLastAndDropsItsTexture) {
    eng::Scene* scene = quadrantScene();
    drawFrame(scene);
    auto* cache = eng::TextureCache::getInstance();
    // The references keep replaced textures alive after ZQUtils drops them. Without them the
    // second texture could reuse the address of the first, and the later lookups would be handed a
    // dead pointer.
    eng::RefPtr<Texture2D> first = ZQUtils::captureScreen(scene, false);
    eng::RefPtr<Texture2D> second = ZQUtils::captureScreen(scene, false);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // An empty key means that the cache no longer holds the texture.
    EXPECT_EQ(cache->keyForTexture(first.get()), "");
    EXPECT_EQ(cache->keyForTexture(second.get()), ZQUtils::kScreenShotKey);

    // A file replaces the capture; a capture replaces the file.
    ASSERT_TRUE(eng::test::writeSolidPicture(tmp("photo.png"), kBlue, 6, 4));
    eng::RefPtr<Texture2D> file = ZQUtils::captureScreenFromFile(tmp("photo.png").c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getPixelsWide(), 6);
    EXPECT_EQ(cache->keyForTexture(second.get()), "");
    // A remembered file has a path and a texture but no kept image, so a null image is what tells
    // it from a capture.
    EXPECT_EQ(ZQUtils::getLastScreenShotImage(), nullptr);
    // The path is remembered in canonical form, with symbolic links resolved. The temporary folder
    // may itself be reached through a link, so the expected path is resolved as well.
    EXPECT_EQ(ZQUtils::getLastScreenShotFile(), fs::canonical(tmp("photo.png")).string());
    EXPECT_EQ(ZQUtils::getLastScreenShotTexture(), file.get());
    // The same file again keeps its texture cached.
    EXPECT_EQ(ZQUtils::captureScreenFromFile(tmp("photo.png").c_str()), file.get());
    // Old and new path are equal here, so dropping the old entry as for a different file would
    // remove the very texture the call has just returned.
    EXPECT_EQ(cache->keyForTexture(file.get()), ZQUtils::getLastScreenShotFile());
    ASSERT_NE(keepSolid(1, 0, 0, 1), nullptr);
    EXPECT_EQ(cache->keyForTexture(file.get()), "");
    EXPECT_EQ(ZQUtils::getLastScreenShotFile(), "");

    ZQUtils::releaseLastScreenShot();
    // Release has to clear the texture, the image and the cache entry together, or a later getter
    // would still find part of the old screenshot.
    EXPECT_EQ(ZQUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_EQ(ZQUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(cache->textureForKey(ZQUtils::kScreenShotKey), nullptr);
}

TEST_F(CaptureTest, ARenderTextureIsReadBackUpright) {
    eng::RenderTexture* rt = eng::RenderTexture::create(40, 20);
    // The blue layer covers y from 10 to 20 in a texture 20 high, which is rows 0 to 9 once the
    // image is stored from the top. Red shows in rows 10 to 19, so an image read back upside down
    // would swap the two colours.
    eng::LayerColor* top = eng::LayerColor::create(kBlue, 40, 10);
    top->setPosition(0, 10);
    rt->beginWithClear(1, 0, 0, 1);
    top->visit();
    rt->end();
    Texture2D* texture = ZQUtils::captureScreenFromRender(rt);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 40);
    EXPECT_EQ(texture->getPixelsHigh(), 20);
    Image* shot = ZQUtils::getLastScreenShotImage();
    EXPECT_TRUE(rgbaNear(shot->getPixel(5, 2), kBlue));  // row 0 is the top
    EXPECT_TRUE(rgbaNear(shot->getPixel(5, 17), kRed));
    // The cache's texture shows the same picture.
    EXPECT_EQ(eng::TextureCache::getInstance()->textureForKey(ZQUtils::kScreenShotKey), texture);
}

TEST_F(CaptureTest, BadInputLogsAndKeepsTheLastScreenShot) {
    eng::Scene* scene = quadrantScene();
    drawFrame(scene);
    Texture2D* kept = ZQUtils::captureScreen(scene, false);
    ASSERT_NE(kept, nullptr);
    // Forgets earlier lines, so the messages found below must come from the failing calls.
    m_log.clear();

    EXPECT_EQ(ZQUtils::captureScreen(nullptr, false), nullptr);
    // The rect is half a unit wide, less than one pixel at this scale, so there is nothing to
    // capture although its height is fine.
    EXPECT_EQ(ZQUtils::captureScreen(scene, Rect(10, 10, 0.5f, 100), false), nullptr);
    EXPECT_EQ(ZQUtils::captureScreenFromRender(nullptr), nullptr);
    EXPECT_EQ(ZQUtils::captureScreenFromFile(tmp("missing.png").c_str()), nullptr);
    std::ofstream(tmp("truncated.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    EXPECT_EQ(ZQUtils::captureScreenFromFile(tmp("truncated.png").c_str()), nullptr);
    EXPECT_EQ(ZQUtils::captureScreenFromFile(nullptr), nullptr);
    EXPECT_TRUE(logged("ZQUtils: captureScreen: "));
    EXPECT_TRUE(logged("ZQUtils: captureScreenFromFile: "));
    // The same pointer as before the failures: a capture has to succeed before it may replace the
    // old screenshot.
    EXPECT_EQ(ZQUtils::getLastScreenShotTexture(), kept);
    EXPECT_EQ(ZQUtils::getLastScreenShotFile(), "");
    EXPECT_EQ(scene->getPosition(), Point(0, 0));
}

// ----- saving -------------------------------------------------------------------------------------------

TEST_F(CaptureTest, AKeptCaptureIsSavedAsPngOrJpegAndUnblendedOnACopy) {
    // Full red at half alpha is stored as half red, because 255 x 0.5 is about 128.
    ASSERT_NE(keepSolid(0.5f, 0, 0, 0.5f), nullptr);  // premultiplied, as drawing leaves it
    const Color4B premultiplied{128, 0, 0, 128};
    struct Case {
        const char* name;
        bool toRGB, unblend;
        Color4B expected;
        bool hasAlpha;
    };
    // Unblending divides the colour by alpha, so 128 at alpha 128 becomes 255 again. ToRGB only
    // drops the alpha and leaves the colour as it is, so c.png keeps 128. In f.jpg toRGB is false,
    // yet the result is opaque because JPEG has no alpha channel.
    for (const Case& c : {Case{"a.png", false, false, premultiplied, true},
                          Case{"b.png", false, true, {255, 0, 0, 128}, true},
                          Case{"c.png", true, false, {128, 0, 0, 255}, false},
                          Case{"d.png", true, true, {255, 0, 0, 255}, false},
                          Case{"e.jpg", true, true, {255, 0, 0, 255}, false},
                          Case{"f.jpg", false, false, {128, 0, 0, 255}, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ZQUtils::saveLastScreenShot(tmp(c.name).c_str(), c.toRGB, c.unblend));
        eng::RefPtr<Image> saved = Image::createWithImageFile(tmp(c.name));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->getWidth(), 8);
        EXPECT_EQ(saved->hasAlpha(), c.hasAlpha);
        // The tolerance of 3 allows for rounding and for JPEG loss.
        EXPECT_TRUE(rgbaNear(saved->getPixel(3, 3), c.expected, 3));
        // The third character of the name tells the formats apart, as in a.png and e.jpg. The
        // bytes are checked so that the extension really decided the encoding.
        EXPECT_EQ(c.name[2] == 'p' ? isPng(readBytes(tmp(c.name))) : isJpeg(readBytes(tmp(c.name))), true);
    }
    // Unblending twice writes the same file and leaves the kept pixels premultiplied.
    ASSERT_TRUE(ZQUtils::saveLastScreenShot(tmp("again.png").c_str(), false, true));
    // B.png was written with the same options, with four other saves in between. Had any of them
    // unblended the kept pixels in place, this file would start from red 255 instead of 128 and
    // the flag below would no longer fit.
    EXPECT_EQ(readBytes(tmp("again.png")), readBytes(tmp("b.png")));
    EXPECT_TRUE(rgbaNear(ZQUtils::getLastScreenShotImage()->getPixel(3, 3), premultiplied));
    EXPECT_TRUE(ZQUtils::getLastScreenShotImage()->isPremultipliedAlpha());
}

TEST_F(CaptureTest, ARememberedFileIsCopiedWhenItsFormatFitsAndConvertedOtherwise) {
    // The alpha of 200 gives the PNG something to lose, which the toRGB check at the end depends
    // on.
    ASSERT_TRUE(eng::test::writeSolidPicture(tmp("photo.png"), Color4B{0, 0, 255, 200}, 6, 4));
    ASSERT_TRUE(eng::test::writeSolidPicture(tmp("photo.jpg"), kGreen, 6, 4));
    enum Outcome { Copied, ConvertedToPng, ConvertedToJpeg };
    struct Case {
        const char* source;
        bool toRGB;
        const char* saved;
        Outcome outcome;
    };
    // ToRGB chooses the format: true gives screenshot.jpg, false gives screenshot.png. When the
    // source already has that format its bytes are copied unchanged, which avoids compressing a
    // JPEG a second time. Otherwise the picture is decoded and encoded anew.
    for (const Case& c : {Case{"photo.png", false, "screenshot.png", Copied},
                          Case{"photo.png", true, "screenshot.jpg", ConvertedToJpeg},
                          Case{"photo.jpg", true, "screenshot.jpg", Copied},
                          Case{"photo.jpg", false, "screenshot.png", ConvertedToPng}}) {
        SCOPED_TRACE(testing::Message() << c.source << " toRGB " << c.toRGB);
        // Cases share the two output names, so a file left by an earlier case could otherwise pass
        // for the result of this one.
        fs::remove(tmp(c.saved));
        ASSERT_NE(ZQUtils::captureScreenFromFile(tmp(c.source).c_str()), nullptr);
        // The form without a path answers with the path it wrote, built from shell answer 40 and
        // the fixed name.
        EXPECT_EQ(ZQUtils::saveLastScreenShot(c.toRGB, false), tmp(c.saved));
        const Bytes written = readBytes(tmp(c.saved));
        if (c.outcome == Copied) {
            EXPECT_EQ(written, readBytes(tmp(c.source)));
        } else {
            EXPECT_NE(written, readBytes(tmp(c.source)));
            EXPECT_TRUE(c.outcome == ConvertedToPng ? isPng(written) : isJpeg(written));
        }
    }
    // A PNG saved as PNG with toRGB loses its alpha.
    ASSERT_NE(ZQUtils::captureScreenFromFile(tmp("photo.png").c_str()), nullptr);
    // Source and target are both PNG, but a plain copy would keep the alpha, so toRGB has to force
    // a conversion here.
    ASSERT_TRUE(ZQUtils::saveLastScreenShot(tmp("rgb.png").c_str(), true, false));
    eng::RefPtr<Image> rgb = Image::createWithImageFile(tmp("rgb.png"));
    ASSERT_TRUE(rgb);
    EXPECT_FALSE(rgb->hasAlpha());
    EXPECT_TRUE(rgbNear(rgb->getPixel(1, 1), kBlue));
}

TEST_F(CaptureTest, FailedSavesAnswerFalseAndEmpty) {
    // Nothing has been captured yet, so there is nothing to save. The form with a path reports
    // this as false, the other form as an empty string.
    EXPECT_FALSE(ZQUtils::saveLastScreenShot(tmp("none.png").c_str(), false, false));
    EXPECT_EQ(ZQUtils::saveLastScreenShot(false, false), "");
    EXPECT_FALSE(fs::exists(tmp("none.png")));

    // From here a capture exists, so the next failures come from the path alone: a folder that
    // does not exist, an extension other than PNG or JPEG, and null.
    ASSERT_NE(keepSolid(0, 1, 0, 1), nullptr);
    EXPECT_FALSE(ZQUtils::saveLastScreenShot((m_dir / "no/such/folder/x.png").c_str(), false, false));
    EXPECT_FALSE(ZQUtils::saveLastScreenShot(tmp("x.gif").c_str(), false, false));
    EXPECT_FALSE(ZQUtils::saveLastScreenShot(nullptr, false, false));

    // The temporary folder is joined with one "/"; without one nothing is saved.
    m_shell.answers[40] = (m_dir / "tmp").string();
    EXPECT_EQ(ZQUtils::saveLastScreenShot(false, false), tmp("screenshot.png"));
    m_shell.answers[40] = "";
    EXPECT_EQ(ZQUtils::saveLastScreenShot(false, false), "");

    // A remembered file that has gone since, or that cannot be written out.
    m_shell.answers[40] = (m_dir / "tmp/").string();
    ASSERT_TRUE(eng::test::writeSolidPicture(tmp("photo.png"), kBlue, 6, 4));
    ASSERT_NE(ZQUtils::captureScreenFromFile(tmp("photo.png").c_str()), nullptr);
    EXPECT_FALSE(ZQUtils::saveLastScreenShot((m_dir / "no/such/folder/x.png").c_str(), false, false));
    // A remembered file is needed again at saving time. Its texture is still there after the
    // removal, but that is not enough to save from.
    fs::remove(tmp("photo.png"));
    EXPECT_EQ(ZQUtils::saveLastScreenShot(false, false), "");
    EXPECT_TRUE(logged("ZQUtils: saveLastScreenShot: "));
}

TEST_F(CaptureTest, TheAlbumGetsATimeStampedPictureAndThePlayerIsToldTheOutcome) {
    const std::string album = (m_dir / "tmp/album").string();
    fs::create_directories(album);
    m_shell.answers[5] = album;
    ASSERT_NE(keepSolid(0, 0, 1, 1), nullptr);
    // Discards requests recorded during setup, so that the count of three below is exact.
    m_shell.take();
    struct Case {
        const char* name;
        bool toRGB;
        const char* extension;
    };
    for (const Case& c : {Case{"Clinic", true, ".jpg"}, Case{"", false, ".png"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ZQUtils::saveLastScreenShotToSystemAlbum(c.name, c.toRGB, true));
        const Strings calls = m_shell.take();
        ASSERT_EQ(calls.size(), 3u);
        // The shell is asked for the folder first, and the picture name goes along with the
        // question. An empty name leaves only the trailing space.
        EXPECT_EQ(calls[0], std::string("retstring 5 ") + c.name);
        const std::string prefix = "void 17 " + album + "/" + c.name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It also guards the substr calls below, which throw when the start lies beyond the
        // end.
        ASSERT_EQ(calls[1].rfind(prefix, 0), 0u) << calls[1];
        // The stamp follows the name directly, so Clinic gives album/Clinic, 14 digits and .jpg.
        // With an empty name the file name is only the digits and the extension.
        const std::string stamp = calls[1].substr(prefix.size(), 14);
        EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
        EXPECT_EQ(calls[1].substr(prefix.size() + 14), c.extension);
        // The text before the path, "void 17 ", is 8 characters long. The file must already exist
        // when the shell is told about it.
        EXPECT_TRUE(fs::is_regular_file(calls[1].substr(8)));
        EXPECT_EQ(calls[2], "callback 7 -1 Success!|The picture that created has been added into your Photos Album!");
    }

    // No folder, a folder that cannot be written, nothing to save: the failure message, no action 17.
    const std::string failure = "callback 7 -1 Sorry!|The picture could not be saved into your Photos Album.";
    // Each of the three failures still asks for the folder first and then sends one message, so
    // the lists have exactly two entries.
    m_shell.answers[5] = "";
    EXPECT_FALSE(ZQUtils::saveLastScreenShotToSystemAlbum("Clinic", true, false));
    EXPECT_EQ(m_shell.take(), (Strings{"retstring 5 Clinic", failure}));
    m_shell.answers[5] = (m_dir / "missing").string();
    EXPECT_FALSE(ZQUtils::saveLastScreenShotToSystemAlbum("Clinic", true, false));
    EXPECT_EQ(m_shell.take(), (Strings{"retstring 5 Clinic", failure}));
    // The folder works again, so the missing screenshot is the only reason left for the failure.
    m_shell.answers[5] = album;
    ZQUtils::releaseLastScreenShot();
    EXPECT_FALSE(ZQUtils::saveLastScreenShotToSystemAlbum("Clinic", true, false));
    EXPECT_EQ(m_shell.take(), (Strings{"retstring 5 Clinic", failure}));
}

}  // namespace
}  // namespace hospital::test
