// The reader of bezier path documents: a property-list dictionary with
//   "points": array of "{x,y}|{inX,inY}|{outX,outY}" (a path point, its incoming and outgoing control);
//   "curves": array of "k0,k1,k2,…" (the start point, then the end point of each cubic segment).
// The segment ending at point k uses the outgoing control of point k − 1 and the incoming control of k.
// A closed curve replaces its last index by a return to the curve's own start, with the outgoing control
// of the point before it in the curve and the incoming control of the start.
//
// Documents are content, so the reader is strict: every text must parse whole, every index must name a
// point, and an index 0 after the start (which has no point before it) is accepted only as the closing
// index of a closed curve. Anything else rejects the whole document with a message.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr const char* kTag = "ZQUtils";

struct PathPoint {
    eng::Point point, in, out;
};

// "{x,y}" with nothing around it; both numbers finite.
bool parsePosition(const std::string& text, eng::Point& out) {
    if (text.size() < 5 || text.front() != '{' || text.back() != '}') return false;
    const char* begin = text.c_str() + 1;
    char* end = nullptr;
    errno = 0;
    const float x = std::strtof(begin, &end);
    if (end == begin || *end != ',' || errno == ERANGE) return false;
    const char* second = end + 1;
    const float y = std::strtof(second, &end);
    if (end == second || *end != '}' || end != text.c_str() + text.size() - 1 || errno == ERANGE) return false;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    out = {x, y};
    return true;
}

bool parsePoint(const std::string& text, PathPoint& out) {
    const size_t a = text.find('|');
    const size_t b = a == std::string::npos ? a : text.find('|', a + 1);
    if (b == std::string::npos) return false;
    return parsePosition(text.substr(0, a), out.point) && parsePosition(text.substr(a + 1, b - a - 1), out.in) &&
           parsePosition(text.substr(b + 1), out.out);
}

// Non-negative decimal integers separated by single commas, nothing else.
bool parseIndexes(const std::string& text, std::vector<int>& out) {
    if (text.empty()) return false;
    size_t pos = 0;
    while (true) {
        const size_t start = pos;
        long value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            if (value > 1000000) return false;
            ++pos;
        }
        if (pos == start) return false;
        out.push_back(static_cast<int>(value));
        if (pos == text.size()) return true;
        if (text[pos] != ',') return false;
        ++pos;
    }
}

std::vector<ZQBezierCurve> fail(const std::string& message, std::string* error) {
    eng::log(kTag, "%s: %s", "readBezierActionPlist", message.c_str());
    if (error) *error = message;
    return {};
}

std::vector<ZQBezierCurve> build(const eng::Value& root, float segmentSeconds, bool closed, std::string* error) {
    if (!root.isDictionary()) return fail("the document is not a dictionary", error);
    const eng::ValueMap& map = root.asValueMap();
    const eng::Value* pointsValue = map.find("points");
    const eng::Value* curvesValue = map.find("curves");
    if (!pointsValue || !pointsValue->isArray()) return fail("\"points\" is missing or not an array", error);
    if (!curvesValue || !curvesValue->isArray()) return fail("\"curves\" is missing or not an array", error);
    if (!(segmentSeconds >= 0) || !std::isfinite(segmentSeconds)) return fail("bad segment duration", error);

    std::vector<PathPoint> points;
    for (const eng::Value& entry : pointsValue->asValueVector()) {
        PathPoint p;
        if (!entry.isScalar() || !parsePoint(entry.asString(), p)) {
            return fail("point " + std::to_string(points.size()) + " is not \"{x,y}|{x,y}|{x,y}\"", error);
        }
        points.push_back(p);
    }

    std::vector<std::vector<int>> curves;
    for (const eng::Value& entry : curvesValue->asValueVector()) {
        const std::string name = "curve " + std::to_string(curves.size());
        std::vector<int> indexes;
        if (!entry.isScalar() || !parseIndexes(entry.asString(), indexes)) {
            return fail(name + " is not a list of point indexes", error);
        }
        for (size_t i = 0; i < indexes.size(); ++i) {
            const int k = indexes[i];
            if (static_cast<size_t>(k) >= points.size()) {
                return fail(name + " names point " + std::to_string(k) + " of " + std::to_string(points.size()),
                            error);
            }
            const bool closing = closed && i + 1 == indexes.size();
            if (i > 0 && k == 0 && !closing) return fail(name + " has point 0 after its start", error);
        }
        curves.push_back(std::move(indexes));
    }

    std::vector<ZQBezierCurve> result;
    for (const std::vector<int>& indexes : curves) {
        ZQBezierCurve actions;
        const int start = indexes.front();
        actions.emplace_back(eng::Place::create(points[static_cast<size_t>(start)].point));
        for (size_t i = 1; i < indexes.size(); ++i) {
            if (closed && i + 1 == indexes.size()) {
                const PathPoint& before = points[static_cast<size_t>(indexes[i - 1])];
                const PathPoint& first = points[static_cast<size_t>(start)];
                actions.emplace_back(eng::BezierTo::create(segmentSeconds, before.out, first.in, first.point));
                continue;
            }
            const size_t k = static_cast<size_t>(indexes[i]);
            actions.emplace_back(
                eng::BezierTo::create(segmentSeconds, points[k - 1].out, points[k].in, points[k].point));
        }
        result.push_back(std::move(actions));
    }
    if (error) error->clear();
    return result;
}

}  // namespace

std::vector<ZQBezierCurve> ZQUtils::readBezierActionString(const std::string& document, float segmentSeconds,
                                                           bool closed, std::string* error) {
    std::string reason;
    auto root = eng::PropertyList::readString(document, &reason);
    if (!root) return fail(reason, error);
    return build(*root, segmentSeconds, closed, error);
}

std::vector<ZQBezierCurve> ZQUtils::readBezierActionPlist(const char* file, float segmentSeconds, bool closed,
                                                          std::string* error) {
    const std::string name = file ? file : "";
    std::string reason;
    auto root = eng::PropertyList::readFile(name, &reason);
    if (!root) return fail(name + ": " + (reason.empty() ? "cannot be read" : reason), error);
    return build(*root, segmentSeconds, closed, error);
}
