/*
 * Runs one treatment in the clinic. init builds the face, the teeth and a random set of disorders
 * with their tools, and from then on touches drive it. A tool's tag leads to a kind, the kind to a
 * disorder layer, and the touch handlers switch that disorder on and off along with its tip and
 * the patient's grimace. A disorder's report that all is clean starts a chain of delayed calls
 * that ends in the Complete scene, held back while a snapshot shows. Saliva and straw run beside
 * this on their own timers, and m_toolHeld blocks the straw while a tool is held.
 */
#include "src/game/dental/Patient.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "src/app/Common.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/complete/Complete.h"
#include "src/game/dental/BadTeeth.h"
#include "src/game/dental/DecayedTooth.h"
#include "src/game/dental/ForeignBody.h"
#include "src/game/dental/Halitosis.h"
#include "src/game/dental/HideDental.h"
#include "src/game/dental/YellowTeeth.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "src/toolkit/utils/ZQSettings.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRSnapshotLayer.h"

namespace {
constexpr const char* kTag = "ZQUtils";

// Indexed by the patient's model index, so the order of the rows matters. Folder and voice can
// differ: the monster's pictures come from patient/monster/, but its sounds start with
// "saucerman", as in "saucerman_treat".
const Patient::Look kLooks[] = {
    {"patient/boy/boy.plist", "boy", "boy", false, false},
    {"patient/girl/girl.plist", "girl", "girl", false, false},
    {"patient/vampire/vampire.plist", "vampire", "vampire", true, false},
    {"patient/monster/monster.plist", "monster", "saucerman", false, true},
    {"patient/dinosaur/dinosaur.plist", "dinosaur", "dragon", false, false},
};

// Layer tag of a disorder kind on the mouth layer.
int layerTagOf(int kind) { return 100 * (kind + 1); }

// The kind a tool tag belongs to, or −1.
int kindOfTool(int toolTag) {
    // These tags must match the ones initDental gives its tools; a tag without a case here finds
    // no disorder. Kinds 2 and 5 own two tools each, one for each stage. Tag 31, for example,
    // gives kind 2, whose layer tag is 100 * (2 + 1) = 300, the number onTouchAble passes on for
    // the tip.
    switch (toolTag) {
        case 10: return 0;
        case 20: return 1;
        case 30:
        case 31: return 2;
        case 40: return 3;
        case 50: return 4;
        case 60:
        case 61: return 5;
        default: return -1;
    }
}

eng::FiniteTimeAction* moveTo(const eng::Point& to) { return eng::MoveTo::create(0.1f, to); }
}  // namespace

// An index outside the table falls back to the first look instead of failing, so callers need no
// check of their own.
const Patient::Look& Patient::lookFor(int modelIndex) {
    if (modelIndex < 0 || modelIndex >= static_cast<int>(std::size(kLooks))) return kLooks[0];
    return kLooks[modelIndex];
}

Patient* Patient::create() { return eng::createAutoreleased<Patient>(); }

// The order of the steps matters. m_look is settled first because the teeth, tools, squints and
// expression are chosen by it; the kinds are drawn before initDental loops over them; and the face
// must exist before the eyes and squints are looked up in it. A missing optional document leaves
// its pointer null and the rest goes on without it.
bool Patient::init() {
    if (!eng::Layer::init()) return false;
    m_toolHeld = false;
    m_treatmentOver = false;
    ZQUtils::randomize();
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    SpritePatient* record = g_clickSprite.get();
    const int modelIndex = record ? record->getModelIndex() : 0;
    // m_look is forced into range here because later code indexes kLooks with it directly, without
    // a check. With no clicked patient the index is 0.
    m_look = (modelIndex >= 0 && modelIndex < static_cast<int>(std::size(kLooks))) ? modelIndex : 0;
    const Look& look = kLooks[m_look];

    m_mouthLayer = eng::Layer::create();
    m_mouthLayer->setAnchorPoint(eng::Point(0.5f, 0.5f));
    // A window 1024 wide puts the layer at x = 100, one 1224 wide at 200 * 0.3 + 100 = 160.
    // initDental uses the same formula and scale for the tray, so face and tools shift together;
    // change both or neither.
    m_mouthLayer->setPosition(eng::Point((win.width - 1024) * 0.3f + 100, 0));
    m_mouthLayer->setScale(0.75f);
    addChild(m_mouthLayer);
    if (eng::Sprite* desk = eng::Sprite::create("patient/desktop.png")) {
        desk->setAnchorPoint(eng::Point(0.5f, 0));
        desk->setPosition(eng::Point(win.width * 0.5f, 0));
        addChild(desk);
    }

    // The override replaces only the face document. Teeth, expression and voice still come from
    // the look.
    const std::string face = s_faceOverride.empty() ? look.layout : s_faceOverride;
    m_modelLayer = ZQLayerPList::create(face, false);
    if (!m_modelLayer) {
        // Without a face there is nothing to treat; the room's back button still leads out.
        eng::log(kTag, "Patient: no face document %s: an empty clinic", face.c_str());
        // Returning here leaves the tray, the teeth, the toolbar and the snapshot layer unbuilt,
        // which is one reason why later methods test these pointers before use.
        return true;
    }
    // A missing key is logged and not fatal. Without "mouth", inMouth answers false for every
    // point, so the treatment sound and the straw's sucking never start; without both "lvory"
    // parts the eye box is not set up.
    for (const char* key : {"mouth", "lvory_1", "lvory_2", "eye_left", "eye_right"})
        if (m_modelLayer->getSubNodeIndexByKey(key) < 0)
            eng::log(kTag, "Patient: the face %s has no \"%s\"", face.c_str(), key);
    m_modelLayer->setPosition(eng::Point(0, -50));
    m_mouthLayer->addChild(m_modelLayer);

    m_saliva = ZQSprite::create("patient/saliva/001.png");
    m_saliva->setAnchorPoint(eng::Point(0.5f, 0));
    m_saliva->saveCurrentScale();
    // The saliva starts flat, and the timers change only its y scale, between 0 and 1. The anchor
    // at y = 0 keeps that edge in place while the picture stretches.
    m_saliva->setScaleY(0);
    m_saliva->setPosition(eng::Point(382, 368.5f));
    m_mouthLayer->addChild(m_saliva);
    // The first growth waits four seconds. This delay runs as an action on the saliva itself, so
    // the straw cancels it by stopping the saliva's actions.
    m_saliva->runAction(
        eng::Sequence::create(eng::DelayTime::create(4), eng::CallFuncN::create(this, &Patient::onCreatSaliva)));

    m_toothLayer = ZQLayerPList::create(look.canine ? "patient/tooth/canineTooth.plist" : "patient/tooth/tooth.plist",
                                        false);
    if (m_toothLayer) {
        m_toothLayer->setPosition(eng::Point(0, -50));
        m_mouthLayer->addChild(m_toothLayer);
    } else {
        eng::log(kTag, "Patient: no tooth document: nothing to treat");
    }

    m_tipBoard = ZQLayerPList::create("patient/tipSheet.plist", false);
    if (m_tipBoard) {
        m_tipBoard->setAnchorPoint(eng::Point(0.5f, 0));
        m_tipBoard->setPosition(eng::Point((win.width - 1024) * 0.45f + 135, 0));
        m_tipBoard->setScale(0.75f);
        if (ZQSprite* finished = m_tipBoard->getSubSpriteByKey("finished")) finished->saveCurrentPosition();
        addChild(m_tipBoard);
    }

    // One set of flags is shared by all disorders through the pointer initDental hands out. It has
    // to be cleared before that, or marks from an earlier treatment would count in this one.
    TOOTH_DENTAL_FLAG.fill(false);

    m_topToolbar = ZQLayerPList::create("patient/topToolbar.plist", false);
    if (m_topToolbar) {
        m_topToolbar->setScale(TO_SCALE_WIDTH);
        m_topToolbar->setAnchorPoint(eng::Point(0.5f, 0));
        addChild(m_topToolbar);
        initToolbarEvent();
    }

    // The kinds are drawn even when there are no teeth; only initDental, which turns them into
    // disorders and tools, depends on the tooth layer.
    creatDental(ZQUtils::randomInt(2) + 2);
    if (m_toothLayer) initDental();
    initExtractionAni();

    for (const char* key : {"eye_left", "eye_right", "eye_center"}) {
        ZQSprite* eye = m_modelLayer->getSubSpriteByKey(key);
        if (!eye) continue;
        // The saved position is the rest point from which the pupil's offset is measured and to
        // which it returns. A face may lack some of the three eyes; only those found are kept.
        eye->saveCurrentPosition();
        eye->setUserTag(kEyeFollowing);
        m_eyes.push_back(eye);
    }
    ZQSprite* right = m_modelLayer->getSubSpriteByKey("lvory_1");
    ZQSprite* left = m_modelLayer->getSubSpriteByKey("lvory_2");
    if (right && left) {
        const eng::Rect r1 = right->getBoundingBox();
        const eng::Rect r2 = left->getBoundingBox();
        // The box runs from the lower left corner of "lvory_2" to the upper right corner of
        // "lvory_1". With x ranges 100 to 160 and 200 to 260 it starts at 100 and is 160 wide. It
        // is in the face layer's coordinates, so a touch must be converted to them before the
        // test. The reach is a sixth of the height: 60 high lets a pupil stray 10.
        m_eyeBox = eng::Rect(r2.getMinX(), r2.getMinY(), r1.getMaxX() - r2.getMinX(), r1.getMaxY() - r2.getMinY());
        m_eyeReach = r1.size.height / 6;
    }

    // This window-sized layer is there to receive finger moves for the pupils. Its moveAble is
    // switched off while a tool is held, so the pupils do not follow the tool.
    m_eyeFollowLayer = ZQLayer::create();
    m_eyeFollowLayer->setContentSize(win);
    m_eyeFollowLayer->moveAble = true;
    m_eyeFollowLayer->setOnBeforeMoving(this, &Patient::onEyeAniLayerBeforeMoving);
    addChild(m_eyeFollowLayer);

    // Kept hidden until the treatment is over, when onOverTreatAllDentalCallBack shows it on the
    // face.
    m_expressionLayer = ZQLayerPList::create(std::string("patient/") + look.folder + "/expression.plist", false);
    if (m_expressionLayer) {
        m_expressionLayer->setPosition(eng::Point(0, -50));
        m_expressionLayer->noClickMoveEffect();
        m_expressionLayer->setVisible(false);
        m_mouthLayer->addChild(m_expressionLayer);
    }

    buildSnapshotLayer();
    return true;
}

// The tag given to each button is what onButtonClick switches on, so a new button needs a case
// there as well.
void Patient::buildSnapshotLayer() {
    m_snapshot = YRSnapshotLayer::create();
    if (!m_snapshot) return;
    m_snapshot->setOnButtonClick(this, &Patient::onButtonClick);
    m_snapshot->addButton("button/snapshot/close.png", YRSnapshotLayer::kCloseButtonTag, TO_SCALE_WIDTH, 0, 0, nullptr,
                          nullptr, -128);
    m_snapshot->addButton("button/snapshot/facebook.png", 104, TO_SCALE_WIDTH * 0.8f, 0, 0, "_", "selected", -128);
    m_snapshot->addButton("button/snapshot/email.png", 102, TO_SCALE_WIDTH * 0.8f, 0, 0, "_", "selected", -128);
    m_snapshot->addButton("button/snapshot/photos.png", 110, TO_SCALE_WIDTH * 0.8f, 0, 0, "_", "selected", -128);
    addChild(m_snapshot, kSnapshotZOrder);
}

// ===== Disorders and tools ==============================================================================

void Patient::randomInt(int* values, int count) {
    // Each value is drawn again until it differs from those before it: draws of 3, 3, 1 give {3,
    // 1}. This ends only if count is no larger than kKindCount, since otherwise no free kind would
    // be left to draw.
    for (int i = 0; i < count; ++i) {
        int kind = 0;
        bool taken = true;
        while (taken) {
            kind = ZQUtils::randomInt(kKindCount);
            taken = std::find(values, values + i, kind) != values + i;
        }
        values[i] = kind;
    }
}

void Patient::creatDental(int count) {
    // The clamp keeps the drawing loop in randomInt finite and the array within its bounds.
    count = std::clamp(count, 0, kKindCount);
    std::array<int, kKindCount> kinds{};
    randomInt(kinds.data(), count);
    m_kinds.assign(kinds.begin(), kinds.begin() + count);
}

// Common setup for every tool. The position saved here still has x = 0; layOutTools sets the real
// x and saves again. With a null picture the tool gets no size, so the caller must set one before
// layOutTools measures the widths.
void Patient::initToolLayerEvent(ZQLayer* tool, ZQSprite* picture, const eng::Point& position, int tag) {
    tool->ignoreAnchorPointForPosition(false);
    tool->setPosition(position);
    tool->moveAble = true;
    tool->touchPriority = -10;
    tool->setRelativeMove(true);
    tool->setOnTouchAble(this, &Patient::onTouchAble);
    tool->setOnMoving(this, &Patient::onTouchMoving);
    tool->setOnTouchEnded(this, &Patient::onTouchEnded);
    tool->saveCurrentPosition();
    tool->saveCurrentRotate();
    tool->saveCurrentZOrder();
    tool->noClickMoveEffect();
    tool->setTag(tag);
    tool->setUserTag(kToolIdle);
    if (picture) {
        tool->setContentSize(picture->getContentSize());
        tool->addChild(picture);
    }
}

// Builds the tray, then for each drawn kind its tools and its disorder, and last the straw. Needs
// m_toothLayer, m_kinds and m_look to be ready. The order of m_kinds is also the order in which
// the tools are added to the tray.
void Patient::initDental() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float y = win.height * 0.5f;
    bool* flags = TOOTH_DENTAL_FLAG.data();
    const bool canine = kLooks[m_look].canine;

    m_tray = ZQLayer::create();
    m_tray->setAnchorPoint(eng::Point(0.5f, 0));
    m_tray->setPosition(eng::Point((win.width - 1024) * 0.3f + 100, 100));
    m_tray->setScale(0.75f);
    addChild(m_tray, kTrayZOrder);

    // The offset counts from half the window's height: at a height of 768, −360 gives y = 24. The
    // picture is anchored at its corner so that it fills the tool's box exactly once the box takes
    // the picture's size.
    auto newTool = [&](const char* file, float offset, int tag) {
        ZQLayer* tool = ZQLayer::create();
        ZQSprite* picture = nullptr;
        if (file) {
            picture = ZQSprite::create(file);
            picture->setAnchorPoint(eng::Point(0, 0));
        }
        initToolLayerEvent(tool, picture, eng::Point(0, y + offset), tag);
        m_tray->addChild(tool);
        return tool;
    };

    for (const int kind : m_kinds) {
        DentalBase* disorder = nullptr;
        switch (kind) {
            case 0: {
                ZQLayer* tool = newTool("patient/tool/001.png", -360, 10);
                // The spray hangs on the tool, so it travels with it, and the disorder gets the
                // same pointer. The touch handlers find it by kSprayTag to show and hide it. If
                // the particles cannot be loaded, the tool works on without them and the disorder
                // receives null.
                eng::ParticleSystem* spray = eng::ParticleSystem::create("particles/spray.plist");
                if (spray) {
                    spray->setContentSize(eng::Size(100, 100));
                    spray->setVisible(false);
                    spray->setPosition(eng::Point(20, tool->getContentSize().height));
                    tool->addChild(spray, 0, kSprayTag);
                }
                Halitosis* d = Halitosis::create();
                d->initHalitosis("particles/green.plist", m_toothLayer, flags, spray);
                d->setToolLayer(tool);
                d->setTouchOffset(eng::Point(-70, 120));
                disorder = d;
                break;
            }
            case 1: {
                ZQLayer* tool = newTool(nullptr, -258, 20);
                tool->setAnchorPoint(eng::Point(0.5f, 1));
                tool->setContentSize(eng::Size(180, 240));
                // Both jaws sit on the same point, (90, 150), with different anchors, so they turn
                // around one common pivot. Their saved rotation is the closed state that
                // onTouchEnded puts back, finding them by the tags 21 and 22.
                for (auto [file, anchorX, tag] : {std::tuple{"patient/tool/002_2.png", 0.65f, 21},
                                                  std::tuple{"patient/tool/002_1.png", 0.28f, 22}}) {
                    ZQSprite* jaw = ZQSprite::create(file);
                    jaw->setAnchorPoint(eng::Point(anchorX, 0.65f));
                    jaw->setPosition(eng::Point(90, 150));
                    jaw->saveCurrentRotate();
                    jaw->saveCurrentPosition();
                    tool->addChild(jaw, 0, tag);
                }
                BadTeeth* d = BadTeeth::create();
                d->initBadTeeth(canine ? "patient/badteeth/caninebadteeth.plist" : "patient/badteeth/badteeth.plist",
                                flags, m_toothLayer, 5, 2);
                d->setTouchOffset(eng::Point(3, 165));
                d->setToolLayer(tool);
                disorder = d;
                break;
            }
            case 2: {
                // The first-stage tool here has the higher tag: 31 is set as the tool layer and 30
                // as the second one. For kind 5 it is the other way round, with 60 first and 61
                // second.
                ZQLayer* gun = newTool("patient/tool/003.png", -365, 31);
                ZQLayer* filler = newTool("patient/tool/004.png", -365, 30);
                DecayedTooth* d = DecayedTooth::create();
                d->initDecayedTooth("patient/decayed/decayed.plist", flags, m_toothLayer, 5, 2);
                d->setToolLayer(gun);
                d->setToolLayer2(filler);
                disorder = d;
                break;
            }
            case 3: {
                ZQLayer* tool = newTool("patient/tool/005.png", -370, 40);
                YellowTeeth* d = YellowTeeth::create();
                d->initYellowTeeth(canine ? "patient/yellowTooth/canineyellowtooth.plist"
                                          : "patient/yellowTooth/yellowtooth.plist",
                                   flags, m_toothLayer, 5, 2);
                d->setTouchOffset(eng::Point(-19, 73));
                d->setToolLayer(tool);
                disorder = d;
                break;
            }
            case 4: {
                ZQLayer* tool = newTool("patient/tool/006.png", -370, 50);
                ForeignBody* d = ForeignBody::create();
                d->initForeignBody("patient/foreign/foreign.plist", flags, m_toothLayer, 5, 2);
                d->setTouchOffset(eng::Point(-5, 142));
                d->setToolLayer(tool);
                disorder = d;
                break;
            }
            case 5: {
                ZQLayer* scanner = newTool(nullptr, -370, 60);
                ZQSprite* body = ZQSprite::create("patient/tool/007_1.png");
                body->setAnchorPoint(eng::Point(0, 0));
                scanner->setContentSize(body->getContentSize());
                scanner->addChild(body);
                ZQSprite* head = ZQSprite::create("patient/tool/007_2.png");
                head->setAnchorPoint(eng::Point(0.55f, 0.46f));
                head->setPosition(eng::Point(46, 142));
                head->saveCurrentRotate();
                // The literal 62 must stay equal to HideDental::kScannerHeadTag. The saved
                // rotation above records the head's angle before it is ever turned.
                scanner->addChild(head, 0, 62);
                ZQLayer* repair = newTool("patient/tool/007_3.png", -340, 61);
                HideDental* d = HideDental::create();
                d->initHideDental(canine ? "patient/hideDental/caninehidedental.plist"
                                         : "patient/hideDental/hidedental.plist",
                                  flags, m_toothLayer, 5, 2);
                d->setToolLayer(scanner);
                d->setToolLayer2(repair);
                disorder = d;
                break;
            }
            default: break;
        }
        if (!disorder) continue;
        disorder->initPatientShow(m_tipBoard, m_tray, m_topToolbar);
        // Every disorder reports to the same callback, which lets only the first report through.
        // The layer tag set in the next step is what getDisorder later searches for.
        disorder->setOnCleanAllDentalCallback(this, &Patient::onCleanAllDentalCallback);
        m_mouthLayer->addChild(disorder, 0, layerTagOf(kind));
    }
    // This has to run before the straw joins the tray. The straw has a fixed place of its own, and
    // as a child of the tray it would otherwise be counted and moved like a tool.
    layOutTools();

    m_straw = ZQSprite::create("patient/saliva/002.png");
    m_straw->moveAble = true;
    m_straw->clickAble = false;
    m_straw->noClickMoveEffect();
    m_straw->swallowTouches = true;
    m_straw->touchPriority = -5;
    m_straw->setOnTouchAble(this, &Patient::onStrawTouchAble);
    m_straw->setOnWillMoveTo(this, &Patient::onStrawWillMoveTo);
    m_straw->setOnTouchEnded(this, &Patient::onStrawTouchEnded);
    m_straw->setPosition(eng::Point(1350, 115));
    // onStrawTouchEnded sends the straw back to this saved place. As a child of the tray the straw
    // is also disabled and slid out together with the tools at the end.
    m_straw->saveCurrentPosition();
    m_straw->setCustomizeMoveAbleRect(eng::Rect(610, 96, 1000, 1000));
    m_straw->setUserTag(kStrawIdle);
    m_tray->addChild(m_straw, 0, kStrawTag);
}

// Spreads the tools over the band with equal gaps, including one at each end. Three tools 100 wide
// in a band of 700 leave 400 for four gaps of 100, so they land at kBandX + 150, + 350 and + 550.
// Tools wider in total than the band give a negative gap and overlap. The new position is saved,
// replacing the one with x = 0.
void Patient::layOutTools() {
    std::vector<ZQBase*> tools;
    float sum = 0;
    for (eng::Node* child : m_tray->getChildren())
        if (ZQBase* tool = ZQBase::convertToZQBase(child)) {
            tools.push_back(tool);
            sum += tool->getContentRectNotTransform().size.width;
        }
    if (tools.empty()) return;
    const float gap = (kBandWidth - sum) / static_cast<float>(tools.size() + 1);
    float x = kBandX;
    for (ZQBase* tool : tools) {
        const float width = tool->getContentRectNotTransform().size.width;
        x += gap + width / 2;
        tool->nodeInstance()->setPositionX(x);
        tool->saveCurrentPosition();
        x += width / 2;
    }
}

void Patient::initToolbarEvent() {
    if (!m_topToolbar) return;
    for (int i = 0; i < m_topToolbar->getSubNodeCount(); ++i)
        if (ZQBase* node = ZQBase::convertToZQBase(m_topToolbar->getSubNodeByIndex(i))) {
            // Default priority: the snapshot's layer (−127, swallowing) covers the camera while it shows.
            node->clickAble = true;
            node->setOnClick(this, &Patient::onToolbarClick);
        }
}

// Null when the kind was not drawn for this patient, so callers have to test the result.
DentalBase* Patient::getDisorder(int kind) const {
    if (!m_mouthLayer) return nullptr;
    return dynamic_cast<DentalBase*>(m_mouthLayer->getChildByTag(layerTagOf(kind)));
}

DentalBase* Patient::getDisorderOfTool(int toolTag) const {
    const int kind = kindOfTool(toolTag);
    return kind < 0 ? nullptr : getDisorder(kind);
}

ZQLayer* Patient::getTool(int tag) const {
    return m_tray ? dynamic_cast<ZQLayer*>(m_tray->getChildByTag(tag)) : nullptr;
}

// The test is made in the mouth picture's own coordinates, so the scale and offset of the layers
// above it are already accounted for. The point passed in must be in world coordinates.
bool Patient::inMouth(const eng::Point& world) const {
    ZQSprite* mouth = m_modelLayer ? m_modelLayer->getSubSpriteByKey("mouth") : nullptr;
    if (!mouth) return false;
    const eng::Size s = mouth->getContentSize();
    return eng::Rect(0, 0, s.width, s.height).containsPoint(mouth->convertToNodeSpace(world));
}

// Starts the use of a tool; onTouchEnded undoes it case by case, so the two switches must be kept
// in step. Here data is an eng::Touch, while onTouchMoving gets a ZQTouchEvent; the casts are
// unchecked, so the handlers cannot be swapped.
void Patient::onTouchAble(eng::Node* node, void* data) {
    auto* tool = dynamic_cast<ZQLayer*>(node);
    auto* touch = static_cast<eng::Touch*>(data);
    if (!tool || !touch || !tool->getParent()) return;
    ZQUtils::playEffect("PickupTool");
    const int tag = tool->getTag();
    // The finger is converted to the tray's coordinates, because the move below sets the tool's
    // position within its parent.
    const eng::Point p = tool->getParent()->convertToNodeSpace(touch->getLocation());
    // A movement still running from the last release would otherwise compete with the move to the
    // finger.
    tool->stopAllActions();
    onExtraExpress();
    if (m_eyeFollowLayer) m_eyeFollowLayer->moveAble = false;
    DentalBase* d = getDisorderOfTool(tag);
    switch (tag) {
        case 10:
            ZQUtils::playEffect("Breath_freshener", true);
            tool->runAction(moveTo(p + eng::Point(0, 50)));
            if (eng::Node* spray = tool->getChildByTag(kSprayTag)) spray->setVisible(true);
            // The first argument is the disorder's layer tag and must equal layerTagOf of its
            // kind: 100 for kind 0 up to 600 for kind 5. The last one says which stage's clean
            // flag decides about the "finished" stamp.
            onShowDentalPrompt(100, "halitosis", false);
            break;
        case 20:
            if (auto* b = dynamic_cast<BadTeeth*>(d)) b->initVariable();
            tool->runAction(moveTo(p + eng::Point(0, 200)));
            onShowDentalPrompt(200, "badtooth", false);
            break;
        case 30:
            ZQUtils::playEffect("Repair_Tool", true);
            tool->runAction(moveTo(p + eng::Point(0, 50)));
            if (auto* t = dynamic_cast<DecayedTooth*>(d)) t->onIntoFillTooth();
            onShowDentalPrompt(300, "decayed", true);
            break;
        case 31:
            tool->runAction(moveTo(p + eng::Point(0, 50)));
            if (auto* t = dynamic_cast<DecayedTooth*>(d)) t->onIntoShooting();
            onShowDentalPrompt(300, "gun", false);
            break;
        case 40:
            ZQUtils::playEffect("brush", true);
            // The brush moves first and turns after it, 0.2 s in all; the scanner below does both
            // at once in 0.1 s.
            tool->runAction(eng::Sequence::create(moveTo(p), eng::RotateTo::create(0.1f, -35)));
            onShowDentalPrompt(400, "yellow", false);
            break;
        case 50:
            tool->runAction(moveTo(p + eng::Point(0, 50)));
            onShowDentalPrompt(500, "foreign", false);
            break;
        case 60:
            tool->runAction(eng::Spawn::create(moveTo(p + eng::Point(0, 50)), eng::RotateTo::create(0.1f, -12)));
            if (auto* t = dynamic_cast<HideDental*>(d)) t->onIntoScan();
            onShowDentalPrompt(600, "scanner", false);
            break;
        case 61:
            tool->runAction(moveTo(p + eng::Point(0, 50)));
            // The repair tool has no entry method of its own, so the switch from the first tool to
            // the second is set directly on the disorder.
            if (d) {
                d->setUsedTool2(true);
                d->setUsedTool(false);
            }
            onShowDentalPrompt(600, "repair", true);
            break;
        default: break;
    }
    // The disorder stays switched on until onTouchEnded clears this flag. d is null for a tool
    // whose kind has no disorder, and then the tool only moves.
    if (d) d->setFlag(true);
    tool->setZOrder(kHeldToolZOrder);
    m_toolHeld = true;
}

void Patient::onTouchMoving(eng::Node* node, void* data) {
    auto* tool = dynamic_cast<ZQLayer*>(node);
    auto* event = static_cast<ZQTouchEvent*>(data);
    if (!tool || !event || !event->touch) return;
    // The user tag lets the patient's sound play once for each hold: the first entry into the
    // mouth changes it from idle, and only the release changes it back. The tested point lies 90
    // above the finger in world coordinates, not at the finger itself.
    if (tool->getUserTag() == kToolIdle && inMouth(event->touch->getLocation() + eng::Point(0, 90))) {
        playPatientTreatSound(m_look);
        tool->setUserTag(kToolInMouth);
    }
}

void Patient::onTouchEnded(eng::Node* node, void*) {
    auto* tool = dynamic_cast<ZQLayer*>(node);
    if (!tool) return;
    ZQUtils::stopAllEffect();
    // Once the treatment is over the face must stay as it is: onNormalExpress would show the
    // "eyebrow" part that onOverTreatAllDentalCallBack has hidden for the final expression.
    if (!m_treatmentOver) onNormalExpress();
    if (m_eyeFollowLayer) m_eyeFollowLayer->moveAble = true;
    const int tag = tool->getTag();
    DentalBase* d = getDisorderOfTool(tag);
    switch (tag) {
        case 10:
            onHideDentalPrompt("halitosis");
            if (eng::Node* spray = tool->getChildByTag(kSprayTag)) spray->setVisible(false);
            break;
        case 20:
            for (int jawTag : {22, 21})
                if (auto* jaw = dynamic_cast<ZQSprite*>(tool->getChildByTag(jawTag))) {
                    // A release can come in the middle of a jaw's turn. Its action is stopped
                    // first, since it would go on changing the angle after the reset.
                    jaw->stopAllActions();
                    jaw->setRotation(jaw->getSavedRotate());
                }
            onHideDentalPrompt("badtooth");
            break;
        case 30:
            if (auto* t = dynamic_cast<DecayedTooth*>(d)) t->onQuitFillTooth();
            onHideDentalPrompt("decayed");
            break;
        case 31:
            if (auto* t = dynamic_cast<DecayedTooth*>(d)) t->onQuitShooting();
            onHideDentalPrompt("gun");
            break;
        case 40: onHideDentalPrompt("yellow"); break;
        case 50: onHideDentalPrompt("foreign"); break;
        case 60:
            if (auto* t = dynamic_cast<HideDental*>(d)) t->onQuitScan(true);
            onHideDentalPrompt("scanner");
            break;
        case 61: onHideDentalPrompt("repair"); break;
        default: break;
    }
    if (d) {
        // The stage's own quit call has run by now; the disorder is then switched off, and
        // restoreLayer takes the tool back.
        d->setFlag(false);
        d->moveAble = true;
        d->restoreLayer(tool, true);
    }
    tool->setUserTag(kToolIdle);
    m_toolHeld = false;
}

void Patient::onShowDentalPrompt(int layerTag, const char* key, bool secondStage) {
    if (!m_tipBoard) return;
    ZQSprite* finished = m_tipBoard->getSubSpriteByKey("finished");
    // The pliers' tip and the stamp are removed at once, without a fade, so that a tip still
    // waiting to fade out does not overlap the new one.
    if (ZQSprite* pliers = m_tipBoard->getSubSpriteByKey("badtooth"); pliers && pliers->isVisible()) {
        pliers->stopAllActions();
        pliers->setVisible(false);
        if (finished) {
            finished->stopAllActions();
            finished->setVisible(false);
        }
    }
    auto* d = dynamic_cast<DentalBase*>(m_mouthLayer->getChildByTag(layerTag));
    // The stamp appears with the tip when the chosen stage is already clean, so a child who picks
    // up a tool with nothing left to do sees it right away.
    const bool done = d && (secondStage ? d->getCleanDental2Flag() : d->getCleanDentalFlag());
    if (done && finished) {
        finished->stopAllActions();
        finished->runActionFadeIn(0.4f, 0.1f, true, 0, false);
    }
    if (ZQSprite* prompt = m_tipBoard->getSubSpriteByKey(key)) {
        prompt->stopAllActions();
        prompt->runActionFadeIn(0.4f, 0.1f, true, 0, false);
    }
}

void Patient::onHideDentalPrompt(const char* key) {
    if (!m_tipBoard) return;
    ZQSprite* prompt = m_tipBoard->getSubSpriteByKey(key);
    ZQSprite* finished = m_tipBoard->getSubSpriteByKey("finished");
    // Pending fades are stopped before new ones start; a delayed fade-in could otherwise bring the
    // tip back after the release.
    if (prompt) prompt->stopAllActions();
    if (finished) finished->stopAllActions();
    const bool stamped = finished && finished->isVisible();
    // A tip that is fully shown together with the stamp stays for 1.5 s so it can be read. After a
    // short tap the tip may have reached only an opacity of 120, and it then goes after 0.1 s.
    const float delay = (prompt && prompt->getOpacity() > 249 && stamped) ? 1.5f : 0.1f;
    if (prompt) prompt->runActionFadeOut(0.4f, delay, true, 0, false);
    if (stamped) finished->runActionFadeOut(0.4f, delay, true, 0, false);
}

// ===== The face =========================================================================================

void Patient::initExtractionAni() {
    if (!m_modelLayer) return;
    const Look& look = kLooks[m_look];
    // Lays an animation over the marker part of the face, at its position and fully transparent.
    // It joins m_squints, which onExtraExpress fades in and onNormalExpress fades out. A face
    // without the marker just has no squint there.
    auto add = [&](const std::string& file, const std::string& prefix, int start, const char* marker) {
        ZQSprite* at = m_modelLayer->getSubSpriteByKey(marker);
        if (!at) {
            eng::log(kTag, "Patient: the face has no \"%s\": no squint there", marker);
            return;
        }
        ZQSpriteAni* squint = ZQSpriteAni::create(file);
        squint->initAni(prefix, 2, 0.08f, static_cast<unsigned>(-1), true, start, 1);
        squint->setPosition(at->getPosition());
        squint->setOpacity(0);
        squint->moveAble = false;
        squint->clickAble = false;
        m_modelLayer->addChild(squint, 100);
        m_squints.push_back(squint);
    };
    if (look.alien) {
        add("patient/monster/1.png", "patient/monster/", 1, "eye_moster");
        return;
    }
    const std::string prefix = std::string("patient/") + look.folder + "/expression/";
    add(prefix + "3.png", prefix, 3, "eye_1");
    add(prefix + "1.png", prefix, 1, "eye_2");
}

// Swaps the normal brow for the two strained ones and starts the squints. onNormalExpress is its
// exact reverse, so a part changed here must be changed back there. The alien look has no brows to
// swap.
void Patient::onExtraExpress() {
    if (!m_modelLayer) return;
    if (!kLooks[m_look].alien) {
        for (const char* key : {"erebrow_1", "erebrow_2"})
            if (ZQSprite* brow = m_modelLayer->getSubSpriteByKey(key)) brow->setVisible(true);
        if (ZQSprite* brow = m_modelLayer->getSubSpriteByKey("eyebrow")) brow->setVisible(false);
    }
    for (ZQSpriteAni* squint : m_squints) {
        squint->runActionFadeIn(0.2f, 0, false, 0, false);
        squint->playAni(true, true, false);
    }
}

void Patient::onNormalExpress() {
    if (!m_modelLayer) return;
    for (ZQSpriteAni* squint : m_squints) {
        squint->runActionFadeOut(0.2f, 0, false, 0, false);
        squint->stopAni(true);
    }
    if (kLooks[m_look].alien) return;
    for (const char* key : {"erebrow_1", "erebrow_2"})
        if (ZQSprite* brow = m_modelLayer->getSubSpriteByKey(key)) brow->setVisible(false);
    if (ZQSprite* brow = m_modelLayer->getSubSpriteByKey("eyebrow")) brow->setVisible(true);
}

void Patient::onSetBodyVisible(bool visible) {
    if (!m_modelLayer) return;
    for (const char* key : {"eyebrow", "hair"})
        if (ZQSprite* part = m_modelLayer->getSubSpriteByKey(key)) part->setVisible(visible);
}

// Goes through lookFor, so an index out of range plays the first look's voice.
void Patient::playPatientTreatSound(int look) {
    ZQUtils::playEffect((std::string(lookFor(look).voice) + "_treat").c_str());
}

// ===== Finishing ========================================================================================

void Patient::onCleanAllDentalCallback() {
    // Every disorder checks the whole mouth; only the first report finishes.
    if (m_finishing) return;
    m_finishing = true;
    ZQUtils::stopAllEffect();
    // The ending is a chain of timers: 1 s to the stars, 1 s more to the final expression and 1.3
    // s to the next scene, about 3.3 s in all when no snapshot interrupts it.
    scheduleOnce(&Patient::onCleanAllDentalCallBackAfter, 1.0f);
}

void Patient::onCleanAllDentalCallBackAfter(float) {
    ZQUtils::playEffect("overTreat");
    if (eng::ParticleSystem* stars = eng::ParticleSystem::create("particles/tooth.plist")) {
        stars->setPosition(eng::Point(380, 475));
        m_mouthLayer->addChild(stars);
    }
    stopSalivaTimers();
    // All direct members of the tray, the straw included, are disabled so that no new treatment
    // starts while the ending plays.
    if (m_tray)
        for (eng::Node* child : m_tray->getChildren())
            if (ZQBase* member = ZQBase::convertToZQBase(child)) member->setEnabled(false, true);
    scheduleOnce(&Patient::onOverTreatAllDentalCallBack, 1.0f);
}

void Patient::onOverTreatAllDentalCallBack(float) {
    // From here on a release no longer resets the face, and closing the snapshot leaves the clinic
    // instead of continuing it.
    m_treatmentOver = true;
    if (m_tipBoard) {
        for (const char* key : {"finished", "badtooth"})
            if (ZQSprite* sprite = m_tipBoard->getSubSpriteByKey(key)) sprite->runActionFadeOut(0.3f, 0.1f, true, 0, false);
        if (ZQSprite* table = m_tipBoard->getSubSpriteByKey("table"))
            table->runAction(eng::MoveBy::create(0.7f, eng::Point(0, -500)));
    }
    if (m_saliva) m_saliva->runActionFadeOut(0.3f, 0, true, 0, false);
    if (m_tray) m_tray->runAction(eng::MoveBy::create(0.7f, eng::Point(0, -500)));
    if (!kLooks[m_look].alien) onSetBodyVisible(false);
    if (m_expressionLayer) m_expressionLayer->setVisible(true);
    ZQUtils::playEffect((std::string(kLooks[m_look].voice) + "_haha").c_str());
    if (m_snapshot && m_snapshot->isVisible()) {
        // The child is looking at a snapshot: the hand-over waits for its close.
        m_handOverWaiting = true;
        return;
    }
    // Records that the timer is pending, so that a click on the camera in the next 1.3 s can
    // cancel it and let the snapshot's close do the hand-over.
    m_handOverScheduled = true;
    scheduleOnce(&Patient::onChangeExpressionTimer, 1.3f);
}

// Both ways out of the clinic end here: the timer after the final expression and the snapshot's
// close button, which calls it directly. m_left makes sure that only one of them opens the next
// scene.
void Patient::onChangeExpressionTimer(float) {
    m_handOverScheduled = false;
    m_handOverWaiting = false;
    // Once only, and not after the room's back button has taken the child out.
    if (m_left || !isRunning()) return;
    m_left = true;
    ZQUtils::showScene(Complete::scene(), 0.5f);
}

// ===== Saliva and straw =================================================================================

void Patient::onCreatSaliva(eng::Node*) {
    // A delay left from before the straw went in does not grow the saliva while it sucks.
    if (m_straw && m_straw->getUserTag() == kStrawSucking) return;
    schedule(&Patient::onCreatSalivaTimer, 0.7f);
}

void Patient::onCreatSalivaTimer(float) {
    // Ten steps of 0.1, one every 0.7 s, fill the mouth in about 7 s; min stops the growth at full
    // height.
    if (m_saliva) m_saliva->setScaleY(std::min(1.0f, m_saliva->getScaleY() + 0.1f));
}

void Patient::onCleanSalivaTimer(float) {
    // The straw empties a full mouth in 50 steps of 0.02, one every 0.1 s, so in about 5 s; max
    // stops it at 0.
    if (m_saliva) m_saliva->setScaleY(std::max(0.0f, m_saliva->getScaleY() - 0.02f));
}

void Patient::stopSalivaTimers() {
    unschedule(&Patient::onCreatSalivaTimer);
    unschedule(&Patient::onCleanSalivaTimer);
}

// The delay is an action on the straw, so stopping the straw's actions cancels it. Callers must
// therefore stop them before this call, not after it, and must have checked that m_straw exists.
void Patient::restartSalivaLater() {
    m_straw->runAction(
        eng::Sequence::create(eng::DelayTime::create(4), eng::CallFuncN::create(this, &Patient::onCreatSaliva)));
}

void Patient::onStrawTouchAble(eng::Node*, void*) {
    if (!m_toolHeld && m_straw) m_straw->setZOrder(kStrawFrontZOrder);
}

bool Patient::onStrawWillMoveTo(eng::Node*, void*) {
    if (m_toolHeld || !m_straw || !m_tray) return false;
    // The tip's place is the straw's position plus a fixed offset in the tray's coordinates,
    // turned into world coordinates for inMouth.
    const eng::Point tip = m_tray->convertToWorldSpace(m_straw->getPosition() + eng::Point(kStrawTipX, kStrawTipY));
    const bool inside = inMouth(tip);
    // Work is done only when the tip crosses the mouth's edge. Without the user tag, every small
    // move inside the mouth would start the sound and the timers again.
    if (m_straw->getUserTag() == kStrawIdle && inside) {
        ZQUtils::playEffect("sop_up", true);
        // Cancels a regrowth still waiting from an earlier release. The saliva's own first delay
        // is cancelled next, and the growth timer is stopped so that it does not work against the
        // cleaning.
        m_straw->stopAllActions();
        if (m_saliva) m_saliva->stopAllActions();
        unschedule(&Patient::onCreatSalivaTimer);
        schedule(&Patient::onCleanSalivaTimer, 0.1f);
        m_straw->setUserTag(kStrawSucking);
    } else if (m_straw->getUserTag() == kStrawSucking && !inside) {
        ZQUtils::stopAllEffect();
        m_straw->setUserTag(kStrawIdle);
        stopSalivaTimers();
        restartSalivaLater();
    }
    return true;
}

void Patient::onStrawTouchEnded(eng::Node*, void*) {
    if (m_toolHeld || !m_straw) return;
    m_straw->setZOrder(0);
    ZQUtils::stopAllEffect();
    // Stopping the actions comes before the move home and the new delay, as both run on the straw
    // and would be cancelled too.
    m_straw->stopAllActions();
    m_straw->runAction(eng::MoveTo::create(0.2f, m_straw->getSavedPosition()));
    stopSalivaTimers();
    restartSalivaLater();
    m_straw->setUserTag(kStrawIdle);
}

// ===== Pupils ===========================================================================================

bool Patient::onEyeAniLayerBeforeMoving(eng::Node*, void* data) {
    auto* touch = static_cast<eng::Touch*>(data);
    if (!touch || !m_modelLayer || m_eyeReach <= 0) return false;
    // Converted to the face layer's coordinates, in which the eye box and the pupils' saved
    // positions are given.
    const eng::Point p = m_modelLayer->convertToNodeSpace(touch->getLocation());
    const bool onEyes = m_eyeBox.containsPoint(p);
    for (ZQSprite* eye : m_eyes) {
        if (onEyes) {
            // The tag makes the return to rest start once; otherwise each further move over the
            // eyes would restart the 0.15 s glide.
            if (eye->getUserTag() == kEyeFollowing) {
                eye->stopAllActions();
                eye->runAction(eng::MoveTo::create(0.15f, eye->getSavedPosition()));
                eye->setUserTag(kEyeResting);
            }
            continue;
        }
        eye->setUserTag(kEyeFollowing);
        const eng::Point saved = eye->getSavedPosition();
        const eng::Point d = p - saved;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        // A finger right on the rest point gives no direction.
        if (distance <= 0) continue;
        // The pupil goes towards the finger, but no further than m_eyeReach. With a reach of 10, a
        // rest point of (100, 100) and a finger at (130, 140), the distance is 50 and the factor
        // 0.2, giving (106, 108). A finger closer than the reach has factor 1, and the pupil sits
        // right on it.
        eye->setPosition(saved + d * (std::min(distance, m_eyeReach) / distance));
    }
    return false;
}

// ===== Snapshot =========================================================================================

void Patient::onToolbarClick(eng::Node* node, void*) {
    if (!node || node->getTag() != 0) return;
    // The finished treatment was about to leave. The timer is cancelled so that the scene does not
    // change under the snapshot, and the close button takes over the hand-over.
    if (m_handOverScheduled) {
        unschedule(&Patient::onChangeExpressionTimer);
        m_handOverScheduled = false;
        m_handOverWaiting = true;
    }
    screenShot(nullptr);
}

void Patient::screenShot(const char*) {
    if (!m_snapshot) return;
    ZQUtils::hideAds();
    // Running sounds are stopped before the shutter sound starts; the other way round it would be
    // cut off as well.
    ZQUtils::stopAllEffect();
    ZQUtils::playEffect("camera");
    // A snapshot already showing is not part of the next one.
    if (m_snapshot->isVisible()) m_snapshot->hide(false);
    if (m_topToolbar) m_topToolbar->setVisible(false);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Point origin = eng::Director::getInstance()->getVisibleOrigin();
    eng::Sprite* mark = eng::Sprite::create("welcome/appIcon.png");
    // The mark is added and the toolbar hidden just for the picture; both are undone right after
    // snapShow. A missing icon only means a picture without the mark.
    if (mark) {
        mark->setScale(TO_SCALE_WIDTH * 0.8f);
        mark->setAnchorPoint(eng::Point(1, 0));
        // The corner of the visible area, not of the window: with a width of 1024 and an origin at
        // x = 32, the mark's right edge is at 992.
        mark->setPosition(eng::Point(win.width - origin.x, origin.y));
        addChild(mark, kWatermarkZOrder);
    }
    m_snapshot->snapShow(this, eng::Rect(), true, true);
    if (mark) mark->removeFromParent();
    if (m_topToolbar) m_topToolbar->setVisible(true);
}

void Patient::onButtonClick(eng::Node* node) {
    if (!node) return;
    ZQUtils::playEffect("button");
    const ZQSettings& settings = ZQSettings::instance();
    switch (node->getTag()) {
        case 102: {
            const std::string path = ZQUtils::saveLastScreenShot(false, false);
            // An empty path means that saving failed; there is nothing to attach, so the mail is
            // not opened.
            if (path.empty()) {
                eng::log(kTag, "Patient: %s", "the snapshot could not be saved: no mail");
                break;
            }
            // The subject, body and picture path go out as one string, each with a bar before it:
            // "|subject|body|path".
            const std::string text = "|" + settings.get("snapshotMailSubject") + "|" + settings.get("snapshotMailBody") +
                                     "|" + path;
            ZQUtils::callaction_void(2, text.c_str());
            break;
        }
        case 104: {
            const std::string path = ZQUtils::saveLastScreenShot(false, false);
            if (path.empty()) {
                eng::log(kTag, "Patient: %s", "the snapshot could not be saved: no upload");
                break;
            }
            ZQUtils::facebookUploadPhoto(path.c_str(), "", settings.get("socialAppId").c_str());
            break;
        }
        // Takes a new picture; screenShot first hides the snapshot now showing.
        case 109: screenShot(nullptr); break;
        case 110: ZQUtils::saveLastScreenShotToSystemAlbum(settings.get("albumName").c_str(), false, false); break;
        case 111: ZQUtils::promptForRating("", kRatingMessage, settings.get("storeLink").c_str(), false); break;
        case 3103:
            // The clinic is the only scene running: there is nothing to go back to.
            eng::log(kTag, "Patient: %s", "back from the snapshot: one scene only, nothing to pop");
            break;
        case YRSnapshotLayer::kCloseButtonTag:
            // Brings back the ads that screenShot hid.
            Common::showAds();
            // Only a finished treatment leaves; otherwise the clinic goes on.
            if (m_treatmentOver) onChangeExpressionTimer(0);
            break;
        default: break;
    }
}

// ===== Entry and exit ===================================================================================

void Patient::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    Common::showAds();
    eng::log(kTag, "%s: %s", "onEnterTransitionDidFinish", "removeUnusedTextures...");
    // Done once the transition has ended, when textures that only the previous scene used can be
    // released.
    eng::TextureCache::getInstance()->removeUnusedTextures();
}

void Patient::onExit() {
    // Takes down the ads shown on entry, so they do not stay over the next scene.
    ZQUtils::hideAds();
    eng::Layer::onExit();
}
