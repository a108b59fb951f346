/*
 * Deals five candies and five wishes as two separate random orders and lets the child match them
 * by dragging. initP029 clears the shared flag arrays, then draws the wishes, then offers the
 * first candy, because the candy's target is looked up in the finished wishes. A drop is judged
 * only on release: a hit marks the patient fed and, after a short fade, onGetCorrectCandyCallBack
 * offers the next candy or ends the game. Beside this a repeating timer picks a hungry patient and
 * fades its bubble in and out.
 */
#include "src/game/minigames/P029.h"

#include <cstdio>
#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/common/GameState.h"
#include "src/game/common/GameTypes.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
constexpr int kCandyHeldTag = 1;

int countSet(const P029::Flags& flags) {
    int n = 0;
    for (bool f : flags) n += f ? 1 : 0;
    return n;
}
}  // namespace

P029* P029::create() { return eng::createAutoreleased<P029>(); }

bool P029::initP029() {
    // The arrays are globals that outlive a game, so a second start needs this reset: with all
    // five flags still set, randomCandy would return −1 at once.
    MODEL_CANDY_ORDER.fill(1);
    MODEL_GET_CANDY.fill(false);
    CANDY_APPEAR.fill(false);
    CANDY_TWINKLE.fill(false);
    PROMPT_APPEAR.fill(false);
    if (!initWithFileName(kLayout, true, false)) {
        // The room keeps its back button; the game has nothing to play.
        eng::log(kLogTag, "%s: %s", "initP029", kLayout);
        return true;
    }
    randomPatientCandy();

    m_candy = getLayerPList()->getSubSpriteByKey("candy");
    if (!m_candy) {
        eng::log(kLogTag, "%s: %s", "initP029", "no candy");
        return true;
    }
    m_candy->moveAble = true;
    m_candy->clickAble = false;
    m_candy->noClickMoveEffect();
    const eng::Size size = m_candy->getContentSize();
    m_candy->setCustomizeTouchRect(eng::Rect(-kTouchMargin, -kTouchMargin, size.width + 2 * kTouchMargin,
                                             size.height + 2 * kTouchMargin),
                                   true);
    // Place and scale are saved before the pulse starts, so later restores bring back the layout's
    // values and not a swollen moment of the pulse.
    m_candy->saveCurrentPosition();
    m_candy->saveCurrentScale();
    m_candy->setOnTouchAble<P029>(this, &P029::onCandyTouchAble);
    m_candy->setOnMoving<P029>(this, &P029::onCandyMoving);
    m_candy->setOnTouchEnded<P029>(this, &P029::onCandyTouchEnded);
    const int c = randomCandy(CANDY_APPEAR, true);
    // The picture must be loaded before setCandyCorrectRect, which reads the candy's number from
    // the file name.
    m_candy->loadSpriteTexture(candyPicture(c), false);
    setCandyCorrectRect(m_candy);
    pulse(m_candy, 1.3f, 0.8f);

    schedule(&P029::onCandyTwinkleTimer, kPromptSeconds);
    return true;
}

// Files are numbered from 1 while candies count from 0, so candy 3 is "004.png"; the same number
// is what MODEL_CANDY_ORDER stores.
std::string P029::candyPicture(int c) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.png", c + 1);
    return std::string(kFolder) + name;
}

void P029::pulse(eng::Node* node, float high, float low) {
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(kPulseSeconds, high),
                                                                     eng::ScaleTo::create(kPulseSeconds, low))));
}

ZQSprite* P029::getPatient(int model) const {
    ZQLayerPList* layout = getLayerPList();
    if (!layout || model < 0 || model >= kPatients) return nullptr;
    return layout->getSubSpriteByKey(std::string("model_") + modelLayoutName(model));
}

// On false, out is left untouched. A stored result holds only while the layout stays where it is
// now.
bool P029::patientRectInWorld(int model, eng::Rect& out) const {
    ZQLayerPList* layout = getLayerPList();
    if (!layout || model < 0 || model >= kPatients) return false;
    const eng::Rect* rect = layout->getRectByKey(std::string("Rect_") + modelLayoutName(model));
    if (!rect) return false;
    out = layout->nodeToWorldTransform().apply(*rect);
    return true;
}

// ===== Draws ============================================================================================

int P029::randomCandy(Flags& flags, bool mark) {
    // A full array has to be turned away here, because the loop below redraws until it meets a
    // clear flag and would not end.
    if (countSet(flags) == kPatients) return -1;
    int r = 0;
    do {
        r = ZQUtils::randomInt(kPatients);
    } while (flags[static_cast<size_t>(r)]);
    if (mark) flags[static_cast<size_t>(r)] = true;
    eng::log(kLogTag, "%s: %s %d", "randomCandy", "draw", r);
    return r;
}

void P029::randomPatientCandy() {
    for (int i = 0; i < kPatients; ++i) {
        const int b = randomCandy(MODEL_GET_CANDY, true);
        // Stored before the patient is looked up, so the order is complete even when a patient's
        // picture is absent. Each draw marks MODEL_GET_CANDY, so the five wishes all differ.
        MODEL_CANDY_ORDER[static_cast<size_t>(i)] = b + 1;
        ZQSprite* patient = getPatient(i);
        if (!patient) {
            eng::log(kLogTag, "%s: %s %d", "randomPatientCandy", "no patient", i);
            continue;
        }
        const eng::Size size = patient->getContentSize();
        ZQLayer* bubble = ZQLayer::create();
        bubble->ignoreAnchorPointForPosition(false);
        bubble->setAnchorPoint(eng::Point(0.5f, 0.5f));
        bubble->setContentSize(size);
        ZQSprite* cloud = ZQSprite::create(kBubblePicture);
        cloud->setPosition(eng::Point(size.width / 2, size.height / 2));
        bubble->addChild(cloud);
        ZQSprite* wish = ZQSprite::create(candyPicture(b));
        wish->setPosition(eng::Point(size.width / 2, size.height / 2));
        bubble->addChild(wish);
        // Transparent until the first prompt fades them in.
        cloud->setOpacity(0);
        wish->setOpacity(0);
        // The cloud's lower edge meets the patient's upper edge: for a patient 200 high and a
        // cloud 100 high the centre lies at 250, so the cloud spans 200 to 300.
        bubble->setPosition(eng::Point(size.width / 2, size.height + cloud->getContentSize().height / 2));
        bubble->setVisible(false);
        patient->addChild(bubble, 1, kBubbleTag);
        pulse(bubble, 1.3f, 0.9f);
    }
}

// Turns the picture's number back into a patient: "004.png" gives 4, and the patient whose entry
// in MODEL_CANDY_ORDER is 4 becomes the target. With no match, or no layout rectangle for it, the
// rectangle stays empty and onCandyTouchEnded takes every drop as a miss.
void P029::setCandyCorrectRect(ZQSprite* candy) {
    if (!candy) return;
    const std::string name = ZQUtils::getFileName(candy->getSpriteFileName().c_str());
    const int number = std::atoi(name.substr(0, 3).c_str());
    m_targetPatient = -1;
    for (int i = 0; i < kPatients; ++i) {
        if (MODEL_CANDY_ORDER[static_cast<size_t>(i)] == number) {
            m_targetPatient = i;
            break;
        }
    }
    m_correctRect = eng::Rect();
    if (m_targetPatient < 0 || !patientRectInWorld(m_targetPatient, m_correctRect))
        eng::log(kLogTag, "%s: %s %d", "setCandyCorrectRect", "no target for candy", number);
}

int P029::randomTwinkle(const Flags& fed, Flags& prompted, int& lastPrompted) {
    const int fedCount = countSet(fed);
    if (fedCount >= kPatients) return -1;
    // As the game always did: fed patients count among the prompted, so a cycle may restart before
    // every hungry patient has shown its wish.
    const int k = countSet(prompted);
    int r = 0;
    for (;;) {
        // k is counted once, before the loop. With two fed, a restart leaves those two flags set
        // and the draw adds a third; the next call finds k = 3 ≥ 5 − 2 and restarts again, so the
        // ban on the last patient is then what varies the prompts.
        if (k >= kPatients - fedCount) prompted = fed;
        r = ZQUtils::randomInt(kPatients);
        const auto i = static_cast<size_t>(r);
        if (fed[i] || prompted[i]) continue;
        // With four fed a single patient is left and must be allowed to repeat, or the loop would
        // not end.
        if (fedCount <= 3 && r == lastPrompted) continue;
        break;
    }
    prompted[static_cast<size_t>(r)] = true;
    lastPrompted = r;
    eng::log(kLogTag, "%s: %s %d", "randomTwinkle", "draw", r);
    return r;
}

// ===== The candy ========================================================================================

void P029::onCandyTouchAble(eng::Node* node, void*) {
    auto* candy = dynamic_cast<ZQSprite*>(node);
    if (!candy || !candy->moveAble) return;
    ZQUtils::playEffect("select_item");
    // Ends the pulse, or the glide home if the candy is caught on its way back; the next miss
    // still returns it to the saved place.
    candy->stopAllActions();
    candy->restoreSavedScale(0);
    candy->setUserTag(kCandyHeldTag);
}

void P029::onCandyMoving(eng::Node*, void*) {}

void P029::onCandyTouchEnded(eng::Node* node, void*) {
    auto* candy = dynamic_cast<ZQSprite*>(node);
    if (!candy || !candy->moveAble) return;
    const eng::Size size = candy->getContentSize();
    const eng::Rect own(0, 0, size.width, size.height);
    const eng::AffineTransform toCandy = candy->worldToNodeTransform();
    const int target = m_targetPatient;
    // World rectangles are brought into the candy's own space, where its picture starts at (0, 0).
    // The right patient is tested first, so a candy overlapping two neighbours is a hit if either
    // is the target.
    if (target >= 0 && m_correctRect.size.width > 0 && own.intersectsRect(toCandy.apply(m_correctRect))) {
        const int even = ZQUtils::randomInt(2);
        eng::log(kLogTag, "%s: %s %d", "onCandyTouchEnded", "draw", even);
        if (even == 0)
            ZQUtils::playEffect((std::string(modelSoundStem(target)) + "_haha").c_str());
        else
            onPlaySoundInPlayGame(target, true, true, true, "_p");
        if (ZQSprite* patient = getPatient(target)) {
            patient->removeAllChildren();
            patient->loadSpriteTextureAddSuffix("_", "laugh", false);
        }
        // Blocks the touch handlers during the 0.5 s wait and 0.3 s fade, so a delivered candy
        // cannot be dropped a second time.
        candy->moveAble = false;
        candy->stopAllActions();
        CANDY_TWINKLE[static_cast<size_t>(target)] = true;
        ++m_fedCount;
        candy->runAction(eng::Sequence::create(eng::DelayTime::create(kHitWaitSeconds),
                                               eng::FadeOut::create(kHitFadeSeconds), eng::Hide::create(),
                                               eng::CallFunc::create(this, &P029::onGetCorrectCandyCallBack)));
        return;
    }
    // Missed: back to its place; the patient it landed on, if any, says no.
    candy->stopAllActions();
    candy->runAction(eng::MoveTo::create(kMissBackSeconds, candy->getSavedPosition()));
    pulse(candy, 1.3f, 0.8f);
    for (int i = 0; i < kPatients; ++i) {
        eng::Rect rect;
        if (!patientRectInWorld(i, rect)) continue;
        if (!own.intersectsRect(toCandy.apply(rect))) continue;
        onPlaySoundInPlayGame(i, true, true, false, "_p");
        break;
    }
}

// The first candy is drawn in initP029 and four more here, so the fifth hit gets −1 and ends the
// game. The timer is stopped and m_candy cleared before the finish, as the candy is gone from the
// layout.
void P029::onGetCorrectCandyCallBack() {
    ZQSprite* candy = m_candy;
    if (!candy) return;
    candy->restoreSavedPosition(0);
    candy->restoreSavedScale(0);
    const int c = randomCandy(CANDY_APPEAR, true);
    if (c == -1) {
        candy->removeFromParent(true);
        m_candy = nullptr;
        unschedule(&P029::onCandyTwinkleTimer);
        cleanAllDiseaseCallBack();
        return;
    }
    candy->loadSpriteTexture(candyPicture(c), false);
    setCandyCorrectRect(candy);
    candy->setOpacity2(255);
    candy->setVisible(true);
    candy->moveAble = true;
    pulse(candy, 1.3f, 0.8f);
}

// ===== Prompts ==========================================================================================

void P029::onCandyTwinkleTimer(float) {
    const int p = randomTwinkle(CANDY_TWINKLE, PROMPT_APPEAR);
    if (p == -1) return;
    ZQSprite* patient = getPatient(p);
    if (!patient) return;
    onFadeInLayer(patient->getChildByTag(kBubbleTag));
}

void P029::onFadeInLayer(eng::Node* node) {
    auto* bubble = dynamic_cast<ZQLayer*>(node);
    if (!bubble) return;
    // The same bubble may come again at once (one patient left): its last fade ends as this one starts.
    bubble->stopAllActions();
    for (eng::Node* child : bubble->getChildren()) child->stopAllActions();
    pulse(bubble, 1.3f, 0.9f);
    bubble->setVisible(true);
    bubble->runActionFadeIn(kBubbleFadeSeconds, 0, true, 1, false);
    // 0.5 s in, 2.5 s shown and 0.5 s out make 3.5 s, the timer's whole period, so one bubble is
    // gone as the next appears.
    bubble->runActionFadeOut(kBubbleFadeSeconds, kBubbleFadeSeconds + kBubbleShownSeconds, true, 1, false);
}

// ===== Voice ============================================================================================

std::string P029::voiceLine(int model, bool withSex, bool numbered, bool right, const std::string& suffix, int n) {
    if (!withSex || !numbered) return "";
    return inGameVoiceLine(patientDiseaseIndex(), model == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY, true, true, right,
                           suffix, n);
}

void P029::onPlaySoundInPlayGame(int model, bool withSex, bool numbered, bool right, const std::string& suffix) {
    if (patientDiseaseIndex() == -1) return;
    int n = 0;
    // The numbers are 1 and 2 and the last one is refused, so the two lines alternate.
    do {
        n = ZQUtils::randomInt(2) + 1;
    } while (n == m_lastVoiceNumber);
    m_lastVoiceNumber = n;
    playVoiceLine(voiceLine(model, withSex, numbered, right, suffix, n));
}
