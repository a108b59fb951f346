/*
 * Leaves short-lived dabs along the path of a dragged tube and clears the spots it meets. The two
 * run apart: the will-move callback turns the finger's position into a nozzle position and adds
 * dabs, while the touching callback changes the status of spots and asks the base for the end.
 * Dabs are only decoration, so the game can finish without the salve layer. Opening the tube and
 * making a dab are static because P011 uses them too.
 */
#include "src/game/minigames/P010.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/action/ZQActionRemove.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P010* P010::create() { return eng::createAutoreleased<P010>(); }

bool P010::initP010() {
    if (!initWithClickModel(kFolder, true, true)) eng::log(kLogTag, "%s: %s", "initP010", kFolder);
    setTouchOffset(eng::Point(-20, 95));
    initHandWithFileName(kTube, eng::Point(100, 80), kTubeTag);
    initSalveLayer();
    return true;
}

void P010::initSalveLayer() {
    ZQLayerPList* layout = getLayerPList();
    // A second call keeps the first layer. The layout owns it as its child, and m_salveLayer is a
    // plain pointer that is valid only while the layout keeps it.
    if (!layout || m_salveLayer) return;
    ZQLayer* salve = ZQLayer::create();
    if (!salve) return;
    salve->setContentSize(eng::Size(kSalveWidth, kSalveHeight));
    salve->setPosition(eng::Point(kSalveX, kSalveY));
    layout->addChild(salve, kSalveZ);
    m_salveLayer = salve;
}

void P010::openTube(ZQLayer* tube) {
    if (!tube) return;
    // The picture is found by its tag; a tube without one is still turned.
    if (auto* picture = dynamic_cast<ZQSprite*>(tube->getChildByTag(LayerExpand::kPictureTag)))
        picture->loadSpriteTextureAddSuffix("_", "open", false);
    tube->setRotation(kTubeAngle);
}

void P010::addBlob(ZQLayer* layer, const eng::Point& point) {
    if (!layer) return;
    ZQSprite* blob = ZQSprite::create(kBlob);
    if (!blob) return;
    blob->setPosition(point);
    // It starts clear and fades in where the nozzle is.
    blob->setOpacity2(0);
    layer->addChild(blob);
    blob->runAction(eng::Sequence::create(eng::FadeIn::create(kBlobFadeSeconds), eng::Show::create(),
                                          eng::DelayTime::create(kBlobStaySeconds),
                                          eng::FadeOut::create(kBlobFadeSeconds), eng::Hide::create(),
                                          ZQActionRemove::create()));
}

void P010::addSalve(const eng::Point& point) {
    const int64_t now = ZQUtils::millisecond();
    // The flag lets the first dab through whatever the clock says. After a dab at 1000 ms, one at
    // 1015 is dropped and one at 1020 is added.
    if (m_salveAdded && now - m_lastSalveTime < kBlobGapMs) return;
    onPlayIntervalSound(kSwabSoundMs, "swab");
    m_salveAdded = true;
    m_lastSalveTime = now;
    addBlob(m_salveLayer, point);
}

void P010::onBeginIntoScene() {
    onPlayModelPainSound();
    DiseaseBase::onBeginIntoScene();
}

void P010::onHandToolTouchAfterCallBack() { openTube(getToolLayer()); }

// The data must point to a ZQTouchEvent, since the cast is unchecked. Every path returns true,
// whether or not a dab was added.
bool P010::onHandToolWillMoveTo(eng::Node* node, void* data) {
    auto* event = static_cast<ZQTouchEvent*>(data);
    if (!node || !event || !m_salveLayer || !node->getParent()) return true;
    // The nozzle lies away from the finger by the touch offset: a touch at (300, 200) puts it at
    // (280, 295) in the parent's space, which is then converted by way of world space.
    const eng::Point world = node->getParent()->convertToWorldSpace(eng::Point(event->x, event->y) + getTouchOffset());
    const eng::Point probe = m_salveLayer->convertToNodeSpace(world);
    // The test is in the salve layer's own space, so the area starts at (0, 0) and not at kSalveX,
    // kSalveY.
    if (eng::Rect(0, 0, kSalveWidth, kSalveHeight).containsPoint(probe)) addSalve(probe);
    return true;
}

void P010::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    if (!spot || spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    // Marking the spot first keeps the next drag steps from restarting its fade; the check below
    // runs at once, while the spot is still fading.
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    spot->runActionFadeOut(kSpotFadeSeconds, 0, true, 0, true);
    checkAllDiseaseClean(true);
}
