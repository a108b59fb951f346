#pragma once
// ZQSprite: an engine sprite with the toolkit touch model (ZQBase), a remembered picture file,
// lazy and background loading, picture swaps by file-name suffix, fades and cloning.
//
// Loading. A sprite is loaded (its real picture is in place) or lazy (it shows the placeholder
// "base/none.png" and keeps its file name). loadSpriteTexture(true) asks the texture cache for the
// picture in the background; the sprite counts as loaded at once and is retained until the answer
// comes. An answer only applies when it answers the sprite's latest load and the sprite is still
// loaded, so a load overtaken by an unload or another load never puts an old picture back. A picture
// that cannot be loaded leaves the placeholder and the sprite not loaded, with a log line.
//
// Opacity and colour given through setOpacity2 / setColor2 are remembered and shown only while
// loaded: a lazy sprite gets them when its picture arrives.
//
// Suffix swaps (press, selection, disabled looks): "a/b.png" + "_selected" shows "a/b_selected.png";
// removing the suffix shows "a/b.png" again. The suffix "|" means "extra is a whole file name" on
// adding, and "the normal file name" (setNormalFileName) on removing. A swap to a picture that does
// not exist keeps the current one (log line).
//
// Touches. On entering the running scene the sprite registers a targeted delegate (when clickAble or
// moveAble) and a standard one (when scaleAble or rotateAble), from the flags as they are then; it
// removes whatever it registered when it leaves.
#include <cstdint>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/input/TouchDelegate.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "src/toolkit/base/ZQBase.h"

class ZQSprite : public eng::Sprite,
                 public eng::TargetedTouchDelegate,
                 public eng::StandardTouchDelegate,
                 public ZQBase {
public:
    // The stand-in picture of a sprite that is not loaded.
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // A sprite without picture.
    static ZQSprite* create();
    // A sprite showing the file, its name remembered. A missing picture gives a sprite showing the
    // placeholder, not loaded, with the name remembered (and a log line), never null.
    static ZQSprite* create(const std::string& file);
    static ZQSprite* spriteWithFile(const std::string& file) { return create(file); }
    // Null for a null frame.
    static ZQSprite* createWithSpriteFrame(eng::SpriteFrame* frame);
    // The frame of that name from the frame cache (name remembered, from frame); null when the cache
    // has no such frame.
    static ZQSprite* createWithSpriteFrameName(const std::string& name);
    // create() marked from frame, for a frame name given later (setSpriteFileName).
    static ZQSprite* createWithSpriteFrame();
    // A lazy sprite: the placeholder, the file remembered, not loaded.
    static ZQSprite* spriteWithoutLoad(const std::string& file);

    ZQSprite();
    ~ZQSprite() override;

    // --- the engine's initialisers (remember the name, set loaded, place the corner frame) ---------
    bool init() override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const eng::Rect& rect) override;
    bool initWithTexture(eng::Texture2D* texture) override;
    bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect) override;
    bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) override;
    bool initWithSpriteFrame(eng::SpriteFrame* frame) override;

    // --- picture file and loading ----------------------------------------------------------------------
    const std::string& getSpriteFileName() const { return m_spriteFileName; }
    void setSpriteFileName(const std::string& file) { m_spriteFileName = file; }
    bool isSpriteLoaded() const { return m_loaded; }
    bool isFromFrame() const { return m_fromFrame; }
    void setFromFrame(bool fromFrame) { m_fromFrame = fromFrame; }
    // Shows the placeholder; loaded = false.
    virtual void loadLazySpriteTexture();
    void loadSpriteTexture(bool async) override;
    // Remembers the file, then loads it.
    virtual void loadSpriteTexture(const std::string& file, bool async);
    void unloadSpriteTexture() override;
    // Shows the texture (keeping the anchor point) with the wanted opacity and colour; a null texture
    // leaves the placeholder and the sprite not loaded.
    virtual void asyncLoadCallback(eng::Texture2D* texture);
    // Whether a background load of this sprite still waits for its answer (answers to overtaken loads
    // count until they arrive).
    bool isLoadPending() const { return m_pendingLoads > 0; }

    void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) override;

    // --- looks -------------------------------------------------------------------------------------------
    void setOpacity2(uint8_t opacity) override;
    void setColor2(const eng::Color3B& color) override;
    eng::Color3B getColor2() override { return m_wantedColor; }
    uint8_t getOpacity2() const { return m_wantedOpacity; }

    // Content size × scale.
    eng::Size getContentScaleSize() override;
    // (0, 0, w, h) through the node-to-world transform.
    eng::Rect getContentRectInWorld() override;
    // (0, 0, w, h).
    eng::Rect getContentRectNotTransform() override;

    // Nothing happens while the picture is not loaded. The int argument is not used by sprites.
    void runActionFadeIn(float duration, float delay, bool evenIfHidden, int depth, bool stopFirst) override;
    void runActionFadeOut(float duration, float delay, bool hideAtEnd, int depth, bool stopFirst) override;
    void runActionFadeTo(float duration, uint8_t opacity, float delay, bool stopFirst) override;

    // Stores the flag, swaps the disabled look when one is set, and with recursive passes it to every
    // toolkit child.
    void setEnabled(bool enabled, bool recursive) override;

    // A new sprite of the same picture and loading state, properties copied (ZQBase::copyProperties),
    // with the opacity, wanted colour and blend function. The bool is not used by sprites.
    ZQBase* clone(bool withCallbacks, bool deep) override;

    int getZQInstanceType() const override { return kInstanceSprite; }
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
    // The creation forms as initialisers, for subclasses' create functions.
    bool initWithFileOrPlaceholder(const std::string& file);
    bool initWithoutLoad(const std::string& file);
    bool initWithSpriteFrameName(const std::string& name);
    // A new, not yet initialised object of the sprite's own class (clone() initialises it like this
    // one and autoreleases it). Subclasses override it.
    virtual ZQSprite* allocateSame() const { return new ZQSprite(); }
    // clone() without the properties: the same class, picture and loading state.
    ZQSprite* newEmptyClone() const;
    // Re-initialises from the remembered file or frame, keeping the anchor point; false (and nothing
    // changed) when the picture is missing.
    bool reinitFromFileName();
    void applyWantedLooks();
    // The last step of a fade in: back to the wanted opacity.
    void applyWantedOpacityStep();
    void removeTouchDelegate();

private:
    // Whether a swap target exists (file or frame), with a log line when not.
    bool swapTargetExists(const std::string& name, const char* who) const;
    void answerLoad(eng::Texture2D* texture, uint64_t generation);
    void showPlaceholder();

    std::string m_spriteFileName;
    bool m_loaded = true;
    bool m_fromFrame = false;
    uint8_t m_wantedOpacity = 255;
    eng::Color3B m_wantedColor = eng::Color3B::white();
    // Every load and unload starts a new generation; an answer for an older one is dropped.
    uint64_t m_loadGeneration = 0;
    int m_pendingLoads = 0;
};
