#pragma once
// LayerMoving: the lobby layer. A toolkit layer that also remembers where it last came to rest, so the
// lobby can tell a settle that changed floors from one that went back to the same floor.
#include "engine/base/Geometry.h"
#include "src/toolkit/layer/ZQLayer.h"

class LayerMoving : public ZQLayer {
public:
    static LayerMoving* create();

    const eng::Point& getSavedLastPosition() const { return m_lastPosition; }
    void setSavedLastPosition(const eng::Point& position) { m_lastPosition = position; }
    void saveCurrentLastPosition() { m_lastPosition = getPosition(); }

protected:
    ZQLayer* allocateSame() const override { return new LayerMoving(); }

private:
    eng::Point m_lastPosition;
};
