#pragma once
// P010: salve dabbed on itchy spots (disease 10, surgery room). The nurse hands over a tube of salve;
// taken, it opens and turns towards the patient. Wherever its nozzle goes inside the salve area a dab
// of cream appears and melts away; every spot the nozzle touches fades, and the last one starts the
// finish, the tube fading. Game thread only.
#include <cstdint>

#include "src/game/minigames/base/DiseaseBase.h"

class P010 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P010/";
    static constexpr const char* kTube = "disease/P011/003.png";
    static constexpr const char* kBlob = "disease/P011/001.png";
    static constexpr int kTubeTag = 10;
    static constexpr float kTubeAngle = 120.f;
    // The salve area in the layout, and its z-order there.
    static constexpr float kSalveX = 293, kSalveY = 163, kSalveWidth = 358, kSalveHeight = 298;
    static constexpr int kSalveZ = 100;
    // One dab per 20 ms at most; the "swab" sound once a second at most.
    static constexpr int64_t kBlobGapMs = 20;
    static constexpr long long kSwabSoundMs = 1000;
    // A dab fades in, stays, fades out: 0.8 s from its start to its removal.
    static constexpr float kBlobFadeSeconds = 0.3f;
    static constexpr float kBlobStaySeconds = 0.2f;
    static constexpr float kSpotFadeSeconds = 0.3f;

    static P010* create();
    bool initP010();

    void initSalveLayer();
    // A dab at point (the salve layer's space), unless the last one is less than 20 ms old.
    void addSalve(const eng::Point& point);

    void onBeginIntoScene() override;
    void onHandToolTouching(eng::Node* spot, void* data) override;
    void onHandToolTouchAfterCallBack() override;
    bool onHandToolWillMoveTo(eng::Node* node, void* data) override;

    ZQLayer* getSalveLayer() const { return m_salveLayer; }
    int64_t getLastSalveTime() const { return m_lastSalveTime; }

    // Shared with P011. The tube taken from the hand: its open picture, turned to the patient.
    static void openTube(ZQLayer* tube);
    // A dab of cream at point in layer that fades in, stays, fades out and removes itself.
    static void addBlob(ZQLayer* layer, const eng::Point& point);

private:
    ZQLayer* m_salveLayer = nullptr;  // a child of the layout
    int64_t m_lastSalveTime = 0;
    bool m_salveAdded = false;
};
