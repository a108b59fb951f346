/*
 * Creates the disease sprites and gives two of them behaviour. A bone is turned by dragging: the
 * touch start stores its rotation and the finger's angle, each drag step derives the new rotation
 * from those two and then tests the fit, and a fit ends the treatment and calls the owner back. A
 * flea gets one random closed loop of moves that then repeats by itself.
 */
#include "src/game/disease/SpriteDisease.h"

#include <cmath>

#include "engine/action/Actions.h"
#include "engine/input/Touch.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr float kBoneTolerance = 3.f;

template <class T>
T* createEmpty() {
    return eng::createAutoreleased<T>();
}

}  // namespace

SpriteDisease* SpriteDisease::create() { return createEmpty<SpriteDisease>(); }

SpriteBone* SpriteBone::create() { return createEmpty<SpriteBone>(); }
SpriteBone* SpriteBone::create(const std::string& picture) { return createWithPicture<SpriteBone>(picture); }

float SpriteBone::normalRotate(float degrees) { return std::fmod(degrees, 360.f); }

float SpriteBone::getBonePointDegree(const eng::Point& point) {
    return 360.f - ZQUtils::radianToDegree(ZQUtils::twoPointRadianNormal(point, getPosition()));
}

// The bone's position is in its parent's space, so the finger must be too before an angle between
// them means anything.
eng::Point SpriteBone::touchInParentSpace(eng::Touch* touch) const {
    const eng::Point world = touch->getLocation();
    return getParent() ? getParent()->convertToNodeSpace(world) : world;
}

void SpriteBone::doEventTouchAble(eng::Node* /*node*/, void* data) {
    stopAllActions();
    m_startRotate = m_currentRotate;
    if (auto* touch = static_cast<eng::Touch*>(data)) m_startDegree = getBonePointDegree(touchInParentSpace(touch));
}

bool SpriteBone::doEventWillMoveTo(eng::Node* node, void* data) {
    if (m_diseaseStatus == DISEASE_STATUS_DONE) return false;
    auto* event = static_cast<ZQTouchEvent*>(data);
    if (!event || !event->touch) return false;
    const float degree = getBonePointDegree(touchInParentSpace(event->touch));
    // With a start rotation of 30 and a finger that swept from 100 to 125, the bone stands at 55.
    const float rotation = degree - m_startDegree + m_startRotate;
    setRotation(normalRotate(rotation));
    m_currentRotate = rotation;
    checkBoneToCurrent(node, event->touch);
    return false;
}

void SpriteBone::checkBoneToCurrent(eng::Node* node, void* data) {
    const float rotation = normalRotate(m_currentRotate);
    // For a correct rotation of 45, everything from 42 to 48 passes, both ends included.
    const bool turned = rotation >= m_correctRotate - kBoneTolerance && rotation <= m_correctRotate + kBoneTolerance;
    const bool placed = getPosition().fuzzyEquals(m_correctPosition);
    // An exact comparison with a value that starts at 0, so a bone shown at scale 1 cannot fit
    // until its correct scale has been set.
    const bool sized = getScale() == m_correctScale;
    if (!turned || !placed || !sized) return;
    setRotation(m_correctRotate);
    ZQUtils::playEffect("Bone");
    moveAble = false;
    // From here on doEventWillMoveTo returns early, so further drags cannot turn the bone or
    // repeat the callback.
    m_diseaseStatus = DISEASE_STATUS_DONE;
    m_moveToCorrect.call(m_moveToCorrectTarget, node ? node : this, data);
}

SpritePill* SpritePill::create() { return createEmpty<SpritePill>(); }
SpritePill* SpritePill::create(const std::string& picture) { return createWithPicture<SpritePill>(picture); }

SpriteTablet* SpriteTablet::create() { return createEmpty<SpriteTablet>(); }
SpriteGear* SpriteGear::create() { return createEmpty<SpriteGear>(); }
SpriteFlea* SpriteFlea::create() { return createEmpty<SpriteFlea>(); }
SpirteBrain* SpirteBrain::create() { return createEmpty<SpirteBrain>(); }

void SpriteFlea::setFleaRun() {
    // One draw per statement: the order of the draws is part of the behaviour (seeded runs repeat).
    const int a = ZQUtils::randomInt(15);
    const int b = ZQUtils::randomInt(15);
    const int k = ZQUtils::randomInt(4);
    const int c = ZQUtils::randomInt(20) - 10;
    const int d = ZQUtils::randomInt(20) - 10;
    const float t = static_cast<float>(k + 2) * 0.1f;
    const auto step = [t](int x, int y) {
        return eng::MoveBy::create(t, eng::Point(static_cast<float>(x), static_cast<float>(y)));
    };
    // With a 5, b 8, c 2 and d -3 the steps are (7, 11), (-3, -5), (3, 5) and (-7, -11).
    runAction(eng::RepeatForever::create(eng::Sequence::create(
        step(a + c, b - d), step(-(a - c), -(b + d)), step(a - c, b + d), step(-(a + c), -(b - d)))));
}
