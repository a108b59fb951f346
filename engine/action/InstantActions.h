#pragma once
// Instant actions: they act once, in update(1). Game code derives its own from ActionInstant.
//
// Call-funcs come in three shapes: (), (node) with the action's target, and (node, data). The object
// of a member call-func is retained (when it is a Ref) until the action goes, so a callback never
// reaches a freed object. When the action starts on that same object the hold is dropped: a node's
// own sequence must not keep the node alive (clean-up would then be the only way to free it).
#include <functional>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Place : public ActionInstant {
public:
    static Place* create(const Point& position);
    bool init(const Point& position);
    Place* copy() const override;
    void update(float t) override;

private:
    Point m_position;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    Show* copy() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    Hide* copy() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    ToggleVisibility* copy() const override;
    ToggleVisibility* reverse() const override;
    void update(float t) override;
};

// Removes the target from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    RemoveSelf* copy() const override;
    void update(float t) override;

private:
    bool m_cleanup = true;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    template <class T, class C>
    requires std::is_base_of_v<C, T>
    static CallFunc* create(T* object, void (C::*member)()) {
        return make([object, member] { (object->*member)(); }, refOf(object));
    }
    ~CallFunc() override;
    bool init(std::function<void()> function, Ref* keepAlive);

    CallFunc* copy() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    template <class T>
    static Ref* refOf(T* object) {
        if constexpr (std::is_base_of_v<Ref, T>) {
            return object;
        } else {
            return nullptr;
        }
    }
    static CallFunc* make(std::function<void()> function, Ref* keepAlive);
    void holdObject();
    void dropObject();

    std::function<void()> m_function;
    Ref* m_object = nullptr;  // the callee, when it is a Ref
    bool m_holding = false;
};

// (node): the action's target.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    template <class T, class C>
    requires std::is_base_of_v<C, T>
    static CallFuncN* create(T* object, void (C::*member)(Node*)) {
        return makeN([object, member](Node* n) { (object->*member)(n); }, refOf(object));
    }
    bool initN(std::function<void(Node*)> function, Ref* keepAlive);
    CallFuncN* copy() const override;
    void update(float t) override;

protected:
    static CallFuncN* makeN(std::function<void(Node*)> function, Ref* keepAlive);
    std::function<void(Node*)> m_functionN;
};

// (node, data): the target and a pointer given at creation.
class CallFuncND : public CallFunc {
public:
    static CallFuncND* create(std::function<void(Node*, void*)> function, void* data);
    template <class T, class C>
    requires std::is_base_of_v<C, T>
    static CallFuncND* create(T* object, void (C::*member)(Node*, void*), void* data) {
        return makeND([object, member](Node* n, void* d) { (object->*member)(n, d); }, refOf(object), data);
    }
    bool initND(std::function<void(Node*, void*)> function, Ref* keepAlive, void* data);
    CallFuncND* copy() const override;
    void update(float t) override;
    void* getData() const { return m_data; }

protected:
    static CallFuncND* makeND(std::function<void(Node*, void*)> function, Ref* keepAlive, void* data);
    std::function<void(Node*, void*)> m_functionND;
    void* m_data = nullptr;
};

}  // namespace eng
