#pragma once
// A named animation: timelines and a duration (the time of its last key).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "skeleton/Timeline.h"

namespace skel {

class Skeleton;

class Animation {
public:
    Animation(std::string name, std::vector<Timeline> timelines);

    const std::string& getName() const { return m_name; }
    float getDuration() const { return m_duration; }
    const std::vector<Timeline>& getTimelines() const { return m_timelines; }

    // Poses the skeleton at `time` seconds of play; a looping animation wraps time into its duration.
    void apply(Skeleton& skeleton, double time, bool loop, float alpha) const;
    // Calls fire for every event whose moment of play t satisfies lastTime < t <= time. A looping
    // animation repeats its events once per cycle. A template, so that a skeleton stepping every frame
    // does not wrap its callback in a heap-allocated function object.
    template <class Fire>
    void forEachEvent(double lastTime, double time, bool loop, Fire&& fire) const;

private:
    std::string m_name;
    std::vector<Timeline> m_timelines;
    float m_duration = 0;
};

template <class Fire>
void Animation::forEachEvent(double lastTime, double time, bool loop, Fire&& fire) const {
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
