#include "shell/jni/JniSurface.h"

#include <mutex>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/platform/GLView.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital::jni {

namespace {

SurfaceHooks& hooks() {
    static SurfaceHooks h;
    return h;
}

}  // namespace

void setSurfaceHooks(SurfaceHooks h) { hooks() = std::move(h); }

void surfaceCreated(int width, int height) {
    eng::Director* director = eng::Director::getInstance();
    if (eng::GLView* view = director->getOpenGLView()) {
        // The context was lost and made again: everything that lived in it is uploaded again.
        if (view->isOpenGLReady()) {
            eng::GLStateCache::invalidate();
            eng::GLProgramCache::getInstance()->reloadDefaultPrograms();
            eng::TextureCache::getInstance()->reloadAllTextures();
        }
        eng::NotificationCenter::instance().postNotification("event_come_to_foreground");
    } else {
        eng::GLView* created = hooks().createView ? hooks().createView() : eng::GLView::create();
        if (!created) {
            eng::log("ZQUtils", "%s: %s", "surfaceCreated", "no view could be made");
            return;
        }
        created->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        director->setOpenGLView(created);
        if (hooks().launch) {
            hooks().launch();
        } else {
            eng::log("ZQUtils", "%s: %s", "surfaceCreated", "no application to launch");
        }
    }
    ZQUtils::callaction_void(14, "");
}

}  // namespace hospital::jni
