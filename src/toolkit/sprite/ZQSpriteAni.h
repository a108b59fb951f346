#pragma once
// ZQSpriteAni: a toolkit sprite that plays a flip-book of numbered picture files ("prefix" + 001.png,
// 002.png, …). The running animation carries the tag 1331; stopping with restore shows the picture
// the sprite was created with again.
#include <string>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"
#include "engine/scene/Animation.h"
#include "src/toolkit/sprite/ZQSprite.h"

class ZQSpriteAni : public ZQSprite {
public:
    static constexpr int kAnimationTag = 1331;

    // A missing picture gives a sprite showing the placeholder (see ZQSprite::create).
    static ZQSpriteAni* create(const std::string& file);

    // Stops every action and builds the animation from prefix + (start + i) zero-padded to digits +
    // ".png", i = 0 … count − 1, delay seconds a frame, played loops times (the unsigned form of −1 is
    // practically endless). A missing frame file is skipped (log line); with none, no animation.
    void initAni(const std::string& prefix, int count, float delay, unsigned loops, bool restoreOriginalFrame,
                 int start, int digits);
    // Stops the running animation (restoring the creation picture with restore) and plays it again
    // from its first frame, backwards with reverse, forever with repeatForever. Nothing without frames.
    void playAni(bool repeatForever, bool restore, bool reverse);
    // The same with an action of the caller's.
    void playAni(eng::Action* action, bool restore);
    void stopAni(bool restore);
    // Shows the picture of the remembered file name again.
    void restoreToOriginalFrame();
    eng::Animation* getAnimation() const { return m_animation.get(); }

protected:
    ZQSprite* allocateSame() const override { return new ZQSpriteAni(); }

private:
    eng::RefPtr<eng::Animation> m_animation;
};
