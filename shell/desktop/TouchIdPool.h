#pragma once
// Touch ids for the desktop: every finger (and the mouse) takes the smallest id no other touch holds,
// so the mouse alone is touch 0 and a second finger is touch 1, as on a phone.
#include <set>

namespace hospital {

class TouchIdPool {
public:
    // The smallest free non-negative id, now held.
    int acquire();
    // Unknown ids are ignored.
    void release(int id);
    bool isHeld(int id) const { return m_held.count(id) != 0; }
    bool empty() const { return m_held.empty(); }

private:
    std::set<int> m_held;
};

}  // namespace hospital
