// A node that changes parents inside its own touch-began (a tool taken out of the nurse's hand),
// built from real nodes that register in onEnter and unregister in onExit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchSpace.h"
#include "engine/scene/Node.h"

using namespace eng;

namespace {

class TouchNode : public Node, public TargetedTouchDelegate {
public:
    TouchNode(TouchDispatcher& dispatcher, std::string& journal, char name, int touchPriority, bool swallowsTouches)
        : priority(touchPriority), swallows(swallowsTouches), m_dispatcher(dispatcher), m_journal(journal),
          m_name(name) {}

    int priority;
    bool swallows;
    std::function<void()> onTaken;  // runs inside touch-began, after the hit test

    void onEnter() override {
        m_dispatcher.addTargetedDelegate(this, priority, swallows);
        Node::onEnter();
    }
    void onExit() override {
        m_dispatcher.removeDelegate(this);
        Node::onExit();
    }

    bool onTouchBegan(Touch* touch, Event*) override {
        const Point p = convertTouchToNodeSpace(this, touch);
        if (!Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(p)) return false;
        note('b');
        m_grab = p;
        if (onTaken) onTaken();
        return true;
    }
    // Drags by keeping the grabbed point of the node under the finger.
    void onTouchMoved(Touch* touch, Event*) override {
        note('m');
        if (getParent()) setPosition(getParent()->convertToNodeSpace(touch->getLocation()) - m_grab);
    }
    void onTouchEnded(Touch*, Event*) override { note('e'); }

private:
    void note(char phase) {
        m_journal += m_name;
        m_journal += phase;
        m_journal += ' ';
    }

    TouchDispatcher& m_dispatcher;
    std::string& m_journal;
    char m_name;
    Point m_grab;
};

TEST(ToolHandover, ToolMovedToAnotherParentInsideItsBeganKeepsItsTouch) {
    TouchDispatcher dispatcher;
    std::string journal;

    auto root = RefPtr<Node>::adopt(new Node());
    auto* room = new TouchNode(dispatcher, journal, 'L', -12, false);  // a background that follows every finger
    room->setContentSize(Size(1024, 768));
    auto* game = new Node();
    game->setPosition(100, 0);
    auto* hand = new Node();
    hand->setPosition(800, 300);
    hand->setScale(2);
    auto* tool = new TouchNode(dispatcher, journal, 'T', 0, false);
    tool->setContentSize(Size(50, 50));
    tool->setPosition(10, 10);
    root->addChild(room);
    root->addChild(game);
    root->addChild(hand);
    hand->addChild(tool);
    for (Node* n : {static_cast<Node*>(room), game, hand, static_cast<Node*>(tool)}) n->release();
    root->onEnter();

    tool->onTaken = [&] {
        const Point world = hand->convertToWorldSpace(tool->getPosition());
        tool->retain();
        tool->removeFromParent(false);  // exit: unregistered
        tool->priority = -100;
        tool->swallows = true;
        tool->setPosition(game->convertToNodeSpace(world));
        game->addChild(tool, 100);  // enter: registered again
        tool->release();
        tool->onTaken = nullptr;
    };

    // The tool covers (820, 320) to (920, 420) in the world while it is in the scaled hand.
    dispatcher.touchBegan(0, 830, 330);
    EXPECT_EQ(journal, "Lb Tb ");
    ASSERT_EQ(tool->getParent(), game);
    EXPECT_EQ(tool->getPosition(), Point(720, 320));

    journal.clear();
    dispatcher.touchMoved(0, 530, 130);
    dispatcher.touchMoved(0, 430, 100);
    dispatcher.touchEnded(0, 430, 100);
    EXPECT_EQ(journal, "Tm Tm Te ");  // first now and swallowing: the room hears nothing more
    EXPECT_EQ(tool->getPosition(), Point(325, 95));

    root->onExit();
    EXPECT_FALSE(dispatcher.isRegistered(static_cast<TargetedTouchDelegate*>(tool)));
    EXPECT_FALSE(dispatcher.isRegistered(static_cast<TargetedTouchDelegate*>(room)));
}

}  // namespace
