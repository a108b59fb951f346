#pragma once
// ZQBase: the touch model every interactive node of the game shares.
//
// A toolkit node class (ZQSprite, ZQLayer, the skeleton node) derives from an engine node, from the
// engine's touch delegate interfaces and from ZQBase. It forwards the engine's touch handlers to
// touchBegan/touchMoved/touchEnded/touchCancelled and touchesBegan/…, calls doOnEnter()/doOnExit()
// from its onEnter/onExit, registers its delegates in addTouchDelegate() and supplies the abstract
// node-specific operations (content rectangles, colour, opacity, texture swaps, fades, cloning).
//
// ZQBase tells a tap from a drag, detects double taps, drags the node (absolute or relative, per
// axis, clamped to a rectangle, with a veto before every step), pinches and turns it with a second
// finger, shows the press effect, keeps a selection state and reports it all through callback slots.
//
// Callback slots share one target object: every setter given a non-null target replaces it, a null
// target changes only the member. The target is not retained (it is normally the layer that owns the
// node). A slot without a target is never called (the bool slots then answer true); a slot whose
// member belongs to another class than the current target is skipped with a log line.
//
// Only one touch at a time is tracked by toolkit nodes: globalMovingTouchId. A node that leaves the
// scene and comes back inside one of its own touch callbacks (a tool handed from the nurse's hand to
// the mini-game) keeps its claim; the drag goes on from where the node now is.
//
// Game thread only.
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/Event.h"
#include "engine/input/TouchDelegate.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "src/toolkit/base/ZQSlot.h"
#include "src/toolkit/base/ZQTouchEvent.h"

class ZQBase {
public:
    // The three callback shapes. data is the engine touch (eng::Touch*) for touch-able, click,
    // double click and before moving, and a ZQTouchEvent* for the others.
    using EventSlot = ZQSlot<void(eng::Node* node, void* data)>;
    using CheckSlot = ZQSlot<bool(eng::Node* node, void* data)>;
    using SelectedSlot = ZQSlot<void(eng::Node* node)>;
    template <class C>
    using EventMember = void (C::*)(eng::Node* node, void* data);
    template <class C>
    using CheckMember = bool (C::*)(eng::Node* node, void* data);
    template <class C>
    using SelectedMember = void (C::*)(eng::Node* node);

    // Click tolerance (strictly below, world points, each axis) and drag-direction threshold.
    static constexpr float kClickTolerance = 15.f;
    static constexpr float kDirectionThreshold = 20.f;
    // What getZQInstanceType answers.
    static constexpr int kInstanceNone = -1;
    static constexpr int kInstanceSprite = 1;
    static constexpr int kInstanceLayer = 2;

    // The touch id toolkit nodes track, −1 when none does.
    static inline int globalMovingTouchId = -1;
    // The node last selected through toggle selection; a node clears it when destroyed.
    static inline ZQBase* toggleSelectedObj = nullptr;

    ZQBase();
    ZQBase(const ZQBase&) = delete;
    ZQBase& operator=(const ZQBase&) = delete;

    // ===== Callback setters ===========================================================================
    // setOnClick and setOnDblClick set clickAble, setOnMoving and setOnMoveEnded set moveAble, when the
    // target is not null. A null member empties the slot.
    template <class C>
    void setOnTouchAble(std::type_identity_t<C>* target, EventMember<C> member) { bindSlot(m_onTouchAble, target, member); }
    template <class C>
    void setOnClick(std::type_identity_t<C>* target, EventMember<C> member) {
        bindSlot(m_onClick, target, member);
        if (target) clickAble = true;
    }
    template <class C>
    void setOnDblClick(std::type_identity_t<C>* target, EventMember<C> member) {
        bindSlot(m_onDblClick, target, member);
        if (target) clickAble = true;
    }
    template <class C>
    void setOnBeforeMoving(std::type_identity_t<C>* target, CheckMember<C> member) { bindSlot(m_onBeforeMoving, target, member); }
    template <class C>
    void setOnWillMoveTo(std::type_identity_t<C>* target, CheckMember<C> member) { bindSlot(m_onWillMoveTo, target, member); }
    template <class C>
    void setOnMoving(std::type_identity_t<C>* target, EventMember<C> member) {
        bindSlot(m_onMoving, target, member);
        if (target) moveAble = true;
    }
    template <class C>
    void setOnMoveEnded(std::type_identity_t<C>* target, EventMember<C> member) {
        bindSlot(m_onMoveEnded, target, member);
        if (target) moveAble = true;
    }
    template <class C>
    void setOnSelected(std::type_identity_t<C>* target, SelectedMember<C> member) { bindSlot(m_onSelected, target, member); }
    template <class C>
    void setOnTouchEnded(std::type_identity_t<C>* target, EventMember<C> member) { bindSlot(m_onTouchEnded, target, member); }
    template <class C>
    void setOnTouchCancelled(std::type_identity_t<C>* target, EventMember<C> member) {
        bindSlot(m_onTouchCancelled, target, member);
    }
    // The shared target (null until a setter gave one).
    eng::Ref* getCallbackTarget() const { return m_target; }

    // ===== Virtual operations, in slot order ==========================================================
    // 1. Each calls its slot when the target and the member are set; the bool ones answer true when the
    // slot is not called. Node classes override them to react before or instead of the slot.
    virtual void doEventTouchAble(eng::Node* node, void* data);
    virtual void doEventClick(eng::Node* node, void* data);
    virtual void doEventDblClick(eng::Node* node, void* data);
    virtual bool doEventBeforeMoving(eng::Node* node, void* data);
    virtual bool doEventWillMoveTo(eng::Node* node, void* data);
    virtual void doEventMoving(eng::Node* node, void* data);
    virtual void doEventMoveEnded(eng::Node* node, void* data);
    virtual void doEventSelected(eng::Node* node);
    virtual void doEventTouchEnded(eng::Node* node, void* data);
    virtual void doEventTouchCancelled(eng::Node* node, void* data);

    // 2. Called by the node class from onEnter / onExit. Leaving resets the touch state (when
    // autoRegisterTouchDelegate is set), except inside the node's own touch callback (see above).
    virtual void doOnEnter();
    virtual void doOnExit();

    // 3.
    virtual ~ZQBase();

    // 4. Registers the node's delegates with the director's touch dispatcher: a targeted one when
    // clickAble or moveAble, a standard one when scaleAble or rotateAble.
    virtual void addTouchDelegate() = 0;

    // 5. The hit test of claiming (custom touch rectangle, else getContentRectNotTransform()).
    virtual bool containsTouchLocation(eng::Touch* touch);

    // 6. The single-touch path.
    virtual bool touchBegan(eng::Touch* touch, eng::Event* event);
    virtual void touchMoved(eng::Touch* touch, eng::Event* event);
    virtual void touchEnded(eng::Touch* touch, eng::Event* event);
    virtual void touchCancelled(eng::Touch* touch, eng::Event* event);

    // 7. The event record for the touch as it is now (updates the maximum offset). Owned by the caller.
    virtual ZQTouchEvent* newTouchEndedEvent(eng::Touch* touch);

    // 8. The multi-touch path (a second finger pinches and turns).
    virtual void touchesBegan(const eng::TouchSet& touches, eng::Event* event);
    virtual void touchesMoved(const eng::TouchSet& touches, eng::Event* event);
    virtual void touchesEnded(const eng::TouchSet& touches, eng::Event* event);
    virtual void touchesCancelled(const eng::TouchSet& touches, eng::Event* event);

    // 9. The engine node that carries this ZQBase.
    virtual eng::Node* nodeInstance() = 0;
    const eng::Node* nodeInstance() const { return const_cast<ZQBase*>(this)->nodeInstance(); }

    // 10. Node-specific looks.
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    virtual eng::Size getContentScaleSize() = 0;
    virtual eng::Rect getContentRectInWorld() = 0;
    virtual eng::Rect getContentRectNotTransform() = 0;
    virtual void setOpacity2(uint8_t opacity) = 0;
    virtual void setColor2(const eng::Color3B& color) = 0;
    virtual eng::Color3B getColor2() = 0;
    virtual void runActionFadeIn(float duration, float delay, bool evenIfHidden, int depth, bool stopFirst) = 0;
    virtual void runActionFadeOut(float duration, float delay, bool hideAtEnd, int depth, bool stopFirst) = 0;
    virtual void runActionFadeTo(float duration, uint8_t opacity, float delay, bool stopFirst) = 0;
    // A new node of the same kind with copyProperties applied; returns its ZQBase.
    virtual ZQBase* clone(bool withCallbacks, bool deep) = 0;

    // 11. Here only stores the flag; node classes add the disabled look and the recursion.
    virtual void setEnabled(bool enabled, bool recursive);
    virtual bool isEnabled() const { return enabled; }

    // 12. Texture swap by file-name suffix ("|" means: extra is a whole file name).
    virtual void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) = 0;

    // Sprite 1, layer 2, anything else −1.
    virtual int getZQInstanceType() const { return kInstanceNone; }

    // ===== Touch configuration ========================================================================
    void setInvisibleTouchAble(bool touchAble) { invisibleTouchAble = touchAble; }
    void setRelativeMove(bool relative) { relativeMove = relative; }
    // inNodeSpace: the rectangle is in the node's own space; otherwise in world space.
    void setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace);
    const eng::Rect& getCustomizeTouchRect() const { return m_customizeTouchRect; }
    bool isCustomizeTouchRectEnabled() const { return m_customizeTouchRectEnabled; }
    bool isCustomizeTouchRectInNodeSpace() const { return m_customizeTouchRectInNodeSpace; }
    void cancelCustomizeTouchRect();
    // Ignored while both width and height are 0.
    void setCustomizeMoveAbleRect(const eng::Rect& rect) { m_customizeMoveAbleRect = rect; }
    const eng::Rect& getCustomizeMoveAbleRect() const { return m_customizeMoveAbleRect; }
    // With recursive, every toolkit sprite or layer below the node as well.
    void setAutoRegisterTouchDelegate(bool autoRegister, bool recursive);
    // Applies at once to delegates already registered (from the next touch on).
    void setNewTouchPriority(int priority);
    bool isMaybeClick() const { return m_maybeClick; }

    // ===== Effects and selection ======================================================================
    // The press effect: selected suffix, corner frame, tint and opacity, each when configured.
    void setEffect(bool on);
    void noClickMoveEffect();
    void defaultClickMoveEffect();
    // Fires the selected callback also when deselecting.
    void setIsSelected(bool selected);
    bool getIsSelected() const { return m_isSelected; }
    static ZQBase* getToggleSelectedObj() { return toggleSelectedObj; }
    // Four toolkit sprites from "base/frameleft.png" at the corners of the content rectangle.
    void showSelectedFrame(bool show);
    void resetSelectedFramePos();
    // A null or empty suffix clears it. async is passed to the texture swap.
    void setSelectedSpriteSuffix(const char* suffix, const std::string& extra, bool async);
    void setSelectedFileName(const std::string& file);
    void setDisabledSpriteSuffix(const char* suffix, const std::string& extra);
    void setDisabledFileName(const std::string& file);
    void setNormalFileName(const std::string& file) { m_normalFileName = file; }
    bool hasSelectedSpriteSuffix() const { return !m_selectedSuffix.empty(); }
    const std::string& getSelectedSpriteSuffix() const { return m_selectedSuffix; }
    const std::string& getSelectedSpriteExtra() const { return m_selectedExtra; }
    bool getSelectedSpriteFlag() const { return m_selectedFlag; }
    bool hasDisabledSpriteSuffix() const { return !m_disabledSuffix.empty(); }
    const std::string& getDisabledSpriteSuffix() const { return m_disabledSuffix; }
    const std::string& getDisabledSpriteExtra() const { return m_disabledExtra; }
    const std::string& getNormalFileName() const { return m_normalFileName; }

    // ===== Saved state ================================================================================
    void saveCurrentPosition();
    const eng::Point& getSavedPosition() const { return m_savedPosition; }
    void setSavedPosition(const eng::Point& position) { m_savedPosition = position; }
    // duration > 0 moves there in that many seconds, otherwise at once (likewise below).
    void restoreSavedPosition(float duration);
    void saveCurrentScale();
    float getSavedScale() const { return m_savedScaleX; }
    float getSavedScaleX() const { return m_savedScaleX; }
    float getSavedScaleY() const { return m_savedScaleY; }
    void restoreSavedScale(float duration);
    void saveCurrentRotate();
    float getSavedRotate() const { return m_savedRotate; }
    void restoreSavedRotate(float duration);
    void saveCurrentZOrder();
    int getSavedZOrder() const { return m_savedZOrder; }
    void restoreSavedZOrder();
    // With recursive, every toolkit sprite or layer below the node as well.
    void saveCurrentEnabled(bool recursive);
    void restoreSavedEnabled(bool recursive);
    bool getSavedEnabled() const { return m_savedEnabled; }

    // ===== Action shortcuts (run on nodeInstance()) ===================================================
    void runActionRotateForever(float secondsPerTurn);
    void runActionScaleTo(float duration, float scale);
    void runActionScaleTo(float duration, float scaleX, float scaleY);
    void runActionMoveTo(float duration, const eng::Point& position, float delay);
    void runActionMoveTo(float duration, float x, float y, float delay);
    void runActionMoveIn(float duration, const eng::Point& offset, float delay);
    void runActionMoveOut(float duration, const eng::Point& offset, float delay);
    void runActionDelayRemove(float delay);

    // ===== Miscellaneous ==============================================================================
    void setUserTag(float tag) { userTag = tag; }
    float getUserTag() const { return userTag; }
    void setUserData2(void* data) { m_userData2 = data; }
    void* getUserData2() const { return m_userData2; }
    // Drops the touch claim: moving touch id (and globalMovingTouchId when it is this node's),
    // touching, multi-touching, multi-touched and the pinch state.
    void resetVariable();

    // −1 for null, else the node's getZQInstanceType().
    static int nodeZQInstanceType(eng::Node* node);
    // The ZQBase of a toolkit sprite or layer, else null.
    static ZQBase* convertToZQBase(eng::Node* node);
    // Copies configuration, looks and (withCallbacks) the slots from one toolkit node to another.
    static void copyProperties(ZQBase* from, ZQBase* to, bool withCallbacks);

    // ===== Touch state (read-only) ====================================================================
    bool isTouching() const { return m_touching; }
    bool isMultiTouching() const { return m_multiTouching; }
    bool isMultiTouched() const { return m_multiTouched; }
    int getMovingTouchId() const { return m_movingTouchId; }
    int getTouchId() const { return m_touchId; }
    bool isDelegateRegistered() const { return m_delegateRegistered; }

    // ===== Configuration fields (game code sets them directly) ========================================
    bool clickAble = false;
    bool moveAble = false;
    bool moveAbleX = true;
    bool moveAbleY = true;
    bool moveEffect = true;
    bool clickEffect = true;
    bool opacityEffect = true;
    uint8_t effectOpacity = 200;
    bool colorEffect = true;
    eng::Color3B effectColor{166, 166, 166};
    bool selectedFrameEffect = false;
    int64_t doubleClickInterval = 250;  // ms, inclusive
    bool scaleAble = false;
    float minScale = 0.5f;
    float maxScale = 2.0f;
    bool rotateAble = false;
    int touchPriority = 0;
    bool swallowTouches = false;
    bool exclusiveTouch = true;
    bool toggleSelectOnClick = false;
    bool singleSelection = true;
    bool relativeMove = false;
    bool invisibleTouchAble = false;
    bool enabled = true;
    bool autoRegisterTouchDelegate = true;
    float userTag = -1.0f;

protected:
    // Node classes record whether addTouchDelegate registered something.
    void setDelegateRegistered(bool registered) { m_delegateRegistered = registered; }
    // The binding the node classes share: a targeted delegate for click or move, a standard one for
    // scale or turn, each once. Unregistering removes whatever was registered, even if the
    // auto-register switch was turned off meanwhile: the dispatcher holds the node, and a node off
    // stage must not answer touches.
    void registerTouchDelegates(eng::TargetedTouchDelegate* targeted, eng::StandardTouchDelegate* standard);
    void unregisterTouchDelegates(eng::TargetedTouchDelegate* targeted, eng::StandardTouchDelegate* standard);

private:
    template <class Slot, class C, class Member>
    void bindSlot(Slot& slot, C* target, Member member) {
        static_assert(std::is_base_of_v<eng::Ref, C>, "a callback target must be an engine object");
        if (target) m_target = target;
        slot.bind(member);
    }
    // Calls a void slot; false when it was not called.
    bool callSlot(const EventSlot& slot, const char* name, eng::Node* node, void* data);
    bool callCheckSlot(const CheckSlot& slot, const char* name, eng::Node* node, void* data);

    bool pressEffectWanted() const;
    bool isVisibleForTouch();
    eng::Point touchInParentSpace(eng::Touch* touch);
    // The hand-over: after a callback of the touch path, follow a node that changed parents; at the
    // end of the outermost handler, let go of a node that left for good (false then).
    void afterTouchCallback(eng::Touch* touch);
    bool finishTouchHandler(eng::Touch* touch);
    void rebaseTouch(eng::Touch* touch);
    friend class ZQTouchHandlerScope;

    // Slots and their shared target.
    eng::Ref* m_target = nullptr;
    EventSlot m_onTouchAble, m_onClick, m_onDblClick, m_onMoving, m_onMoveEnded, m_onTouchEnded,
        m_onTouchCancelled;
    CheckSlot m_onBeforeMoving, m_onWillMoveTo;
    SelectedSlot m_onSelected;

    // Configuration with setters.
    eng::Rect m_customizeTouchRect;
    bool m_customizeTouchRectEnabled = false;
    bool m_customizeTouchRectInNodeSpace = false;
    eng::Rect m_customizeMoveAbleRect;
    std::string m_selectedSuffix, m_selectedExtra;
    bool m_selectedFlag = false;
    std::string m_disabledSuffix, m_disabledExtra;
    std::string m_normalFileName;
    void* m_userData2 = nullptr;

    // Saved state.
    eng::Point m_savedPosition;
    float m_savedScaleX = 1.f, m_savedScaleY = 1.f;
    float m_savedRotate = 0.f;
    int m_savedZOrder = 0;
    bool m_savedEnabled = true;

    // Touch state.
    int m_movingTouchId = -1;
    int m_touchId = -1;
    bool m_touching = false;
    bool m_multiTouching = false;
    bool m_multiTouched = false;
    bool m_maybeClick = false;
    bool m_isSelected = false;
    eng::Point m_startNodePosition;
    eng::Point m_startPosition, m_lastPosition;
    eng::Point m_startLocation, m_lastLocation;
    eng::Point m_turnLocation;
    int m_lastDirectionX = 0, m_lastDirectionY = 0;
    bool m_directionFresh = false;
    eng::Point m_maxOffset;
    int64_t m_startTime = 0;
    int64_t m_lastClickTime = 0;
    double m_pinchDistance = 0;
    double m_pinchAngle = 0;
    eng::RefPtr<eng::Node> m_selectedFrame[4];  // also children of the node
    bool m_delegateRegistered = false;

    bool m_hasClicked = false;  // a first click is never the second half of a double click

    // The hand-over: depth of touch handlers under way, whether the node left meanwhile, and whether
    // the running handler took its points again in a new parent.
    int m_touchHandlerDepth = 0;
    bool m_exitedInTouchHandler = false;
    bool m_rebasedInHandler = false;
};
