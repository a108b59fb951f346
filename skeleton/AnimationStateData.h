#pragma once
// Cross-fade durations between pairs of animations of one skeleton data.
#include <map>
#include <string_view>
#include <utility>

namespace skel {

class Animation;
class SkeletonData;

class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : m_data(&data) {}

    const SkeletonData& getSkeletonData() const { return *m_data; }

    // False (nothing set) when either name is unknown or the duration is negative or not finite.
    bool setMix(std::string_view fromName, std::string_view toName, float duration);
    void setMix(const Animation* from, const Animation* to, float duration);
    // The duration set for the pair, else the default mix.
    float getMix(const Animation* from, const Animation* to) const;
    size_t getMixCount() const { return m_mixes.size(); }

    float defaultMix = 0;

private:
    const SkeletonData* m_data;
    std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
};

}  // namespace skel
