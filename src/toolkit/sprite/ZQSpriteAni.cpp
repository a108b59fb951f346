/*
 * Builds a flip-book animation from numbered picture files and runs it on a toolkit sprite.
 * initAni() must come before the playAni() form that uses the stored animation; the other form
 * takes any action. Both stop the previous run first, and one tag marks whichever action is
 * running so that stopAni() can find it.
 */
#include "src/toolkit/sprite/ZQSpriteAni.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animate.h"
#include "engine/action/IntervalActions.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kTag = "ZQUtils";
}

ZQSpriteAni* ZQSpriteAni::create(const std::string& file) {
    auto* sprite = new ZQSpriteAni();
    if (!sprite->initWithFileOrPlaceholder(file)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void ZQSpriteAni::initAni(const std::string& prefix, int count, float delay, unsigned loops,
                          bool restoreOriginalFrame, int start, int digits) {
    stopAllActions();
    // Dropped before the files are read, so when none of them exists the sprite has no animation
    // rather than the previous one.
    m_animation.reset();
    std::vector<std::string> files = ZQUtils::createFileList(prefix.c_str(), count, start, digits);
    std::vector<eng::SpriteFrame*> frames;
    for (const std::string& file : files) {
        eng::Texture2D* texture =
            ZQUtils::fileExists(file.c_str()) ? eng::TextureCache::getInstance()->addImage(file) : nullptr;
        if (!texture) {
            eng::log(kTag, "%s: %s", "initAni", ("no frame " + file).c_str());
            continue;
        }
        frames.push_back(eng::SpriteFrame::createWithTexture(texture));
    }
    ZQUtils::deleteFileList(files);
    if (frames.empty()) return;
    eng::Animation* animation = eng::Animation::createWithSpriteFrames(frames, delay, loops);
    if (!animation) return;
    animation->setRestoreOriginalFrame(restoreOriginalFrame);
    m_animation = animation;
}

void ZQSpriteAni::playAni(bool repeatForever, bool restore, bool reverse) {
    stopAni(restore);
    if (!m_animation) return;
    eng::ActionInterval* action = eng::Animate::create(m_animation.get());
    if (!action) return;
    // Reversing comes before the endless wrapper, which would otherwise hide the Animate that the
    // cast expects.
    if (reverse) action = static_cast<eng::Animate*>(action)->reverse();
    if (action && repeatForever) action = eng::RepeatForever::create(action);
    if (!action) return;
    // The tag goes on the outermost action, the one handed to runAction(). Tagging the inner one
    // before wrapping would leave stopAni() unable to find an endless run.
    action->setTag(kAnimationTag);
    runAction(action);
}

void ZQSpriteAni::playAni(eng::Action* action, bool restore) {
    stopAni(restore);
    if (!action) return;
    action->setTag(kAnimationTag);
    runAction(action);
}

void ZQSpriteAni::stopAni(bool restore) {
    stopActionByTag(kAnimationTag);
    if (restore) restoreToOriginalFrame();
}

void ZQSpriteAni::restoreToOriginalFrame() {
    // A lazy sprite stays lazy: its picture comes with its load.
    if (getSpriteFileName().empty() || !isSpriteLoaded()) return;
    reinitFromFileName();
}
