/*
 * Shows a texture as a framed photo on a window-wide layer and works out the whole layout afresh
 * at each show. init makes the frame and an empty photo sprite and leaves the layer hidden;
 * buttons are added after it, and entering the scene records which row buttons were visible. show
 * sizes frame, photo, close button and row from the window and the texture, then goes through the
 * flash or straight to setControlVisibleEnabled, the one switch for frame, photo and buttons. hide
 * turns that switch off, and clicks reach the owner through onButtonClick.
 */
#include "src/ui/YRSnapshotLayer.h"

#include <string>

#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr const char* kTag = "ZQUtils";

// Window points (the game's window is its visible area).
eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }
eng::Size visibleSize() { return eng::Director::getInstance()->getVisibleSize(); }

// The number is stored in the pointer itself: nothing is allocated, and the datum must never be
// dereferenced.
void* visibilityDatum(intptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace

YRSnapshotLayer* YRSnapshotLayer::create() {
    auto* layer = new YRSnapshotLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool YRSnapshotLayer::init() {
    m_handlerTarget = nullptr;
    m_handler.clear();
    m_flash.reset();
    m_closeButton.reset();
    if (!ZQLayer::init()) return false;

    const eng::Size window = windowSize();
    clickAble = true;
    noClickMoveEffect();
    swallowTouches = true;
    touchPriority = kTouchPriority;
    // The touch area is the whole window, so that touches beside the photo are taken as well.
    setCustomizeTouchRect(eng::Rect(0, 0, window.width, window.height), false);
    setVisible(false);
    setEnabled(false, true);

    m_frame = eng::Sprite::create(kFramePicture);
    if (!m_frame) {
        eng::log(kTag, "%s: %s", "YRSnapshotLayer", "no frame picture snapshotBg.png: the photo is shown unframed");
        // An empty sprite stands in because show and setControlVisibleEnabled use m_frame without
        // a null check.
        m_frame = eng::Sprite::create();
    }
    addChild(m_frame.get());
    const eng::Size frameSize = m_frame->getContentSize();
    const eng::Size visible = visibleSize();
    // A frame 320 wide in a visible width of 640 gives 2. A frame without size gets 1, which
    // avoids a division by zero.
    m_scaleToWidth = frameSize.width > 0 ? visible.width / frameSize.width : 1;
    m_scaleToHeight = frameSize.height > 0 ? visible.height / frameSize.height : 1;

    m_photo = eng::Sprite::create();
    addChild(m_photo.get());
    return true;
}

void YRSnapshotLayer::onEnter() {
    ZQLayer::onEnter();
    for (const auto& button : m_buttons) {
        // Only an unset datum is filled. On a later entry the buttons may be hidden because the
        // layer was closed, and recording that would keep them hidden for good.
        if (reinterpret_cast<intptr_t>(button->getUserData2()) != kVisibilityUnknown) continue;
        button->setUserData2(visibilityDatum(button->isVisible() ? kVisibleAtEntry : kHiddenAtEntry));
    }
}

ZQSprite* YRSnapshotLayer::addButton(const char* file, int tag, float scale, float x, float y,
                                     const char* selectedSuffixA, const char* selectedSuffixB, int priority) {
    ZQSprite* button = ZQSprite::create(file ? file : "");
    button->setTag(tag);
    button->setScale(scale);
    button->setSelectedSpriteSuffix(selectedSuffixA, selectedSuffixB ? selectedSuffixB : "", false);
    button->touchPriority = priority;
    button->swallowTouches = true;
    button->setOnClick(this, &YRSnapshotLayer::onButtonClick);
    // The selected picture is the feedback then.
    if (selectedSuffixA && selectedSuffixB) button->noClickMoveEffect();
    button->setEnabled(false, true);
    if (tag == kCloseButtonTag) {
        // A second button with the close tag replaces the first, which must leave the layer before
        // its reference is overwritten.
        if (m_closeButton) removeChild(m_closeButton.get(), true);
        m_closeButton = button;
    } else {
        m_buttons.emplace_back(button);
    }
    // This position lasts only until the next show, which places the close button and the row
    // itself.
    if (x != 0 || y != 0) button->setPosition(x, y);
    addChild(button);
    return button;
}

bool YRSnapshotLayer::isHiddenAtEntry(const ZQSprite* button) const {
    // A datum still at 0 counts as not hidden, so such a button appears with the others.
    return reinterpret_cast<intptr_t>(button->getUserData2()) == kHiddenAtEntry;
}

// Leaves the layer's own visibility alone; show and hide set that. Enabling follows the argument
// for every button, while visibility also respects the state at entry.
void YRSnapshotLayer::setControlVisibleEnabled(bool on) {
    setEnabled(on, true);
    if (m_closeButton) {
        m_closeButton->setEnabled(on, true);
        m_closeButton->setVisible(on);
    }
    for (const auto& button : m_buttons) {
        button->setEnabled(on, true);
        button->setVisible(on && !isHiddenAtEntry(button.get()));
    }
    m_frame->setVisible(on);
    m_photo->setVisible(on);
}

void YRSnapshotLayer::show(eng::Texture2D* texture, bool withFlash) {
    // Both sizes are divisors below, so an empty texture is refused here. A photo already on show
    // stays as it is.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        eng::log(kTag, "%s: %s", "YRSnapshotLayer::show", "no picture to show");
        return;
    }
    // Laid out afresh at scale 1: a photo after one that had to shrink the layer is not shrunk.
    setScale(1);
    m_photo->initWithTexture(texture);
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const eng::Size window = windowSize(), visible = visibleSize();
    const bool portrait = window.height > window.width;

    // The frame takes the photo's shape, 15 points shorter (portrait) or 20 narrower (landscape). A
    // missing frame picture is laid out as if it were the photo's size.
    const eng::Size frameSize = m_frame->getContentSize();
    // Without a frame picture the sprite keeps scale 1, but B is still computed from the photo's
    // size, so the rest of the layout has a rectangle to work from.
    const bool framed = frameSize.width > 0 && frameSize.height > 0;
    const float bw = framed ? frameSize.width : tw, bh = framed ? frameSize.height : th;
    float fsx, fsy;
    if (portrait) {
        fsx = m_scaleToWidth;
        // For a 320×480 frame, a visible width of 640 and a 640×960 photo: (320 × 2 × 960 / 640 −
        // 15) / 480 = 1.96875, so the frame covers 640×945.
        fsy = (bw * m_scaleToWidth * th / tw - 15) / bh;
    } else {
        fsy = m_scaleToHeight;
        fsx = (bh * m_scaleToHeight * tw / th - 20) / bw;
    }
    const eng::Point centre(window.width * 0.5f, window.height * 0.5f);
    m_frame->setScaleX(framed ? fsx : 1);
    m_frame->setScaleY(framed ? fsy : 1);
    m_frame->setPosition(centre);
    const eng::Rect B(centre.x - bw * fsx * 0.5f, centre.y - bh * fsy * 0.5f, bw * fsx, bh * fsy);

    if (m_closeButton) {
        if (portrait) {
            // Anchored by its top right corner, the button sits flush with the frame's top. In
            // landscape its centre is placed instead, with offsets that grow with the frame's
            // scale.
            m_closeButton->setAnchorPoint(eng::Point(1, 1));
            m_closeButton->setPosition(B.getMaxX() - 5, B.getMaxY());
        } else {
            m_closeButton->setAnchorPoint(eng::Point(0.5f, 0.5f));
            m_closeButton->setPosition(B.getMaxX() - 66 * fsx, B.getMaxY() - 42 * fsy);
        }
    }

    const float s = portrait ? visible.width / tw * 0.8f : visible.height / th * 0.775f;
    const float pw = tw * s, ph = th * s;
    m_photo->setScale(s);
    m_photo->setAnchorPoint(eng::Point(0.5f, 1));
    // The anchor is the photo's top centre, so this is its top edge. In portrait, a frame 640 wide
    // at scale 2 and a photo 512 wide leave (640 − 32 − 512) / 2 = 48 points above it. In
    // landscape 40% of the spare height goes above and 60% below, where the buttons are.
    const float photoTop = portrait ? B.getMaxY() - (B.size.width - 16 * fsx - pw) * 0.5f
                                    : B.getMaxY() - (B.size.height - ph) * 0.4f;
    m_photo->setPosition(window.width * 0.5f, photoTop);
    const eng::Rect P(window.width * 0.5f - pw * 0.5f, photoTop - ph, pw, ph);

    // The row runs midway between the photo's bottom and a line 34 points above the frame's bottom.
    const float rowY = P.getMinY() - (P.getMinY() - (B.getMinY() + 34 * fsy)) * 0.5f;
    if (m_buttons.size() == 1) {
        ZQSprite* button = m_buttons.front().get();
        // A lone button is not centred: its right edge ends 20 points inside the photo's right
        // edge.
        button->setPosition(P.getMaxX() - button->getContentScaleSize().width * 0.5f - 20, rowY);
    } else if (!m_buttons.empty()) {
        float widths = 0;
        for (const auto& button : m_buttons) widths += button->getContentScaleSize().width;
        // n buttons share n + 1 equal gaps across the photo's width. Three buttons of 100 under a
        // photo of 512 get gaps of 53, with centres at 103, 256 and 409 from its left edge.
        // Buttons hidden at entry still take their place, and buttons wider in sum than the photo
        // give a negative gap and overlap.
        const float gap = (P.size.width - widths) / static_cast<float>(m_buttons.size() + 1);
        float x = B.getMinX() + (B.size.width - P.size.width) * 0.5f;
        for (const auto& button : m_buttons) {
            const float w = button->getContentScaleSize().width;
            x += gap + w * 0.5f;
            button->setPosition(x, rowY);
            x += w * 0.5f;
        }
    }

    // The layer is only ever shrunk, and its children shrink with it: a frame 1200 wide in a
    // visible width of 960 gives 0.8.
    if (B.size.width > visible.width) {
        setScale(visible.width / B.size.width);
    } else if (B.size.height > visible.height) {
        setScale(visible.height / B.size.height);
    }

    setVisible(true);
    if (withFlash) {
        playCameraEffect();
    } else {
        setControlVisibleEnabled(true);
    }
}

void YRSnapshotLayer::snapShow(const char* file, bool withFlash) {
    // A failed capture that comes back null is caught by show, which leaves the layer as it was.
    show(ZQUtils::captureScreenFromFile(file), withFlash);
}

void YRSnapshotLayer::snapShow(eng::Node* node, const eng::Rect& rect, bool withFlash, bool scaleToScreen) {
    show(ZQUtils::captureScreen(node, rect, scaleToScreen), withFlash);
}

void YRSnapshotLayer::snapShow(eng::Node* node, bool withFlash, bool scaleToScreen) {
    snapShow(node, eng::Rect(0, 0, 0, 0), withFlash, scaleToScreen);
}

void YRSnapshotLayer::playCameraEffect() {
    // The flash sprite is made at first use and kept for later photos. Without its picture the
    // controls must come on here, since no action will do it.
    if (!m_flash) {
        m_flash = eng::Sprite::create(kFlashPicture);
        if (!m_flash) {
            eng::log(kTag, "%s: %s", "YRSnapshotLayer", "no flash picture snapshotEffect.png: shown without the flash");
            setControlVisibleEnabled(true);
            return;
        }
        const eng::Size window = windowSize();
        m_flash->setPosition(window.width * 0.5f, window.height * 0.5f - getPositionY());
        m_flash->setScale(5.0f);
        addChild(m_flash.get(), kFlashZOrder);
    }
    setControlVisibleEnabled(false);
    // Stopping an earlier run also drops its pending callback, which would otherwise bring the
    // controls back in the middle of this flash.
    m_flash->stopAllActions();
    // The previous run left the sprite faded out and hidden, so both are undone before it plays
    // again.
    m_flash->setVisible(true);
    m_flash->setOpacity(255);
    m_flash->runAction(eng::Sequence::create(eng::FadeOut::create(0.25f), eng::Hide::create(),
                                             eng::DelayTime::create(0.3f),
                                             eng::CallFunc::create(this, &YRSnapshotLayer::onCameraEffectEnded)));
}

void YRSnapshotLayer::onCameraEffectEnded() { setControlVisibleEnabled(true); }

void YRSnapshotLayer::hide(bool notify) {
    setVisible(false);
    // A flash still running would bring the controls back after the layer was closed.
    if (m_flash) {
        m_flash->stopAllActions();
        m_flash->setVisible(false);
    }
    setControlVisibleEnabled(false);
    // The handler receives the close button as if it had been clicked; without a close button
    // nothing is reported.
    if (notify && m_closeButton) callHandler(m_closeButton.get());
}

void YRSnapshotLayer::callHandler(eng::Node* button) {
    if (!m_handlerTarget || !m_handler.isSet()) return;
    if (!m_handler.call(m_handlerTarget, button))
        eng::log(kTag, "%s: %s", "YRSnapshotLayer", "the click handler belongs to another class: not called");
}

void YRSnapshotLayer::onButtonClick(eng::Node* node, void*) {
    if (!node) return;
    // Kept alive through the handler, which may remove the layer.
    eng::RefPtr<eng::Node> keep = node;
    eng::RefPtr<eng::Node> self = this;
    // Hides without notifying, because the call below already reports the click and the handler
    // would hear it twice. Other buttons leave the layer open, and closing it is up to the owner.
    if (node->getTag() == kCloseButtonTag) hide(false);
    callHandler(node);
}
