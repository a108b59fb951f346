#include "skeleton/Animation.h"

#include <algorithm>
#include <cmath>

namespace skel {

Animation::Animation(std::string name, std::vector<Timeline> timelines)
    : m_name(std::move(name)), m_timelines(std::move(timelines)) {
    for (const Timeline& timeline : m_timelines) m_duration = std::max(m_duration, timeline.getDuration());
}

void Animation::apply(Skeleton& skeleton, double time, bool loop, float alpha) const {
    if (loop && m_duration > 0) time = std::fmod(time, static_cast<double>(m_duration));
    for (const Timeline& timeline : m_timelines) timeline.apply(skeleton, static_cast<float>(time), alpha);
}

void Animation::forEachEvent(double lastTime, double time, bool loop,
                             const std::function<void(const Event&)>& fire) const {
    if (!(time > lastTime)) return;
    const double duration = static_cast<double>(m_duration);
    double firstCycle = 0, lastCycle = 0;
    if (loop && duration > 0) {
        firstCycle = std::floor(std::max(lastTime, 0.0) / duration);
        lastCycle = std::floor(time / duration);
        // A frame step of many cycles (a stalled game) reports the last few only.
        firstCycle = std::max(firstCycle, lastCycle - 8);
    }
    for (const Timeline& timeline : m_timelines) {
        if (timeline.getType() != Timeline::Type::Event) continue;
        for (double cycle = firstCycle; cycle <= lastCycle; cycle += 1) {
            for (const Event& event : timeline.getEvents()) {
                const double at = cycle * duration + static_cast<double>(event.time);
                if (lastTime < at && at <= time) fire(event);
            }
        }
    }
}

}  // namespace skel
