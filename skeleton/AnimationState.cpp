/*
 * Plays animations on numbered tracks, where a track's current entry owns both the entry queued
 * after it and the one fading out. update() advances the clocks, starts queued entries that are
 * due and collects notifications in m_pending; apply() then poses the skeleton from those clocks
 * without changing them. The listener is called only from drain(), once the tracks are in their
 * new state, so it may itself set, queue or clear animations. Tracks are applied in rising order,
 * so a higher one poses over a lower one.
 */
#include "skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonData.h"

namespace skel {

// start() grows m_tracks up to the index it is given, so the index has to be bounded before it
// gets there.
bool AnimationState::checkTrack(int trackIndex) const {
    if (trackIndex >= 0 && trackIndex < kMaxTracks) return true;
    eng::log("skeleton", "animation state: track %d out of range", trackIndex);
    return false;
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= m_tracks.size()) return nullptr;
    return m_tracks[static_cast<size_t>(trackIndex)].get();
}

void AnimationState::update(float delta) {
    delta *= timeScale;
    // Written as a negated test so that NaN fails it too. A negative step holds the tracks still
    // and does not rewind them.
    if (!(delta >= 0) || !std::isfinite(delta)) delta = 0;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        TrackEntry* entry = m_tracks[i].get();
        if (!entry) continue;
        const int track = static_cast<int>(i);
        // Event ranges exclude their lower end, so a fresh entry starts from -1 to include events
        // at time 0.
        const double from = entry->m_fresh ? -1.0 : entry->m_time;
        entry->m_fresh = false;
        entry->m_time += static_cast<double>(delta);
        if (entry->m_previous) {
            // The fading entry keeps moving, but its events are no longer reported.
            entry->m_previous->m_time += static_cast<double>(delta);
            entry->m_mixTime += delta;
            if (entry->m_mixTime >= entry->m_mixDuration) entry->m_previous.reset();
        }
        reportProgress(track, *entry, from, entry->m_time);

        // Queued entries start within this step at the earliest, never back in time.
        double remaining = static_cast<double>(delta);
        // The delay is measured on the current entry's clock. If a 0.5 s step takes that from 0.75
        // to 1.25 and the delay is 1, the next entry starts 0.25 s in. If the clock was far past
        // the delay, the step length is the limit.
        while (entry->m_next && entry->m_time >= static_cast<double>(entry->m_next->m_delay)) {
            const double leftover =
                std::min(entry->m_time - static_cast<double>(entry->m_next->m_delay), remaining);
            remaining = leftover;
            // Taken out first, because start() discards whatever the old entry still has queued.
            std::unique_ptr<TrackEntry> next = std::move(entry->m_next);
            next->m_time = leftover;
            next->m_fresh = false;
            // The old entry may be freed by now, so the loop goes on with the new one and its own
            // queue.
            entry = start(track, std::move(next), static_cast<float>(leftover));
            reportProgress(track, *entry, -1.0, entry->m_time);
        }
    }
    drain();
}

void AnimationState::reportProgress(int trackIndex, const TrackEntry& entry, double from, double to) {
    const Animation& animation = entry.getAnimation();
    animation.forEachEvent(from, to, entry.m_loop, [&](const Event& event) {
        m_pending.push_back({trackIndex, EventType::Event, &animation, event, 0});
    });
    const double duration = static_cast<double>(animation.getDuration());
    if (entry.m_loop && duration > 0) {
        const double before = from <= 0 ? 0 : std::floor(from / duration);
        const double now = std::floor(to / duration);
        // One step gives at most one Complete, carrying the total loop count: from 3.5 to 6.5 with
        // a duration of 2, before is 1 and now is 3, so 3 is reported.
        if (now > before) {
            // The cap keeps the conversion to int in range.
            const int loops = static_cast<int>(std::min(now, 1e9));
            m_pending.push_back({trackIndex, EventType::Complete, &animation, std::nullopt, loops});
        }
    } else if (from < duration && duration <= to) {
        // The clock crosses the duration once, so this is sent once. An animation of zero length
        // completes on its first step, where from is -1.
        m_pending.push_back({trackIndex, EventType::Complete, &animation, std::nullopt, 1});
    }
}

// Makes the entry current and queues End for the old one ahead of Start for the new one. It does
// not notify the listener: callers must drain() afterwards.
TrackEntry* AnimationState::start(int trackIndex, std::unique_ptr<TrackEntry> entry, float mixTime) {
    const auto track = static_cast<size_t>(trackIndex);
    if (m_tracks.size() <= track) m_tracks.resize(track + 1);
    std::unique_ptr<TrackEntry> old = std::move(m_tracks[track]);
    if (old) {
        m_pending.push_back({trackIndex, EventType::End, &old->getAnimation(), std::nullopt, 0});
        entry->m_mixDuration = m_data->getMix(&old->getAnimation(), &entry->getAnimation());
        // mixTime is how long the new entry has already played, so one that starts late enough
        // skips the fade. The old entry is then freed on return.
        if (entry->m_mixDuration > 0 && mixTime < entry->m_mixDuration) {
            // Only one level of fading: what the old entry was fading out is dropped.
            old->m_previous.reset();
            old->m_next.reset();
            entry->m_previous = std::move(old);
            entry->m_mixTime = mixTime;
        }
    }
    m_tracks[track] = std::move(entry);
    TrackEntry* current = m_tracks[track].get();
    m_pending.push_back({trackIndex, EventType::Start, &current->getAnimation(), std::nullopt, 0});
    return current;
}

void AnimationState::apply(Skeleton& skeleton) const {
    for (const auto& entry : m_tracks) {
        if (!entry) continue;
        float alpha = 1;
        if (const TrackEntry* previous = entry->m_previous.get()) {
            // The fading animation is posed at full strength and the new one blended over it: 0.1
            // s into a 0.4 s mix, alpha is 0.25.
            previous->getAnimation().apply(skeleton, previous->m_time, previous->m_loop, 1);
            if (entry->m_mixDuration > 0) alpha = std::min(1.f, entry->m_mixTime / entry->m_mixDuration);
        }
        entry->getAnimation().apply(skeleton, entry->m_time, entry->m_loop, alpha);
    }
}

TrackEntry* AnimationState::setAnimation(int trackIndex, std::string_view animationName, bool loop) {
    const Animation* animation = m_data->getSkeletonData().findAnimation(animationName);
    if (!animation) {
        eng::log("skeleton", "animation state: no animation \"%.*s\"", static_cast<int>(animationName.size()),
                 animationName.data());
        return nullptr;
    }
    return setAnimation(trackIndex, animation, loop);
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation* animation, bool loop) {
    if (!animation || !checkTrack(trackIndex)) return nullptr;
    // Replacing the current entry also drops everything queued behind it.
    TrackEntry* entry = start(trackIndex, std::make_unique<TrackEntry>(*animation, trackIndex, loop), 0);
    drain();
    return entry;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, std::string_view animationName, bool loop,
                                         float delay) {
    const Animation* animation = m_data->getSkeletonData().findAnimation(animationName);
    if (!animation) {
        eng::log("skeleton", "animation state: no animation \"%.*s\"", static_cast<int>(animationName.size()),
                 animationName.data());
        return nullptr;
    }
    return addAnimation(trackIndex, animation, loop, delay);
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation* animation, bool loop, float delay) {
    if (!animation || !checkTrack(trackIndex)) return nullptr;
    TrackEntry* last = getCurrent(trackIndex);
    // On an empty track there is nothing to wait for, so the animation starts at once and the
    // delay is ignored.
    if (!last) return setAnimation(trackIndex, animation, loop);
    while (last->m_next) last = last->m_next.get();
    if (!std::isfinite(delay)) delay = 0;
    // Zero or less counts back from the end of the preceding animation: with a duration of 2, a
    // delay of -0.5 becomes 1.5. It never goes below 0.
    if (delay <= 0) delay = std::max(0.f, last->getAnimation().getDuration() + delay);
    auto entry = std::make_unique<TrackEntry>(*animation, trackIndex, loop);
    entry->m_delay = delay;
    last->m_next = std::move(entry);
    return last->m_next.get();
}

void AnimationState::clearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= m_tracks.size()) return;
    // The slot stays as a null entry, so the other tracks keep their numbers.
    std::unique_ptr<TrackEntry> old = std::move(m_tracks[static_cast<size_t>(trackIndex)]);
    if (old) m_pending.push_back({trackIndex, EventType::End, &old->getAnimation(), std::nullopt, 0});
    drain();
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        if (std::unique_ptr<TrackEntry> old = std::move(m_tracks[i])) {
            // Only the current entry gets an End; queued ones never started and vanish silently.
            m_pending.push_back({static_cast<int>(i), EventType::End, &old->getAnimation(), std::nullopt, 0});
        }
    }
    m_tracks.clear();
    drain();
}

void AnimationState::drain() {
    // A listener that changes a track lands here again. Its notifications stay in the queue and
    // the outer loop delivers them in order.
    if (m_draining) return;
    m_draining = true;
    while (!m_pending.empty()) {
        // Taken off the queue before the call, because the listener may add to m_pending.
        Pending pending = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_listener) {
            // A copy: the listener may replace itself.
            const Listener listener = m_listener;
            listener(pending.track, pending.type, *pending.animation,
                     pending.event ? &*pending.event : nullptr, pending.loopCount);
        }
    }
    m_draining = false;
}

}  // namespace skel
