#include "shell/headless/Monkey.h"

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "engine/input/TouchDelegate.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Application.h"
#include "shell/headless/Harness.h"
#include "shell/headless/NodeFinder.h"

namespace hospital {

namespace {

// The in-memory log is only read for its tail; a long soak drops older entries (a --log file keeps all).
constexpr size_t kLogEntriesKept = 100000;
constexpr uint64_t kProgressEvery = 100000;

long residentKilobytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void eachNode(eng::Node* node, const std::function<void(eng::Node*)>& visit) {
    if (!node) return;
    visit(node);
    for (eng::Node* child : node->getChildren()) eachNode(child, visit);
}

}  // namespace

float Monkey::uniform(float from, float to) { return std::uniform_real_distribution<float>(from, to)(m_random); }

int Monkey::below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

eng::Point Monkey::randomPoint() {
    const eng::Rect window = m_harness.windowRect();
    // Strictly inside: a point on the far edge is off the window.
    return eng::Point(window.getMinX() + uniform(0, 0.999f) * window.size.width,
                      window.getMinY() + uniform(0, 0.999f) * window.size.height);
}

std::vector<eng::Point> Monkey::touchablePoints() const {
    std::vector<eng::Point> points;
    const eng::TouchDispatcher* touches = eng::Director::getInstance()->getTouchDispatcher();
    const Application* app = m_harness.application();
    eachNode(m_harness.runningScene(), [&](eng::Node* node) {
        auto* targeted = dynamic_cast<eng::TargetedTouchDelegate*>(node);
        const bool target = (targeted && touches->isRegistered(targeted)) || dynamic_cast<eng::MenuItem*>(node);
        if (!target || !NodeFinder::isShown(node)) return;
        const eng::Rect area = app ? app->touchArea(node) : worldBox(node);
        const eng::Point centre(area.getMidX(), area.getMidY());
        if (m_harness.isInWindow(centre)) points.push_back(centre);
    });
    return points;
}

eng::Point Monkey::aimedPoint() {
    if (below(3) == 0) {
        const std::vector<eng::Point> points = touchablePoints();
        if (!points.empty()) return points[static_cast<size_t>(below(static_cast<int>(points.size())))];
    }
    return randomPoint();
}

void Monkey::event() {
    Harness& h = m_harness;
    const int roll = below(100);
    if (roll < 40) {
        h.tap(aimedPoint());
    } else if (roll < 50) {
        const eng::Point from = aimedPoint();
        h.drag(from, randomPoint(), uniform(0.05f, 0.4f));
    } else if (roll < 54) {
        interruptedDrag();
    } else if (roll < 62) {
        h.press(aimedPoint(), uniform(0.5f, 1.0f));
    } else if (roll < 67) {
        const eng::Rect window = h.windowRect();
        const float a = uniform(40, window.size.height * 0.8f), b = uniform(40, window.size.height * 0.8f);
        // Both fingers stay inside the window.
        const eng::Point centre(window.getMidX() + uniform(-100, 100), window.getMidY() + uniform(-200, 200));
        h.pinch(centre, a, b, uniform(0.1f, 0.4f));
    } else if (roll < 75) {
        h.keyBack();
    } else if (roll < 78) {
        h.keyMenu();
    } else if (roll < 81) {
        h.background();
        h.wait(uniform(0, 0.5f));
        // Mostly short absences; a quarter long enough for the interstitial.
        const int kind = below(4);
        h.foreground(kind == 0 ? uniform(31, 60) : kind == 1 ? uniform(5, 30) : uniform(0, 5));
    } else {
        h.wait(uniform(0.02f, 0.6f));
    }
}

void Monkey::interruptedDrag() {
    // A drag that something else happens in the middle of: a second finger taps, the back key, or a
    // trip to the background with the first finger still down (as on a device, nothing cancels it).
    Harness& h = m_harness;
    const eng::Point from = aimedPoint(), to = randomPoint();
    const int moves = 4 + below(16);
    h.touchDown(0, from);
    h.step(1);
    for (int i = 1; i <= moves; ++i) {
        h.touchMove(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
        h.step(1);
        if (i != moves / 2) continue;
        switch (below(3)) {
            case 0: {
                const eng::Point second = aimedPoint();
                h.touchDown(1, second);
                h.step(1);
                h.touchUp(1, second);
                h.step(1);
                break;
            }
            case 1:
                h.keyBack();
                break;
            default:
                h.background();
                h.wait(uniform(0, 0.3f));
                h.foreground(uniform(0, 40));
                break;
        }
    }
    h.touchUp(0, to);
    h.step(1);
}

void Monkey::noteScene(MonkeyResult& result) const {
    const std::string name = m_harness.sceneName();
    if (!name.empty()) result.scenesReached.insert(name);
}

std::string Monkey::returnToLobby() {
    Harness& h = m_harness;
    if (h.isInBackground()) h.foreground(0);
    auto inLobby = [&] {
        return h.sceneName() == "Welcome" && h.runningScene() == eng::Director::getInstance()->getRunningScene();
    };
    for (int i = 0; i < 30; ++i) {
        if (inLobby()) {
            // A tap just before may still be leaving (the curtain closes before the scene changes).
            h.wait(3.0);
            if (inLobby()) return {};
        }
        h.keyBack();
        h.waitUntil(inLobby, 2.0);
    }
    return "back did not bring the lobby back: found scene " + h.sceneName();
}

std::string Monkey::roundTrip() {
    Harness& h = m_harness;
    auto scene = [&](const char* name) { return [&h, name] { return h.sceneName() == name; }; };
    // A ward patient somewhere on the six floors: scroll until one is in reach. The title sign goes first.
    bool inRoom = false;
    for (int attempt = 0; attempt < 24 && !inRoom; ++attempt) {
        // The information dialog stays over the lobby until its close button is tapped.
        if (h.tapNode("btnClose")) {
            h.wait(1.0);
            continue;
        }
        if (h.tapNode("begin")) {
            h.wait(5.0);
            continue;
        }
        bool tapped = false;
        for (const char* ward : {"ward1", "ward2", "ward3"})
            if (h.tapNode(ward)) {
                tapped = true;
                break;
            }
        if (tapped) {
            inRoom = h.waitUntil(scene("Heal"), 12.0);
            continue;
        }
        const eng::Rect w = h.windowRect();
        const float x = w.getMidX(), low = w.getMinY() + w.size.height * 0.3f, high = w.getMinY() + w.size.height * 0.7f;
        // Up through the floors first, then down again.
        if (attempt % 12 < 6) h.drag(eng::Point(x, high), eng::Point(x, low), 0.3);
        else h.drag(eng::Point(x, low), eng::Point(x, high), 0.3);
        h.wait(0.8);
    }
    if (!inRoom) return "no ward patient took the child to the treatment room: found scene " + h.sceneName();
    if (!h.waitUntil([&] { return h.touchPointOf("#3103", nullptr); }, 10.0))
        return "the treatment room's back button never showed";
    h.wait(1.5);
    for (int i = 0; i < 3 && h.sceneName() != "Welcome"; ++i) {
        if (h.tapNode("#3103")) h.waitUntil(scene("Welcome"), 6.0);
        else h.wait(1.0);
    }
    if (h.sceneName() != "Welcome") return "the back button did not take the child back: found scene " + h.sceneName();
    return {};
}

MonkeyResult Monkey::run(uint64_t events) {
    MonkeyResult result;
    noteScene(result);
    for (uint64_t i = 0; i < events; ++i) {
        event();
        ++result.events;
        noteScene(result);
        if (m_harness.log().size() > 2 * kLogEntriesKept) m_harness.log().clear();
        // A soak runs for an hour: say how far it is, with what the process holds.
        if (result.events % kProgressEvery == 0) {
            std::fprintf(stderr, "hospital: monkey: %llu events, %llu frames, %zu textures cached, %ld kB resident\n",
                         static_cast<unsigned long long>(result.events),
                         static_cast<unsigned long long>(m_harness.frames()),
                         eng::TextureCache::getInstance()->getTextureCount(), residentKilobytes());
        }
    }
    result.message = returnToLobby();
    if (result.message.empty()) result.message = roundTrip();
    noteScene(result);
    result.passed = result.message.empty();
    return result;
}

}  // namespace hospital
