#pragma once
// P002: three cuts (disease 2, surgery room). The nurse holds a plate of three plasters; each glues on
// its own cut (the layout's rectangle "Rect_00k" narrows where plaster k counts), gliding onto the cut's
// partner outline at that cut's angle. The third plaster on starts the base's finish. Game thread only.
#include <string>

#include "src/game/minigames/base/DiseaseBase.h"

class P002 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P002/";
    static constexpr const char* kPlate = "disease/plate.png";
    static constexpr float kGlueSeconds = 0.3f;

    static P002* create();
    bool initP002();

    // The plate of three plasters.
    ZQLayer* creatToolLayer();
    // One plaster of the picture's size with the layout's correct rectangle, at point in the plate.
    LayerExpand* creatToolLayer(const std::string& picture, const std::string& rectangleKey, const eng::Point& point);
    // Glues the plaster onto the spot's partner outline.
    void moveBandageCurrent(LayerExpand* plaster, SpriteDisease* spot);

    // The angle a plaster takes on the partner of that key.
    static float plasterAngle(const std::string& partnerKey);

    void onHandToolTouchAble(eng::Node* node, void* data) override;
    void onHandToolTouchEnd(eng::Node* node, void* data) override;
    void onHandToolTouching(eng::Node* spot, void* data) override;
};
