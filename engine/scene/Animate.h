#pragma once
// Plays an Animation on a sprite: each frame for its share of the loop, `loops` times in a row.
//
// Only natural completion restores the original frame (when the animation asks for it); stopping
// the action leaves the sprite on whatever frame it showed. Frame choice follows the elapsed time in
// double precision, so an endless animation (loops = the unsigned form of −1) keeps its pace.
// A target that is not a sprite is left alone (with a log line).
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

class Sprite;

class Animate : public ActionInterval {
public:
    // Null (and a log line) for a null animation or one without frames.
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    bool init(Animation* animation) { return initWithAnimation(animation); }

    Animation* getAnimation() const { return m_animation.get(); }
    // Index of the frame shown last, −1 before the first.
    int getCurrentFrameIndex() const { return m_shownFrame; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

    Animate* copy() const override;
    // The frames backwards with the same timing.
    Animate* reverse() const override;

    Animate() = default;

private:
    void showFrameAt(double seconds);

    RefPtr<Animation> m_animation;
    std::vector<double> m_frameStarts;  // within one loop
    double m_loopDuration = 0;
    double m_totalDuration = 0;
    RefPtr<SpriteFrame> m_originalFrame;
    Sprite* m_sprite = nullptr;
    int m_shownFrame = -1;
    bool m_completed = false;
    bool m_inStep = false;
};

}  // namespace eng
