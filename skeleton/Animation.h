#pragma once
// A named animation: timelines and a duration (the time of its last key).
#include <functional>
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
    // animation repeats its events once per cycle.
    void forEachEvent(double lastTime, double time, bool loop,
                      const std::function<void(const Event&)>& fire) const;

private:
    std::string m_name;
    std::vector<Timeline> m_timelines;
    float m_duration = 0;
};

}  // namespace skel
