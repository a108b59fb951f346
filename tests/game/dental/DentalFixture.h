/*
 * Builds a layer with a tooth document, a tip board and a tray, and adds disorders to it one kind
 * at a time, each with its tools in the tray. create() runs init(), which makes the containers and
 * clears the shared TOOTH_DENTAL_FLAG array; addDisorder() comes after, since it hands those
 * containers and the array on. Each tool reports its grip to onTouchAble and its release to
 * onTouchEnded, which find the disorder through the tool's tag and switch its flag on and off. The
 * finger and centre helpers turn world points into the touches a test has to send.
 */
#pragma once
// A dental fixture scene: the clinic's mouth frame (scale 0.75, documents at (0, −50)), the real tooth
// document, the disorders a test names with their tools on a tray, the clinic's grip calls and the tip
// board. Tests drive the tools with raw touches through the dispatcher.
#include <map>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "src/game/common/GameState.h"
#include "src/game/dental/BadTeeth.h"
#include "src/game/dental/DecayedTooth.h"
#include "src/game/dental/ForeignBody.h"
#include "src/game/dental/Halitosis.h"
#include "src/game/dental/HideDental.h"
#include "src/game/dental/YellowTeeth.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital::test {

// The order matters: addDisorder() tags the disorder's node 100 * (kind + 1), so kHalitosis gets
// 100 and kHide 600, and a reordering would shift these tags.
enum DentalKind { kHalitosis = 0, kBadTeeth, kDecayed, kYellow, kForeign, kHide };

// The node pointers kept here are plain pointers into this layer's own tree, so what the accessors
// return is good only while the layer and those children live.
class DentalFixture : public eng::Layer {
public:
    static DentalFixture* create(bool canine) {
        auto* f = new DentalFixture();
        // Set before init(), which picks the canine or the ordinary tooth document by it.
        f->m_canine = canine;
        if (!f->init()) {
            delete f;
            return nullptr;
        }
        // The caller has to add the layer to a parent to keep it beyond the autorelease pool.
        f->autorelease();
        return f;
    }

    bool init() override {
        if (!eng::Layer::init()) return false;
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        m_height = win.height;
        m_mouth = eng::Layer::create();
        m_mouth->setAnchorPoint(eng::Point(0.5f, 0.5f));
        // On a 1024 wide view x is 100; on 1366 it is 342 * 0.3 + 100 = 202.6. The tray below uses
        // the same formula and scale, so the two stay in line on wide screens.
        m_mouth->setPosition(eng::Point((win.width - 1024) * 0.3f + 100, 0));
        m_mouth->setScale(0.75f);
        addChild(m_mouth);
        m_teeth = ZQLayerPList::create(m_canine ? "patient/tooth/canineTooth.plist" : "patient/tooth/tooth.plist", false);
        // The teeth are required, because each disorder is initialised with them. The tip board
        // further down is optional, so board() can return null after a successful init().
        if (!m_teeth) return false;
        m_teeth->setPosition(eng::Point(0, -50));
        m_mouth->addChild(m_teeth);
        m_board = ZQLayerPList::create("patient/tipSheet.plist", false);
        if (m_board) {
            m_board->setAnchorPoint(eng::Point(0.5f, 0));
            m_board->setPosition(eng::Point((win.width - 1024) * 0.45f + 135, 0));
            m_board->setScale(0.75f);
            if (ZQSprite* finished = m_board->getSubSpriteByKey("finished")) finished->saveCurrentPosition();
            addChild(m_board);
        }
        m_tray = ZQLayer::create();
        m_tray->setAnchorPoint(eng::Point(0.5f, 0));
        m_tray->setPosition(eng::Point((win.width - 1024) * 0.3f + 100, 100));
        m_tray->setScale(0.75f);
        // The order 1000 draws the tray, and with it the tools, over the mouth and the board,
        // which are added with the default order.
        addChild(m_tray, 1000);
        // The array is global and outlives a fixture. Without this reset, teeth marked in an
        // earlier test would still count as taken here.
        TOOTH_DENTAL_FLAG.fill(false);
        return true;
    }

    // Builds one disorder kind with its tools (documents may be replaced for bad-input tests).
    DentalBase* addDisorder(DentalKind kind, const char* document = nullptr) {
        // The disorders of a fixture all get this one array, so a tooth marked by one is marked
        // for the others too.
        bool* flags = TOOTH_DENTAL_FLAG.data();
        // Tool heights are taken from the middle of the view: at a height of 768, y is 384, so the
        // first tool below rests at 24 and the bad teeth tool at 126, in tray space.
        const float y = m_height * 0.5f;
        DentalBase* d = nullptr;
        switch (kind) {
            case kHalitosis: {
                ZQLayer* tool = tray("patient/tool/001.png", y - 360, 10);
                eng::ParticleSystem* spray = eng::ParticleSystem::create("particles/spray.plist");
                // A missing particle file leaves the tool without its child 11; the grip and
                // release handlers look that child up and skip it when it is absent. Otherwise it
                // stays hidden until the grip shows it.
                if (spray) {
                    spray->setContentSize(eng::Size(100, 100));
                    spray->setVisible(false);
                    spray->setPosition(eng::Point(20, tool->getContentSize().height));
                    tool->addChild(spray, 0, 11);
                }
                auto* h = Halitosis::create();
                h->initHalitosis(document ? document : "particles/green.plist", m_teeth, flags, spray);
                h->setToolLayer(tool);
                h->setTouchOffset(eng::Point(-70, 120));
                d = h;
                break;
            }
            case kBadTeeth: {
                // This tool is made of two jaw sprites and no single picture, so tray() gives it
                // no size. The size set by hand below is what stands for its width in layOut().
                ZQLayer* tool = tray(nullptr, y - 258, 20);
                tool->setAnchorPoint(eng::Point(0.5f, 1));
                tool->setContentSize(eng::Size(180, 240));
                for (auto [file, ax, tag] : {std::tuple{"patient/tool/002_2.png", 0.65f, 21},
                                             std::tuple{"patient/tool/002_1.png", 0.28f, 22}}) {
                    ZQSprite* jaw = ZQSprite::create(file);
                    jaw->setAnchorPoint(eng::Point(ax, 0.65f));
                    // Both jaws sit on the same point and differ only in their anchor, so they
                    // turn about a common pivot.
                    jaw->setPosition(eng::Point(90, 150));
                    // onTouchEnded() turns the jaw back to this saved angle.
                    jaw->saveCurrentRotate();
                    jaw->saveCurrentPosition();
                    tool->addChild(jaw, 0, tag);
                }
                auto* b = BadTeeth::create();
                b->initBadTeeth(document ? document : (m_canine ? "patient/badteeth/caninebadteeth.plist"
                                                                : "patient/badteeth/badteeth.plist"),
                                flags, m_teeth, 5, 2);
                b->setTouchOffset(eng::Point(3, 165));
                b->setToolLayer(tool);
                d = b;
                break;
            }
            case kDecayed: {
                ZQLayer* gun = tray("patient/tool/003.png", y - 365, 31);
                ZQLayer* filler = tray("patient/tool/004.png", y - 365, 30);
                auto* t = DecayedTooth::create();
                t->initDecayedTooth(document ? document : "patient/decayed/decayed.plist", flags, m_teeth, 5, 2);
                // The gun counts as the first tool and the filler as the second, although their
                // tags run 31 and 30. No touch offset is given here, as it depends on which of the
                // two is in hand.
                t->setToolLayer(gun);
                t->setToolLayer2(filler);
                d = t;
                break;
            }
            case kYellow: {
                ZQLayer* tool = tray("patient/tool/005.png", y - 370, 40);
                auto* t = YellowTeeth::create();
                t->initYellowTeeth(document ? document : (m_canine ? "patient/yellowTooth/canineyellowtooth.plist"
                                                                   : "patient/yellowTooth/yellowtooth.plist"),
                                   flags, m_teeth, 5, 2);
                t->setTouchOffset(eng::Point(-19, 73));
                t->setToolLayer(tool);
                d = t;
                break;
            }
            case kForeign: {
                ZQLayer* tool = tray("patient/tool/006.png", y - 370, 50);
                auto* t = ForeignBody::create();
                t->initForeignBody(document ? document : "patient/foreign/foreign.plist", flags, m_teeth, 5, 2);
                t->setTouchOffset(eng::Point(-5, 142));
                t->setToolLayer(tool);
                d = t;
                break;
            }
            case kHide: {
                ZQLayer* scanner = tray("patient/tool/007_1.png", y - 370, 60);
                ZQSprite* head = ZQSprite::create("patient/tool/007_2.png");
                head->setAnchorPoint(eng::Point(0.55f, 0.46f));
                head->setPosition(eng::Point(46, 142));
                head->saveCurrentRotate();
                scanner->addChild(head, 0, 62);
                ZQLayer* repair = tray("patient/tool/007_3.png", y - 340, 61);
                auto* t = HideDental::create();
                t->initHideDental(document ? document : (m_canine ? "patient/hideDental/caninehidedental.plist"
                                                                  : "patient/hideDental/hidedental.plist"),
                                  flags, m_teeth, 5, 2);
                t->setToolLayer(scanner);
                t->setToolLayer2(repair);
                d = t;
                break;
            }
        }
        d->initPatientShow(m_board, m_tray, nullptr);
        d->setOnCleanAllDentalCallback(this, &DentalFixture::onCleanAll);
        m_mouth->addChild(d, 0, 100 * (kind + 1));
        // A kind should be added once per fixture: a second one would replace this entry, while
        // the first node and its tools stayed in the scene.
        m_disorders[kind] = d;
        // Run after each addition, since new tools change the gap and so move the ones already
        // there.
        layOut();
        return d;
    }

    // --- the clinic's grip calls -------------------------------------------------------------------
    void onTouchAble(eng::Node* node, void* data) {
        auto* tool = dynamic_cast<ZQLayer*>(node);
        // The cast from void* checks nothing, so the callback must pass an eng::Touch or null.
        auto* touch = static_cast<eng::Touch*>(data);
        if (!tool || !touch) return;
        ZQUtils::playEffect("PickupTool");
        const int tag = tool->getTag();
        // MoveTo works in the parent's space, so the finger is converted to the tray's. At the
        // tray's scale of 0.75, an offset of 50 shows as 37.5 in the world.
        const eng::Point p = tool->getParent()->convertToNodeSpace(touch->getLocation());
        // A move still running on the tool, such as its way back to the tray, would compete with
        // the pick-up move started below.
        tool->stopAllActions();
        DentalBase* d = disorderOfTool(tag);
        auto moveTo = [&](eng::Point to) { tool->runAction(eng::MoveTo::create(0.1f, to)); };
        switch (tag) {
            case 10:
                ZQUtils::playEffect("Breath_freshener", true);
                moveTo(p + eng::Point(0, 50));
                if (eng::Node* spray = tool->getChildByTag(11)) spray->setVisible(true);
                break;
            case 20:
                // A dynamic_cast of a null d gives null, so this test and the similar ones below
                // also cover a tool whose disorder was not found.
                if (auto* b = dynamic_cast<BadTeeth*>(d)) b->initVariable();
                moveTo(p + eng::Point(0, 200));
                break;
            case 30:
                ZQUtils::playEffect("Repair_Tool", true);
                moveTo(p + eng::Point(0, 50));
                if (auto* t = dynamic_cast<DecayedTooth*>(d)) t->onIntoFillTooth();
                break;
            case 31:
                moveTo(p + eng::Point(0, 50));
                if (auto* t = dynamic_cast<DecayedTooth*>(d)) t->onIntoShooting();
                break;
            case 40:
                ZQUtils::playEffect("brush", true);
                // The brush moves first and tilts after, 0.2 s in all, whereas the scanner below
                // does both at once in 0.1 s.
                tool->runAction(eng::Sequence::create(eng::MoveTo::create(0.1f, p), eng::RotateTo::create(0.1f, -35)));
                break;
            case 50: moveTo(p + eng::Point(0, 50)); break;
            case 60:
                tool->runAction(eng::Spawn::create(eng::MoveTo::create(0.1f, p + eng::Point(0, 50)),
                                                   eng::RotateTo::create(0.1f, -12)));
                if (auto* t = dynamic_cast<HideDental*>(d)) t->onIntoScan();
                break;
            case 61:
                moveTo(p + eng::Point(0, 50));
                if (d) {
                    // For the repair tool no method of the disorder is called on the grip, so the
                    // tool in hand is recorded by these two flags directly.
                    d->setUsedTool2(true);
                    d->setUsedTool(false);
                }
                break;
        }
        if (d) d->setFlag(true);
        tool->setZOrder(5000);
        m_held = tool;
    }

    void onTouchEnded(eng::Node* node, void*) {
        auto* tool = dynamic_cast<ZQLayer*>(node);
        if (!tool) return;
        // This stops all effects, so sounds unrelated to the tool are cut off as well.
        ZQUtils::stopAllEffect();
        const int tag = tool->getTag();
        DentalBase* d = disorderOfTool(tag);
        switch (tag) {
            case 10:
                if (eng::Node* spray = tool->getChildByTag(11)) spray->setVisible(false);
                break;
            case 20:
                for (int jawTag : {22, 21})
                    if (auto* jaw = dynamic_cast<ZQSprite*>(tool->getChildByTag(jawTag))) {
                        // The running action goes first, or it would go on turning the jaw away
                        // from the restored angle.
                        jaw->stopAllActions();
                        jaw->setRotation(jaw->getSavedRotate());
                    }
                break;
            case 30:
                if (auto* t = dynamic_cast<DecayedTooth*>(d)) t->onQuitFillTooth();
                break;
            case 31:
                if (auto* t = dynamic_cast<DecayedTooth*>(d)) t->onQuitShooting();
                break;
            case 60:
                if (auto* t = dynamic_cast<HideDental*>(d)) t->onQuitScan(true);
                break;
        }
        if (d) {
            d->setFlag(false);
            d->moveAble = true;
            d->restoreLayer(tool, true);
        }
        // The same user tag as tray() gives a new tool, so a released tool counts as a resting one
        // again.
        tool->setUserTag(10);
        m_held = nullptr;
    }

    void onCleanAll() { ++m_cleanAllCalls; }

    // --- what tests reach ----------------------------------------------------------------------------
    // A kind the test added (at() stops a test that asks for another).
    DentalBase* disorder(DentalKind kind) const { return m_disorders.at(kind); }
    // Null when no tool has the tag. The static_cast relies on tray() being the one place that
    // adds children to the tray, all of them ZQLayer.
    ZQLayer* tool(int tag) const { return static_cast<ZQLayer*>(m_tray->getChildByTag(tag)); }
    ZQLayerPList* teeth() const { return m_teeth; }
    ZQLayerPList* board() const { return m_board; }
    ZQLayer* trayLayer() const { return m_tray; }
    int cleanAllCalls() const { return m_cleanAllCalls; }

    // Where a finger must be for the tool's tip (finger in tray space + offset) to land on the world point.
    eng::Point fingerFor(eng::Point offset, eng::Point tipWorld) const {
        // The offset is subtracted in tray space, so the tray's scale applies to it: for (-70,
        // 120) the finger lands 52.5 to the right of the tip and 90 below it in the world.
        return m_tray->convertToWorldSpace(m_tray->convertToNodeSpace(tipWorld) - offset);
    }
    static eng::Point centreOf(eng::Node* node) {
        if (!node) return eng::Point();
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(eng::Point(s.width / 2, s.height / 2));
    }
    // The afflicted tooth indices (user data 1001), in order.
    std::vector<int> afflicted() const {
        std::vector<int> out;
        for (int i = 0; i < 16; ++i)
            if (DentalBase::toothState(m_teeth->getSubSpriteByIndex(i)) == kToothAfflicted) out.push_back(i);
        return out;
    }

private:
    ZQLayer* tray(const char* picture, float y, int tag) {
        ZQLayer* tool = ZQLayer::create();
        tool->ignoreAnchorPointForPosition(false);
        // The x of 0 is provisional; layOut() spreads the tools and sets the real one.
        tool->setPosition(eng::Point(0, y));
        tool->moveAble = true;
        tool->touchPriority = -10;
        tool->setRelativeMove(true);
        tool->setOnTouchAble(this, &DentalFixture::onTouchAble);
        tool->setOnTouchEnded(this, &DentalFixture::onTouchEnded);
        // The position, rotation and order saved here are the resting state of the tool; layOut()
        // saves the position again once x is known.
        tool->saveCurrentPosition();
        tool->saveCurrentRotate();
        tool->saveCurrentZOrder();
        tool->noClickMoveEffect();
        tool->setTag(tag);
        tool->setUserTag(10);
        if (picture) {
            ZQSprite* sprite = ZQSprite::create(picture);
            sprite->setAnchorPoint(eng::Point(0, 0));
            tool->setContentSize(sprite->getContentSize());
            tool->addChild(sprite);
        }
        m_tray->addChild(tool);
        return tool;
    }

    // Spreads the tools with equal gaps over a band 697 wide that starts at x = 32. Widths of 180
    // and 97 leave 420 for three gaps of 140, so the middles come to 262 and 540.5, and the last
    // gap ends at 729 = 32 + 697. Widths adding up to more than 697 make the gap negative, and the
    // tools overlap.
    void layOut() {
        std::vector<ZQBase*> tools;
        float sum = 0;
        for (eng::Node* child : m_tray->getChildren())
            if (ZQBase* z = ZQBase::convertToZQBase(child)) {
                tools.push_back(z);
                sum += z->getContentRectNotTransform().size.width;
            }
        const float gap = (697 - sum) / static_cast<float>(tools.size() + 1);
        float x = 32;
        for (ZQBase* z : tools) {
            const float width = z->getContentRectNotTransform().size.width;
            x += gap + width / 2;
            z->nodeInstance()->setPositionX(x);
            // Without saving again, a released tool would go back to the old x.
            z->saveCurrentPosition();
            x += width / 2;
        }
    }

    // Goes from tool tag to kind to disorder. Kinds with two tools appear under two tags. The
    // result is null for an unlisted tag and for a kind the test did not add.
    DentalBase* disorderOfTool(int tag) const {
        static const std::map<int, DentalKind> kinds = {{10, kHalitosis}, {20, kBadTeeth}, {30, kDecayed},
                                                        {31, kDecayed},   {40, kYellow},   {50, kForeign},
                                                        {60, kHide},      {61, kHide}};
        auto it = kinds.find(tag);
        if (it == kinds.end()) return nullptr;
        auto found = m_disorders.find(it->second);
        return found == m_disorders.end() ? nullptr : found->second;
    }

    bool m_canine = false;
    float m_height = 768;
    eng::Layer* m_mouth = nullptr;
    ZQLayerPList* m_teeth = nullptr;
    ZQLayerPList* m_board = nullptr;
    ZQLayer* m_tray = nullptr;
    ZQLayer* m_held = nullptr;
    std::map<int, DentalBase*> m_disorders;
    // A count and not a flag, so a test can tell one call from a repeated one.
    int m_cleanAllCalls = 0;
};

}  // namespace hospital::test
