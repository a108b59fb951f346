#pragma once
// An instant action that removes its target from its parent, with clean-up. Used at the end of a
// sequence (ZQBase::runActionDelayRemove, closing dialogs and menu items).
#include "engine/action/InstantActions.h"

class ZQActionRemove : public eng::ActionInstant {
public:
    static ZQActionRemove* create();
    bool init() { return true; }

    ZQActionRemove* copy() const override;
    void update(float t) override;
};
