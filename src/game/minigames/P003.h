#pragma once
// P003: splinters (disease 3, surgery room). The child drags the layout's pliers over a splinter, which
// they grab; the nurse's hand reaches in from the right, and the splinter dropped into it is done. The
// hand lies below the layout and never offers a tool. The last splinter handed over starts the base's
// finish with the pliers fading out. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

namespace eng {
class FiniteTimeAction;
}

class P003 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P003/";
    static constexpr const char* kReceived = "disease/P003/blizzard/002.png";
    static constexpr int kReceivedTag = 3;
    // The pliers' user tag: open, or holding a splinter.
    static constexpr float kOpen = 2;
    static constexpr float kHolding = 1;
    static constexpr float kHandSeconds = 0.28f;
    static constexpr float kHandWait = 0.2f;
    static constexpr float kPliersBackSeconds = 0.3f;
    static constexpr float kPliersFadeSeconds = 0.2f;

    static P003* create();
    bool initP003();

    // The layout's pliers ("tool") become draggable with their own callbacks.
    void initToolEvent();
    // The nurse's hand below the layout, with the splinter it shows once given one.
    void initHandAndTool();

    void onToolMoving(eng::Node* node, void* data);
    void onToolTouchEnd(eng::Node* node, void* data);
    void gotoNextSceneBefore() override;

    ZQSprite* getPliers() const { return m_pliers; }
    SpriteDisease* getCurrentSplinter() const { return m_current.get(); }

private:
    // The pliers' probe in world space.
    eng::Point probe() const;
    // Moves the hand, stopping any move still running.
    void moveHand(eng::FiniteTimeAction* move);
    void sendHandBack(float delay);

    ZQSprite* m_pliers = nullptr;  // a layout child
    eng::RefPtr<SpriteDisease> m_current;
};
