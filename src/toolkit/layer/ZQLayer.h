#pragma once
// ZQLayer: an engine layer with the toolkit touch model whose touch area, looks and state are those of
// its toolkit children, and which can clip its drawing to a rectangle.
//
// Group box. The layer's content rectangle in the world is the box around the world rectangles of its
// toolkit children (sprites and layers, layers by the same rule, recursively); with no toolkit child it
// is the layer's own content rectangle. So its touch area (without a custom touch rectangle) is the box
// around its toolkit children. The layer's own corner-frame pieces are left out.
//
// Passed to the toolkit children (plain engine children are skipped): opacity, colour, suffix swaps,
// fade-to, enabling (recursive), loading and unloading. Fades in and out go down `depth` levels.
//
// Clipping. With a clip area (in the layer's own space, or in its parent's), drawing is clipped to it
// through the engine's scissor stack, so nested clips intersect and an inner one gives the outer one
// back. While a screen capture is in progress (ZQUtils::s_isCaptureScreen) the rectangle computed when
// the layer was last drawn on screen is used again; a layer never drawn on screen draws unclipped then.
//
// Touches: a targeted delegate when clickAble or moveAble, a standard one when scaleAble or rotateAble,
// registered on entering the running scene and removed on leaving it.
#include <cstdint>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Layer.h"
#include "src/toolkit/base/ZQBase.h"

class ZQLayer : public eng::Layer,
                public eng::TargetedTouchDelegate,
                public eng::StandardTouchDelegate,
                public ZQBase {
public:
    static ZQLayer* create();
    bool init() override;

    // Adds the child's node and places the corner frame anew.
    virtual void addChild2(ZQBase* child);
    virtual void addChild2(ZQBase* child, int z);
    virtual void addChild2(ZQBase* child, int z, int tag);
    using eng::Layer::addChild;

    // --- clipping ------------------------------------------------------------------------------------
    // Turns clipping on.
    void setClipArea(const eng::Rect& rect, bool relativeToParent);
    const eng::Rect& getClipArea() const { return m_clipArea; }
    bool isClipAreaRelativeToParent() const { return m_clipRelativeToParent; }
    void setClipEnabled(bool on) { m_clipEnabled = on; }
    bool isClipAreaEnabled() const { return m_clipEnabled; }
    // The scissor rectangle computed when the layer was last drawn on screen (framebuffer pixels), and
    // whether there is one.
    const eng::Rect& getScissorRect() const { return m_scissorRect; }
    bool hasScissorRect() const { return m_hasScissorRect; }
    void visit() override;

    // --- the group --------------------------------------------------------------------------------------
    // Shows the layer and loads every toolkit child.
    void loadSpriteTexture(bool async) override;
    // Hides the layer and unloads every toolkit child.
    void unloadSpriteTexture() override;
    void spriteTexture(bool load, bool async);

    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectNotTransform() override;

    void setOpacity2(uint8_t opacity) override;
    void setColor2(const eng::Color3B& color) override;
    // The first toolkit child's, or white.
    eng::Color3B getColor2() override;
    void runActionFadeIn(float duration, float delay, bool evenIfHidden, int depth, bool stopFirst) override;
    void runActionFadeOut(float duration, float delay, bool hideAtEnd, int depth, bool stopFirst) override;
    void runActionFadeTo(float duration, uint8_t opacity, float delay, bool stopFirst) override;
    void setEnabled(bool enabled, bool recursive) override;
    void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) override;

    // A new layer of the same content size and anchor placement, properties copied, every toolkit child
    // cloned; with deep, plain engine sprite children are copied too.
    ZQBase* clone(bool withCallbacks, bool deep) override;

    int getZQInstanceType() const override { return kInstanceLayer; }
    eng::Node* nodeInstance() override { return this; }

    // --- touches -----------------------------------------------------------------------------------------
    void addTouchDelegate() override;
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    void onTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void onTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void onTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    void onTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) override;

protected:
    // A new, not yet initialised object of the layer's own class, for clone().
    virtual ZQLayer* allocateSame() const { return new ZQLayer(); }
    // The ZQBase of a toolkit child the group passes things to, else null (the layer's corner-frame
    // pieces are left out).
    static ZQBase* groupMember(eng::Node* child);
    static bool isOwnFramePiece(eng::Node* child);
    void removeTouchDelegate();

private:
    eng::Rect m_clipArea;
    bool m_clipRelativeToParent = false;
    bool m_clipEnabled = false;
    eng::Rect m_scissorRect;
    bool m_hasScissorRect = false;
};
