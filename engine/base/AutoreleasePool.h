#pragma once
// The game thread's autorelease pool. The director drains it once per frame, after drawing.
// Objects made on other threads are never autoreleased (they are handed over retained).
#include <vector>

namespace eng {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& instance();

    void add(Ref* object) { m_objects.push_back(object); }
    // Releases every object added so far; objects autoreleased during the drain wait for the next one.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

}  // namespace eng
