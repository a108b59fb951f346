#pragma once
// What the shells run: the one seam between the desktop window or the headless runner and the game.
//
// A shell creates the GL view, sets its frame size, attaches it to the director and then calls
// launch(), which configures the design resolution and the frame interval and runs the first scene.
// Lifecycle reports from the platform (window minimised, focus lost, the script's "background") call
// enterBackground() and enterForeground(). createApplication() is the factory both shells use; until
// the game's scenes exist it makes the engine's demo.
#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace eng {
class GLView;
class Node;
class Scene;
}  // namespace eng

namespace hospital {

class DesktopShell;

class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    // Shuts the audio engine down, as the game's application object does when it goes.
    virtual ~Application();

    // The view is attached to the director already. False when the first scene cannot be built.
    virtual bool launch() = 0;
    // Default: stop the animation loop, pause the director, pause music and effects.
    virtual void enterBackground();
    // Default: resume the director, start the animation loop, resume music and effects.
    virtual void enterForeground();

    // The name "expect scene" compares and the event log records. Default: sceneClassName().
    virtual std::string sceneName(eng::Scene* scene) const;
    // A child named by a layout key under root (searching as deep as the game's layouts nest), or
    // null. The engine has no layout keys, so the default finds nothing.
    virtual eng::Node* findByLayoutKey(eng::Node* root, const std::string& key) const;
    // The rectangle a finger must touch to reach the node, in design points (world space). Default:
    // the node's content box through its transforms (worldBox()).
    virtual eng::Rect touchArea(eng::Node* node) const;
    // Where the held tool works, in design points (`aim` moves the finger so it lands on a node). Default:
    // the engine has no tools, false.
    virtual bool toolWorkingPoint(eng::Node* root, eng::Point* out) const;
    // A developer route to something no scene opens (`open NAME` in scripts). Default: logs the name as
    // unknown and answers false.
    virtual bool open(const std::string& name);
};

// The node's content rectangle through its own and its parents' transforms, in design points.
eng::Rect worldBox(const eng::Node* node);

// The object's dynamic class name without namespaces ("eng::LayerColor" → "LayerColor").
std::string className(const eng::Node* node);
// The scene's class name; for a plain engine Scene that only holds the game's layer (the usual
// "Welcome::scene()" shape), the class name of its first child from outside the engine.
std::string sceneClassName(eng::Scene* scene);

// Ends a run for both shells: the director's scenes, the application, the platform shell (when one is
// given), the audio engine, and the cached frames and textures (freed while the view's context is
// current), then releases the view.
void shutDownRun(std::unique_ptr<Application>& app, DesktopShell* shell, eng::GLView* view);

// The application the shells run: the game.
std::unique_ptr<Application> createApplication();
// What the game's launch can start before the view exists (it needs no GL context), so it runs while
// the driver starts: both shells call it just before they make the view, unless they run the demo.
void prepareApplicationLaunch();
// The engine's demo scene instead (the runners' own tests, `hospital --demo`).
std::unique_ptr<Application> createDemoApplication();

}  // namespace hospital
