#pragma once
// Loading ahead of use what a JSON layout document or a skeleton needs, so that building it later loads
// nothing: pictures go into the engine's texture cache, skeleton data into ZQSkeletonDataCache.
//
// Three threads share the work. The preloader's worker reads and parses the documents and atlas files
// and builds skeleton data; the engine's loader thread decodes the pictures; the game thread makes the
// requests, starts the picture loads, moves results between the queues and runs every callback.
//
// A request without skeletons: enqueue → the worker parses → the game thread takes the result and loads
// its pictures → next frame: the callback. With skeletons (a skeleton request, or a document with
// skeleton nodes) the loaded result goes back to the worker as a second-stage request, which builds each
// skeleton's data once every page picture is in the texture cache; then the callback. A document that
// cannot be read or parsed still calls back, with nothing loaded, so nobody waits for ever.
//
// The worker never makes a texture and never drops what could be a texture's last reference: skeleton
// data it does not keep goes to the game thread to be disposed (ZQSkeletonDataCache).
//
// The two queues have a lock each; they are never held together, and neither while a file is read,
// skeleton data is built or a callback runs. pending, busy, loaded and current belong to the game thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/base/Ref.h"

namespace eng {
class Texture2D;
}
namespace yr {
struct Json;
}

struct PreloadJsonResourceInfo;

using PreloadCallback = std::function<void(const std::string& file, void* userData)>;

// One request: a layout document (atlas file empty) or a skeleton file with its atlas file.
struct PreloadInfo {
    PreloadInfo(const std::string& file, const std::string& atlasFile, void* userData, PreloadCallback callback);
    PreloadInfo(const std::string& file, void* userData, PreloadCallback callback);

    std::string file;
    std::string atlasFile;
    void* userData = nullptr;
    PreloadCallback callback;
    // Set only on the internal second-stage request; not owned.
    PreloadJsonResourceInfo* resourceInfo = nullptr;
};

// What one request needs, handed from the worker to the game thread. Owns its request.
struct PreloadJsonResourceInfo {
    explicit PreloadJsonResourceInfo(PreloadInfo* info);

    // Refuses null, paths under 2 characters and absolute paths ("/…", "X:…").
    void addImage(const char* path);
    void addImage(const std::string& path) { addImage(path.c_str()); }

    std::unique_ptr<PreloadInfo> request;
    std::set<std::string> images;                    // byte order, no duplicates
    std::map<std::string, std::string> skeletons;   // skeleton file → the first atlas file given for it
    bool ready = false;                              // every skeleton's data has been built
};

class ZQLayerJsonPreload : public eng::Ref {
public:
    // The instance, made on the first call from the game thread; making it starts the worker.
    static ZQLayerJsonPreload* getInstance();
    // Stops and joins the worker and drops queued work without calling back (the runners, between
    // boots of the game in one process). The next getInstance() starts afresh.
    static void shutdown();

    void asyncPreload(const std::string& file, void* userData, PreloadCallback callback);
    void asyncPreloadSpine(const std::string& skeletonFile, const std::string& atlasFile, void* userData,
                           PreloadCallback callback);
    // Takes the request over.
    void asyncPreload(PreloadInfo* info);

    // --- worker steps ------------------------------------------------------------------------------
    static void parseJsonThreadRun(ZQLayerJsonPreload* preload);
    static void parseJson(PreloadJsonResourceInfo* info);
    static void parseJsonNode(yr::Json* item, PreloadJsonResourceInfo* info, bool texturesKnown);
    static void parseSpineJson(PreloadJsonResourceInfo* info);
    // Page names: the first non-empty line and each non-empty line after an empty one ("\r" dropped; a
    // last line without "\n" is not examined). Always true.
    static bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* info);

    // --- game-thread steps -------------------------------------------------------------------------
    void onCheckPreloadTimer(float dt);
    void onAsyncLoadImageCallback(eng::Texture2D* texture);
    void onAsyncLoadImageAllCompleted(float dt);
    void doCallback(PreloadJsonResourceInfo* info);

    // --- for tests and diagnostics (game thread) ---------------------------------------------------
    int getPendingCount() const { return m_pending; }
    bool isBusy() const { return m_busy; }
    const PreloadJsonResourceInfo* getCurrent() const { return m_current; }
    size_t getRequestQueueLength() const;
    size_t getResultQueueLength() const;
    bool isCheckScheduled() const;
    // True when no request is queued for the worker and it is not working on one (also when there is
    // no instance). Any thread.
    static bool isWorkerIdle();
    // Runs on the worker at the start of every second stage (tests hold the worker there).
    void setSecondStageHook(std::function<void()> hook);

    ~ZQLayerJsonPreload() override;

private:
    ZQLayerJsonPreload();
    void start();
    void stop();
    PreloadJsonResourceInfo* takeResult();

    mutable std::mutex m_requestMutex;
    std::condition_variable m_requestCondition;
    std::deque<PreloadInfo*> m_requests;
    bool m_stop = false;     // under m_requestMutex
    bool m_working = false;  // under m_requestMutex: the worker holds a request

    mutable std::mutex m_resultMutex;
    std::deque<PreloadJsonResourceInfo*> m_results;

    std::mutex m_hookMutex;
    std::function<void()> m_secondStageHook;

    std::thread m_worker;

    // Game thread.
    int m_pending = 0;
    bool m_busy = false;
    unsigned m_loaded = 0;
    PreloadJsonResourceInfo* m_current = nullptr;
    bool m_stopped = false;  // shut down: late picture answers are ignored
};
