/*
 * Lets the player try pills until one matches the patient's colour, with the number in the face's
 * picture name as the state: 001 accepts a pill, 003 is chewing, 005 is spitting.
 * onHandToolTouching hides the pill and starts a sequence on it that calls onOpenMouth and then
 * onOpenMouthAfter, where the colours are compared. A match ends the game. A mismatch starts a
 * second sequence that takes the pill home and ends in onToolLayerRestore. A new pill is accepted
 * once the spot is dirty and the face is back at 001.
 */
#include "src/game/minigames/P004.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";

// The names become part of resource paths, so they must match the folders and particle files: blue
// leads to disease/P004/blue/ and particles/blue.plist.
const char* colorName(PillColor color) {
    switch (color) {
        case PILL_COLOR_RED: return "red";
        case PILL_COLOR_YELLOW: return "yellow";
        case PILL_COLOR_BLUE: return "blue";
        default: return "";
    }
}

// Whether the face's picture name holds the number.
bool faceShows(ZQSprite* face, const char* number) {
    return face && face->getSpriteFileName().find(number) != std::string::npos;
}
}  // namespace

P004* P004::create() { return eng::createAutoreleased<P004>(); }

bool P004::initP004() {
    static const PillColor kDrawn[] = {PILL_COLOR_RED, PILL_COLOR_YELLOW, PILL_COLOR_BLUE};
    // The remainder keeps the index between 0 and 2 even if the draw could return 3, which would
    // wrap to 0.
    return initP004WithColor(kDrawn[ZQUtils::randomInt(3) % 3]);
}

bool P004::initP004WithColor(PillColor color) {
    m_color = color;
    const std::string name = colorName(color);
    eng::log("P004", "patient colour %s", name.c_str());
    const std::string folder = std::string(kFolder) + name + "/";
    if (!initWithClickModel(folder, true, true)) eng::log(kLogTag, "%s: %s", "initP004", folder.c_str());
    setPointCollisionFlag(false);
    if (ZQLayer* plate = createToolLayer()) initHandWithPlate(plate, eng::Point(-50, 30), 10);

    const std::string particles = "particles/" + name + ".plist";
    if (eng::ParticleSystem* glow = eng::ParticleSystem::create(particles)) {
        // Behind the patient's body: the layout is laid out for a wider screen than its patient's
        // place, so the window's centre would put the glow beside the patient.
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        eng::Point place(win.width / 2, win.height / 2);
        ZQLayerPList* layout = getLayerPList();
        if (eng::Node* body = layout ? layout->getSubNodeByKey("body") : nullptr)
            place = layout->nodeToParentTransform().apply(body->getPosition());
        glow->setPosition(place);
        // One below the layout's own order, so the glow is drawn behind it whatever that order is.
        addChild(glow, layout ? layout->getZOrder() - 1 : -1);
        m_particles = glow;
    } else {
        eng::log(kLogTag, "%s: %s", "initP004", particles.c_str());
    }
    if (ZQLayerPList* layout = getLayerPList()) {
        m_expression = layout->getSubSpriteByKey("expression");
        if (!m_expression) eng::log(kLogTag, "%s: %s", "initP004 no child", "expression");
        // Saved once here as the start of each spit; saving it later could pick up the moved
        // position.
        if (ZQSprite* saliva = layout->getSubSpriteByKey("saliva")) saliva->saveCurrentPosition();
        else eng::log(kLogTag, "%s: %s", "initP004 no child", "saliva");
    }
    return true;
}

ZQLayer* P004::createToolLayer() {
    ZQLayer* plate = ZQLayer::create();
    if (!plate) return nullptr;
    ZQSprite* tray = ZQSprite::create("disease/plate.png");
    tray->setAnchorPoint(eng::Point(0, 0));
    tray->setVisible(false);
    plate->setContentSize(tray->getContentSize());
    plate->addChild(tray);
    // The pills sit in a blister card: without it they float in a column above the open glove.
    if (ZQSprite* card = ZQSprite::create("disease/P004/card.png")) {
        card->setAnchorPoint(eng::Point(0, 0));
        card->setPosition(eng::Point(126, 26));
        // The order -1 draws the card behind the pills, which are added at the default order.
        plate->addChild(card, -1);
    }
    // The pills share x 140 and stand 50 apart, at y 40, 90 and 140, to fit the card at (126, 26).
    if (LayerExpand* red = creatToolLayer("disease/P004/001.png", PILL_COLOR_RED, eng::Point(140, 40))) plate->addChild(red);
    if (LayerExpand* blue = creatToolLayer("disease/P004/002.png", PILL_COLOR_BLUE, eng::Point(140, 90))) plate->addChild(blue);
    if (LayerExpand* yellow = creatToolLayer("disease/P004/003.png", PILL_COLOR_YELLOW, eng::Point(140, 140)))
        plate->addChild(yellow);
    return plate;
}

LayerExpand* P004::creatToolLayer(const std::string& picture, PillColor color, const eng::Point& point) {
    LayerExpand* tool = LayerExpand::create();
    SpritePill* pill = SpritePill::create(picture);
    if (!tool || !pill) return nullptr;
    pill->setPillColor(color);
    pill->setDiseaseStatus(DISEASE_STATUS_DIRTY);
    pill->setAnchorPoint(eng::Point(0, 0));
    const eng::Size size = pill->getContentSize();
    tool->setContentSize(size);
    // The colour sits on this child and not on the tool, so onOpenMouthAfter has to find it again
    // by this tag.
    tool->addChild(pill, 0, kPillTag);
    tool->setPosition(point);
    if (const eng::Rect* mouth = getLayerPList() ? getLayerPList()->getRectByKey("Rect") : nullptr) {
        // All three pills get the same mouth rectangle; a wrong colour is not turned away here but
        // found out after the chewing.
        tool->setCorrectRect(*mouth);
    } else {
        eng::log(kLogTag, "%s: %s", "creatToolLayer no rectangle", "Rect");
    }
    // Adds 15 on every side, so a 60 × 40 pill can be grabbed over 90 × 70.
    tool->setCustomizeTouchRect(eng::Rect(-15, -15, size.width + 30, size.height + 30), true);
    return tool;
}

// Plays this game's own voice first and puts off the base's start by 1 second, so the base version
// must not be called here as well.
void P004::onBeginIntoScene() {
    onPlaySoundInPlayGame(true, false, true, "_p");
    runAction(eng::Sequence::create(eng::DelayTime::create(kSecondVoiceDelay),
                                    eng::CallFunc::create(this, &P004::onPlayPatientSoundAfter)));
}

void P004::onPlayPatientSoundAfter() { DiseaseBase::onBeginIntoScene(); }

void P004::onHandToolTouchAble(eng::Node*, void*) { ZQUtils::playEffect("PickupPill"); }

void P004::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    LayerExpand* pill = Hand::convertToLayerExpand(getToolLayer());
    // Only with the mouth closed: a pill offered while it chews or spits is ignored.
    if (!spot || !pill || spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY || !faceShows(m_expression.get(), "001"))
        return;
    ZQUtils::playEffect("eat");
    pill->moveAble = false;
    pill->setDiseaseStatus(DISEASE_STATUS_TREATING);
    // Hidden and not removed, because the pill itself runs the sequence below and has to come back
    // if it is wrong.
    pill->setVisible(false);
    // Blocks a second pill on this spot until the wrong-colour path makes it dirty again.
    spot->setDiseaseStatus(DISEASE_STATUS_TREATING);
    // onOpenMouthAfter follows onOpenMouth by 1.5 seconds: 1.0 of chewing, 0.3 for the fade and
    // 0.2 of pause.
    pill->runAction(eng::Sequence::create(
        eng::CallFuncN::create(this, &P004::onOpenMouth), eng::DelayTime::create(kChewSeconds),
        // the hidden pill's fade-out
        eng::DelayTime::create(kFadeSeconds), eng::Hide::create(), eng::DelayTime::create(kSwallowPause),
        eng::CallFuncN::create(this, &P004::onOpenMouthAfter)));
}

// Leaving 001 is what closes the face to further pills.
void P004::onOpenMouth(eng::Node*) { changeModelExpression(m_expression.get(), "001", "003"); }

void P004::onOpenMouthAfter(eng::Node* node) {
    LayerExpand* pill = Hand::convertToLayerExpand(node);
    ZQLayerPList* layout = getLayerPList();
    if (!pill || !layout) return;
    auto* sprite = dynamic_cast<SpritePill*>(pill->getChildByTag(kPillTag));
    // A pill whose sprite can't be found takes the wrong-colour path.
    if (sprite && sprite->getPillColor() == m_color) {
        ZQUtils::playEffect("swallow");
        if (ZQSprite* rash = layout->getSubSpriteByKey("disease")) rash->runActionFadeOut(kFadeSeconds, 0, true, 0, true);
        if (m_particles) {
            m_particles->stopSystem();
            m_particles->removeFromParent(true);
            // Dropping the reference lets the removed glow be freed, and getColorParticles gives
            // null from then on.
            m_particles = nullptr;
        }
        cleanAllDiseaseCallBack();
        // The spot stays in treatment and the face at 003, so no other pill is accepted after the
        // right one.
        return;
    }
    setToolLayer(nullptr);
    changeModelExpression(m_expression.get(), "003", "005");
    ZQUtils::playEffect("spit");
    if (ZQSprite* saliva = layout->getSubSpriteByKey("saliva")) {
        // An earlier spit leaves the saliva moved, faded out and hidden, so position, opacity and
        // visibility are all reset before it runs again.
        saliva->stopAllActions();
        saliva->setPosition(saliva->getSavedPosition());
        saliva->setOpacity2(255);
        saliva->setVisible(true);
        // Moves 20 left and 20 down in 0.15 seconds, then fades for 0.2 and hides.
        saliva->runAction(eng::Sequence::create(eng::MoveTo::create(kSpitSeconds, saliva->getSavedPosition() - eng::Point(20, 20)),
                                                eng::FadeOut::create(kSalivaFadeSeconds), eng::Hide::create()));
    }
    // The spot is ready for another try, but the face at 005 still holds pills off until
    // onToolLayerRestore.
    if (auto* spot = dynamic_cast<SpriteDisease*>(layout->getSubNodeByKey("disease")))
        spot->setDiseaseStatus(DISEASE_STATUS_DIRTY);
    pill->setDiseaseStatus(DISEASE_STATUS_DIRTY);
    // This runs inside the pill's own first sequence, as its last step, so stopping it cuts
    // nothing short.
    pill->stopAllActions();
    // The lambda holds a counted reference, so the pill can't be freed before its callback has
    // run.
    eng::RefPtr<LayerExpand> back(pill);
    // The pill travels while still hidden and fades in once home. The face is restored after 1.6
    // seconds: 0.3 for the move, 0.3 for the fade and 1.0 of delay.
    pill->runAction(eng::Sequence::create(
        eng::MoveTo::create(kBackSeconds, pill->getSavedPosition()), eng::CallFunc::create([back]() {
            back->setVisible(true);
            if (auto* picture = dynamic_cast<ZQSprite*>(back->getChildByTag(kPillTag)))
                picture->runActionFadeIn(kFadeSeconds, 0, true, 0, true);
        }),
        eng::DelayTime::create(kFadeSeconds), eng::DelayTime::create(kRestoreDelay),
        eng::CallFuncN::create(this, &P004::onToolLayerRestore)));
}

// Back at 001 the face accepts pills again, so this has to stay the last step of the spit.
void P004::onToolLayerRestore(eng::Node*) { changeModelExpression(m_expression.get(), "005", "001"); }
