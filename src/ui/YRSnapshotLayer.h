#pragma once
// YRSnapshotLayer: a just-taken picture of the game shown as a framed photo over the scene, with a
// camera flash, a close button and a row of buttons under the photo. It only lays out and reports:
// the owner takes the picture (or lets snapShow take it), plays the camera sound and acts on the
// buttons through its click handler.
//
// The layer takes every touch on the window while it is shown and enabled (priority −127,
// swallowing); the owner gives its buttons a lower priority (−128) so that they come first. Hidden
// and disabled until shown; the close button (tag 3104) hides it again.
//
// Each listed button remembers in its second user datum whether it was visible when the layer
// entered the scene (1 visible, 2 hidden, 0 not yet known): a button hidden then stays hidden.
//
// Game thread only.
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "src/toolkit/base/ZQSlot.h"
#include "src/toolkit/layer/ZQLayer.h"

namespace eng {
class Node;
class Sprite;
class Texture2D;
}  // namespace eng

class ZQSprite;

class YRSnapshotLayer : public ZQLayer {
public:
    static constexpr int kCloseButtonTag = 3104;
    static constexpr int kTouchPriority = -127;
    static constexpr int kFlashZOrder = 10010;
    static constexpr const char* kFramePicture = "snapshotBg.png";
    static constexpr const char* kFlashPicture = "snapshotEffect.png";
    // What the second user datum of a listed button holds.
    static constexpr intptr_t kVisibilityUnknown = 0;
    static constexpr intptr_t kVisibleAtEntry = 1;
    static constexpr intptr_t kHiddenAtEntry = 2;

    static YRSnapshotLayer* create();
    bool init() override;

    // The owner's handler; it gets the clicked button (the close button included).
    template <class C>
    void setOnButtonClick(C* target, void (C::*member)(eng::Node*)) {
        m_handlerTarget = target;
        m_handler.bind(member);
    }

    // A new button from file, tagged and scaled, given the selected suffixes (when both are given the
    // selected picture is the only press feedback), the touch priority and swallowing, disabled; tag
    // 3104 makes it the close button, any other tag appends it to the row. Placed at (x, y) unless
    // both are 0 (then show places it).
    ZQSprite* addButton(const char* file, int tag, float scale, float x, float y, const char* selectedSuffixA,
                        const char* selectedSuffixB, int touchPriority);

    // Lays the photo out on its frame for the window's orientation and shows it, with the flash or
    // with the buttons enabled at once. A null texture logs and shows nothing.
    void show(eng::Texture2D* texture, bool withFlash);
    void snapShow(const char* file, bool withFlash);
    void snapShow(eng::Node* node, const eng::Rect& rect, bool withFlash, bool scaleToScreen);
    void snapShow(eng::Node* node, bool withFlash, bool scaleToScreen);
    // Hides the layer; with notify the handler hears of the close button.
    void hide(bool notify);

    void onButtonClick(eng::Node* node, void* data);
    // The flash: controls hidden and disabled until it has faded (0.25 s) and 0.3 s more.
    void playCameraEffect();
    void onCameraEffectEnded();
    void setControlVisibleEnabled(bool enabled);

    // The frame's scale across a portrait window and down a landscape one (visible size ÷ frame size).
    void setScaleToWidth(float scale) { m_scaleToWidth = scale; }
    void setScaleToHeight(float scale) { m_scaleToHeight = scale; }
    float getScaleToWidth() const { return m_scaleToWidth; }
    float getScaleToHeight() const { return m_scaleToHeight; }

    eng::Sprite* getPhoto() const { return m_photo.get(); }
    eng::Sprite* getFrame() const { return m_frame.get(); }
    // Null until the first flash.
    eng::Sprite* getFlash() const { return m_flash.get(); }
    ZQSprite* getCloseButton() const { return m_closeButton.get(); }
    const std::vector<eng::RefPtr<ZQSprite>>& getButtons() const { return m_buttons; }

    void onEnter() override;

private:
    bool isHiddenAtEntry(const ZQSprite* button) const;
    void callHandler(eng::Node* button);

    float m_scaleToWidth = 1;
    float m_scaleToHeight = 1;
    eng::RefPtr<eng::Sprite> m_photo;
    eng::RefPtr<eng::Sprite> m_flash;
    eng::RefPtr<eng::Sprite> m_frame;
    eng::RefPtr<ZQSprite> m_closeButton;
    std::vector<eng::RefPtr<ZQSprite>> m_buttons;
    eng::Ref* m_handlerTarget = nullptr;  // the owner, not retained (it owns the layer)
    ZQSlot<void(eng::Node*)> m_handler;
};
