// The fixture drawn: an open popup menu in the top-left corner and a dialog shown over the scene.
// The picture is kept in the build tree (ui-fixture.png) for a look.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/ui/YRModalDialog.h"
#include "src/ui/YRPopupMenu.h"
#include "tests/ui/UiFixture.h"

namespace hospital::test {
namespace {

TEST(UiRender, TheMaskDarkensTheSceneAroundTheContentAndTheOpenMenu) {
    Harness h(fixtureOptions());
    YRPopupMenu* popup = nullptr;
    YRModalDialog* dialog = nullptr;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) {
        layer->addChild(eng::LayerColor::create(eng::Color4B(250, 250, 250, 255)), -10);
        popup = YRPopupMenu::create(layer, &FixtureLayer::onMenuClick);
        popup->addSpriteMenuItem("button/menu.png", 60, 708, YRPopupMenu::kMainItemTag, 1, nullptr, "", 10, -128);
        popup->addSpriteMenuItem("button/music_on.png", 0, 0, 301, 1, nullptr, "", 0, -128);
        popup->addSpriteMenuItem("button/info.png", 0, 0, 302, 1, nullptr, "", 0, -128);
        popup->addSpriteMenuItem("button/back.png", 0, 0, 201, 1, nullptr, "", 0, -128);
        popup->setVerticalItemTags(std::vector<int>{301, 302});
        popup->setHorizontalItemTags(std::vector<int>{201});
        layer->addChild(popup, 5);

        ZQLayer* content = ZQLayer::create();
        ZQSprite* panel = ZQSprite::create("test/btn.png");
        panel->setPosition(eng::Point(512, 384));
        panel->setScale(3);
        content->addChild(panel);
        dialog = YRModalDialog::create(content);
        layer->addChild(dialog, 30);
    })) << h.error();
    popup->openMenu(false);
    dialog->show(YRModalDialogAnimationPop);
    h.wait(0.6);
    ASSERT_EQ(dialog->getMaskLayer()->getOpacity(), 150);

    const std::string path = std::string(UI_RENDER_OUT) + "/ui-fixture.png";
    ASSERT_TRUE(h.screenshot(path)) << path;
    eng::Image* shot = h.capture();
    ASSERT_NE(shot, nullptr);
    // Rows top-down: design y 100 is pixel row 668. The background under the mask: 250 × 105/255.
    const eng::Color4B dimmed = shot->getPixel(900, 668);
    EXPECT_NEAR(dimmed.r, 103, 4);
    // The content above the mask keeps its colours (the panel's blue).
    const eng::Color4B panel = shot->getPixel(512, 384);
    EXPECT_GT(panel.b, 120);
    EXPECT_GT(panel.b, panel.r + 40);
    // The menu's last vertical item, dimmed but drawn: not the plain dimmed background.
    const eng::Color4B item = shot->getPixel(60, 768 - (708 - 2 * 90));
    EXPECT_NE(item.r, dimmed.r);
}

}  // namespace
}  // namespace hospital::test
