/*
 * Picks one of two layouts at random, turns its broken bone halves askew and joins them again in
 * pairs. The start angle and pivot of a half come from a table searched by its key. Whenever a
 * half is set, moveBoneToCurrentRotate looks up its partner; the first of the two changes nothing,
 * the second replaces both with the whole picture and asks the base whether the room is done.
 */
#include "src/game/minigames/P021.h"

#include "engine/base/Log.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";

// One row per bone half. With draws of 0 to 19 none of the offsets can give a rotation of exactly
// 0: the closest is "down2", where 19 - 20.5 = -1.5.
struct TableRow {
    const char* word;
    float offset;  // added to the draw r
    eng::Point anchor;
};
// Tested in this order: the first word the key holds decides.
constexpr TableRow kTable[] = {
    {"up1", 27.5f, {0.15f, 1.f}},  {"down1", 18.5f, {0.5f, 0.f}},   {"up2", 17.5f, {0.8f, 1.f}},
    {"down2", -20.5f, {0.5f, 0.f}}, {"up3", -21.5f, {0.15f, 1.f}},  {"down3", -43.f, {0.09f, 0.01f}},
    {"up4", -25.f, {0.9f, 1.f}},    {"down4", 27.f, {0.05f, 0.01f}},
};
}  // namespace

P021* P021::create() { return eng::createAutoreleased<P021>(); }

bool P021::initP021() {
    // This draw comes before those for the bones, so moving it would change a seeded run.
    m_variant = ZQUtils::randomInt(2) == 1 ? kFoot : kHand;
    eng::log(kLogTag, "%s: %s %d", "initP021", "draw", m_variant);
    const char* layout = m_variant == kFoot ? kFootLayout : kHandLayout;
    // No face on an x-ray: no happy face at the end.
    if (!initWithFileName(layout, true, false)) eng::log(kLogTag, "%s: %s", "initP021", layout);
    changeSpriteToSpriteBone();
    return true;
}

// For "up2" and r = 5 the rotation is 5 + 17.5 = 22.5, about the pivot (0.8, 1). A key without a
// table word keeps the defaults: the bone starts at 0 and its pivot is left alone.
P021::BoneStart P021::boneStart(const std::string& key, int r) {
    BoneStart start;
    for (const TableRow& row : kTable) {
        if (key.find(row.word) == std::string::npos) continue;
        start.rotation = static_cast<float>(r) + row.offset;
        start.movesAnchor = true;
        start.anchor = row.anchor;
        return start;
    }
    return start;
}

std::string P021::partnerKey(const std::string& key) {
    // "up" is tried first, so a key that held both words would be treated as an upper half.
    if (key.find("up") != std::string::npos) return ZQUtils::replace(key.c_str(), "up", "down");
    return ZQUtils::replace(key.c_str(), "down", "up");
}

void P021::changeSpriteToSpriteBone() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        // One draw per child, bone or not: the order of the draws is part of a seeded run.
        const int r = ZQUtils::randomInt(20);
        const std::string key = layout->getSubKeyByIndex(i);
        if (key.find("disease") == std::string::npos) continue;
        eng::log(kLogTag, "%s: %s %d", "changeSpriteToSpriteBone", "draw", r);
        ZQSprite* child = layout->getSubSpriteByIndex(i);
        if (!child || dynamic_cast<SpriteBone*>(child)) {
            if (!child) eng::log(kLogTag, "%s: %s", "changeSpriteToSpriteBone no sprite", key.c_str());
            continue;
        }
        const BoneStart start = boneStart(key, r);
        // The pivot is changed on the child before its position is read and its properties are
        // copied, so that the goal and the new bone both belong to the new pivot.
        if (start.movesAnchor) ZQUtils::setNodeAnchorPoint(child, start.anchor);
        SpriteBone* bone = SpriteBone::create(child->getSpriteFileName());
        if (!bone) continue;
        bone->moveAble = true;
        bone->clickAble = false;
        bone->noClickMoveEffect();
        bone->setCorrectPosition(child->getPosition());
        bone->setCorrectRotate(child->getRotation());
        bone->setCorrectScale(child->getScale());
        bone->setCurrentDegree(start.rotation);
        bone->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        bone->setMoveBoneToCurrentCallBack(this, &P021::moveBoneToCurrentRotate);
        ZQBase::copyProperties(child, bone, false);
        layout->setSubNode(i, bone);
        // Must follow the copy, whose source is the child in its unturned state.
        bone->setRotation(start.rotation);
    }
}

void P021::moveBoneToCurrentRotate(eng::Node* node, void*) {
    ZQLayerPList* layout = getLayerPList();
    if (!layout || !node) return;
    const std::string key = layout->getSubKeyByNode(node);
    const std::string partner = partnerKey(key);
    auto* other = dynamic_cast<SpriteDisease*>(layout->getSubNodeByKey(partner));
    if (!other) {
        // A bone without a partner still counts once it is set.
        eng::log(kLogTag, "%s: %s", "moveBoneToCurrentRotate no partner", partner.c_str());
        checkAllDiseaseClean(false);
        return;
    }
    // The first half of a pair ends here and stays visible. Nothing is lost, because the other
    // half runs this method again when it is set.
    if (other->getDiseaseStatus() != DISEASE_STATUS_DONE) return;
    node->setVisible(false);
    other->setVisible(false);
    // The side is read from the partner's key; one without "Left" counts as right.
    const char* good = partner.find("Left") != std::string::npos ? "goodLeft" : "goodRight";
    if (eng::Node* picture = layout->getSubNodeByKey(good)) picture->setVisible(true);
    else eng::log(kLogTag, "%s: %s", "moveBoneToCurrentRotate no picture", good);
    checkAllDiseaseClean(false);
}

void P021::onBeginIntoScene() {
    // Has to come before the base call, so that the index is already in place when the opening
    // starts.
    if (m_variant == kHand && g_clickSprite) g_clickSprite->setDiseaseIndex(18);
    DiseaseBase::onBeginIntoScene();
}
