// The demo scene draws and its button answers a tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/demo/DemoScene.h"

namespace eng::test {
namespace {

// Draws the demo scene into a 256 x 192 view under a 1024 x 768 design size, then checks its
// parts, its background colour, that frames turn its rotating node, and that a tap on the button
// logs one line. The fixture shrinks the shared view before the test and restores its size
// afterwards. Touches go straight to the director's touch dispatcher in view pixels, so the
// button's centre is taken from node space to world space and then to pixels.
class DemoRender : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(s_view->resize(256, 192));
        s_view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_HEIGHT);
    }
    void TearDown() override {
        RenderTest::TearDown();
        s_view->resize(kViewWidth, kViewHeight);  // the view may outlive this suite
    }
};

TEST_F(DemoRender, DrawsAndTheButtonLogsATap) {
    Scene* scene = demo::createDemoScene();
    ASSERT_NE(scene, nullptr);
    for (int tag : {demo::kBackgroundTag, demo::kTitleTag, demo::kMenuTag, demo::kRotatingTag,
                    demo::kFadingTag, demo::kAnimatedTag, demo::kBatchTag}) {
        EXPECT_NE(scene->getChildByTag(tag), nullptr) << "part " << tag;
    }
    Image* frame = drawFrame(scene);
    // A corner shows the background colour (the view is a quarter of the design size).
    EXPECT_TRUE(rgbNear(pixelAt(frame, 2, 2), Color4B{120, 190, 230, 255}));
    const float rotation = scene->getChildByTag(demo::kRotatingTag)->getRotation();
    // The angle was read after the first frame, so these 30 further frames are what must turn the
    // node.
    for (int i = 0; i < 30; ++i) drawFrame(scene);
    EXPECT_NE(scene->getChildByTag(demo::kRotatingTag)->getRotation(), rotation);

    std::vector<std::string> lines;
    setLogSink([&](const std::string& tag, const std::string& line) {
        // Lines under other tags are dropped, so the count below covers only the demo's own
        // output.
        if (tag == "demo") lines.push_back(line);
    });
    Node* button = scene->getChildByTag(demo::kMenuTag)->getChildByTag(demo::kButtonTag);
    ASSERT_NE(button, nullptr);
    const Point center = button->convertToWorldSpace(
        Point(button->getContentSize().width / 2, button->getContentSize().height / 2));
    const Point pixel = s_view->convertDesignToPixel(center);
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    touches->touchBegan(0, 5, 5);  // the background: nothing
    touches->touchEnded(0, 5, 5);
    touches->touchBegan(0, pixel.x, pixel.y);
    touches->touchEnded(0, pixel.x, pixel.y);
    // The sink captures the local list by reference, so it is replaced before that list goes out
    // of scope.
    setLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "demo: tapped");
}

}  // namespace
}  // namespace eng::test
