#pragma once
// The data of the will-move-to, moving, move-ended, touch-ended and touch-cancelled callbacks.
// Created zero-filled by ZQBase::newTouchEndedEvent; a will-move-to handler may rewrite x and y.
#include <cstdint>

namespace eng {
class Touch;
}

struct ZQTouchEvent {
    // The touch in the parent's space; for will-move-to and moving, the node's new position.
    float x = 0, y = 0;
    // Parent-space position minus the start position.
    float offsetFromStartX = 0, offsetFromStartY = 0;
    // World location minus the start location.
    float worldOffsetX = 0, worldOffsetY = 0;
    // Largest absolute world offset from the start so far.
    float maxOffsetX = 0, maxOffsetY = 0;
    // World location minus the previous event's location.
    float stepX = 0, stepY = 0;
    // World location minus where the drag direction last changed.
    float sinceTurnX = 0, sinceTurnY = 0;
    // Milliseconds since the touch began.
    int64_t duration = 0;
    eng::Touch* touch = nullptr;
};
