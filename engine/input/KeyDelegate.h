#pragma once
// The device's back and menu keys. Both handlers default to doing nothing.

namespace eng {

class KeyDelegate {
public:
    virtual ~KeyDelegate() = default;

    virtual void keyBackClicked();
    virtual void keyMenuClicked();
};

}  // namespace eng
