// Time, random numbers, scenes, design/screen conversions, texts, file names, geometry and the tap
// throttle.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>

#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/TransitionScene.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr const char* kTag = "ZQUtils";
constexpr float kPi = 3.14159265358979f;
// Zero-fill widths beyond this are not file names; they are refused rather than allocated.
constexpr int kMaxWidth = 64;

// Null reads as empty text, so the text and file name helpers built on this accept null pointers
// without a check of their own.
std::string str(const char* text) { return text ? std::string(text) : std::string(); }

// The width is a minimum and counts the minus sign: 7 at width 3 gives "007", -7 gives "-07" and
// 1234 stays "1234".
std::string zeroFilled(int n, int width) {
    char buffer[96];
    // A negative width passed through * would mean left alignment, so it is raised to 0. The upper
    // bound of 64 keeps the padded text within the 96 byte buffer.
    std::snprintf(buffer, sizeof buffer, "%0*d", std::clamp(width, 0, kMaxWidth), n);
    return buffer;
}

struct View {
    float scaleX = 1, scaleY = 1;
    eng::Point origin;
};

// Read afresh on every call, so a resized view takes effect at once. Without a GL view the scales
// stay 1 and sizes convert to themselves.
View view() {
    View v;
    if (eng::GLView* glView = eng::Director::getInstance()->getOpenGLView()) {
        v.scaleX = glView->getScaleX();
        v.scaleY = glView->getScaleY();
        v.origin = glView->getViewPortRect().origin;
    }
    return v;
}

// Moves a value that already contains the viewport origin. With scale 2, origin 100 and design x
// 50 the plain result is 200; left takes the origin out again (100) and right adds it a second
// time (300).
float aligned(float value, float offset, ZQAlignment alignment) {
    if (alignment == ZQAlignmentRight) return value + offset;
    if (alignment == ZQAlignmentLeft) return value - offset;
    return value;
}

// Time of the last accepted tap per key, in milliseconds. The map is built on first use and shared
// by canClick and resetClickTimes.
std::unordered_map<std::string, int64_t>& clickTimes() {
    static std::unordered_map<std::string, int64_t> times;
    return times;
}

}  // namespace

// ----- time and random numbers ------------------------------------------------------------------------

// Rounded to the nearest millisecond, so virtual times such as 103.001 s read exactly 103001.
int64_t ZQUtils::millisecond() { return std::llround(eng::Clock::current().now() * 1000.0); }

// Takes the system's wall time and not eng::Clock, so a virtual clock does not move these texts.
static std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

std::string ZQUtils::getSystemYMDHMS() {
    const std::tm t = localNow();
    char buffer[32];
    // strftime returns the number of characters written, which is the length of the result: 14
    // digits, from the year down to the second.
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &t));
}

std::string ZQUtils::getSystemYMD() {
    const std::tm t = localNow();
    char buffer[16];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y%m%d", &t));
}

namespace {
// The separate given flag lets 0 be used as a real seed.
struct RunSeed {
    bool given = false;
    uint32_t seed = 0;
    uint32_t reseeds = 0;
};
RunSeed& runSeed() {
    static RunSeed s;
    return s;
}
// Spreads (seed, n) over the whole word, so neighbouring seeds and reseeds give unrelated draws.
uint32_t mixSeed(uint32_t seed, uint32_t n) {
    // Unsigned arithmetic wraps by definition. Each step can be undone (xor with a shifted copy,
    // multiplication by an odd number), so for the same n two different seeds never end in the
    // same word.
    uint32_t x = seed + 0x9E3779B9u * n;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}
}  // namespace

// Only stores the seed; the generator changes at the next randomize(). The reseed count starts at
// 0 again, so setting the same seed twice replays the same series of reseeds.
void ZQUtils::setRunSeed(uint32_t seed) { runSeed() = RunSeed{true, seed, 0}; }

void ZQUtils::clearRunSeed() { runSeed() = RunSeed{}; }

// In a seeded run the count goes up before it is mixed in, so the first call uses n = 1, the
// second n = 2, and each scene gets its own draws.
void ZQUtils::randomize() {
    RunSeed& run = runSeed();
    if (run.given) {
        // A seeded run: the draws follow the seed and how many scenes reseeded before, never the time.
        eng::Random::seed(mixSeed(run.seed, ++run.reseeds));
        return;
    }
    // Under a virtual clock the seed follows the clock, so a headless run repeats exactly; otherwise the
    // seed is the wall time, so every launch plays differently.
    const auto* virtualClock = dynamic_cast<const eng::VirtualClock*>(&eng::Clock::current());
    const double seconds = virtualClock ? virtualClock->now() : static_cast<double>(std::time(nullptr));
    // The fraction is dropped, so two calls within the same second seed alike. The step through
    // int64_t matters: a double too large for uint32_t has no defined direct conversion, while the
    // integer one wraps.
    eng::Random::seed(static_cast<uint32_t>(static_cast<int64_t>(seconds)));
}

// Gives 0 to n - 1; randomInt(3) gives 0, 1 or 2. For n of 0 or less it returns 0 without drawing,
// which also avoids a division by zero and leaves the random sequence where it was.
int ZQUtils::randomInt(int n) {
    if (n <= 0) return 0;
    return static_cast<int>((eng::Random::next() & 0x7FFFFFFFu) % static_cast<uint32_t>(n));
}

void ZQUtils::showScene(eng::Scene* scene, float seconds) {
    if (!scene) {
        eng::log(kTag, "%s: %s", "showScene", "no scene");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    // A time of exactly 0 shows the scene itself, with no fade around it.
    eng::Scene* next = seconds != 0.0f ? eng::TransitionFade::create(seconds, scene) : scene;
    if (!next) return;
    // A scene that is set but not yet running counts as well, so two calls in a row do not both
    // try to start the director.
    if (director->getRunningScene() || director->getNextScene()) {
        director->replaceScene(next);
    } else {
        director->runWithScene(next);
    }
}

// The time of 0 keeps a ready-made transition from being wrapped in a second fade; null is caught
// by the overload called here.
void ZQUtils::showScene(eng::TransitionScene* transition) { showScene(transition, 0.0f); }

// ----- design space and screen pixels -------------------------------------------------------------------

int ZQUtils::design2RuntimeX(float x, ZQAlignment alignment) {
    const View v = view();
    // The cast cuts toward zero and does not round: 10.9 becomes 10 and -10.9 becomes -10.
    return static_cast<int>(aligned(v.scaleX * x + v.origin.x, v.origin.x, alignment));
}

int ZQUtils::design2RuntimeY(float y, ZQAlignment alignment) {
    const View v = view();
    return static_cast<int>(aligned(v.scaleY * y + v.origin.y, v.origin.y, alignment));
}

int ZQUtils::design2RuntimeW(float w) { return static_cast<int>(w * view().scaleX); }
int ZQUtils::design2RuntimeH(float h) { return static_cast<int>(h * view().scaleY); }
float ZQUtils::runtime2DesignW(float px) { return px / view().scaleX; }
float ZQUtils::runtime2DesignH(float px) { return px / view().scaleY; }

// ----- texts --------------------------------------------------------------------------------------------

bool ZQUtils::equals(const char* a, const char* b) { return str(a) == str(b); }
// Null and empty text count as equal.
bool ZQUtils::equals(const std::string& a, const char* b) { return a == str(b); }

// rfind with start 0 can match only at position 0, so the rest of the text is not searched. An
// empty prefix matches.
bool ZQUtils::startWith(const char* text, const char* prefix) { return str(text).rfind(str(prefix), 0) == 0; }

bool ZQUtils::endWith(const char* text, const char* suffix) {
    const std::string t = str(text), s = str(suffix);
    // The length test must come first: the sizes are unsigned, and a suffix longer than the text
    // would make the subtraction wrap.
    return t.size() >= s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0;
}

// Replaces the first occurrence only. A false result means that text is unchanged.
bool ZQUtils::replace(std::string& text, const char* from, const char* to) {
    const std::string f = str(from);
    if (f.empty()) return false;
    const size_t at = text.find(f);
    if (at == std::string::npos) return false;
    text.replace(at, f.size(), str(to));
    return true;
}

// Works on a copy and returns it unchanged when nothing matches; the caller cannot tell the two
// cases apart.
std::string ZQUtils::replace(const char* text, const char* from, const char* to) {
    std::string result = str(text);
    replace(result, from, to);
    return result;
}

// Returns the number of replacements. "aba" with "a" to "aa" becomes "aabaa" and gives 2.
int ZQUtils::replaceAll(std::string& text, const char* from, const char* to) {
    const std::string f = str(from), t = str(to);
    // An empty search text matches at every position, so the loop below would never end.
    if (f.empty()) return 0;
    int count = 0;
    size_t at = text.find(f);
    while (at != std::string::npos) {
        text.replace(at, f.size(), t);
        ++count;
        at = text.find(f, at + t.size());  // never inside what was just inserted
    }
    return count;
}

void ZQUtils::stringAddInt(std::string& text, int n, int width) { text += zeroFilled(n, width); }

std::string ZQUtils::stringAddInt(const char* text, int n, int width) { return str(text) + zeroFilled(n, width); }

// Every character of separators splits on its own, and a run of them counts as one. ",a,,b," at
// "," gives "", "a", "b": no empty pieces in the middle or at the end. Pieces are appended; out is
// not cleared.
void ZQUtils::split(const char* text, const char* separators, std::vector<std::string>& out) {
    const std::string t = str(text), seps = str(separators);
    if (t.empty()) return;
    if (seps.empty()) {
        out.push_back(t);
        return;
    }
    size_t pos = 0;
    if (seps.find(t[0]) != std::string::npos) {
        out.emplace_back();  // a separator at the start gives an empty first piece
        pos = t.find_first_not_of(seps);
    }
    while (pos != std::string::npos && pos < t.size()) {
        const size_t end = t.find_first_of(seps, pos);
        out.push_back(t.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = t.find_first_not_of(seps, end);
    }
}

// Appends to out without clearing it. atoi stops at the comma by itself, so the numbers are read
// in place: "12,5,7" adds 12, 5 and 7. A piece that does not start with a number adds 0.
void ZQUtils::parseIntString(const char* text, std::vector<int>& out) {
    const std::string t = str(text);
    if (t.empty()) return;
    out.push_back(std::atoi(t.c_str()));
    size_t comma = t.find(',');
    while (comma != std::string::npos) {
        out.push_back(std::atoi(t.c_str() + comma + 1));
        comma = t.find(',', comma + 2);
    }
}

// Expects a pair in braces. In "{12,34}" the comma is at 3, so the first number is the 2
// characters from 1 and the second the 2 characters from 4. The outer characters are dropped
// unread, whatever they are. Without a comma the result is false and x and y keep their values.
bool ZQUtils::parsePositionCString(const char* text, float* x, float* y) {
    const std::string t = str(text);
    const size_t comma = t.find(',');
    if (comma == std::string::npos || t.empty()) return false;
    const std::string first = t.substr(1, comma > 0 ? comma - 1 : 0);
    const size_t last = t.size() - 1;  // the closing brace
    const std::string second = last > comma ? t.substr(comma + 1, last - comma - 1) : std::string();
    // Either target may be null when only one coordinate is wanted. strtof gives 0 for a piece
    // that holds no number.
    if (x) *x = std::strtof(first.c_str(), nullptr);
    if (y) *y = std::strtof(second.c_str(), nullptr);
    return true;
}

bool ZQUtils::parsePositionString(const std::string& text, float* x, float* y) {
    return parsePositionCString(text.c_str(), x, y);
}

// Reads "r|g|b"; atoi stops at each bar. Channels are clamped, so "300|-5|7" gives 255, 0, 7. With
// fewer than two bars the colour is black.
eng::Color3B ZQUtils::parseColorString(const std::string& text) {
    const size_t first = text.find('|');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('|', first + 1);
    if (second == std::string::npos) return {0, 0, 0};
    auto channel = [](const char* at) { return static_cast<uint8_t>(std::clamp(std::atoi(at), 0, 255)); };
    return {channel(text.c_str()), channel(text.c_str() + first + 1), channel(text.c_str() + second + 1)};
}

void ZQUtils::arrayToVector(const char* const* texts, int n, std::vector<std::string>& out) {
    if (!texts) return;
    // A null entry becomes an empty string and is not skipped, so the positions match those of the
    // array.
    for (int i = 0; i < n; ++i) out.push_back(str(texts[i]));
}

void ZQUtils::vectorToArray(const std::vector<std::string>& strings, std::vector<const char*>& out) {
    // The pointers belong to the strings: they hold only while the vector lives and neither it nor
    // its strings change.
    for (const auto& s : strings) out.push_back(s.c_str());
}

// ----- file names ---------------------------------------------------------------------------------------

std::string ZQUtils::createFileName(const char* prefix, int n, int width, const char* suffix) {
    // Only a null suffix selects ".png"; an empty one gives a name without extension. Prefix "a",
    // 7 and width 3 give "a007.png".
    return str(prefix) + zeroFilled(n, width) + (suffix ? suffix : ".png");
}

std::string ZQUtils::createFileNameSuffix(const char* prefix, int a, int b, int width) {
    return str(prefix) + zeroFilled(a, width) + "-" + zeroFilled(b, width) + ".png";
}

std::vector<std::string> ZQUtils::createFileList(const char* prefix, int count, int start, int width) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(createFileName(prefix, start + i, width, nullptr));
    return list;
}

// Cuts from the last occurrence of suffix up to the last dot, including whatever stands between:
// "btn_2.png" with "_" becomes "btn.png".
std::string ZQUtils::removeFileSuffix(const char* path, const char* suffix) {
    std::string p = str(path);
    const std::string s = str(suffix);
    const size_t dot = p.rfind('.');
    const size_t at = s.empty() ? std::string::npos : p.rfind(s);
    if (dot == std::string::npos || at == std::string::npos || at > dot) return p;
    const size_t slash = p.rfind('/');
    // A match that lies in a folder name is left alone; cutting from there would take the slash
    // and the file name with it.
    if (slash != std::string::npos && at < slash) return p;
    p.erase(at, dot - at);
    return p;
}

// The old suffix goes first, so repeated calls replace it and do not pile up: "btn_2.png" with "_"
// and 3 becomes "btn_3.png". A path without a dot comes back with nothing added.
std::string ZQUtils::addFileSuffix(const char* path, const char* suffix, const char* extra) {
    std::string p = removeFileSuffix(path, suffix);
    const size_t dot = p.rfind('.');
    if (dot == std::string::npos) return p;
    p.insert(dot, str(suffix) + str(extra));
    return p;
}

std::string ZQUtils::addFileSuffix(const char* path, const char* suffix, int n) {
    return addFileSuffix(path, suffix, std::to_string(n).c_str());
}

bool ZQUtils::fileExists(const char* path) { return path && eng::FileUtils::instance().isFileExist(path); }

// ----- geometry -----------------------------------------------------------------------------------------

eng::Rect ZQUtils::zoomRect(const eng::Rect& rect, float k) {
    eng::Rect r = rect;
    // Half of the growth goes to each side, so the centre stays. With x 10, width 100 and k 1.5
    // the new x is -15 and the width 150. The origin must be moved before size is overwritten, as
    // it needs the old size.
    r.origin.x -= r.size.width * (k - 1) * 0.5f;
    r.origin.y -= r.size.height * (k - 1) * 0.5f;
    r.size = r.size * k;
    return r;
}

// Slope angle of the line from b to a, between -pi/2 and pi/2. The quotient loses the direction,
// so swapping the points gives the same angle; twoPointRadianNormal restores it. Equal heights
// give 0, also when the points coincide.
float ZQUtils::twoPointRadian(const eng::Point& a, const eng::Point& b) {
    const eng::Point d = a - b;
    if (d.y == 0) return 0;
    // Keeps the division below from having a zero divisor.
    if (d.x == 0) return kPi / 2;
    return std::atan(d.y / d.x);
}

// Direction from b to a as an angle from 0 up to 2 pi. For a (0,0) and b (1,1) the slope is pi/4,
// but a lies down and left of b, so half a turn is added: 5 pi/4. For a (2,0) and b (1,1) the
// slope -pi/4 becomes 7 pi/4. Coinciding points give pi.
float ZQUtils::twoPointRadianNormal(const eng::Point& a, const eng::Point& b) {
    const float r = twoPointRadian(a, b);
    if (a.x > b.x) {
        if (a.y > b.y) return r;
        return r < 0 ? r + 2 * kPi : r;
    }
    if (a.y <= b.y) return r + kPi;
    return r < 0 ? r + kPi : r;
}

// Smallest turn between two directions, without sign. Both 350 and 10 and 10 and 350 give 20. The
// angles must come from the same full turn, since only one turn of 360 is taken off.
float ZQUtils::subDegree(float a, float b) {
    const float d = a - b;
    if (d < -180) return d + 360;
    if (d < 0) return -d;
    if (d > 180) return 360 - d;
    return d;
}

eng::Rect ZQUtils::calculateAABBInWorld(eng::Node* node) {
    if (!node) return {};
    const eng::Rect box = node->getBoundingBox();
    eng::Node* parent = node->getParent();
    // The bounding box is already in the parent's space, with the node's own transform in it, so
    // only the parent's transform is applied. A node without parent has its box returned as it is.
    return parent ? parent->nodeToWorldTransform().apply(box) : box;
}

eng::Rect ZQUtils::combineAABBInWorld(const eng::Rect& rect, eng::Node* node) {
    if (!node) return rect;
    return rect.unionWithRect(calculateAABBInWorld(node));
}

eng::Rect ZQUtils::combineAABBInWorldList(std::initializer_list<eng::Node*> nodes) {
    eng::Rect result;
    bool first = true;
    for (eng::Node* node : nodes) {
        // A null ends the list; nodes after it are not counted.
        if (!node) break;
        // The first box is taken over and not united with the default rect, which would otherwise
        // become part of the result.
        result = first ? calculateAABBInWorld(node) : combineAABBInWorld(result, node);
        first = false;
    }
    return result;
}

// Changes the anchor without moving the picture. From anchor 0.5 to 0 with width 100 and scale 2,
// x goes down by 0.5 * 100 * 2 = 100. The shift uses size and scale alone, so it holds for a node
// that is not rotated.
void ZQUtils::setNodeAnchorPoint(eng::Node* node, const eng::Point& anchor) {
    if (!node) return;
    const eng::Point old = node->getAnchorPoint();
    const eng::Size size = node->getContentSize();
    eng::Point position = node->getPosition();
    position.x -= (old.x - anchor.x) * size.width * node->getScaleX();
    position.y -= (old.y - anchor.y) * size.height * node->getScaleY();
    node->setPosition(position);
    node->setAnchorPoint(anchor);
}

// One hidden ancestor is enough for false. Being part of the running scene is not checked.
bool ZQUtils::isVisibleInParent(eng::Node* node) {
    if (!node) return false;
    for (eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// ----- tap throttle -------------------------------------------------------------------------------------

bool ZQUtils::canClick(const char* key, int64_t ms) {
    const int64_t now = millisecond();
    auto& times = clickTimes();
    auto it = times.find(str(key));
    // The limit itself still refuses: after a tap at 1000 with ms 500, a tap at 1500 is refused
    // and one at 1501 accepted. A refused tap does not store its time, so fast tapping cannot
    // extend the wait.
    if (it != times.end() && now - it->second <= ms) return false;
    times[str(key)] = now;
    return true;
}

// Also needed when the clock starts again from a lower time: now minus the stored time would be
// negative, and taps would be refused until the clock caught up.
void ZQUtils::resetClickTimes() { clickTimes().clear(); }
