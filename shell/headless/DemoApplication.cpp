/*
 * Sets the design resolution and frame interval, then builds the engine's demo scene and runs it,
 * remembering its pointer so that sceneName() can recognise it later.
 */
#include "shell/headless/DemoApplication.h"

#include "engine/base/Log.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/demo/DemoScene.h"

namespace hospital {

bool DemoApplication::launch() {
    eng::Director* director = eng::Director::getInstance();
    // Without a view only the resolution is skipped; the launch goes on.
    if (eng::GLView* view = director->getOpenGLView())
        view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
    director->setAnimationInterval(1.0 / 60.0);
    eng::Scene* scene = eng::demo::createDemoScene();
    if (!scene) {
        eng::log("hospital", "launch: %s", "the demo scene could not be built");
        return false;
    }
    // Stored before the scene runs, so a name asked for during its start already matches.
    m_demoScene = scene;
    director->runWithScene(scene);
    return true;
}

std::unique_ptr<Application> createDemoApplication() { return std::make_unique<DemoApplication>(); }

std::string DemoApplication::sceneName(eng::Scene* scene) const {
    if (scene && scene == m_demoScene) return "Demo";
    return Application::sceneName(scene);
}

}  // namespace hospital
