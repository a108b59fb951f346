/*
 * Deletes counted objects when their last reference goes, and lets the autorelease pool give up
 * its references in one batch.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace eng {

Ref::~Ref() { s_liveCount.fetch_sub(1, std::memory_order_relaxed); }

void Ref::release() {
    const uint32_t before = m_refCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "release of a dead object");
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Swapped out first, because a destructor may autorelease another object and so grow the
    // vector being walked. Such objects wait for the next drain.
    std::vector<Ref*> draining;
    draining.swap(m_objects);
    for (Ref* object : draining) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace eng
