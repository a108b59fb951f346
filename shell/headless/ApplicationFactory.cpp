// The one place that picks what the shells run: the game.
#include "shell/headless/Application.h"
#include "shell/headless/GameShellApplication.h"
#include "src/app/GameApplication.h"

namespace hospital {

std::unique_ptr<Application> createApplication() { return std::make_unique<GameShellApplication>(); }

void prepareApplicationLaunch() { GameApplication::prepareLaunch(); }

}  // namespace hospital
