/*
 * Draws a microscope view into a render texture and lets the child hunt germs by dragging an
 * invisible lens. Background, lens and germ layout stay hidden in the scene and are shown only
 * while initRender draws them, which a timer repeats. Each lens move goes through onSpriteMoving,
 * which compares a detector rectangle with the germs and takes them from dirty over treating to
 * done; a caught germ triggers the check for the end. The scene is left either by the finish or by
 * the back button, and m_finishStarted and m_leaving make the first of the two shut out the other.
 */
#include "src/game/minigames/P023_2.h"

#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "src/app/Curtain.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/lobby/Welcome.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRToolbar.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";

// A picture that did not load is logged but its sprite is still returned; callers only have to
// test for null.
ZQSprite* loadPicture(const char* file) {
    ZQSprite* sprite = ZQSprite::create(file);
    if (!sprite || !sprite->isSpriteLoaded()) eng::log(kLogTag, "%s: %s", "P023_2 no picture", file);
    return sprite;
}
}  // namespace

eng::Scene* P023_2::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (P023_2* game = create()) scene->addChild(game);
    return scene;
}

P023_2* P023_2::create() { return eng::createAutoreleased<P023_2>(); }

// The parts are built one by one, and a missing one is logged or skipped, so only a failing base
// init stops the scene. The layout is registered before the disease sprites are made and before
// the first drawing, since both work on it.
bool P023_2::init() {
    if (!DiseaseBase::init()) return false;
    eng::Director* director = eng::Director::getInstance();
    const eng::Size win = director->getWinSize();
    const eng::Point origin = director->getVisibleOrigin();
    const eng::Point middle(win.width / 2, win.height / 2);

    if ((m_background = loadPicture(kBackgroundPicture))) {
        m_background->setPosition(middle);
        // Seen only through the render texture during the hunt; gotoNextSceneBefore shows the
        // sprite itself at the finish.
        m_background->setVisible(false);
        addChild(m_background);
    }

    // The lens: hidden, yet it takes touches anywhere; its centre stays inside the window.
    if ((m_lens = ZQLayer::create())) {
        m_lens->setContentSize(eng::Size(kLensWidth, kLensHeight));
        m_lens->setAnchorPoint(eng::Point(0.5f, 0.5f));
        // Makes the lens's position mean its centre, which is the point the movable rectangle
        // below then limits to the window.
        m_lens->ignoreAnchorPointForPosition(false);
        m_lens->setVisible(false);
        m_lens->setInvisibleTouchAble(true);
        m_lens->noClickMoveEffect();
        m_lens->setCustomizeMoveAbleRect(eng::Rect(0, 0, win.width, win.height));
        m_lens->setOnMoving(this, &P023_2::onSpriteMoving);
        m_lens->setPosition(middle);
        addChild(m_lens);
        const eng::Point centre(kLensWidth / 2, kLensHeight / 2);
        // Drawn with (zero, source alpha): what lies under the opaque glass stays, the rest is cleared.
        const eng::BlendFunc keepUnderGlass{eng::blend::kZero, eng::blend::kSrcAlpha};
        if ((m_lensLeft = loadPicture(kLensLeftPicture))) {
            // The left half hangs by its right edge and the right half by its left edge, so they
            // meet in the lens's centre.
            m_lensLeft->setAnchorPoint(eng::Point(1, 0.5f));
            m_lensLeft->setPosition(centre);
            m_lensLeft->setBlendFunc(keepUnderGlass);
            m_lens->addChild(m_lensLeft, kLensLeftZ);
        }
        if ((m_lensRight = loadPicture(kLensRightPicture))) {
            m_lensRight->setAnchorPoint(eng::Point(0, 0.5f));
            m_lensRight->setPosition(centre);
            m_lensRight->setBlendFunc(keepUnderGlass);
            m_lens->addChild(m_lensRight, kLensRightZ);
        }
    }

    if ((m_render = eng::RenderTexture::create(win.width, win.height))) {
        m_render->setPosition(middle);
        addChild(m_render);
    } else {
        eng::log(kLogTag, "%s: %s", "P023_2", "no render texture");
    }

    // The germs: this game's layout document, in the window's space.
    if (ZQLayerPList* germs = ZQLayerPList::create(kGermLayout, false)) {
        germs->setVisible(false);
        addChild(germs);
        setLayoutDocument(germs);
    } else {
        eng::log(kLogTag, "%s: %s", "P023_2 no germ layout", kGermLayout);
    }

    if ((m_toolbar = YRToolbar::create(this, &P023_2::onButtonClick))) {
        if (ZQSprite* back = m_toolbar->addSpriteMenuItem(kBackPicture, 10, 0, kBackButtonTag, TO_SCALE_HEIGHT,
                                                          nullptr, "", 0, -128)) {
            // Anchored at its top left corner, the button sits 10 in from the left and 10 below
            // the window's top.
            back->setAnchorPoint(eng::Point(0, 1));
            back->setPosition(eng::Point(origin.x + 10, win.height - 10));
        }
        addChild(m_toolbar, kToolbarZ);
        m_toolbar->setEnabled(true, true);
    }

    // Open, off the window's left edge; the back button closes it.
    if ((m_curtain = Curtain::addClosed(this))) m_curtain->setPosition(Curtain::closeStartPosition());

    changeDiseaseToSpriteDisease("disease");
    // Fills the texture once now, so that it is not empty until the timer first fires.
    initRender();
    schedule(&P023_2::onRenderTimer, kRenderInterval);
    return true;
}

void P023_2::onEnterTransitionDidFinish() {
    DiseaseBase::onEnterTransitionDidFinish();
    onPlayWormSound();
}

// ===== Drawing ==========================================================================================

void P023_2::initRender() {
    // The order of the three visits matters. The lens multiplies what is already in the texture by
    // its alpha, so a background pixel under alpha 1 stays and one under alpha 0 becomes clear.
    // The germs come after it and are not cut by the lens; their own visible flags decide which of
    // them show.
    if (!m_render) return;
    ++m_renderCount;
    m_render->beginWithClear(0, 0, 0, 0);
    visitNode(m_background);
    visitNode(m_lens);
    visitNode(getLayerPList());
    m_render->end();
}

void P023_2::visitNode(eng::Node* node) {
    if (!node) return;
    // An invisible node draws nothing when visited, so it is shown just for this call. Hiding it
    // again keeps the normal scene drawing from painting it a second time over the texture. Any
    // node passed here therefore ends up hidden, whatever it was before.
    node->setVisible(true);
    node->visit();
    node->setVisible(false);
}

void P023_2::onRenderTimer(float) {
    // The timer may fire more than once in a long frame; one picture a frame is enough.
    const uint64_t frame = eng::Director::getInstance()->getTotalFrames();
    if (frame == m_renderedFrame) return;
    m_renderedFrame = frame;
    initRender();
}

// ===== The hunt =========================================================================================

eng::Rect P023_2::detectorInWorld() const {
    if (!m_lensLeft) return eng::Rect();
    // The detector is given in the left half's own coordinates, so it follows the lens wherever
    // that is dragged.
    return m_lensLeft->nodeToWorldTransform().apply(eng::Rect(kDetectorX, kDetectorY, kDetectorW, kDetectorH));
}

// Runs on each reported lens move and gives every germ not yet done one of two changes: covered
// and dirty starts the catch, uncovered and treating calls it off. A germ whose state already fits
// is left alone, so moving about on top of it does not restart its shake.
void P023_2::onSpriteMoving(eng::Node*, void*) {
    ZQLayerPList* germs = getLayerPList();
    if (!germs || !m_lensLeft) return;
    // Holds a reference to this scene until the loop is over.
    eng::RefPtr<P023_2> keep(this);
    const eng::Rect detector = detectorInWorld();
    for (int i = 0; i < germs->getSubNodeCount(); ++i) {
        auto* germ = dynamic_cast<SpriteDisease*>(germs->getSubNodeByIndex(i));
        if (!germ || germ->getDiseaseStatus() == DISEASE_STATUS_DONE) continue;
        const eng::Size size = germ->getContentSize();
        const eng::Rect own(0, 0, size.width, size.height);
        // Compared in the germ's own space, so its place and scale are already accounted for by
        // the transform.
        const bool covered = own.intersectsRect(germ->worldToNodeTransform().apply(detector));
        if (covered && germ->getDiseaseStatus() == DISEASE_STATUS_DIRTY) {
            germ->setDiseaseStatus(DISEASE_STATUS_TREATING);
            germ->setVisible(true);
            germ->stopAllActions();
            // Added up, the steps give -1, 0, 1, 0, -1, 0, 1, 0, so a complete shake ends where it
            // began.
            const float steps[] = {-1, 1, 1, -1, -1, 1, 1, -1};
            std::vector<eng::FiniteTimeAction*> shake;
            shake.push_back(eng::DelayTime::create(kShakeWait));
            for (float step : steps)
                shake.push_back(eng::MoveBy::create(kShakeStepSeconds, eng::Point(step * kShakeStep, 0)));
            // All three start together once the shake is over. The germ thus counts as done when
            // its fade begins, and moving the lens away from then on no longer brings it back.
            shake.push_back(eng::Spawn::create(eng::FadeOut::create(kGermFadeSeconds),
                                              eng::CallFunc::create(this, &P023_2::onPlayWormSound),
                                              eng::CallFuncN::create(this, &P023_2::onHideWormCallBack)));
            germ->runAction(eng::Sequence::create(shake));
        } else if (!covered && germ->getDiseaseStatus() == DISEASE_STATUS_TREATING) {
            // Left before it was caught: it must be found again.
            germ->stopAllActions();
            // Dirty again, it needs the full wait and shake the next time the lens covers it.
            germ->setDiseaseStatus(DISEASE_STATUS_DIRTY);
            germ->setVisible(false);
            germ->setOpacity2(255);
        }
    }
}

void P023_2::onHideWormCallBack(eng::Node* node) {
    auto* germ = dynamic_cast<SpriteDisease*>(node);
    if (!germ) return;
    // Still fading out on screen; the render timer keeps drawing it until the finish stops the timer.
    germ->setDiseaseStatus(DISEASE_STATUS_DONE);
    // Drawn before the check, because a finish clears the texture and fades the background in, and
    // a later initRender would hide that background again.
    initRender();
    checkAllDiseaseClean(false);
}

void P023_2::onPlayWormSound() {
    const std::string key = "germ_" + std::to_string(ZQUtils::randomInt(5) + 1);
    ZQUtils::playEffect(key.c_str());
}

// ===== The finish and the back button ===================================================================

void P023_2::cleanAllDiseaseCallBack() {
    // Guards against a second finish and against one that comes while the back button is already
    // closing the scene.
    if (m_finishStarted || m_leaving) return;
    m_finishStarted = true;
    m_cleanReported = true;
    m_celebrated = true;
    ZQUtils::playEffect(kFinishSound);
    // Must stop before gotoNextSceneBefore: another tick would refill the cleared texture and hide
    // the background.
    unschedule(&P023_2::onRenderTimer);
    if (g_clickSprite) g_clickSprite->setDiseaseIndex(33);
    onPlaySoundInPlayGame(true, true, true, "_p");
    gotoNextSceneBefore();
    if (eng::ParticleSystem* particles = eng::ParticleSystem::create(kFinishParticles)) {
        m_finishParticle = particles;
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        particles->setPosition(eng::Point(win.width / 2, win.height / 2));
        addChild(particles, kFinishParticleZ);
    } else {
        eng::log(kLogTag, "%s: %s", "P023_2 no particles", kFinishParticles);
    }
    if (m_toolbar) {
        m_toolbar->setEnabled(false, true);
        m_toolbar->setVisible(false);
    }
    // Moves on after the delay whether or not the particles could be made.
    runAction(eng::Sequence::create(eng::DelayTime::create(kCompleteDelay),
                                    eng::CallFunc::create(this, &DiseaseBase::gotoNextScene)));
}

void P023_2::gotoNextSceneBefore() {
    if (m_lens) m_lens->moveAble = false;
    // Empties the hunt's picture, lens and germs included, so that only the plain background
    // sprite fades in.
    if (m_render) m_render->clear(0, 0, 0, 0);
    if (m_background) m_background->runActionFadeIn(kBackgroundFadeSeconds, 0, true, 0, true);
}

void P023_2::onButtonClick(eng::Node* sender) {
    // The back key reaches here even while the finish has the toolbar disabled.
    if (!sender || sender->getTag() != kBackButtonTag) return;
    if (m_toolbar && !m_toolbar->isEnabled()) return;
    if (m_finishStarted || m_leaving) return;
    if (!ZQUtils::canClick(2000)) return;
    // Set before the curtain starts, so a germ caught during the ride can no longer start the
    // finish.
    m_leaving = true;
    ZQUtils::stopAllEffect();
    ZQUtils::playEffect("button");
    ZQUtils::hideAds();
    // The closing ride plays "transition" as it starts (onPlayCurtainSound).
    Curtain::close(m_curtain, [this] { onCurtainMoveMid(); });
}

void P023_2::onPlayCurtainSound() { ZQUtils::playEffect("transition"); }

void P023_2::onCurtainMoveMid() {
    // Straight to the lobby: no hand-over scene, the patient record as it is.
    eng::Director::getInstance()->replaceScene(Welcome::scene());
}
