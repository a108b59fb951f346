#pragma once
// ZQCanvas: a finger-painting surface. A layer that owns a render texture (the picture, canvas-sized,
// centred on the canvas) into which a pen (ZQPen) stamps strokes, from touches or from calls.
//
// Modes of a touch stroke: plain (straight into the picture), temporary (into a hidden-when-idle
// temporary render that is dropped at touch end), smooth (points are recorded; at touch end the stroke
// is redrawn as a curve through its key points) and tap-only (one dot per touch). A double pen draws
// its two halves into two renders that are composed into the temporary render while the finger moves.
//
// Undo keeps whole snapshots of the picture, taken at every touch start, at most `limit` of them; one
// undo removes one stroke. A shared stack (ZQCanvasUndoStack) lets several canvases of one size take
// turns on one history; a snapshot the picture cannot take (another size) is dropped with a log line.
//
// Calls that draw (drawLine, drawPoint, drawBezier, drawSmoothLine, beginBatch/endBatch) must sit
// between beginDraw and endDraw. Game thread only.
#include <functional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/TouchDelegate.h"
#include "engine/render/Image.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

class ZQPen;

// Snapshots of a picture, oldest first; may be shared by canvases of one size.
class ZQCanvasUndoStack : public eng::Ref {
public:
    static ZQCanvasUndoStack* create();
    std::vector<eng::RefPtr<eng::Image>> images;
};

class ZQCanvas : public eng::Layer, public eng::TargetedTouchDelegate {
public:
    // What the undo-changed callback reports.
    enum UndoKind { kUndoCleared = 0, kUndoPushed = 1, kUndoUndone = 2, kUndoPushedDroppingOldest = 3 };

    using TouchCallback = std::function<void(eng::Node*, eng::Touch*)>;
    using UndoCallback = std::function<void(eng::Node*, int)>;

    static ZQCanvas* create();
    ~ZQCanvas() override;
    bool init() override;

    // ===== Size and picture ==========================================================================
    // Keeps the picture, centred in the new render; the temporary render starts empty. A size under one pixel leaves the canvas without a picture (log line).
    void setCanvasSize(int width, int height);
    eng::Size getCanvasSize() const;
    eng::RenderTexture* getRender() const { return m_main.get(); }
    eng::Sprite* getCanvasSprite() const;
    // A new upright image of the picture; the caller releases it. Null without a picture.
    eng::Image* getCanvasImageNew();
    // Channels 0 … 1.
    void clear(float r, float g, float b, float a);
    void clearWithRandomColor();
    void setRandomCanvasColorArray(const eng::Color3B* colours, int count);
    void releaseRandomCanvasColorArray();
    void cloneTo(ZQCanvas* other);
    // Places the sprite at the point (canvas space) and renders it once into the picture.
    void drawSprite(eng::Sprite* sprite, const eng::Point& point);
    // Begin and end drawing into the picture so the caller can render nodes into it. The flag of
    // endRenderVisit says whether the picture's filtering is set to anti-aliased again afterwards;
    // endRenderVisit also closes a bracket of beginDrawWithClear on the picture.
    void beginRenderVisit();
    void endRenderVisit(bool antiAlias);

    // ===== Pen =======================================================================================
    void setPen(ZQPen* pen);
    ZQPen* getPen() const { return m_pen; }

    // ===== Drawing by call ===========================================================================
    void beginDraw();
    void beginDrawWithClear(float r, float g, float b, float a);
    void endDraw();
    void drawLine(const eng::Point& from, const eng::Point& to);
    void drawPoint(const eng::Point& p);
    void drawBezier(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, const eng::Point& p3);
    void drawSmoothLine(const std::vector<eng::Point>& points, float smoothness);
    // intoPicture false (or temporary, smooth or a double pen) routes the line through the temporary
    // render.
    void beginContinuousLine(bool intoPicture);
    void endContinuousLine(bool commit);
    void beginBatch();
    void endBatch();

    // ===== Touch drawing =============================================================================
    void setTouchDrawEnabled(bool enabled, bool temporary = false, bool smooth = false, bool tapOnly = false);
    bool isTouchDrawEnabled() const { return m_touchEnabled; }
    void setTouchDrawOutside(bool outside) { m_drawOutside = outside; }
    void setTouchDrawOffset(const eng::Point& offset) { m_touchOffset = offset; }
    const eng::Point& getTouchDrawOffset() const { return m_touchOffset; }
    void setTouchDrawFlipY(bool flip) { m_flipY = flip; }
    bool isTouchDrawFlipY() const { return m_flipY; }
    void setCustomizeTouchRect(const eng::Rect& rect) { m_touchRect = rect; }
    const eng::Rect& getTouchRect() const { return m_touchRect; }
    void setTouchDrawPriority(int priority);
    int getTouchDrawPriority() const { return m_priority; }
    const std::vector<eng::Point>& getTouchDrawPoints() const { return m_touchPoints; }
    const std::vector<eng::Point>& getTouchDrawSmoothPoints() const { return m_smoothPoints; }
    bool isTouchDrawing() const { return m_drawing; }
    bool swallowsTouches = true;

    // The key points of a smooth stroke: where its direction turns.
    static void computeBezierCurveKeyPoint(const std::vector<eng::Point>& points, std::vector<eng::Point>& keys);

    // ===== Callbacks =================================================================================
    template <class T>
    void setOnTouchDrawBegan(T* target, void (T::*fn)(eng::Node*, eng::Touch*)) { m_onBegan = bind(target, fn); }
    template <class T>
    void setOnTouchDrawBeganAfter(T* target, void (T::*fn)(eng::Node*, eng::Touch*)) { m_onBeganAfter = bind(target, fn); }
    template <class T>
    void setOnTouchDrawing(T* target, void (T::*fn)(eng::Node*, eng::Touch*)) { m_onDrawing = bind(target, fn); }
    template <class T>
    void setOnTouchDrawEnd(T* target, void (T::*fn)(eng::Node*, eng::Touch*)) { m_onEnd = bind(target, fn); }
    template <class T>
    void setOnUndoChanged(T* target, void (T::*fn)(eng::Node*, int)) {
        m_onUndoChanged = target && fn ? UndoCallback([target, fn](eng::Node* n, int k) { (target->*fn)(n, k); })
                                       : UndoCallback();
    }
    // The same with plain functions (tests, lambdas).
    void setOnTouchDrawBegan(TouchCallback f) { m_onBegan = std::move(f); }
    void setOnTouchDrawBeganAfter(TouchCallback f) { m_onBeganAfter = std::move(f); }
    void setOnTouchDrawing(TouchCallback f) { m_onDrawing = std::move(f); }
    void setOnTouchDrawEnd(TouchCallback f) { m_onEnd = std::move(f); }
    void setOnUndoChanged(UndoCallback f) { m_onUndoChanged = std::move(f); }

    // ===== Undo ======================================================================================
    // shared: a stack to use instead of the canvas's own (retained).
    void enableUndo(bool enable, unsigned limit, ZQCanvasUndoStack* shared = nullptr);
    bool isEnableUndo() const { return m_undo != nullptr; }
    bool isUndoAble() const { return m_undo && !m_undo->images.empty(); }
    size_t getUndoCount() const { return m_undo ? m_undo->images.size() : 0; }
    void pushUndo();
    bool undo();
    void clearUndo(bool notify);
    void releaseUndoTextures();
    virtual void doEventUndoChanged(int kind);

    // ===== Touches ===================================================================================
    void onEnter() override;
    void onExit() override;
    // Not claimed while the canvas or an ancestor is hidden.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // Ends the stroke as a touch end does, so the canvas never stays mid-stroke.
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    eng::RenderTexture* getTemporaryRender() const { return m_temp.get(); }

protected:
    ZQCanvas() = default;

private:
    enum class Target { None, PenRenders, Temporary, Main };

    template <class T>
    static TouchCallback bind(T* target, void (T::*fn)(eng::Node*, eng::Touch*)) {
        if (!target || !fn) return {};
        return [target, fn](eng::Node* n, eng::Touch* t) { (target->*fn)(n, t); };
    }
    eng::RenderTexture* makeRender(int z);
    void ensureTemporary();
    // Draws a render's texture into another render (upright, centred).
    static void renderInto(eng::RenderTexture* from, eng::RenderTexture* into, bool clearFirst);
    eng::Point touchPosition(eng::Touch* touch) const;
    bool isDoublePenLine() const;
    void finishTouch(eng::Touch* touch);

    int m_width = 0;
    int m_height = 0;
    eng::RefPtr<eng::RenderTexture> m_main;
    eng::RefPtr<eng::RenderTexture> m_temp;
    eng::RefPtr<eng::RenderTexture> m_penA;
    eng::RefPtr<eng::RenderTexture> m_penB;
    ZQPen* m_pen = nullptr;  // a child
    Target m_target = Target::None;
    eng::Point m_lastPoint;

    bool m_touchEnabled = false;
    bool m_drawing = false;
    bool m_temporaryMode = false;
    bool m_smoothMode = false;
    bool m_tapOnly = false;
    bool m_flipY = false;
    eng::Rect m_touchRect;
    eng::Point m_touchOffset;
    bool m_drawOutside = false;
    int m_priority = 0;
    bool m_registered = false;

    std::vector<eng::Color3B> m_randomColours;
    TouchCallback m_onBegan, m_onBeganAfter, m_onDrawing, m_onEnd;
    UndoCallback m_onUndoChanged;

    eng::RefPtr<ZQCanvasUndoStack> m_undo;
    unsigned m_undoLimit = 0;

    std::vector<eng::Point> m_touchPoints;
    std::vector<eng::Point> m_smoothPoints;
};
