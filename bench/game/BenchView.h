#pragma once
// The headless EGL view the game benchmarks draw into: 1024 × 768 design points at fixed height, made
// once per process and kept.
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/EglGLView.h"

namespace bench {

inline eng::EglGLView* benchView() {
    static eng::EglGLView* instance = [] {
        eng::EglGLView* v = eng::EglGLView::create(1024, 768);
        if (v) {
            v->retain();
            v->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        }
        eng::AutoreleasePool::instance().drain();
        return v;
    }();
    return instance;
}

}  // namespace bench
