#pragma once
// The model-view stack that visit() walks with. Each node pushes (top · its node-to-parent transform),
// draws, visits its children and pops, so a drawing node finds its full transform on top.
//
// Outside a frame the stack holds just the identity (or whatever a caller loaded, such as a render
// texture that wants its own origin), so a node visited on its own draws with only its own transform.
// Game thread only.
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

class MatrixStack {
public:
    // The stack every node visit uses.
    static MatrixStack& modelView();

    MatrixStack();

    // Duplicates the top.
    void push();
    // Pushes top · transform (the usual step of a visit).
    void pushMultiplied(const AffineTransform& transform);
    // Popping the last entry is refused (with a log line): the stack never becomes empty.
    void pop();
    const AffineTransform& top() const { return m_stack.back(); }
    void loadIdentity() { m_stack.back() = AffineTransform::identity(); }
    void load(const AffineTransform& transform) { m_stack.back() = transform; }
    // top = top · transform.
    void multiply(const AffineTransform& transform);
    // 1 when nothing is pushed.
    size_t depth() const { return m_stack.size(); }
    // Back to a single identity entry (after an aborted frame, or between tests).
    void reset();

private:
    std::vector<AffineTransform> m_stack;
};

}  // namespace eng
