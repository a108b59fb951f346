#pragma once
// One animation played on a track of an animation state.
#include <memory>

namespace skel {

class Animation;

class TrackEntry {
public:
    TrackEntry(const Animation& animation, int trackIndex, bool loop)
        : m_animation(&animation), m_trackIndex(trackIndex), m_loop(loop) {}

    const Animation& getAnimation() const { return *m_animation; }
    int getTrackIndex() const { return m_trackIndex; }
    bool getLoop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    // Seconds played. Keeps growing past the duration, also while looping.
    float getTime() const { return static_cast<float>(m_time); }
    // For a queued entry: seconds into the entry before it at which this one starts.
    float getDelay() const { return m_delay; }
    float getMixDuration() const { return m_mixDuration; }
    float getMixTime() const { return m_mixTime; }
    // The entry being faded out (null once the mix is over), and the next queued one.
    const TrackEntry* getPrevious() const { return m_previous.get(); }
    const TrackEntry* getNext() const { return m_next.get(); }

private:
    friend class AnimationState;

    const Animation* m_animation;
    int m_trackIndex;
    bool m_loop;
    double m_time = 0;
    float m_delay = 0;
    float m_mixDuration = 0;
    float m_mixTime = 0;
    bool m_fresh = true;  // events at its very start still to fire
    std::unique_ptr<TrackEntry> m_previous;
    std::unique_ptr<TrackEntry> m_next;
};

}  // namespace skel
