/*
 * Keeps accumulated transforms, each entry being the full product down to its level, so pop()
 * restores the parent without an inverse. The constructor and reset() leave one identity entry,
 * which the other methods need because they read back() unchecked.
 */
#include "engine/render/MatrixStack.h"

#include "engine/base/Log.h"

namespace eng {

MatrixStack& MatrixStack::modelView() {
    static MatrixStack stack;
    return stack;
}

MatrixStack::MatrixStack() {
    // Room for usual nesting; growing beyond it reallocates and ends references obtained from
    // top().
    m_stack.reserve(32);
    m_stack.push_back(AffineTransform::identity());
}

void MatrixStack::push() { m_stack.push_back(m_stack.back()); }

void MatrixStack::pushMultiplied(const AffineTransform& transform) {
    m_stack.push_back(m_stack.back().concat(transform));
}

void MatrixStack::pop() {
    if (m_stack.size() <= 1) {
        log("MatrixStack", "pop: %s", "unbalanced pop refused");
        return;
    }
    m_stack.pop_back();
}

void MatrixStack::multiply(const AffineTransform& transform) {
    m_stack.back() = m_stack.back().concat(transform);
}

void MatrixStack::reset() {
    m_stack.clear();
    m_stack.push_back(AffineTransform::identity());
}

}  // namespace eng
