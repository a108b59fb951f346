/*
 * Turns an animated skeleton into a toolkit node that can be created, cloned, touched, faded and
 * given new slot pictures at run time. The factories load or take skeleton data and all go through
 * make, which gives back an autoreleased node or null. Playback calls go down to SkeletonNode, and
 * its state reports come back through onAnimationStateEvent, which records names and calls the
 * slots. Geometry queries work from the skeleton's box or bones in the parent's coordinates.
 * Pictures made for slots belong to the node through two lists kept in step, and touch
 * registration follows entering and leaving the stage.
 */
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"

#include <cmath>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/NamedTextureRegistry.h"
#include "skeleton/SkeletonJson.h"

namespace {

constexpr const char* kTag = "ZQUtils";
// The atlas text and the lookup in setSlotTexture must use the same region name, so both take it
// from here.
constexpr const char* kRegionName = "zqattachment";

// Null when there is no director, so callers test the result before use.
eng::TouchDispatcher* touchDispatcher() {
    eng::Director* director = eng::Director::getInstance();
    return director ? director->getTouchDispatcher() : nullptr;
}

// Gives null both for an empty slot and for an attachment of another kind. The type check is what
// makes the static_cast valid.
const skel::RegionAttachment* regionOf(const skel::Attachment* attachment) {
    if (!attachment || attachment->getType() != skel::Attachment::Type::Region) return nullptr;
    return static_cast<const skel::RegionAttachment*>(attachment);
}

// The one-region atlas text over a whole picture. Grown as needed: a long texture path fits.
std::string slotAtlasText(const std::string& textureFile, const std::string& format, float width, float height) {
    // Only the two numbers go through the fixed buffer. The largest positive float prints as 46
    // characters with %f, so two of them, the separator and the terminator need 95 bytes.
    char size[96];
    std::snprintf(size, sizeof size, "%f, %f", static_cast<double>(width), static_cast<double>(height));
    std::string text = "\n";
    text += textureFile + "\n";
    text += "format: " + format + "\n";
    text += "filter: Nearest,Nearest\n";
    text += "repeat: none\n";
    text += std::string(kRegionName) + "\n";
    // The region starts at 0, 0 and takes the full size, with orig equal to size and no offset, so
    // nothing counts as trimmed. A 64 by 32 picture gives "64.000000, 32.000000" on both lines.
    text += "  rotate: false\n";
    text += "  xy: 0, 0\n";
    text += std::string("  size: ") + size + "\n";
    text += std::string("  orig: ") + size + "\n";
    text += "  offset: 0, 0\n";
    text += "  index: -1\n";
    return text;
}

}  // namespace

// ----- creation -----------------------------------------------------------------------------------------

ZQSkeletonAnimation::ZQSkeletonAnimation() = default;

ZQSkeletonAnimation::~ZQSkeletonAnimation() {
    // The slots may still point at these; the skeleton goes right after.
    m_createdAttachments.clear();
    // The attachments were built from these atlases, so the atlases are released second.
    m_createdAtlases.clear();
}

// The data object wins when both arguments are given; bare is read only when data is null. A data
// object that holds no skeleton data fails in the same way as two nulls.
ZQSkeletonAnimation* ZQSkeletonAnimation::make(ZQSkeletonData* data, const skel::SkeletonData* bare) {
    auto* node = new ZQSkeletonAnimation();
    const skel::SkeletonData* skeletonData = data ? data->getSkeletonData() : bare;
    if (!skeletonData || !node->initWithData(skeletonData, data)) {
        eng::log(kTag, "%s: %s", "ZQSkeletonAnimation", "no skeleton data");
        // The node has not been autoreleased yet, so it is deleted directly. After autorelease
        // this would free it twice.
        delete node;
        return nullptr;
    }
    node->m_dataObject = data;
    // The file factories set this to true once make has returned. Setting it before the call would
    // have no effect, as make builds the node itself.
    node->m_ownsSkeletonData = false;
    node->autorelease();
    return node;
}

// Loads the atlas first because the skeleton reader resolves its attachments through a loader over
// that atlas. Either failure is logged with the file name and the reader's error text, and gives
// null.
ZQSkeletonAnimation* ZQSkeletonAnimation::createWithFile(const std::string& skeletonFile,
                                                         const std::string& atlasFile, float scale) {
    std::string error;
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromFile(atlasFile, &error);
    if (!atlas) {
        eng::log(kTag, "%s: %s", "createWithFile", (atlasFile + ": " + error).c_str());
        return nullptr;
    }
    skel::AtlasAttachmentLoader loader(*atlas);
    std::unique_ptr<skel::SkeletonData> skeletonData =
        skel::SkeletonJson::readSkeletonDataFile(skeletonFile, loader, scale, &error);
    if (!skeletonData) {
        eng::log(kTag, "%s: %s", "createWithFile", (skeletonFile + ": " + error).c_str());
        return nullptr;
    }
    // A data object of the node's own, so that clones can hold the data too.
    eng::RefPtr<ZQSkeletonData> data =
        eng::RefPtr<ZQSkeletonData>::adopt(new ZQSkeletonData(std::move(skeletonData), std::move(atlas)));
    ZQSkeletonAnimation* node = make(data.get(), nullptr);
    if (!node) return nullptr;
    node->m_ownsSkeletonData = true;
    node->m_skeletonDataFile = skeletonFile;
    node->m_atlasFile = atlasFile;
    return node;
}

// The atlas stays with the caller: the data object receives null in its place. No file names are
// recorded on the node here, so its clones carry none either.
ZQSkeletonAnimation* ZQSkeletonAnimation::createWithFile(const std::string& skeletonFile, const skel::Atlas& atlas,
                                                         float scale) {
    std::string error;
    skel::AtlasAttachmentLoader loader(atlas);
    std::unique_ptr<skel::SkeletonData> skeletonData =
        skel::SkeletonJson::readSkeletonDataFile(skeletonFile, loader, scale, &error);
    if (!skeletonData) {
        eng::log(kTag, "%s: %s", "createWithFile", (skeletonFile + ": " + error).c_str());
        return nullptr;
    }
    eng::RefPtr<ZQSkeletonData> data =
        eng::RefPtr<ZQSkeletonData>::adopt(new ZQSkeletonData(std::move(skeletonData), nullptr));
    ZQSkeletonAnimation* node = make(data.get(), nullptr);
    if (node) node->m_ownsSkeletonData = true;
    return node;
}

ZQSkeletonAnimation* ZQSkeletonAnimation::createWithData(ZQSkeletonData* data) {
    if (!data) {
        eng::log(kTag, "%s: %s", "createWithData", "no skeleton data");
        return nullptr;
    }
    return make(data, nullptr);
}

// With bare data the node has no data object, and cloneWithSkeletonData then passes the same bare
// pointer on. A null argument is caught and logged in make.
ZQSkeletonAnimation* ZQSkeletonAnimation::createWithData(const skel::SkeletonData* data) {
    return make(nullptr, data);
}

// Opacity and colour are set after the shared toolkit properties, so the values read from this
// node are the ones that remain on the copy.
void ZQSkeletonAnimation::copyCloneProperties(ZQSkeletonAnimation* copy, bool withCallbacks) {
    ZQBase::copyProperties(this, copy, withCallbacks);
    copy->setOpacity(getOpacity());
    copy->setColor2(getColor2());
}

// Equivalent to cloneWithSkeletonData(true, withCallbacks), but returned as a ZQBase. The second
// argument has no effect.
ZQBase* ZQSkeletonAnimation::clone(bool withCallbacks, bool) {
    ZQSkeletonAnimation* copy = cloneWithSkeletonData(false, false);
    if (!copy) return nullptr;
    copyCloneProperties(copy, withCallbacks);
    return copy;
}

// The copy is made from the same skeleton data rather than from the files, so nothing is loaded
// again. Nothing here carries over running tracks or pictures set with setSlotTexture. The copy
// keeps m_ownsSkeletonData false even if this node has it true, because make resets it.
ZQSkeletonAnimation* ZQSkeletonAnimation::cloneWithSkeletonData(bool copyProperties, bool withCallbacks) {
    ZQSkeletonAnimation* copy = m_dataObject ? make(m_dataObject, nullptr) : make(nullptr, &getSkeletonData());
    if (!copy) return nullptr;
    copy->m_skeletonDataFile = m_skeletonDataFile;
    copy->m_atlasFile = m_atlasFile;
    if (copyProperties) copyCloneProperties(copy, withCallbacks);
    return copy;
}

// ----- animation control ----------------------------------------------------------------------------------

void ZQSkeletonAnimation::playAnimation(const std::string& name, bool loop, int trackIndex) {
    setAnimation(trackIndex, name, loop);
}

void ZQSkeletonAnimation::addAnimation(const std::string& name, bool loop, int trackIndex, float delay) {
    // The base method takes the track first, while this class takes the name first; the qualified
    // call makes clear which one is meant.
    SkeletonNode::addAnimation(trackIndex, name, loop, delay);
}

void ZQSkeletonAnimation::stopAnimation(int trackIndex) { clearTrack(trackIndex); }

void ZQSkeletonAnimation::clearAllAnimation() { clearTracks(); }

const skel::Animation* ZQSkeletonAnimation::getAnimation(const std::string& name) const {
    return getSkeletonData().findAnimation(name);
}

void ZQSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to, float duration, bool) {
    setMix(from, to, duration);
}

// Sets the same mix time for each ordered pair of different positions, because from A to B and
// from B to A are separate entries. Three names make 6 calls: 3 times 3 pairs less the 3 where i
// equals j. Null names are skipped, and a count of 0 or less does nothing. The last argument has
// no effect.
void ZQSkeletonAnimation::setAnimationMix(const char* const* names, int count, float duration, bool) {
    if (!names) return;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (i != j && names[i] && names[j]) setMix(names[i], names[j], duration);
        }
    }
}

// A track with no current entry counts as completed. Otherwise the entry's time is compared with
// one pass of the animation: at 2.0 s of a 2.0 s animation the answer is already true. The loop
// flag is not looked at, so a looping entry whose time has gone past one pass reads as completed
// too.
bool ZQSkeletonAnimation::isSkeletonAniCompleted(int trackIndex) const {
    const skel::TrackEntry* entry = const_cast<ZQSkeletonAnimation*>(this)->getState().getCurrent(trackIndex);
    if (!entry) return true;
    return entry->getAnimation().getDuration() <= entry->getTime();
}

bool ZQSkeletonAnimation::isAnimationLoop(int trackIndex) const {
    const skel::TrackEntry* entry = const_cast<ZQSkeletonAnimation*>(this)->getState().getCurrent(trackIndex);
    return entry && entry->getLoop();
}

// Combines both tests so that a looping animation keeps its name after its first pass. A finished
// one-shot gives an empty string, and so does an empty track, which is completed and not looping.
std::string ZQSkeletonAnimation::getPlayingAnimationName(int trackIndex) const {
    if (isSkeletonAniCompleted(trackIndex) && !isAnimationLoop(trackIndex)) return "";
    const skel::TrackEntry* entry = const_cast<ZQSkeletonAnimation*>(this)->getState().getCurrent(trackIndex);
    return entry ? entry->getAnimation().getName() : "";
}

// Gives the animation last started on the track, even after it has finished or been cleared,
// because only a Start report writes the map. Use getPlayingAnimationName to learn what is still
// running.
std::string ZQSkeletonAnimation::getAnimationName(int trackIndex) const {
    auto it = m_trackAnimationNames.find(trackIndex);
    return it == m_trackAnimationNames.end() ? "" : it->second;
}

void ZQSkeletonAnimation::doEventNotify(const std::string& eventName, float floatValue, int intValue,
                                        const std::string& stringValue, int trackIndex) {
    m_onEvents.call(m_eventsTarget, this, eventName, floatValue, intValue, stringValue, trackIndex);
}

void ZQSkeletonAnimation::onAnimationStateEvent(int trackIndex, skel::AnimationState::EventType type,
                                                const skel::Animation& animation, const skel::Event* event,
                                                int loopCount) {
    // The base class handles the report first, so the slots called below run after its own
    // handling.
    SkeletonNode::onAnimationStateEvent(trackIndex, type, animation, event, loopCount);
    switch (type) {
    case skel::AnimationState::EventType::Start:
        // Reports come after the state has changed: the started animation is the one named here.
        m_trackAnimationNames[trackIndex] = animation.getName();
        break;
    case skel::AnimationState::EventType::Complete:
        // The slot gets the node and the track but not loopCount. A handler that needs the
        // animation's name can ask getAnimationName with that track.
        m_onCompleted.call(m_completedTarget, this, trackIndex);
        break;
    case skel::AnimationState::EventType::Event:
        if (event) {
            // An event without data is still passed on, with an empty name; only a null event is
            // dropped.
            doEventNotify(event->data ? event->data->name : "", event->floatValue, event->intValue,
                          event->stringValue, trackIndex);
        }
        break;
    case skel::AnimationState::EventType::End:
        break;
    }
}

// ----- geometry ---------------------------------------------------------------------------------------------

const skel::Slot* ZQSkeletonAnimation::slotOrLog(const std::string& slotName, const char* caller) {
    const skel::Slot* slot = findSlot(slotName);
    if (!slot) eng::log(kTag, "%s: %s", caller, ("no slot " + slotName).c_str());
    return slot;
}

eng::Point ZQSkeletonAnimation::getSlotAnchorPoint(const skel::Slot* slot) const {
    const skel::RegionAttachment* region = slot ? regionOf(slot->getAttachment()) : nullptr;
    if (!region) {
        eng::log(kTag, "%s: %s", "getSlotAnchorPoint", "no slot or no region picture");
        return {0.5f, 0.5f};
    }
    // The angle in single precision, the turn in double (pi taken as 3.1415926).
    const auto a = static_cast<double>(static_cast<float>(static_cast<double>(region->rotation) * 0.017453292222222222));
    // The region's x and y lead from the bone to the picture's centre; negated, they lead from the
    // centre back to the bone.
    const double x = -static_cast<double>(region->x), y = -static_cast<double>(region->y);
    // Turns that vector by minus the region's angle, into the picture's own axes. For x 10, y 0
    // and a size of 100 by 50, angle 0 gives (-10, 0) and the anchor (0.4, 0.5), while angle 90
    // gives about (0, 10) and the anchor (0.5, 0.7).
    const auto px = static_cast<float>(x * std::cos(a) + y * std::sin(a));
    const auto py = static_cast<float>(y * std::cos(a) - x * std::sin(a));
    // The offset is in scaled units, so it is divided by the scaled size. A zero side would divide
    // by zero and falls back to the middle on that axis.
    const float w = region->width * region->scaleX, h = region->height * region->scaleY;
    return {w != 0 ? px / w + 0.5f : 0.5f, h != 0 ? py / h + 0.5f : 0.5f};
}

eng::Point ZQSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName) {
    return getSlotAnchorPoint(slotOrLog(slotName, "getSlotAnchorPoint"));
}

// Each output pointer may be null and is then skipped. Without a slot the outputs get the middle
// anchor, the node's position, an empty size and angle 0. The size is the region's width and
// height before its scale, and the angle is the bone's, not the region's.
void ZQSkeletonAnimation::getSlotInfo(const skel::Slot* slot, eng::Point* anchorOut, eng::Point* positionOut,
                                      eng::Size* sizeOut, float* rotationOut) const {
    const skel::RegionAttachment* region = slot ? regionOf(slot->getAttachment()) : nullptr;
    // Testing the region here avoids the log line that getSlotAnchorPoint writes for a slot that
    // has no region picture.
    if (anchorOut) *anchorOut = region ? getSlotAnchorPoint(slot) : eng::Point(0.5f, 0.5f);
    if (positionOut) *positionOut = slot ? getSlotWorldPosition(slot) : getPosition();
    if (sizeOut) *sizeOut = region ? eng::Size(region->width, region->height) : eng::Size();
    if (rotationOut) *rotationOut = slot ? slot->getBone().rotation : 0.f;
    if (!slot) eng::log(kTag, "%s: %s", "getSlotInfo", "no slot");
}

void ZQSkeletonAnimation::getSlotInfo(const std::string& slotName, eng::Point* anchorOut, eng::Point* positionOut,
                                      eng::Size* sizeOut, float* rotationOut) {
    getSlotInfo(slotOrLog(slotName, "getSlotInfo"), anchorOut, positionOut, sizeOut, rotationOut);
}

// The result is a point in the coordinates of the node's parent, since it starts from the node's
// position. With the node at (100, 50), the root at (0, 0) and the bone at (20, 30) it is (120,
// 80).
eng::Point ZQSkeletonAnimation::getBoneWorldPosition(const skel::Bone* bone) const {
    if (!bone) {
        eng::log(kTag, "%s: %s", "getBoneWorldPosition", "no bone");
        return getPosition();
    }
    eng::Point root;
    if (const skel::Bone* rootBone = const_cast<ZQSkeletonAnimation*>(this)->findBone("root")) {
        root = {rootBone->worldX, rootBone->worldY};
    }
    return {getPositionX() + root.x + bone->worldX, getPositionY() + root.y + bone->worldY};
}

eng::Point ZQSkeletonAnimation::getBoneWorldPosition(const std::string& boneName) {
    const skel::Bone* bone = findBone(boneName);
    if (!bone) eng::log(kTag, "%s: %s", "getBoneWorldPosition", ("no bone " + boneName).c_str());
    // Returns directly for an unknown name, because the pointer overload would log the same
    // failure again.
    return bone ? getBoneWorldPosition(bone) : getPosition();
}

eng::Point ZQSkeletonAnimation::getSlotWorldPosition(const skel::Slot* slot) const {
    if (!slot) {
        eng::log(kTag, "%s: %s", "getSlotWorldPosition", "no slot");
        return getPosition();
    }
    return getBoneWorldPosition(&slot->getBone());
}

eng::Point ZQSkeletonAnimation::getSlotWorldPosition(const std::string& slotName) {
    const skel::Slot* slot = slotOrLog(slotName, "getSlotWorldPosition");
    return slot ? getSlotWorldPosition(slot) : getPosition();
}

// The box is measured in the parent, so the size already includes the node's own scale.
eng::Size ZQSkeletonAnimation::getContentScaleSize() { return getSkeletonBoundingBoxInParent().size; }

eng::Rect ZQSkeletonAnimation::getContentRectInWorld() {
    const eng::Rect box = getSkeletonBoundingBoxInParent();
    const eng::Node* parent = getParent();
    // The box is already in the parent's coordinates, so the parent's transform is applied and not
    // the node's own, which would count the node's placement twice. Without a parent the box is
    // returned as it is.
    return parent ? parent->nodeToWorldTransform().apply(box) : box;
}

eng::Rect ZQSkeletonAnimation::getContentRectNotTransform() {
    // Goes out to world coordinates and back through the node's inverse transform, which brings
    // the box into the node's own space.
    return worldToNodeTransform().apply(getContentRectInWorld());
}

void ZQSkeletonAnimation::setTouchAbleSize(float width, float height) {
    const eng::Point anchor = getAnchorPoint();
    // Places the rectangle so that the anchor falls on its origin: 100 by 60 with the anchor (0.5,
    // 0.5) gives (-50, -30, 100, 60). The anchor is read once, so call this again after changing
    // it.
    setCustomizeTouchRect(eng::Rect(-width * anchor.x, -height * anchor.y, width, height), true);
}

// ----- slot pictures ----------------------------------------------------------------------------------------

bool ZQSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& textureFile,
                                         const std::string& format) {
    // Everything is checked before the slot's current picture is disposed.
    skel::Slot* slot = findSlot(slotName);
    if (!slot) {
        eng::log(kTag, "%s: %s", "setSlotTexture", ("no slot " + slotName).c_str());
        return false;
    }
    // The reference is the picture named in the slot's setup pose, not the one showing now.
    // Repeated changes therefore start from the same place and size, and a slot that is empty at
    // the moment can still be filled.
    const skel::RegionAttachment* setup =
        regionOf(getAttachment(slotName, slot->getData().attachmentName));
    if (slot->getData().attachmentName.empty() || !setup) {
        eng::log(kTag, "%s: %s", "setSlotTexture", ("no region in the setup pose of slot " + slotName).c_str());
        return false;
    }
    // The registry is asked before the cache, so a registered texture wins over a file of the same
    // name. The overload taking a texture relies on this, as its key is no file.
    eng::Texture2D* texture = skel::NamedTextureRegistry::instance().get(textureFile);
    if (!texture) texture = eng::TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        eng::log(kTag, "%s: %s", "setSlotTexture", ("no texture " + textureFile).c_str());
        return false;
    }
    const eng::Size size = texture->getContentSize();

    std::string error;
    std::unique_ptr<skel::Atlas> atlas =
        skel::Atlas::createFromText(slotAtlasText(textureFile, format, size.width, size.height), "", &error);
    std::unique_ptr<skel::RegionAttachment> attachment;
    if (atlas) attachment = skel::AtlasAttachmentLoader(*atlas).newRegionAttachment(kRegionName, kRegionName, &error);
    if (!attachment) {
        eng::log(kTag, "%s: %s", "setSlotTexture", (textureFile + ": " + error).c_str());
        return false;
    }
    // The new picture takes the old one's place, size and angle whatever its own pixel size.
    attachment->x = setup->x;
    attachment->y = setup->y;
    attachment->scaleX = setup->scaleX;
    attachment->scaleY = setup->scaleY;
    attachment->rotation = setup->rotation;
    attachment->width = setup->width;
    attachment->height = setup->height;
    // Must follow the assignments above, since the corner offsets are worked out from those
    // fields.
    attachment->updateOffset();

    // Has to come before setAttachment, because the old picture is found by comparing with what
    // the slot holds now.
    disposeSlotAttachment(slot);
    // The slot gets a plain pointer. Moving the unique_ptr into the list below does not move the
    // attachment, so the pointer stays valid.
    slot->setAttachment(attachment.get());
    // Both lists grow together: an attachment and its atlas share one index, and
    // disposeSlotAttachment erases by it.
    m_createdAtlases.push_back(std::move(atlas));
    m_createdAttachments.push_back(std::move(attachment));
    return true;
}

// Lends the texture to the registry under a fixed key while the other overload runs. As the key is
// freed afterwards, several slots can be given different textures one after another.
bool ZQSkeletonAnimation::setSlotTexture(const std::string& slotName, eng::Texture2D* texture) {
    if (!texture) {
        eng::log(kTag, "%s: %s", "setSlotTexture", "no texture");
        return false;
    }
    skel::NamedTextureRegistry& registry = skel::NamedTextureRegistry::instance();
    // An earlier registration left behind would keep its own texture under the key.
    registry.remove(kSlotTextureKey);
    registry.add(kSlotTextureKey, texture);
    // The result is kept so that the key is removed after a failure as well.
    const bool done = setSlotTexture(slotName, kSlotTextureKey, "RGBA8888");
    // The atlas page retained the texture: the slot keeps showing it.
    registry.remove(kSlotTextureKey);
    return done;
}

void ZQSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    skel::Slot* slot = findSlot(slotName);
    if (!slot) {
        eng::log(kTag, "%s: %s", "clearSlotTexture", ("no slot " + slotName).c_str());
        return;
    }
    disposeSlotAttachment(slot);
    slot->setAttachment(nullptr);
}

// Frees the slot's current picture only if this node made it; one that came with the skeleton data
// matches no entry and is left alone. The slot itself is not changed, so callers must set its
// attachment straight afterwards.
void ZQSkeletonAnimation::disposeSlotAttachment(skel::Slot* slot) {
    if (!slot) return;
    for (size_t i = 0; i < m_createdAttachments.size(); ++i) {
        if (m_createdAttachments[i].get() == slot->getAttachment()) {
            m_createdAttachments.erase(m_createdAttachments.begin() + static_cast<std::ptrdiff_t>(i));
            m_createdAtlases.erase(m_createdAtlases.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void ZQSkeletonAnimation::_addSlotAttachmentTexture(const std::string& name, eng::Texture2D* texture) {
    skel::NamedTextureRegistry::instance().add(name, texture);
}

eng::Texture2D* ZQSkeletonAnimation::_getSlotAttachmentTexture(const std::string& name) {
    return skel::NamedTextureRegistry::instance().get(name);
}

void ZQSkeletonAnimation::_removeSlotAttachmentTexture(const std::string& name) {
    skel::NamedTextureRegistry::instance().remove(name);
}

void ZQSkeletonAnimation::_clearSlotAttachmentTexture() { skel::NamedTextureRegistry::instance().clear(); }

// ----- looks ---------------------------------------------------------------------------------------------------

void ZQSkeletonAnimation::setColor2(const eng::Color3B& color) {
    m_color2 = color;
    setColor(color);
}

void ZQSkeletonAnimation::stopActionsKeepAnimating() {
    stopAllActions();
    unscheduleAllSelectors();
    // Without its per-frame update the skeleton would freeze for good.
    scheduleUpdate();
}

// Show comes after the delay, so a hidden node stays hidden while waiting. With a delay of 1 and a
// duration of 0.3 it appears after 1 s and is fully faded in at 1.3 s. Without show, a hidden node
// runs the fade unseen. The unnamed int has no effect.
void ZQSkeletonAnimation::runActionFadeIn(float duration, float delay, bool show, int, bool stopFirst) {
    if (stopFirst) stopActionsKeepAnimating();
    std::vector<eng::FiniteTimeAction*> steps{eng::DelayTime::create(delay)};
    if (show) steps.push_back(eng::Show::create());
    steps.push_back(eng::FadeIn::create(duration));
    runAction(eng::Sequence::create(steps));
}

// Hide is the last step, because hiding earlier would cut the fade off. Without stopFirst the
// sequence runs beside whatever actions are already active.
void ZQSkeletonAnimation::runActionFadeOut(float duration, float delay, bool hide, int, bool stopFirst) {
    if (stopFirst) stopActionsKeepAnimating();
    std::vector<eng::FiniteTimeAction*> steps{eng::DelayTime::create(delay), eng::FadeOut::create(duration)};
    if (hide) steps.push_back(eng::Hide::create());
    runAction(eng::Sequence::create(steps));
}

void ZQSkeletonAnimation::runActionFadeTo(float duration, uint8_t opacity, float delay, bool stopFirst) {
    if (stopFirst) stopActionsKeepAnimating();
    runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeTo::create(duration, opacity)));
}

// ----- touches --------------------------------------------------------------------------------------------------

void ZQSkeletonAnimation::addTouchDelegate() {
    // Only a node that can claim a touch registers; it never registers for several fingers.
    if (!clickAble && !moveAble) return;
    eng::TouchDispatcher* touches = touchDispatcher();
    // A registration that already exists is left as it is, with its old priority, and is not
    // marked as this method's own, so onExit will not remove it.
    if (!touches || touches->isRegistered(static_cast<eng::TargetedTouchDelegate*>(this))) return;
    touches->addTargetedDelegate(this, touchPriority, swallowTouches);
    m_touchDelegateAdded = true;
    setDelegateRegistered(true);
}

bool ZQSkeletonAnimation::containsTouchLocation(eng::Touch* touch) {
    // A custom rectangle replaces the skeleton's box completely. Otherwise the touch is converted
    // to the parent's space, where that box is measured.
    if (isCustomizeTouchRectEnabled()) return ZQBase::containsTouchLocation(touch);
    const eng::Node* parent = getParent();
    const eng::Point point = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getSkeletonBoundingBoxInParent().containsPoint(point);
}

// The toolkit's enter hook runs before registration, so touch settings it changes are already in
// effect when addTouchDelegate reads them.
void ZQSkeletonAnimation::onEnter() {
    doOnEnter();
    if (autoRegisterTouchDelegate) addTouchDelegate();
    SkeletonNode::onEnter();
}

void ZQSkeletonAnimation::onExit() {
    doOnExit();
    // Whatever was registered goes, even if auto-registration was switched off meanwhile: a node off
    // stage must not answer touches.
    if (m_touchDelegateAdded) {
        // The dispatcher may be gone by now; the flags below are cleared either way, so a later
        // exit does not try to remove the delegate again.
        if (eng::TouchDispatcher* touches = touchDispatcher()) {
            touches->removeDelegate(static_cast<eng::TargetedTouchDelegate*>(this));
        }
        m_touchDelegateAdded = false;
        setDelegateRegistered(false);
    }
    SkeletonNode::onExit();
}
