/*
 * Looks animations up by name and stores a fade duration for each ordered pair, so a mix set from
 * A to B says nothing about B to A.
 */
#include "skeleton/AnimationStateData.h"

#include <cmath>

#include "skeleton/SkeletonData.h"

namespace skel {

bool AnimationStateData::setMix(std::string_view fromName, std::string_view toName, float duration) {
    const Animation* from = m_data->findAnimation(fromName);
    const Animation* to = m_data->findAnimation(toName);
    // Negated so that NaN, which fails every comparison, is refused too; infinity is left to
    // isfinite().
    if (!from || !to || !(duration >= 0) || !std::isfinite(duration)) return false;
    setMix(from, to, duration);
    return true;
}

void AnimationStateData::setMix(const Animation* from, const Animation* to, float duration) {
    if (!from || !to) return;
    m_mixes[{from, to}] = duration;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    const auto it = m_mixes.find({from, to});
    return it == m_mixes.end() ? defaultMix : it->second;
}

}  // namespace skel
