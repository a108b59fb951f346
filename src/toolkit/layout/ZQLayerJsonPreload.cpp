/*
 * Runs preload requests through a worker thread and a timer on the game thread, passing one heap
 * object back and forth by plain pointer. asyncPreload() queues a request, parseJsonThreadRun()
 * turns it into a result listing pictures and skeletons, and onCheckPreloadTimer() takes that
 * result and asks the texture cache for the pictures. onAsyncLoadImageAllCompleted() then either
 * calls back or queues the same result again for its skeletons. Only one thread holds a result at
 * a time, and the queue locks order the handovers, so its fields need no lock of their own. stop()
 * must join the worker before it frees what is left in the queues.
 */
#include "src/toolkit/layout/ZQLayerJsonPreload.h"

#include <string_view>

#include "engine/action/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "skeleton/SkeletonTextureLoader.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/layout/yrJson.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr const char* kTag = "ZQUtils";

ZQLayerJsonPreload* s_instance = nullptr;

// A file's bytes, or an empty string with ok false.
std::string readText(const std::string& path, bool* ok) {
    int length = 0;
    char* bytes = yr::_Util_readFile(path.c_str(), &length);
    *ok = bytes != nullptr;
    if (!bytes) return std::string();
    // The length is passed on, so the copy does not end at a zero byte. The buffer was allocated
    // by yr and has to go back through yr::_free.
    std::string text(bytes, static_cast<size_t>(length));
    yr::_free(bytes);
    return text;
}

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

}  // namespace

// ===== Requests =====================================================================================

PreloadInfo::PreloadInfo(const std::string& file_, const std::string& atlasFile_, void* userData_,
                         PreloadCallback callback_)
    : file(file_), atlasFile(atlasFile_), userData(userData_), callback(std::move(callback_)) {}

// The empty atlas name is what marks a layout document: the worker picks its parser by it. A
// skeleton request given an empty atlas name would therefore be parsed as a layout.
PreloadInfo::PreloadInfo(const std::string& file_, void* userData_, PreloadCallback callback_)
    : PreloadInfo(file_, std::string(), userData_, std::move(callback_)) {}

PreloadJsonResourceInfo::PreloadJsonResourceInfo(PreloadInfo* info) : request(info) {}

void PreloadJsonResourceInfo::addImage(const char* path) {
    if (!path) return;
    // For example "ui/a.png" is kept, while "/ui/a.png", "C:/a.png" and "a" are dropped. The path
    // is copied into the set, so the caller may free its JSON tree afterwards.
    const std::string_view p(path);
    // Absolute paths are never preloaded: the layouts name pictures inside the asset tree.
    if (p.size() < 2 || p[0] == '/' || p[1] == ':') return;
    images.emplace(p);
}

// ===== The instance ================================================================================

ZQLayerJsonPreload* ZQLayerJsonPreload::getInstance() {
    if (!s_instance) {
        // Atlas pages find their textures through the engine's hook, installed from the game thread
        // before the worker builds any atlas.
        skel::installEngineTextureLoader();
        s_instance = new ZQLayerJsonPreload();
        s_instance->start();
    }
    return s_instance;
}

void ZQLayerJsonPreload::shutdown() {
    ZQLayerJsonPreload* instance = s_instance;
    if (!instance) return;
    // Cleared before stop(), so isWorkerIdle() answers true from here on instead of looking at an
    // instance that is being taken down.
    s_instance = nullptr;
    instance->stop();
    // Late picture answers hold the instance; it goes with the last of them.
    instance->release();
}

ZQLayerJsonPreload::ZQLayerJsonPreload() = default;

ZQLayerJsonPreload::~ZQLayerJsonPreload() { stop(); }

// The thread gets a bare pointer and holds no reference, so the object must not go away before
// stop() has joined it.
void ZQLayerJsonPreload::start() { m_worker = std::thread(&ZQLayerJsonPreload::parseJsonThreadRun, this); }

void ZQLayerJsonPreload::stop() {
    // shutdown() stops the instance and the destructor calls stop() again later; the second call
    // ends here. m_stopped is the game thread's own flag, while m_stop is the one the worker reads
    // under the lock.
    if (m_stopped) return;
    m_stopped = true;
    {
        // Set under the lock the worker waits with. Otherwise the flag could change between the
        // worker's test and its sleep, the notification would be missed and join() would hang.
        std::lock_guard lock(m_requestMutex);
        m_stop = true;
    }
    m_requestCondition.notify_all();
    // A request already being worked on is finished first and its result lands in m_results, which
    // is why the queues are emptied only after the join. No lock is needed for that, as the worker
    // is gone.
    if (m_worker.joinable()) m_worker.join();
    if (eng::Director* director = eng::Director::getInstance()) director->getScheduler()->unscheduleAllForTarget(this);
    // Queued work is dropped without callbacks. A second-stage request carries its result, which
    // nothing else owns then.
    for (PreloadInfo* request : m_requests) {
        delete request->resourceInfo;
        delete request;
    }
    m_requests.clear();
    for (PreloadJsonResourceInfo* result : m_results) delete result;
    m_results.clear();
    delete m_current;
    m_current = nullptr;
    m_pending = 0;
    m_busy = false;
}

void ZQLayerJsonPreload::asyncPreload(const std::string& file, void* userData, PreloadCallback callback) {
    asyncPreload(new PreloadInfo(file, userData, std::move(callback)));
}

void ZQLayerJsonPreload::asyncPreloadSpine(const std::string& skeletonFile, const std::string& atlasFile,
                                           void* userData, PreloadCallback callback) {
    asyncPreload(new PreloadInfo(skeletonFile, atlasFile, userData, std::move(callback)));
}

void ZQLayerJsonPreload::asyncPreload(PreloadInfo* info) {
    if (!info) return;
    // Ownership was taken with the call, so a refused request is freed here, and its callback does
    // not run.
    if (m_stopped) {
        delete info;
        return;
    }
    {
        std::lock_guard lock(m_requestMutex);
        m_requests.push_back(info);
    }
    m_requestCondition.notify_one();
    // The timer is scheduled only on the step from 0 to 1: three requests in a row give a count of
    // 3 but one schedule. The worker may already have finished by now; its result simply waits in
    // the queue.
    if (++m_pending == 1) scheduler()->scheduleSelector(this, &ZQLayerJsonPreload::onCheckPreloadTimer, 0);
}

// ===== The worker ===================================================================================

void ZQLayerJsonPreload::parseJsonThreadRun(ZQLayerJsonPreload* preload) {
    for (;;) {
        PreloadInfo* request = nullptr;
        {
            std::unique_lock lock(preload->m_requestMutex);
            preload->m_requestCondition.wait(lock, [preload] { return preload->m_stop || !preload->m_requests.empty(); });
            // Tested before the queue, so a stop wins over requests still waiting; stop() frees
            // those.
            if (preload->m_stop) return;
            request = preload->m_requests.front();
            preload->m_requests.pop_front();
            // Set under the same lock as the pop, so isWorkerIdle() cannot see an empty queue
            // while the request just taken looks like no work.
            preload->m_working = true;
        }
        PreloadJsonResourceInfo* result = nullptr;
        if (PreloadJsonResourceInfo* loaded = request->resourceInfo) {
            // Second stage: every page picture is in the texture cache now.
            std::function<void()> hook;
            {
                std::lock_guard lock(preload->m_hookMutex);
                // Copied out so that the hook runs without the lock; a hook that blocks does not
                // block setSecondStageHook().
                hook = preload->m_secondStageHook;
            }
            if (hook) hook();
            for (const auto& [skeletonFile, atlasFile] : loaded->skeletons)
                ZQSkeletonDataCache::getInstance()->addSkeletonData(skeletonFile, atlasFile);
            // Set without looking at how the builds went, so a skeleton that fails still leads to
            // the callback. The flag makes the game thread call back instead of loading the
            // pictures again.
            loaded->ready = true;
            // Only the internal second-stage request is freed. The caller's request, with its
            // file, user data and callback, lives on inside the result.
            delete request;
            result = loaded;
        } else {
            // The result owns the request from here on. It is queued even when parsing fails and
            // leaves it empty, because the callback depends on it coming through.
            result = new PreloadJsonResourceInfo(request);
            if (!request->atlasFile.empty()) parseSpineJson(result);
            else parseJson(result);
        }
        {
            std::lock_guard lock(preload->m_resultMutex);
            preload->m_results.push_back(result);
        }
        // The flag drops only after the result is queued, so once the worker looks idle its last
        // result can already be found in m_results.
        std::lock_guard lock(preload->m_requestMutex);
        preload->m_working = false;
    }
}

void ZQLayerJsonPreload::parseJson(PreloadJsonResourceInfo* info) {
    const std::string& file = info->request->file;
    bool ok = false;
    const std::string text = readText(file, &ok);
    if (!ok) {
        eng::log(kTag, "%s: %s", "preload", (file + ": cannot be read").c_str());
        return;
    }
    yr::Json* root = yr::Json_create(text.c_str());
    if (!root) {
        const char* where = yr::Json_getError();
        eng::log(kTag, "%s: %s", "preload",
                 (file + ": not JSON, stopped at \"" + (where ? where : "") + "\"").c_str());
        return;
    }
    // The sprite sheets' pictures, next to the document, when every sheet has one.
    yr::Json* sheets = yr::Json_getItem(root, "textures");
    // Equal, non-zero counts mean the sheets supply the pictures, so the nodes' own picture files
    // are not collected. With 2 sheets and 1 picture the sheets are ignored and each node's files
    // are listed instead. The test for n > 0 also guarantees that the picture list has a child to
    // start from.
    yr::Json* pictures = yr::Json_getItem(root, "texturesPng");
    const int n = yr::Json_getSize(sheets);
    bool texturesKnown = false;
    if (n > 0 && yr::Json_getSize(pictures) == n) {
        const std::string folder = ZQUtils::getFilePath(file.c_str());
        for (yr::Json* picture = pictures->child; picture; picture = picture->next)
            if (picture->valueString) info->addImage(folder + picture->valueString);
        texturesKnown = true;
    }
    parseJsonNode(yr::Json_getItem(root, "widgetTree"), info, texturesKnown);
    yr::Json_dispose(root);
}

void ZQLayerJsonPreload::parseJsonNode(yr::Json* item, PreloadJsonResourceInfo* info, bool texturesKnown) {
    // Also covers a document without "widgetTree": nothing is collected and the request still
    // completes.
    if (!item) return;
    yr::Json* options = yr::Json_getItem(item, "options");
    const int type = ZQLayerJson::getJsonNodeType(item);
    if (!texturesKnown && options) {
        if (type == kJsonNodeImageView) {
            info->addImage(ZQLayerJson::getJsonOptionsPath(options, "fileNameData"));
        } else if (type == kJsonNodeLabelBMFont) {
            // The font's page picture is taken to share the font's name.
            if (const char* font = ZQLayerJson::getJsonOptionsPath(options, "fileNameData"))
                info->addImage(ZQUtils::replace(font, ".fnt", ".png"));
        } else if (type == kJsonNodeButton) {
            for (const char* state : {"normalData", "pressedData", "disabledData"})
                info->addImage(ZQLayerJson::getJsonOptionsPath(options, state));
        }
    }
    // Done even when the sheets are known, since a skeleton's pages come from its own atlas. The
    // property is a string that itself holds JSON, so it is parsed separately and disposed
    // separately.
    if (type == kJsonNodeSpineView && options) {
        if (const char* property = yr::Json_getString(options, "customProperty", nullptr)) {
            if (yr::Json* custom = yr::Json_create(property)) {
                const char* skeleton = yr::Json_getString(custom, "JsonFile", nullptr);
                const char* atlas = yr::Json_getString(custom, "AtlasFile", nullptr);
                if (skeleton && atlas) {
                    parseAtlasFile(atlas, info);
                    // emplace keeps the first atlas for a skeleton file. If a second node names
                    // the same file with another atlas, that atlas's pages are still loaded, but
                    // the data is built with the first.
                    info->skeletons.emplace(skeleton, atlas);
                }
                yr::Json_dispose(custom);
            }
        }
    }
    // Children are visited whatever the node's type, and even if it has no options.
    yr::Json* children = yr::Json_getItem(item, "children");
    for (yr::Json* child = children ? children->child : nullptr; child; child = child->next)
        parseJsonNode(child, info, texturesKnown);
}

void ZQLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo* info) {
    // The pages are listed now so that they load in the first stage; the skeleton file itself is
    // left to the second.
    parseAtlasFile(info->request->atlasFile, info);
    info->skeletons.emplace(info->request->file, info->request->atlasFile);
}

bool ZQLayerJsonPreload::parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* info) {
    bool ok = false;
    const std::string text = readText(atlasFile, &ok);
    if (!ok) return true;  // no pages; the skeleton's own load reports the missing atlas
    const std::string folder = ZQUtils::getFilePath(atlasFile.c_str());
    bool pageNext = true;  // the first non-empty line is a page, and so is one after an empty line
    size_t start = 0;
    // For example "a.png", "size: 64,64", an empty line and "b.png", each ended by a newline, give
    // a.png and b.png: the size line is passed over because pageNext is false by then. The step
    // must move start before it searches for the next end.
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            pageNext = true;
            continue;
        }
        if (pageNext) info->addImage(folder + std::string(line));
        pageNext = false;
    }
    return true;
}

// ===== The game thread ==============================================================================

PreloadJsonResourceInfo* ZQLayerJsonPreload::takeResult() {
    std::lock_guard lock(m_resultMutex);
    if (m_results.empty()) return nullptr;
    PreloadJsonResourceInfo* result = m_results.front();
    m_results.pop_front();
    return result;
}

void ZQLayerJsonPreload::onCheckPreloadTimer(float) {
    // One result's pictures at a time; the others wait in the queue.
    if (m_busy) return;
    PreloadJsonResourceInfo* result = takeResult();
    // The worker is still busy with the request. The count stays as it is, so the timer keeps
    // asking.
    if (!result) return;
    if (result->ready) {
        doCallback(result);
    } else {
        m_busy = true;
        m_loaded = 0;
        m_current = result;
        if (result->images.empty()) {
            // With no pictures there would be no answer to move things on, so one is made up:
            // m_loaded becomes 1, which is not below 0, and the completion is scheduled.
            onAsyncLoadImageCallback(nullptr);
        } else {
            eng::RefPtr<ZQLayerJsonPreload> self(this);
            // Copied: an answer can come at once, and the last one may end the result's loading.
            const std::set<std::string> images = result->images;
            for (const std::string& image : images)
                eng::TextureCache::getInstance()->addImageAsync(
                    image, [self](eng::Texture2D* texture) { self->onAsyncLoadImageCallback(texture); });
        }
    }
    // pending counts results not yet taken; the check stops with the last one, even while its
    // pictures still load (a second stage starts it again).
    if (--m_pending == 0) scheduler()->unscheduleSelector(this, &ZQLayerJsonPreload::onCheckPreloadTimer);
}

void ZQLayerJsonPreload::onAsyncLoadImageCallback(eng::Texture2D*) {
    // Every picture asked for answers once, loaded or not; a failed one is simply missing later.
    if (m_stopped || !m_current) return;
    ++m_loaded;
    // The set holds each path once, so its size is the number of answers due: with 3 pictures the
    // first two return here. The completion goes through the scheduler, so no request callback
    // runs inside a picture answer or inside the loop that asks for them.
    if (m_loaded < m_current->images.size()) return;
    scheduler()->scheduleSelector(this, &ZQLayerJsonPreload::onAsyncLoadImageAllCompleted, 0, 0);
}

void ZQLayerJsonPreload::onAsyncLoadImageAllCompleted(float) {
    PreloadJsonResourceInfo* current = m_current;
    // Cleared before going on, so the callback finds the preloader free and the next timer run can
    // take another result.
    m_busy = false;
    m_current = nullptr;
    if (!current) return;
    if (!current->skeletons.empty()) {
        // Carries only the result pointer. Queuing it raises the pending count again, which
        // restarts the timer if it had stopped.
        auto* second = new PreloadInfo(std::string(), std::string(), nullptr, PreloadCallback());
        second->resourceInfo = current;
        asyncPreload(second);
    } else {
        doCallback(current);
    }
}

void ZQLayerJsonPreload::doCallback(PreloadJsonResourceInfo* info) {
    // Copied first, because deleting the result deletes the request that holds them. Freeing
    // before the call also means the callback runs with nothing of this request left in the
    // preloader.
    const std::string file = info->request->file;
    void* userData = info->request->userData;
    const PreloadCallback callback = info->request->callback;
    delete info;
    if (callback) callback(file, userData);
}

// ===== Diagnostics ==================================================================================

size_t ZQLayerJsonPreload::getRequestQueueLength() const {
    std::lock_guard lock(m_requestMutex);
    return m_requests.size();
}

size_t ZQLayerJsonPreload::getResultQueueLength() const {
    std::lock_guard lock(m_resultMutex);
    return m_results.size();
}

bool ZQLayerJsonPreload::isWorkerIdle() {
    ZQLayerJsonPreload* preload = s_instance;
    if (!preload) return true;
    std::lock_guard lock(preload->m_requestMutex);
    // True does not mean the preloads are done: results may still wait for the game thread, and
    // pictures may still be loading.
    return preload->m_requests.empty() && !preload->m_working;
}

bool ZQLayerJsonPreload::isCheckScheduled() const {
    return scheduler()->isScheduled(eng::Selector(const_cast<ZQLayerJsonPreload*>(this), &ZQLayerJsonPreload::onCheckPreloadTimer),
                                    this);
}

void ZQLayerJsonPreload::setSecondStageHook(std::function<void()> hook) {
    std::lock_guard lock(m_hookMutex);
    m_secondStageHook = std::move(hook);
}
