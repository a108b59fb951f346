/*
 * Builds a scene node around a skeleton and its animation state, then steps, poses and draws it. A
 * create function runs the matching init and returns an autoreleased node, or deletes it and
 * returns null. The inits go through setUp, which builds the skeleton and the state over the same
 * data and schedules update. The animation, pose and drawing methods dereference those objects, so
 * an init must have succeeded first. Each update writes the animated pose into the skeleton, and
 * draw turns the slots into quads batched by texture and blend.
 */
#include "skeleton/SkeletonNode.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Texture2D.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/SkeletonTextureLoader.h"

namespace skel {

namespace {

// Clamps before the cast, because a float outside the byte's range has no defined conversion.
// Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5, so 128.
uint8_t toByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

SkeletonNode* SkeletonNode::createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                           float scale) {
    auto* node = new SkeletonNode();
    if (!node->initWithFile(skeletonFile, atlasFile, scale)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& skeletonFile, const Atlas& atlas, float scale) {
    auto* node = new SkeletonNode();
    if (!node->initWithFile(skeletonFile, atlas, scale)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonNode* SkeletonNode::createWithData(const SkeletonData* data, eng::Ref* holder) {
    auto* node = new SkeletonNode();
    if (!node->initWithData(data, holder)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonNode::SkeletonNode() = default;

SkeletonNode::~SkeletonNode() = default;

bool SkeletonNode::initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    installEngineTextureLoader();
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) return false;
    if (!initWithFile(skeletonFile, *atlas, scale)) return false;
    // Moving the pointer leaves the atlas at the same address, so references to it stay valid.
    m_ownedAtlas = std::move(atlas);
    return true;
}

bool SkeletonNode::initWithFile(const std::string& skeletonFile, const Atlas& atlas, float scale) {
    installEngineTextureLoader();
    AtlasAttachmentLoader loader(atlas);
    std::unique_ptr<SkeletonData> data = SkeletonJson::readSkeletonDataFile(skeletonFile, loader, scale);
    if (!data || !setUp(data.get())) return false;
    // setUp kept a bare pointer to this data; the move hands over ownership without changing the
    // address.
    m_ownedData = std::move(data);
    return true;
}

bool SkeletonNode::initWithData(const SkeletonData* data, eng::Ref* holder) {
    installEngineTextureLoader();
    if (!data) {
        eng::log("skeleton", "skeleton node: no skeleton data");
        return false;
    }
    if (!setUp(data)) return false;
    // Set only on success, so a failed init takes no reference. With a null holder the caller must
    // keep the data alive.
    m_holder = holder;
    return true;
}

bool SkeletonNode::setUp(const SkeletonData* data) {
    if (!Node::init()) return false;
    m_data = data;
    m_skeleton = std::make_unique<Skeleton>(*data);
    m_stateData = std::make_unique<AnimationStateData>(*data);
    m_state = std::make_unique<AnimationState>(*m_stateData);
    // The lambda keeps a plain this and is stored in a state the node owns. The call is virtual,
    // so an override in a subclass gets the reports.
    m_state->setListener([this](int track, AnimationState::EventType type, const Animation& animation,
                                const Event* event,
                                int loops) { onAnimationStateEvent(track, type, animation, event, loops); });
    scheduleUpdate();
    return true;
}

void SkeletonNode::onAnimationStateEvent(int, AnimationState::EventType, const Animation&, const Event*,
                                         int) {}

TrackEntry* SkeletonNode::setAnimation(int trackIndex, std::string_view name, bool loop) {
    return m_state->setAnimation(trackIndex, name, loop);
}

TrackEntry* SkeletonNode::addAnimation(int trackIndex, std::string_view name, bool loop, float delay) {
    return m_state->addAnimation(trackIndex, name, loop, delay);
}

bool SkeletonNode::setMix(std::string_view fromName, std::string_view toName, float duration) {
    return m_stateData->setMix(fromName, toName, duration);
}

void SkeletonNode::clearTrack(int trackIndex) { m_state->clearTrack(trackIndex); }
void SkeletonNode::clearTracks() { m_state->clearTracks(); }

bool SkeletonNode::setSkin(std::string_view skinName) { return m_skeleton->setSkin(skinName); }

void SkeletonNode::setToSetupPose() {
    m_skeleton->setToSetupPose();
    // World transforms derive from the local bone pose; without this, draw would show the old pose
    // until the next update.
    m_skeleton->updateWorldTransform();
}

void SkeletonNode::setBonesToSetupPose() {
    m_skeleton->setBonesToSetupPose();
    m_skeleton->updateWorldTransform();
}

// No transform pass here: slots hold a colour and an attachment, not a position.
void SkeletonNode::setSlotsToSetupPose() { m_skeleton->setSlotsToSetupPose(); }

// Lasts only until an animation with an attachment timeline for this slot is applied, which sets
// the attachment again.
bool SkeletonNode::setAttachment(std::string_view slotName, std::string_view attachmentName) {
    return m_skeleton->setAttachment(slotName, attachmentName);
}

const Attachment* SkeletonNode::getAttachment(std::string_view slotName,
                                              std::string_view attachmentName) const {
    return m_skeleton->getAttachment(slotName, attachmentName);
}

eng::Rect SkeletonNode::getSkeletonBoundingBox() const { return m_skeleton->getBounds(); }

eng::Rect SkeletonNode::getSkeletonBoundingBoxInParent() const {
    return nodeToParentTransform().apply(m_skeleton->getBounds());
}

void SkeletonNode::onEnter() { Node::onEnter(); }

void SkeletonNode::onExit() { Node::onExit(); }

void SkeletonNode::update(float dt) {
    // A listener may remove this node from its parent; stay alive until the step is over.
    retain();
    // Time first, then pose, then world transforms: each step reads what the one before wrote.
    // With a time scale of 2, a dt of 0.1 advances the animation by 0.2.
    m_state->update(dt * m_timeScale);
    m_state->apply(*m_skeleton);
    m_skeleton->updateWorldTransform();
    // May destroy the node if a listener dropped the last other reference, so no member may be
    // touched after it.
    release();
}

void SkeletonNode::draw() {
    m_lastQuadCount = 0;
    if (m_opacity == 0) return;
    eng::Renderer* renderer = eng::Renderer::getInstance();
    eng::GLProgram* program =
        eng::GLProgramCache::getInstance()->programForKey(eng::GLProgramCache::kPositionTextureColor);
    const eng::AffineTransform modelView = eng::Renderer::currentModelView();
    const eng::Color4F& skeletonColor = m_skeleton->color;
    const float nodeR = m_color.r / 255.f, nodeG = m_color.g / 255.f, nodeB = m_color.b / 255.f;
    const float nodeA = m_opacity / 255.f;

    // Quads that share a texture go to the renderer together.
    const eng::Texture2D* batchTexture = nullptr;
    eng::BlendFunc batchBlend;
    const auto flushBatch = [&] {
        if (!m_quads.empty() && batchTexture) {
            renderer->drawQuads(m_quads.data(), m_quads.size(), batchTexture->getName(), program, batchBlend);
        }
        m_lastQuadCount += m_quads.size();
        m_quads.clear();
    };

    float vertices[8];
    // Slots are taken in list order and a batch ends only when texture or blend changes, so
    // overlap order is kept: textures A, A, B, A give three batches.
    for (const Slot& slot : m_skeleton->getSlots()) {
        const Attachment* attachment = slot.getAttachment();
        if (!attachment || attachment->getType() != Attachment::Type::Region) continue;
        const auto* region = static_cast<const RegionAttachment*>(attachment);
        if (!region->getRegion() || !region->getRegion()->page) continue;
        const auto* texture = dynamic_cast<const eng::Texture2D*>(region->getRegion()->page->texture.get());
        if (!texture || texture->getName() == 0) continue;

        const eng::Color4F& slotColor = slot.color;
        const eng::Color4F& own = region->color;
        // Alphas multiply: opacity 128 with a slot alpha of 0.5 and the others at 1 gives about
        // 0.25, which toByte turns into 64.
        const float a = nodeA * skeletonColor.a * slotColor.a * own.a;
        float r = nodeR * skeletonColor.r * slotColor.r * own.r;
        float g = nodeG * skeletonColor.g * slotColor.g * own.g;
        float b = nodeB * skeletonColor.b * slotColor.b * own.b;
        const bool premultiplied = texture->hasPremultipliedAlpha();
        // Premultiplied blending adds the source colour unscaled, so the tint must carry the alpha
        // itself; otherwise a fading skeleton would glow instead of vanishing.
        if (premultiplied) {
            r *= a;
            g *= a;
            b *= a;
        }
        const eng::BlendFunc blend = premultiplied ? eng::BlendFunc::alphaPremultiplied() : m_blendFunc;
        if (texture != batchTexture || !(blend == batchBlend)) {
            // Must run before the two assignments below: the lambda captures by reference and
            // would otherwise draw the old quads with the new texture.
            flushBatch();
            batchTexture = texture;
            batchBlend = blend;
        }

        region->computeWorldVertices(slot.getBone(), vertices);
        const auto& uvs = region->getUVs();
        const eng::Color4B color{toByte(r), toByte(g), toByte(b), toByte(a)};
        const auto corner = [&](int index) {
            // Corner k reads floats 2k and 2k + 1 in both arrays, so positions and texture
            // coordinates share one order.
            const auto i = static_cast<size_t>(index * 2);
            const eng::Point p = modelView.apply(eng::Point(vertices[i], vertices[i + 1]));
            eng::V3F_C4B_T2F vertex;
            vertex.vertices = {p.x, p.y, 0};
            vertex.colors = color;
            vertex.texCoords = {uvs[i], uvs[i + 1]};
            return vertex;
        };
        eng::V3F_C4B_T2F_Quad quad;
        quad.bl = corner(RegionAttachment::BottomLeft);
        quad.br = corner(RegionAttachment::BottomRight);
        quad.tl = corner(RegionAttachment::TopLeft);
        quad.tr = corner(RegionAttachment::TopRight);
        m_quads.push_back(quad);
    }
    // The last run has no change of texture after it to trigger a flush.
    flushBatch();
}

}  // namespace skel
