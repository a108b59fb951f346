#pragma once
// The demo's input layer: it listens for the device's back and menu keys and for two-finger moves
// (the Ctrl-drag of the desktop, a pinch on a phone), logs each under the tag "demo" and shows what
// happened in its status label. Keys and touches are registered while the layer is on stage.
#include <set>
#include <string>

#include "engine/input/KeyDelegate.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Layer.h"

namespace eng {
class LabelTTF;
}  // namespace eng

namespace eng::demo {

class DemoLayer : public Layer, public KeyDelegate, public StandardTouchDelegate {
public:
    // Behind the menus' targeted delegates; nothing else in the demo takes standard touches.
    static constexpr int kTouchPriority = 0;

    static DemoLayer* create();
    bool init() override;

    // The label that says what the last input did (a child of this layer), or null.
    void setStatusLabel(LabelTTF* label) { m_status = label; }
    void showStatus(const std::string& text);

    void onEnter() override;
    void onExit() override;

    void keyBackClicked() override;
    void keyMenuClicked() override;

    void onTouchesBegan(const TouchSet& touches, Event* event) override;
    void onTouchesMoved(const TouchSet& touches, Event* event) override;
    void onTouchesEnded(const TouchSet& touches, Event* event) override;
    void onTouchesCancelled(const TouchSet& touches, Event* event) override;

private:
    void lift(const TouchSet& touches);

    LabelTTF* m_status = nullptr;  // a child: the layer holds it through its child list
    std::set<int> m_down;          // ids of the touches that reached this layer and are still down
    bool m_pairReported = false;   // one line per two-finger gesture, not one a frame
    bool m_registered = false;
};

}  // namespace eng::demo
