#pragma once
// The one-shot delivery of a platform answer: scheduled with interval 0 on the director's scheduler, it
// fires in the next frame on the game thread, unschedules itself and hands the pending answer to its
// receiver. One timer is made on first need and reused for every answer.
#include "engine/base/Ref.h"

class ZQUtilsTimer : public eng::Ref {
public:
    static ZQUtilsTimer* create();
    bool init() { return true; }

    // Game thread.
    void start();
    void onTimer(float dt);
};
