/*
 * Wears stains away by brushing: a drag step is passed to onHealDental and refused as a move, and
 * the callback lowers the current stain's opacity until the stain is finished.
 */
#include "src/game/dental/YellowTeeth.h"

#include "src/toolkit/sprite/ZQSprite.h"

YellowTeeth* YellowTeeth::create() { return eng::createAutoreleased<YellowTeeth>(); }

void YellowTeeth::initYellowTeeth(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least) {
    initWithPList(file, toothLayer);
    initToothDental(flags, most, least, true, true);
}

bool YellowTeeth::onLayerWillMoveTo(eng::Node* node, void* data) {
    onHealDental(node, data, false);
    return false;
}

void YellowTeeth::onHealDentalCallBack(eng::Node*, void*) {
    ZQSprite* stain = m_currentSprite;
    if (!stain) return;
    // From 60 the stain goes to 53 and stays; from 53 it would go to 46, so it is finished.
    const int next = static_cast<int>(stain->getOpacity()) - kBrushStep;
    if (next > kGoneAt) {
        stain->setOpacity2(static_cast<uint8_t>(next));
        return;
    }
    stain->setUserTag(kToothTreated);
    stain->setVisible(false);
    setToothState(m_currentTooth, kToothTreated);
    addCurrentCleanDentalNum(nullptr);
    onCheckAllDentalClean();
    stain->setOpacity2(0);
}
