#pragma once
// P008: a fever (disease 8, surgery room). The nurse hands over an ice bag, which settles on the hot
// forehead; the thermometer's arrow then drops, the bag lifts away, the thermometer slides off and
// the nurse brings a spoon of syrup for the mouth, which finishes the game. Game thread only.
#include <string>

#include "src/game/minigames/base/DiseaseBase.h"

class P008 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P008/";
    static constexpr const char* kIceBag = "disease/P008/001.png";
    static constexpr const char* kMedicine = "disease/P008/003.png";
    static constexpr int kToolTag = 10;
    static constexpr float kPlaceSeconds = 0.3f;
    static constexpr float kThermometerDelay = 0.5f;
    static constexpr float kArrowSeconds = 1.0f;
    static constexpr float kBagRiseSeconds = 1.0f;
    static constexpr float kArrowFadeSeconds = 0.5f;
    static constexpr float kArrowGoneDelay = 0.5f;
    static constexpr float kThermometerSeconds = 2.0f;
    static constexpr float kThermometerDrop = 900.f;
    static constexpr float kMedicineFadeSeconds = 0.3f;

    static P008* create();
    bool initP008();

    // A tool the picture's size holding it, with the layout's correct rectangle of that key.
    LayerExpand* creatIceBagLayer(const std::string& picture, const std::string& rectangleKey);

    void onBeginIntoScene() override;
    void onHandToolTouching(eng::Node* spot, void* data) override;
    void onThermometer();
    void onMovearrowheadEnd();
    void onHideArrowheadEnd();

    bool getIceBagDone() const { return m_iceBagDone; }
    LayerExpand* getIceBag() const { return m_iceBag.get(); }

private:
    eng::Point fromLayout(const eng::Point& point) const;

    bool m_iceBagDone = false;
    eng::RefPtr<LayerExpand> m_iceBag;
};
