#pragma once
// P020: three pills led along the blood vessels (disease 20, medicine room, under the x-ray). A vessel
// comes in at the top and branches into three, each ending on a sore spot of the heart. The child
// drags each pill along the vessels to its own spot (the pills appear one after another: left, middle,
// right); the heart beats all the while. A pill cannot leave the vessels: it may jump at most 20 units
// of wall in one step and a finger straying up to 5 units beside a vessel pulls it back on. A pill held
// over another spot that still hurts brings a hint, at most once every 5 s. Game thread only.
#include <cstdint>
#include <string>

#include "src/game/minigames/base/DiseaseBase.h"
#include "src/game/minigames/base/MaskPath.h"

struct ZQTouchEvent;

class P020 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P020/P020.plist";
    static constexpr const char* kMask = "disease/P020/002.png";
    static constexpr const char* kMaskKey = "002";
    // More off-path samples than this in one step refuse it.
    static constexpr int kMaxOffPath = 20;
    // Half the side of the square searched for the nearest path point (world points).
    static constexpr int kSnapRadius = 5;
    static constexpr int64_t kHintIntervalMs = 5000;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kFadeDelay = 0.2f;

    static P020* create();
    bool initP020();

    // Every "pill" child is dragged by relative moves along the path.
    void initPillEvent();
    // On the path, in the mask node's space.
    bool checkPointColor(float x, float y) const { return m_mask.isOnPath(x, y); }

    // The step rule: the walk from the pill to the proposed point (more than 20 samples off the path
    // refuse), a proposed point on the path is allowed, else the pill jumps to the nearest path point
    // within ±5 world points (answer false either way).
    static bool pathStep(const MaskPath& mask, eng::Node* pill, const ZQTouchEvent& event);
    // The target of a pill: "disease_" and the key from its sixth character ("pill_middle" →
    // "disease_middle").
    static std::string targetKey(const std::string& pillKey);

    void onSpriteTouchAble(eng::Node* node, void* data);
    bool onSpriteWillMoveTo(eng::Node* node, void* data);
    void onSpriteMoving(eng::Node* node, void* data);
    void onBeginIntoScene() override;

    // The hint over another target: plays when none has played yet or more than 5 s have passed since
    // the last one. True when it played.
    bool playHint();

    int getPillsDelivered() const { return m_pillsDelivered; }
    const MaskPath& getMask() const { return m_mask; }
    int64_t getLastHintTime() const { return m_lastHintTime; }

private:
    // The pill's position in the node's space, and whether it lies in the node's own rectangle.
    bool pillInside(eng::Node* pill, eng::Node* target) const;
    void fadeOutTarget(const char* key);
    void fadeInPill(const char* key);

    int m_pillsDelivered = 0;
    MaskPath m_mask;
    eng::Node* m_maskNode = nullptr;  // the layout child "002"
    int64_t m_lastHintTime = 0;
    bool m_hintPlayed = false;
};
