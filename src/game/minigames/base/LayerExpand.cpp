/*
 * Keeps a tool's two hit rectangles, filling a collision rectangle of width 0 on request and
 * flagging a supplied correct one.
 */
#include "src/game/minigames/base/LayerExpand.h"

LayerExpand* LayerExpand::create() { return eng::createAutoreleased<LayerExpand>(); }

const eng::Rect& LayerExpand::getCollisinRect() {
    if (m_collisinRect.size.width == 0) m_collisinRect = getContentRectNotTransform();
    return m_collisinRect;
}

void LayerExpand::setCorrectRect(const eng::Rect& rect) {
    m_correctRect = rect;
    m_correctFlag = true;
}
