#include "src/app/GameApplication.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Memory.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "skeleton/SkeletonTextureLoader.h"
#include "src/app/Common.h"
#include "src/app/Middle.h"
#include "src/app/Splash.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/Welcome.h"
#include "src/toolkit/utils/ZQUtils.h"

GameApplication::~GameApplication() { eng::AudioEngine::end(); }

int64_t GameApplication::now() const { return m_absenceClock ? m_absenceClock() : ZQUtils::millisecond(); }

void GameApplication::prepareLaunch() { Welcome::decodePicturesAhead(); }

bool GameApplication::applicationDidFinishLaunching() {
    eng::keepLargeBuffersOutOfHeap();  // a long session's resident memory stays where the first scenes put it
    // Every launch starts from the initial game state, also a second one in the same process.
    resetGameState();
    Common::reset();
    ZQUtils::resetClickTimes();  // the patient gate: a tap of an earlier launch must not hold this one back
    Welcome::setTitleShowing(true);  // the first lobby of a run opens with its title
    skel::installEngineTextureLoader();

    eng::Director* director = eng::Director::getInstance();
    if (eng::GLView* view = director->getOpenGLView())
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::FIXED_HEIGHT);
    const eng::Size visible = director->getVisibleSize();
    TO_SCALE_WIDTH = visible.width * (1.0f / 1024.0f);
    TO_SCALE_HEIGHT = visible.height / 768.0f;
    director->setAnimationInterval(1.0 / 60.0);

    director->runWithScene(Splash::scene());
    m_sessionTimer.sessionStart();
    Common::loadEffect();
    ZQUtils::start();
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director* director = eng::Director::getInstance();
    director->stopAnimation();
    director->pause();
    ZQUtils::pauseMusic();
    m_backgroundTime = now();
}

void GameApplication::applicationWillEnterForeground() {
    eng::Director* director = eng::Director::getInstance();
    director->resume();
    director->startAnimation();
    Common::loadEffect();
    // A treatment under way keeps its sounds: the common list alone would leave it silent.
    if (g_clickSprite && g_clickSprite->getJumpType() == JUMP_TO_HEAL) Middle::addSoundEffect();
    ZQUtils::resumeMusic();
    const int64_t elapsed = now() - m_backgroundTime;
    if (elapsed >= kSessionResumeMs) {
        Common::showChartBoost(true, false);
        m_sessionTimer.sessionResume();
    } else {
        eng::log("ZQUtils", "%s: %s %d", "applicationWillEnterForeground", "session resume less than:",
                 static_cast<int>(kSessionResumeMs));
    }
}
