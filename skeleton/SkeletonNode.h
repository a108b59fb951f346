#pragma once
// The engine node that shows a skeleton: it advances its animation state by dt every frame, poses the
// skeleton and draws the region attachments as textured quads tinted by the node's colour and opacity.
//
// The skeleton's space is the node's space (y up, origin at the node's anchor-free origin; the content
// size stays 0 x 0). Bone and attachment angles are counter-clockwise as in the file; the node's own
// rotation is the engine's clockwise one and applies on top, like any node's.
//
// Data: created from files the node owns the atlas and the skeleton data; over data made elsewhere
// it owns neither, and an optional holder object is retained for as long as the node lives so the
// data cannot go away under it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

namespace skel {

class SkeletonNode : public eng::Node {
public:
    // Loads the atlas, then the skeleton file through it at the scale; null (and a log line) on failure.
    static SkeletonNode* createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                        float scale = 1);
    // The same over an atlas already loaded, which must outlive the node.
    static SkeletonNode* createWithFile(const std::string& skeletonFile, const Atlas& atlas, float scale = 1);
    // Over loaded data, not owned. The holder (if any) is retained until the node is destroyed.
    static SkeletonNode* createWithData(const SkeletonData* data, eng::Ref* holder = nullptr);

    SkeletonNode();
    ~SkeletonNode() override;

    bool initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale);
    bool initWithFile(const std::string& skeletonFile, const Atlas& atlas, float scale);
    bool initWithData(const SkeletonData* data, eng::Ref* holder);

    Skeleton& getSkeleton() { return *m_skeleton; }
    const Skeleton& getSkeleton() const { return *m_skeleton; }
    AnimationState& getState() { return *m_state; }
    AnimationStateData& getStateData() { return *m_stateData; }
    const SkeletonData& getSkeletonData() const { return *m_data; }
    bool ownsSkeletonData() const { return m_ownedData != nullptr; }

    // Shortcuts over the state and the skeleton.
    TrackEntry* setAnimation(int trackIndex, std::string_view name, bool loop);
    TrackEntry* addAnimation(int trackIndex, std::string_view name, bool loop, float delay = 0);
    bool setMix(std::string_view fromName, std::string_view toName, float duration);
    void clearTrack(int trackIndex = 0);
    void clearTracks();
    bool setSkin(std::string_view skinName);
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    Bone* findBone(std::string_view name) { return m_skeleton->findBone(name); }
    Slot* findSlot(std::string_view name) { return m_skeleton->findSlot(name); }
    bool setAttachment(std::string_view slotName, std::string_view attachmentName);
    const Attachment* getAttachment(std::string_view slotName, std::string_view attachmentName) const;

    // The skeleton's box in the node's space, and that box through the node's transform (the parent's
    // space).
    eng::Rect getSkeletonBoundingBox() const;
    eng::Rect getSkeletonBoundingBoxInParent() const;

    // Seconds of animation per second of game time.
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    void setColor(const eng::Color3B& color) override { m_color = color; }
    const eng::Color3B& getColor() const override { return m_color; }
    void setOpacity(uint8_t opacity) override { m_opacity = opacity; }
    uint8_t getOpacity() const override { return m_opacity; }
    // Used for textures without premultiplied alpha; premultiplied ones always draw with (ONE, 1 -
    // SRC_ALPHA).
    void setBlendFunc(eng::BlendFunc blend) { m_blendFunc = blend; }

    void onEnter() override;
    void onExit() override;
    // Advances the state, poses the skeleton and updates its world transforms.
    void update(float dt) override;
    void draw() override;

    // Draw statistics of the last draw(): quads queued.
    size_t getLastQuadCount() const { return m_lastQuadCount; }

protected:
    // Called for every state report after the state has handled it (start, end, complete, event).
    virtual void onAnimationStateEvent(int trackIndex, AnimationState::EventType type,
                                       const Animation& animation, const Event* event, int loopCount);

private:
    bool setUp(const SkeletonData* data);

    // Declared before the skeleton and the state, which point into them, so they are destroyed last.
    std::unique_ptr<Atlas> m_ownedAtlas;
    std::unique_ptr<SkeletonData> m_ownedData;
    eng::RefPtr<eng::Ref> m_holder;
    const SkeletonData* m_data = nullptr;
    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationStateData> m_stateData;
    std::unique_ptr<AnimationState> m_state;

    eng::Color3B m_color = eng::Color3B::white();
    uint8_t m_opacity = 255;
    eng::BlendFunc m_blendFunc = eng::BlendFunc::alphaNonPremultiplied();
    float m_timeScale = 1;
    std::vector<eng::V3F_C4B_T2F_Quad> m_quads;
    size_t m_lastQuadCount = 0;
};

}  // namespace skel
