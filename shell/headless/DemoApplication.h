#pragma once
// The engine's demo scene as an application, shown by both shells until the game's scenes land.
#include "shell/headless/Application.h"

namespace hospital {

class DemoApplication : public Application {
public:
    // The design resolution (1024 × 768, fixed height), 60 frames per second, the demo scene.
    bool launch() override;
    // "Demo" for the scene it built, the class-name rule otherwise.
    std::string sceneName(eng::Scene* scene) const override;

private:
    const eng::Scene* m_demoScene = nullptr;  // only compared, never dereferenced
};

}  // namespace hospital
