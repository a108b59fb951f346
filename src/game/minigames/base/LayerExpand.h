#pragma once
// LayerExpand: a tool of a treatment mini-game, a toolkit layer with a disease status of its own (used
// by plate tools), a collision rectangle in its own space and an optional "correct" rectangle in the
// layout document's space that narrows where a hit counts.
#include "engine/base/Geometry.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layer/ZQLayer.h"

class LayerExpand : public ZQLayer {
public:
    // Tag of the picture sprite the hand's picture loaders put into a tool.
    static constexpr int kPictureTag = 10;

    static LayerExpand* create();

    bool getCorrectFlag() const { return m_correctFlag; }

    void setDiseaseStatus(DiseaseStatus status) { m_diseaseStatus = status; }
    DiseaseStatus getDiseaseStatus() const { return m_diseaseStatus; }

    void setCollisinRect(const eng::Rect& rect) { m_collisinRect = rect; }
    // A rectangle of width 0 is first replaced by the tool's untransformed content rectangle.
    const eng::Rect& getCollisinRect();

    // Stores the rectangle and sets the correct flag.
    void setCorrectRect(const eng::Rect& rect);
    const eng::Rect& getCorrectRect() const { return m_correctRect; }

protected:
    ZQLayer* allocateSame() const override { return new LayerExpand(); }

private:
    bool m_correctFlag = false;
    DiseaseStatus m_diseaseStatus = DISEASE_STATUS_NEW;
    eng::Rect m_collisinRect;
    eng::Rect m_correctRect;
};
