#pragma once
// Particle effects, described by a property list in the usual particle-designer form or built in code.
//
// Emission: while active, emissionRate particles a second are born (maxParticles / particleLifespan
// for a description) until maxParticles live at once; a finite duration stops emission after that
// many seconds (−1 emits for ever). stopSystem() stops emitting and lets the live particles die;
// resetSystem() removes them and starts emitting afresh.
//
// Where particles live (positionType):
//   Free     — in world space: once born they stay where they were when the emitter moves on;
//   Relative — in the parent's space: they follow the parent, not the emitter;
//   Grouped  — in the node's own space: they move, turn and scale with the emitter.
// Each particle is born at the anchor point (plus sourcePosition and its variance), so changing the
// content size never moves the emitter. Direction, gravity and the particle's quad are taken in the
// emitter's axes at the moment of birth, so a rotated emitter turns the whole effect.
//
// Angles of emission are in degrees counter-clockwise from +x (90 is up); particle spin
// (rotationStart/End) is in degrees clockwise like every node rotation.
//
// The per-frame update is scheduled when the system is made: it runs while the node is on stage,
// pauses while it is off stage, and a removal with clean-up stops it (resetSystem schedules it again).
// All particles are drawn as one batch of quads through the renderer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class Image;
class Texture2D;
class ValueMap;

class ParticleSystem : public Node {
public:
    enum class EmitterMode { Gravity = 0, Radius = 1 };
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    static constexpr float kDurationInfinity = -1.0f;
    // As finishParticleSize: every particle keeps its start size.
    static constexpr float kStartSizeEqualToEndSize = -1.0f;
    // As minRadius: every particle keeps its start radius.
    static constexpr float kStartRadiusEqualToEndRadius = -1.0f;
    // One renderer batch; a description asking for more is refused.
    static constexpr unsigned kMaxParticles = static_cast<unsigned>(Renderer::kMaxQuadsPerBatch);

    // From a description file (through FileUtils); the texture name is taken relative to its folder.
    // Null, with a log line, when the file is missing or the description is malformed.
    static ParticleSystem* create(const std::string& plistFile);
    // From a description already read; folder ("particles/") is where a texture name is looked up first.
    static ParticleSystem* createWithDictionary(const ValueMap& description, const std::string& folder = "");
    // An empty gravity-mode system for code to fill in: nothing is emitted until rates and sizes are set.
    static ParticleSystem* createWithTotalParticles(unsigned count);

    // Decodes an embedded texture: base64 of a gzip or zlib stream holding a PNG or JPEG (plain base64
    // of the picture is accepted too). Autoreleased, or null with a log line.
    static Image* imageFromEmbeddedData(std::string_view base64);

    ParticleSystem();
    ~ParticleSystem() override;

    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const ValueMap& description, const std::string& folder);
    bool initWithTotalParticles(unsigned count);

    // --- emission ------------------------------------------------------------------------------
    void resetSystem();
    void stopSystem();
    // Still emitting (not stopped, duration not over).
    bool isActive() const { return m_active; }
    bool isFull() const { return m_particles.size() >= m_totalParticles; }
    unsigned getParticleCount() const { return static_cast<unsigned>(m_particles.size()); }
    // Centres of the live particles in world coordinates (headless expectations, tests).
    std::vector<Point> getParticlePositions() const;
    // Removes the node from its parent (with clean-up) once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool autoRemove) { m_autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }

    void update(float dt) override;
    void draw() override;

    // --- properties (all editable while the system runs) -------------------------------------
    unsigned getTotalParticles() const { return m_totalParticles; }
    // 1 … kMaxParticles (refused otherwise); particles beyond a smaller total are dropped.
    bool setTotalParticles(unsigned count);
    float getEmissionRate() const { return m_emissionRate; }
    void setEmissionRate(float perSecond);
    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }
    float getElapsed() const { return m_elapsed; }

    EmitterMode getEmitterMode() const { return m_emitterMode; }
    void setEmitterMode(EmitterMode mode) { m_emitterMode = mode; }
    PositionType getPositionType() const { return m_positionType; }
    void setPositionType(PositionType type) { m_positionType = type; }

    float getLife() const { return m_life; }
    void setLife(float seconds) { m_life = seconds; }
    float getLifeVar() const { return m_lifeVar; }
    void setLifeVar(float seconds) { m_lifeVar = seconds; }
    float getAngle() const { return m_angle; }
    void setAngle(float degrees) { m_angle = degrees; }
    float getAngleVar() const { return m_angleVar; }
    void setAngleVar(float degrees) { m_angleVar = degrees; }

    // Offset of the birth point from the anchor point, and its variance.
    const Point& getSourcePosition() const { return m_sourcePosition; }
    void setSourcePosition(const Point& offset) { m_sourcePosition = offset; }
    const Point& getPosVar() const { return m_posVar; }
    void setPosVar(const Point& variance) { m_posVar = variance; }

    // Gravity mode.
    const Point& getGravity() const { return m_gravity; }
    void setGravity(const Point& gravity) { m_gravity = gravity; }
    float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    float getSpeedVar() const { return m_speedVar; }
    void setSpeedVar(float speed) { m_speedVar = speed; }
    float getRadialAccel() const { return m_radialAccel; }
    void setRadialAccel(float accel) { m_radialAccel = accel; }
    float getRadialAccelVar() const { return m_radialAccelVar; }
    void setRadialAccelVar(float accel) { m_radialAccelVar = accel; }
    float getTangentialAccel() const { return m_tangentialAccel; }
    void setTangentialAccel(float accel) { m_tangentialAccel = accel; }
    float getTangentialAccelVar() const { return m_tangentialAccelVar; }
    void setTangentialAccelVar(float accel) { m_tangentialAccelVar = accel; }
    // Particles turn to face their direction of travel (their spin is then ignored).
    bool getRotationIsDir() const { return m_rotationIsDir; }
    void setRotationIsDir(bool rotationIsDir) { m_rotationIsDir = rotationIsDir; }

    // Radius mode: particles circle the birth point, the radius going from start to end over their life.
    float getStartRadius() const { return m_startRadius; }
    void setStartRadius(float radius) { m_startRadius = radius; }
    float getStartRadiusVar() const { return m_startRadiusVar; }
    void setStartRadiusVar(float radius) { m_startRadiusVar = radius; }
    float getEndRadius() const { return m_endRadius; }
    void setEndRadius(float radius) { m_endRadius = radius; }
    float getEndRadiusVar() const { return m_endRadiusVar; }
    void setEndRadiusVar(float radius) { m_endRadiusVar = radius; }
    // Degrees a second, counter-clockwise.
    float getRotatePerSecond() const { return m_rotatePerSecond; }
    void setRotatePerSecond(float degrees) { m_rotatePerSecond = degrees; }
    float getRotatePerSecondVar() const { return m_rotatePerSecondVar; }
    void setRotatePerSecondVar(float degrees) { m_rotatePerSecondVar = degrees; }

    // Sizes are quad edges in points.
    float getStartSize() const { return m_startSize; }
    void setStartSize(float size) { m_startSize = size; }
    float getStartSizeVar() const { return m_startSizeVar; }
    void setStartSizeVar(float size) { m_startSizeVar = size; }
    float getEndSize() const { return m_endSize; }
    void setEndSize(float size) { m_endSize = size; }
    float getEndSizeVar() const { return m_endSizeVar; }
    void setEndSizeVar(float size) { m_endSizeVar = size; }

    float getStartSpin() const { return m_startSpin; }
    void setStartSpin(float degrees) { m_startSpin = degrees; }
    float getStartSpinVar() const { return m_startSpinVar; }
    void setStartSpinVar(float degrees) { m_startSpinVar = degrees; }
    float getEndSpin() const { return m_endSpin; }
    void setEndSpin(float degrees) { m_endSpin = degrees; }
    float getEndSpinVar() const { return m_endSpinVar; }
    void setEndSpinVar(float degrees) { m_endSpinVar = degrees; }

    // Colours are 0…1 per channel; a variance v spreads a channel over ±v.
    const Color4F& getStartColor() const { return m_startColor; }
    void setStartColor(const Color4F& color) { m_startColor = color; }
    const Color4F& getStartColorVar() const { return m_startColorVar; }
    void setStartColorVar(const Color4F& color) { m_startColorVar = color; }
    const Color4F& getEndColor() const { return m_endColor; }
    void setEndColor(const Color4F& color) { m_endColor = color; }
    const Color4F& getEndColorVar() const { return m_endColorVar; }
    void setEndColorVar(const Color4F& color) { m_endColorVar = color; }

    // Without a texture particles are plain coloured squares.
    Texture2D* getTexture() const { return m_texture.get(); }
    void setTexture(Texture2D* texture);
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }

private:
    struct Particle {
        // Where the particle's space was at birth: the birth point and the emitter's axes.
        Point origin;
        float axisA = 1, axisB = 0, axisC = 0, axisD = 1;
        Point pos;  // relative to origin, in the birth axes
        Color4F color;
        Color4F deltaColor;
        float size = 0;
        float deltaSize = 0;
        float rotation = 0;
        float deltaRotation = 0;
        float timeToLive = 0;
        // Gravity mode.
        Point dir;
        float radialAccel = 0;
        float tangentialAccel = 0;
        // Radius mode (angle in radians).
        float angle = 0;
        float degreesPerSecond = 0;
        float radius = 0;
        float deltaRadius = 0;
    };

    bool readDescription(const ValueMap& description, const std::string& folder, const std::string& source);
    bool loadTexture(const ValueMap& description, const std::string& folder, const std::string& source);
    // Node → the space particles live in (identity, node-to-parent or node-to-world).
    AffineTransform particleSpaceTransform() const;
    void addParticle(const AffineTransform& toSpace);
    void advance(Particle& p, float dt) const;
    void ensureUpdateScheduled();

    std::vector<Particle> m_particles;
    std::vector<V3F_C4B_T2F_Quad> m_quads;
    unsigned m_totalParticles = 0;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    float m_emitCounter = 0;
    float m_elapsed = 0;

    float m_emissionRate = 0;
    float m_duration = kDurationInfinity;
    EmitterMode m_emitterMode = EmitterMode::Gravity;
    PositionType m_positionType = PositionType::Free;
    float m_life = 0, m_lifeVar = 0;
    float m_angle = 0, m_angleVar = 0;
    Point m_sourcePosition, m_posVar;
    Point m_gravity;
    float m_speed = 0, m_speedVar = 0;
    float m_radialAccel = 0, m_radialAccelVar = 0;
    float m_tangentialAccel = 0, m_tangentialAccelVar = 0;
    bool m_rotationIsDir = false;
    float m_startRadius = 0, m_startRadiusVar = 0;
    float m_endRadius = 0, m_endRadiusVar = 0;
    float m_rotatePerSecond = 0, m_rotatePerSecondVar = 0;
    float m_startSize = 0, m_startSizeVar = 0;
    float m_endSize = 0, m_endSizeVar = 0;
    float m_startSpin = 0, m_startSpinVar = 0;
    float m_endSpin = 0, m_endSpinVar = 0;
    Color4F m_startColor, m_startColorVar{0, 0, 0, 0};
    Color4F m_endColor, m_endColorVar{0, 0, 0, 0};

    RefPtr<Texture2D> m_texture;
    BlendFunc m_blendFunc = BlendFunc::alphaPremultiplied();
};

}  // namespace eng
