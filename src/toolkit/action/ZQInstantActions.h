#pragma once
// Toolkit actions that do one thing at a given moment of a sequence, and a delay of random length.
//
// Every one copies itself with its stored values, so a copied sequence keeps all its steps.
// ZQActionShow and ZQActionHide act on the node given at creation (retained), not on the node that
// runs them. ZQActionSetEnabled and ZQActionSetUserTag need a toolkit sprite or layer as target; on
// anything else they do nothing but log.
#include <cstdint>

#include "engine/action/Action.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Ref.h"

namespace eng {
class Node;
}

class ZQActionShow : public eng::ActionInstant {
public:
    static ZQActionShow* create(eng::Node* node);
    bool init(eng::Node* node);
    ZQActionShow* copy() const override;
    void update(float t) override;
    eng::Node* getNode() const { return m_node.get(); }

private:
    eng::RefPtr<eng::Node> m_node;
};

class ZQActionHide : public eng::ActionInstant {
public:
    static ZQActionHide* create(eng::Node* node);
    bool init(eng::Node* node);
    ZQActionHide* copy() const override;
    void update(float t) override;
    eng::Node* getNode() const { return m_node.get(); }

private:
    eng::RefPtr<eng::Node> m_node;
};

class ZQActionSetZOrder : public eng::ActionInstant {
public:
    static ZQActionSetZOrder* create(int z);
    bool init(int z);
    ZQActionSetZOrder* copy() const override;
    void update(float t) override;

private:
    int m_z = 0;
};

class ZQActionSetEnabled : public eng::ActionInstant {
public:
    static ZQActionSetEnabled* create(bool enabled, bool recursive);
    bool init(bool enabled, bool recursive);
    ZQActionSetEnabled* copy() const override;
    void update(float t) override;

private:
    bool m_enabled = true;
    bool m_recursive = false;
};

class ZQActionStopEffect : public eng::ActionInstant {
public:
    static ZQActionStopEffect* create(uint32_t soundId);
    bool init(uint32_t soundId);
    ZQActionStopEffect* copy() const override;
    void update(float t) override;
    uint32_t getSoundId() const { return m_soundId; }

private:
    uint32_t m_soundId = 0;
};

class ZQActionSetUserTag : public eng::ActionInstant {
public:
    static ZQActionSetUserTag* create(float tag);
    bool init(float tag);
    ZQActionSetUserTag* copy() const override;
    void update(float t) override;

private:
    float m_tag = -1.0f;
};

// Waits a time drawn between min (inclusive) and max (exclusive) in steps of 0.1 ms, anew at creation
// and at every start. With max ≤ min it waits min; the wait is never negative.
class ZQActionDelayTimeRandom : public eng::DelayTime {
public:
    static ZQActionDelayTimeRandom* create(float min, float max);
    bool init(float min, float max);
    ZQActionDelayTimeRandom* copy() const override;
    ZQActionDelayTimeRandom* reverse() const override;
    void startWithTarget(eng::Node* target) override;

    float getMin() const { return m_min; }
    float getMax() const { return m_max; }
    // One draw by the rule above.
    static float draw(float min, float max);

private:
    float m_min = 0;
    float m_max = 0;
};
