/*
 * Delivers named events to registered callbacks, in the order in which they were registered. The
 * list holds shared entries, so a post can copy the matching ones and keep using them while
 * callbacks change the list. Taking an entry out of the list also sets its removed flag, which a
 * post already under way checks before each call.
 */
#include "engine/base/NotificationCenter.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(Ref* target, Callback callback, const std::string& name) {
    if (!callback || name.empty()) {
        log("NotificationCenter", "addObserver: ignored an observer without callback or name");
        return;
    }
    for (auto& observer : m_observers) {
        if (observer->target == target && observer->name == name) {
            // Replace by marking the old entry removed: a post in progress must not call it again.
            observer->removed = true;
        }
    }
    removeIf([](const Observer& o) { return o.removed; });
    // The new entry goes to the end, so registering again also moves a target behind the observers
    // added since.
    m_observers.push_back(std::make_shared<Observer>(Observer{target, name, std::move(callback)}));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    removeIf([&](const Observer& o) { return o.target == target && o.name == name; });
}

void NotificationCenter::removeAllObservers(Ref* target) {
    // Targets are only compared by address, here and in the other methods, and never dereferenced.
    removeIf([&](const Observer& o) { return o.target == target; });
}

void NotificationCenter::removeIf(const std::function<bool(const Observer&)>& match) {
    auto it = std::remove_if(m_observers.begin(), m_observers.end(), [&](const std::shared_ptr<Observer>& o) {
        if (!match(*o)) return false;
        o->removed = true;
        return true;
    });
    m_observers.erase(it, m_observers.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& observer : m_observers) {
        if (observer->name == name) snapshot.push_back(observer);
    }
    for (const auto& observer : snapshot) {
        // The shared entry keeps the callback alive even if the observer is removed while it runs.
        if (!observer->removed) observer->callback(object);
    }
}

}  // namespace eng
