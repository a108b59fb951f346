#pragma once
// P028: gears (disease 28, room 7). A machine panel shows five outlined gear places, each with its axle
// peg; five loose gears lie on the floor. A gear dragged so that its axle meets its own peg glides onto
// the place; one let go anywhere else falls to the floor at 700 points a second and bounces. When all
// five are on their pegs they turn together for 5.5 s ("Gear-2" looping), then the game finishes with
// the praise "25_n_1" or "25_n_2" (the patient record leaves with disease index 25).
//
// The turning starts once, even when two gears are fitted within one glide. Missing keys or pictures
// give log lines and leave the room leavable by its back button. Game thread only.
#include <string>

#include "engine/base/Geometry.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/base/DiseaseBase.h"

class P028 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P028/P028.plist";
    static constexpr int kGears = 5;
    static constexpr int kDraggedZ = 1000;
    static constexpr float kFitSeconds = 0.2f;
    static constexpr float kFallSpeed = 700.f;  // points a second
    static constexpr float kSpinSeconds = 5.0f;
    static constexpr float kSpinDegrees = 340.f;
    static constexpr float kSettleSeconds = 0.5f;
    static constexpr float kSettleDegrees = 20.f;
    static constexpr float kCleanDelay = 5.5f;

    // Gear N's collision rectangle (its own space) and axle anchor, N = 1 … 5 at index N − 1.
    static const eng::Rect kCollision[kGears];
    static const eng::Point kAxle[kGears];

    static P028* create();
    bool initP028();

    // Every child whose key holds "error" becomes a draggable gear.
    void changeToSpirteGear();
    void onSpriteGearTouchAble(eng::Node* node, void* data);
    void onSpriteGearMoving(eng::Node* node, void* data);
    void onSpriteGearTouchEnded(eng::Node* node, void* data);
    // A released gear falls to the floor (its lower edge on the layout's y 0) and bounces; from below
    // the floor line it stays.
    void gearToLand(SpriteGear* gear);
    // The seconds a gear at height y of height h takes to land; negative below the floor line.
    static float landSeconds(float y, float height) { return (y - height / 2) / kFallSpeed; }

    // This game's clean test: every "disease" child in status 3 starts the turning.
    using DiseaseBase::checkAllDiseaseClean;
    void checkAllDiseaseClean();
    // Every gear on its place about its axle, turning; the finish 5.5 s later. Runs once.
    void AllGearRotation();
    void onCleanDiseaseTimer(float dt);

    SpriteGear* getGear(int n) const;
    SpriteDisease* getPlace(int n) const;
    bool getRotationStarted() const { return m_rotationStarted; }

private:
    void onGearFitted(eng::Node* node);

    bool m_rotationStarted = false;
};
