/*
 * Answers whether points lie on a path painted in a picture, and uses that to accept or refuse
 * drag steps. World and piece positions are converted into the mask node's space, where isOnPath
 * makes the one decision that the segment walk and the nearest-point search both build on.
 * MaskStepRule holds the mask by reference, so the mask must outlive it. touched() has to run when
 * a drag starts, or the first step's speed is measured from an older event.
 */
#include "src/game/minigames/base/MaskPath.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/utils/ZQGraphics.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

MaskPath::MaskPath() = default;
MaskPath::~MaskPath() = default;

bool MaskPath::load(const std::string& picture, eng::Node* node, Test test) {
    eng::Image* image = eng::Image::createWithImageFile(picture);
    if (!image) eng::log(kLogTag, "%s: %s %s", "MaskPath", "no mask, the whole node is path", picture.c_str());
    setImage(image, node, test);
    if (image && node) {
        const eng::Size size = node->getContentSize();
        // Node sizes are cut to whole units before comparing: a node 300.7 wide accepts a picture
        // 300 pixels wide without a log line.
        if (image->getWidth() != static_cast<int>(size.width) || image->getHeight() != static_cast<int>(size.height)) {
            eng::log(kLogTag, "%s: %s %s %dx%d, node %gx%g", "MaskPath", "mask of the wrong size", picture.c_str(),
                     image->getWidth(), image->getHeight(), static_cast<double>(size.width),
                     static_cast<double>(size.height));
        }
    }
    return image != nullptr;
}

void MaskPath::setImage(eng::Image* image, eng::Node* node, Test test) {
    m_image = image;
    m_node = node;
    m_test = test;
}

bool MaskPath::isOnPath(float x, float y) const {
    if (!m_node) return false;
    const eng::Size size = m_node->getContentSize();
    // Written as a negated test so that a NaN coordinate, for which each comparison is false, is
    // refused here and does not reach the integer casts below.
    if (!(x > 0 && x < size.width && y > 0 && y < size.height)) return false;
    if (!m_image) return true;
    const int w = m_image->getWidth();
    const int h = m_image->getHeight();
    if (!(x < static_cast<float>(w) && y < static_cast<float>(h))) return false;
    const auto px = static_cast<int>(x);
    // Node space counts y upwards, picture rows run downwards: with h = 100, y = 0.5 reads row 99
    // and y = 99.5 reads row 0.
    const auto py = static_cast<int>(static_cast<float>(h) - y);
    if (m_test == Test::Alpha) return ZQGraphics::getImagePointColor(m_image.get(), px, py) > 0xFFFFFFu;
    eng::Color4B colour;
    ZQGraphics::getImagePointColor(m_image.get(), px, py, colour);
    return colour == kPathColour;
}

bool MaskPath::isOnPathWorld(const eng::Point& world) const { return isOnPath(worldToMask(world)); }

eng::Point MaskPath::worldToMask(const eng::Point& world) const {
    return m_node ? m_node->convertToNodeSpace(world) : world;
}

eng::Point MaskPath::maskToWorld(const eng::Point& maskPoint) const {
    return m_node ? m_node->convertToWorldSpace(maskPoint) : maskPoint;
}

eng::Point MaskPath::toMask(const eng::Node* space, const eng::Point& point) const {
    return worldToMask(space ? space->convertToWorldSpace(point) : point);
}

MaskPath::Walk MaskPath::walkSegment(const eng::Point& from, const eng::Point& to, int stopAfterOffPath) const {
    Walk walk;
    const eng::Point delta = to - from;
    const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // With d = 2.5 the samples lie 0, 1 and 2 units from the start, so the end point is left out
    // and a caller that needs it must test it separately, as willMoveTo does. The f == 0 term
    // keeps one sample when d is NaN.
    for (int f = 0; static_cast<float>(f) <= d || f == 0; ++f) {
        const eng::Point sample = d > 0 ? from + delta * (static_cast<float>(f) / d) : from;
        ++walk.samples;
        if (isOnPath(sample)) continue;
        if (walk.firstOffPath < 0) walk.firstOffPath = f;
        ++walk.offPath;
        if (stopAfterOffPath > 0 && walk.offPath >= stopAfterOffPath) break;
    }
    return walk;
}

bool MaskPath::nearestPathPoint(const eng::Point& world, int radius, eng::Point& out) const {
    bool found = false;
    float best = kSearchDistance;
    // Radius 15 tries 30 × 30 = 900 points, the farthest about 21.2 units away, so the
    // kSearchDistance limit only matters for larger radii.
    for (int i = -radius; i < radius; ++i) {
        for (int j = -radius; j < radius; ++j) {
            const eng::Point candidate(world.x + static_cast<float>(i), world.y + static_cast<float>(j));
            const float distance = std::sqrt(static_cast<float>(i * i + j * j));
            // Strictly nearer only: the first found keeps a tie.
            if (distance >= best || !isOnPathWorld(candidate)) continue;
            best = distance;
            out = candidate;
            found = true;
        }
    }
    return found;
}

bool MaskStepRule::willMoveTo(eng::Node* piece, const ZQTouchEvent& event, int64_t nowMs) {
    // Taken before the stored time is overwritten. The time is stored even when the step is
    // refused, so the next speed covers just the time since this event.
    const int64_t elapsed = nowMs - m_lastDragTime;
    m_lastDragTime = nowMs;
    eng::Node* parent = piece ? piece->getParent() : nullptr;
    if (!parent || !m_mask.getNode()) return false;
    const eng::Point proposedWorld = parent->convertToWorldSpace(eng::Point(event.x, event.y));
    const eng::Point proposed = m_mask.worldToMask(proposedWorld);
    if (m_mask.isOnPath(proposed)) {
        const eng::Point current = m_mask.toMask(parent, piece->getPosition());
        const eng::Point delta = proposed - current;
        const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        // Standing still needs no walk.
        if (d <= 0) return true;
        if (m_mask.walkSegment(current, proposed, 1).firstOffPath < 0) return true;
        // Across a gap: only a slow finger; no time since the last event counts as fast.
        if (elapsed <= 0) {
            if (m_speedLogName) eng::log(kLogTag, "%s: %s %s", m_speedLogName, "speed", "no time step");
            return false;
        }
        // 6 units in 10 ms give 0.6 and are refused; 4 units in 10 ms give 0.4 and are allowed.
        const float speed = d / static_cast<float>(elapsed);
        if (m_speedLogName) eng::log(kLogTag, "%s: %s %f", m_speedLogName, "speed", static_cast<double>(speed));
        return speed < kSlowSpeed;
    }
    eng::Point nearest;
    if (m_mask.nearestPathPoint(proposedWorld, kSearchRadius, nearest)) {
        piece->setPosition(parent->convertToNodeSpace(nearest));
    }
    return false;
}
