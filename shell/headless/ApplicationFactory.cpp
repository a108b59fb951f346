// The one place that picks what the shells run: the game.
#include "shell/headless/Application.h"
#include "shell/headless/GameShellApplication.h"

namespace hospital {

std::unique_ptr<Application> createApplication() { return std::make_unique<GameShellApplication>(); }

}  // namespace hospital
