/*
 * Groups toolkit nodes so that one call loads, colours, fades, enables or clones them all.
 * groupMember decides which children count, and group calls go to the direct members, where a
 * nested layer passes them on to its own. The same test feeds the world box, which is the union of
 * the members' boxes. Drawing can be clipped to a rectangle that becomes scissor pixels at each
 * visit; the last one used on screen is kept for screen captures. Touch delegates are registered
 * on enter, if asked for, and removed on exit.
 */
#include "src/toolkit/layer/ZQLayer.h"

#include <cmath>
#include <vector>

#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingScissor.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

// The corner frame's picture: pieces of the layer's own selection frame are not group members.
constexpr const char* kFramePicture = "base/frameleft.png";

// Clears timers as well as actions, so a selector scheduled on the node for another purpose is
// gone too.
void stopNode(eng::Node* node) {
    node->stopAllActions();
    node->unscheduleAllSelectors();
}

// A world rectangle to framebuffer pixels, rounded outwards: the view's scale and viewport origin on
// screen, 1:1 inside a render texture.
eng::Rect worldToPixels(const eng::Rect& world) {
    // These defaults leave world units as pixels; they hold inside a render texture and also when
    // there is no view.
    float sx = 1, sy = 1, ox = 0, oy = 0;
    if (!eng::RenderTexture::current()) {
        if (eng::GLView* view = eng::Director::getInstance()->getOpenGLView()) {
            sx = view->getScaleX();
            sy = view->getScaleY();
            ox = view->getViewPortRect().origin.x;
            oy = view->getViewPortRect().origin.y;
        }
    }
    // Edges are rounded, not the width, so a partly covered pixel stays inside. With scale 1.5 and
    // origin 10, world x from 3 to 7.2 becomes 14.5 to 20.8, so x1 is 14, x2 is 21 and the width
    // 7.
    const float x1 = std::floor(world.getMinX() * sx + ox), y1 = std::floor(world.getMinY() * sy + oy);
    const float x2 = std::ceil(world.getMaxX() * sx + ox), y2 = std::ceil(world.getMaxY() * sy + oy);
    return eng::Rect(x1, y1, x2 - x1, y2 - y1);
}
}  // namespace

ZQLayer* ZQLayer::create() {
    auto* layer = new ZQLayer();
    if (!layer->init()) {
        // Plain delete is right here because the layer joins the autorelease pool only after init
        // succeeds.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ZQLayer::init() { return eng::Layer::init(); }

bool ZQLayer::isOwnFramePiece(eng::Node* child) {
    // The corner frame's pieces show its picture; they are not copied with the layer.
    auto* sprite = dynamic_cast<eng::Sprite*>(child);
    // A sprite without a texture leaves here, so its null can't equal a null answer from the cache
    // below.
    if (!sprite || !sprite->getTexture()) return false;
    // Resolved once, at the first call that gets this far, and kept for the rest of the run.
    static const std::string framePath = eng::TextureCache::resolvePath(kFramePicture);
    return sprite->getTexture() == eng::TextureCache::getInstance()->textureForKey(framePath);
}

ZQBase* ZQLayer::groupMember(eng::Node* child) {
    // Called for every child on every touch of a group: one cast (what convertToZQBase answers, with
    // half its casts), a name test, no file look-up.
    ZQBase* base = dynamic_cast<ZQBase*>(child);
    if (!base) return nullptr;
    const int type = base->getZQInstanceType();
    // Toolkit nodes of other types give null just as plain nodes do. Callers that treat plain
    // nodes separately must ask convertToZQBase as well, as the fades and clone do.
    if (type != kInstanceSprite && type != kInstanceLayer) return nullptr;
    // A corner frame made of toolkit sprites would otherwise grow the box at every re-placement.
    if (type == kInstanceSprite &&
        static_cast<ZQSprite*>(base)->getSpriteFileName() == kFramePicture)
        return nullptr;
    return base;
}

void ZQLayer::addChild2(ZQBase* child) {
    if (!child) return;
    addChild2(child, child->nodeInstance()->getZOrder(), child->nodeInstance()->getTag());
}

void ZQLayer::addChild2(ZQBase* child, int z) {
    if (!child) return;
    addChild2(child, z, child->nodeInstance()->getTag());
}

void ZQLayer::addChild2(ZQBase* child, int z, int tag) {
    if (!child) return;
    addChild(child->nodeInstance(), z, tag);
    // Has to come after addChild: the group box takes the new child in only once it is in the
    // child list.
    resetSelectedFramePos();
}

// ----- clipping ------------------------------------------------------------------------------------------

void ZQLayer::setClipArea(const eng::Rect& rect, bool relativeToParent) {
    m_clipArea = rect;
    m_clipRelativeToParent = relativeToParent;
    m_clipEnabled = true;
}

void ZQLayer::visit() {
    if (!isVisible()) return;
    if (!m_clipEnabled) {
        eng::Layer::visit();
        return;
    }
    if (!ZQUtils::s_isCaptureScreen) {
        // The stack's top is the parent's transform here; the layer's own space adds its transform.
        eng::AffineTransform toWorld = eng::MatrixStack::modelView().top();
        // For an unscaled parent at x 100 and layer at x 20, a clip area starting at x 5 starts at
        // 105 when relative to the parent and at 125 in the layer's own space.
        if (!m_clipRelativeToParent) toWorld = toWorld.concat(nodeToParentTransform());
        const eng::Rect pixels = worldToPixels(toWorld.apply(m_clipArea));
        eng::ScissorStack::push(pixels);
        // A rectangle worked out inside a render texture is in that texture's pixels, so it must
        // not replace the one kept from the screen.
        if (!eng::RenderTexture::current()) {
            m_scissorRect = pixels;
            m_hasScissorRect = true;
        }
    } else if (m_hasScissorRect) {
        // A capture draws the scene as it is on screen: the rectangle from the screen holds.
        eng::ScissorStack::push(m_scissorRect);
    } else {
        // A capture before the first clipped draw on screen has no rectangle to reuse, so the
        // layer draws unclipped. Nothing was pushed, hence the return ahead of the pop.
        eng::Layer::visit();
        return;
    }
    eng::Layer::visit();
    eng::ScissorStack::pop();
}

// ----- the group ----------------------------------------------------------------------------------------

void ZQLayer::loadSpriteTexture(bool async) {
    setVisible(true);
    // The loop runs over a copy so that a member's call may change the child list without breaking
    // the iteration. The copy holds bare pointers and retains nothing, so a child still to come
    // must stay alive. The other group calls that copy the list follow the same rule.
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (ZQBase* member = groupMember(child)) member->loadSpriteTexture(async);
}

void ZQLayer::unloadSpriteTexture() {
    setVisible(false);
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (ZQBase* member = groupMember(child)) member->unloadSpriteTexture();
}

void ZQLayer::spriteTexture(bool load, bool async) {
    if (load)
        loadSpriteTexture(async);
    else
        unloadSpriteTexture();
}

eng::Rect ZQLayer::getContentRectInWorld() {
    bool any = false;
    eng::Rect box;
    for (eng::Node* child : getChildren()) {
        ZQBase* member = groupMember(child);
        if (!member) continue;
        const eng::Rect r = member->getContentRectInWorld();
        // The first box is taken as it is, since a union with the empty start could pull in the
        // world origin. Boxes (50, 50, 10, 10) and (70, 40, 20, 20) give (50, 40, 40, 20).
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    if (any) return box;
    // Without members the layer's own content size stands in, so an empty group still has a box.
    return nodeToWorldTransform().apply(eng::Rect(eng::Point(), getContentSize()));
}

// Goes through the upright world box, so a turned layer gets a larger rectangle than its content.
// An empty 100 by 100 layer turned 45 degrees has a world box about 141 wide, which comes back as
// 200.
eng::Rect ZQLayer::getContentRectNotTransform() { return worldToNodeTransform().apply(getContentRectInWorld()); }

eng::Size ZQLayer::getContentScaleSize() { return getContentRectInWorld().size; }

void ZQLayer::setOpacity2(uint8_t opacity) {
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (ZQBase* member = groupMember(child)) member->setOpacity2(opacity);
}

void ZQLayer::setColor2(const eng::Color3B& color) {
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (ZQBase* member = groupMember(child)) member->setColor2(color);
}

// The first member in child order answers for the group, even if the others differ; white when
// there is none.
eng::Color3B ZQLayer::getColor2() {
    for (eng::Node* child : getChildren())
        if (ZQBase* member = groupMember(child)) return member->getColor2();
    return eng::Color3B::white();
}

void ZQLayer::loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) {
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (ZQBase* member = groupMember(child)) member->loadSpriteTextureAddSuffix(suffix, extra, async);
}

void ZQLayer::loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) {
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (ZQBase* member = groupMember(child)) member->loadSpriteTextureRemoveSuffix(suffix, async);
}

void ZQLayer::setEnabled(bool on, bool recursive) {
    // The base call gets false because the walk over the members is done here.
    ZQBase::setEnabled(on, false);
    if (!recursive) return;
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (ZQBase* member = groupMember(child)) member->setEnabled(on, true);
}

// ----- fades ----------------------------------------------------------------------------------------------

void ZQLayer::runActionFadeTo(float duration, uint8_t opacity, float delay, bool stopFirst) {
    if (stopFirst) stopNode(this);
    // Only members fade here. Plain children keep their opacity, unlike in the fade out and fade
    // in below.
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (ZQBase* member = groupMember(child)) member->runActionFadeTo(duration, opacity, delay, stopFirst);
}

void ZQLayer::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopFirst) {
    if (!isVisible()) return;
    if (stopFirst) stopNode(this);
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children) {
        if (ZQBase* member = groupMember(child)) {
            // depth limits how far hiding reaches, while the fade itself goes all the way down.
            // With hide and depth 1, direct members are hidden at the end, but they get depth 0,
            // so their own members fade without being hidden.
            member->runActionFadeOut(duration, delay, hide && depth > 0, depth - 1, stopFirst);
            continue;
        }
        // What remains is plain nodes: other toolkit nodes and frame sprites of the toolkit are
        // left alone, as are children already hidden.
        if (ZQBase::convertToZQBase(child) || !child->isVisible()) continue;
        if (stopFirst) stopNode(child);
        std::vector<eng::FiniteTimeAction*> steps;
        if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
        steps.push_back(eng::FadeOut::create(duration));
        if (hide) steps.push_back(eng::Hide::create());
        child->runAction(eng::Sequence::create(steps));
    }
    // The layer hides only when the children's fades are over, as a hidden layer draws none of
    // them. A delay of 0.5 and a duration of 0.3 hide it after 0.8 seconds.
    if (hide) runAction(eng::Sequence::create(eng::DelayTime::create(duration + delay), eng::Hide::create()));
}

void ZQLayer::runActionFadeIn(float duration, float delay, bool evenIfHidden, int depth, bool stopFirst) {
    if (!isVisible()) {
        if (!evenIfHidden) return;
        if (stopFirst) stopNode(this);
        // Needed before the children start, because visit skips a hidden layer and their fades
        // would run unseen.
        setVisible(true);
    }
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children) {
        if (ZQBase* member = groupMember(child)) {
            member->runActionFadeIn(duration, delay, evenIfHidden && depth > 0, depth - 1,
                                                           stopFirst);
            continue;
        }
        if (ZQBase::convertToZQBase(child) || !(child->isVisible() || evenIfHidden)) continue;
        if (stopFirst) stopNode(child);
        std::vector<eng::FiniteTimeAction*> steps;
        if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
        // Show follows the delay, so a hidden child doesn't appear early, and precedes the fade,
        // so the fade is seen.
        steps.push_back(eng::Show::create());
        steps.push_back(eng::FadeIn::create(duration));
        child->runAction(eng::Sequence::create(steps));
    }
}

// ----- clone ----------------------------------------------------------------------------------------------

ZQBase* ZQLayer::clone(bool withCallbacks, bool deep) {
    ZQLayer* copy = allocateSame();
    if (!copy->init()) {
        delete copy;
        return nullptr;
    }
    copy->autorelease();
    copy->setContentSize(getContentSize());
    copy->ignoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    ZQBase::copyProperties(this, copy, withCallbacks);
    // The clip settings are copied but not the kept screen rectangle; the copy gets its own at its
    // first clipped draw on screen.
    copy->m_clipArea = m_clipArea;
    copy->m_clipRelativeToParent = m_clipRelativeToParent;
    copy->m_clipEnabled = m_clipEnabled;
    for (eng::Node* child : getChildren()) {
        if (ZQBase* member = groupMember(child)) {
            // A member that can't be cloned is left out and the rest of the copy goes on.
            if (ZQBase* childCopy = member->clone(withCallbacks, deep))
                copy->addChild(childCopy->nodeInstance(), child->getZOrder(), child->getTag());
            continue;
        }
        // Plain sprites are copied only when deep is set, members in either case. Other plain
        // nodes are dropped by the cast below.
        if (!deep || ZQBase::convertToZQBase(child) || isOwnFramePiece(child)) continue;
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        if (!sprite) continue;
        // The new sprite uses the same texture and region. Only the properties set below follow
        // it; colour, opacity and the sprite's own children do not.
        eng::Sprite* plain = eng::Sprite::createWithTexture(sprite->getTexture(), sprite->getTextureRect(),
                                                            sprite->isTextureRectRotated());
        if (!plain) continue;
        plain->setPosition(sprite->getPosition());
        plain->setScaleX(sprite->getScaleX());
        plain->setScaleY(sprite->getScaleY());
        plain->setRotationX(sprite->getRotationX());
        plain->setRotationY(sprite->getRotationY());
        plain->setVisible(sprite->isVisible());
        plain->setAnchorPoint(sprite->getAnchorPoint());
        plain->setBlendFunc(sprite->getBlendFunc());
        copy->addChild(plain, child->getZOrder(), child->getTag());
    }
    return copy;
}

// ----- touches ----------------------------------------------------------------------------------------------

void ZQLayer::addTouchDelegate() { registerTouchDelegates(this, this); }

void ZQLayer::removeTouchDelegate() { unregisterTouchDelegates(this, this); }

void ZQLayer::onEnter() {
    eng::Layer::onEnter();
    doOnEnter();
    // Read after doOnEnter, so that hook can still switch the registration on or off.
    if (autoRegisterTouchDelegate) addTouchDelegate();
}

void ZQLayer::onExit() {
    doOnExit();
    // Runs whatever the flag says, so delegates added by hand through addTouchDelegate are removed
    // too.
    removeTouchDelegate();
    eng::Layer::onExit();
}

// The result goes back to the dispatcher unchanged, so touchBegan decides whether this layer
// claims the touch.
bool ZQLayer::onTouchBegan(eng::Touch* touch, eng::Event* event) { return touchBegan(touch, event); }
void ZQLayer::onTouchMoved(eng::Touch* touch, eng::Event* event) { touchMoved(touch, event); }
void ZQLayer::onTouchEnded(eng::Touch* touch, eng::Event* event) { touchEnded(touch, event); }
void ZQLayer::onTouchCancelled(eng::Touch* touch, eng::Event* event) { touchCancelled(touch, event); }
void ZQLayer::onTouchesBegan(const eng::TouchSet& touches, eng::Event* event) { touchesBegan(touches, event); }
void ZQLayer::onTouchesMoved(const eng::TouchSet& touches, eng::Event* event) { touchesMoved(touches, event); }
void ZQLayer::onTouchesEnded(const eng::TouchSet& touches, eng::Event* event) { touchesEnded(touches, event); }
void ZQLayer::onTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) {
    touchesCancelled(touches, event);
}
