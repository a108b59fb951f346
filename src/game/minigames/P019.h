#pragma once
// P019: the brain puzzle (disease 19, medicine room, under the x-ray). Six loose pieces lie around a
// brain outline; the child drags each onto its place. A piece that meets its own place's rectangle
// glides in and clicks; one dropped anywhere else goes back where it was taken from. Every piece in
// place starts the base's finish. Game thread only.
#include <string>

#include "engine/base/Geometry.h"
#include "src/game/minigames/base/DiseaseBase.h"

class SpirteBrain;

class P019 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P019/P019.plist";
    // Where a piece's position may go while it is dragged: x 100 … 930, y 128 … 647 (layout space).
    static constexpr float kMovableX = 100, kMovableY = 128, kMovableW = 830, kMovableH = 519;
    static constexpr int kTouchZ = 100;
    static constexpr float kPlaceSeconds = 0.3f;
    static constexpr float kReturnSeconds = 0.4f;

    static P019* create();
    bool initP019();

    // Every "error" child becomes a draggable piece with the rectangle of its place ("Rect" for "error").
    void changeToSpirteBrain();

    void onSpriteBrainTouchAble(eng::Node* node, void* data);
    void onSpriteBrainMoving(eng::Node* node, void* data);
    void onSpriteBrainTouchEnded(eng::Node* node, void* data);
    // The end of the glide into place.
    void onMoveToCurrentPlace();
    // The end of the way back: the piece's z-order as it was.
    void onSetSpriteZorder(eng::Node* node);

    // Whether the piece's own rectangle meets its place's rectangle, tested in the piece's space.
    bool fitsItsPlace(SpirteBrain* piece) const;
    // The key of a piece's place or rectangle: "error" replaced by to.
    static std::string partnerKey(const std::string& key, const char* to);
};
