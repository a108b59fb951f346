#include "src/game/treatment/Heal.h"

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "src/app/Common.h"
#include "src/app/Curtain.h"
#include "src/app/DiseaseRotation.h"
#include "src/app/Middle.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/toolkit/sprite/ZQButton.h"
#include "src/toolkit/sprite/ZQSprite.h"

eng::Scene* Heal::scene() {
    eng::Scene* scene = eng::Scene::create();
    Heal* layer = Heal::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

Heal* Heal::create() { return eng::createAutoreleased<Heal>(); }

bool Heal::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (eng::LayerColor* background = eng::LayerColor::create(eng::Color4B{215, 240, 228, 255}, win.width, win.height))
        addChild(background, -1);

    m_diseaseIndex = takeDiseaseFromRotation(g_clickSprite.get());
    const std::string text = m_diseaseIndex == 32 ? std::string("Dental clinic")
                                                  : "Treatment " + std::to_string(m_diseaseIndex);
    if (eng::LabelTTF* caption = eng::LabelTTF::create(text, "Arial", 44)) {
        caption->setPosition(eng::Point(win.width / 2, win.height / 2));
        caption->setColor(eng::Color3B{40, 90, 70});
        addChild(caption, 1);
    }

    m_back = ZQButton::create("button/back.png");
    if (m_back) {
        m_back->setPosition(eng::Point(60, win.height - 60));
        m_back->setOnClick(this, &Heal::onBackClick);
        addChild(m_back, 10, kBackButtonTag);
    }
    m_curtain = Curtain::addClosed(this);
    return true;
}

void Heal::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    Common::playBgMusic(2);
    Curtain::open(m_curtain, [this] { onCurtainMoveEnd(); });
}

void Heal::onCurtainMoveEnd() { Common::showAds(); }

void Heal::onBackClick(eng::Node*, void*) {
    if (m_leaving) return;
    m_leaving = true;
    if (g_clickSprite) g_clickSprite->setJumpType(JUMP_TO_WELCOME);
    Curtain::close(m_curtain, [this] { onMoveCurtainMid(); });
}

void Heal::onMoveCurtainMid() { eng::Director::getInstance()->replaceScene(Middle::scene()); }
