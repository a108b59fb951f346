/*
 * Swaps the "disease" sprites of the loaded layout for SpriteBones that start at a drawn angle and
 * have to be turned back. Each bone takes the sprite's own position, rotation and scale as its
 * goal. A bone reports through moveBoneToCurrentRotate, which leaves it to the base to decide
 * whether the room is finished.
 */
#include "src/game/minigames/P018.h"

#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P018* P018::create() { return eng::createAutoreleased<P018>(); }

bool P018::initP018() {
    if (!initWithFileName(kLayout, false, false)) eng::log(kLogTag, "%s: %s", "initP018", kLayout);
    changeSpriteToSpriteBone();
    return true;
}

// The sign is drawn before the size, and swapping the two changes a seeded run. A sign draw of 0
// with c = 7 gives -(20 + 7) = -27; the size stays within 20 to 39, so no result is 0.
float P018::drawStartRotation() {
    const int sign = ZQUtils::randomInt(2) == 1 ? 1 : -1;
    const int c = ZQUtils::randomInt(kTurnRange);
    const int start = sign * (kMinTurn + c);
    eng::log(kLogTag, "%s: %s %d", "changeSpriteToSpriteBone", "draw", start);
    return static_cast<float>(start);
}

void P018::changeSpriteToSpriteBone() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        const std::string key = layout->getSubKeyByIndex(i);
        if (key.find("disease") == std::string::npos) continue;
        ZQSprite* child = layout->getSubSpriteByIndex(i);
        if (!child || dynamic_cast<SpriteBone*>(child)) {
            if (!child) eng::log(kLogTag, "%s: %s", "changeSpriteToSpriteBone no sprite", key.c_str());
            continue;
        }
        const float start = drawStartRotation();
        SpriteBone* bone = SpriteBone::create(child->getSpriteFileName());
        if (!bone) continue;
        bone->moveAble = true;
        bone->clickAble = false;
        bone->noClickMoveEffect();
        bone->setCorrectPosition(child->getPosition());
        bone->setCorrectRotate(child->getRotation());
        bone->setCorrectScale(child->getScale());
        bone->setCurrentDegree(start);
        bone->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        bone->setMoveBoneToCurrentCallBack(this, &P018::moveBoneToCurrentRotate);
        ZQBase::copyProperties(child, bone, false);
        layout->setSubNode(i, bone);
        // Set after the copy from the unturned child, so that the drawn angle is the one that
        // stands.
        bone->setRotation(start);
    }
}

void P018::moveBoneToCurrentRotate(eng::Node*, void*) { checkAllDiseaseClean(false); }
