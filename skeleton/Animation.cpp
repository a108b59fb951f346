/*
 * Poses a skeleton by applying a set of timelines in order, all at one shared time.
 */
#include "skeleton/Animation.h"

#include <algorithm>
#include <cmath>

namespace skel {

Animation::Animation(std::string name, std::vector<Timeline> timelines)
    : m_name(std::move(name)), m_timelines(std::move(timelines)) {
    for (const Timeline& timeline : m_timelines) m_duration = std::max(m_duration, timeline.getDuration());
}

void Animation::apply(Skeleton& skeleton, double time, bool loop, float alpha) const {
    // Wrapped before narrowing to float, which keeps precision in long play: 7.5 s over 2 s gives
    // 1.5.
    if (loop && m_duration > 0) time = std::fmod(time, static_cast<double>(m_duration));
    for (const Timeline& timeline : m_timelines) timeline.apply(skeleton, static_cast<float>(time), alpha);
}

}  // namespace skel
