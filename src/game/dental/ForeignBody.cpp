/*
 * Takes an object off its tooth at the first hit: it falls in a spin, while the tooth's state, the
 * count and the final check are dealt with at once.
 */
#include "src/game/dental/ForeignBody.h"

#include "engine/action/Actions.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

ForeignBody* ForeignBody::create() { return eng::createAutoreleased<ForeignBody>(); }

void ForeignBody::initForeignBody(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least) {
    initWithPList(file, toothLayer);
    initToothDental(flags, most, least, true, true);
}

bool ForeignBody::onLayerWillMoveTo(eng::Node* node, void* data) {
    onHealDental(node, data, false);
    return false;
}

void ForeignBody::onHealDentalCallBack(eng::Node*, void*) {
    ZQSprite* object = m_currentSprite;
    if (!object || object->getUserTag() == kToothTreated) return;
    ZQUtils::playEffect("Descaling");
    // Aims the fall at the x of the picture's centre, worked out in the parent's space; without a
    // parent the plain position serves.
    float x = object->getPositionX();
    if (eng::Node* parent = object->getParent()) {
        const eng::Rect world = object->getContentRectInWorld();
        x = parent->convertToNodeSpace(eng::Point(world.getMidX(), world.getMidY())).x;
    }
    object->runAction(eng::Spawn::create(eng::MoveTo::create(1.0f, eng::Point(x, -500)),
                                         eng::RotateTo::create(1.0f, 280)));
    // Tagged while still falling, so the next drag step passes it over and it can't count twice.
    object->setUserTag(kToothTreated);
    setToothState(m_currentTooth, kToothTreated);
    addCurrentCleanDentalNum(nullptr);
    onCheckAllDentalClean();
}
