#pragma once
// Keyed values of one property over time: a bone's rotation, translation or scale, a slot's attachment
// or colour, or the skeleton's events. Frames are sorted by time; the curve of frame i shapes the
// change from frame i to frame i + 1.
#include <string>
#include <vector>

#include "skeleton/EventData.h"

namespace skel {

class Skeleton;

class Timeline {
public:
    enum class Type { Rotate, Translate, Scale, Attachment, Color, Event };
    enum class Curve { Linear, Stepped, Bezier };

    struct Frame {
        float time = 0;
        float values[4] = {0, 0, 0, 0};  // angle | x, y | r, g, b, a
        Curve curve = Curve::Linear;
        float bezier[4] = {0, 0, 1, 1};  // cx1, cy1, cx2, cy2
        std::string attachmentName;      // attachment frames; "" shows nothing
    };

    Timeline(Type type, int target) : m_type(type), m_target(target) {}

    Type getType() const { return m_type; }
    // Bone index for bone timelines, slot index for slot timelines, -1 for events.
    int getTarget() const { return m_target; }

    // Frames must come in non-decreasing time.
    void addFrame(const Frame& frame) { m_frames.push_back(frame); }
    void addEvent(const Event& event) { m_events.push_back(event); }
    const std::vector<Frame>& getFrames() const { return m_frames; }
    const std::vector<Event>& getEvents() const { return m_events; }
    float getDuration() const;

    // Poses the skeleton at time (seconds into the animation), blending alpha of the way from the current
    // pose. Before the first frame nothing changes. Event timelines do nothing here.
    void apply(Skeleton& skeleton, float time, float alpha) const;

    // Progress 0..1 between two frames shaped by a curve.
    static float curvePercent(const Frame& frame, float linear);

private:
    // Index of the last frame at or before time; -1 before the first.
    int frameAt(float time) const;
    // Interpolated values between frameAt(time) and the next.
    void sample(float time, int count, float* out, bool angles) const;

    Type m_type;
    int m_target;
    std::vector<Frame> m_frames;
    std::vector<Event> m_events;
};

}  // namespace skel
