#pragma once
// Named notifications with an optional object, delivered on the game thread.
//
// An observer is identified by its target (not retained: the target removes itself when it goes, as
// it does with the scheduler) and the notification name. Posting works on a snapshot of the
// observers, so callbacks may add or remove observers freely: one removed during a post is not called
// later in that post, and one added during a post first hears the next post. Game thread only; other
// threads post through GameThreadQueue.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Ref;

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter& instance();

    // A second registration of the same target and name replaces the first callback.
    void addObserver(Ref* target, Callback callback, const std::string& name);
    void removeObserver(Ref* target, const std::string& name);
    void removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);

    size_t observerCount() const { return m_observers.size(); }

private:
    struct Observer {
        Ref* target;
        std::string name;
        Callback callback;
        bool removed = false;
    };

    void removeIf(const std::function<bool(const Observer&)>& match);

    std::vector<std::shared_ptr<Observer>> m_observers;
};

}  // namespace eng
