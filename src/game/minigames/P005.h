#pragma once
// P005: five pills into the opening mouth (disease 5, surgery room). The nurse holds a plate of five
// pills; from the moment the plate is offered the patient opens the mouth for one second in every three.
// A pill dragged over the open mouth is swallowed; over the closed mouth it stays in the child's fingers.
// The fifth pill swallowed ends the game. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class P005 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P005/";
    static constexpr const char* kPill = "disease/P005/002.png";
    static constexpr int kPills = 5;
    static constexpr float kMouthInterval = 3.0f;   // s between two openings
    static constexpr float kMouthOpenSeconds = 1.0f;

    static P005* create();
    bool initP005();

    // The plate of five pills, and one of its pills.
    ZQLayer* createToolLayer();
    LayerExpand* creatPillLayer(const eng::Point& point);

    void onBeginIntoScene() override;
    void onHandOverToolCallBack() override;
    void onHandToolTouchAble(eng::Node* node, void* data) override;
    void onHandToolTouchEnd(eng::Node* node, void* data) override;
    void onHandToolTouching(eng::Node* spot, void* data) override;

    // Shows the open mouth and hides it again a second later.
    void openMouthTimer(float dt);

    int getSwallowedPills() const { return m_swallowed; }
    bool isMouthTimerRunning() const { return m_mouthTimer; }

private:
    int m_swallowed = 0;
    bool m_mouthTimer = false;
};
