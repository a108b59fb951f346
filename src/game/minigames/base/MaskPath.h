#pragma once
// MaskPath: a path drawn in a mask picture, for the games whose pieces may only move along it (the ear
// wax, the fish bone, the pills). The game owns one per mask; it holds the picture in memory and the
// layout node the picture lies on.
//
// A point of the mask node's space is on the path when it lies strictly inside the node and strictly
// inside the picture, and the pixel (x, picture height − y) passes the game's test. A picture of the
// wrong size is logged at load and never read outside its pixels. Without a picture (missing file)
// every point strictly inside the node counts as path, so the game stays winnable.
//
// MaskStepRule is the drag veto of the ear-wax and fish-bone games built on it: a step along the path
// is allowed, a step across a gap only when slow, and a finger beside the path pulls the piece onto the
// nearest path point. Game thread only.
#include <cstdint>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {
class Image;
class Node;
}  // namespace eng
struct ZQTouchEvent;

class MaskPath {
public:
    enum class Test {
        PathColour,  // exactly kPathColour, alpha included
        Alpha,       // any alpha above 0
    };
    static constexpr eng::Color4B kPathColour{252, 128, 119, 255};
    // Only path points nearer than this count in the nearest-point search.
    static constexpr float kSearchDistance = 100.f;

    MaskPath();
    ~MaskPath();
    MaskPath(const MaskPath&) = delete;
    MaskPath& operator=(const MaskPath&) = delete;

    // Reads the picture; false (log line) when it is missing, then every point inside the node is path.
    // A picture whose size differs from the node's content size is kept and logged. node may be null
    // (missing layout key): then nothing is on the path.
    bool load(const std::string& picture, eng::Node* node, Test test);
    // The same with a picture in memory (null: none).
    void setImage(eng::Image* image, eng::Node* node, Test test);

    eng::Image* getImage() const { return m_image.get(); }
    eng::Node* getNode() const { return m_node.get(); }
    Test getTest() const { return m_test; }

    // (x, y) in the mask node's space.
    bool isOnPath(float x, float y) const;
    bool isOnPath(const eng::Point& maskPoint) const { return isOnPath(maskPoint.x, maskPoint.y); }
    bool isOnPathWorld(const eng::Point& world) const;

    // World space ↔ the mask node's space, and a point of another node's space (a piece's parent) into
    // the mask node's space. Without a node they return the point unchanged.
    eng::Point worldToMask(const eng::Point& world) const;
    eng::Point maskToWorld(const eng::Point& maskPoint) const;
    eng::Point toMask(const eng::Node* space, const eng::Point& point) const;

    // The segment from → to (mask space) sampled at from + (to − from) × f/d for f = 0, 1, 2 … while
    // f ≤ d, d = |to − from| (one sample, from itself, when d is 0).
    struct Walk {
        int samples = 0;
        int offPath = 0;        // samples off the path
        int firstOffPath = -1;  // f of the first one, −1 when every sample is on the path
    };
    // stopAfterOffPath > 0 ends the walk as soon as that many samples are off the path.
    Walk walkSegment(const eng::Point& from, const eng::Point& to, int stopAfterOffPath = 0) const;

    // Of the world points (world.x + i, world.y + j), i and j from −radius to radius − 1 (x outer, y
    // inner), the one on the path nearest to world (distance below kSearchDistance); the first found wins
    // a tie. False when none is on the path.
    bool nearestPathPoint(const eng::Point& world, int radius, eng::Point& out) const;

private:
    eng::RefPtr<eng::Image> m_image;
    eng::RefPtr<eng::Node> m_node;
    Test m_test = Test::PathColour;
};

// The path rule of the ear-wax and fish-bone pieces: bind touch-able to touched() and will-move-to to
// willMoveTo().
class MaskStepRule {
public:
    // Half the side of the square searched for the nearest path point.
    static constexpr int kSearchRadius = 15;
    // Mask units per millisecond: a step across a gap is allowed only below this speed.
    static constexpr float kSlowSpeed = 0.5f;

    explicit MaskStepRule(const MaskPath& mask) : m_mask(mask) {}

    // With a name, every speed measured is logged as "<name>: speed <value>".
    void setSpeedLogName(const char* name) { m_speedLogName = name; }

    // The finger took the piece at nowMs.
    void touched(int64_t nowMs) { m_lastDragTime = nowMs; }
    // One proposed step of piece to (event->x, event->y) in its parent's space, at nowMs. True: the
    // step is allowed. Refused off the path, the piece may have been moved onto the nearest path point.
    // Fast means a speed of 0.5 or more, or no time since the last drag event (Δt ≤ 0). Every call
    // stores nowMs as the time of the last drag event.
    bool willMoveTo(eng::Node* piece, const ZQTouchEvent& event, int64_t nowMs);

    int64_t getLastDragTime() const { return m_lastDragTime; }

private:
    const MaskPath& m_mask;
    const char* m_speedLogName = nullptr;
    int64_t m_lastDragTime = 0;
};
