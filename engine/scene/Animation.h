#pragma once
// A flip-book: sprite frames, each shown for its delay units × the delay per unit, played `loops`
// times (the unsigned form of −1 is practically endless). With restoreOriginalFrame the sprite shows
// its previous picture again when an animate of this animation completes (not when it is stopped).
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

class Texture2D;

class Animation : public Ref {
public:
    struct Frame {
        RefPtr<SpriteFrame> spriteFrame;
        float delayUnits = 1;
    };

    static Animation* create();
    // Every frame one unit long. Null frames are skipped with a log line.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    static Animation* create(const std::vector<Frame>& frames, float delayPerUnit, unsigned loops = 1);

    bool init() { return true; }
    bool init(const std::vector<Frame>& frames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
    // The whole picture as one frame; false (and a log line) when it cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& file);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    const std::vector<Frame>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    // Negative delays count as 0.
    void setDelayPerUnit(float delay) { m_delayPerUnit = delay < 0 ? 0 : delay; }
    unsigned getLoops() const { return m_loops; }
    void setLoops(unsigned loops) { m_loops = loops; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }

    float getTotalDelayUnits() const { return m_totalDelayUnits; }
    // One loop, in seconds.
    double getDuration() const {
        return static_cast<double>(m_totalDelayUnits) * static_cast<double>(m_delayPerUnit);
    }

    // An autoreleased copy sharing the sprite frames.
    Animation* clone() const;
    // The same frames backwards, same timing and flags (autoreleased).
    Animation* reversed() const;

private:
    std::vector<Frame> m_frames;
    float m_delayPerUnit = 0;
    float m_totalDelayUnits = 0;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

}  // namespace eng
