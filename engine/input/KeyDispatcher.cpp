/*
 * Keeps a list of key listeners and calls the matching handler on each when a key arrives. A
 * delivery walks a copy of the list and checks each delegate against the live one before its turn,
 * so handlers may change registrations. References dropped meanwhile wait in a pending list until
 * the outermost delivery ends, which the depth counter detects.
 */
#include "engine/input/KeyDispatcher.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"

namespace eng {

namespace {
constexpr const char* kTag = "KeyDispatcher";

void releaseAll(std::vector<Ref*> refs) {
    // Taken by value: a destructor run here may register or remove delegates again.
    for (Ref* ref : refs) ref->release();
}
}  // namespace

KeyDispatcher::~KeyDispatcher() {
    std::vector<Ref*> refs = std::move(m_pendingReleases);
    for (const Entry& entry : m_entries)
        if (entry.ref) refs.push_back(entry.ref);
    m_entries.clear();
    releaseAll(std::move(refs));
}

void KeyDispatcher::addDelegate(KeyDelegate* delegate) {
    if (!delegate) {
        log(kTag, "%s: %s", "addDelegate", "null delegate");
        return;
    }
    if (isRegistered(delegate)) {
        log(kTag, "%s: %s", "addDelegate", "delegate already registered");
        return;
    }
    // KeyDelegate does not derive from Ref, so the cast looks for it in the actual object. A
    // delegate without it gives null, is not retained, and must be removed before it is destroyed.
    Ref* ref = dynamic_cast<Ref*>(delegate);
    if (ref) ref->retain();
    m_entries.push_back({delegate, ref});
}

void KeyDispatcher::removeDelegate(KeyDelegate* delegate) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [delegate](const Entry& e) { return e.delegate == delegate; });
    if (it == m_entries.end()) return;
    // Read before the erase invalidates the iterator. Erasing before the release means a
    // destructor that calls removeDelegate again finds nothing to do.
    Ref* ref = it->ref;
    m_entries.erase(it);
    if (!ref) return;
    // A delegate removed while keys are delivered stays alive until delivery is over.
    if (m_dispatchDepth > 0)
        m_pendingReleases.push_back(ref);
    else
        ref->release();
}

void KeyDispatcher::removeAllDelegates() {
    std::vector<Ref*> refs;
    for (const Entry& entry : m_entries)
        if (entry.ref) refs.push_back(entry.ref);
    m_entries.clear();
    if (m_dispatchDepth > 0)
        m_pendingReleases.insert(m_pendingReleases.end(), refs.begin(), refs.end());
    else
        releaseAll(std::move(refs));
}

bool KeyDispatcher::isRegistered(const KeyDelegate* delegate) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [delegate](const Entry& e) { return e.delegate == delegate; });
}

void KeyDispatcher::dispatchBack() { dispatch(&KeyDelegate::keyBackClicked); }
void KeyDispatcher::dispatchMenu() { dispatch(&KeyDelegate::keyMenuClicked); }

void KeyDispatcher::dispatch(void (KeyDelegate::*handler)()) {
    std::vector<KeyDelegate*> order;
    order.reserve(m_entries.size());
    for (const Entry& entry : m_entries) order.push_back(entry.delegate);

    std::vector<KeyDelegate*> called;
    ++m_dispatchDepth;
    for (KeyDelegate* delegate : order) {
        // Compares addresses only, so a delegate destroyed after its removal is skipped without
        // being touched.
        if (!isRegistered(delegate)) continue;
        if (std::find(called.begin(), called.end(), delegate) != called.end()) continue;
        called.push_back(delegate);
        (delegate->*handler)();
    }
    // The list is emptied before the releases run, so a delivery started by a destructor cannot
    // release the same references again.
    if (--m_dispatchDepth == 0) releaseAll(std::exchange(m_pendingReleases, {}));
}

}  // namespace eng
