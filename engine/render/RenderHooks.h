#pragma once
// The renderer's two links into the scene core: the model-view matrix a node draws with, and the
// director's per-frame draw counters. Kept in one place so the render files need no scene headers.
#include "engine/base/Geometry.h"

namespace eng::renderhooks {

AffineTransform currentModelView();
void addDirectorCounts(unsigned drawCalls, unsigned vertices);

}  // namespace eng::renderhooks
