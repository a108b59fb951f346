/*
 * Supplies do-nothing defaults, so a subclass overrides only the phases it needs. The default
 * onTouchBegan answers false, so a targeted delegate that keeps it claims no touch.
 */
#include "engine/input/TouchDelegate.h"

namespace eng {

bool TargetedTouchDelegate::onTouchBegan(Touch*, Event*) { return false; }
void TargetedTouchDelegate::onTouchMoved(Touch*, Event*) {}
void TargetedTouchDelegate::onTouchEnded(Touch*, Event*) {}
void TargetedTouchDelegate::onTouchCancelled(Touch*, Event*) {}

void StandardTouchDelegate::onTouchesBegan(const TouchSet&, Event*) {}
void StandardTouchDelegate::onTouchesMoved(const TouchSet&, Event*) {}
void StandardTouchDelegate::onTouchesEnded(const TouchSet&, Event*) {}
void StandardTouchDelegate::onTouchesCancelled(const TouchSet&, Event*) {}

}  // namespace eng
