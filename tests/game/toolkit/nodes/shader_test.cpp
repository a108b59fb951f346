// The shader sprites' programs drawn 1:1 against a CPU reference of their formulas, their colour-HSL
// settings, the programs after a rebuild, and the blend equations of both kinds of sprite.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/sprite/ZQSpriteShader.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

using Rgb = std::array<double, 3>;

// The fixture pictures' straight colours (rows from the top) and alphas, as the files hold them (the
// half-transparent texels as the picture writer rounded them).
struct Texel {
    // Channels are whole numbers from 0 to 255, which matters in straight(): its c * t.a / 255 is
    // an integer division and drops the fraction just as the upload does.
    int r, g, b, a;
};
using Texels = std::array<std::array<Texel, 4>, 4>;
// Indexed [y][x] with row 0 at the top. SetUp() fills both again before each test, so a test body
// can read them without loading anything.
Texels kTexture, kMask;

// A picture that cannot be read leaves sixteen zero texels rather than stopping here. For the
// texture, SetUp() then notices, because it expects a red of 128 at row 0, column 3.
Texels readTexels(const std::string& file) {
    Texels texels{};
    eng::Image* image = eng::Image::createWithImageFile(file);
    if (!image) return texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const eng::Color4B c = image->getPixel(x, y);
            texels[y][x] = {c.r, c.g, c.b, c.a};
        }
    return texels;
}

// The straight colour a program sees: textures keep c · a / 255 (truncated) on upload.
Rgb straight(const Texel& t) {
    // Full alpha loses nothing in the upload, and zero alpha would divide by zero below, so both
    // return the file's colour. Callers that need black for a transparent mask texel must handle
    // that case themselves.
    if (t.a == 255 || t.a == 0) return {t.r / 255.0, t.g / 255.0, t.b / 255.0};
    // With c = 200 and alpha 128 the upload keeps 200 * 128 / 255 = 100, and dividing by the alpha
    // again gives 100 / 128 = 0.781 instead of the file's 200 / 255 = 0.784.
    auto kept = [&](int c) { return (c * t.a / 255) / static_cast<double>(t.a); };
    return {kept(t.r), kept(t.g), kept(t.b)};
}

// Hue, saturation and lightness each run from 0 to 1, the hue as a fraction of a full turn. For
// (200, 40, 40) the extremes are 0.784 and 0.157, so l = 0.471, s = 0.627 / 0.941 = 0.667 and h =
// 0.
Rgb rgbToHsl(const Rgb& c) {
    const double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    const double delta = mx - mn, l = (mx + mn) / 2;
    // A grey has no hue, and going on would divide by zero in d(), and for black or white in the
    // saturation too. Saturation 0 makes hslToRgb() return the lightness for the three channels,
    // so the hue of 0 has no effect.
    if (delta == 0) return {0, 0, l};
    const double s = l < 0.5 ? delta / (mx + mn) : delta / (2 - mx - mn);
    auto d = [&](double v) { return ((mx - v) / 6 + delta / 2) / delta; };
    double h;
    // The exact comparison of doubles is sound because mx is a copy of one of the channels. When
    // two channels share the maximum, red wins over green and green over blue.
    if (c[0] == mx) h = d(c[2]) - d(c[1]);
    else if (c[1] == mx) h = 1.0 / 3 + d(c[0]) - d(c[2]);
    else h = 2.0 / 3 + d(c[1]) - d(c[0]);
    // Red as the maximum with more blue than green gives a negative hue: (200, 40, 120) yields
    // 0.583 - 0.667 = -0.083, which wraps to 0.917.
    if (h < 0) h += 1;
    else if (h > 1) h -= 1;
    return {h, s, l};
}

// The inverse of rgbToHsl(): f2 is the largest channel and f1 the smallest. For (0, 0.667, 0.471),
// f2 = 0.471 * 1.667 = 0.784 and f1 = 0.941 - 0.784 = 0.157, which brings back 200 and 40.
Rgb hslToRgb(const Rgb& hsl) {
    const double h = hsl[0], s = hsl[1], l = hsl[2];
    if (s == 0) return {l, l, l};
    const double f2 = l < 0.5 ? l * (1 + s) : (l + s) - s * l, f1 = 2 * l - f2;
    auto channel = [&](double x) {
        // The callers pass the hue shifted by a third either way, so x can lie between -1/3 and
        // 4/3, and one wrap is enough to bring it back into 0 to 1.
        if (x < 0) x += 1;
        else if (x > 1) x -= 1;
        // The order of the tests counts, since each one relies on the earlier ones having failed:
        // a rise over the first sixth, the maximum up to one half, a fall up to two thirds, then
        // the minimum.
        if (6 * x < 1) return f1 + (f2 - f1) * 6 * x;
        if (2 * x < 1) return f2;
        if (3 * x < 2) return f1 + (f2 - f1) * (2.0 / 3 - x) * 6;
        return f1;
    };
    return {channel(h + 1.0 / 3), channel(h), channel(h - 1.0 / 3)};
}

// A mode's premultiplied result for one texel pair (before the vertex colour).
using Reference = std::function<Rgb(const Texel& t, const Texel& m)>;

// Builds the reference of a mode that mixes HSL parts of texture and mask; compose picks which
// part comes from which. The result is scaled by the texture's alpha alone, so a half-transparent
// mask texel counts with its full straight colour.
Reference maskHsl(std::function<Rgb(const Rgb& th, const Rgb& mh)> compose) {
    return [compose](const Texel& t, const Texel& m) {
        const double ta = t.a / 255.0;
        const Rgb c = straight(t);
        // A transparent mask texel has no colour to take a hue from, so the texture's own pixel is
        // expected. The test must come before straight(m), which would hand back the colour stored
        // in the file.
        if (t.a == 0 || m.a == 0) return Rgb{c[0] * ta, c[1] * ta, c[2] * ta};
        const Rgb out = hslToRgb(compose(rgbToHsl(c), rgbToHsl(straight(m))));
        return Rgb{out[0] * ta, out[1] * ta, out[2] * ta};
    };
}

// Applies mix to each straight channel and scales by the texture's alpha only. Over a transparent
// mask texel screen keeps the texture, 1 - (1 - t) * 1 = t, while overlay still changes it: t =
// 0.8 gives 1 - 2 * 0.2 = 0.6.
Reference perChannel(std::function<double(double t, double m)> mix) {
    return [mix](const Texel& t, const Texel& m) {
        const double ta = t.a / 255.0;
        const Rgb a = straight(t);
        // A fully transparent mask texel keeps no colour once premultiplied.
        const Rgb b = m.a ? straight(m) : Rgb{0, 0, 0};
        return Rgb{mix(a[0], b[0]) * ta, mix(a[1], b[1]) * ta, mix(a[2], b[2]) * ta};
    };
}

// Takes the hue from the colour and multiplies the saturations and lightnesses. For texel (200,
// 40, 40), colour (40, 160, 220) and scales 0.8 and 1.2, s = 0.72 * 0.667 * 0.8 = 0.384 and l =
// 0.510 * 0.471 * 1.2 = 0.288. Nothing is clamped here; matches() does that.
Rgb colorHslReference(const Texel& t, const Rgb& color, double sScale, double lScale) {
    const Rgb th = rgbToHsl(straight(t)), ch = rgbToHsl(color);
    const Rgb out = hslToRgb({ch[0], ch[1] * th[1] * sScale, th[2] * ch[2] * lScale});
    const double ta = t.a / 255.0;
    return {out[0] * ta, out[1] * ta, out[2] * ta};
}

struct Mode {
    const char* name;
    // A factory rather than a sprite, so a test that wants only a reference can build the list
    // without creating sprites. It may return null, which the test using it must check.
    std::function<ZQSpriteShader*()> make;
    Reference reference;
};

// The order is part of the contract: tests expect hue at index 0, the four mask-HSL modes at 0 to
// 3 and overlay at 4. Add new modes at the end. The lambdas copy the file name because they
// outlive this function.
std::vector<Mode> modes() {
    const std::string file = "test/shader/texture.png";
    return {
        {"hue", [file] { return ZQSpriteShaderHue::create(file); },
         maskHsl([](const Rgb& t, const Rgb& m) { return Rgb{m[0], t[1], t[2]}; })},
        {"saturation", [file] { return ZQSpriteShaderSaturation::create(file); },
         maskHsl([](const Rgb& t, const Rgb& m) { return Rgb{t[0], m[1], t[2]}; })},
        {"color", [file] { return ZQSpriteShaderColor::create(file); },
         maskHsl([](const Rgb& t, const Rgb& m) { return Rgb{m[0], m[1], t[2]}; })},
        {"luminosity", [file] { return ZQSpriteShaderLuminosity::create(file); },
         maskHsl([](const Rgb& t, const Rgb& m) { return Rgb{t[0], t[1], m[2]}; })},
        {"overlay", [file] { return ZQSpriteShaderOverlay::create(file); },
         perChannel([](double t, double m) { return t < 0.5 ? 2 * t * m : 1 - 2 * (1 - t) * (1 - m); })},
        {"screen", [file] { return ZQSpriteShaderScreen::create(file); },
         perChannel([](double t, double m) { return 1 - (1 - t) * (1 - m); })},
        {"multiply", [file] { return ZQSpriteShaderMultiply::create(file); },
         [](const Texel& t, const Texel& m) {
             // Multiply is the one mode that takes both alphas: where texture and mask are both at
             // 128, the factor is 0.502 * 0.502 = 0.252.
             const double alpha = t.a / 255.0 * m.a / 255.0;
             const Rgb a = straight(t), b = m.a ? straight(m) : Rgb{0, 0, 0};
             return Rgb{a[0] * b[0] * alpha, a[1] * b[1] * alpha, a[2] * b[2] * alpha};
         }},
        {"color-hsl", [file] {
             ZQSpriteShaderColorHSL* s = ZQSpriteShaderColorHSL::create(file);
             if (s) {
                 // The colour and the two scales are repeated in this mode's reference below, so a
                 // change here needs the same change there.
                 s->setMaskColor(eng::Color3B(40, 160, 220));
                 s->setSaturationScale(0.8f);
                 s->setLuminosityScale(1.2f);
             }
             return static_cast<ZQSpriteShader*>(s);
         },
         [](const Texel& t, const Texel&) { return colorHslReference(t, {40 / 255.0, 160 / 255.0, 220 / 255.0}, 0.8, 1.2); }},
    };
}

class ShaderTest : public ToolkitTest {
protected:
    // Steps before capturing, so that sprites added or changed since the last frame are in the
    // returned picture. Tests therefore finish their setup first and call this once per picture
    // they want to compare.
    eng::Image* frame() {
        h().step();
        return h().capture();
    }
    // A sprite placed so its 4 × 4 texels cover pixels left … left + 3, bottom … bottom + 3.
    static void place(eng::Sprite* sprite, int left, int bottom) {
        // The position is the sprite's middle, two texels in from its corner: left 20 gives x = 22
        // and covers pixels 20 to 23. Whole numbers keep one texel on one pixel, without which the
        // exact comparison would fail.
        sprite->setPosition(static_cast<float>(left) + 2, static_cast<float>(bottom) + 2);
    }
    // The drawn texel (x, y from the top) of a sprite placed at (left, bottom).
    static eng::Color4B texelAt(eng::Image* image, int left, int bottom, int x, int y) {
        // Texel rows count from the top and captured pixels from the bottom, so with bottom 20
        // texel row 0 is read at pixel row 23 and texel row 3 at 20.
        return pixelAt(image, left + x, bottom + 3 - y);
    }
    // Allows two levels of 255 per channel for rounding and does not compare alpha. The expected
    // value is premultiplied, from 0 to 1; it is clamped first and tinted after, while the failure
    // message prints it before both steps.
    static ::testing::AssertionResult matches(eng::Color4B actual, const Rgb& expected, const double* tint = nullptr) {
        const int got[3] = {actual.r, actual.g, actual.b};
        for (int i = 0; i < 3; ++i) {
            const double e = std::clamp(expected[i], 0.0, 1.0) * (tint ? tint[i] : 1.0) * 255;
            if (std::fabs(got[i] - e) > 2.0)
                return ::testing::AssertionFailure()
                       << "(" << got[0] << ", " << got[1] << ", " << got[2] << "), expected (" << expected[0] * 255
                       << ", " << expected[1] * 255 << ", " << expected[2] * 255 << ") channel " << i;
        }
        return ::testing::AssertionSuccess();
    }
    static eng::Texture2D* mask() { return texture("test/shader/mask.png"); }
    // A failed fatal assertion here makes the test framework skip the test body, so a changed
    // fixture picture shows up as such and not as a row of pixel differences.
    void SetUp() override {
        ToolkitTest::SetUp();
        kTexture = readTexels("test/shader/texture.png");
        kMask = readTexels("test/shader/mask.png");
        // The fixture as the test expects it: a grey texel, a half-transparent row, a transparent mask texel.
        ASSERT_EQ(kTexture[0][3].r, 128);
        ASSERT_EQ(kTexture[3][0].a, 128);
        ASSERT_EQ(kMask[1][1].a, 0);
    }
};

TEST_F(ShaderTest, EveryProgramMatchesItsFormulasPixelByPixel) {
    const std::vector<Mode> all = modes();
    std::vector<ZQSpriteShader*> sprites;
    for (size_t i = 0; i < all.size(); ++i) {
        ZQSpriteShader* s = all[i].make();
        ASSERT_TRUE(s) << all[i].name;
        // The colour-HSL sprite gets the mask as well, although its reference ignores the mask, so
        // the comparison also shows that the mask has no influence there.
        s->setMaskTexture(mask());
        // The sprites start 10 pixels apart and are 4 wide, so the gaps keep one mode's pixels out
        // of the next one's samples.
        place(s, 20 + 10 * static_cast<int>(i), 20);
        scene()->addChild(s);
        sprites.push_back(s);
    }
    eng::Image* image = frame();
    ASSERT_TRUE(image);
    EXPECT_EQ(eng::Director::getInstance()->getDrawCalls(), all.size());  // one draw call each
    for (size_t i = 0; i < all.size(); ++i) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_TRUE(matches(texelAt(image, 20 + 10 * static_cast<int>(i), 20, x, y),
                                    all[i].reference(kTexture[y][x], kMask[y][x])))
                    << all[i].name << " texel " << x << ", " << y;
            }
        }
    }
    // Where the mask is fully transparent the four mask-HSL modes keep the texture's pixel; a grey texel
    // stays grey in the hue mode.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(matches(texelAt(image, 20 + 10 * static_cast<int>(i), 20, 1, 1), straight(kTexture[1][1])))
            << all[i].name;
    // Texel (3, 0) of the hue sprite is the 128 grey that SetUp() checks. Its saturation is 0, so
    // whatever hue the mask supplies, the lightness alone decides the pixel.
    const eng::Color4B grey = texelAt(image, 20, 20, 3, 0);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_NEAR(grey.r, 128, 1);
}

TEST_F(ShaderTest, WithoutAMaskTheSpriteReadsItsOwnPicture) {
    ZQSpriteShaderMultiply* never = ZQSpriteShaderMultiply::create("test/shader/texture.png");
    ZQSpriteShaderMultiply* cleared = ZQSpriteShaderMultiply::create("test/shader/texture.png");
    ASSERT_TRUE(never && cleared);
    cleared->setMaskTexture(mask());
    place(never, 20, 20);
    place(cleared, 40, 20);
    scene()->addChild(never);
    scene()->addChild(cleared);
    // Drawing once with the mask in place matters: clearing it afterwards must undo a mask that
    // has already been used, not merely one that was set.
    frame();
    cleared->setMaskTexture(nullptr);
    EXPECT_FALSE(cleared->getMaskTexture());
    eng::Image* image = frame();
    ASSERT_TRUE(image);
    for (int left : {20, 40}) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const Texel& t = kTexture[y][x];
                // With the sprite as its own mask, colour and alpha are both squared. An opaque
                // 200 becomes 200 * 200 / 255 = 157, and the half-transparent row is scaled by
                // 0.252.
                const double a = t.a / 255.0 * t.a / 255.0;
                const Rgb c = straight(t);
                EXPECT_TRUE(matches(texelAt(image, left, 20, x, y), {c[0] * c[0] * a, c[1] * c[1] * a, c[2] * c[2] * a}))
                    << left << ": " << x << ", " << y;
            }
        }
    }
}

TEST_F(ShaderTest, ColorHslStartsWhiteAtScaleOneAndTheSpritesColourMultiplies) {
    ZQSpriteShaderColorHSL* fresh = ZQSpriteShaderColorHSL::create("test/shader/texture.png");
    ASSERT_TRUE(fresh);
    EXPECT_FLOAT_EQ(fresh->getSaturationScale(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->getLuminosityScale(), 1.0f);
    EXPECT_EQ(fresh->getMaskColor(), eng::Color4F(1, 1, 1, 1));
    fresh->setMaskColor(eng::Color3B(255, 255, 255));
    EXPECT_EQ(fresh->getMaskColor(), eng::Color4F(1, 1, 1, 1));
    place(fresh, 20, 20);
    scene()->addChild(fresh);
    ZQSpriteShaderOverlay* tinted = ZQSpriteShaderOverlay::create("test/shader/texture.png");
    ASSERT_TRUE(tinted);
    tinted->setMaskTexture(mask());
    // Together with the opacity of 128 this gives vertex factors of 0.502 for red, 0.502 * 0.502 =
    // 0.252 for green and 0 for blue, so each channel checks a different case.
    tinted->setColor(eng::Color3B(255, 128, 0));
    tinted->setOpacity(128);
    place(tinted, 40, 20);
    scene()->addChild(tinted);
    eng::Image* image = frame();
    ASSERT_TRUE(image);
    // Index 4 is overlay in modes(). Only the reference is taken, and no factory runs.
    const Reference overlay = modes()[4].reference;
    // Premultiplied vertex colour: (r·o, g·o, b·o, o); a premultiplied source over black leaves its colour.
    double tint[3] = {128 / 255.0, 128 / 255.0 * 128 / 255.0, 0};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Texel& t = kTexture[y][x];
            // White has saturation 0, which makes the product of saturations 0 and leaves the
            // lightness: (200, 40, 40) becomes a grey of (200 + 40) / 2 = 120.
            const double l = rgbToHsl(straight(t))[2] * t.a / 255.0;  // a grey of the texel's lightness
            EXPECT_TRUE(matches(texelAt(image, 20, 20, x, y), {l, l, l})) << x << ", " << y;
            EXPECT_TRUE(matches(texelAt(image, 40, 20, x, y), overlay(t, kMask[y][x]), tint)) << x << ", " << y;
        }
    }
}

TEST_F(ShaderTest, ProgramsAreRebuiltWithTheEnginesAfterALostContext) {
    ZQSpriteShaderColorHSL* s = ZQSpriteShaderColorHSL::create("test/shader/texture.png");
    ASSERT_TRUE(s);
    s->setMaskColor(eng::Color3B(220, 60, 40));
    s->setLuminosityScale(0.9f);
    place(s, 20, 20);
    scene()->addChild(s);
    const GLuint before = s->getShaderProgram()->getProgram();
    EXPECT_GE(eng::GLProgramCache::getInstance()->getOwnedProgramCount(), 1u);
    // The colour and the scale were set before this call and are not set again, so the frame below
    // also shows that they reach the new program and were not lost with the old one.
    eng::GLProgramCache::getInstance()->reloadDefaultPrograms();
    EXPECT_NE(s->getShaderProgram()->getProgram(), before);
    eng::Image* image = frame();
    ASSERT_TRUE(image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(matches(texelAt(image, 20, 20, x, y),
                                colorHslReference(kTexture[y][x], {220 / 255.0, 60 / 255.0, 40 / 255.0}, 1.0, 0.9)))
                << x << ", " << y;
}

// Adds an opaque grey of 60 behind the sprites, at z order -1. Subtracting blends need a known
// destination other than black, or two of the three equations could not be told apart from a plain
// result or an empty one.
class BlendEquationTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        eng::LayerColor* background = eng::LayerColor::create(eng::Color4B(60, 60, 60, 255));
        scene()->addChild(background, -1);
    }
    // Reads the equation left in the GL state after a frame. That state is global, so a sprite
    // that changed it without a reset would alter whatever is drawn later.
    static GLint currentEquation() {
        GLint equation = 0;
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
        return equation;
    }
};

TEST_F(BlendEquationTest, ModesOfBothKindsOverAKnownBackground) {
    // Source: the texture's first texel (200, 40, 40) over (60, 60, 60), blend (ONE, ONE).
    const struct {
        // Mode 0 adds: 200 + 60 is cut to 255 and 40 + 60 = 100. Mode 1 takes the destination from
        // the source: 140, and 40 - 60 stops at 0. Mode 2 takes the source from the destination: 0
        // and 60 - 40 = 20.
        int mode;
        Rgb expected;
    } cases[] = {{0, {255, 100, 100}}, {1, {140, 0, 0}}, {2, {0, 20, 20}}};
    for (const auto& c : cases) {
        for (bool shader : {false, true}) {
            SCOPED_TRACE(std::string(shader ? "shader sprite" : "blend-equation sprite") + ", mode " +
                         std::to_string(c.mode));
            eng::Sprite* sprite = nullptr;
            if (shader) {
                // Hue without a mask takes the picture's own hue: the picture as it is.
                ZQSpriteShaderHue* s = ZQSpriteShaderHue::create("test/shader/texture.png");
                ASSERT_TRUE(s);
                // Mode 0 calls neither setter, so it checks that a new sprite starts out adding.
                if (c.mode == 1) s->setGL_FUNC_SUBTRACT();
                if (c.mode == 2) s->setGL_FUNC_REVERSE_SUBTRACT();
                EXPECT_EQ(s->getBlendEquationMode(), c.mode);
                sprite = s;
            } else {
                ZQSpriteBlendEquation* s = ZQSpriteBlendEquation::create("test/shader/texture.png");
                ASSERT_TRUE(s);
                if (c.mode == 1) s->setGL_FUNC_SUBTRACT();
                if (c.mode == 2) s->setGL_FUNC_REVERSE_SUBTRACT();
                EXPECT_EQ(s->getBlendEquationMode(), c.mode);
                sprite = s;
            }
            // A destination factor of one keeps the background in the sum. With one minus source
            // alpha, this opaque texel would cancel the background and hide the difference between
            // the equations.
            sprite->setBlendFunc({eng::blend::kOne, eng::blend::kOne});
            place(sprite, 20, 20);
            scene()->addChild(sprite);
            // A plain sprite drawn next in the same frame adds.
            eng::Sprite* plain = eng::Sprite::create("test/shader/texture.png");
            ASSERT_TRUE(plain);
            plain->setBlendFunc({eng::blend::kOne, eng::blend::kOne});
            place(plain, 40, 20);
            scene()->addChild(plain);
            eng::Image* image = frame();
            ASSERT_TRUE(image);
            const Rgb expected = {c.expected[0] / 255, c.expected[1] / 255, c.expected[2] / 255};
            EXPECT_TRUE(matches(texelAt(image, 20, 20, 0, 0), expected));
            EXPECT_TRUE(matches(texelAt(image, 40, 20, 0, 0), {1, 100 / 255.0, 100 / 255.0}));
            EXPECT_EQ(currentEquation(), GL_FUNC_ADD);
            // Both sprites go before the next round, which places its own at the same spots;
            // leftovers would blend into the new pixels.
            sprite->removeFromParent();
            plain->removeFromParent();
        }
    }
}

TEST_F(BlendEquationTest, APlainSpriteAfterAMaskedOneShowsItsOwnPicture) {
    ZQSpriteShaderMultiply* masked = ZQSpriteShaderMultiply::create("test/shader/texture.png");
    ASSERT_TRUE(masked);
    masked->setMaskTexture(mask());
    // The masked sprite leaves two things to undo for what follows, a second texture and another
    // blend equation, and the checks at the end cover both.
    masked->setGL_FUNC_REVERSE_SUBTRACT();
    place(masked, 20, 20);
    scene()->addChild(masked);
    for (int i = 0; i < 2; ++i) {
        ZQSpriteShaderScreen* s = ZQSpriteShaderScreen::create("test/shader/texture.png");
        ASSERT_TRUE(s);
        place(s, 60 + 10 * i, 20);
        scene()->addChild(s);
    }
    // Two plain sprites of different pictures after them: the second picture would go to unit 1.
    eng::Sprite* first = eng::Sprite::create("test/shader/texture.png");
    eng::Sprite* second = eng::Sprite::create("test/tile/halves.png");
    ASSERT_TRUE(first && second);
    place(first, 100, 20);
    second->setPosition(200, 100);
    scene()->addChild(first);
    scene()->addChild(second);
    eng::Image* image = frame();
    ASSERT_TRUE(image);
    // The background, three shader sprites, and the two plain sprites sharing one call.
    EXPECT_EQ(eng::Director::getInstance()->getDrawCalls(), 5u);
    EXPECT_TRUE(matches(texelAt(image, 100, 20, 0, 0), straight(kTexture[0][0])));
    // The second picture is centred at x = 200, so 20 pixels to either side fall into its red left
    // half and its blue right half. A wrong texture on the second unit would show here.
    EXPECT_TRUE(matches(pixelAt(image, 180, 100), {1, 0, 0}));
    EXPECT_TRUE(matches(pixelAt(image, 220, 100), {0, 0, 1}));
    EXPECT_EQ(currentEquation(), GL_FUNC_ADD);
}

TEST_F(BlendEquationTest, AMissingPictureGivesNoSprite) {
    // The result is dropped on purpose: lines logged before this point must not count below.
    takeLines();
    EXPECT_FALSE(ZQSpriteBlendEquation::create("test/shader/none.png"));
    EXPECT_FALSE(ZQSpriteShaderHue::create("test/shader/none.png"));
    // Has no file name to report, so it adds nothing to the count, which is why two lines are
    // enough for three failed creations.
    EXPECT_FALSE(ZQSpriteShaderColorHSL::createWithTexture(nullptr));
    int lines = 0;
    for (const std::string& line : takeLines()) lines += line.find("none.png") != std::string::npos;
    EXPECT_GE(lines, 2);
}

}  // namespace
}  // namespace hospital::test
