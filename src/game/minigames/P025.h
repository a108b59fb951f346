#pragma once
// P025: tablets sorted by colour (disease 25, room 4). A tray holds a blue, a red, a yellow and a green
// bowl; eight tablets lie below it. Dragged over the bowl of its colour a tablet drops into it and
// slides down; let go anywhere else it goes back to where it was picked up. The last tablet in its
// bowl finishes the game (praise "25_n_1" or "25_n_2"). No tool hand, no opening voice.
//
// A sorted tablet counts as sorted from the moment it meets its bowl, not only after its slide: a
// finger lifted during the slide must not send it back. Missing keys or pictures give log lines and
// leave the room leavable by its back button. Game thread only.
#include <string>

#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/base/DiseaseBase.h"

class P025 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P025/P025.plist";
    static constexpr int kDraggedZ = 100;
    static constexpr int kSortedZ = 0;
    static constexpr float kSlideSeconds = 0.8f;
    static constexpr float kSlideDrop = 100.f;
    static constexpr float kBackSeconds = 0.2f;

    static P025* create();
    bool initP025();

    // No opening voice.
    void onBeginIntoScene() override;

    // Every child whose key holds a colour word (tested blue, red, yellow, green) becomes a tablet.
    void changeSpriteTablet();
    // The child under key replaced by a draggable tablet of that colour whose correct rectangle is the
    // layout's rectangle rectKey; null (with a log line) when there is no such child.
    SpriteTablet* spriteColor(const std::string& key, PillColor color, const std::string& rectKey);

    void onSpriteTabletTouchAble(eng::Node* node, void* data);
    void onSpriteTabletMoving(eng::Node* node, void* data);
    void onSpriteTabletTouchEnded(eng::Node* node, void* data);
    // The slide into the bowl has ended.
    void onMovePillCurrent(eng::Node* node);

    // The tablet under a layout key, else null.
    SpriteTablet* getTablet(const std::string& key) const;
};
