#include "src/game/lobby/Welcome.h"

#include <cmath>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "src/app/Common.h"
#include "src/app/Curtain.h"
#include "src/app/Middle.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/toolkit/sprite/ZQSprite.h"

namespace {

constexpr const char* kPatientTexture = "welcome:standin-patient";

// A friendly figure drawn in code (head, eyes, smile, shirt), so the stand-in needs no picture file.
eng::Texture2D* patientTexture() {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (eng::Texture2D* cached = cache->textureForKey(kPatientTexture)) return cached;
    constexpr int w = 160, h = 240;
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float hx = static_cast<float>(x) - 80, hy = static_cast<float>(y) - 62;  // rows from the top
            const float head = std::hypot(hx, hy);
            const bool eye = std::hypot(std::fabs(hx) - 17, hy + 8) < 7;
            const bool smile = head > 22 && head < 28 && hy > 8 && std::fabs(hx) < 20;
            if (head < 52) {
                if (eye || smile) put(x, y, 60, 40, 40);
                else put(x, y, 250, 210, 175);
            } else if (y >= 116 && y < 236 && std::fabs(hx) < 62 - (y < 130 ? 130 - y : 0)) {
                put(x, y, 80, 140, 220);
            }
        }
    }
    eng::Image* image = eng::Image::createWithRawData(rgba.data(), w, h);
    return image ? cache->addUIImage(image, kPatientTexture) : nullptr;
}

}  // namespace

eng::Scene* Welcome::scene() {
    eng::Scene* scene = eng::Scene::create();
    Welcome* layer = Welcome::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

Welcome* Welcome::create() { return eng::createAutoreleased<Welcome>(); }

bool Welcome::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (eng::LayerColor* background = eng::LayerColor::create(eng::Color4B{250, 236, 210, 255}, win.width, win.height))
        addChild(background, -1);
    if (eng::LabelTTF* caption = eng::LabelTTF::create("Tap the patient", "Arial", 40)) {
        caption->setPosition(eng::Point(win.width / 2, win.height - 90));
        caption->setColor(eng::Color3B{90, 70, 60});
        addChild(caption, 1);
    }

    // A fresh record every time the lobby is built: an ENT-room patient, the boy.
    m_patient = SpritePatient::create();
    if (!m_patient) return false;
    if (eng::Texture2D* texture = patientTexture()) {
        m_patient->setTexture(texture);
        m_patient->setTextureRect(eng::Rect(eng::Point(), texture->getContentSize()));
    }
    m_patient->setRoomType(CLICK_ENT_ROOM);
    m_patient->setModelIndex(0);
    m_patient->setPosition(eng::Point(win.width / 2, win.height / 2 - 40));
    m_patient->setOnClick(this, &Welcome::onPatientClick);
    addChild(m_patient, 1);

    m_curtain = Curtain::addClosed(this);
    return true;
}

void Welcome::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    Common::playBgMusic(1);
    Curtain::open(m_curtain, [this] { onCurtainMoveEnd(); });
}

void Welcome::onCurtainMoveEnd() {
    // The record has travelled its road; the next tap starts a fresh one.
    g_clickSprite = nullptr;
    Common::showChartBoost(false, false);
}

void Welcome::onPatientClick(eng::Node*, void*) {
    if (m_leaving || !m_patient) return;
    m_leaving = true;
    g_clickSprite = m_patient;
    g_layerPosition = getPosition();
    if (m_patient->getModelIndex() == 1) m_patient->setModelSex(MODEL_SEX_GIRL);
    Curtain::close(m_curtain, [this] { onCurtainMoveMid(); });
}

void Welcome::onCurtainMoveMid() {
    if (g_clickSprite) g_clickSprite->setJumpType(JUMP_TO_HEAL);
    eng::Director::getInstance()->replaceScene(Middle::scene());
}
