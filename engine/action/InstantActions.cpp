/*
 * Carries out one-off changes to a node (position, visibility, removal) or calls back into game
 * code. Each update ignores its fraction, marks the action done and only then acts, so no member
 * is touched once the node call or callback has begun. The three call-funcs share one hold on the
 * callee: their init functions take it through holdObject, CallFunc::startWithTarget may give it
 * up early, and the destructor releases whatever is still held. Copies are built through the same
 * factories as new actions and then receive the base state from copyBaseInto.
 */
#include "engine/action/InstantActions.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

Place* Place::create(const Point& position) { return createAutoreleased<Place>(position); }
bool Place::init(const Point& position) {
    m_position = position;
    return true;
}
Place* Place::copy() const {
    Place* p = create(m_position);
    copyBaseInto(*p);
    return p;
}
void Place::update(float) {
    m_done = true;
    if (m_target) m_target->setPosition(m_position);
}

Show* Show::create() { return createAutoreleased<Show>(); }
Show* Show::copy() const {
    Show* s = create();
    copyBaseInto(*s);
    return s;
}
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    m_done = true;
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
Hide* Hide::copy() const {
    Hide* h = create();
    copyBaseInto(*h);
    return h;
}
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    m_done = true;
    if (m_target) m_target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::copy() const {
    ToggleVisibility* v = create();
    copyBaseInto(*v);
    return v;
}
// Toggling twice restores the first state, so the reverse is simply another toggle.
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }
void ToggleVisibility::update(float) {
    m_done = true;
    if (m_target) m_target->setVisible(!m_target->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    m_cleanup = cleanup;
    return true;
}
RemoveSelf* RemoveSelf::copy() const {
    RemoveSelf* r = create(m_cleanup);
    copyBaseInto(*r);
    return r;
}
// The done flag is set first because removal with clean-up may reach this very action while the
// call is still running.
void RemoveSelf::update(float) {
    m_done = true;
    if (m_target) m_target->removeFromParent(m_cleanup);
}

// --- call-funcs ------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> function) { return make(std::move(function), nullptr); }

// The common factory behind both create forms. An empty function is logged and gives null, so
// callers must check the result before use. keepAlive may be null, which means there is nothing to
// hold.
CallFunc* CallFunc::make(std::function<void()> function, Ref* keepAlive) {
    if (!function) {
        log("Action", "CallFunc: %s", "empty function");
        return nullptr;
    }
    return eng::createAutoreleased<CallFunc>(std::move(function), keepAlive);
}

CallFunc::~CallFunc() { dropObject(); }

bool CallFunc::init(std::function<void()> function, Ref* keepAlive) {
    m_function = std::move(function);
    m_object = keepAlive;
    holdObject();
    return true;
}

// The copy takes its own hold on the callee through init, independent of whether this action has
// already dropped its own.
CallFunc* CallFunc::copy() const {
    CallFunc* c = make(m_function, m_object);
    if (c) copyBaseInto(*c);
    return c;
}

// m_holding records whether this action owns one count on m_object. The test makes a second call
// harmless, so there is never more than one count to give back.
void CallFunc::holdObject() {
    if (m_object && !m_holding) {
        m_object->retain();
        m_holding = true;
    }
}

void CallFunc::dropObject() {
    if (m_holding) {
        // Cleared before the release, since releasing may destroy the object and lead back here; a
        // second pass then finds nothing to release. m_object itself keeps its value.
        m_holding = false;
        m_object->release();
    }
}

// CallFuncN and CallFuncND inherit this, so the hold is dropped in the same way for all three
// shapes. If the action holds nothing, dropObject does nothing.
void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    if (m_object == static_cast<Ref*>(target)) dropObject();
}

void CallFunc::update(float) {
    m_done = true;
    if (m_function) m_function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return makeN(std::move(function), nullptr);
}

CallFuncN* CallFuncN::makeN(std::function<void(Node*)> function, Ref* keepAlive) {
    if (!function) {
        log("Action", "CallFuncN: %s", "empty function");
        return nullptr;
    }
    // Set up by hand through initN, because the inherited init takes a callback without arguments.
    // m_function therefore stays empty, and update must be overridden to call m_functionN.
    auto* action = new CallFuncN();
    action->initN(std::move(function), keepAlive);
    action->autorelease();
    return action;
}

bool CallFuncN::initN(std::function<void(Node*)> function, Ref* keepAlive) {
    m_functionN = std::move(function);
    m_object = keepAlive;
    holdObject();
    return true;
}

CallFuncN* CallFuncN::copy() const {
    CallFuncN* c = makeN(m_functionN, m_object);
    if (c) copyBaseInto(*c);
    return c;
}

void CallFuncN::update(float) {
    m_done = true;
    if (m_functionN) m_functionN(m_target);
}

CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> function, void* data) {
    return makeND(std::move(function), nullptr, data);
}

CallFuncND* CallFuncND::makeND(std::function<void(Node*, void*)> function, Ref* keepAlive, void* data) {
    if (!function) {
        log("Action", "CallFuncND: %s", "empty function");
        return nullptr;
    }
    auto* action = new CallFuncND();
    action->initND(std::move(function), keepAlive, data);
    action->autorelease();
    return action;
}

// The data pointer is stored as given and is neither retained nor freed here, so it must stay
// valid for as long as the callback uses it. Copies share the same pointer.
bool CallFuncND::initND(std::function<void(Node*, void*)> function, Ref* keepAlive, void* data) {
    m_functionND = std::move(function);
    m_object = keepAlive;
    m_data = data;
    holdObject();
    return true;
}

CallFuncND* CallFuncND::copy() const {
    CallFuncND* c = makeND(m_functionND, m_object, m_data);
    if (c) copyBaseInto(*c);
    return c;
}

void CallFuncND::update(float) {
    m_done = true;
    if (m_functionND) m_functionND(m_target, m_data);
}

}  // namespace eng
