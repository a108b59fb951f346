#pragma once
// P026: five tools in a fixed order (disease 26, room 5). A doctor's board shows the pale silhouettes of
// a stethoscope, a thermometer, a reflex hammer, a pair of scissors and a syringe; the nurse hands them
// over one by one in that order, and each dragged over its own silhouette glides onto it ("PlaceTool",
// then "26_n_1" / "26_n_2" in turn). The next tool is in the hand at once. After the fifth the hand
// stays empty and the game finishes (no praise: the nurse has spoken during play).
//
// Rectangle mode with the whole tool as its collision rectangle: a tool treats a silhouette only while it
// meets both the silhouette and its own correct rectangle "RectK". Missing keys or pictures give log
// lines and leave the room leavable by its back button. Game thread only.
#include <array>
#include <string>

#include "engine/base/Geometry.h"
#include "src/game/minigames/base/DiseaseBase.h"

class P026 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P026/P026.plist";
    static constexpr int kTools = 5;
    static constexpr int kToolTag = 10;
    static constexpr float kGlideSeconds = 0.3f;

    struct Tool {
        const char* picture;
        const char* rect;
        eng::Point point;  // in the hand
    };
    // The tools in the order they come.
    static const Tool kSequence[kTools];

    static P026* create();
    bool initP026();

    // A tool of the picture's size holding it (anchor (0, 0), tag 10) with the layout's rectangle of
    // that key as its correct rectangle; null (with a log line) when the picture is missing.
    LayerExpand* creatToolLayer(const std::string& picture, const std::string& rectangleKey);

    // No opening voice.
    void onBeginIntoScene() override;
    void onHandToolTouchAble(eng::Node* node, void* data) override;
    void onHandToolTouching(eng::Node* spot, void* data) override;
    // A placed tool has arrived on its silhouette.
    void onMoveToolLayerCurrent(eng::Node* node);

    int getToolsPlaced() const { return m_toolsPlaced; }
    int getNextTool() const { return m_nextTool; }

private:
    // Puts the first tool of the table from index on that can be built into the hand; false past the
    // table's end.
    bool loadTool(int index);

    std::array<eng::RefPtr<LayerExpand>, kTools> m_tools;  // null where a picture is missing
    int m_toolsPlaced = 0;
    int m_nextTool = 0;  // the table entry after the tool in the hand
};
