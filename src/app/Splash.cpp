#include "src/app/Splash.h"

#include "engine/scene/Scene.h"
#include "src/game/lobby/Welcome.h"
#include "src/toolkit/utils/ZQUtils.h"

eng::Scene* Splash::scene() {
    eng::Scene* scene = eng::Scene::create();
    Splash* layer = Splash::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

Splash* Splash::create() { return eng::createAutoreleased<Splash>(); }

bool Splash::init() { return eng::Layer::init(); }

void Splash::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // Only the first entry hands over.
    if (m_handedOver) return;
    m_handedOver = true;
    onGotoNextSceneTimer(0);
}

void Splash::onGotoNextSceneTimer(float) {
    // Any dt hands over: the fade is the only way on.
    ZQUtils::showScene(Welcome::scene(), kFadeSeconds);
}
