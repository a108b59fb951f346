/*
 * Turns finger strokes into pen marks on an off-screen render that holds the picture, with
 * snapshots for undo. A touch opens a continuous line, brackets its marks in beginDraw and
 * endDraw, and closes the line when the finger lifts. beginDraw picks where the marks land
 * (picture, temporary render or the two renders of a double pen) and records it in m_target, which
 * endDraw needs to close the same render. Lines held in the temporary render show above the
 * picture and reach it through renderInto. The renders and the pen are children of the canvas, so
 * their z orders decide what covers what.
 */
#include "src/toolkit/draw/ZQCanvas.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/draw/ZQPen.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr const char* kTag = "ZQUtils";
// Smooth mode ignores finger moves shorter than this.
constexpr float kSmoothMinMove = 5.0f;

float distance(const eng::Point& a, const eng::Point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

float direction(const eng::Point& a, const eng::Point& b) {
    return ZQUtils::radianToDegree(ZQUtils::twoPointRadianNormal(a, b));
}

}  // namespace

// The stack comes back autoreleased, so a holder must retain it, as the canvas does through its
// reference-counted m_undo.
ZQCanvasUndoStack* ZQCanvasUndoStack::create() {
    auto* stack = new ZQCanvasUndoStack();
    stack->autorelease();
    return stack;
}

ZQCanvas* ZQCanvas::create() {
    auto* canvas = new ZQCanvas();
    if (!canvas->init()) {
        // Nothing has autoreleased the canvas yet, so a failed one can be deleted directly.
        delete canvas;
        return nullptr;
    }
    canvas->autorelease();
    return canvas;
}

ZQCanvas::~ZQCanvas() = default;

bool ZQCanvas::init() {
    if (!Layer::init()) return false;
    ZQUtils::randomize();
    return true;
}

// ===== Renders ======================================================================================

eng::RenderTexture* ZQCanvas::makeRender(int z) {
    // Callers must cope with null here. A finished render is added as a child, so it shows on
    // screen until someone hides it.
    eng::RenderTexture* render = eng::RenderTexture::create(static_cast<float>(m_width), static_cast<float>(m_height));
    if (!render) {
        eng::log(kTag, "ZQCanvas: cannot make a render of %d x %d", m_width, m_height);
        return nullptr;
    }
    render->getTexture()->setAntiAliasTexParameters();
    // Starts the render fully transparent, so that what lies below shows through where nothing has
    // been drawn.
    render->clear(0, 0, 0, 0);
    render->setAnchorPoint(eng::Point(0.5f, 0.5f));
    render->setPosition(static_cast<float>(m_width / 2), static_cast<float>(m_height / 2));
    addChild(render, z);
    return render;
}

// Made on first need and hidden. Its visibility also carries meaning: endContinuousLine takes a
// visible temporary render as the sign that a line is being held in it.
void ZQCanvas::ensureTemporary() {
    if (!m_temp && m_width > 0 && m_height > 0) {
        m_temp = makeRender(10);
        if (m_temp) m_temp->setVisible(false);
    }
}

// Copies by drawing a sprite of the source at the middle of the destination, without scaling to
// fit. After a resize the old picture therefore stays centred, with empty margins or cut edges.
// Without clearFirst the copy is blended over what is there.
void ZQCanvas::renderInto(eng::RenderTexture* from, eng::RenderTexture* into, bool clearFirst) {
    if (!from || !into) return;
    eng::Sprite* sprite = eng::Sprite::createWithTexture(from->getTexture());
    if (!sprite) return;
    sprite->setPosition(static_cast<float>(into->getPixelsWide() / 2), static_cast<float>(into->getPixelsHigh() / 2));
    // Mirrors the texture vertically, so that the copy has the same way up as its source.
    sprite->setScaleY(-1);
    if (clearFirst)
        into->beginWithClear(0, 0, 0, 0);
    else
        into->begin();
    sprite->visit();
    into->end();
}

void ZQCanvas::setCanvasSize(int width, int height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    m_touchRect = eng::Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    setContentSize(eng::Size(static_cast<float>(width), static_cast<float>(height)));

    // This reference keeps the old picture alive while m_main is replaced, until its pixels have
    // been copied over.
    const eng::RefPtr<eng::RenderTexture> old = m_main;
    m_main = makeRender(0);
    if (old) {
        renderInto(old.get(), m_main.get(), false);
        old->removeFromParent();
    }
    if (m_temp) {
        m_temp->removeFromParent();
        m_temp.reset();
        ensureTemporary();
    }
    // The pen renders follow the size when next made.
    for (auto* render : {&m_penA, &m_penB})
        if (*render) {
            (*render)->removeFromParent();
            render->reset();
        }
}

eng::Size ZQCanvas::getCanvasSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }

eng::Sprite* ZQCanvas::getCanvasSprite() const { return m_main ? m_main->getSprite() : nullptr; }

eng::Image* ZQCanvas::getCanvasImageNew() {
    if (!m_main) return nullptr;
    eng::Image* image = m_main->createImage(true);
    // The extra reference belongs to the caller, who must release the image.
    if (image) image->retain();
    return image;
}

// The undo stack is left alone, so a caller who wants to take a clear back calls pushUndo first.
void ZQCanvas::clear(float r, float g, float b, float a) {
    if (m_main) m_main->clear(r, g, b, a);
}

void ZQCanvas::clearWithRandomColor() {
    if (!m_randomColours.empty()) {
        const eng::Color3B& c =
            m_randomColours[static_cast<size_t>(ZQUtils::randomInt(static_cast<int>(m_randomColours.size())))];
        // Scales bytes to the 0 to 1 range of clear, so 51 becomes 0.2. The alpha of 1 makes the
        // picture opaque.
        clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
        return;
    }
    // Separate statements fix the order in which the random numbers are drawn; as arguments of one
    // call their order would be unspecified.
    const float r = eng::Random::random01();
    const float g = eng::Random::random01();
    const float b = eng::Random::random01();
    clear(r, g, b, 1);
}

void ZQCanvas::setRandomCanvasColorArray(const eng::Color3B* colours, int count) {
    // The colours are copied, so the caller's array may go away afterwards. A null array or a
    // count of 0 leaves the list empty, and clearWithRandomColor then mixes its own colours.
    m_randomColours.clear();
    if (colours && count > 0) m_randomColours.assign(colours, colours + count);
}

void ZQCanvas::releaseRandomCanvasColorArray() { m_randomColours.clear(); }

void ZQCanvas::cloneTo(ZQCanvas* other) {
    if (!other || other == this) return;
    // Replaces the other picture but does not resize it. Without a picture on the other side just
    // the pen is handed over, as a clone, because a pen can be the child of one canvas at a time.
    if (other->m_main) {
        other->m_main->clear(0, 0, 0, 0);
        if (m_main) renderInto(m_main.get(), other->m_main.get(), false);
    }
    other->setPen(m_pen ? m_pen->clone() : nullptr);
}

void ZQCanvas::drawSprite(eng::Sprite* sprite, const eng::Point& point) {
    if (!sprite || !m_main) return;
    // Holds the sprite through removeFromParent, which could otherwise drop the last reference to
    // it.
    const eng::RefPtr<eng::Sprite> keep = sprite;
    sprite->setPosition(point);
    addChild(sprite);
    m_main->begin();
    sprite->visit();
    m_main->end();
    sprite->removeFromParent();
}

// Opens the picture so that the caller can visit nodes into it; endRenderVisit must close it.
void ZQCanvas::beginRenderVisit() {
    if (m_main) m_main->begin();
}

void ZQCanvas::endRenderVisit(bool antiAlias) {
    if (!m_main || !m_main->isBegun()) return;
    // Also closes a draw bracket that was opened on the picture (beginDrawWithClear, then this).
    if (m_target == Target::Main)
        endDraw();
    else
        m_main->end();
    if (antiAlias) m_main->getTexture()->setAntiAliasTexParameters();
}

// ===== Pen and drawing ==============================================================================

void ZQCanvas::setPen(ZQPen* pen) {
    if (pen == m_pen) return;
    // The children list holds the pen, so a caller who wants to use the old pen again needs a
    // reference of its own.
    if (m_pen) m_pen->removeFromParent();
    m_pen = pen;
    if (m_pen) addChild(m_pen, 100);
}

// Outside a continuous line a double pen answers false here, and beginDraw sends its marks
// straight to the picture.
bool ZQCanvas::isDoublePenLine() const { return m_pen && m_pen->isDoublePen() && m_pen->isDrawContinuousLine(); }

void ZQCanvas::beginDraw() {
    if (!m_pen) return;
    if (isDoublePenLine() && m_penA && m_penB) {
        // Both halves must be visible while drawing, because endDraw visits them to compose the
        // line and a hidden node draws nothing when visited.
        m_penA->setVisible(true);
        m_penB->setVisible(true);
        m_target = Target::PenRenders;
    } else if (m_pen->isDrawContinuousLine() && (m_temporaryMode || m_smoothMode) && m_temp) {
        m_temp->begin();
        m_target = Target::Temporary;
    } else if (m_main) {
        m_main->begin();
        m_target = Target::Main;
    } else {
        m_target = Target::None;
    }
    // The pen opens after its target and closes before it in endDraw, so that all it draws falls
    // inside the target's bracket.
    m_pen->beginDraw();
}

// Clears the picture or the temporary render, whichever beginDraw chose. The renders of a double
// pen are not cleared here; beginContinuousLine empties them.
void ZQCanvas::beginDrawWithClear(float r, float g, float b, float a) {
    beginDraw();
    if (m_target == Target::Main) m_main->clear(r, g, b, a);
    if (m_target == Target::Temporary) m_temp->clear(r, g, b, a);
}

void ZQCanvas::endDraw() {
    if (!m_pen) return;
    m_pen->endDraw();
    switch (m_target) {
        case Target::PenRenders:
            // The temporary render shows the two halves composed.
            if (m_temp) {
                m_temp->beginWithClear(0, 0, 0, 0);
                m_penA->visit();
                m_penB->visit();
                m_temp->end();
            }
            m_penA->setVisible(false);
            m_penB->setVisible(false);
            break;
        case Target::Temporary:
            m_temp->end();
            break;
        case Target::Main:
            m_main->end();
            break;
        case Target::None:
            break;
    }
    m_target = Target::None;
}

// Like the other draw calls, this belongs between beginDraw and endDraw, which decide where the
// mark lands.
void ZQCanvas::drawLine(const eng::Point& from, const eng::Point& to) {
    if (m_pen) m_pen->drawLine(from, to);
}

void ZQCanvas::drawPoint(const eng::Point& p) {
    // A dot is a line of zero length, so it gets the same pen look as a stroke.
    if (m_pen) m_pen->drawLine(p, p);
}

void ZQCanvas::drawBezier(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, const eng::Point& p3) {
    if (m_pen) m_pen->drawBezier(p0, p1, p2, p3);
}

void ZQCanvas::drawSmoothLine(const std::vector<eng::Point>& points, float smoothness) {
    if (m_pen) m_pen->drawSmoothLine(points, smoothness);
}

void ZQCanvas::beginBatch() {
    if (m_pen) m_pen->beginBatchMode();
}

void ZQCanvas::endBatch() {
    if (m_pen) m_pen->endBatchMode();
}

// Must run before the first beginDraw of a stroke, since beginDraw asks the pen whether a
// continuous line is under way. Even with intoPicture set, a double pen, temporary mode or smooth
// mode gets the temporary render, emptied and shown.
void ZQCanvas::beginContinuousLine(bool intoPicture) {
    if (!m_pen) return;
    const bool doublePen = m_pen->isDoublePen();
    if (doublePen && m_width > 0 && m_height > 0) {
        if (!m_penA) m_penA = makeRender(98);
        if (!m_penB) m_penB = makeRender(99);
        if (m_penA && m_penB) {
            m_penA->setVisible(false);
            m_penB->setVisible(false);
            m_penA->clear(0, 0, 0, 0);
            m_penB->clear(0, 0, 0, 0);
            // The cast relies on isDoublePen answering true for ZQPenDouble objects alone.
            static_cast<ZQPenDouble*>(m_pen)->setPenRender(m_penA.get(), m_penB.get());
        }
    }
    if (doublePen || !intoPicture || m_temporaryMode || m_smoothMode) {
        ensureTemporary();
        if (m_temp) {
            m_temp->clear(0, 0, 0, 0);
            m_temp->setVisible(true);
        }
    }
    m_pen->beginDrawContinuousLine();
}

void ZQCanvas::endContinuousLine(bool commit) {
    if (!m_pen) return;
    // Read once at the start, as the render is hidden again further down.
    const bool lineInTemp = m_temp && m_temp->isVisible();
    if (lineInTemp && commit && m_smoothMode && !m_temporaryMode) {
        // Redraw the stroke as a curve through its key points, with the colours it started with.
        m_pen->restorePenColor();
        computeBezierCurveKeyPoint(m_touchPoints, m_smoothPoints);
        // Closing and reopening the line lets the pen draw the curve as a new stroke. The renders
        // are then emptied, or the raw finger line would remain under the curve.
        m_pen->endDrawContinuousLine();
        m_pen->beginDrawContinuousLine();
        if (m_penA) m_penA->clear(0, 0, 0, 0);
        if (m_penB) m_penB->clear(0, 0, 0, 0);
        m_temp->clear(0, 0, 0, 0);
        beginDraw();
        drawSmoothLine(m_smoothPoints, 0);
        endDraw();
    }
    if (m_pen->isPenAutoRotate()) {
        // Ending may stamp once more: into the line, before the line is merged into the picture.
        beginDraw();
        m_pen->endDrawContinuousLine();
        endDraw();
    } else {
        m_pen->endDrawContinuousLine();
    }
    if (lineInTemp) {
        if (!commit || !m_temporaryMode) renderInto(m_temp.get(), m_main.get(), false);
        m_temp->setVisible(false);
    }
    // The pen must not keep pointers to the two renders, because setCanvasSize may drop them
    // between strokes.
    if (m_pen->isDoublePen()) static_cast<ZQPenDouble*>(m_pen)->setPenRender(nullptr, nullptr);
}

// ===== Key points ===================================================================================

void ZQCanvas::computeBezierCurveKeyPoint(const std::vector<eng::Point>& points, std::vector<eng::Point>& keys) {
    // Reduces a stroke to its ends and corners. A run goes on while the direction back to its
    // reference point stays within 5 degrees of the run's first direction, or its length is at
    // most 10. For (0,0), (10,0), (20,0), (20,10), (20,20) the fourth point is about 27 degrees
    // off at length 30, so the corner (20,0) is kept, giving the keys (0,0), (20,0), (20,20).
    keys.clear();
    const size_t n = points.size();
    if (n < 3) {
        keys = points;
        return;
    }
    keys.push_back(points[0]);
    eng::Point reference = points[0];
    float length = 0;
    bool haveRun = false;
    float runDirection = 0;
    size_t runStart = 0;
    for (size_t i = 1; i < n; ++i) {
        // The last point becomes a key without any test, so the curve ends where the finger did.
        if (i == n - 1) {
            keys.push_back(points[i]);
            break;
        }
        length += distance(points[i - 1], points[i]);
        if (!haveRun) {
            runStart = i;
            runDirection = direction(points[i], reference);
            haveRun = true;
            continue;
        }
        if (ZQUtils::subDegree(direction(points[i], reference), runDirection) <= 5 || length <= 10) continue;
        // The corner: the sharpest turn inside the run.
        eng::Point corner = points[i];
        // Larger than any angle, so the first candidate replaces it.
        float sharpest = 1e9f;
        for (size_t k = runStart + 1; k < i; ++k) {
            // Both directions point at the middle point, so on a straight line they are opposite,
            // and a smaller difference means a sharper turn.
            const float turn = ZQUtils::subDegree(direction(points[k - 1], points[k]), direction(points[k + 1], points[k]));
            if (turn < sharpest) {
                sharpest = turn;
                corner = points[k];
            }
        }
        keys.push_back(corner);
        // The next run starts at the point that revealed the turn, not at the corner itself.
        reference = points[i];
        length = 0;
        haveRun = false;
    }
}

// ===== Undo =========================================================================================

void ZQCanvas::enableUndo(bool enable, unsigned limit, ZQCanvasUndoStack* shared) {
    m_undoLimit = limit;
    if (!enable) {
        // Drops this canvas's reference; a shared stack lives on while others hold it.
        m_undo.reset();
        return;
    }
    if (shared) {
        m_undo = shared;
    } else if (m_undo) {
        // Enabling again empties the present stack, also for other canvases that share it.
        m_undo->images.clear();
    } else {
        m_undo = ZQCanvasUndoStack::create();
        m_undo->images.reserve(limit);
    }
}

void ZQCanvas::pushUndo() {
    if (!m_undo || !m_main) return;
    auto& images = m_undo->images;
    bool dropped = false;
    // With a limit of 0 there may be nothing to drop.
    if (images.size() >= m_undoLimit && !images.empty()) {
        // Makes room before the new snapshot is added: with a limit of 3 and 3 images, the oldest
        // goes, 2 remain and the push brings back 3.
        images.erase(images.begin());
        dropped = true;
        eng::log(kTag, "%s: %s %d", "pushUndo", "pop first:", static_cast<int>(images.size()));
    }
    eng::Image* image = m_main->createImage(false);
    if (!image) {
        eng::log(kTag, "%s: %s", "pushUndo", "get render image failed.");
        return;
    }
    images.emplace_back(image);
    doEventUndoChanged(dropped ? kUndoPushedDroppingOldest : kUndoPushed);
    eng::log(kTag, "%s: %s %d", "pushUndo", "push undo:", static_cast<int>(images.size()));
}

bool ZQCanvas::undo() {
    if (!m_undo || m_undo->images.empty() || !m_main) return false;
    auto& images = m_undo->images;
    eng::log(kTag, "%s: %s %d", "undo", "undo:", static_cast<int>(images.size()));
    // Keeps the image alive after pop_back, while its pixels are copied into the picture.
    const eng::RefPtr<eng::Image> snapshot = images.back();
    images.pop_back();
    if (!m_main->getTexture()->updateWithImage(snapshot.get())) {
        eng::log(kTag, "%s: %s %dx%d", "undo", "snapshot does not fit the picture, dropped:", snapshot->getWidth(),
                 snapshot->getHeight());
        return false;
    }
    m_main->getTexture()->setAntiAliasTexParameters();
    m_main->textureChanged();
    doEventUndoChanged(kUndoUndone);
    return true;
}

void ZQCanvas::clearUndo(bool notify) {
    if (m_undo) m_undo->images.clear();
    if (notify) doEventUndoChanged(kUndoCleared);
}

void ZQCanvas::releaseUndoTextures() {
    if (m_undo) m_undo->images.clear();
}

void ZQCanvas::doEventUndoChanged(int kind) {
    if (m_onUndoChanged) m_onUndoChanged(this, kind);
}

// ===== Touches ======================================================================================

void ZQCanvas::setTouchDrawEnabled(bool enabled, bool temporary, bool smooth, bool tapOnly) {
    m_touchEnabled = enabled;
    m_temporaryMode = temporary;
    m_smoothMode = smooth;
    m_tapOnly = tapOnly;
}

void ZQCanvas::setTouchDrawPriority(int priority) {
    // Stored for the next onEnter; a canvas already registered is also updated in the dispatcher.
    m_priority = priority;
    if (m_registered)
        if (eng::TouchDispatcher* dispatcher = eng::Director::getInstance()->getTouchDispatcher())
            dispatcher->setPriority(static_cast<eng::TargetedTouchDelegate*>(this), priority);
}

void ZQCanvas::onEnter() {
    Layer::onEnter();
    if (eng::TouchDispatcher* dispatcher = eng::Director::getInstance()->getTouchDispatcher()) {
        dispatcher->addTargetedDelegate(this, m_priority, swallowsTouches);
        m_registered = true;
    }
}

void ZQCanvas::onExit() {
    if (m_registered) {
        if (eng::TouchDispatcher* dispatcher = eng::Director::getInstance()->getTouchDispatcher())
            dispatcher->removeDelegate(static_cast<eng::TargetedTouchDelegate*>(this));
        // Lets onExit run without a matching registration, and makes setTouchDrawPriority merely
        // store the value while off stage.
        m_registered = false;
    }
    Layer::onExit();
}

eng::Point ZQCanvas::touchPosition(eng::Touch* touch) const {
    eng::Point p = convertToNodeSpace(touch->getLocation());
    p.x += m_touchOffset.x;
    p.y += m_touchOffset.y;
    // The offset is added before the flip. With a height of 100, a touch at y 30 and an offset of
    // 10 give 40, which becomes 60.
    if (m_flipY) p.y = static_cast<float>(m_height) - p.y;
    return p;
}

bool ZQCanvas::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (!m_touchEnabled) return false;
    // A hidden canvas (itself or an ancestor) draws nothing: the scar game's canvases wait hidden
    // under the x-ray.
    for (const eng::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const eng::Point p = touchPosition(touch);
    // The bounds are tested at the start alone; a stroke that began inside may run past the edge.
    if (!m_drawOutside && !m_touchRect.containsPoint(p)) return false;
    // Without a pen the touch is still claimed, but m_drawing stays false, so the later handlers
    // draw nothing.
    if (!m_pen) return true;
    m_drawing = true;
    if (m_onBegan) m_onBegan(this, touch);
    // Must come before the first mark, so that undo brings back the picture without this stroke.
    if (m_undo) pushUndo();
    m_lastPoint = p;
    if (m_smoothMode) {
        m_touchPoints.clear();
        m_smoothPoints.clear();
        m_touchPoints.push_back(p);
        // Saved before drawing starts, because endContinuousLine restores these colours when it
        // redraws the stroke as a curve.
        m_pen->backupPenColor();
    }
    beginContinuousLine(true);
    beginDraw();
    drawPoint(p);
    endDraw();
    if (m_onBeganAfter) m_onBeganAfter(this, touch);
    return true;
}

void ZQCanvas::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (!m_touchEnabled || !m_pen || m_tapOnly || !m_drawing) return;
    const eng::Point p = touchPosition(touch);
    if (m_smoothMode) {
        // m_lastPoint stays put here, so slow moves add up: two steps of 3 in one direction are
        // ignored at 3 and drawn at 6.
        if (distance(p, m_lastPoint) < kSmoothMinMove) return;
        m_touchPoints.push_back(p);
    }
    beginDraw();
    drawLine(m_lastPoint, p);
    endDraw();
    m_lastPoint = p;
    if (m_onDrawing) m_onDrawing(this, touch);
}

void ZQCanvas::finishTouch(eng::Touch* touch) {
    if (!m_pen || !m_drawing) return;
    endContinuousLine(true);
    if (m_onEnd) m_onEnd(this, touch);
    // Reset after the callback, so m_drawing is still set while the end handler runs.
    m_drawing = false;
}

void ZQCanvas::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (!m_touchEnabled) {
        // Turned off mid-stroke: the line still ends.
        if (m_drawing && m_pen) endContinuousLine(true);
        // This path ends the line without calling m_onEnd.
        m_drawing = false;
        return;
    }
    finishTouch(touch);
}

// A cancelled touch is treated as a lifted finger: the stroke is finished, not taken back.
void ZQCanvas::onTouchCancelled(eng::Touch* touch, eng::Event* event) { onTouchEnded(touch, event); }
