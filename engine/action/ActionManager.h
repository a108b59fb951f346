#pragma once
// Runs every action, per target node, in the order they were added.
//
// The manager retains each action while it runs; it does not retain the target nodes (a node removes
// its actions when it is cleaned up or destroyed), except for the moment one of its actions steps, so
// that an action may remove its own target, stop it, or run new actions on it. Actions added during
// an update take their first step in the next update. Game thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Action;
class Node;

class ActionManager : public Ref {
public:
    static ActionManager* create();
    ActionManager();
    ~ActionManager() override;
    bool init() { return true; }

    // Starts the action on the target. paused applies only when the target has no actions yet.
    // An action that is already running somewhere is refused (false, with a log line).
    bool addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(const Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    // The first running action with that tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    // Every target with running actions (for tests and statistics).
    size_t numberOfTargets() const { return m_index.size(); }

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Element;
    Element* find(const Node* target) const;
    void removeSlot(Element& element, size_t index);
    void sweep();

    std::vector<std::unique_ptr<Element>> m_elements;  // arrival order
    std::unordered_map<const Node*, Element*> m_index;
    uint64_t m_serial = 0;
    bool m_updating = false;
    bool m_needsSweep = false;
};

}  // namespace eng
