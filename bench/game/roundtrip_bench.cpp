// Memory over many round trips, in-process with the generated assets: lobby → treatment → completion →
// lobby, again and again. The treatments follow the routing: each ward room's patient takes the next
// disease of its room's rotation (surgery, ear-nose-throat with the dental clinic, medicine), the
// single rooms their own game, so every mini-game and the clinic come round in turn. A mini-game is
// finished through its own finishing sequence (the one its last cleaned spot starts), the blood sample
// goes on to its microscope and is finished there too, and the clinic is played to its end by the
// clinic player.
//
// Every 100 round trips it prints the live reference-counted objects, the textures, sprite frames and
// skeleton data in their caches, and the resident memory with the heap in use and held beside it (a leak
// grows the heap in use; memory the allocator keeps grows only what it holds); at the end, each figure at
// round trip 100 against the last, with the goal: less than 5% apart.
//
//   roundtrip_bench [ROUND_TRIPS]     (default 1000; a run shorter than 200 compares its half with its end)
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "shell/headless/ClinicPlayer.h"
#include "shell/headless/Harness.h"
#include "src/game/minigames/P023_2.h"
#include "src/game/minigames/base/DiseaseBase.h"
#include "src/game/treatment/Heal.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"

namespace {

struct Figures {
    long liveObjects = 0;
    long textures = 0;
    long spriteFrames = 0;
    long skeletonData = 0;
    long residentKb = 0;
    long heapInUseKb = 0;  // what the allocator has handed out and not had back
    long heapHeldKb = 0;   // what it holds from the system for that, free pieces included
};

long residentKilobytes() {
    long kb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
        std::fclose(status);
    }
    return kb;
}

Figures measure() {
    Figures f;
    f.liveObjects = static_cast<long>(eng::Ref::getLiveCount());
    f.textures = static_cast<long>(eng::TextureCache::getInstance()->getTextureCount());
    f.spriteFrames = static_cast<long>(eng::SpriteFrameCache::getInstance()->getSpriteFrameCount());
    f.skeletonData = static_cast<long>(ZQSkeletonDataCache::getInstance()->size());
    f.residentKb = residentKilobytes();
    const struct mallinfo2 heap = mallinfo2();
    f.heapInUseKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    f.heapHeldKb = static_cast<long>((heap.arena + heap.hblkhd) / 1024);
    return f;
}

void print(int trip, const Figures& f) {
    std::printf("round trip %5d: %7ld live objects, %4ld textures, %5ld sprite frames, %3ld skeleton data, %7ld kB resident"
                " (heap %ld kB in use, %ld kB held)\n",
                trip, f.liveObjects, f.textures, f.spriteFrames, f.skeletonData, f.residentKb, f.heapInUseKb, f.heapHeldKb);
    std::fflush(stdout);
}

// One visit of the lobby: the room tapped and the disease it brings (−1: the room's rotation decides).
struct Visit {
    int room;
    int disease;
};

// Surgery's twelve, ear-nose-throat's six (the clinic among them), medicine's seven, then the single
// rooms: the tablets, the tools, the gears, the candies, the nurse's cases, the ambulance.
std::vector<Visit> visits() {
    std::vector<Visit> v;
    for (int i = 0; i < 12; ++i) v.push_back({1, -1});
    for (int i = 0; i < 6; ++i) v.push_back({2, -1});
    for (int i = 0; i < 7; ++i) v.push_back({3, -1});
    for (Visit single : {Visit{4, 25}, Visit{5, 26}, Visit{7, 28}, Visit{8, 29}, Visit{9, 30}, Visit{10, 31}})
        v.push_back(single);
    return v;
}

// "" when the child is back in the lobby, else what went wrong.
std::string roundTrip(hospital::Harness& h, const Visit& visit, int model, int* gaveUp) {
    auto sceneIs = [&h](const char* name) { return [&h, name] { return h.sceneName() == name; }; };
    Heal::startDirectly(visit.room, visit.disease, model);
    if (!h.waitUntil(sceneIs("Heal"), 10.0)) return "no treatment room: found " + h.sceneName();
    h.wait(4.0);  // the curtain, the x-ray where there is one, the game begun
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (Patient* clinic = ClinicPlayer::findClinic()) {
        eng::RefPtr<ClinicPlayer> player = ClinicPlayer::create(clinic);
        if (!player) return "no clinic player";
        scene->addChild(player.get());
        if (!h.waitUntil([&] { return h.sceneName() == "Complete" || player->hasFailed(); }, 300.0))
            return "the clinic was not finished: found " + h.sceneName();
        if (player->hasFailed()) {
            // The player does not master every draw of the clinic: the child leaves by the back key.
            std::printf("round trip: the clinic player gave up (%s); back to the lobby by the back key\n",
                        player->getFailure().c_str());
            ++*gaveUp;
            h.keyBack();
        }
    } else {
        DiseaseBase* game = eng::findFirst<DiseaseBase>(scene);
        if (!game) return "no mini-game in the treatment room";
        auto* room = dynamic_cast<Heal*>(game->getParent());
        const std::string name = "disease " + std::to_string(room ? room->getDiseaseIndex() : -1);
        game->cleanAllDiseaseCallBack();
        auto microscope = [&h] { return dynamic_cast<P023_2*>(eng::findFirst<DiseaseBase>(h.runningScene())); };
        if (!h.waitUntil([&] { return h.sceneName() == "Complete" || microscope(); }, 15.0))
            return name + " did not finish: found " + h.sceneName();
        if (P023_2* lens = microscope()) {
            h.wait(3.0);
            lens->cleanAllDiseaseCallBack();
            if (!h.waitUntil(sceneIs("Complete"), 15.0)) return "the microscope did not finish";
        }
    }
    if (!h.waitUntil(sceneIs("Welcome"), 15.0)) return "the completion scene did not lead back: found " + h.sceneName();
    h.wait(2.5);  // the lobby's curtain opens and lets the routing record go
    return {};
}

double apart(long first, long last) {
    if (first == last) return 0;
    return 100.0 * static_cast<double>(last > first ? last - first : first - last) /
           static_cast<double>(first > 0 ? first : 1);
}

}  // namespace

int main(int argc, char** argv) {
    const int trips = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (trips < 2) {
        std::fprintf(stderr, "usage: roundtrip_bench [ROUND_TRIPS ≥ 2]\n");
        return 2;
    }
    const int baselineAt = trips >= 200 ? 100 : trips / 2;

    hospital::HarnessOptions options;
    options.assetRoot = HOSPITAL_ASSET_ROOT;
    options.seed = 3;
    options.skipUnseenFrames = true;
    hospital::Harness h(options);
    if (!h.boot()) {
        std::fprintf(stderr, "roundtrip_bench: %s\n", h.error().c_str());
        return 1;
    }
    h.waitUntil([&] { return h.sceneName() == "Welcome"; }, 5.0);
    h.wait(2.5);
    h.tapNode("begin");
    h.wait(4.5);  // the title ride

    const std::vector<Visit> plan = visits();
    Figures baseline;
    Figures last;
    int gaveUp = 0;
    for (int trip = 1; trip <= trips; ++trip) {
        const Visit& visit = plan[static_cast<size_t>(trip - 1) % plan.size()];
        const std::string failure = roundTrip(h, visit, trip % 5, &gaveUp);
        if (!failure.empty()) {
            std::fprintf(stderr, "roundtrip_bench: round trip %d (room %d): %s\n", trip, visit.room, failure.c_str());
            return 1;
        }
        // The harness's own record of the run is test tooling, not the game's memory.
        h.log().clear();
        if (trip == baselineAt || trip % 100 == 0 || trip == trips) {
            last = measure();
            print(trip, last);
            if (trip == baselineAt) baseline = last;
        }
    }

    struct Row {
        const char* what;
        long first, last;
    };
    const Row rows[] = {{"live objects", baseline.liveObjects, last.liveObjects},
                        {"textures", baseline.textures, last.textures},
                        {"sprite frames", baseline.spriteFrames, last.spriteFrames},
                        {"skeleton data", baseline.skeletonData, last.skeletonData},
                        {"resident kB", baseline.residentKb, last.residentKb}};
    bool met = true;
    std::printf("\nround trip %d against %d (goal: less than 5%% apart)\n", baselineAt, trips);
    for (const Row& row : rows) {
        const double percent = apart(row.first, row.last);
        const bool ok = percent < 5.0;
        met = met && ok;
        std::printf("  %-14s %9ld → %9ld  %+6.2f%%  %s\n", row.what, row.first, row.last,
                    row.first ? 100.0 * static_cast<double>(row.last - row.first) / static_cast<double>(row.first) : 0.0,
                    ok ? "met" : "MISSED");
    }
    if (gaveUp) std::printf("  (the clinic was left by the back key %d times)\n", gaveUp);
    std::printf("verdict: %s\n", met ? "goal met" : "goal missed");
    return 0;
}
