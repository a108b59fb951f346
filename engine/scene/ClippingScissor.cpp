/*
 * Limits drawing to nested rectangles through GL's scissor test. A clipping node's visit()
 * converts its rectangle to pixels, pushes it, draws its subtree and pops it. All nodes share one
 * stack, so each push needs its matching pop.
 */
#include "engine/scene/ClippingScissor.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/GLView.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"

namespace eng {

namespace {
std::vector<Rect>& stack() {
    static std::vector<Rect> s;
    return s;
}

// Rectangles that do not overlap give size 0 instead of a negative one: x ranges 0..100 and
// 150..200 yield x1 = 150, x2 = 100 and width 0, which clips everything away.
Rect intersect(const Rect& a, const Rect& b) {
    const float x1 = std::max(a.getMinX(), b.getMinX()), y1 = std::max(a.getMinY(), b.getMinY());
    const float x2 = std::min(a.getMaxX(), b.getMaxX()), y2 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x1, y1, std::max(0.f, x2 - x1), std::max(0.f, y2 - y1));
}

void apply(const Rect& r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(r.origin.x), static_cast<GLint>(r.origin.y), static_cast<GLsizei>(r.size.width),
              static_cast<GLsizei>(r.size.height));
}
}  // namespace

void ScissorStack::push(const Rect& pixels) {
    // Quads queued so far belong to the old clip, so they must reach GL before the scissor
    // changes.
    Renderer::getInstance()->flush();
    auto& s = stack();
    const Rect r = s.empty() ? pixels : intersect(s.back(), pixels);
    s.push_back(r);
    apply(r);
}

void ScissorStack::pop() {
    auto& s = stack();
    if (s.empty()) return;
    Renderer::getInstance()->flush();
    s.pop_back();
    if (s.empty())
        glDisable(GL_SCISSOR_TEST);
    else
        apply(s.back());
}

bool ScissorStack::isActive() { return !stack().empty(); }

Rect ScissorStack::current() { return stack().empty() ? Rect() : stack().back(); }

size_t ScissorStack::depth() { return stack().size(); }

// Swapping leaves the shared stack empty, so pushes made meanwhile are not intersected with the
// outer clips. GL's own scissor state is not touched here.
ScissorStack::Saved ScissorStack::suspend() {
    Saved saved;
    saved.stack.swap(stack());
    return saved;
}

void ScissorStack::resume(Saved saved) { stack().swap(saved.stack); }

Rect ScissorStack::nodeRectToPixels(const Node* node, const Rect& rect) {
    // What the node draws with during its visit: the stack top (its parent's transform) times its own.
    const AffineTransform toWorld = MatrixStack::modelView().top().concat(node->nodeToParentTransform());
    const Rect world = toWorld.apply(rect);
    float sx = 1, sy = 1, ox = 0, oy = 0;
    if (!RenderTexture::current()) {
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            sx = view->getScaleX();
            sy = view->getScaleY();
            ox = view->getViewPortRect().origin.x;
            oy = view->getViewPortRect().origin.y;
        }
    }
    // Floor and ceil keep partly covered edge pixels. With scale 1.5 and origin 10, x from 3 to 7
    // maps to 14.5..20.5 and becomes 14..21, a width of 7.
    const float x1 = std::floor(world.getMinX() * sx + ox), y1 = std::floor(world.getMinY() * sy + oy);
    const float x2 = std::ceil(world.getMaxX() * sx + ox), y2 = std::ceil(world.getMaxY() * sy + oy);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

ClippingScissor* ClippingScissor::create() { return createAutoreleased<ClippingScissor>(); }

// Until autorelease() the node has no other owner, so a failed init can delete it directly.
ClippingScissor* ClippingScissor::create(const Rect& rect) {
    auto* node = new ClippingScissor();
    if (!node->initWithRect(rect)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ClippingScissor::init() { return Node::init(); }

bool ClippingScissor::initWithRect(const Rect& rect) {
    if (!Node::init()) return false;
    m_rect = rect;
    return true;
}

void ClippingScissor::visit() {
    if (!isVisible()) return;
    if (!m_enabled) {
        Node::visit();
        return;
    }
    // The push comes before Node::visit() because nodeRectToPixels expects the parent's transform
    // on top of the matrix stack and multiplies in this node's own. m_enabled was read beforehand,
    // so switching it during the visit cannot unbalance the pop.
    ScissorStack::push(ScissorStack::nodeRectToPixels(this, m_rect));
    Node::visit();
    ScissorStack::pop();
}

}  // namespace eng
