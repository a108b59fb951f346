#pragma once
// P022, the scars (disease 22, medicine room after the x-ray): seven scabs on the patient's back. The
// child rubs each away with a finger; a pill then travels along its curved path to each rubbed mark in
// the fixed order 1 … 7, and on arrival the mark's scars fade. After the seventh arrival the mini-game
// finishes. No tool hand.
//
// Each scab is copied into a canvas with an eraser pen, which removes its pixels where the finger goes;
// progress is counted separately on 20 × 20 cells over the mark's measured rectangle: a drag step over
// a dirty mark removes the cell under the finger, and the mark is done when at most 3 cells are left
// (6 for mark 2). The canvases see every touch before the swallowing input layer (priority −1, not
// swallowing); the input layer only reports the drag steps.
//
// Bad documents (layout, paths, point texts, a missing mark or rectangle) give log lines; the room
// stays playable or at least leavable by its back button.
#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "src/game/minigames/base/DiseaseBase.h"

class SpriteDisease;
class ZQCanvas;
class ZQSprite;

class P022 : public DiseaseBase {
public:
    static constexpr int kMarks = 7;
    static constexpr const char* kLayoutFile = "disease/P022/P022.plist";
    static constexpr const char* kPathFolder = "disease/P022/";
    static constexpr const char* kBrushFile = "pen/solid_brush.png";
    static constexpr float kLayoutDrop = 85;
    static constexpr float kCellSize = 20;
    static constexpr float kStomachSeconds = 5;
    static constexpr int kCanvasZ = 500;
    static constexpr int kCanvasTouchPriority = -1;
    static constexpr float kFinishSeconds = 1.5f;

    static P022* create();
    bool initP022();
    void onBeginIntoScene() override;

    // ===== Building ===================================================================================
    ZQCanvas* creatCanvas(ZQSprite* mark);
    void visitDisease(ZQSprite* mark, ZQCanvas* canvas);
    // The marks become numbered disease sprites (user tag = the three characters after the key's last
    // "_").
    void changeDiseaseToSpriteDisease();
    static void separRect(std::vector<eng::Rect>& cells, const eng::Rect& rect, float width, float height);
    static void eraseVectorElement(std::vector<eng::Rect>& cells, const eng::Point& point);

    // ===== Rubbing and the pill =======================================================================
    void clearCanvas(std::vector<eng::Rect>& cells, ZQCanvas* canvas, SpriteDisease* mark, int threshold);
    bool onLayerWillMoving(eng::Node* node, void* data);
    void cleanDiseaseCallBack(ZQSprite* pill, SpriteDisease* mark);
    void startPlayButtonEffect(ZQSprite* pill, const std::string& pathFile);
    void onBezierEnd(eng::Node* node);
    void onPlaystomachSound(float dt);
    void cleanAllDiseaseCallBack() override;

    // Seconds of segment `segment` (1 = first anchor to second) of mark `mark`'s path.
    static float segmentSeconds(int mark, int segment);
    // Cells left after which mark k (1 … 7) is done.
    static int thresholdOf(int mark) { return mark == 2 ? 6 : 3; }

    // For tests and scripts.
    ZQSprite* getPill() const { return m_pill; }
    SpriteDisease* getMark(int k) const;
    ZQCanvas* getCanvas(int k) const;
    const std::vector<eng::Rect>& getCells(int k) const { return m_cells[static_cast<size_t>(k - 1)]; }
    ZQLayer* getInputLayer() const { return m_inputLayer; }

private:
    P022() = default;
    // The mark number of a key's last three characters after "_", 0 when there is none.
    static int markNumberOf(const std::string& key);

    std::array<ZQCanvas*, kMarks> m_canvases{};  // children of the layout
    std::array<std::vector<eng::Rect>, kMarks> m_cells;
    ZQSprite* m_pill = nullptr;                  // a child of the layout
    ZQLayer* m_inputLayer = nullptr;             // a child of the layout
    bool m_stomachScheduled = false;
};
