#pragma once
// What a mini-game needs of the room it plays in: the room's toolbar, which the finish hides and
// disables. The treatment room implements it; a mini-game whose parent does not skips that step.
class YRToolbar;

class MiniGameRoom {
public:
    virtual ~MiniGameRoom() = default;
    // Null when the room has none.
    virtual YRToolbar* getToolBar() = 0;
};
