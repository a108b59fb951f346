/*
 * Turns key presses and two-finger moves into a log line and a status text. onEnter joins both
 * dispatchers and onExit leaves them; in between, began and ended touches keep the set of ids that
 * are down, and a move reads that set to report a pair once per gesture.
 */
#include "engine/scene/demo/DemoLayer.h"

#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/LabelTTF.h"

namespace eng::demo {

namespace {
constexpr const char* kTag = "demo";
}  // namespace

DemoLayer* DemoLayer::create() { return createAutoreleased<DemoLayer>(); }

bool DemoLayer::init() { return Layer::init(); }

void DemoLayer::showStatus(const std::string& text) {
    if (m_status) m_status->setString(text);
}

void DemoLayer::onEnter() {
    Layer::onEnter();
    if (m_registered) return;
    Director* director = Director::getInstance();
    director->getKeyDispatcher()->addDelegate(this);
    director->getTouchDispatcher()->addStandardDelegate(this, kTouchPriority);
    m_registered = true;
}

void DemoLayer::onExit() {
    if (m_registered) {
        Director* director = Director::getInstance();
        director->getKeyDispatcher()->removeDelegate(this);
        director->getTouchDispatcher()->removeDelegate(this);
        m_registered = false;
    }
    // Once unregistered, the layer gets no end for touches still down, so stale ids would count as
    // fingers on the next visit.
    m_down.clear();
    m_pairReported = false;
    Layer::onExit();
}

void DemoLayer::keyBackClicked() {
    log(kTag, "demo: back key");
    showStatus("Back key");
}

void DemoLayer::keyMenuClicked() {
    log(kTag, "demo: menu key");
    showStatus("Menu key");
}

void DemoLayer::onTouchesBegan(const TouchSet& touches, Event*) {
    for (const Touch* touch : touches) m_down.insert(touch->getId());
}

void DemoLayer::onTouchesMoved(const TouchSet&, Event*) {
    if (m_pairReported || m_down.size() < 2) return;
    // How far apart the two lowest ids are: the mouse and the mirrored Ctrl finger on the desktop.
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    const Touch* a = dispatcher->findTouch(*m_down.begin());
    const Touch* b = dispatcher->findTouch(*std::next(m_down.begin()));
    // An unknown touch leaves m_pairReported unset, so the next move tries again.
    if (!a || !b) return;
    m_pairReported = true;
    const Point d = a->getLocation() - b->getLocation();
    // Offsets of 30 and 40 give a distance of 50, rounded to whole points.
    const int apart = static_cast<int>(std::lround(std::hypot(d.x, d.y)));
    log(kTag, "demo: two fingers moving, %d points apart", apart);
    showStatus("Two fingers");
}

void DemoLayer::onTouchesEnded(const TouchSet& touches, Event*) { lift(touches); }

void DemoLayer::onTouchesCancelled(const TouchSet& touches, Event*) { lift(touches); }

void DemoLayer::lift(const TouchSet& touches) {
    for (const Touch* touch : touches) m_down.erase(touch->getId());
    // Lifting one of three fingers leaves two and stays quiet; only when fewer than two remain can
    // a new pair be reported.
    if (m_down.size() < 2) m_pairReported = false;
}

}  // namespace eng::demo
