#pragma once
// ClinicPlayer: plays a running dental clinic to its end as a child would, through the touch dispatcher
// of the running game, one step a frame: it looks around (the pupils follow), and for each drawn
// disorder grips its tools and treats every afflicted tooth — brushing, pulling with wiggles and
// choosing a false tooth, shooting the germs that pop up and filling their holes, scanning and
// repairing, spraying the breath — and sucks the saliva once with the straw.
//
// It reads the clinic's disorders and teeth as it goes (germs appear at random), so one player serves
// every seed. Reached by the headless runner's route "play-clinic" (scripts: `open play-clinic`) and by
// the in-process plays; it is test tooling and no part of the game. Logs "ClinicPlayer: done" when it has nothing left to do, or why it gave up.
// Game thread only.
#include <deque>
#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class BadTeeth;
class DentalBase;
class Patient;

class ClinicPlayer : public eng::Node {
public:
    static constexpr int kFingerId = 7;

    // Null when there is no clinic.
    static ClinicPlayer* create(Patient* clinic);
    // The clinic under the running scene, or null.
    static Patient* findClinic();

    void update(float dt) override;
    bool isDone() const { return m_done; }
    bool hasFailed() const { return !m_failure.empty(); }
    const std::string& getFailure() const { return m_failure; }

    // Where the finger goes so that the tip of the tool with this tag lands on the world point.
    eng::Point fingerFor(int toolTag, const eng::Point& tipWorld) const;

private:
    using Step = std::function<bool()>;

    void plan();
    void planKind(int kind);
    void planPullBadTeeth(BadTeeth* bad, int pulled);
    void planAgainWhileDirty(int round);
    void planStraw();
    void planLookAround();

    // Steps, added after the step that is running (or at the end while planning).
    void add(Step step);
    void now(std::function<void()> action);
    void wait(double seconds);
    void until(std::function<bool()> condition, double limit, const std::string& what);
    void down(std::function<eng::Point()> where);
    void glide(std::function<eng::Point()> where, int frames);
    void up();
    void grip(int toolTag);
    // The tip of the held tool onto the world point: a glide, then rubs drag steps resting on it.
    void tipOn(int toolTag, std::function<eng::Point()> where, int rubs);
    void tapAt(std::function<eng::Point()> where);
    void fail(const std::string& why);

    void touch(int phase, const eng::Point& design);

    eng::RefPtr<Patient> m_clinic;
    std::deque<Step> m_steps;
    size_t m_insertAt = 0;
    bool m_running = false;
    bool m_done = false;
    std::string m_failure;
    eng::Point m_finger;
    bool m_fingerDown = false;
    int m_heldTool = 0;
    float m_dt = 0;
};
