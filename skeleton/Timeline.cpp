/*
 * Works out the value of a keyed property at a given time and writes it into a skeleton's pose.
 * apply uses frameAt to find the frame in force, sample blends from it towards the next by the
 * share curvePercent gives, and apply then moves the bone or slot by alpha. The frame search is
 * binary, so frames must be sorted by time. Bone keys are relative to the setup pose, colours are
 * absolute, and attachments switch without blending.
 */
#include "skeleton/Timeline.h"

#include <algorithm>
#include <cmath>

#include "skeleton/Skeleton.h"

namespace skel {

namespace {

// Into (-180, 180].
float wrapDegrees(float degrees) {
    // fmod keeps the sign, so both sides need a correction: 350 becomes -10, -190 becomes 170 and
    // -180 becomes 180.
    degrees = std::fmod(degrees, 360.f);
    if (degrees > 180.f) degrees -= 360.f;
    if (degrees <= -180.f) degrees += 360.f;
    return degrees;
}

// One axis of a Bezier curve whose ends are fixed at 0 and 1, so the start point's term drops out.
float cubic(float t, float p1, float p2) {
    const float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

float Timeline::getDuration() const {
    float duration = 0;
    for (const Frame& frame : m_frames) duration = std::max(duration, frame.time);
    for (const Event& event : m_events) duration = std::max(duration, event.time);
    return duration;
}

float Timeline::curvePercent(const Frame& frame, float linear) {
    linear = std::clamp(linear, 0.f, 1.f);
    switch (frame.curve) {
        case Curve::Linear:
            return linear;
        case Curve::Stepped:
            // Holds this frame's values until the next frame's time.
            return 0;
        case Curve::Bezier:
            break;
    }
    // Control x values are kept in [0, 1], so x(t) rises monotonically and bisection finds t.
    const float cx1 = std::clamp(frame.bezier[0], 0.f, 1.f);
    const float cx2 = std::clamp(frame.bezier[2], 0.f, 1.f);
    float low = 0, high = 1, t = linear;
    // Thirty halvings narrow t to about one part in a billion.
    for (int i = 0; i < 30; ++i) {
        t = (low + high) / 2;
        if (cubic(t, cx1, cx2) < linear) {
            low = t;
        } else {
            high = t;
        }
    }
    // The control y values are not clamped, so a curve can overshoot its end values.
    return cubic(t, frame.bezier[1], frame.bezier[3]);
}

int Timeline::frameAt(float time) const {
    if (m_frames.empty() || time < m_frames.front().time) return -1;
    // Finds the first frame later than time, then steps back one. With frames at 0, 1, 1 and 2,
    // time 1 gives index 2, the later of the equal pair.
    const auto after = std::upper_bound(m_frames.begin(), m_frames.end(), time,
                                        [](float t, const Frame& frame) { return t < frame.time; });
    return static_cast<int>(after - m_frames.begin()) - 1;
}

// The caller must have checked that frameAt(time) is not negative, as the index is used unchecked.
// From the last frame on, its values are held.
void Timeline::sample(float time, int count, float* out, bool angles) const {
    const int index = frameAt(time);
    const Frame& frame = m_frames[static_cast<size_t>(index)];
    if (static_cast<size_t>(index) + 1 >= m_frames.size()) {
        std::copy(frame.values, frame.values + count, out);
        return;
    }
    const Frame& next = m_frames[static_cast<size_t>(index) + 1];
    const float span = next.time - frame.time;
    const float percent = curvePercent(frame, span > 0 ? (time - frame.time) / span : 1.f);
    for (int i = 0; i < count; ++i) {
        float delta = next.values[i] - frame.values[i];
        // Angles turn the short way round.
        if (angles) delta = wrapDegrees(delta);
        // For angles 170 and -170 the raw delta of -340 has become 20, so halfway gives 180 rather
        // than 0.
        out[i] = frame.values[i] + delta * percent;
    }
}

void Timeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (m_type == Type::Event || frameAt(time) < 0) return;
    float values[4] = {0, 0, 0, 0};

    if (m_type == Type::Attachment) {
        const Frame& frame = m_frames[static_cast<size_t>(frameAt(time))];
        Slot* slot = skeleton.getSlot(m_target);
        if (!slot) return;
        // alpha plays no part here: an attachment is swapped whole, even at a small alpha.
        slot->setAttachment(
            frame.attachmentName.empty() ? nullptr : skeleton.getAttachment(m_target, frame.attachmentName));
        return;
    }
    if (m_type == Type::Color) {
        Slot* slot = skeleton.getSlot(m_target);
        if (!slot) return;
        sample(time, 4, values, false);
        eng::Color4F& color = slot->color;
        color.r += (values[0] - color.r) * alpha;
        color.g += (values[1] - color.g) * alpha;
        color.b += (values[2] - color.b) * alpha;
        color.a += (values[3] - color.a) * alpha;
        return;
    }

    Bone* bone = skeleton.getBone(m_target);
    if (!bone) return;
    const BoneData& setup = bone->getData();
    switch (m_type) {
        case Type::Rotate: {
            sample(time, 1, values, true);
            const float target = setup.rotation + values[0];
            // Wrapping the difference blends the short way round. With setup 30, key 20 and the
            // bone at 10, the target is 50 and an alpha of 0.5 gives 30.
            bone->rotation = wrapDegrees(bone->rotation + wrapDegrees(target - bone->rotation) * alpha);
            break;
        }
        case Type::Translate:
            sample(time, 2, values, false);
            bone->x += (setup.x + values[0] - bone->x) * alpha;
            bone->y += (setup.y + values[1] - bone->y) * alpha;
            break;
        case Type::Scale:
            sample(time, 2, values, false);
            // Scale keys multiply the setup scale: setup 2 with key 1.5 aims at 3, and key 1 at
            // the setup itself.
            bone->scaleX += (setup.scaleX * values[0] - bone->scaleX) * alpha;
            bone->scaleY += (setup.scaleY * values[1] - bone->scaleY) * alpha;
            break;
        default:
            break;
    }
}

}  // namespace skel
