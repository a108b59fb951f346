// The one place that picks what the shells run: the game's application replaces the demo here.
#include "shell/headless/Application.h"
#include "shell/headless/DemoApplication.h"

namespace hospital {

std::unique_ptr<Application> createApplication() { return std::make_unique<DemoApplication>(); }

}  // namespace hospital
