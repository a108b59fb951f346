/*
 * Gives a shell's application its default behaviour and holds the teardown both shells share.
 * Names come from the dynamic C++ type: it is demangled, stripped of namespaces, and for a plain
 * engine scene taken from a child instead. Backgrounding and foregrounding mirror each other on
 * the director and audio singletons. shutDownRun() depends on its order, because cached textures
 * must go while the view's GL context is still current.
 */
#include "shell/headless/Application.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "engine/platform/GLView.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "shell/platform/DesktopShell.h"
#include "src/toolkit/layout/ZQLayerJsonPreload.h"

namespace hospital {

namespace {

std::string demangledName(const eng::Node* node) {
    // typeid of a dereferenced null pointer throws, so className() and sceneClassName() test their
    // argument before coming here.
    const char* raw = typeid(*node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : raw;
    // __cxa_demangle allocates with malloc, so the buffer is ours to free once name holds a copy;
    // on failure it is null and free does nothing.
    std::free(demangled);
    return name;
}

std::string withoutNamespace(const std::string& qualified) {
    // Template arguments are not expected here; the last "::" separates the class name.
    const size_t colon = qualified.rfind("::");
    // The 2 skips the separator itself: in "a::b::Ward" the last "::" is at 4, so the name starts
    // at 6.
    return colon == std::string::npos ? qualified : qualified.substr(colon + 2);
}

}  // namespace

Application::~Application() { eng::AudioEngine::end(); }

void Application::enterBackground() {
    eng::Director* director = eng::Director::getInstance();
    director->stopAnimation();
    director->pause();
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
}

void Application::enterForeground() {
    eng::Director* director = eng::Director::getInstance();
    director->resume();
    director->startAnimation();
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
}

std::string Application::sceneName(eng::Scene* scene) const { return sceneClassName(scene); }

eng::Node* Application::findByLayoutKey(eng::Node*, const std::string&) const { return nullptr; }

bool Application::open(const std::string& name) {
    eng::log("open", "open: unknown name %s", name.c_str());
    return false;
}

bool Application::toolWorkingPoint(eng::Node*, eng::Point*) const { return false; }

eng::Rect Application::touchArea(eng::Node* node) const { return worldBox(node); }

eng::Rect worldBox(const eng::Node* node) {
    if (!node) return {};
    const eng::Size size = node->getContentSize();
    return node->nodeToWorldTransform().apply(eng::Rect(0, 0, size.width, size.height));
}

std::string className(const eng::Node* node) {
    if (!node) return std::string();
    return withoutNamespace(demangledName(node));
}

std::string sceneClassName(eng::Scene* scene) {
    if (!scene) return std::string();
    const std::string qualified = demangledName(scene);
    // Just the exact engine class falls through to its children; a subclass already has a name of
    // its own.
    if (qualified != "eng::Scene") return withoutNamespace(qualified);
    for (const eng::Node* child : scene->getChildren()) {
        const std::string childName = demangledName(child);
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        if (childName.rfind("eng::", 0) != 0) return withoutNamespace(childName);
    }
    return "Scene";
}

void shutDownRun(std::unique_ptr<Application>& app, DesktopShell* shell, eng::GLView* view) {
    // The scenes end first, while the application object still exists.
    eng::Director::getInstance()->end();
    app.reset();
    if (shell) shell->uninstall();
    eng::AudioEngine::end();
    if (view) view->makeCurrent();
    // The preloader's worker first, then what it handed over to the game thread (data it dropped).
    ZQLayerJsonPreload::shutdown();
    eng::GameThreadQueue::instance().runPending();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::getInstance()->removeAllTextures();
    // Objects whose last reference sits in the pool die here, with the context still current; the
    // second drain takes what release() may have left there.
    eng::AutoreleasePool::instance().drain();
    if (view) view->release();
    eng::AutoreleasePool::instance().drain();
}

}  // namespace hospital
