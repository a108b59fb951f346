#pragma once
// Intrusive reference counting for every engine object.
//
// Ownership rules: create() functions return an autoreleased object (the pool drains once per frame
// on the game thread); whoever keeps an object retains it; parents retain their children. The count
// is atomic because textures and skeleton data are retained on loader threads too; the autorelease
// pool itself is game-thread only.
#include <atomic>
#include <cstdint>
#include <utility>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the object when the last reference goes.
    void release();
    // Hands one reference to the current autorelease pool (released when the pool drains).
    Ref* autorelease();
    // The readable count: "held only by the cache" means exactly one reference.
    uint32_t getReferenceCount() const { return m_refCount.load(std::memory_order_acquire); }
    // Objects made and not yet deleted, process-wide: what a leak check compares before and after.
    static int64_t getLiveCount() { return s_liveCount.load(std::memory_order_relaxed); }

protected:
    Ref() { s_liveCount.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_refCount{1};
    static inline std::atomic<int64_t> s_liveCount{0};
};

// Allocates T, runs its init(args...) and hands it to the autorelease pool; null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (!object->init(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// A retaining pointer for owned members: retains on assignment, releases on reset or destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_ptr(p) { if (m_ptr) m_ptr->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.m_ptr) {}
    RefPtr(RefPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(T* p) {
        if (p) p->retain();
        T* old = std::exchange(m_ptr, p);
        if (old) old->release();
        return *this;
    }
    RefPtr& operator=(const RefPtr& o) { return *this = o.m_ptr; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(m_ptr, std::exchange(o.m_ptr, nullptr));
            if (old) old->release();
        }
        return *this;
    }

    void reset() {
        if (T* old = std::exchange(m_ptr, nullptr)) old->release();
    }
    // Adopts an object whose reference the caller already owns (no extra retain).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.m_ptr = p;
        return r;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const T* p) const { return m_ptr == p; }

private:
    T* m_ptr = nullptr;
};

}  // namespace eng
