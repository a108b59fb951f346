/*
 * Matches three plasters to cuts and glues each where it is put down correctly. The plate is built
 * once at set-up, and every plaster gets its target rectangle from the layout, so the layout has
 * to be loaded first. A contact reaches onHandToolTouching, which lets through cuts that are still
 * dirty, and moveBandageCurrent does the rest. The status on the cut is the shared state: it
 * blocks a second plaster and is set before the check for the end of the game.
 */
#include "src/game/minigames/P002.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P002* P002::create() { return eng::createAutoreleased<P002>(); }

bool P002::initP002() {
    if (!initWithClickModel(kFolder, true, false)) eng::log(kLogTag, "%s: %s", "initP002", kFolder);
    setPointCollisionFlag(false);
    if (ZQLayer* plate = creatToolLayer()) initHandWithPlate(plate, eng::Point(-10, 10), 10);
    return true;
}

ZQLayer* P002::creatToolLayer() {
    ZQLayer* plate = ZQLayer::create();
    if (!plate) return nullptr;
    ZQSprite* tray = ZQSprite::create(kPlate);
    tray->setAnchorPoint(eng::Point(0, 0));
    // The hidden tray just lends the plate its size; the plasters are placed in the tray's
    // coordinates, measured from its lower left corner.
    tray->setVisible(false);
    plate->setContentSize(tray->getContentSize());
    plate->addChild(tray);
    struct Plaster {
        const char* picture;
        const char* rect;
        eng::Point point;
    };
    // Picture and rectangle numbers don't run in parallel: picture 002 belongs to Rect_001 and
    // picture 001 to Rect_002. The plasters stand in a column, 50 apart.
    const Plaster plasters[] = {
        {"disease/P002/002.png", "Rect_001", eng::Point(80, 45)},
        {"disease/P002/001.png", "Rect_002", eng::Point(80, 95)},
        {"disease/P002/003.png", "Rect_003", eng::Point(80, 145)},
    };
    for (const Plaster& p : plasters)
        if (LayerExpand* tool = creatToolLayer(p.picture, p.rect, p.point)) plate->addChild(tool);
    return plate;
}

LayerExpand* P002::creatToolLayer(const std::string& picture, const std::string& rectangleKey,
                                  const eng::Point& point) {
    LayerExpand* tool = LayerExpand::create();
    if (!tool) return nullptr;
    ZQSprite* sprite = ZQSprite::create(picture);
    sprite->setAnchorPoint(eng::Point(0, 0));
    const eng::Size size = sprite->getContentSize();
    tool->setContentSize(size);
    tool->addChild(sprite, 0, LayerExpand::kPictureTag);
    tool->setPosition(point);
    // The pointer is null when there is no layout to ask, and the code below treats that like a
    // missing rectangle.
    const eng::Rect* correct = getLayerPList() ? getLayerPList()->getRectByKey(rectangleKey) : nullptr;
    if (correct) {
        tool->setCorrectRect(*correct);
    } else {
        // Without its rectangle the plaster would glue on any cut.
        eng::log(kLogTag, "%s: %s", "creatToolLayer no rectangle", rectangleKey.c_str());
    }
    // Adds 30 at the left and right and 15 above and below, so a 100 × 40 picture can be grabbed
    // over 160 × 70.
    tool->setCustomizeTouchRect(eng::Rect(-30, -15, size.width + 60, size.height + 30), true);
    return tool;
}

// Looks for the number anywhere in the key: bandage_001 gives 35 degrees, bandage_003 gives 90,
// and a key with neither, such as bandage_002, gives 0.
float P002::plasterAngle(const std::string& partnerKey) {
    if (partnerKey.find("001") != std::string::npos) return 35.f;
    if (partnerKey.find("003") != std::string::npos) return 90.f;
    return 0.f;
}

void P002::onHandToolTouchAble(eng::Node*, void*) { ZQUtils::playEffect("catch_item"); }

void P002::onHandToolTouchEnd(eng::Node* node, void*) {
    // The hand takes it back and lets it be dragged again when it is home.
    if (LayerExpand* plaster = Hand::convertToLayerExpand(node)) plaster->moveAble = false;
    ZQUtils::playEffect("blanket_off");
}

void P002::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    LayerExpand* plaster = Hand::convertToLayerExpand(getToolLayer());
    // A cut that already has its plaster is no longer dirty, so a second plaster over it is
    // ignored.
    if (!spot || !plaster || spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    moveBandageCurrent(plaster, spot);
}

void P002::moveBandageCurrent(LayerExpand* plaster, SpriteDisease* spot) {
    ZQLayerPList* layout = getLayerPList();
    plaster->moveAble = false;
    // Both are marked before the glide starts, so contacts during its 0.3 seconds find the cut
    // done.
    plaster->setDiseaseStatus(DISEASE_STATUS_DONE);
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    std::string partnerKey = layout->getSubKeyByNode(spot);
    // The partner is found by name alone: disease_002 becomes bandage_002. Renaming one of the
    // pair in the layout breaks the link.
    ZQUtils::replace(partnerKey, "disease", "bandage");
    eng::Node* partner = layout->getSubNodeByKey(partnerKey);
    ZQUtils::playEffect("Band-aid");
    plaster->stopAllActions();
    if (partner && plaster->getParent()) {
        const eng::Size size = partner->getContentSize();
        // Half the unscaled size is taken off, so a partner at (200, 100) sized 80 × 30 gives the
        // corner (160, 85).
        const eng::Point corner = partner->getPosition() - eng::Point(size.width / 2, size.height / 2);
        // MoveTo works in the space of the plaster's parent, not the layout's, so the corner is
        // converted by way of world space.
        const eng::Point target = plaster->getParent()->convertToNodeSpace(layout->convertToWorldSpace(corner));
        plaster->runAction(eng::Spawn::create(eng::MoveTo::create(kGlueSeconds, target),
                                              eng::RotateBy::create(kGlueSeconds, plasterAngle(partnerKey))));
    } else {
        // The plaster stays where it was put.
        eng::log(kLogTag, "%s: %s", "moveBandageCurrent no partner", partnerKey.c_str());
    }
    // Comes after the cut is marked done so that this one counts, and also runs for a cut without
    // a partner.
    checkAllDiseaseClean(false);
}
