/*
 * Removes its target from the parent, marking itself done first because clean-up can release the
 * target's running actions.
 */
#include "src/toolkit/action/ZQActionRemove.h"

#include "engine/scene/Node.h"

ZQActionRemove* ZQActionRemove::create() { return eng::createAutoreleased<ZQActionRemove>(); }

ZQActionRemove* ZQActionRemove::copy() const {
    ZQActionRemove* action = create();
    copyBaseInto(*action);
    return action;
}

void ZQActionRemove::update(float) {
    m_done = true;
    if (m_target) m_target->removeFromParent(true);
}
