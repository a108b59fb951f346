/*
 * Steps running actions target by target and keeps its lists intact while actions add, stop or
 * remove others from inside their own step. Each target has one current Element, owned by
 * m_elements and found through m_index. During update() nothing is erased from either list of
 * slots or elements: removal nulls a slot or marks an element, additions go to the end, and
 * sweep() compacts everything once the outermost update is over. m_serial numbers the updates,
 * which lets a slot added in one of them be told apart from older ones.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

struct ActionManager::Element {
    struct Slot {
        Action* action = nullptr;  // retained; null once removed during an update
        uint64_t skipSerial = 0;   // added during this update: first step in the next
    };
    Node* target = nullptr;
    std::vector<Slot> slots;
    bool paused = false;
    // Set when the element leaves m_index. A new action on the same node then gets a fresh
    // Element, so two for one node can coexist until the sweep.
    bool removed = false;
    // Number of slots whose action is not null.
    size_t live = 0;
};

ActionManager* ActionManager::create() { return createAutoreleased<ActionManager>(); }

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Clearing the flag makes removeAllActions() sweep at once.
    m_updating = false;
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = m_index.find(target);
    return it == m_index.end() ? nullptr : it->second;
}

bool ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager", "addAction: %s", "missing action or target");
        return false;
    }
    // A non-null target marks an action as running; stop() clears it, after which the action may
    // be added again.
    if (action->getTarget()) {
        log("ActionManager", "addAction: %s %d", "action already running; tag", action->getTag());
        return false;
    }
    Element* element = find(target);
    if (!element) {
        auto fresh = std::make_unique<Element>();
        fresh->target = target;
        fresh->paused = paused;
        element = fresh.get();
        m_elements.push_back(std::move(fresh));
        m_index[target] = element;
    }
    action->retain();
    // An action added during update 7 stores 7 and is skipped until update 8. Outside an update it
    // stores 0, which update() never matches because it increments the serial first.
    element->slots.push_back({action, m_updating ? m_serial : 0});
    ++element->live;
    action->startWithTarget(target);
    return true;
}

// The slot is emptied and counted out before stop() runs, so a callback from stop() cannot remove
// the same action twice. The release comes last because stop() still needs the object.
void ActionManager::removeSlot(Element& element, size_t index) {
    Action* action = element.slots[index].action;
    if (!action) return;
    element.slots[index].action = nullptr;
    --element.live;
    m_needsSweep = true;
    action->stop();
    action->release();
}

void ActionManager::removeAllActions() {
    for (auto& element : m_elements) {
        if (element->removed) continue;
        element->removed = true;
        for (size_t i = 0; i < element->slots.size(); ++i) removeSlot(*element, i);
    }
    m_index.clear();
    m_needsSweep = true;
    if (!m_updating) sweep();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* element = find(target);
    if (!element) return;
    element->removed = true;
    m_index.erase(target);
    for (size_t i = 0; i < element->slots.size(); ++i) removeSlot(*element, i);
    m_needsSweep = true;
    if (!m_updating) sweep();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // An action that is not running has a null target, which is never a key, so nothing happens. A
    // part inside an ease action has a target but no slot, and the loop passes it by.
    Element* element = find(action->getTarget());
    if (!element) return;
    for (size_t i = 0; i < element->slots.size(); ++i) {
        if (element->slots[i].action == action) {
            removeSlot(*element, i);
            break;
        }
    }
    if (!m_updating) sweep();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->slots.size(); ++i) {
        Action* action = element->slots[i].action;
        // Only the first match goes; later actions with the same tag keep running.
        if (action && action->getTag() == tag) {
            removeSlot(*element, i);
            break;
        }
    }
    if (!m_updating) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element) return nullptr;
    for (const auto& slot : element->slots) {
        if (slot.action && slot.action->getTag() == tag) return slot.action;
    }
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    return element ? element->live : 0;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Element* element = find(target);
    return element && element->paused;
}

void ActionManager::update(float dt) {
    ++m_serial;
    const bool outer = !m_updating;
    m_updating = true;
    // Indexes and a size read afresh each time are needed because a step may append elements and
    // reallocate the vector. The Element pointer survives that, since each one is held by
    // unique_ptr.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* element = m_elements[i].get();
        if (element->removed || element->paused || element->live == 0) continue;
        Node* target = element->target;
        // The target stays alive while its actions step, even if one of them removes it.
        target->retain();
        // Removing or pausing the target in one action's step also holds back its remaining
        // actions in this update.
        for (size_t j = 0; j < element->slots.size() && !element->removed && !element->paused; ++j) {
            Action* action = element->slots[j].action;
            if (!action || element->slots[j].skipSerial == m_serial) continue;
            // If the action removes itself while stepping, the manager's reference is gone; this
            // one keeps the object alive until step() returns.
            action->retain();
            action->step(dt);
            // The slot is looked up again because the step may have emptied it or moved the
            // vector's storage.
            if (element->slots[j].action == action && action->isDone()) removeSlot(*element, j);
            action->release();
        }
        target->release();
    }
    // A nested update leaves the sweep to the outer one, whose loops still hold indexes into these
    // lists.
    if (outer) {
        m_updating = false;
        if (m_needsSweep) sweep();
    }
}

void ActionManager::sweep() {
    m_needsSweep = false;
    for (auto& element : m_elements) {
        auto& slots = element->slots;
        slots.erase(
            std::remove_if(slots.begin(), slots.end(), [](const Element::Slot& s) { return !s.action; }),
            slots.end());
        // Elements already marked are left out because their node may by now map to a fresh
        // Element, whose index entry must stay.
        if (slots.empty() && !element->removed) {
            element->removed = true;
            m_index.erase(element->target);
        }
    }
    m_elements.erase(
        std::remove_if(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->removed; }),
        m_elements.end());
}

}  // namespace eng
