#pragma once
// Scissor clipping in window pixels.
//
// ScissorStack keeps the nested clip rectangles: push() intersects with the enclosing one (so a
// subtree never draws outside its ancestors' clips), pop() restores it. The renderer is flushed at
// every change so queued quads are clipped by the rectangle they were submitted under. A render
// texture's begin() sets the stack aside (its pixels have their own space) and end() brings it back.
//
// ClippingScissor is a node that clips its children to a rectangle given in its own coordinates.
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace eng {

class ScissorStack {
public:
    // rect in framebuffer pixels.
    static void push(const Rect& pixels);
    static void pop();
    static bool isActive();
    // The current (intersected) rectangle; empty when none is active.
    static Rect current();
    static size_t depth();

    // A rectangle in a node's coordinates to framebuffer pixels: through the node-to-world transform,
    // then to pixels (the view's scale and viewport origin, or 1:1 while a render texture is begun),
    // rounded outwards to whole pixels.
    static Rect nodeRectToPixels(const Node* node, const Rect& rect);

    // Used by render textures around their begin/end.
    struct Saved {
        std::vector<Rect> stack;
    };
    static Saved suspend();
    static void resume(Saved saved);
};

class ClippingScissor : public Node {
public:
    static ClippingScissor* create();
    // rect in the node's own coordinates.
    static ClippingScissor* create(const Rect& rect);

    bool init() override;
    bool initWithRect(const Rect& rect);

    void setClippingRect(const Rect& rect) { m_rect = rect; }
    const Rect& getClippingRect() const { return m_rect; }
    // While off, the subtree draws unclipped (e.g. while a capture draws the scene).
    void setClippingEnabled(bool enabled) { m_enabled = enabled; }
    bool isClippingEnabled() const { return m_enabled; }

    void visit() override;

private:
    Rect m_rect;
    bool m_enabled = true;
};

}  // namespace eng
