#pragma once
// Delivers the back and menu keys to every registered delegate, in registration order.
//
// Delegates may add and remove delegates while a key is delivered: the key goes to those registered
// when delivery started and still registered when their turn comes, each at most once; a delegate
// added meanwhile hears the next key. Registered engine objects (Ref) are retained until removed.
//
// Game thread only.
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/KeyDelegate.h"

namespace eng {

class KeyDispatcher {
public:
    KeyDispatcher() = default;
    ~KeyDispatcher();
    KeyDispatcher(const KeyDispatcher&) = delete;
    KeyDispatcher& operator=(const KeyDispatcher&) = delete;

    // A null or already registered delegate is refused with a log line.
    void addDelegate(KeyDelegate* delegate);
    // Unknown delegates are ignored.
    void removeDelegate(KeyDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeyDelegate* delegate) const;

    void dispatchBack();
    void dispatchMenu();

private:
    struct Entry {
        KeyDelegate* delegate = nullptr;
        Ref* ref = nullptr;  // retained while registered
    };

    void dispatch(void (KeyDelegate::*handler)());

    std::vector<Entry> m_entries;
    int m_dispatchDepth = 0;
    std::vector<Ref*> m_pendingReleases;  // refs of delegates removed during a delivery
};

}  // namespace eng
