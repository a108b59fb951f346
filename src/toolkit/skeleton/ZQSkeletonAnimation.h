#pragma once
// A skeleton that behaves like any toolkit node: the touch model of ZQBase (click, drag, saved state,
// fades, cloning) on the runtime's skeleton node, with completed and event callbacks, per-track
// queries, slot and bone positions, and run-time replacement of a slot's picture by any texture.
//
// Data: a node made from files keeps its data in a ZQSkeletonData of its own; a node over a
// ZQSkeletonData (from the cache) holds a reference to it; a node over bare skeleton data holds
// nothing, and the caller keeps the data alive. Clones share the data object, so a clone outlives its
// original.
//
// Replaced slot pictures: setSlotTexture writes a one-region atlas over the texture and shows a region
// attachment made from it at the setup picture's place, size and angle. The node owns those atlases
// and attachments until the slot's picture is replaced or cleared again, or the node goes.
//
// Game thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/TouchDelegate.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonNode.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/toolkit/skeleton/ZQSkeletonData.h"

namespace eng {
class Texture2D;
}

class ZQSkeletonAnimation : public skel::SkeletonNode, public ZQBase, public eng::TargetedTouchDelegate {
public:
    // (node, track index) and (node, event name, float value, int value, string value, track index).
    using CompletedSlot = ZQSlot<void(ZQSkeletonAnimation* node, int trackIndex)>;
    using EventsSlot = ZQSlot<void(ZQSkeletonAnimation* node, const std::string& eventName, float floatValue,
                                   int intValue, const std::string& stringValue, int trackIndex)>;
    template <class C>
    using CompletedMember = void (C::*)(ZQSkeletonAnimation* node, int trackIndex);
    template <class C>
    using EventsMember = void (C::*)(ZQSkeletonAnimation* node, const std::string& eventName, float floatValue,
                                     int intValue, const std::string& stringValue, int trackIndex);

    // The key the texture of setSlotTexture(slot, texture) is registered under while its atlas is made.
    static constexpr const char* kSlotTextureKey = "_slotTextureKey_";

    // Loads the atlas and reads the skeleton at the scale; the node owns that data and remembers both
    // paths. Null and a log line when a file is missing or malformed.
    static ZQSkeletonAnimation* createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                               float scale = 1);
    // The same over an atlas loaded elsewhere, which must outlive the node and its clones; no paths.
    static ZQSkeletonAnimation* createWithFile(const std::string& skeletonFile, const skel::Atlas& atlas,
                                               float scale = 1);
    // Over a data object (usually the cache's), which the node holds; it does not own the data.
    static ZQSkeletonAnimation* createWithData(ZQSkeletonData* data);
    // Over bare skeleton data that the caller keeps alive for this node and its clones.
    static ZQSkeletonAnimation* createWithData(const skel::SkeletonData* data);

    ZQSkeletonAnimation();
    ~ZQSkeletonAnimation() override;

    // ----- animation control (track 0 is the main track) ------------------------------------------
    void playAnimation(const std::string& name, bool loop, int trackIndex = 0);
    // Queued after the track's current one, starting delay seconds into it (see AnimationState).
    void addAnimation(const std::string& name, bool loop, int trackIndex = 0, float delay = 0);
    void stopAnimation(int trackIndex = 0);
    void clearAllAnimation();
    const skel::Animation* getAnimation(const std::string& name) const;
    void setAnimationMix(const std::string& from, const std::string& to, float duration, bool ignored = false);
    // The duration for every ordered pair of different names of the list.
    void setAnimationMix(const char* const* names, int count, float duration, bool ignored = false);

    // True when the track has no animation or its animation has played its whole duration.
    bool isSkeletonAniCompleted(int trackIndex = 0) const;
    bool isAnimationLoop(int trackIndex = 0) const;
    // "" when the track is completed and not looping, else the current animation's name.
    std::string getPlayingAnimationName(int trackIndex = 0) const;
    // The animation last started on the track, "" when none.
    std::string getAnimationName(int trackIndex = 0) const;

    template <class C>
    void setOnSkeletonCompleted(std::type_identity_t<C>* target, CompletedMember<C> member) {
        m_completedTarget = target;
        m_onCompleted.bind(member);
    }
    template <class C>
    void setOnSkeletonEventsTrigger(std::type_identity_t<C>* target, EventsMember<C> member) {
        m_eventsTarget = target;
        m_onEvents.bind(member);
    }
    void doEventNotify(const std::string& eventName, float floatValue, int intValue, const std::string& stringValue,
                       int trackIndex);

    // ----- geometry ---------------------------------------------------------------------------------
    // Where the slot's bone origin lies inside its current region picture, as a fraction of the
    // picture's size. A missing slot or picture gives (0.5, 0.5) (with a log line); so does a picture
    // of zero size or scale on that axis.
    eng::Point getSlotAnchorPoint(const skel::Slot* slot) const;
    eng::Point getSlotAnchorPoint(const std::string& slotName);
    // Anchor point, position (as getSlotWorldPosition), unscaled size of the picture and the slot
    // bone's local rotation (degrees). Null outputs are skipped. A missing slot gives the node's
    // position, (0.5, 0.5), size 0 and rotation 0, with a log line.
    void getSlotInfo(const skel::Slot* slot, eng::Point* anchorOut, eng::Point* positionOut, eng::Size* sizeOut,
                     float* rotationOut) const;
    void getSlotInfo(const std::string& slotName, eng::Point* anchorOut, eng::Point* positionOut,
                     eng::Size* sizeOut, float* rotationOut);
    // Node position + "root" bone world position + the bone's world position (node scale and rotation
    // are not applied). A missing slot or bone gives the node's position, with a log line.
    eng::Point getSlotWorldPosition(const skel::Slot* slot) const;
    eng::Point getSlotWorldPosition(const std::string& slotName);
    eng::Point getBoneWorldPosition(const skel::Bone* bone) const;
    eng::Point getBoneWorldPosition(const std::string& boneName);
    // The touch rectangle: that size around the node's origin, placed by the anchor point.
    void setTouchAbleSize(float width, float height);
    void setTouchAbleSize(const eng::Size& size) { setTouchAbleSize(size.width, size.height); }

    // ----- slot pictures ------------------------------------------------------------------------------
    // Shows the texture (registered under textureFile, else loaded from it) in the slot at its setup
    // picture's place, size and angle. The slot, a region in its setup pose and the texture are checked
    // first: when one is missing the slot stays as it was (with a log line) and false is returned.
    bool setSlotTexture(const std::string& slotName, const std::string& textureFile,
                        const std::string& format = "RGBA8888");
    bool setSlotTexture(const std::string& slotName, eng::Texture2D* texture);
    // The slot shows nothing until an attachment is set again.
    void clearSlotTexture(const std::string& slotName);
    // Disposes the slot's current attachment if setSlotTexture made it (the slot still points at it).
    void disposeSlotAttachment(skel::Slot* slot);
    size_t getCreatedAttachmentCount() const { return m_createdAttachments.size(); }

    // Thin wrappers over skel::NamedTextureRegistry, which holds no reference.
    static void _addSlotAttachmentTexture(const std::string& name, eng::Texture2D* texture);
    static eng::Texture2D* _getSlotAttachmentTexture(const std::string& name);
    static void _removeSlotAttachmentTexture(const std::string& name);
    static void _clearSlotAttachmentTexture();

    // ----- other ----------------------------------------------------------------------------------------
    void setUserTag(float tag) { m_userTag = tag; }
    float getUserTag() const { return m_userTag; }
    const std::string& getSkeletonDataFile() const { return m_skeletonDataFile; }
    const std::string& getAtlasFile() const { return m_atlasFile; }
    bool isOwnsSkeletonData() const { return m_ownsSkeletonData; }
    ZQSkeletonData* getSkeletonDataObject() const { return m_dataObject; }
    bool isTouchDelegateAdded() const { return m_touchDelegateAdded; }

    // A node over the same data (held when it is a data object), with the paths, optionally with the
    // properties as clone() copies them.
    virtual ZQSkeletonAnimation* cloneWithSkeletonData(bool copyProperties, bool withCallbacks);

    // ----- ZQBase -----------------------------------------------------------------------------------------
    void addTouchDelegate() override;
    bool containsTouchLocation(eng::Touch* touch) override;
    eng::Node* nodeInstance() override { return this; }
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectNotTransform() override;
    void setOpacity2(uint8_t) override {}
    void setColor2(const eng::Color3B& color) override;
    eng::Color3B getColor2() override { return m_color2; }
    void runActionFadeIn(float duration, float delay, bool show, int ignored, bool stopFirst) override;
    void runActionFadeOut(float duration, float delay, bool hide, int ignored, bool stopFirst) override;
    void runActionFadeTo(float duration, uint8_t opacity, float delay, bool stopFirst) override;
    ZQBase* clone(bool withCallbacks, bool ignored) override;
    void loadSpriteTextureAddSuffix(const std::string&, const std::string&, bool) override {}
    void loadSpriteTextureRemoveSuffix(const std::string&, bool) override {}

    // ----- engine ------------------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override { return touchBegan(touch, event); }
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override { touchMoved(touch, event); }
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override { touchEnded(touch, event); }
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override { touchCancelled(touch, event); }

protected:
    void onAnimationStateEvent(int trackIndex, skel::AnimationState::EventType type, const skel::Animation& animation,
                               const skel::Event* event, int loopCount) override;

private:
    static ZQSkeletonAnimation* make(ZQSkeletonData* data, const skel::SkeletonData* bare);
    void copyCloneProperties(ZQSkeletonAnimation* copy, bool withCallbacks);
    // Stops actions and timers but keeps the per-frame update that animates the skeleton.
    void stopActionsKeepAnimating();
    const skel::Slot* slotOrLog(const std::string& slotName, const char* caller);

    std::string m_skeletonDataFile;
    std::string m_atlasFile;
    bool m_ownsSkeletonData = true;
    ZQSkeletonData* m_dataObject = nullptr;  // held as the runtime node's holder
    float m_userTag = -1.f;
    std::vector<std::unique_ptr<skel::Atlas>> m_createdAtlases;
    std::vector<std::unique_ptr<skel::RegionAttachment>> m_createdAttachments;  // entry i made from atlas i
    CompletedSlot m_onCompleted;
    eng::Ref* m_completedTarget = nullptr;
    EventsSlot m_onEvents;
    eng::Ref* m_eventsTarget = nullptr;
    std::map<int, std::string> m_trackAnimationNames;
    bool m_touchDelegateAdded = false;
    eng::Color3B m_color2 = eng::Color3B::white();
};
