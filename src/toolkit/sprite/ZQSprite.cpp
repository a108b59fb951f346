/*
 * Builds toolkit sprites and moves their picture between placeholder and real file or frame. The
 * create functions go through make() and one of the initialisers, which fill in the name, the
 * loaded flag and the from-frame flag that all later loading reads. A load takes a new generation
 * number, fetches the texture at once or in the background, and ends in answerLoad(), which drops
 * stale answers before asyncLoadCallback() shows the picture. Suffix swaps and the disabled look
 * only work out another name and hand it to the same loader. Fades act on the shown opacity and
 * leave the remembered one alone, so a reload or a fade in can return to it.
 */
#include "src/toolkit/sprite/ZQSprite.h"

#include <string>
#include <vector>

#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kTag = "ZQUtils";

// The name is passed as an argument and not as part of the format, so a percent sign in a file
// name prints as it stands. The joined string is a temporary that lives until the log call
// returns, which keeps its c_str() valid.
void logName(const char* who, const char* what, const std::string& name) {
    eng::log(kTag, "%s: %s", who, (std::string(what) + " " + name).c_str());
}


// The picture, or null (with one log line of ours) when the file is not there.
eng::Texture2D* pictureFor(const std::string& file, const char* who) {
    // The file is looked for before the cache is asked, so an empty or missing name never reaches
    // addImage(). A null from addImage() itself is passed on, and callers have to test for it.
    if (file.empty() || !ZQUtils::fileExists(file.c_str())) {
        logName(who, "no picture", file);
        return nullptr;
    }
    return eng::TextureCache::getInstance()->addImage(file);
}

// Owns the raw object until its initialiser has succeeded. A failed one is deleted directly, as it
// has not been autoreleased yet; a finished one goes to the autorelease pool, so a caller who
// wants to keep it must retain it or give it a parent.
template <class S, class Init>
S* make(S* sprite, Init&& initialise) {
    if (!initialise(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

// ----- creation --------------------------------------------------------------------------------------

ZQSprite* ZQSprite::create() {
    return make(new ZQSprite(), [](ZQSprite* s) { return s->init(); });
}

ZQSprite* ZQSprite::create(const std::string& file) {
    return make(new ZQSprite(), [&](ZQSprite* s) { return s->initWithFileOrPlaceholder(file); });
}

ZQSprite* ZQSprite::createWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!frame) {
        eng::log(kTag, "%s: %s", "createWithSpriteFrame", "no frame");
        return nullptr;
    }
    return make(new ZQSprite(), [&](ZQSprite* s) { return s->initWithSpriteFrame(frame); });
}

// Unlike the file route there is no placeholder to fall back on: an unknown frame name makes the
// initialiser fail, and make() turns that into null.
ZQSprite* ZQSprite::createWithSpriteFrameName(const std::string& name) {
    return make(new ZQSprite(), [&](ZQSprite* s) { return s->initWithSpriteFrameName(name); });
}

ZQSprite* ZQSprite::createWithSpriteFrame() {
    return make(new ZQSprite(), [](ZQSprite* s) {
        if (!s->init()) return false;
        s->m_fromFrame = true;
        return true;
    });
}

ZQSprite* ZQSprite::spriteWithoutLoad(const std::string& file) {
    return make(new ZQSprite(), [&](ZQSprite* s) { return s->initWithoutLoad(file); });
}

// initWithFile() stores its fields only after success, so the second attempt starts from an object
// whose name and flags are still untouched.
bool ZQSprite::initWithFileOrPlaceholder(const std::string& file) {
    if (initWithFile(file)) return true;
    // A missing picture still gives a sprite, so no caller trips on null: the placeholder, not loaded,
    // the name kept for a later load.
    return initWithoutLoad(file);
}

bool ZQSprite::initWithoutLoad(const std::string& file) {
    if (!init()) return false;
    m_spriteFileName = file;
    m_fromFrame = false;
    // Also clears m_loaded, which is true in a new object; without that, a later
    // loadSpriteTexture() would return at its first line.
    showPlaceholder();
    return true;
}

bool ZQSprite::initWithSpriteFrameName(const std::string& name) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->findSpriteFrame(name);
    if (!frame) {
        logName("createWithSpriteFrameName", "no frame", name);
        return false;
    }
    if (!initWithSpriteFrame(frame)) return false;
    // Stored after initWithSpriteFrame(), which sets the flags but knows only the frame object.
    // The name is what reinitFromFileName() and newEmptyClone() use to find the frame again.
    m_spriteFileName = name;
    return true;
}

ZQSprite::ZQSprite() = default;

ZQSprite::~ZQSprite() = default;

// ----- initialisers ------------------------------------------------------------------------------------

bool ZQSprite::init() { return eng::Sprite::init(); }

// The texture is fetched before the engine initialiser runs, so a missing file leaves the current
// picture, name and flags as they were. reinitFromFileName() relies on this when it reports
// failure.
bool ZQSprite::initWithFile(const std::string& file) {
    eng::Texture2D* texture = pictureFor(file, "initWithFile");
    if (!texture || !eng::Sprite::initWithTexture(texture)) return false;
    m_spriteFileName = file;
    m_loaded = true;
    m_fromFrame = false;
    resetSelectedFramePos();
    return true;
}

bool ZQSprite::initWithFile(const std::string& file, const eng::Rect& rect) {
    eng::Texture2D* texture = pictureFor(file, "initWithFile");
    if (!texture || !eng::Sprite::initWithTexture(texture, rect)) return false;
    m_spriteFileName = file;
    m_loaded = true;
    m_fromFrame = false;
    resetSelectedFramePos();
    return true;
}

bool ZQSprite::initWithTexture(eng::Texture2D* texture) { return eng::Sprite::initWithTexture(texture); }

// Overriding one overload hides the inherited ones of the same name in C++, so the shorter forms
// are repeated here and simply passed on.
bool ZQSprite::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect) {
    return eng::Sprite::initWithTexture(texture, rect);
}

bool ZQSprite::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) {
    // Every initialiser ends here: the corner frame follows the new content size.
    if (!eng::Sprite::initWithTexture(texture, rect, rotated)) return false;
    resetSelectedFramePos();
    return true;
}

// Leaves m_spriteFileName alone. A sprite made straight from a frame object therefore has an empty
// name, a case newEmptyClone() handles separately.
bool ZQSprite::initWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!eng::Sprite::initWithSpriteFrame(frame)) return false;
    m_loaded = true;
    m_fromFrame = true;
    return true;
}

// ----- loading ------------------------------------------------------------------------------------------

void ZQSprite::showPlaceholder() {
    // Calls the engine's initialisers directly, because initWithFile() would write the
    // placeholder's name over the remembered file and mark the sprite loaded. If even the
    // placeholder is missing, the sprite gets a null texture and an empty rectangle.
    eng::Texture2D* none = eng::TextureCache::getInstance()->addImage(kPlaceholderFile);
    if (none)
        eng::Sprite::initWithTexture(none);
    else
        eng::Sprite::initWithTexture(nullptr, eng::Rect(), false);
    m_loaded = false;
}

void ZQSprite::loadLazySpriteTexture() { showPlaceholder(); }

void ZQSprite::applyWantedLooks() {
    eng::Sprite::setOpacity(m_wantedOpacity);
    eng::Sprite::setColor(m_wantedColor);
}

// m_fromFrame decides whether the remembered name is looked up in the frame cache or on disk. The
// anchor is read first and written back after the initialiser, so a caller's anchor outlives the
// new picture.
bool ZQSprite::reinitFromFileName() {
    const eng::Point anchor = getAnchorPoint();
    bool ok = false;
    if (m_fromFrame) {
        eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->findSpriteFrame(m_spriteFileName);
        if (frame) {
            ok = initWithSpriteFrame(frame);
        } else {
            logName("loadSpriteTexture", "no frame", m_spriteFileName);
        }
    } else {
        ok = initWithFile(m_spriteFileName);
    }
    if (!ok) return false;
    setAnchorPoint(anchor);
    applyWantedLooks();
    return true;
}

// The flag goes up before the picture is there, so a second call during a background load does
// nothing. Example for the numbers: a load takes 1, an unload moves on to 2, the next load takes
// 3; the answer carrying 1 is then dropped and the one carrying 3 is shown.
void ZQSprite::loadSpriteTexture(bool async) {
    if (m_loaded) return;
    m_loaded = true;
    const uint64_t generation = ++m_loadGeneration;
    // Frames come from the cache at once, whatever async says. When the frame is missing the flag
    // is taken back, so the load can be tried again later.
    if (m_fromFrame) {
        if (!reinitFromFileName()) m_loaded = false;
        return;
    }
    if (!async) {
        answerLoad(pictureFor(m_spriteFileName, "loadSpriteTexture"), generation);
        return;
    }
    // The request holds the sprite, so an answer never reaches a freed one.
    ++m_pendingLoads;
    eng::RefPtr<ZQSprite> self(this);
    // The count went up before the request, so it is right even if the callback runs inside this
    // call. It goes down before answerLoad() makes its checks; otherwise a dropped answer would
    // leave isLoadPending() true for good.
    eng::TextureCache::getInstance()->addImageAsync(m_spriteFileName, [self, generation](eng::Texture2D* texture) {
        --self->m_pendingLoads;
        self->answerLoad(texture, generation);
    });
}

// Both tests are needed: the generation catches unloads and newer loads, while m_loaded catches a
// direct loadLazySpriteTexture(), which clears the flag without touching the generation.
void ZQSprite::answerLoad(eng::Texture2D* texture, uint64_t generation) {
    // Overtaken by an unload or a newer load: the answer is stale.
    if (generation != m_loadGeneration || !m_loaded) return;
    asyncLoadCallback(texture);
}

// Success does not set m_loaded, since loadSpriteTexture() did so before asking. A null texture
// clears it through showPlaceholder(), which lets a later load try again.
void ZQSprite::asyncLoadCallback(eng::Texture2D* texture) {
    if (!texture) {
        // Whoever failed to load it has said so (the texture cache, or the synchronous look-up).
        const eng::Point anchor = getAnchorPoint();
        showPlaceholder();
        setAnchorPoint(anchor);
        return;
    }
    const eng::Point anchor = getAnchorPoint();
    eng::Sprite::initWithTexture(texture);
    setAnchorPoint(anchor);
    applyWantedLooks();
}

void ZQSprite::loadSpriteTexture(const std::string& file, bool async) {
    m_spriteFileName = file;
    // Cleared so that the guard in the other overload lets the load through even while a picture
    // is showing.
    m_loaded = false;
    loadSpriteTexture(async);
}

void ZQSprite::unloadSpriteTexture() {
    if (!m_loaded) return;
    // Makes any answer still on its way stale, so it cannot put the picture back over the
    // placeholder.
    ++m_loadGeneration;
    const eng::Point anchor = getAnchorPoint();
    loadLazySpriteTexture();
    // Set here as well because loadLazySpriteTexture() is virtual, and an override need not clear
    // the flag.
    m_loaded = false;
    setAnchorPoint(anchor);
}

// ----- suffix swaps -----------------------------------------------------------------------------------

bool ZQSprite::swapTargetExists(const std::string& name, const char* who) const {
    if (name.empty()) return false;
    // A swap stays within the sprite's kind: a frame sprite can change only to another cached
    // frame, a file sprite only to another file.
    const bool exists = m_fromFrame ? eng::SpriteFrameCache::getInstance()->findSpriteFrame(name) != nullptr
                                    : ZQUtils::fileExists(name.c_str());
    if (!exists) logName(who, m_fromFrame ? "no frame" : "no picture", name);
    return exists;
}

void ZQSprite::loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) {
    std::string name;
    if (suffix == "|") {
        name = extra;
    } else {
        if (m_spriteFileName.empty() || suffix.empty()) return;
        name = ZQUtils::addFileSuffix(m_spriteFileName.c_str(), suffix.c_str(), extra.c_str());
    }
    if (name.empty() || name == m_spriteFileName) return;
    // Checked before loading because loadSpriteTexture() overwrites the remembered name at once.
    // Turning back here keeps both the name and the picture, so the suffix can still be removed or
    // added later.
    if (!swapTargetExists(name, "loadSpriteTextureAddSuffix")) return;
    loadSpriteTexture(name, async);
}

void ZQSprite::loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) {
    std::string name;
    if (suffix == "|") {
        name = getNormalFileName();
    } else {
        // Without a current name or a suffix there is nothing to cut. The special suffix above
        // needs neither, as it takes a whole name.
        if (m_spriteFileName.empty() || suffix.empty()) return;
        name = ZQUtils::removeFileSuffix(m_spriteFileName.c_str(), suffix.c_str());
    }
    if (name.empty() || name == m_spriteFileName) return;
    if (!swapTargetExists(name, "loadSpriteTextureRemoveSuffix")) return;
    loadSpriteTexture(name, async);
}

// ----- looks --------------------------------------------------------------------------------------------

void ZQSprite::setOpacity2(uint8_t opacity) {
    m_wantedOpacity = opacity;
    if (m_loaded) eng::Sprite::setOpacity(opacity);
}

void ZQSprite::setColor2(const eng::Color3B& color) {
    m_wantedColor = color;
    if (m_loaded) eng::Sprite::setColor(color);
}

// Only the sprite's own scale counts, not that of its parents. A width of 100 at scale 0.5 gives
// 50, and a mirrored sprite at scale -1 gives -100.
eng::Size ZQSprite::getContentScaleSize() {
    const eng::Size size = getContentSize();
    return eng::Size(size.width * getScaleX(), size.height * getScaleY());
}

eng::Rect ZQSprite::getContentRectInWorld() { return nodeToWorldTransform().apply(getContentRectNotTransform()); }

eng::Rect ZQSprite::getContentRectNotTransform() { return eng::Rect(eng::Point(), getContentSize()); }

// ----- fades ----------------------------------------------------------------------------------------------

void ZQSprite::runActionFadeOut(float duration, float delay, bool hideAtEnd, int, bool stopFirst) {
    if (!m_loaded || !isVisible()) return;
    if (stopFirst) {
        stopAllActions();
        unscheduleAllSelectors();
    }
    // With delay 0.5 and duration 1 the sequence lasts 1.5 seconds. m_wantedOpacity is not
    // touched, so a later fade in knows where to return to.
    std::vector<eng::FiniteTimeAction*> steps;
    if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
    steps.push_back(eng::FadeOut::create(duration));
    // Has to be last, or the fade would not be seen. Once hidden, the sprite is refused by
    // runActionFadeIn() unless evenIfHidden is set.
    if (hideAtEnd) steps.push_back(eng::Hide::create());
    runAction(eng::Sequence::create(steps));
}

void ZQSprite::runActionFadeIn(float duration, float delay, bool evenIfHidden, int, bool stopFirst) {
    if (!m_loaded || !(isVisible() || evenIfHidden)) return;
    if (stopFirst) {
        stopAllActions();
        unscheduleAllSelectors();
    }
    std::vector<eng::FiniteTimeAction*> steps;
    if (delay > 0) {
        // Makes the sprite transparent during the delay instead of leaving its old opacity on
        // screen. Going to the engine setter directly keeps the remembered value for the final
        // step.
        eng::Sprite::setOpacity(0);
        steps.push_back(eng::DelayTime::create(delay));
    }
    steps.push_back(eng::Show::create());
    steps.push_back(eng::FadeIn::create(duration));
    // With a wanted opacity of 128, this step sets 128 whatever value the fade itself ended on.
    steps.push_back(eng::CallFunc::create(this, &ZQSprite::applyWantedOpacityStep));
    runAction(eng::Sequence::create(steps));
}

// Works on hidden sprites too, as only the loaded flag is tested. The target is not remembered: a
// later reload goes back to m_wantedOpacity.
void ZQSprite::runActionFadeTo(float duration, uint8_t opacity, float delay, bool stopFirst) {
    if (!m_loaded) return;
    if (stopFirst) {
        stopAllActions();
        unscheduleAllSelectors();
    }
    std::vector<eng::FiniteTimeAction*> steps;
    if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
    steps.push_back(eng::FadeTo::create(duration, opacity));
    runAction(eng::Sequence::create(steps));
}

void ZQSprite::applyWantedOpacityStep() { eng::Sprite::setOpacity(m_wantedOpacity); }

// ----- enabling -------------------------------------------------------------------------------------------

void ZQSprite::setEnabled(bool on, bool recursive) {
    // Recursion is switched off in the base call because the loop below passes the flag to the
    // children itself.
    ZQBase::setEnabled(on, false);
    // Both swaps load synchronously, so the new look is in place when the call returns.
    if (hasDisabledSpriteSuffix()) {
        if (on)
            loadSpriteTextureRemoveSuffix(getDisabledSpriteSuffix(), false);
        else
            loadSpriteTextureAddSuffix(getDisabledSpriteSuffix(), getDisabledSpriteExtra(), false);
    }
    if (!recursive) return;
    // A copy: a child's reaction may change the children.
    const std::vector<eng::Node*> children = getChildren();
    // A child that is not a toolkit object is skipped together with everything below it.
    for (eng::Node* child : children)
        if (ZQBase* base = ZQBase::convertToZQBase(child)) base->setEnabled(on, true);
}

// ----- clone ----------------------------------------------------------------------------------------------

ZQSprite* ZQSprite::newEmptyClone() const {
    // allocateSame() is virtual, so the copy has the class of this object. A sprite still waiting
    // for a background load counts as loaded, and its clone therefore reads the file at once.
    return make(allocateSame(), [this](ZQSprite* s) {
        if (m_spriteFileName.empty()) {
            // A sprite made from a frame object has no name: the clone shows the same frame.
            if (m_fromFrame && getTexture()) return s->initWithSpriteFrame(displayFrame());
            if (!s->init()) return false;
            s->m_fromFrame = m_fromFrame;
            return true;
        }
        // If the frame has left the cache this fails, and both newEmptyClone() and clone() return
        // null.
        if (m_fromFrame) return s->initWithSpriteFrameName(m_spriteFileName);
        return m_loaded ? s->initWithFileOrPlaceholder(m_spriteFileName) : s->initWithoutLoad(m_spriteFileName);
    });
}

ZQBase* ZQSprite::clone(bool withCallbacks, bool) {
    ZQSprite* copy = newEmptyClone();
    if (!copy) return nullptr;
    ZQBase::copyProperties(this, copy, withCallbacks);
    // Remembered and shown opacity are copied separately because they differ during a fade: a
    // sprite wanting 255 but now at 90 gives a copy with the same two values.
    copy->m_wantedOpacity = m_wantedOpacity;
    if (copy->m_loaded) copy->eng::Sprite::setOpacity(getOpacity());
    copy->setColor2(m_wantedColor);
    copy->setBlendFunc(getBlendFunc());
    return copy;
}

// ----- touches ----------------------------------------------------------------------------------------------

void ZQSprite::addTouchDelegate() { registerTouchDelegates(this, this); }

void ZQSprite::removeTouchDelegate() { unregisterTouchDelegates(this, this); }

void ZQSprite::onEnter() {
    eng::Sprite::onEnter();
    doOnEnter();
    // Read after doOnEnter(), so that hook can still change the flag.
    if (autoRegisterTouchDelegate) addTouchDelegate();
}

// Runs in the reverse order of onEnter(). Delegates are removed without looking at the automatic
// flag, since addTouchDelegate() can also be called by hand.
void ZQSprite::onExit() {
    doOnExit();
    removeTouchDelegate();
    eng::Sprite::onExit();
}

// The engine's delegate calls all go on to the ZQBase handlers; this one also passes the handler's
// answer back unchanged.
bool ZQSprite::onTouchBegan(eng::Touch* touch, eng::Event* event) { return touchBegan(touch, event); }
void ZQSprite::onTouchMoved(eng::Touch* touch, eng::Event* event) { touchMoved(touch, event); }
void ZQSprite::onTouchEnded(eng::Touch* touch, eng::Event* event) { touchEnded(touch, event); }
void ZQSprite::onTouchCancelled(eng::Touch* touch, eng::Event* event) { touchCancelled(touch, event); }
void ZQSprite::onTouchesBegan(const eng::TouchSet& touches, eng::Event* event) { touchesBegan(touches, event); }
void ZQSprite::onTouchesMoved(const eng::TouchSet& touches, eng::Event* event) { touchesMoved(touches, event); }
void ZQSprite::onTouchesEnded(const eng::TouchSet& touches, eng::Event* event) { touchesEnded(touches, event); }
void ZQSprite::onTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) {
    touchesCancelled(touches, event);
}
