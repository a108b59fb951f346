// Launch to an interactive lobby: wall time from process start to the first frame where a tap on the
// title sign is taken (the lobby runs, its fade has finished, the sign is shown, enabled and on the
// window). Goal: at most 300 ms.
//
// Run by hand (never by CI): build/bench/game/launch_bench [launches]
// The bench starts itself as a fresh child process for every launch (so each pays the dynamic loader,
// the GL driver, the first shader compiles and the cold caches of a real start) and stamps the time
// just before it starts the child; the child boots the headless game as `hospital --headless` does
// (assets from the built tree, every frame drawn, textures decoded and uploaded) and reports its own
// stamps through a pipe. Three kinds of child:
//   work    frames run back to back on the virtual clock: the launch work alone, without the 0.5 s
//           the splash's fade to the lobby is meant to be shown;
//   paced   each frame starts no earlier than 1/60 s after the one before, as on a 60 Hz display:
//           process start to an interactive lobby as a child meets it (fade included);
//   driver  only the headless EGL view and its GLES context: the platform's share, for comparison;
//   serial  as work, but the lobby's pictures are not decoded while the driver starts (the harness is
//           handed the application, so it skips prepareApplicationLaunch): what that overlap saves.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/EglGLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "shell/headless/Harness.h"
#include "src/toolkit/base/ZQBase.h"

extern char** environ;

namespace {

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// What a tap on the sign needs: no transition under way, the lobby running, the sign on the window,
// shown (with every parent) and enabled.
bool signTakesTap(hospital::Harness& harness) {
    if (dynamic_cast<eng::TransitionScene*>(eng::Director::getInstance()->getRunningScene())) return false;
    if (harness.sceneName() != "Welcome") return false;
    eng::Point point;
    if (!harness.touchPointOf("begin", &point)) return false;
    ZQBase* sign = ZQBase::convertToZQBase(harness.findNode("begin"));
    return sign && sign->enabled && sign->clickAble;
}

bool lobbyArrived() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    auto* transition = dynamic_cast<eng::TransitionScene*>(running);
    return transition != nullptr || hospital::sceneClassName(running) == "Welcome";
}

// The child's stamps, one "name seconds" line each on the pipe (absolute monotonic seconds).
void stamp(FILE* out, const char* name, double value) { std::fprintf(out, "%s %.6f\n", name, value); }

int runChild(const std::string& kind, int fd) {
    const double entered = monotonicSeconds();
    FILE* out = fdopen(fd, "w");
    if (!out) return 2;
    stamp(out, "main", entered);
    if (kind == "driver") {
        eng::EglGLView* view = eng::EglGLView::create(1024, 768);
        stamp(out, "view", monotonicSeconds());
        std::fclose(out);
        return view ? 0 : 3;
    }
    hospital::HarnessOptions options;
    options.assetRoot = HOSPITAL_ASSET_ROOT;
    options.settleBackgroundWork = true;  // as the headless runner does
    hospital::Harness harness(options);
    if (!harness.boot(kind == "serial" ? hospital::createApplication() : nullptr)) {
        std::fprintf(stderr, "launch_bench: %s\n", harness.error().c_str());
        return 3;
    }
    stamp(out, "booted", monotonicSeconds());
    const bool paced = kind == "paced";
    const double interval = harness.frameInterval();
    double frameStart = monotonicSeconds();
    bool arrived = false;
    for (int frame = 0; frame < 600; ++frame) {
        if (signTakesTap(harness)) {
            stamp(out, "interactive", monotonicSeconds());
            stamp(out, "frames", static_cast<double>(harness.frames()));
            stamp(out, "virtual", harness.now());
            std::fclose(out);
            // The take-down is not launch work; leave without it.
            std::_Exit(0);
        }
        if (paced) {
            const double next = frameStart + interval;
            while (monotonicSeconds() < next) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        frameStart = monotonicSeconds();
        harness.step(1);
        if (!arrived && lobbyArrived()) {
            arrived = true;
            stamp(out, "lobby", monotonicSeconds());
        }
    }
    std::fprintf(stderr, "launch_bench: the sign never took a tap in 600 frames\n");
    return 4;
}

struct Launch {
    double main = 0, booted = 0, lobby = 0, interactive = 0, view = 0, frames = 0, virtualTime = 0;
    bool ok = false;
};

Launch launchChild(const char* self, const std::string& kind) {
    Launch launch;
    int fds[2];
    if (pipe(fds) != 0) return launch;
    const std::string fdText = std::to_string(fds[1]);
    const std::string kindText = kind;
    char* argv[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(kindText.c_str()),
                    const_cast<char*>(fdText.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const double start = monotonicSeconds();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return launch;
    }
    FILE* in = fdopen(fds[0], "r");
    char name[32];
    double value = 0;
    while (in && std::fscanf(in, "%31s %lf", name, &value) == 2) {
        const std::string n = name;
        if (n == "main") launch.main = value - start;
        else if (n == "booted") launch.booted = value - start;
        else if (n == "lobby") launch.lobby = value - start;
        else if (n == "interactive") launch.interactive = value - start;
        else if (n == "view") launch.view = value - start;
        else if (n == "frames") launch.frames = value;
        else if (n == "virtual") launch.virtualTime = value;
    }
    if (in) std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    launch.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return launch;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

double worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// `count` fresh launches of one kind; false (with a line on stderr) when one fails.
bool launchMany(const char* self, const char* kind, int count, std::vector<Launch>& launches) {
    launches.clear();
    for (int i = 0; i < count; ++i) {
        const Launch l = launchChild(self, kind);
        if (!l.ok) {
            std::fprintf(stderr, "launch_bench: launch %d (%s) failed\n", i + 1, kind);
            return false;
        }
        launches.push_back(l);
    }
    return true;
}

// One figure of every launch.
std::vector<double> each(const std::vector<Launch>& launches, double (*figure)(const Launch&)) {
    std::vector<double> values;
    for (const Launch& l : launches) values.push_back(figure(l));
    return values;
}

void printRow(const char* what, const std::vector<double>& seconds) {
    std::printf("  %-44s median %7.1f ms   worst %7.1f ms\n", what, median(seconds) * 1000, worst(seconds) * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return runChild(argv[2], std::atoi(argv[3]));
    const int launches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::printf("Launch to an interactive lobby, %d fresh processes each (goal: at most 300 ms)\n", launches);

    std::vector<Launch> runs;
    for (const char* kind : {"work", "paced"}) {
        if (!launchMany(argv[0], kind, launches, runs)) return 1;
        const std::vector<double> frames = each(runs, [](const Launch& l) { return l.frames; });
        const std::vector<double> virtualTime = each(runs, [](const Launch& l) { return l.virtualTime; });
        if (std::strcmp(kind, "work") == 0)
            std::printf("work time (frames back to back; the fade's %.2f s of display not waited for):\n",
                        median(virtualTime));
        else
            std::printf("as a child meets it (frames paced at 60 Hz; the fade shown for its time):\n");
        printRow("process start -> main", each(runs, [](const Launch& l) { return l.main; }));
        printRow("process start -> booted (view, launch, frame 1)",
                 each(runs, [](const Launch& l) { return l.booted; }));
        printRow("process start -> lobby built (fade begins)", each(runs, [](const Launch& l) { return l.lobby; }));
        printRow("process start -> sign takes a tap", each(runs, [](const Launch& l) { return l.interactive; }));
        std::printf("  frames to the interactive one: %.0f (%.3f s on the virtual clock)\n", median(frames),
                    median(virtualTime));
    }

    if (!launchMany(argv[0], "serial", launches, runs)) return 1;
    std::printf("work time without decoding the lobby's pictures while the driver starts:\n");
    printRow("process start -> sign takes a tap", each(runs, [](const Launch& l) { return l.interactive; }));

    if (!launchMany(argv[0], "driver", launches, runs)) return 1;
    std::printf("the platform's share:\n");
    printRow("headless EGL view and GLES context (driver)",
             each(runs, [](const Launch& l) { return l.view - l.main; }));
    return 0;
}
