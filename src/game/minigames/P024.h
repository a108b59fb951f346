#pragma once
// P024: blood pressure (disease 24, medicine room, no x-ray). The nurse hands over the cuff; put on the
// upper arm it disappears and the cuff wrapped round the arm fades in. Then every tap on the pump
// bulb raises the gauge's mercury by 0.05, from 0.2 to full in 16 taps, and the full column finishes.
// A tap while the bulb is still squeezed raises the mercury too but leaves the hiss playing.
//
// A missing layout or child gives a log line; the room's back button still leads out. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class ZQSprite;

class P024 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P024/";
    static constexpr const char* kCuffPicture = "disease/P024/001.png";
    static constexpr const char* kPumpSound = "blood_pressure";
    static constexpr int kToolTag = 10;
    static constexpr float kStartMercury = 0.2f;
    static constexpr float kMercuryStep = 0.05f;
    static constexpr float kLineFadeSeconds = 0.3f;
    static constexpr float kPressDelay = 0.05f;
    static constexpr float kPressSeconds = 0.5f;

    static P024* create();
    bool initP024();

    // The cuff: a tool the picture's size, its correct rectangle the layout's "Rect".
    LayerExpand* creatToolLayer(const char* picture);
    // The mercury's foot anchor and start height; the bulb's click.
    void initEvent();

    void onHandToolTouching(eng::Node* spot, void* data) override;

    void onGasbagTouchAble(eng::Node* node, void* data);
    void onGasbagTouchEnd(eng::Node* node, void* data);
    void onGasbagClick(eng::Node* node, void* data);
    // The squeezed picture, then the normal one.
    void onPressGasbag(eng::Node* node);
    void onClickGasbagCallBack(eng::Node* node);
    void onImproveMercury();

    bool getCuffOn() const { return m_cuffOn; }
    ZQSprite* getMercury() const;
    ZQSprite* getGasbag() const;

private:
    bool m_cuffOn = false;
};
