#pragma once
// Plays animations on numbered tracks: set one (replacing what plays), queue one after another, clear,
// cross-fade by the mix durations of AnimationStateData, and report start, end, complete and events.
//
// Timing: an entry's time starts at 0 and grows by every update, past the duration too. A queued entry
// starts when the entry before it has played `delay` seconds (see addAnimation). "Complete" is
// reported each time a looping entry passes the end of a cycle, once for a non-looping one. Events
// fire when play passes their key time, once per cycle; the entry being faded out fires none.
//
// Listener calls are made after the state has finished changing (at the end of update, setAnimation,
// addAnimation and clear), so a listener may call back into the state freely.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "skeleton/AnimationStateData.h"
#include "skeleton/EventData.h"
#include "skeleton/TrackEntry.h"

namespace skel {

class Animation;
class Skeleton;

class AnimationState {
public:
    enum class EventType { Start, End, Complete, Event };
    // event is set for EventType::Event only; loopCount counts completed cycles for Complete.
    using Listener = std::function<void(int trackIndex, EventType type, const Animation& animation,
                                        const Event* event, int loopCount)>;

    static constexpr int kMaxTracks = 32;

    explicit AnimationState(const AnimationStateData& data) : m_data(&data) {}
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const AnimationStateData& getData() const { return *m_data; }
    void setListener(Listener listener) { m_listener = std::move(listener); }

    void update(float delta);
    // Poses the skeleton from every track in index order (later tracks override earlier ones).
    void apply(Skeleton& skeleton) const;

    // Null (and a log line) for an unknown name or a track index outside 0 .. kMaxTracks - 1.
    TrackEntry* setAnimation(int trackIndex, std::string_view animationName, bool loop);
    TrackEntry* setAnimation(int trackIndex, const Animation* animation, bool loop);
    // Queues after the last entry of the track. delay > 0: seconds into that entry at which this one
    // starts; delay <= 0: at that entry's duration plus delay (so 0 is "when it ends"). On an empty
    // track the animation starts at once.
    TrackEntry* addAnimation(int trackIndex, std::string_view animationName, bool loop, float delay);
    TrackEntry* addAnimation(int trackIndex, const Animation* animation, bool loop, float delay);
    void clearTrack(int trackIndex);
    void clearTracks();

    TrackEntry* getCurrent(int trackIndex) const;
    // One more than the highest track index ever used.
    int getTrackCount() const { return static_cast<int>(m_tracks.size()); }

    float timeScale = 1;

private:
    struct Pending {
        int track;
        EventType type;
        const Animation* animation;
        std::optional<Event> event;
        int loopCount;
    };

    bool checkTrack(int trackIndex) const;
    TrackEntry* start(int trackIndex, std::unique_ptr<TrackEntry> entry, float mixTime);
    void reportProgress(int trackIndex, const TrackEntry& entry, double from, double to);
    void drain();

    const AnimationStateData* m_data;
    std::vector<std::unique_ptr<TrackEntry>> m_tracks;
    Listener m_listener;
    std::deque<Pending> m_pending;
    bool m_draining = false;
};

}  // namespace skel
