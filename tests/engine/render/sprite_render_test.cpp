// Sprites and colour layers drawn through the headless view, checked pixel by pixel.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/GLProgram.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace eng::test {
namespace {

// 2 x 2 picture, rows top-down: red green / blue white.
Texture2D* quadrantTexture() {
    Image* image = Image::create();
    image->initWithSize(2, 2);
    image->setPixel(0, 0, kRed);
    image->setPixel(1, 0, kGreen);
    image->setPixel(0, 1, kBlue);
    image->setPixel(1, 1, kWhite);
    Texture2D* texture = Texture2D::createWithImage(image);
    // Nearest sampling keeps each of the four texels a solid block when the sprite is magnified.
    // Linear filtering would blend neighbouring colours towards the texel edges.
    texture->setAliasTexParameters();
    return texture;
}

using SpriteRender = RenderTest;

// The centre of a frame showing the sprite, scaled to 16 x 16 in the middle, over a blue layer. Restart
// the director first (before the sprite is made, as that drains the autorelease pool).
Color4B centreOverBlue(Sprite* sprite) {
    // Nothing here restarts the director, so a caller that loops over cases has to do it itself,
    // and the sprite passed in must still be alive when it is added to the scene.
    Scene* scene = Scene::create();
    // Both children get the same default z order, so the order of adding decides the order of
    // drawing: the layer has to come first to lie under the sprite.
    scene->addChild(LayerColor::create(kBlue));
    sprite->setPosition(32, 24);
    // The 16 x 16 size relies on a 4 x 4 texture, which is what the callers in this file pass.
    sprite->setScale(4);
    scene->addChild(sprite);
    return pixelAt(RenderTest::drawFrame(scene), 32, 24);
}

TEST_F(SpriteRender, DrawsItsTextureAtItsPlaceTintedByItsColour) {
    Scene* scene = Scene::create();
    // White texels make the tint visible unchanged: white times the sprite's colour is the
    // sprite's colour.
    Sprite* sprite = Sprite::createWithTexture(solidTexture(kWhite));
    sprite->setPosition(32, 24);
    sprite->setScale(4);  // 16 x 16 around the centre
    sprite->setColor(Color3B{255, 128, 0});
    scene->addChild(sprite);
    Image* frame = drawFrame(scene);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 32, 24), Color4B{255, 128, 0, 255}));
    // The sprite covers x 24..40 and y 16..32, so (25, 17) is just inside its lower left corner. A
    // wrong size or anchor shows here even when the centre is still covered.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 25, 17), Color4B{255, 128, 0, 255}));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 23, 24), kBlack));  // just left of the sprite
    // Screen y grows upwards: 41 is beyond the top edge at 32, and the pixel keeps the black of an
    // empty frame.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 32, 41), kBlack));  // just above
}

TEST_F(SpriteRender, PictureIsUprightAndFlipsMirrorIt) {
    // The expected colours are named by where they appear on screen, not by where they lie in the
    // texture. flipX swaps the left and right columns, flipY the two rows, and both together
    // exchange the diagonal corners.
    struct Case {
        bool flipX, flipY;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {false, false, kRed, kGreen, kBlue, kWhite},
        {true, false, kGreen, kRed, kWhite, kBlue},
        {false, true, kBlue, kWhite, kRed, kGreen},
        {true, true, kWhite, kBlue, kGreen, kRed},
    };
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture());
    sprite->setPosition(32, 24);
    sprite->setScale(16);  // 32 x 32: quadrants of 16 around (32, 24)
    scene->addChild(sprite);
    // One sprite serves every case, so both flips are set each time. The third case, for example,
    // has to switch off the flipX that the second one left on.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        Image* frame = drawFrame(scene);
        // The four reading points are the quadrant centres, 8 pixels from (32, 24) in x and y.
        // Since y grows upwards, the larger y belongs to the top row although pictures are filled
        // from the top down.
        EXPECT_TRUE(rgbNear(pixelAt(frame, 24, 32), c.topLeft));
        EXPECT_TRUE(rgbNear(pixelAt(frame, 40, 32), c.topRight));
        EXPECT_TRUE(rgbNear(pixelAt(frame, 24, 16), c.bottomLeft));
        EXPECT_TRUE(rgbNear(pixelAt(frame, 40, 16), c.bottomRight));
    }
}

TEST_F(SpriteRender, SubRectsAndRotatedSheetRectsShowTheRightPixels) {
    Scene* scene = Scene::create();
    // The top-right texel only.
    Sprite* part = Sprite::createWithTexture(quadrantTexture(), Rect(1, 0, 1, 1));
    // One texel scaled by 8 covers x 12..20 and y 20..28. Green in the centre shows that the
    // rectangle counts from the picture's top left, because (1, 0) is green and the texel below it
    // is white.
    part->setPosition(16, 24);
    part->setScale(8);
    // A 2 x 1 picture (red | green) stored turned clockwise: 1 wide, 2 high, red on top.
    Image* sheet = Image::create();
    sheet->initWithSize(1, 2);
    sheet->setPixel(0, 0, kRed);
    sheet->setPixel(0, 1, kGreen);
    Texture2D* sheetTexture = Texture2D::createWithImage(sheet);
    sheetTexture->setAliasTexParameters();
    // The rectangle gives the upright size, 2 x 1, while the region in the sheet is 1 wide and 2
    // high. The last argument says the region is stored turned, so width and height swap when the
    // texture is read.
    Sprite* rotated = Sprite::createWithTexture(sheetTexture, Rect(0, 0, 2, 1), true);
    rotated->setPosition(48, 24);
    rotated->setScale(8);  // 16 x 8
    scene->addChild(part);
    scene->addChild(rotated);
    // Content sizes are upright and unscaled: setScale does not change them, and the rotated
    // sprite reports 2 x 1 rather than the 1 x 2 of its sheet.
    EXPECT_EQ(part->getContentSize(), Size(1, 1));
    EXPECT_EQ(rotated->getContentSize(), Size(2, 1));
    Image* frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 16, 24), kGreen));
    // The rotated sprite covers x 40..56, so 44 and 52 are the centres of its left and right
    // halves. Red on the left proves it was turned back the right way; the opposite turn would
    // swap the two colours.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 44, 24), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 52, 24), kGreen));
}

// Covers the three sources of transparency, which are the sprite's opacity, the texture's alpha
// and the blend function that goes with the texture's storage, and expects the same mix whichever
// of them supplies the half.
TEST_F(SpriteRender, OpacityAndAlphaBlendOverTheBackground) {
    // Background blue; each case puts one sprite over it and reads the centre.
    struct Case {
        const char* name;
        Color4B texel;      // straight alpha in the source picture
        uint8_t opacity;
        bool straightBlend;  // draw with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) on a straight texture
        Color4B expected;
    };
    // The expected values follow from source times alpha plus blue times the rest. With one half,
    // red is 255 * 128 / 255 = 128 and blue 255 - 128 = 127. With both halves the alpha is 128 *
    // 128 / 255, about 64, which leaves 191 of the blue.
    const Case cases[] = {
        {"opaque", kRed, 255, false, kRed},
        {"opacity half", kRed, 128, false, {128, 0, 127, 255}},
        {"texture alpha half", {255, 0, 0, 128}, 255, false, {128, 0, 127, 255}},
        {"both halves", {255, 0, 0, 128}, 128, false, {64, 0, 191, 255}},
        {"opacity zero", kRed, 0, false, kBlue},
        {"straight texture", {255, 0, 0, 128}, 255, true, {128, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartDirector();
        Sprite* sprite = nullptr;
        if (c.straightBlend) {
            // Upload the straight pixels as they are and say so: the sprite picks the straight blend.
            Image* pixels = solidImage(c.texel, 4, 4);
            // The last argument declares the pixels not premultiplied. The sprite reads that flag
            // from the texture when it is created, which is why the blend function can be checked
            // before anything is drawn.
            sprite = Sprite::createWithTexture(Texture2D::createWithData(pixels->getData(), 4, 4, false));
            EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::alphaNonPremultiplied());
        } else {
            sprite = Sprite::createWithTexture(solidTexture(c.texel));
            EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::alphaPremultiplied());
        }
        // On a premultiplied texture the opacity has to scale the colour as well as the alpha,
        // since the source is added with factor one. If it scaled alpha alone, "opacity half"
        // would give a red of 255 instead of 128.
        sprite->setOpacity(c.opacity);
        // The tolerance of 3 absorbs the rounding of premultiplying, of applying the opacity and
        // of the blend itself.
        EXPECT_TRUE(rgbNear(centreOverBlue(sprite), c.expected, 3));
    }
}

TEST_F(SpriteRender, BlendFunctionsCombineWithWhatIsUnder) {
    struct Case {
        const char* name;
        BlendFunc blend;
        Color4B texel;  // straight alpha; the texture holds it premultiplied
        Color4B expected;
    };
    // Worked over blue (0, 0, 255): "replace" writes the stored texel, (128, 0, 0) after
    // premultiplying. The two "keep under" cases multiply the blue by the source alpha, giving 255
    // or 128. "eraser" multiplies it by 1 - 1 = 0, and "additive" sums red and blue to (255, 0,
    // 255).
    const Case cases[] = {
        {"replace", BlendFunc::disable(), {255, 0, 0, 128}, {128, 0, 0, 255}},
        {"keep under opaque part", {blend::kZero, blend::kSrcAlpha}, kRed, kBlue},
        {"keep under half alpha", {blend::kZero, blend::kSrcAlpha}, {255, 0, 0, 128}, {0, 0, 128, 255}},
        {"eraser", {blend::kZero, blend::kOneMinusSrcAlpha}, kRed, kBlack},
        {"additive", {blend::kOne, blend::kOne}, kRed, {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartDirector();
        Sprite* sprite = Sprite::createWithTexture(solidTexture(c.texel));
        // Creation picks a blend function from the texture, so the case's own one has to be set
        // afterwards to take effect.
        sprite->setBlendFunc(c.blend);
        EXPECT_TRUE(rgbNear(centreOverBlue(sprite), c.expected, 3));
    }
}

TEST_F(SpriteRender, ColourLayerUsesStraightAlphaAndItsSize) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kWhite));
    // The layer's origin is its lower left corner, so 32 x 48 covers the left half of the view: x
    // 16 lies in it and x 48 does not.
    LayerColor* layer = LayerColor::create(Color4B{255, 0, 0, 128}, 32, 48);
    scene->addChild(layer);
    Image* frame = drawFrame(scene);
    // Half-transparent red over white keeps red at 255, since both contribute to it, while green
    // and blue keep 255 - 128 = 127 of the white.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 16, 24), Color4B{255, 127, 127, 255}, 3));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 48, 24), kWhite));
    // Changes to a layer that has already been drawn must reach the next frame. Opaque green and
    // the new width of 64 together turn x 48, white a moment ago, to green.
    layer->setOpacity(255);
    layer->setColor(Color3B{0, 255, 0});
    layer->changeWidth(64);
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(scene), 48, 24), kGreen));
}

TEST_F(SpriteRender, ReinitialisingResetsThePictureAndKeepsThePlace) {
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(solidTexture(kRed, 4, 4));
    Node* child = Node::create();
    sprite->addChild(child);
    // The z order 7 and tag 42 differ from the defaults, as do the values set below, so a check
    // can tell a property that was kept or reset from one that was never touched.
    scene->addChild(sprite, 7, 42);
    sprite->setPosition(10, 12);
    sprite->setScale(2, 3);
    sprite->setRotation(30);
    sprite->setVisible(false);
    sprite->setAnchorPoint(Point(0, 0));
    sprite->setOpacity(10);
    sprite->setColor(Color3B{1, 2, 3});
    sprite->setFlipX(true);
    sprite->setFlipY(true);
    sprite->setBlendFunc({blend::kZero, blend::kOne});

    // No pixels are needed because nothing is drawn here. The 8 x 2 size differs from the first
    // texture's 4 x 4, and the straight alpha flag calls for another blend function than the
    // premultiplied one.
    Texture2D* straight = Texture2D::createWithData(nullptr, 8, 2, false);
    ASSERT_TRUE(sprite->initWithTexture(straight));

    // First group: what belongs to the picture is derived anew from the texture or returns to its
    // default. The anchor counts as part of it and goes back to the centre.
    EXPECT_EQ(sprite->getTexture(), straight);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 8, 2));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 2));
    EXPECT_EQ(sprite->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(sprite->getColor(), Color3B::white());
    EXPECT_FALSE(sprite->isFlipX());
    EXPECT_FALSE(sprite->isFlipY());
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::alphaNonPremultiplied());

    // Second group: what ties the node into the scene survives, namely its transform, visibility,
    // order, tag, parent and children. Code that holds the sprite can therefore swap its picture
    // without placing it again.
    EXPECT_EQ(sprite->getPosition(), Point(10, 12));
    EXPECT_EQ(sprite->getScaleX(), 2);
    EXPECT_EQ(sprite->getScaleY(), 3);
    EXPECT_EQ(sprite->getRotation(), 30);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(sprite->getZOrder(), 7);
    EXPECT_EQ(sprite->getTag(), 42);
    EXPECT_EQ(sprite->getParent(), scene);
    // This has to be a fatal check, because the next line indexes the child list.
    ASSERT_EQ(sprite->getChildrenCount(), 1u);
    EXPECT_EQ(sprite->getChildren()[0], child);
}

TEST_F(SpriteRender, MissingPicturesAndFramesGiveNullOrKeepTheSprite) {
    makeAssetRoot("sprite-missing");
    // The factories return null instead of a sprite without a picture, so callers have to test the
    // result before using it.
    EXPECT_EQ(Sprite::create("nothing/here.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    Sprite* sprite = Sprite::createWithTexture(solidTexture(kRed));
    EXPECT_FALSE(sprite->initWithFile("nothing/here.png"));
    EXPECT_NE(sprite->getTexture(), nullptr);  // a failed re-initialisation leaves the sprite as it was
    // Creating a sprite without naming a picture is a valid request, unlike a failed load: it
    // yields a node that can join a scene and draws nothing, so the centre stays black.
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(empty);
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(scene), 32, 24), kBlack));
}

TEST_F(SpriteRender, TrimmedFramesSitAtTheirOffsetInTheOriginalBox) {
    // A 2 x 2 green picture trimmed out of an 8 x 8 original, its centre 2 right and 2 up of the
    // original's centre.
    Texture2D* texture = solidTexture(kGreen, 2, 2);
    // The rectangle locates the trimmed picture in the texture, the point is its offset from
    // centre to centre, and the size is that of the untrimmed original.
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(0, 0, 2, 2), false, Point(2, 2), Size(8, 8));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    // The margin on either side would be (8 - 2) / 2 = 3 if the picture were centred, and the
    // offset of 2 moves it to 5. It thus fills 5..7 of the box in x and y.
    EXPECT_EQ(sprite->getOffsetPosition(), Point(5, 5));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    // With the anchor at zero the position is the lower left corner of the 8 x 8 box. The green
    // lands on 15..17, and (13, 13) is inside the box but in its trimmed part.
    sprite->setAnchorPoint(Point(0, 0));
    sprite->setPosition(10, 10);
    Scene* scene = Scene::create();
    scene->addChild(sprite);
    Image* image = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(image, 15, 15), kGreen));
    EXPECT_TRUE(rgbNear(pixelAt(image, 13, 13), kBlack));
}

TEST_F(SpriteRender, QuadIsFourPackedVerticesInStripOrder) {
    Sprite* sprite = Sprite::createWithTexture(solidTexture(kRed, 4, 2));
    const V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    const auto* base = reinterpret_cast<const char*>(&quad);
    // The 24 bytes are three position floats, four colour bytes and two texture floats. br must
    // follow the first vertex without padding, since the quad's layout is also the order of its
    // vertices.
    EXPECT_EQ(reinterpret_cast<const char*>(&quad.br) - base, 24);
    // Corners are in the sprite's own unscaled space, from (0, 0) to (4, 2), and take no account
    // of position or anchor.
    EXPECT_EQ(quad.bl.vertices.x, 0);
    EXPECT_EQ(quad.bl.vertices.y, 0);
    EXPECT_EQ(quad.br.vertices.x, 4);
    EXPECT_EQ(quad.tl.vertices.y, 2);
    EXPECT_EQ(quad.tr.vertices.x, 4);
    EXPECT_EQ(quad.tr.vertices.y, 2);
    EXPECT_EQ(quad.tl.texCoords.v, 0);  // texture row 0 is the picture's top
    EXPECT_EQ(quad.bl.texCoords.v, 1);
}

TEST_F(SpriteRender, CustomProgramsGetThePrecisionLineAndBadOnesFailCleanly) {
    // GLSL ES has no default float precision in fragment shaders, so this source relies on
    // createWithSources to supply the line. The output ignores the vertex colour and the texture's
    // colour and uses just its alpha.
    const char* noPrecision = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) * texture2D(u_texture, v_texCoord).a; }
)";
    GLProgram* program = GLProgram::createWithSources(GLProgram::positionTextureColorVert(), noPrecision);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GLProgram::createWithSources(GLProgram::positionTextureColorVert(), "void main() { oops }"),
              nullptr);
    // The texture is red, so a green centre can come from the custom program alone.
    Sprite* sprite = Sprite::createWithTexture(solidTexture(kRed));
    sprite->setShaderProgram(program);
    sprite->setPosition(32, 24);
    sprite->setScale(4);
    Scene* scene = Scene::create();
    scene->addChild(sprite);
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(scene), 32, 24), kGreen));
}

}  // namespace
}  // namespace eng::test
