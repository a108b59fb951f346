#pragma once
// Hand: the nurse's (or patient's) hand that slides in from the right edge and offers a mini-game its
// next tool, either one LayerExpand or a plate of several. The child takes the tool out of the hand and
// drags it; while it moves the hand tests it against every disease spot of the mini-game's layout and
// reports hits and departures through five callback slots on one target (the mini-game).
//
// The hand's parent is the running DiseaseBase; without one (or with another parent) the parent's
// hooks are skipped and the collision pass does nothing. Game thread only.
#include <string>
#include <type_traits>

#include "engine/base/Geometry.h"
#include "src/game/minigames/base/LayerExpand.h"
#include "src/toolkit/base/ZQSlot.h"
#include "src/toolkit/layer/ZQLayer.h"

class DiseaseBase;
class ZQSprite;

class Hand : public ZQLayer {
public:
    using ToolSlot = ZQSlot<void(eng::Node* node, void* data)>;
    using ToolCheckSlot = ZQSlot<bool(eng::Node* node, void* data)>;
    template <class C>
    using ToolMember = void (C::*)(eng::Node* node, void* data);
    template <class C>
    using ToolCheckMember = bool (C::*)(eng::Node* node, void* data);

    // Seconds of the slide in and out, of one shake step, of a plate tool's way back; the shake period.
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kShakeStepSeconds = 0.3f;
    static constexpr float kShakeDegrees = 20.f;
    static constexpr float kShakeInterval = 4.f;
    static constexpr float kPlateBackSeconds = 0.3f;
    // The hand's height above the screen's middle, and how far its lower-right corner stays outside
    // the right edge while it offers a tool.
    static constexpr float kRestBelowMiddle = 125.f;
    static constexpr float kOfferOutside = 15.f;
    // Z-orders of a taken tool: while being added to the mini-game, and once touched.
    static constexpr int kTakenToolZ = 100;
    static constexpr int kTouchedToolZ = 1000;
    static constexpr int kTakenToolPriority = -100;
    static constexpr const char* kPromptVoice = "32_n";

    // Null (with a log line) when the picture cannot be loaded.
    static Hand* create(const std::string& handPicture);
    bool initWithHandPicture(const std::string& handPicture);

    ZQSprite* getHandSprite() const { return m_handSprite; }

    // ===== Loaders ====================================================================================
    // A ready tool: hidden, placed at point in the hand's space, tagged, clickable, then offered after
    // the parent's hand move-in time.
    void initHandToolLayer(LayerExpand* tool, int tag, const eng::Point& point);
    // A tool of the picture's size holding the picture (anchor (0, 0) at (0, 0), tag 10).
    void initHandToolLayer(const std::string& toolPicture, int tag, const eng::Point& point);
    void initHandToolLayer(const std::string& toolPicture, const eng::Rect& correctRect, int tag,
                           const eng::Point& point);
    // The tool's touch area grows by extraWidth × extraHeight around the picture.
    void initHandToolLayerAddTouchRect(const std::string& toolPicture, int tag, const eng::Point& point,
                                       float extraWidth, float extraHeight);
    void initHandToolLayerAddTouchRect(const std::string& toolPicture, const eng::Rect& correctRect, int tag,
                                       const eng::Point& point, float extraWidth, float extraHeight);
    // Plate mode: every LayerExpand child of the plate is dragged straight out of the hand.
    void initHandWithPlate(ZQLayer* plate, int tag, const eng::Point& point);

    // ===== Callback slots (one shared target; a null member empties the slot) ==========================
    template <class C>
    void setOnHandToolTouchCallback(std::type_identity_t<C>* target, ToolMember<C> member) {
        bindSlot(m_onTouching, target, member);
    }
    template <class C>
    void setOnHandToolLeaveCallback(std::type_identity_t<C>* target, ToolMember<C> member) {
        bindSlot(m_onLeave, target, member);
    }
    template <class C>
    void setOnHandToolTouchAble(std::type_identity_t<C>* target, ToolMember<C> member) {
        bindSlot(m_onTouchAble, target, member);
    }
    template <class C>
    void setOnHandToolTouchEnd(std::type_identity_t<C>* target, ToolMember<C> member) {
        bindSlot(m_onTouchEnd, target, member);
    }
    template <class C>
    void setOnHandToolWillMoveTo(std::type_identity_t<C>* target, ToolCheckMember<C> member) {
        bindSlot(m_onWillMoveTo, target, member);
    }
    eng::Ref* getHandCallbackTarget() const { return m_callbackTarget; }

    // ===== The cycle ==================================================================================
    // Shows the tool and brings the hand in over 0.5 s.
    void handOverTool();
    void handOverToolTimer(float dt);
    // Sends the hand back to its rest position over 0.5 s.
    void regainHand();
    // The node as a LayerExpand, else null.
    static LayerExpand* convertToLayerExpand(eng::Node* node);

    // ===== Tool event handlers ========================================================================
    // Touch-able of a tool still in the hand (or a plate tool): tells the mini-game, takes the tool once
    // the hand has arrived (not in plate mode), raises the touched node to z-order 1000.
    void onHandToolTouchAble(eng::Node* node, void* data);
    // Forwarders of a taken tool. The touch-end one also serves a tool still in the hand (it stays).
    void onHandToolLayerTouchAble(eng::Node* node, void* data);
    bool onHandToolWillMoveTo(eng::Node* node, void* data);
    void onHandToolLayerTouchEnd(eng::Node* node, void* data);
    // The collision pass after every drag step of a taken tool or a plate tool.
    void onHandToolMoving(eng::Node* node, void* data);
    // Touch ended on a plate tool: back to its place over 0.3 s unless it is used up (status 3).
    void onHandToolTouchEnded(eng::Node* node, void* data);
    void onHandToolBackSavePosition(eng::Node* node);

    // Action and timer callbacks.
    void onSetHandOver();
    void onRegainHandCallBack();
    void shakeHandTimer(float dt);

    // ===== State ======================================================================================
    bool getHandOverFlag() const { return m_handOverFlag; }
    bool getHandToolPlateFlag() const { return m_plateFlag; }
    void setHandToolPlateFlag(bool plate) { m_plateFlag = plate; }
    bool getHandParentDiseaseFlag() const { return m_parentIsDiseaseFlag; }
    void setHandParentDiseaseFlag(bool flag) { m_parentIsDiseaseFlag = flag; }
    bool getPromptVoiceFlag() const { return m_promptVoiceFlag; }
    void setPromptVoiceFlag(bool flag) { m_promptVoiceFlag = flag; }
    // Given to every tool loaded afterwards as its collision rectangle.
    void setCollisionRect(const eng::Rect& rect) { m_collisionRect = rect; }
    const eng::Rect& getCollisionRect() const { return m_collisionRect; }
    float getSavedHandRotation() const { return m_savedRotation; }
    // The single tool loaded last (null before the first), and the plate.
    LayerExpand* getToolLayer() const { return m_toolLayer.get(); }
    ZQLayer* getPlateLayer() const { return m_plateLayer.get(); }
    // The running mini-game, when the hand's parent is one.
    DiseaseBase* getDiseaseParent() const;

protected:
    ZQLayer* allocateSame() const override { return new Hand(); }

private:
    template <class Slot, class C, class Member>
    void bindSlot(Slot& slot, C* target, Member member) {
        static_assert(std::is_base_of_v<eng::Ref, C>, "a callback target must be an engine object");
        if (target) m_callbackTarget = target;
        slot.bind(member);
    }
    void callToolSlot(const ToolSlot& slot, eng::Node* node, void* data);
    void scheduleHandOver();
    // A tool of the picture's size holding the picture; null (log line) when it cannot be loaded.
    LayerExpand* makePictureTool(const std::string& toolPicture);

    ZQSprite* m_handSprite = nullptr;     // a child
    eng::Ref* m_callbackTarget = nullptr;  // not retained: the mini-game owns the hand
    ToolSlot m_onTouching, m_onLeave, m_onTouchAble, m_onTouchEnd;
    ToolCheckSlot m_onWillMoveTo;
    float m_savedRotation = 0.f;
    eng::RefPtr<LayerExpand> m_toolLayer;
    eng::RefPtr<ZQLayer> m_plateLayer;
    bool m_handOverFlag = false;
    bool m_plateFlag = false;
    bool m_parentIsDiseaseFlag = true;
    bool m_promptVoiceFlag = true;
    eng::Rect m_collisionRect;
};
