#include "shell/desktop/TouchIdPool.h"

namespace hospital {

int TouchIdPool::acquire() {
    int id = 0;
    // The set is ordered: walk it until the first gap.
    for (int held : m_held) {
        if (held != id) break;
        ++id;
    }
    m_held.insert(id);
    return id;
}

void TouchIdPool::release(int id) { m_held.erase(id); }

}  // namespace hospital
