/*
 * Paints lines and curves by placing copies of a brush sprite at a fixed spacing, with colour and
 * turn optionally changing from stamp to stamp. Curves are cut into short segments, segment()
 * turns these into stamp positions, and stamp() either visits the sprite at once or queues it in a
 * sprite batch. Drawing calls open nested brackets; the last stamp position survives until an
 * outermost bracket is opened again, so joined lines keep their spacing. A batch has to be ended
 * for its last stamps to be rendered. The double pen repeats its drawing calls on a second pen
 * that it holds as a child.
 */
#include "src/toolkit/draw/ZQPen.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr const char* kTag = "ZQPen";
// Placeholder for "no stamp yet". While m_firstPending is set, segment() replaces it with the
// start of the line before measuring any distance.
constexpr float kNoPoint = -99999.0f;

float distance(const eng::Point& a, const eng::Point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The direction of a − b in degrees, 0 … 360.
float direction(const eng::Point& a, const eng::Point& b) {
    return ZQUtils::radianToDegree(ZQUtils::twoPointRadianNormal(a, b));
}

uint8_t channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// Begins the pen's own line render around one drawing call during a continuous line, unless it is
// already the render being drawn into.
class ZQPen::LineRenderScope {
public:
    explicit LineRenderScope(const ZQPen& pen) {
        // A render that is already begun is left alone, and the destructor ends just what was
        // begun here, so scopes can nest inside a caller's own begin and end.
        if (pen.m_continuous && pen.m_lineRender && !pen.m_lineRender->isBegun()) {
            m_render = pen.m_lineRender.get();
            m_render->begin();
        }
    }
    ~LineRenderScope() {
        if (m_render) m_render->end();
    }
    LineRenderScope(const LineRenderScope&) = delete;
    LineRenderScope& operator=(const LineRenderScope&) = delete;

private:
    eng::RenderTexture* m_render = nullptr;
};

// The pen comes back autoreleased: the caller has to retain it or add it to a parent. Null if the
// brush cannot be loaded.
ZQPen* ZQPen::create(const std::string& brushFile) {
    auto* pen = new ZQPen();
    if (!pen->initWithFile(brushFile)) {
        delete pen;
        return nullptr;
    }
    pen->autorelease();
    return pen;
}

ZQPen::~ZQPen() = default;

bool ZQPen::initWithFile(const std::string& brushFile) {
    if (!Node::init()) return false;
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create(brushFile, kBatchCapacity);
    if (!batch) {
        eng::log(kTag, "create: cannot load the brush %s", brushFile.c_str());
        return false;
    }
    // The stamp shares the batch's texture because beginBatchMode later makes it a child of that
    // batch.
    eng::Sprite* stamp = eng::Sprite::createWithTexture(batch->getTexture());
    if (!stamp) return false;
    m_batch = batch;
    m_stamp = stamp;
    m_batch->setVisible(false);
    m_stamp->setVisible(false);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Point(0.5f, 0.5f));
    addChild(m_batch.get(), 0);
    addChild(m_stamp.get(), 0);
    // The pen node itself stays hidden, so the brush does not show up in the scene. beginDraw
    // reveals just the batch and the stamp, which are then visited directly.
    setVisible(false);
    m_brushFile = brushFile;
    return true;
}

// ===== Appearance ===================================================================================

eng::Sprite* ZQPen::spriteAt(int index) const {
    if (index == 0) return m_stamp.get();
    const auto& children = m_batch->getChildren();
    if (index < 0 || static_cast<size_t>(index) >= children.size()) return nullptr;
    return static_cast<eng::Sprite*>(children[static_cast<size_t>(index)]);
}

void ZQPen::setPenSize(float scale, int index) {
    if (eng::Sprite* s = spriteAt(index)) s->setScale(scale);
}

float ZQPen::getPenSize(int index) const {
    const eng::Sprite* s = spriteAt(index);
    return s ? s->getScale() : 0.0f;
}

void ZQPen::setPenColor(const eng::Color3B& colour, int index) {
    if (eng::Sprite* s = spriteAt(index)) s->setColor(colour);
}

eng::Color3B ZQPen::getPenColor(int index) const {
    const eng::Sprite* s = spriteAt(index);
    return s ? s->getColor() : eng::Color3B::white();
}

void ZQPen::setPenOpacity(uint8_t opacity, int index) {
    if (eng::Sprite* s = spriteAt(index)) s->setOpacity(opacity);
}

uint8_t ZQPen::getPenOpacity(int index) const {
    const eng::Sprite* s = spriteAt(index);
    return s ? s->getOpacity() : 0;
}

void ZQPen::setPenRotate(float degrees, int index) {
    if (eng::Sprite* s = spriteAt(index)) s->setRotation(degrees);
}

void ZQPen::setRandomPenRotate(bool on, int range) {
    m_randomRotate = on;
    m_rotateRange = range;
}

// Both need the same blend: the stamp draws itself outside batch mode, while in batch mode the
// batch draws for its children.
void ZQPen::setPenBlendMode(const eng::BlendFunc& blend) {
    m_batch->setBlendFunc(blend);
    m_stamp->setBlendFunc(blend);
}

// Erasing adds nothing of the brush and scales the picture by one minus the brush alpha: alpha 1
// wipes a pixel, alpha 0.5 leaves half of it. The normal mode expects premultiplied brush colours.
void ZQPen::setPenEraserMode(bool eraser) {
    setPenBlendMode(eraser ? eng::BlendFunc{eng::blend::kZero, eng::blend::kOneMinusSrcAlpha}
                           : eng::BlendFunc{eng::blend::kOne, eng::blend::kOneMinusSrcAlpha});
}

void ZQPen::setAntiAliasTexParameters() {
    if (eng::Texture2D* t = m_batch->getTexture()) t->setAntiAliasTexParameters();
}

// The longer side as drawn, so a 32 by 16 brush at scale 0.5 gives 16. The absolute value keeps a
// mirrored brush (negative scale) from giving a negative size.
float ZQPen::getPenTextureSize() const {
    const eng::Size size = m_stamp->getContentSize();
    return std::max(size.width * std::fabs(m_stamp->getScaleX()), size.height * std::fabs(m_stamp->getScaleY()));
}

// ===== Colours ======================================================================================

void ZQPen::setPenColorArray(const eng::Color3B* colours, int count) {
    // The colours are copied, so the caller keeps its array. Null or a count below 1 leaves the
    // palette empty, and the blend position starts again at the first colour.
    m_palette.clear();
    if (colours && count > 0) m_palette.assign(colours, colours + count);
    m_colourIndex = 0;
    m_colourStep = 0;
}

void ZQPen::releasePenColorArray() {
    m_palette.clear();
    m_colourIndex = 0;
    m_colourStep = 0;
}

void ZQPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    m_smoothColourPerStamp = on;
    // At least 1, since the count is used as a divisor in applySmoothColour and setSmoothPenColor.
    m_smoothSteps = std::max(1, steps);
}

// Blends the current palette colour with the next one, the last leading back to the first. With 4
// steps, step 1 between red values 200 and 100 gives 175. The palette must not be empty, which the
// callers check, because its size is used as a modulus.
void ZQPen::applySmoothColour(int index) {
    const size_t n = m_palette.size();
    const eng::Color3B& a = m_palette[static_cast<size_t>(m_colourIndex) % n];
    const eng::Color3B& b = m_palette[(static_cast<size_t>(m_colourIndex) + 1) % n];
    const float k = static_cast<float>(m_colourStep) / static_cast<float>(m_smoothSteps);
    auto mix = [k](uint8_t from, uint8_t to) {
        return channel(static_cast<int>(static_cast<float>(from) + k * (static_cast<float>(to) - static_cast<float>(from))));
    };
    setPenColor(eng::Color3B{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)}, index);
}

// Picks from the blended palette if smooth colouring is on, else a plain palette entry, else a
// free RGB value when there is no palette.
void ZQPen::randomPenColor(int index) {
    if (m_smoothColourPerStamp) {
        randomSmoothPenColor();
        return;
    }
    if (!m_palette.empty()) {
        setPenColor(m_palette[static_cast<size_t>(ZQUtils::randomInt(static_cast<int>(m_palette.size())))], index);
        return;
    }
    const int r = ZQUtils::randomInt(256);
    const int g = ZQUtils::randomInt(256);
    const int b = ZQUtils::randomInt(256);
    setPenColor(eng::Color3B{channel(r), channel(g), channel(b)}, index);
}

// Jumps to a random place in the blend; nextSmoothPenColor then carries on from there.
void ZQPen::randomSmoothPenColor() {
    if (m_palette.empty()) return;
    m_colourIndex = ZQUtils::randomInt(static_cast<int>(m_palette.size()));
    m_colourStep = ZQUtils::randomInt(m_smoothSteps);
    applySmoothColour(0);
}

void ZQPen::nextSmoothPenColor(int index) {
    if (m_palette.empty()) return;
    // Steps run from 0 up to and including m_smoothSteps. With 4 steps, step 4 is fully the next
    // colour, and the call after it moves the index on and restarts at step 0.
    if (++m_colourStep > m_smoothSteps) {
        m_colourStep = 0;
        m_colourIndex = (m_colourIndex + 1) % static_cast<int>(m_palette.size());
    }
    applySmoothColour(index);
}

void ZQPen::setSmoothPenColor(int colourIndex, int step) {
    if (m_palette.empty()) return;
    const int n = static_cast<int>(m_palette.size());
    // Surplus steps become whole colours: with 10 steps, index 1 and step 25 turn into index 3 and
    // step 5. A step equal to the count stays as it is and shows the next colour in full.
    if (step > m_smoothSteps) {
        colourIndex += step / m_smoothSteps;
        step %= m_smoothSteps;
    }
    // The double modulus also wraps negative indices: −1 in a palette of 3 becomes 2.
    m_colourIndex = ((colourIndex % n) + n) % n;
    m_colourStep = std::max(0, step);
    applySmoothColour(0);
}

// Saves the place in the blend along with the colour, so that smooth colouring resumes where it
// was after restorePenColor. There is one slot; a second backup overwrites the first.
void ZQPen::backupPenColor() {
    m_backupColour = m_stamp->getColor();
    m_backupIndex = m_colourIndex;
    m_backupStep = m_colourStep;
}

void ZQPen::restorePenColor() {
    m_stamp->setColor(m_backupColour);
    m_colourIndex = m_backupIndex;
    m_colourStep = m_backupStep;
}

// ===== Brackets =====================================================================================

void ZQPen::openStep() {
    if (m_depth == 0) {
        m_lastPoint = eng::Point(kNoPoint, kNoPoint);
        m_firstPending = true;
    }
    ++m_depth;
}

void ZQPen::closeStep() {
    if (m_depth > 0) --m_depth;
}

void ZQPen::beginDraw() {
    m_batch->setVisible(true);
    m_stamp->setVisible(true);
    openStep();
}

void ZQPen::endDraw() {
    m_batch->setVisible(false);
    m_stamp->setVisible(false);
    closeStep();
}

void ZQPen::beginDrawContinuousLine() {
    m_continuous = true;
    m_rotateFirst = m_autoRotate;
    // Dropping the depth to 0 makes openStep start afresh even if an earlier bracket was left
    // open. The line then holds one level itself, which keeps the inner draw calls from resetting
    // it.
    m_depth = 0;
    openStep();
}

void ZQPen::endDrawContinuousLine() {
    if (m_rotateFirst) {
        // An auto-rotating line that never moved still leaves its one stamp, in some direction.
        m_rotateFirst = false;
        // This has to happen while m_continuous is still set, or LineRenderScope would not open
        // the pen's own render. The line's bracket is still open too, so m_lastPoint is kept.
        beginDraw();
        {
            LineRenderScope scope(*this);
            const eng::Point towards(m_lastPoint.x + static_cast<float>(ZQUtils::randomInt(10)),
                                     m_lastPoint.y + static_cast<float>(ZQUtils::randomInt(10)));
            stamp(m_lastPoint, m_lastPoint, towards);
        }
        endDraw();
    }
    m_continuous = false;
    closeStep();
}

// With null the stamps go into whatever render is current when they are drawn.
void ZQPen::setDrawContinuousLineRender(eng::RenderTexture* render) { m_lineRender = render; }

// ===== Stamps =======================================================================================

bool ZQPen::segment(const eng::Point& a, const eng::Point& b) {
    eng::Point start = m_lastPoint;
    if (m_firstPending) {
        start = a;
        m_lastPoint = a;
    }
    const float d = distance(start, b);
    const float s = static_cast<float>(m_step);
    if (d < s) {
        // The last point stays put, so small moves add up until they reach one step.
        if (!m_firstPending) return false;
        // A line that starts this short, such as a tap, leaves one dot. An auto-rotating pen has
        // no direction yet and waits; endDrawContinuousLine makes up for it if the continuous line
        // never gets longer.
        if (!m_autoRotate) stamp(b, m_lastPoint, b);
        m_lastPoint = b;
    } else {
        // The start point gets its stamp at t = 0, except for an auto-rotating pen, which begins
        // one step on.
        for (float t = (m_firstPending && !m_autoRotate) ? 0.0f : s; t <= d; t += s) {
            // Dividing by d is fine here: this branch needs d to be at least one step, and
            // setDrawStep accepts no step below 1.
            const eng::Point p(start.x + (b.x - start.x) * t / d, start.y + (b.y - start.y) * t / d);
            // Now the direction is known, so the postponed first stamp is placed at the start,
            // turned towards p.
            if (m_continuous && m_rotateFirst) {
                stamp(start, start, p);
                m_rotateFirst = false;
            }
            stamp(p, m_lastPoint, p);
            m_lastPoint = p;
        }
    }
    m_firstPending = false;
    return true;
}

// Places one stamp; from and to serve only to find the angle for auto-rotation. In batch mode the
// call has to come inside a draw bracket and render scope, since a full batch is rendered from
// here.
void ZQPen::stamp(const eng::Point& p, const eng::Point& from, const eng::Point& to) {
    eng::Sprite* sprite = m_stamp.get();
    int index = 0;
    if (m_batchMode) {
        // When the last slot is taken, the queue is rendered and filling starts again at index 0.
        if (m_batchIndex >= kBatchCapacity - 1) renderBatch();
        ++m_batchIndex;
        index = m_batchIndex;
        // Slot 0 is the stamp itself. A further sprite joins the batch the first time its slot is
        // needed and takes over the stamp's present look; after a flush the same children are used
        // again.
        if (static_cast<size_t>(m_batchIndex) == m_batch->getChildrenCount()) {
            sprite = m_batchSprites[static_cast<size_t>(m_batchIndex)].get();
            sprite->setScaleX(m_stamp->getScaleX());
            sprite->setScaleY(m_stamp->getScaleY());
            sprite->setOpacity(m_stamp->getOpacity());
            sprite->setColor(m_stamp->getColor());
            sprite->setRotation(m_stamp->getRotation());
            m_batch->addChild(sprite, 0);
        } else {
            sprite = spriteAt(index);
        }
        sprite->setVisible(true);
    }
    sprite->setPosition(p);
    // Chosen after the look was copied, so a per-stamp colour replaces the copied one. Random
    // colour goes before smooth colour, and random turn before auto-rotation.
    if (m_randomColourPerStamp)
        randomPenColor(index);
    else if (m_smoothColourPerStamp)
        nextSmoothPenColor(index);
    if (m_randomRotate) {
        // A range of 0 would divide by zero; it means no turn.
        const int span = 2 * m_rotateRange;
        // A range of 30 subtracts 0 to 59 from 30, giving whole degrees from −29 to 30.
        sprite->setRotation(span > 0 ? static_cast<float>(m_rotateRange - static_cast<int>(eng::Random::next() % static_cast<uint32_t>(span)))
                                     : 0.0f);
    } else if (m_autoRotate) {
        sprite->setRotation(-direction(to, from));
    }
    if (!m_batchMode) sprite->visit();
    // In batch mode the observer hears of the stamp before it is rendered.
    if (m_observer) m_observer(p, sprite->getRotation(), sprite->getColor());
}

void ZQPen::renderBatch() {
    if (m_batchIndex < 0) return;
    const auto& children = m_batch->getChildren();
    // Children past the last filled slot still hold positions from an earlier, fuller flush.
    // Without hiding them, those old stamps would be drawn again.
    for (size_t i = static_cast<size_t>(m_batchIndex) + 1; i < children.size(); ++i) children[i]->setVisible(false);
    m_batch->visit();
    m_batchIndex = -1;
}

void ZQPen::beginBatchMode() {
    if (m_batchMode) return;
    if (m_batchSprites.empty()) {
        m_batchSprites.reserve(kBatchCapacity);
        // The sprites are made once and kept for later batches. The stamp takes entry 0 so that
        // positions in this list match child positions in the batch.
        m_batchSprites.emplace_back(m_stamp.get());
        for (int i = 1; i < kBatchCapacity; ++i) {
            eng::Sprite* s = eng::Sprite::createWithTexture(m_batch->getTexture());
            m_batchSprites.emplace_back(s);
        }
    }
    // Holds a reference while the stamp changes parents, since leaving the pen gives up the
    // parent's own. Its visibility is carried over as well.
    const eng::RefPtr<eng::Sprite> keep = m_stamp;
    const bool visible = m_stamp->isVisible();
    m_stamp->removeFromParent(false);
    m_batch->addChild(m_stamp.get(), 0);
    m_stamp->setVisible(visible);
    m_batchIndex = -1;
    m_batchMode = true;
}

void ZQPen::endBatchMode() {
    if (!m_batchMode) return;
    // The batch is hidden between draw calls, so it must be shown for this last flush. Batch mode
    // is switched off after the flush.
    beginDraw();
    {
        LineRenderScope scope(*this);
        renderBatch();
    }
    endDraw();
    m_batchMode = false;
    m_batchIndex = 0;
    const eng::RefPtr<eng::Sprite> keep = m_stamp;
    const bool visible = m_stamp->isVisible();
    // The extra sprites live on in m_batchSprites. With the batch empty, they join anew next time
    // and so pick up the stamp's look of that moment.
    m_batch->removeAllChildren(false);
    addChild(m_stamp.get(), 0);
    m_stamp->setVisible(visible);
}

// ===== Lines and curves =============================================================================

void ZQPen::setDrawStep(int step) {
    // Smaller values are ignored: with a step of 0 the loop in segment() would not advance.
    if (step >= 1) m_step = step;
}

// The inner block ends the pen's own render before endDraw hides the sprites.
// ZQPenDouble::drawLine uses this for its first half.
void ZQPen::lineImpl(const eng::Point& from, const eng::Point& to) {
    beginDraw();
    {
        LineRenderScope scope(*this);
        segment(from, to);
    }
    endDraw();
}

void ZQPen::bezierImpl(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, const eng::Point& p3) {
    beginDraw();
    {
        LineRenderScope scope(*this);
        // About one sample per 4 units of the control polygon, which is at least as long as the
        // curve: a length of 100 gives 25 samples, with t from 0 to 0.96. The final segment then
        // reaches p3. Samples closer than the pen's step are passed over by segment().
        const int n = static_cast<int>(distance(p0, p1) + distance(p1, p2) + distance(p2, p3)) / 4;
        eng::Point previous = p0;
        // n of 0 (a short curve) leaves only the segment to p3.
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const float u = 1 - t;
            const eng::Point b(u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                               u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y);
            if (segment(previous, b)) previous = b;
        }
        segment(previous, p3);
    }
    endDraw();
}

// Raises the quadratic curve to the cubic with the same shape, so bezierImpl can draw it. For x
// values 0, 30 and 60 the inner control points are at 20 and 40.
void ZQPen::quadraticImpl(const eng::Point& p0, const eng::Point& q, const eng::Point& p2) {
    const eng::Point c1(p0.x + (q.x - p0.x) * 2 / 3, p0.y + (q.y - p0.y) * 2 / 3);
    const eng::Point c2(c1.x + (p2.x - p0.x) / 3, c1.y + (p2.y - p0.y) / 3);
    bezierImpl(p0, c1, c2, p2);
}

void ZQPen::drawLine(const eng::Point& from, const eng::Point& to) { lineImpl(from, to); }

void ZQPen::drawBezier(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, const eng::Point& p3) {
    bezierImpl(p0, p1, p2, p3);
}

void ZQPen::drawQuadraticBezier(const eng::Point& p0, const eng::Point& control, const eng::Point& p2) {
    quadraticImpl(p0, control, p2);
}

// Finds the two curve handles at corner p1: out[0] on the side of p0, out[1] on the side of p2.
// Both lie on one line through p1, parallel to p0–p2, so the curves on either side meet without a
// kink.
void ZQPen::computeControlPoint(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, eng::Point out[2],
                                float smoothness) {
    // Zero asks for a value chosen from the corner angle. Neighbours on opposite sides (180
    // degrees) give 1/3, an angle of 60 gives 45 / 90 / 3 = 1/6, and a near reversal gives 0,
    // which puts both handles on p1 and keeps the corner sharp.
    if (smoothness == 0) {
        const float theta = ZQUtils::subDegree(direction(p0, p1), direction(p2, p1));
        if (theta <= 15)
            smoothness = 0;
        else if (theta >= 135)
            smoothness = 1.0f / 3;
        else
            smoothness = (theta - 15) / 90 / 3;
    }
    const float c = distance(p0, p1);
    const float f = distance(p1, p2);
    // Shares the smoothness out by leg length, so the longer leg gets the longer handle: legs of
    // 30 and 10 with 1/3 give 1/4 and 1/12. If the three points coincide, k is 0 instead of a
    // division by zero.
    const float k = c + f > 0 ? smoothness * c / (c + f) : 0.0f;
    const eng::Point span(p0.x - p2.x, p0.y - p2.y);
    out[0] = eng::Point(p1.x + k * span.x, p1.y + k * span.y);
    out[1] = eng::Point(p1.x - (smoothness - k) * span.x, p1.y - (smoothness - k) * span.y);
}

// Draws a curve through the given points, one piece per gap. Every piece opens its own bracket, so
// the spacing carries over the joins only if the caller has an outer bracket or continuous line
// open.
void ZQPen::drawSmoothLine(const std::vector<eng::Point>& points, float smoothness) {
    const size_t n = points.size();
    if (n == 0) return;
    if (n == 1) {
        drawLine(points[0], points[0]);
        return;
    }
    if (n == 2) {
        drawLine(points[0], points[1]);
        return;
    }
    // Exact equality: a loop has to repeat its first point as its last.
    const bool closed = points.front() == points.back();
    if (!closed) {
        // handles[i] belongs to inner point i (1 … n − 2).
        std::vector<std::array<eng::Point, 2>> handles(n);
        for (size_t i = 1; i + 1 < n; ++i) computeControlPoint(points[i - 1], points[i], points[i + 1], handles[i].data(), smoothness);
        // An end point has a neighbour on one side only and so no handle; the first and last
        // pieces are quadratic. Three points give just these two pieces.
        drawQuadraticBezier(points[0], handles[1][0], points[1]);
        for (size_t i = 1; i + 2 < n; ++i) drawBezier(points[i], handles[i][1], handles[i + 1][0], points[i + 1]);
        drawQuadraticBezier(points[n - 2], handles[n - 2][1], points[n - 1]);
        return;
    }
    // A loop: every point has neighbours on both sides (the one before the first is the next-to-last).
    const size_t m = n - 1;  // distinct points
    std::vector<std::array<eng::Point, 2>> handles(m);
    for (size_t i = 0; i < m; ++i)
        computeControlPoint(points[(i + m - 1) % m], points[i], points[(i + 1) % m], handles[i].data(), smoothness);
    for (size_t i = 0; i < m; ++i) {
        const size_t j = (i + 1) % m;
        drawBezier(points[i], handles[i][1], handles[j][0], points[j]);
    }
}

// Takes over the brush file and the stamp's size, colour and opacity. Step, palette, blend mode
// and rotation settings are not copied.
ZQPen* ZQPen::clone() const {
    ZQPen* pen = ZQPen::create(m_brushFile);
    if (!pen) return nullptr;
    pen->setPenSize(getPenSize(0), 0);
    pen->setPenColor(getPenColor(0), 0);
    pen->setPenOpacity(getPenOpacity(0), 0);
    return pen;
}

// ===== Double pen ===================================================================================

ZQPenDouble* ZQPenDouble::create(const std::string& brushFile, uint8_t opacity, const std::string& secondBrushFile) {
    auto* pen = new ZQPenDouble();
    if (!pen->initWithFile(brushFile)) {
        delete pen;
        return nullptr;
    }
    pen->autorelease();
    ZQPen* second = ZQPen::create(secondBrushFile);
    if (!second) return nullptr;  // the pool drops the first pen
    pen->setPenOpacity(opacity, 0);
    pen->m_second = second;
    pen->addChild(second, 1);
    return pen;
}

// During a continuous line each half stamps into its own render, so the two can be composed
// separately.
void ZQPenDouble::setPenRender(eng::RenderTexture* first, eng::RenderTexture* second) {
    setDrawContinuousLineRender(first);
    m_second->setDrawContinuousLineRender(second);
}

void ZQPenDouble::setPenSize(float scale) {
    ZQPen::setPenSize(scale, 0);
    m_second->setPenSize(scale, 0);
}

void ZQPenDouble::beginDraw() {
    ZQPen::beginDraw();
    m_second->beginDraw();
}

void ZQPenDouble::endDraw() {
    ZQPen::endDraw();
    m_second->endDraw();
}

void ZQPenDouble::beginDrawContinuousLine() {
    ZQPen::beginDrawContinuousLine();
    m_second->beginDrawContinuousLine();
}

void ZQPenDouble::endDrawContinuousLine() {
    ZQPen::endDrawContinuousLine();
    m_second->endDrawContinuousLine();
}

// The first pen finishes its line before the second starts, so where both go into one render, the
// second's stamps land on top.
void ZQPenDouble::drawLine(const eng::Point& from, const eng::Point& to) {
    lineImpl(from, to);
    m_second->drawLine(from, to);
}

void ZQPenDouble::drawBezier(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, const eng::Point& p3) {
    bezierImpl(p0, p1, p2, p3);
    m_second->drawBezier(p0, p1, p2, p3);
}

void ZQPenDouble::drawQuadraticBezier(const eng::Point& p0, const eng::Point& control, const eng::Point& p2) {
    quadraticImpl(p0, control, p2);
    m_second->drawQuadraticBezier(p0, control, p2);
}

void ZQPenDouble::setDrawStep(int step) {
    ZQPen::setDrawStep(step);
    m_second->setDrawStep(step);
}

void ZQPenDouble::beginBatchMode() {
    ZQPen::beginBatchMode();
    m_second->beginBatchMode();
}

void ZQPenDouble::endBatchMode() {
    ZQPen::endBatchMode();
    m_second->endBatchMode();
}

ZQPen* ZQPenDouble::clone() const {
    ZQPenDouble* pen = ZQPenDouble::create(getPenImageFileName(), getPenOpacity(0), m_second->getPenImageFileName());
    if (!pen) return nullptr;
    // This sets both halves to the first pen's size. Colour and opacity are kept per half, so the
    // second's are copied separately below.
    pen->setPenSize(getPenSize(0));
    pen->setPenColor(getPenColor(0), 0);
    pen->m_second->setPenColor(m_second->getPenColor(0), 0);
    pen->m_second->setPenOpacity(m_second->getPenOpacity(0), 0);
    return pen;
}
