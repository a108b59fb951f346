#pragma once
// A scene that plays between the running scene and an incoming one.
//
// Run through Director::replaceScene(transition). When it enters, the incoming scene enters too
// (onEnter: its actions and timers run during the transition); the outgoing scene keeps running
// until the end. At the end (getDuration() seconds of scheduler time) the director swaps in the
// incoming scene: the outgoing scene gets onExit and cleanup and is released, then the incoming
// scene gets onEnterTransitionDidFinish. Touches are not dispatched meanwhile. If another scene
// replaces the transition before it ends, both of its scenes leave with it.
//
// The base class shows the outgoing scene for the first half and the incoming one for the second;
// subclasses decide the look (TransitionFade).
#include "engine/scene/Scene.h"

namespace eng {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* incoming);
    ~TransitionScene() override;
    bool init() override;
    virtual bool initWithDuration(float duration, Scene* incoming);

    float getDuration() const { return m_duration; }
    // 0 at the start, 1 at the end.
    float getProgress() const;
    Scene* getInScene() const { return m_inScene; }
    Scene* getOutScene() const { return m_outScene; }
    bool isFinished() const { return m_finished; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    void visit() override;

protected:
    // Which scene shows (the outgoing one for the first half by default).
    virtual bool showsInScene() const;
    // Called after the scenes are visited; the fade draws its overlay here.
    virtual void drawOverlay() {}

private:
    friend class Director;
    void setOutScene(Scene* outgoing, bool cleanupAtEnd);
    void releaseOutScene();

    float m_duration = 0;
    double m_elapsed = 0;
    Scene* m_inScene = nullptr;   // retained
    Scene* m_outScene = nullptr;  // retained
    bool m_inEntered = false;
    bool m_finished = false;
    bool m_handedOver = false;
    bool m_cleanupOut = true;
};

}  // namespace eng
