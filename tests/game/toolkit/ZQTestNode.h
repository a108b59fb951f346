/*
 * Lets tests drive the toolkit's touch model and compare the order of its calls as one string. The
 * dispatcher's touches enter the node's overrides, which hand them to ZQBase; ZQBase then calls
 * the bound handler members and the node's look methods, and both append words to the Trace they
 * share. The fixture owns the trace, the clock, the running root and the handler, and resets the
 * director and ZQBase's static touch state around each test. Slots and flags have to be set before
 * a node enters the root, because its delegates are registered at that moment.
 */
#pragma once
// A minimal toolkit node for the touch-model tests: an engine node with ZQBase and both delegate
// kinds, bound to the director's touch dispatcher as the toolkit's node classes bind, recording every
// look call; and a handler object whose members record every callback. Both write one trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "src/toolkit/base/ZQBase.h"

namespace hospital::test {

// One string of words, e.g. "touchAble(A) click(A) touchEnded(A)".
struct Trace {
    std::string text;
    void add(const std::string& word) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    // Hands out the text and empties it in one step, so the next comparison sees just the words
    // added since.
    std::string take() { return std::exchange(text, {}); }
};

class ZQTestNode : public eng::Node,
                   public eng::TargetedTouchDelegate,
                   public eng::StandardTouchDelegate,
                   public ZQBase {
public:
    // The node comes back autoreleased: the caller owns nothing and has to add it to a parent for
    // it to last. The trace is borrowed and has to outlive the node.
    static ZQTestNode* create(Trace* trace, const std::string& name, eng::Size size = eng::Size(100, 100)) {
        auto* node = new ZQTestNode();
        node->m_trace = trace;
        node->m_name = name;
        node->setContentSize(size);
        node->autorelease();
        return node;
    }

    // Looks are recorded only while set (claiming and releasing also call them).
    bool traceLooks = false;
    // What getZQInstanceType answers, so a test can let the node pass for another kind.
    int instanceType = kInstanceNone;
    // Counts calls of addTouchDelegate, not delegates: a node registered for both kinds counts
    // once.
    int registrations = 0;

    const std::string& name() const { return m_name; }

    // --- binding, as the node classes do ---
    void onEnter() override {
        eng::Node::onEnter();
        doOnEnter();
        if (autoRegisterTouchDelegate) addTouchDelegate();
    }
    // Undoes onEnter in reverse order. The delegate is removed if it is registered, and the flag
    // is cleared, so a later exit without a new entry does not remove it twice.
    void onExit() override {
        doOnExit();
        if (autoRegisterTouchDelegate && isDelegateRegistered()) {
            dispatcher()->removeDelegate(this);
            setDelegateRegistered(false);
        }
        eng::Node::onExit();
    }
    // The two kinds are independent: a node that can be clicked and rotated is added as both. With
    // none of the four flags set nothing is added, yet the node still counts as registered.
    void addTouchDelegate() override {
        if (clickAble || moveAble) dispatcher()->addTargetedDelegate(this, touchPriority, swallowTouches);
        if (scaleAble || rotateAble) dispatcher()->addStandardDelegate(this, touchPriority);
        setDelegateRegistered(true);
        ++registrations;
    }
    // The answer of touchBegan goes back to the dispatcher; the other seven overrides pass their
    // arguments on and return nothing.
    bool onTouchBegan(eng::Touch* t, eng::Event* e) override { return touchBegan(t, e); }
    void onTouchMoved(eng::Touch* t, eng::Event* e) override { touchMoved(t, e); }
    void onTouchEnded(eng::Touch* t, eng::Event* e) override { touchEnded(t, e); }
    void onTouchCancelled(eng::Touch* t, eng::Event* e) override { touchCancelled(t, e); }
    void onTouchesBegan(const eng::TouchSet& t, eng::Event* e) override { touchesBegan(t, e); }
    void onTouchesMoved(const eng::TouchSet& t, eng::Event* e) override { touchesMoved(t, e); }
    void onTouchesEnded(const eng::TouchSet& t, eng::Event* e) override { touchesEnded(t, e); }
    void onTouchesCancelled(const eng::TouchSet& t, eng::Event* e) override { touchesCancelled(t, e); }

    // --- node-specific operations ---
    eng::Node* nodeInstance() override { return this; }
    int getZQInstanceType() const override { return instanceType; }
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    // Size times scale on each axis: 100 by 100 at scales 1.5 and 1 gives 150 by 100.
    eng::Size getContentScaleSize() override {
        return eng::Size(getContentSize().width * getScaleX(), getContentSize().height * getScaleY());
    }
    eng::Rect getContentRectInWorld() override { return eng::Rect(convertToWorldSpace(eng::Point()), getContentSize()); }
    eng::Rect getContentRectNotTransform() override { return eng::Rect(eng::Point(), getContentSize()); }
    // Kept in opacity2 and written to the trace, but not applied to the engine node: 128 on node A
    // gives "opacity 128(A)".
    void setOpacity2(uint8_t opacity) override {
        opacity2 = opacity;
        look("opacity " + std::to_string(opacity));
    }
    // The trace shows the red part alone, so colours that a test wants to tell apart there need
    // different reds.
    void setColor2(const eng::Color3B& color) override {
        color2 = color;
        look("color " + std::to_string(color.r));
    }
    eng::Color3B getColor2() override { return color2; }
    void runActionFadeIn(float, float, bool, int, bool) override {}
    void runActionFadeOut(float, float, bool, int, bool) override {}
    void runActionFadeTo(float, uint8_t, float, bool) override {}
    // The copy writes to the same trace under the name with an apostrophe, so words from A and
    // from its clone A' can be told apart.
    ZQBase* clone(bool withCallbacks, bool) override {
        ZQTestNode* copy = create(m_trace, m_name + "'", getContentSize());
        copyProperties(this, copy, withCallbacks);
        return copy;
    }
    // With suffix "_on", no extra and async set, node A adds "add _on async(A)".
    void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) override {
        look("add " + suffix + extra + (async ? " async" : ""));
    }
    void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) override {
        look("remove " + suffix + (async ? " async" : ""));
    }

    uint8_t opacity2 = 255;
    eng::Color3B color2;

private:
    static eng::TouchDispatcher* dispatcher() { return eng::Director::getInstance()->getTouchDispatcher(); }
    void look(const std::string& word) {
        if (traceLooks && m_trace) m_trace->add(word + "(" + m_name + ")");
    }

    Trace* m_trace = nullptr;
    std::string m_name;
};

// The callback target: each member adds "<callback>(<node name>)".
class ZQTestHandler : public eng::Node {
public:
    explicit ZQTestHandler(Trace* trace) : m_trace(trace) {}

    bool beforeMovingAnswer = true;
    // Answers of will-move-to, one per call (true when run out); rewrite moves the node elsewhere.
    std::vector<bool> willMoveAnswers;
    bool rewrite = false;
    eng::Point rewriteTo;
    std::vector<ZQTouchEvent> events;  // every event seen, in order
    // Runs after the word is recorded, so a test can change the node in the middle of a touch.
    std::function<void(ZQTestNode*)> onTouchAbleHook;

    void onTouchAble(eng::Node* n, void*) {
        add("touchAble", n);
        if (onTouchAbleHook) onTouchAbleHook(static_cast<ZQTestNode*>(n));
    }
    void onClick(eng::Node* n, void*) { add("click", n); }
    void onDblClick(eng::Node* n, void*) { add("dblClick", n); }
    bool onBeforeMoving(eng::Node* n, void*) {
        add("beforeMoving", n);
        return beforeMovingAnswer;
    }
    // The order matters: the event is rewritten first and copied into events after that, so the
    // list shows the rewritten place. Answers are used up from the front: {true, false} gives
    // true, false, then true for every later call.
    bool onWillMoveTo(eng::Node* n, void* data) {
        add("willMoveTo", n);
        auto* event = static_cast<ZQTouchEvent*>(data);
        if (rewrite) {
            event->x = rewriteTo.x;
            event->y = rewriteTo.y;
        }
        events.push_back(*event);
        if (willMoveAnswers.empty()) return true;
        const bool answer = willMoveAnswers.front();
        willMoveAnswers.erase(willMoveAnswers.begin());
        return answer;
    }
    void onMoving(eng::Node* n, void* data) { addEvent("moving", n, data); }
    void onMoveEnded(eng::Node* n, void* data) { addEvent("moveEnded", n, data); }
    // Reads the node's state at the time of the call, so the word tells what the selection is when
    // the callback arrives.
    void onSelected(eng::Node* n) {
        add(std::string(static_cast<ZQTestNode*>(n)->getIsSelected() ? "selected" : "deselected"), n);
    }
    void onTouchEnded(eng::Node* n, void* data) { addEvent("touchEnded", n, data); }
    void onTouchCancelled(eng::Node* n, void* data) { addEvent("touchCancelled", n, data); }

    // Every slot of the node, pointing here.
    void bindAll(ZQBase& node) {
        node.setOnTouchAble(this, &ZQTestHandler::onTouchAble);
        node.setOnClick(this, &ZQTestHandler::onClick);
        node.setOnDblClick(this, &ZQTestHandler::onDblClick);
        node.setOnBeforeMoving(this, &ZQTestHandler::onBeforeMoving);
        node.setOnWillMoveTo(this, &ZQTestHandler::onWillMoveTo);
        node.setOnMoving(this, &ZQTestHandler::onMoving);
        node.setOnMoveEnded(this, &ZQTestHandler::onMoveEnded);
        node.setOnSelected(this, &ZQTestHandler::onSelected);
        node.setOnTouchEnded(this, &ZQTestHandler::onTouchEnded);
        node.setOnTouchCancelled(this, &ZQTestHandler::onTouchCancelled);
    }

private:
    // The cast is unchecked, so the handler may be bound to ZQTestNode objects and no others.
    void add(const std::string& what, eng::Node* n) {
        m_trace->add(what + "(" + static_cast<ZQTestNode*>(n)->name() + ")");
    }
    // Stores a copy of the event, so later changes to the caller's object do not reach the list.
    // data is read without a check and must not be null.
    void addEvent(const std::string& what, eng::Node* n, void* data) {
        add(what, n);
        events.push_back(*static_cast<ZQTouchEvent*>(data));
    }
    Trace* m_trace;
};

// A director without a view on a virtual clock set to the millisecond; a running root node; the log.
class ZQBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Clock::setCurrent(&m_clock);
        director()->end();
        // Static members outlive a test, so they are put back here; -1 means that no touch is
        // claimed.
        ZQBase::globalMovingTouchId = -1;
        ZQBase::toggleSelectedObj = nullptr;
        // The sink captures this fixture, so TearDown has to take it out before the fixture is
        // gone.
        eng::setLogSink([this](const std::string& tag, const std::string& line) { m_log.push_back(tag + ": " + line); });
        m_root = eng::RefPtr<eng::Node>::adopt(new eng::Node());
        // Entering the root by hand makes it running, so a child added later enters at once and
        // registers its delegates.
        m_root->onEnter();
        m_handler = eng::RefPtr<ZQTestHandler>::adopt(new ZQTestHandler(&trace));
    }
    void TearDown() override {
        // The root exits first, so the nodes take their delegates out while the dispatcher is
        // still there. The pool is drained before the log sink and the clock are taken away, so
        // nodes freed there can still use both.
        m_root->onExit();
        m_root->removeAllChildren();
        m_root.reset();
        m_handler.reset();
        director()->end();
        eng::AutoreleasePool::instance().drain();
        eng::setLogSink({});
        eng::Clock::setCurrent(nullptr);
        // A test that ends with a finger still holding a node fails here.
        EXPECT_EQ(ZQBase::globalMovingTouchId, -1) << "a touch was left claimed";
    }

    static eng::Director* director() { return eng::Director::getInstance(); }
    static eng::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
    // Sets an absolute time, not a step: 10500 means 10.5 seconds, half a second after the clock's
    // start at 10.0.
    void atMs(int64_t ms) { m_clock.set(static_cast<double>(ms) / 1000.0); }
    // n frames of 1/60 s (each advances the clock).
    void frames(int n) {
        for (int i = 0; i < n; ++i) director()->stepFrame(1.0 / 60.0);
    }

    // A node of 100 × 100 at (x, y) (anchor 0, 0) under the root, every slot bound to the handler;
    // configure runs before it enters (flags are read when the delegates are registered).
    ZQTestNode* addNode(const std::string& name, float x, float y, const std::function<void(ZQTestNode&)>& configure = {},
                        bool bind = true) {
        ZQTestNode* node = ZQTestNode::create(&trace, name);
        node->setPosition(x, y);
        // Binding comes before configure, so a test can replace single slots there, and addChild
        // comes last because it triggers the registration.
        if (bind) m_handler->bindAll(*node);
        if (configure) configure(*node);
        m_root->addChild(node);
        return node;
    }

    // Matches any part of a line stored as tag, colon, space and text, so a test can look for the
    // tag as well.
    bool logged(const std::string& part) const {
        for (const auto& line : m_log) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Declared before the root and the handler, so it is destroyed after them; both sides hold
    // plain pointers to it.
    Trace trace;
    eng::VirtualClock m_clock{10.0};
    eng::RefPtr<eng::Node> m_root;
    eng::RefPtr<ZQTestHandler> m_handler;
    std::vector<std::string> m_log;
};

}  // namespace hospital::test
