// In-memory images: decoding, encoding by extension, pixel access and alpha conversions (no GL).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Matrix44.h"

namespace eng {
namespace {

// Gives each test an empty folder as the asset root, so files are saved by full path and loaded
// back by bare name. The process id in the folder's name keeps two runs at once apart.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = (std::filesystem::temp_directory_path() / ("hospital-image-" + std::to_string(::getpid()))).string();
        // Starts from nothing even when a crashed run with the same process id left its folder
        // behind.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        FileUtils::instance().setAssetRoot(m_root);
    }
    void TearDown() override {
        // Images from the create calls are not released by hand in the tests; draining the pool
        // lets them go here.
        AutoreleasePool::instance().drain();
        std::filesystem::remove_all(m_root);
    }

    // 3 x 2, rows top-down: opaque red, half green, clear / blue, white, grey at alpha 64.
    static Image* sample() {
        // Four bytes a pixel, so the second row starts at byte 12. The alpha is straight: the half
        // green keeps its full 255.
        const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0,
                                  0, 0, 255, 255, 255, 255, 255, 255, 100, 100, 100, 64};
        return Image::createWithRawData(pixels, 3, 2);
    }

    std::string m_root;
};

TEST_F(ImageTest, RawDataIsRgbaTopDownWithBoundsCheckedAccess) {
    Image* image = sample();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 3);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_EQ(image->getDataLen(), 24u);
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isPremultipliedAlpha());
    EXPECT_EQ(image->getPixel(0, 1), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(image->getData()[(1 + 1 * 3) * 4], 255);  // pixel (x, y) at (x + y * w) * 4
    EXPECT_EQ(image->getPixel(3, 0), (Color4B{0, 0, 0, 0}));
    EXPECT_EQ(image->getPixel(-1, 0), (Color4B{0, 0, 0, 0}));
    image->setPixel(5, 5, Color4B{1, 2, 3, 4});  // ignored
    image->flipVertical();
    EXPECT_EQ(image->getPixel(0, 0), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(Image::createWithRawData(nullptr, 0, 4), nullptr);
}

TEST_F(ImageTest, PremultiplyAndBack) {
    Image* image = sample();
    image->premultiplyAlpha();
    EXPECT_TRUE(image->isPremultipliedAlpha());
    // Each colour becomes c * a / 255: 255 * 128 / 255 = 128 here, and 100 * 64 / 255 = 25.1 for
    // the grey, stored as 25.
    EXPECT_EQ(image->getPixel(1, 0), (Color4B{0, 128, 0, 128}));
    EXPECT_EQ(image->getPixel(2, 1), (Color4B{25, 25, 25, 64}));
    image->unpremultiplyAlpha();
    EXPECT_EQ(image->getPixel(0, 0), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(image->getPixel(1, 0), (Color4B{0, 255, 0, 128}));
    // With alpha 0 there is nothing to divide by; the pixel must stay all zero.
    EXPECT_EQ(image->getPixel(2, 0), (Color4B{0, 0, 0, 0}));
    // The trip is not lossless: the grey went in as 100 and returns as 99, because the fraction
    // was lost when it was multiplied.
    EXPECT_EQ(image->getPixel(2, 1), (Color4B{99, 99, 99, 64}));  // 25 * 255 / 64, truncated
}

TEST_F(ImageTest, SavesByExtensionAndLoadsBack) {
    struct Case {
        const char* name;
        bool toRGB;
        bool exact;
        bool alphaKept;
    };
    // Alpha survives only in the PNG saved without toRGB, since JPEG has no alpha channel. The
    // upper-case name shows that the extension is matched without regard to case.
    const Case cases[] = {
        {"a.png", false, true, true},
        {"b.PNG", true, true, false},
        {"c.jpg", false, false, false},
        {"d.jpeg", true, false, false},
    };
    Image* image = Image::create();
    image->initWithSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image->setPixel(x, y, x < 8 ? Color4B{200, 40, 10, 128} : Color4B{10, 40, 200, 255});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_root + "/" + c.name;
        ASSERT_TRUE(image->saveToFile(path, c.toRGB));
        Image* loaded = Image::createWithImageFile(c.name);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->hasAlpha(), c.alphaKept);
        EXPECT_FALSE(loaded->isPremultipliedAlpha());
        // Both samples lie well away from the colour edge at x = 8, where JPEG would blur the two
        // halves into each other.
        const Color4B left = loaded->getPixel(2, 2), right = loaded->getPixel(13, 13);
        // Dropped alpha reads back as opaque, and the colours are kept as they were: a red of 200
        // multiplied by 128 / 255 would be about 100 and fail both branches below.
        EXPECT_EQ(left.a, c.alphaKept ? 128 : 255);
        if (c.exact) {
            EXPECT_EQ(left.r, 200);
            EXPECT_EQ(right, (Color4B{10, 40, 200, 255}));
        } else {
            EXPECT_NEAR(left.r, 200, 12);
            EXPECT_NEAR(right.b, 200, 12);
        }
    }
}

TEST_F(ImageTest, BadInputGivesFalseOrNull) {
    Image* image = sample();
    EXPECT_FALSE(image->saveToFile(m_root + "/x.bmp"));
    EXPECT_FALSE(image->saveToFile(m_root + "/no-extension"));
    EXPECT_FALSE(image->saveToFile(m_root + "/missing-folder/x.png"));
    EXPECT_FALSE(Image::create()->saveToFile(m_root + "/empty.png"));
    EXPECT_EQ(Image::createWithImageFile("missing.png"), nullptr);
    std::ofstream(m_root + "/broken.png") << "not a picture at all";
    EXPECT_EQ(Image::createWithImageFile("broken.png"), nullptr);
    // A truncated PNG.
    ASSERT_TRUE(image->saveToFile(m_root + "/whole.png", false));
    // Cut in half, the file still begins as a PNG but lacks its end; loading must fail rather than
    // return a partly filled picture.
    const auto size = std::filesystem::file_size(m_root + "/whole.png");
    std::filesystem::resize_file(m_root + "/whole.png", size / 2);
    EXPECT_EQ(Image::createWithImageFile("whole.png"), nullptr);
    const uint8_t junk[] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(Image::create()->initWithImageData(junk, sizeof junk));
    EXPECT_FALSE(Image::create()->initWithImageData(nullptr, 0));
}

TEST(Matrix44Test, OrthoMapsTheDesignRectToClipSpaceAndAffineComposes) {
    const Matrix44 ortho = Matrix44::ortho(0, 1024, 0, 768);
    EXPECT_NEAR(ortho.apply(Point(0, 0)).x, -1, 1e-6);
    EXPECT_NEAR(ortho.apply(Point(1024, 768)).y, 1, 1e-6);
    EXPECT_NEAR(ortho.apply(Point(512, 384)).x, 0, 1e-6);
    const AffineTransform t = AffineTransform::translation(10, 20).concat(AffineTransform::rotation(90));
    // The product applies the right-hand matrix first, so it must agree with transforming the
    // point and then projecting it.
    const Point p = (ortho * Matrix44::fromAffine(t)).apply(Point(3, 4));
    const Point expected = ortho.apply(t.apply(Point(3, 4)));
    EXPECT_NEAR(p.x, expected.x, 1e-5);
    EXPECT_NEAR(p.y, expected.y, 1e-5);
}

}  // namespace
}  // namespace eng
