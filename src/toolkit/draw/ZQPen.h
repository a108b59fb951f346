#pragma once
// ZQPen: turns lines and curves into evenly spaced stamps of a brush picture, drawn into whatever
// render texture is begun (normally a ZQCanvas's). ZQPenDouble draws every stroke again with a second
// brush, so a stroke can have a body and a rim.
//
// Stamps. Every stroke is cut into straight segments; stamps sit `drawStep` points apart along the
// whole stroke, because a segment starts from the last stamp rather than from its own start. A draw
// bracket (beginDraw/endDraw) or a continuous line resets that state when it opens at depth 0: the next
// segment then starts with a stamp at its own start. Outside a continuous line every drawLine and
// curve opens its own bracket.
//
// Per stamp the pen may take a random palette colour, the next colour of a smooth palette cycle, a
// random rotation within (−range, range] or the stroke's direction (auto rotate). In batch mode up to
// 100 stamps are collected in a sprite batch node and rendered together.
//
// Random draws come from eng::Random, so a seeded run repeats. Game thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

class ZQPen : public eng::Node {
public:
    static constexpr int kBatchCapacity = 100;

    // Null (and a log line) when the brush picture cannot be loaded.
    static ZQPen* create(const std::string& brushFile);
    ~ZQPen() override;

    const std::string& getPenImageFileName() const { return m_brushFile; }

    // ===== Appearance ================================================================================
    // Index 0 is the stamp sprite; another index is the batch node's child of that number (batch mode).
    virtual void setPenSize(float scale, int index);
    virtual float getPenSize(int index) const;
    // Both pens of a double pen; the stamp sprite of a plain one.
    virtual void setPenSize(float scale) { setPenSize(scale, 0); }
    virtual float getPenSize() const { return getPenSize(0); }
    void setPenColor(const eng::Color3B& colour, int index = 0);
    eng::Color3B getPenColor(int index = 0) const;
    void setPenOpacity(uint8_t opacity, int index = 0);
    uint8_t getPenOpacity(int index = 0) const;
    void setPenRotate(float degrees, int index = 0);
    void setRandomPenRotate(bool on, int range);
    void setPenAutoRotate(bool on) { m_autoRotate = on; }
    bool isPenAutoRotate() const { return m_autoRotate; }
    void setPenBlendMode(const eng::BlendFunc& blend);
    // Eraser: (ZERO, ONE_MINUS_SRC_ALPHA) removes coverage where the brush is opaque; off: (ONE,
    // ONE_MINUS_SRC_ALPHA).
    void setPenEraserMode(bool eraser);
    void setAntiAliasTexParameters();
    // The larger of the stamp's scaled width and height.
    float getPenTextureSize() const;

    // ===== Colours ===================================================================================
    void setPenColorArray(const eng::Color3B* colours, int count);
    void setPenColorArray(const std::vector<eng::Color3B>& colours) {
        setPenColorArray(colours.data(), static_cast<int>(colours.size()));
    }
    void releasePenColorArray();
    void setRandomPenColorEveryPoint(bool on) { m_randomColourPerStamp = on; }
    bool isRandomPenColorEveryPoint() const { return m_randomColourPerStamp; }
    // steps: colours between two palette entries; below 1 counts as 1.
    void setSmoothPenColorEveryPoint(bool on, int steps = 1);
    bool isSmoothPenColorEveryPoint() const { return m_smoothColourPerStamp; }
    virtual void randomPenColor(int index = 0);
    // Without a palette these three do nothing.
    void randomSmoothPenColor();
    void nextSmoothPenColor(int index = 0);
    void setSmoothPenColor(int colourIndex, int step);
    int getSmoothColorIndex() const { return m_colourIndex; }
    int getSmoothColorStep() const { return m_colourStep; }
    virtual void backupPenColor();
    virtual void restorePenColor();

    // ===== Drawing ===================================================================================
    virtual void beginDraw();
    virtual void endDraw();
    virtual void beginDrawContinuousLine();
    virtual void endDrawContinuousLine();
    bool isDrawContinuousLine() const { return m_continuous; }
    // The render this pen begins and ends itself during a continuous line (a double pen's halves).
    void setDrawContinuousLineRender(eng::RenderTexture* render);
    eng::RenderTexture* getDrawContinuousLineRender() const { return m_lineRender.get(); }

    virtual void drawLine(const eng::Point& from, const eng::Point& to);
    void drawPoint(const eng::Point& p) { drawLine(p, p); }
    virtual void drawBezier(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, const eng::Point& p3);
    virtual void drawQuadraticBezier(const eng::Point& p0, const eng::Point& control, const eng::Point& p2);
    // Through the points: open paths by quadratics at both ends and cubics between; closed paths (first
    // = last) by cubics all round. smoothness 0 picks the handle length from each corner's angle.
    virtual void drawSmoothLine(const std::vector<eng::Point>& points, float smoothness);
    // out[0] is the incoming handle at p1, out[1] the outgoing one.
    static void computeControlPoint(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2,
                                    eng::Point out[2], float smoothness);

    // Below 1 keeps the old step.
    virtual void setDrawStep(int step);
    int getDrawStep() const { return m_step; }

    virtual void beginBatchMode();
    virtual void endBatchMode();
    bool isBatchMode() const { return m_batchMode; }

    virtual bool isDoublePen() const { return false; }
    // A new pen (autoreleased) of the same brush, size, colour and opacity.
    virtual ZQPen* clone() const;

    // Sees every stamp as it is placed: position, rotation (degrees) and colour.
    using StampObserver = std::function<void(const eng::Point&, float, const eng::Color3B&)>;
    void setStampObserver(StampObserver observer) { m_observer = std::move(observer); }

    eng::Sprite* getStampSprite() const { return m_stamp.get(); }
    eng::SpriteBatchNode* getBatchNode() const { return m_batch.get(); }

protected:
    ZQPen() = default;
    bool initWithFile(const std::string& brushFile);

    // The drawing itself, without what a double pen adds for its second pen.
    void lineImpl(const eng::Point& from, const eng::Point& to);
    void bezierImpl(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, const eng::Point& p3);
    void quadraticImpl(const eng::Point& p0, const eng::Point& control, const eng::Point& p2);

private:
    class LineRenderScope;

    void openStep();
    void closeStep();
    // One straight segment; false when it placed nothing.
    bool segment(const eng::Point& a, const eng::Point& b);
    void stamp(const eng::Point& p, const eng::Point& from, const eng::Point& to);
    void renderBatch();
    eng::Sprite* spriteAt(int index) const;
    void applySmoothColour(int index);

    std::string m_brushFile;
    eng::RefPtr<eng::SpriteBatchNode> m_batch;
    eng::RefPtr<eng::Sprite> m_stamp;
    std::vector<eng::RefPtr<eng::Sprite>> m_batchSprites;
    int m_batchIndex = 0;
    bool m_batchMode = false;

    eng::Point m_lastPoint;
    bool m_firstPending = false;
    int m_depth = 0;
    int m_step = 1;

    std::vector<eng::Color3B> m_palette;
    bool m_randomColourPerStamp = false;
    bool m_smoothColourPerStamp = false;
    int m_smoothSteps = 1;
    int m_colourIndex = 0;
    int m_colourStep = 0;
    eng::Color3B m_backupColour = eng::Color3B::white();
    int m_backupIndex = 0;
    int m_backupStep = 0;

    bool m_continuous = false;
    eng::RefPtr<eng::RenderTexture> m_lineRender;
    bool m_randomRotate = false;
    int m_rotateRange = 0;
    bool m_autoRotate = false;
    bool m_rotateFirst = false;

    StampObserver m_observer;
};

// A pen with a second pen inside (child, z-order 1) that draws every stroke again with its own brush.
// Strokes, step, size and batch mode go to both pens; colour and opacity calls to the first only.
class ZQPenDouble : public ZQPen {
public:
    static ZQPenDouble* create(const std::string& brushFile, uint8_t opacity, const std::string& secondBrushFile);

    bool isDoublePen() const override { return true; }
    ZQPen* getSecondPen() const { return m_second.get(); }
    // The two halves draw into their own renders during a continuous line (the canvas composes them).
    void setPenRender(eng::RenderTexture* first, eng::RenderTexture* second);

    using ZQPen::getPenSize;
    using ZQPen::setPenSize;
    void setPenSize(float scale) override;
    float getPenSize() const override { return ZQPen::getPenSize(0); }

    void beginDraw() override;
    void endDraw() override;
    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const eng::Point& from, const eng::Point& to) override;
    void drawBezier(const eng::Point& p0, const eng::Point& p1, const eng::Point& p2, const eng::Point& p3) override;
    void drawQuadraticBezier(const eng::Point& p0, const eng::Point& control, const eng::Point& p2) override;
    void setDrawStep(int step) override;
    void beginBatchMode() override;
    void endBatchMode() override;
    ZQPen* clone() const override;

private:
    ZQPenDouble() = default;
    eng::RefPtr<ZQPen> m_second;
};
