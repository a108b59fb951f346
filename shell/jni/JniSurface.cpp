/*
 * Ties the life of the phone's surface to the game: the first surface makes a view and launches,
 * later ones restore GL resources, and pause and resume are passed on. The director's view tells a
 * first surface from a later one. Hooks replace the default steps one by one, so they must be set
 * before the first surface arrives.
 */
#include "shell/jni/JniSurface.h"

#include <time.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/platform/GLView.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "src/app/GameApplication.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital::jni {

namespace {

SurfaceHooks& hooks() {
    static SurfaceHooks h;
    return h;
}

// The process's one application object, from the first surface to the end.
std::unique_ptr<GameApplication>& game() {
    static std::unique_ptr<GameApplication> app;
    return app;
}

// Milliseconds that keep counting while the device sleeps, so a night away is a long absence.
int64_t bootTimeMs() {
    // Whole milliseconds, rounded down: 2 s and 345678901 ns give 2345.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void launchGame() {
    // The object and its clock are set up once; a further launch would reuse them.
    if (!game()) {
        game() = std::make_unique<GameApplication>();
        game()->setAbsenceClock(bootTimeMs);
    }
    game()->applicationDidFinishLaunching();
}

}  // namespace

void setSurfaceHooks(SurfaceHooks h) { hooks() = std::move(h); }

void surfaceCreated(int width, int height) {
    eng::Director* director = eng::Director::getInstance();
    if (eng::GLView* view = director->getOpenGLView()) {
        // The context was lost and made again: everything that lived in it is uploaded again.
        if (view->isOpenGLReady()) {
            // The cached state describes the lost context, so it is dropped before programs and
            // textures are loaded again.
            eng::GLStateCache::invalidate();
            eng::GLProgramCache::getInstance()->reloadDefaultPrograms();
            eng::TextureCache::getInstance()->reloadAllTextures();
        }
        // Posted after the reload, so observers run with programs and textures already requested
        // again.
        eng::NotificationCenter::instance().postNotification("event_come_to_foreground");
    } else {
        eng::GLView* created = hooks().createView ? hooks().createView() : eng::GLView::create();
        // Without a view nothing is launched and action 14 is not sent; the next surface tries
        // again.
        if (!created) {
            eng::log("ZQUtils", "%s: %s", "surfaceCreated", "no view could be made");
            return;
        }
        created->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        // The size and the view are in place before the launch, which can then rely on them.
        director->setOpenGLView(created);
        if (hooks().launch) hooks().launch();
        else launchGame();
    }
    ZQUtils::callaction_void(14, "");
}

// A hook replaces the game's handler. Before the first launch there is no game object, and the
// report is ignored.
void applicationPaused() {
    if (hooks().background) hooks().background();
    else if (game()) game()->applicationDidEnterBackground();
}

void applicationResumed() {
    if (hooks().foreground) hooks().foreground();
    else if (game()) game()->applicationWillEnterForeground();
}

}  // namespace hospital::jni
