/*
 * Empty bodies let a delegate override only the key it wants.
 */
#include "engine/input/KeyDelegate.h"

namespace eng {

void KeyDelegate::keyBackClicked() {}
void KeyDelegate::keyMenuClicked() {}

}  // namespace eng
