#pragma once
// The tapped patient: the lobby's sprite of it and, after the tap, the routing record that the scenes
// read and write (g_clickSprite). Fields are plain values; no scene passes anything else along.
#include <string>

#include "src/game/common/GameTypes.h"
#include "src/game/disease/SpriteDisease.h"

class SpritePatient : public SpriteDisease {
public:
    // Without a picture (the lobby gives it the picture and properties of a layout node).
    static SpritePatient* create();
    static SpritePatient* create(const std::string& file);

    void setRoomType(ClickSpriteType type) { m_roomType = type; }
    ClickSpriteType getRoomType() const { return m_roomType; }
    void setModelIndex(int index) { m_modelIndex = index; }
    int getModelIndex() const { return m_modelIndex; }
    void setDiseaseIndex(int index) { m_diseaseIndex = index; }
    int getDiseaseIndex() const { return m_diseaseIndex; }
    void setModelSex(ModelSex sex) { m_modelSex = sex; }
    ModelSex getModelSex() const { return m_modelSex; }
    void setJumpType(JumpType type) { m_jumpType = type; }
    JumpType getJumpType() const { return m_jumpType; }
    void setCompleteState(CompleteState state) { m_completeState = state; }
    CompleteState getCompleteState() const { return m_completeState; }

protected:
    ZQSprite* allocateSame() const override { return new SpritePatient(); }

private:
    // Room type and model index are the creator's to set: 0 and −1 (no model) until then.
    ClickSpriteType m_roomType = static_cast<ClickSpriteType>(0);
    int m_modelIndex = -1;
    int m_diseaseIndex = -1;  // −1: no treatment chosen yet
    ModelSex m_modelSex = MODEL_SEX_BOY;
    JumpType m_jumpType = JUMP_TO_WELCOME;
    CompleteState m_completeState = COMPLETE_NONE;
};
