/*
 * Runs what the disease mini-games share: it shows a layout of named pictures in the middle of the
 * screen, gives the child a hand with a tool, and plays the finish. Treated spots lead from
 * reduceOpacity through checkAllDiseaseClean to cleanAllDiseaseCallBack, then after timed delays
 * to cleanAllDiseaseAndNextScene and gotoNextScene. Each of these finish steps has its own flag,
 * so a second call does nothing. The patient is read from the global g_clickSprite, which may be
 * null. The scene that follows comes from a function set through setNextSceneFunction, which has
 * to happen before the last step.
 */
#include "src/game/minigames/base/DiseaseBase.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/base/MiniGameRoom.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRToolbar.h"

namespace {

constexpr const char* kLogTag = "DiseaseBase";

// One value shared by all mini-games. As a static inside a function it is ready at the first call,
// whatever order the other globals are built in, and it is null until someone sets it.
DiseaseBase::NextSceneFunction& nextSceneFunction() {
    static DiseaseBase::NextSceneFunction function = nullptr;
    return function;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whatever is not MODEL_SEX_GIRL gets "_b", which also covers a missing patient, since
// patientModelSex then answers boy.
const char* sexSuffix(ModelSex sex) { return sex == MODEL_SEX_GIRL ? "_g" : "_b"; }

bool voiceFileExists(const std::string& line) { return ZQUtils::fileExists(("sound/dub/" + line + ".mp3").c_str()); }

}  // namespace

void DiseaseBase::setNextSceneFunction(NextSceneFunction function) { nextSceneFunction() = function; }

DiseaseBase::NextSceneFunction DiseaseBase::getNextSceneFunction() { return nextSceneFunction(); }

DiseaseBase::DiseaseBase() { ZQUtils::randomize(); }

DiseaseBase::~DiseaseBase() = default;

bool DiseaseBase::init() { return ZQLayer::init(); }

void DiseaseBase::onEnterTransitionDidFinish() {
    ZQLayer::onEnterTransitionDidFinish();
    eng::log(kLogTag, "%s: %s", "onEnterTransitionDidFinish", "removeUnusedTextures...");
    eng::TextureCache::getInstance()->removeUnusedTextures();
}

// ===== The patient ======================================================================================

int DiseaseBase::patientModelIndex() { return g_clickSprite ? g_clickSprite->getModelIndex() : -1; }

// With no patient this is -1, which the voice methods below take as "no line to play".
int DiseaseBase::patientDiseaseIndex() { return g_clickSprite ? g_clickSprite->getDiseaseIndex() : -1; }

ModelSex DiseaseBase::patientModelSex() { return g_clickSprite ? g_clickSprite->getModelSex() : MODEL_SEX_BOY; }

// ===== Building =========================================================================================

bool DiseaseBase::initWithFileName(const std::string& file, bool convertSpots, bool changeExpression) {
    // The new layout is loaded before the old one is touched, so a missing file returns false and
    // leaves the current layout and flags as they were.
    ZQLayerPList* layout = ZQLayerPList::create(file, false);
    if (!layout) {
        eng::log(kLogTag, "no layout %s", file.c_str());
        return false;
    }
    if (m_layout) m_layout->removeFromParent(true);
    m_layout = layout;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    layout->setAnchorPoint(eng::Point(0.5f, 0.5f));
    // The anchor of 0.5, 0.5 has to count for the position; otherwise the layout's corner, not its
    // middle, would land on the screen centre.
    layout->ignoreAnchorPointForPosition(false);
    layout->setPosition(eng::Point(win.width / 2, win.height / 2));
    addChild(layout);
    // Has to come after m_layout is set, because the conversion works on that member.
    if (convertSpots) changeDiseaseToSpriteDisease("disease");
    m_changeExpressionFlag = changeExpression;
    return true;
}

void DiseaseBase::setLayoutDocument(ZQLayerPList* layout) {
    // Without this check, passing the current layout again would remove it from its parent and
    // could destroy it before it is stored. Null is accepted and leaves the game without a layout.
    // Unlike initWithFileName, nothing here centres the layout, converts spots or sets the
    // expression flag.
    if (m_layout == layout) return;
    if (m_layout) m_layout->removeFromParent(true);
    m_layout = layout;
    if (layout && !layout->getParent()) addChild(layout);
}

bool DiseaseBase::initWithClickModel(const std::string& folder, bool convertSpots, bool changeExpression) {
    const int model = patientModelIndex();
    // The range check also catches the -1 of a missing patient, so modelLayoutName only gets a
    // valid model.
    if (model < 0 || model >= MODEL_COUNT) {
        eng::log(kLogTag, "no patient model %d for %s", model, folder.c_str());
        return false;
    }
    return initWithFileName(folder + modelLayoutName(model) + ".plist", convertSpots, changeExpression);
}

void DiseaseBase::changeDiseaseToSpriteDisease(const std::string& keyword) {
    if (!m_layout) return;
    for (int i = 0; i < m_layout->getSubNodeCount(); ++i) {
        // The keyword may stand anywhere in the key. checkAllDiseaseClean looks for "disease" in
        // the same way, so both agree on what a spot is.
        if (!contains(m_layout->getSubKeyByIndex(i), keyword)) continue;
        ZQSprite* child = m_layout->getSubSpriteByIndex(i);
        // Spots already converted are passed over, so a second call does not reset their status to
        // dirty.
        if (!child || dynamic_cast<SpriteDisease*>(child)) continue;
        SpriteDisease* spot = SpriteDisease::create();
        if (!spot) continue;
        spot->loadSpriteTexture(child->getSpriteFileName(), false);
        spot->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        // Place and other properties are copied while the old sprite is still in the layout; it
        // need not outlive setSubNode.
        ZQBase::copyProperties(child, spot, false);
        m_layout->setSubNode(i, spot);
    }
}

// ===== Hand =============================================================================================

void DiseaseBase::createHandWith(const char* picture) {
    // A game keeps its first hand. After initPatientHand, the creatHand call in the initHandWith
    // methods changes nothing, so the tool goes into the patient's hand; without it they make the
    // nurse's hand.
    if (m_hand) return;
    Hand* hand = Hand::create(picture);
    if (!hand) {
        eng::log(kLogTag, "no hand %s", picture);
        return;
    }
    m_hand = hand;
    // Hands over a rectangle that was set before the hand existed; setCollisionRect covers the
    // later changes.
    hand->setCollisionRect(m_collisionRect);
    hand->setOnHandToolTouchCallback<DiseaseBase>(this, &DiseaseBase::onHandToolTouching);
    hand->setOnHandToolLeaveCallback<DiseaseBase>(this, &DiseaseBase::onHandToolLeaveTarget);
    hand->setOnHandToolTouchAble<DiseaseBase>(this, &DiseaseBase::onHandToolTouchAble);
    hand->setOnHandToolTouchEnd<DiseaseBase>(this, &DiseaseBase::onHandToolTouchEnd);
    hand->setOnHandToolWillMoveTo<DiseaseBase>(this, &DiseaseBase::onHandToolWillMoveTo);
    addChild(hand, kHandZ);
}

void DiseaseBase::creatHand() { createHandWith(kNurseHand); }

void DiseaseBase::initPatientHand() { createHandWith(kPatientHand); }

void DiseaseBase::creatPatientHand() { createHandWith(kPatientHand); }

void DiseaseBase::initHandWithFileName(const std::string& picture, const eng::Point& point, int tag) {
    creatHand();
    if (m_hand) m_hand->initHandToolLayer(picture, tag, point);
}

void DiseaseBase::initHandWithFileName(const std::string& picture, const eng::Rect& correctRect,
                                       const eng::Point& point, int tag) {
    creatHand();
    if (m_hand) m_hand->initHandToolLayer(picture, correctRect, tag, point);
}

void DiseaseBase::initHandWithFileNameAddTouchRect(const std::string& picture, float extraWidth, float extraHeight,
                                                   const eng::Point& point, int tag) {
    creatHand();
    if (m_hand) m_hand->initHandToolLayerAddTouchRect(picture, tag, point, extraWidth, extraHeight);
}

void DiseaseBase::initHandWithFileNameAddTouchRect(const std::string& picture, const eng::Rect& correctRect,
                                                   float extraWidth, float extraHeight, const eng::Point& point,
                                                   int tag) {
    creatHand();
    if (m_hand) m_hand->initHandToolLayerAddTouchRect(picture, correctRect, tag, point, extraWidth, extraHeight);
}

void DiseaseBase::initHandWithLayer(LayerExpand* tool, const eng::Point& point, int tag) {
    creatHand();
    if (m_hand) m_hand->initHandToolLayer(tool, tag, point);
}

void DiseaseBase::initHandWithPlate(ZQLayer* plate, const eng::Point& point, int tag) {
    creatHand();
    if (m_hand) m_hand->initHandWithPlate(plate, tag, point);
}

void DiseaseBase::setCollisionRect(const eng::Rect& rect) {
    m_collisionRect = rect;
    if (m_hand) m_hand->setCollisionRect(rect);
}

// ===== Cleaning and finishing ===========================================================================

void DiseaseBase::checkAllDiseaseClean(bool fadeTool) {
    // A child with "disease" in its key that is not a SpriteDisease counts as unfinished, so such
    // pictures need converting before the game can end this way. With no layout, or no such key,
    // everything counts as clean.
    if (m_layout) {
        for (int i = 0; i < m_layout->getSubNodeCount(); ++i) {
            if (!contains(m_layout->getSubKeyByIndex(i), "disease")) continue;
            auto* spot = dynamic_cast<SpriteDisease*>(m_layout->getSubNodeByIndex(i));
            if (!spot || spot->getDiseaseStatus() != DISEASE_STATUS_DONE) return;
        }
    }
    // One finish per mini-game: a later all-clean changes nothing.
    if (m_cleanReported) return;
    m_cleanReported = true;
    // Set before the call below, which reads it to decide whether the tool fades out.
    m_fadeToolFlag = fadeTool;
    cleanAllDiseaseCallBack();
}

void DiseaseBase::reduceOpacity(SpriteDisease* spot, int step, int floor) {
    if (!spot) return;
    // The finish started below may drop the spot from the layout, and it is still used after that
    // call.
    eng::RefPtr<SpriteDisease> keep(spot);
    spot->setDiseaseStatus(DISEASE_STATUS_TREATING);
    // With opacity 255, step 60 and floor 50, three calls leave 195, 135 and 75; the fourth gets
    // 15, which is not above the floor, so the spot is hidden and done.
    const int next = static_cast<int>(spot->getOpacity()) - step;
    if (next > floor) {
        // A negative step can push the value over 255. The cap keeps it from wrapping: 260 would
        // become 4 as a uint8_t.
        spot->setOpacity2(static_cast<uint8_t>(next > 255 ? 255 : next));
        return;
    }
    spot->setVisible(false);
    // Must be set before the check, which would otherwise find this very spot unfinished and never
    // start the finish.
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    checkAllDiseaseClean(true);
    spot->setOpacity2(0);
}

void DiseaseBase::cleanAllDiseaseCallBack() {
    // Also works when called directly, without spots. Marking the clean as reported then keeps a
    // later checkAllDiseaseClean from changing the fade flag.
    if (m_finishStarted) return;
    m_finishStarted = true;
    m_cleanReported = true;

    // The toolbar is found only when the direct parent is a MiniGameRoom; under another parent
    // this step is skipped.
    if (auto* room = dynamic_cast<MiniGameRoom*>(getParent())) {
        if (YRToolbar* toolbar = room->getToolBar()) {
            toolbar->setVisible(false);
            toolbar->setEnabled(false, true);
        }
    }
    if (ZQLayer* tool = m_toolLayer.get()) {
        tool->moveAble = false;
        if (m_fadeToolFlag) {
            tool->stopAllActions();
            tool->runActionFadeOut(kToolFadeSeconds, 0, true, 3, true);
        }
    }
    ZQUtils::hideAds();

    const int disease = patientDiseaseIndex();
    // The index is written to the patient first because onPlaySoundInPlayGame reads it from there.
    // Diseases 25 and 28 give lines such as "25_n_2"; 26, 29 and 30 keep their index and get no
    // line here; the rest, such as 31, become 33 and give "33_p_g_2_r" for a girl. From here on
    // patientDiseaseIndex returns the new number.
    if (disease == 25 || disease == 28) {
        if (g_clickSprite) g_clickSprite->setDiseaseIndex(25);
        onPlaySoundInPlayGame(false, true, true, "_n");
    } else if (disease != 26 && disease != 29 && disease != 30) {
        if (g_clickSprite) g_clickSprite->setDiseaseIndex(33);
        onPlaySoundInPlayGame(true, true, true, "_p");
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(kPraiseSeconds),
                                    eng::CallFunc::create(this, &DiseaseBase::cleanAllDiseaseAndNextScene)));
}

void DiseaseBase::cleanAllDiseaseAndNextScene() {
    if (m_celebrated) return;
    m_celebrated = true;
    ZQUtils::playEffect(kFinishSound);
    // The subclass's last chance to act before the face changes and the particles start.
    gotoNextSceneBefore();
    changeModelExpression(m_layout);
    if (eng::ParticleSystem* particles = eng::ParticleSystem::create(kFinishParticles)) {
        // Kept so that gotoNextScene can stop the fountain.
        m_finishParticle = particles;
        // A fountain from the middle of the screen, over the patient.
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        particles->setPosition(eng::Point(win.width / 2, win.height / 2));
        addChild(particles, kFinishParticleZ);
    } else {
        eng::log(kLogTag, "no particles %s", kFinishParticles);
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(kCelebrateSeconds),
                                    eng::CallFunc::create(this, &DiseaseBase::gotoNextScene)));
}

void DiseaseBase::gotoNextScene() {
    if (m_sceneChanged) return;
    // Set before the scene is asked for, so if none comes the game stays where it is and later
    // calls do not try again.
    m_sceneChanged = true;
    ZQUtils::stopAllEffect();
    if (m_finishParticle) m_finishParticle->stopSystem();
    NextSceneFunction function = nextSceneFunction();
    eng::Scene* scene = function ? function() : nullptr;
    if (!scene) {
        eng::log(kLogTag, "no scene to go to after the treatment");
        return;
    }
    ZQUtils::showScene(scene, kFadeSeconds);
}

void DiseaseBase::setToolLayerHideAndRemove(bool remove) {
    eng::RefPtr<ZQLayer> tool = m_toolLayer;
    if (!tool) return;
    tool->runActionFadeOut(0.5f, 0, true, 3, true);
    if (remove) {
        tool->removeFromParent(true);
        m_toolLayer = nullptr;
    }
}

// ===== Face and sound ===================================================================================

void DiseaseBase::changeModelExpression(ZQLayerPList* layout) {
    if (!m_changeExpressionFlag || !layout) return;
    ZQSprite* face = layout->getSubSpriteByKey("expression");
    if (!face) return;
    std::string name = face->getSpriteFileName();
    // Faces 001, 003 and 004 all turn into 002. A face already at 002 is not loaded again, and the
    // laugh below plays even when the new picture is missing.
    ZQUtils::replace(name, "001", "002");
    ZQUtils::replace(name, "003", "002");
    ZQUtils::replace(name, "004", "002");
    if (name != face->getSpriteFileName()) {
        if (ZQUtils::fileExists(name.c_str()))
            face->loadSpriteTexture(name, false);
        else
            eng::log(kLogTag, "no happy face %s", name.c_str());
    }
    onPlayModelHappySound();
}

void DiseaseBase::changeModelExpression(ZQSprite* sprite, const char* from, const char* to) {
    if (!sprite || !from || !to) return;
    std::string name = sprite->getSpriteFileName();
    // If the name does not contain the text to replace, the face stays. This overload ignores the
    // expression flag and plays no sound.
    if (!ZQUtils::replace(name, from, to)) return;
    if (ZQUtils::fileExists(name.c_str()))
        sprite->loadSpriteTexture(name, false);
    else
        eng::log(kLogTag, "no face %s", name.c_str());
}

void DiseaseBase::onPlayModelHappySound() {
    if (!m_changeExpressionFlag) return;
    const int model = patientModelIndex();
    if (model < 0 || model >= MODEL_COUNT) {
        eng::log(kLogTag, "no patient model %d for the happy sound", model);
        return;
    }
    ZQUtils::playEffect((std::string(modelSoundStem(model)) + "_haha").c_str());
}

void DiseaseBase::onPlayModelPainSound() {
    // Unlike the happy sound, this one does not depend on the expression flag.
    const int model = patientModelIndex();
    if (model < 0 || model >= MODEL_COUNT) {
        eng::log(kLogTag, "no patient model %d for the pain sound", model);
        return;
    }
    ZQUtils::playEffect((std::string(modelSoundStem(model)) + "_pain").c_str());
}

void DiseaseBase::onPlayIntervalSound(long long intervalMs, const char* key) {
    const int64_t now = ZQUtils::millisecond();
    // The first call gets through whatever the clock says. With an interval of 1000 and a last
    // sound at 5000, a call at 6000 is dropped and one at 6001 plays. One timer serves all keys,
    // and a null key restarts it silently.
    if (m_intervalSoundPlayed && now - m_lastIntervalSoundTime <= intervalMs) return;
    m_intervalSoundPlayed = true;
    m_lastIntervalSoundTime = now;
    if (key) ZQUtils::playEffect(key);
}

std::string DiseaseBase::inGameVoiceLine(int diseaseIndex, ModelSex sex, bool withSex, bool numbered, bool right,
                                         const std::string& suffix, int n) {
    if (diseaseIndex == -1) return "";
    // The parts go in a fixed order: 31, "_p", girl, number 2 and right give "31_p_g_2_r", and
    // wrong ends in "_e". That last part is added only when both sex and number are asked for, so
    // otherwise the right flag has no effect.
    std::string line = std::to_string(diseaseIndex) + suffix;
    if (withSex) line += sexSuffix(sex);
    if (numbered) line += "_" + std::to_string(n);
    if (withSex && numbered) line += right ? "_r" : "_e";
    return line;
}

std::string DiseaseBase::openingVoiceLine(int diseaseIndex, ModelSex sex) {
    if (diseaseIndex == -1) return "";
    const std::string plain = std::to_string(diseaseIndex) + "_n";
    // The line for both sexes wins over the one by sex: for disease 31 and a girl, "31_n" is tried
    // first, then "31_n_g". With neither file the result is empty, which playVoiceLine turns down.
    if (voiceFileExists(plain)) return plain;
    const std::string withSex = plain + sexSuffix(sex);
    if (voiceFileExists(withSex)) return withSex;
    return "";
}

bool DiseaseBase::playVoiceLine(const std::string& line) {
    if (line.empty() || !voiceFileExists(line)) return false;
    // The file alone is not enough; the line must also be known as an effect key.
    if (ZQUtils::getEffectIndexByKey(line.c_str()) < 0) return false;
    ZQUtils::playEffect(line.c_str());
    return true;
}

void DiseaseBase::onPlaySoundInPlayGame(bool withSex, bool numbered, bool right, const std::string& suffix) {
    const int disease = patientDiseaseIndex();
    if (disease == -1) return;
    int n = 0;
    // Draws again until the number differs from the last one, so the same number does not come
    // twice running. The loop ends only because the draw can give more than one value.
    do {
        n = ZQUtils::randomInt(2) + 1;
    } while (n == m_lastVoiceNumber);
    m_lastVoiceNumber = n;
    playVoiceLine(inGameVoiceLine(disease, patientModelSex(), withSex, numbered, right, suffix, n));
}

// ===== Hooks ============================================================================================

void DiseaseBase::onHandToolTouchAble(eng::Node*, void*) {}
void DiseaseBase::onHandToolTouchEnd(eng::Node*, void*) {}
void DiseaseBase::onHandToolTouching(eng::Node*, void*) {}
void DiseaseBase::onHandToolLeaveTarget(eng::Node*, void*) {}
void DiseaseBase::onMovingBoneCurrect(eng::Node*, void*) {}
void DiseaseBase::gotoNextSceneBefore() {}
void DiseaseBase::onHandToolTouchAfterCallBack() {}
// The one hook that returns an answer; the default is true whatever the node.
bool DiseaseBase::onHandToolWillMoveTo(eng::Node*, void*) { return true; }
void DiseaseBase::onHandOverToolCallBack() {}
void DiseaseBase::onRegainHandCallBack() {}

void DiseaseBase::onBeginIntoScene() {
    // A subclass that overrides this has to call it or play its own opening line.
    playVoiceLine(openingVoiceLine(patientDiseaseIndex(), patientModelSex()));
}
