#pragma once
// Disease sprites: everything a mini-game treats is a toolkit sprite with a treatment status. The
// subclasses add what a few mini-games test: a bone that is set by turning it, pills and tablets with a
// colour or a target rectangle, gears and brain pieces with a target rectangle, and fleas that jitter.
// Only the bone changes toolkit behaviour; the others only hold data for their mini-games.
#include <string>

#include "engine/base/Geometry.h"
#include "src/toolkit/base/ZQSlot.h"
#include "src/toolkit/sprite/ZQSprite.h"

enum DiseaseStatus : int {
    DISEASE_STATUS_NEW = 0,       // just created, not yet part of a treatment
    DISEASE_STATUS_DIRTY = 1,     // to be treated (dirty, broken, not yet placed)
    DISEASE_STATUS_TREATING = 2,  // a tool is on it
    DISEASE_STATUS_DONE = 3,      // clean, set, placed; counted as clean
};

class SpriteDisease : public ZQSprite {
public:
    // No picture, status 0; callers load a picture into it and set the status.
    static SpriteDisease* create();

    void setDiseaseStatus(DiseaseStatus status) { m_diseaseStatus = status; }
    DiseaseStatus getDiseaseStatus() const { return m_diseaseStatus; }

protected:
    ZQSprite* allocateSame() const override { return new SpriteDisease(); }
    // A sprite of class T showing the picture (the placeholder, not loaded, when it is missing).
    template <class T>
    static T* createWithPicture(const std::string& picture) {
        T* sprite = new T();
        if (!sprite->initWithFileOrPlaceholder(picture)) {
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }

    DiseaseStatus m_diseaseStatus = DISEASE_STATUS_NEW;
};

// A broken bone, set by turning it about its anchor: a drag never moves it, it turns it by the angle the
// finger sweeps around the bone's position. The bone is set (status 3, "Bone" plays, the callback runs)
// when its rotation is within 3° of the correct one while it sits at the correct position and scale.
class SpriteBone : public SpriteDisease {
public:
    using MoveToCorrectSlot = ZQSlot<void(eng::Node* node, void* data)>;

    static SpriteBone* create();
    static SpriteBone* create(const std::string& picture);

    void setCorrectPosition(const eng::Point& position) { m_correctPosition = position; }
    const eng::Point& getCorrectPosition() const { return m_correctPosition; }
    void setCorrectRotate(float degrees) { m_correctRotate = degrees; }
    float getCorrectRotate() const { return m_correctRotate; }
    void setCorrectScale(float scale) { m_correctScale = scale; }
    float getCorrectScale() const { return m_correctScale; }
    // The current rotation (degrees, not reduced to 0–360): at set-up, the start rotation.
    void setCurrentDegree(float degrees) { m_currentRotate = degrees; }
    float getCurrentRotate() const { return m_currentRotate; }

    // The remainder of value ÷ 360 with the sign of the value (−10 stays −10).
    static float normalRotate(float degrees);
    // 360 − the direction, in degrees, of the point (parent space) seen from the bone's position.
    float getBonePointDegree(const eng::Point& point);
    // Sets the bone when it matches its correct place (see the class comment).
    void checkBoneToCurrent(eng::Node* node, void* data);

    // Called with (bone, touch) when the bone is set. The target is not retained.
    template <class T, class C>
    void setMoveBoneToCurrentCallBack(T* target, void (C::*member)(eng::Node* node, void* data)) {
        static_assert(std::is_base_of_v<eng::Ref, T>, "a callback target must be an engine object");
        m_moveToCorrectTarget = target;
        m_moveToCorrect.bind(member);
    }

    // Touch began: remember the start rotation and angle (the touch-able callback is not called).
    void doEventTouchAble(eng::Node* node, void* data) override;
    // A drag step turns the bone and always vetoes the move (the will-move-to callback is not called).
    bool doEventWillMoveTo(eng::Node* node, void* data) override;


protected:
    ZQSprite* allocateSame() const override { return new SpriteBone(); }

private:
    eng::Point touchInParentSpace(eng::Touch* touch) const;

    float m_currentRotate = 0;
    float m_startRotate = 0;
    float m_startDegree = 0;
    eng::Point m_correctPosition;
    float m_correctRotate = 0;
    float m_correctScale = 0;
    eng::Ref* m_moveToCorrectTarget = nullptr;
    MoveToCorrectSlot m_moveToCorrect;
};

// Pill colours of the mini-games that sort pills.
enum PillColor : int {
    PILL_COLOR_NONE = 0,
    PILL_COLOR_RED = 1,
    PILL_COLOR_YELLOW = 2,
    PILL_COLOR_BLUE = 3,
    PILL_COLOR_GREEN = 4,
};

class SpritePill : public SpriteDisease {
public:
    static SpritePill* create();
    static SpritePill* create(const std::string& picture);

    void setPillColor(PillColor color) { m_pillColor = color; }
    PillColor getPillColor() const { return m_pillColor; }

protected:
    ZQSprite* allocateSame() const override { return new SpritePill(); }
    PillColor m_pillColor = PILL_COLOR_NONE;
};

// A pill with the rectangle (layout space) it must be put into.
class SpriteTablet : public SpritePill {
public:
    static SpriteTablet* create();

    void setCorrectRect(const eng::Rect& rect) { m_correctRect = rect; }
    const eng::Rect& getCorrectRect() const { return m_correctRect; }


protected:
    ZQSprite* allocateSame() const override { return new SpriteTablet(); }

private:
    eng::Rect m_correctRect;
};

class SpriteGear : public SpriteDisease {
public:
    static SpriteGear* create();

    void setCorrectRect(const eng::Rect& rect) { m_correctRect = rect; }
    const eng::Rect& getCorrectRect() const { return m_correctRect; }
    void setCollisinRect(const eng::Rect& rect) { m_collisinRect = rect; }
    const eng::Rect& getCollisinRect() const { return m_collisinRect; }


protected:
    ZQSprite* allocateSame() const override { return new SpriteGear(); }

private:
    eng::Rect m_correctRect;
    eng::Rect m_collisinRect;
};

// A flea that shakes in place on the skin.
class SpriteFlea : public SpriteDisease {
public:
    static SpriteFlea* create();

    // Starts the jitter: four relative moves that sum to zero, repeated forever. Each flea draws its
    // own steps and pace once.
    void setFleaRun();

protected:
    ZQSprite* allocateSame() const override { return new SpriteFlea(); }
};

// A piece of the brain puzzle with the rectangle (layout space) it belongs in.
class SpirteBrain : public SpriteDisease {
public:
    static SpirteBrain* create();

    void setCorrectRect(const eng::Rect& rect) { m_correctRect = rect; }
    const eng::Rect& getCorrectRect() const { return m_correctRect; }


protected:
    ZQSprite* allocateSame() const override { return new SpirteBrain(); }

private:
    eng::Rect m_correctRect;
};
