/*
 * Builds and copies the frame lists that an animate plays. Every way of adding a frame ends in
 * addSpriteFrame, which keeps the total of delay units in step with the list, and the length of a
 * loop is derived from that total. Copies are rebuilt through the same path and share the sprite
 * frames.
 */
#include "engine/scene/Animation.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

Animation* Animation::create() {
    return createAutoreleased<Animation>();
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    std::vector<Frame> list;
    list.reserve(frames.size());
    for (SpriteFrame* frame : frames) list.push_back({frame, 1});
    return create(list, delayPerUnit, loops);
}

Animation* Animation::create(const std::vector<Frame>& frames, float delayPerUnit, unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<Frame>& frames, float delayPerUnit, unsigned loops) {
    // Both are cleared together, so a repeated init starts from an empty list with a matching
    // total.
    m_frames.clear();
    m_totalDelayUnits = 0;
    for (const Frame& frame : frames) addSpriteFrame(frame.spriteFrame.get(), frame.delayUnits);
    setDelayPerUnit(delayPerUnit);
    m_loops = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) {
        log("Animation", "a null sprite frame is skipped");
        return;
    }
    // A negative delay becomes 0. Such a frame starts together with its successor, so an animate
    // passes over it unless it is the last.
    const float units = std::max(delayUnits, 0.0f);
    m_frames.push_back({frame, units});
    m_totalDelayUnits += units;
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log("Animation", "cannot load frame %s", file.c_str());
        return false;
    }
    addSpriteFrame(SpriteFrame::createWithTexture(texture));
    return true;
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::create(texture, rect));
}

Animation* Animation::clone() const {
    Animation* copy = create(m_frames, m_delayPerUnit, m_loops);
    // The restore flag is not an argument of create(), so it has to be carried over separately.
    if (copy) copy->setRestoreOriginalFrame(m_restoreOriginalFrame);
    return copy;
}

Animation* Animation::reversed() const {
    // Each delay travels with its frame: delays 1, 2, 3 become 3, 2, 1 and the total stays 6.
    std::vector<Frame> frames(m_frames.rbegin(), m_frames.rend());
    Animation* copy = create(frames, m_delayPerUnit, m_loops);
    if (copy) copy->setRestoreOriginalFrame(m_restoreOriginalFrame);
    return copy;
}

}  // namespace eng
