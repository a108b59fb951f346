#pragma once
// YRForParent: the parents' gate. A modal dialog shows a number N (2, 3 or 4) and a bird; only a player
// who taps the bird exactly N times, each tap within 2.0 s of the one before, gets through: 1.5 s after
// the Nth tap the caller is called back with the tag and text it gave and the gate is gone. The close
// button, an extra tap or a pause of 2.0 s close the gate without calling back. Opening and passing are
// sent as analytics events (bridge action 43, "parentControl,show" and "parentControl,passed").
//
// One gate at a time: the static show does nothing while a gate is open. A gate that closes, passes or
// leaves the scene while open (its scene replaced) lets the next one open; a closed gate still fading
// out never clears the flag of a newer gate.
//
// Closing stops the gate's own actions, so a pass pending after the Nth tap dies with the close: no
// callback and no "passed".
//
// Touches: the close button and the bird at the touch priority − 1, the dialog and the panel at the
// touch priority (0 means −200000), so a tap on or beside the panel reaches nothing below it.
//
// A layout that does not load or lacks "btnClose", "bird" or "num" gives no gate (a log line) and
// leaves the one-gate flag as it was. Game thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/scene/Layer.h"

class YRModalDialog;
class ZQSpritePList;
class ZQSpriteAni;

class YRForParent : public eng::Layer {
public:
    static constexpr const char* kLayoutFile = "forParent/dialog.plist";
    static constexpr const char* kBirdSoundFile = "sound/forParentBird.mp3";
    static constexpr const char* kBirdSoundKey = "forParentBird";
    static constexpr int kDefaultTouchPriority = -200000;
    static constexpr int kAnalyticsAction = 43;
    static constexpr int kCloseTag = 1;
    static constexpr int kBirdTag = 2;
    static constexpr float kPassDelay = 1.5f;
    static constexpr float kTimeout = 2.0f;
    static constexpr float kRemoveDelay = 1.0f;

    using PassCallback = std::function<void(int tag, const std::string& text)>;
    template <class C>
    using Member = void (C::*)(int tag, const std::string& text);

    // Opens a gate on parent at zOrder; the parent is the target of member. The gate shown, or null when
    // one is open already or the layout does not build.
    template <class C>
    static YRForParent* show(C* parent, int zOrder, Member<std::type_identity_t<C>> member, int tag,
                             const std::string& text, int touchPriority = 0) {
        PassCallback callback;
        if (parent && member) callback = [parent, member](int t, const std::string& s) { (parent->*member)(t, s); };
        return showWith(parent, zOrder, std::move(callback), tag, text, touchPriority);
    }
    static YRForParent* showWith(eng::Node* parent, int zOrder, PassCallback callback, int tag,
                                 const std::string& text, int touchPriority = 0);

    // −1 before the first gate of the process, 1 while one is open, 0 after one closed.
    static int getIsShowing() { return s_isShowing; }
    // The next gate asks for n taps (2 … 4) instead of drawing a number, and neither reseeds nor draws
    // random numbers; for developer routes and tests. 0 forgets a forced count.
    static void forceNextTapCount(int n);
    // Back to the state at the start of a run (tests).
    static void resetForTests();

    ~YRForParent() override;

    using eng::Layer::init;
    bool init(eng::Node* parent, PassCallback callback, int tag, const std::string& text, int touchPriority);
    void show();
    void onButtonClick(eng::Node* node, void* data);
    void closeMe();
    void passedAndCloseMe();

    int getRequiredTaps() const { return m_requiredTaps; }
    int getTaps() const { return m_taps; }
    int getTouchPriority() const { return m_touchPriority; }
    bool isClosed() const { return m_closed; }
    ZQSpritePList* getLayout() const { return m_layout; }
    ZQSpriteAni* getBird() const { return m_bird; }
    YRModalDialog* getDialog() const { return m_dialog; }

    // Leaving the scene while open frees the one-gate flag.
    void onExit() override;

private:
    // Frees the one-gate flag when this gate holds it.
    void releaseFlag();

    static inline int s_isShowing = -1;
    static inline YRForParent* s_openGate = nullptr;
    static inline int s_forcedTaps = 0;

    eng::Node* m_target = nullptr;  // the parent: it holds the gate
    PassCallback m_callback;
    int m_tag = 0;
    std::string m_text;
    int m_touchPriority = kDefaultTouchPriority;
    YRModalDialog* m_dialog = nullptr;  // a child
    ZQSpritePList* m_layout = nullptr;  // a child of the dialog
    ZQSpriteAni* m_bird = nullptr;      // in the layout's "bird" slot
    int m_requiredTaps = 2;
    int m_taps = 0;
    uint32_t m_birdSound = 0xFFFFFFFFu;
    bool m_closed = false;
};
