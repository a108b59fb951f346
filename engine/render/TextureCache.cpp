/*
 * Keeps textures by key, the resolved full path for pictures from files, and fills the map in
 * several ways: loading at once, decoding a list on helper threads, decoding ahead for a later
 * load, or queueing requests for one loader thread. Threads only decode; textures are created by
 * the calling code or by the delivery task on the game thread. Three mutexes guard separate state:
 * the texture map, the pictures decoded ahead, and the asynchronous requests. Asynchronous
 * requests are answered in the order they were made.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"

namespace eng {

namespace {
constexpr const char* kTag = "TextureCache";
// Threads a prefetch decodes on, the game thread among them (the machine is shared with the GL driver's
// own threads).
constexpr size_t kPrefetchThreads = 8;
// Pictures a prefetch takes on before it joins its helpers and starts the next lot.
constexpr size_t kPrefetchBatch = 16;

// A picture decoded on a helper thread, ready to upload: premultiplied there, so the upload needs no
// copy; null when it does not decode (the load that asks for it says why). Not autoreleased: off the
// game thread there is no pool.
RefPtr<Image> decodeQuietly(const std::string& fullPath) {
    auto* image = new Image();
    if (!image->initWithImageFileQuietly(fullPath)) {
        delete image;
        return {};
    }
    // After this the image counts as premultiplied, so Texture2D::initWithImage() uploads it
    // directly.
    if (image->hasAlpha() && !image->isPremultipliedAlpha()) image->premultiplyAlpha();
    return RefPtr<Image>::adopt(image);
}

// Gives access to the pointer without creating a cache, so a late delivery task can tell that the
// cache is gone.
TextureCache*& instancePointer() {
    static TextureCache* instance = nullptr;
    return instance;
}
}  // namespace

TextureCache* TextureCache::getInstance() {
    TextureCache*& instance = instancePointer();
    if (!instance) instance = new TextureCache();
    return instance;
}

void TextureCache::destroyInstance() {
    TextureCache*& instance = instancePointer();
    delete instance;
    instance = nullptr;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    // The loader uses this object's members and must be joined before they go. removeAllTextures()
    // then joins the helpers that decode ahead, for the same reason.
    stopLoader();
    removeAllTextures();
}

std::string TextureCache::resolvePath(const std::string& path) {
    if (path.empty()) return {};
    return FileUtils::instance().fullPathForFilename(path);
}

void TextureCache::insert(const std::string& key, Entry entry) {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    // An entry already under the key is replaced.
    m_textures[key] = std::move(entry);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    // Keying by the full path lets different spellings that resolve to one file share a texture.
    const std::string fullPath = resolvePath(path);
    if (fullPath.empty()) {
        log(kTag, "missing picture %s", path.c_str());
        return nullptr;
    }
    if (Texture2D* cached = textureForKey(fullPath)) return cached;
    RefPtr<Image> ahead;
    // This may block until a helper finishes the picture. A null image means decoding failed; the
    // ordinary load below then tries again and reports the reason.
    if (takeDecodedAhead(fullPath, &ahead) && ahead) {
        if (Texture2D* texture = Texture2D::createWithImage(ahead.get())) {
            // The entry's reference keeps the texture in the cache, while the returned pointer
            // gives the caller none of its own. fromFile lets reloadAllTextures() decode the key's
            // file again.
            Entry entry;
            entry.texture = texture;
            entry.fromFile = true;
            insert(fullPath, std::move(entry));
            return texture;
        }
    }
    Image* image = Image::createWithImageFile(fullPath);
    Texture2D* texture = image ? Texture2D::createWithImage(image) : nullptr;
    if (!texture) {
        log(kTag, "cannot load %s", fullPath.c_str());
        return nullptr;
    }
    Entry entry;
    entry.texture = texture;
    entry.fromFile = true;
    insert(fullPath, std::move(entry));
    return texture;
}

void TextureCache::prefetchImages(const std::vector<std::string>& paths) {
    std::vector<std::string> wanted;
    for (const std::string& path : paths) {
        const std::string fullPath = resolvePath(path);
        // Pictures already being decoded ahead are left out, as addImage() will collect them and a
        // second decode would be wasted.
        if (fullPath.empty() || textureForKey(fullPath) || isDecodingAhead(fullPath)) continue;
        if (std::find(wanted.begin(), wanted.end(), fullPath) != wanted.end()) continue;
        wanted.push_back(fullPath);
    }
    if (wanted.size() < 2) return;  // one picture gains nothing from a thread

    // Decoding only on the helpers, as on the loader thread: the images are not autoreleased off the
    // game thread. Premultiplying there too spares the upload its copy (the same pixels either way).
    // The game thread uploads each picture, in order, as soon as it is decoded. A batch at a time
    // bounds the decoded pixels held at once.
    for (size_t first = 0; first < wanted.size(); first += kPrefetchBatch) {
        // 20 pictures make a batch of 16 and one of 4; the last starts just 4 helpers.
        const size_t count = std::min(kPrefetchBatch, wanted.size() - first);
        std::vector<RefPtr<Image>> images(count);
        std::vector<char> decoded(count, 0);
        std::mutex mutex;
        std::condition_variable finished;
        std::atomic<size_t> next{0};
        auto work = [&] {
            // fetch_add hands each index to one helper, so no picture is decoded twice. A helper
            // ends when the index it draws is past the batch.
            for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                RefPtr<Image> owned = decodeQuietly(wanted[first + i]);
                std::lock_guard<std::mutex> lock(mutex);
                images[i] = std::move(owned);
                // Set for a failed decode too, or the upload loop would wait for this picture
                // forever.
                decoded[i] = 1;
                finished.notify_all();
            }
        };
        std::vector<std::thread> helpers;
        helpers.reserve(std::min(count, kPrefetchThreads));
        for (size_t i = 0; i < std::min(count, kPrefetchThreads); ++i) helpers.emplace_back(work);

        for (size_t i = 0; i < count; ++i) {
            RefPtr<Image> image;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Waits for this very picture even when later ones are ready, which keeps the
                // uploads in list order.
                finished.wait(lock, [&] { return decoded[i] != 0; });
                image = std::move(images[i]);
            }
            const std::string& key = wanted[first + i];
            // A picture that failed to decode is skipped here and left to the load that asks for
            // it.
            if (!image || textureForKey(key)) continue;
            Texture2D* texture = Texture2D::createWithImage(image.get());
            if (!texture) continue;
            Entry entry;
            entry.texture = texture;
            entry.fromFile = true;
            insert(key, std::move(entry));
        }
        // The helpers use this batch's locals by reference, and destroying a joinable std::thread
        // ends the program, so every way out of the batch must pass this join.
        for (std::thread& helper : helpers) helper.join();
    }
}

// Returns without waiting. addImage() collects each picture later through takeDecodedAhead();
// until then, or until dropDecodedAhead(), all the decoded pixels stay in memory, as no batch size
// limits them.
void TextureCache::decodeAhead(const std::vector<std::string>& paths) {
    // Shared with the helpers, which go on reading the list after this call has returned.
    auto queue = std::make_shared<std::vector<std::pair<std::string, std::shared_ptr<AheadPicture>>>>();
    {
        // textureForKey() takes m_mapMutex while this lock is held. The order is therefore
        // m_aheadMutex first, and code holding m_mapMutex must not ask for m_aheadMutex.
        std::lock_guard<std::mutex> lock(m_aheadMutex);
        for (const std::string& path : paths) {
            const std::string fullPath = resolvePath(path);
            if (fullPath.empty() || m_ahead.count(fullPath) || textureForKey(fullPath)) continue;
            auto picture = std::make_shared<AheadPicture>();
            // Registered before any helper runs, so a load that comes early finds the entry and
            // waits for it. A path given twice is caught by the count above.
            m_ahead[fullPath] = picture;
            queue->emplace_back(fullPath, picture);
        }
    }
    if (queue->empty()) return;
    auto next = std::make_shared<std::atomic<size_t>>(0);
    auto work = [this, queue, next] {
        for (size_t i = next->fetch_add(1); i < queue->size(); i = next->fetch_add(1)) {
            RefPtr<Image> owned = decodeQuietly((*queue)[i].first);
            // Image and done flag change under the lock the waiting load holds when it checks
            // them, so it never sees one without the other.
            std::lock_guard<std::mutex> lock(m_aheadMutex);
            (*queue)[i].second->image = std::move(owned);
            (*queue)[i].second->done = true;
            m_aheadDecoded.notify_all();
        }
    };
    std::lock_guard<std::mutex> lock(m_aheadMutex);
    // Each call adds up to eight threads of its own to those of earlier calls.
    for (size_t i = 0; i < std::min(queue->size(), kPrefetchThreads); ++i) m_aheadThreads.emplace_back(work);
}

bool TextureCache::isDecodingAhead(const std::string& fullPath) const {
    std::lock_guard<std::mutex> lock(m_aheadMutex);
    return m_ahead.count(fullPath) != 0;
}

// Returns false when the picture was never queued. True means its entry has been taken out, and
// the image is null if decoding failed.
bool TextureCache::takeDecodedAhead(const std::string& fullPath, RefPtr<Image>* image) {
    std::vector<std::thread> finished;
    {
        std::unique_lock<std::mutex> lock(m_aheadMutex);
        auto it = m_ahead.find(fullPath);
        if (it == m_ahead.end()) return false;
        // This reference keeps the picture alive on its own, as the lock is released during the
        // wait.
        const std::shared_ptr<AheadPicture> picture = it->second;
        m_aheadDecoded.wait(lock, [&] { return picture->done; });
        *image = std::move(picture->image);
        m_ahead.erase(it);
        // The threads are moved out under the lock and joined after it: a helper needs the same
        // mutex to publish its result, so joining while holding it could deadlock.
        if (m_ahead.empty()) finished.swap(m_aheadThreads);
    }
    // Every picture taken: the helpers have nothing left to do.
    for (std::thread& helper : finished) helper.join();
    return true;
}

void TextureCache::dropDecodedAhead() {
    std::vector<std::thread> helpers;
    {
        std::lock_guard<std::mutex> lock(m_aheadMutex);
        helpers.swap(m_aheadThreads);
    }
    // Waits until the helpers have worked through their whole lists; there is no early stop. The
    // lock is free meanwhile because they need it to publish.
    for (std::thread& helper : helpers) helper.join();
    // Declared before the lock, so the pictures are freed after the mutex is released.
    std::map<std::string, std::shared_ptr<AheadPicture>> dropped;
    std::lock_guard<std::mutex> lock(m_aheadMutex);
    dropped.swap(m_ahead);
}

// The callback may run before this returns, when nothing is queued and the answer is known.
// Otherwise it runs from deliverFinished(), with null for a picture that cannot be loaded.
void TextureCache::addImageAsync(const std::string& path, AsyncCallback callback) {
    const std::string fullPath = resolvePath(path);
    if (fullPath.empty()) log(kTag, "missing picture %s", path.c_str());
    // Holds a reference so that the texture outlives the callback even if that removes it from the
    // cache.
    RefPtr<Texture2D> cached(fullPath.empty() ? nullptr : textureForKey(fullPath));
    auto request = std::make_shared<AsyncRequest>();
    request->fullPath = fullPath;
    request->callback = std::move(callback);
    // Missing files and pictures already cached need no decoding.
    request->needsDecode = !fullPath.empty() && !cached;
    bool answerNow = false;
    {
        std::lock_guard<std::mutex> lock(m_asyncMutex);
        // If A is still decoding and B is already cached, B is queued behind A and not answered
        // here.
        if (m_requests.empty() && !request->needsDecode) {
            answerNow = true;
        } else {
            // Something is in flight: this answer waits its turn to keep the request order.
            m_requests.push_back(request);
            if (request->needsDecode)
                m_toDecode.push_back(request);
            else
                request->done = true;
        }
    }
    if (answerNow) {
        // Called with no lock held, so the callback may use the cache again.
        if (request->callback) request->callback(cached.get());
        return;
    }
    if (request->needsDecode) {
        // startLoader() locks m_asyncMutex itself, so it must come after the block above. A loader
        // not yet waiting misses no work, since it checks m_toDecode before it sleeps.
        startLoader();
        m_asyncCondition.notify_one();
    } else {
        requestDelivery();
    }
}

void TextureCache::postDelivery() {
    // Looked up again when the task runs: the cache may have been destroyed in between.
    GameThreadQueue::instance().post([] {
        if (TextureCache* cache = instancePointer()) cache->deliverFinished();
    });
}

void TextureCache::startLoader() {
    std::lock_guard<std::mutex> lock(m_asyncMutex);
    // Still joinable means the loader is running or waiting, and one is enough.
    if (m_loader.joinable()) return;
    m_stopLoader = false;
    m_loader = std::thread([this] { loaderMain(); });
}

void TextureCache::stopLoader() {
    {
        std::lock_guard<std::mutex> lock(m_asyncMutex);
        if (!m_loader.joinable()) return;
        // Set under the mutex, so the loader cannot miss it between its check and its sleep.
        m_stopLoader = true;
    }
    m_asyncCondition.notify_all();
    // A decode in progress is finished first; the loader looks at the flag only between pictures.
    m_loader.join();
    std::lock_guard<std::mutex> lock(m_asyncMutex);
    m_toDecode.clear();
    // Requests still unanswered are dropped and their callbacks are not called.
    m_requests.clear();
}

void TextureCache::loaderMain() {
    for (;;) {
        std::shared_ptr<AsyncRequest> request;
        {
            std::unique_lock<std::mutex> lock(m_asyncMutex);
            m_asyncCondition.wait(lock, [this] { return m_stopLoader || !m_toDecode.empty(); });
            // Stopping wins over pictures still in the queue.
            if (m_stopLoader) return;
            request = m_toDecode.front();
            m_toDecode.pop_front();
        }
        // Decoding only: textures are made on the game thread. The image is not autoreleased here (the
        // pool belongs to the game thread); the request owns its one reference.
        auto* image = new Image();
        if (image->initWithImageFile(request->fullPath)) {
            RefPtr<Image> owned = RefPtr<Image>::adopt(image);
            std::lock_guard<std::mutex> lock(m_asyncMutex);
            request->image = std::move(owned);
            request->done = true;
        } else {
            delete image;
            std::lock_guard<std::mutex> lock(m_asyncMutex);
            // A failed decode is marked done as well; left open, it would hold back every later
            // answer.
            request->done = true;
        }
        requestDelivery();
    }
}

void TextureCache::requestDelivery() {
    // One delivery a frame at most: the upload budget is the frame's, not each task's.
    if (!m_deliveryPosted.exchange(true)) postDelivery();
}

void TextureCache::deliverFinished() {
    // Answers go out in request order: a finished request waits for every earlier one. Uploads are
    // spread over frames (a count, not a time, so a run is the same on every machine): a layout
    // preloaded at once would otherwise upload all its pictures in one long frame.
    m_deliveryPosted = false;
    int uploads = 0;
    for (;;) {
        std::shared_ptr<AsyncRequest> request;
        {
            std::lock_guard<std::mutex> lock(m_asyncMutex);
            // An unfinished first request ends the round; the loader asks for another delivery
            // when it is done.
            if (m_requests.empty() || !m_requests.front()->done) return;
            // Only a request holding a decoded image stops at the budget. Cached, missing and
            // failed ones need no upload from here and are still answered.
            if (uploads == kUploadsPerFrame && m_requests.front()->image) {
                requestDelivery();
                return;
            }
            request = m_requests.front();
            m_requests.pop_front();
        }
        RefPtr<Texture2D> texture;
        if (!request->fullPath.empty()) {
            // Two requests for one path may both have been decoded; the second finds the first
            // one's texture here and uploads nothing.
            texture = textureForKey(request->fullPath);
            if (!texture && request->image) {
                ++uploads;
                texture = Texture2D::createWithImage(request->image.get());
                if (texture) {
                    Entry entry;
                    entry.texture = texture;
                    entry.fromFile = true;
                    insert(request->fullPath, std::move(entry));
                }
            }
            // Cached when asked but removed since: load it now rather than answer null for a good file.
            if (!texture && !request->needsDecode) texture = addImage(request->fullPath);
            if (!texture) log(kTag, "cannot load %s", request->fullPath.c_str());
        }
        // Frees the decoded pixels before the callback runs. No lock is held there, so the
        // callback may ask for more pictures.
        request->image.reset();
        if (request->callback) request->callback(texture.get());
    }
}

size_t TextureCache::getPendingAsyncCount() const {
    std::lock_guard<std::mutex> lock(m_asyncMutex);
    // Includes requests that are decoded but not yet answered.
    return m_requests.size();
}

bool TextureCache::isDecoding() const {
    std::lock_guard<std::mutex> lock(m_asyncMutex);
    for (const auto& request : m_requests)
        if (request->needsDecode && !request->done) return true;
    return false;
}

// A known key returns its texture and ignores the given image. With an empty key the texture is
// not cached, so the caller must retain it.
Texture2D* TextureCache::addUIImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    if (!key.empty())
        if (Texture2D* cached = textureForKey(key)) return cached;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    if (!key.empty()) {
        Entry entry;
        entry.texture = texture;
        // The key names no file to read again, so the image is kept for reloadAllTextures(), at
        // the cost of its pixels in memory.
        entry.keptImage = image;
        insert(key, std::move(entry));
    }
    return texture;
}

// Matches the exact key without resolving it. The caller gets no reference, so removing the entry
// may free the texture.
Texture2D* TextureCache::textureForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    auto it = m_textures.find(key);
    if (it == m_textures.end()) {
        // Callers may pass a name as well as the resolved full path.
        return nullptr;
    }
    return it->second.texture.get();
}

// Takes the reference under the lock, so the texture cannot be freed between being found and being
// retained.
RefPtr<Texture2D> TextureCache::retainTextureForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    auto it = m_textures.find(key);
    return it == m_textures.end() ? RefPtr<Texture2D>() : it->second.texture;
}

std::string TextureCache::keyForTexture(const Texture2D* texture) const {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    // A linear search; a texture stored under several keys yields the first in key order.
    for (const auto& [key, entry] : m_textures)
        if (entry.texture.get() == texture) return key;
    return {};
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    std::vector<Entry> dropped;  // released outside the lock
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        // Goes through the whole map, because one texture may be stored under several keys.
        for (auto it = m_textures.begin(); it != m_textures.end();) {
            if (it->second.texture.get() == texture) {
                dropped.push_back(std::move(it->second));
                it = m_textures.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    std::vector<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        auto it = m_textures.find(key);
        if (it == m_textures.end()) {
            // The key is tried as given first, which finds textures from addUIImage(), and only
            // then as a file name.
            const std::string fullPath = resolvePath(key);
            it = fullPath.empty() ? m_textures.end() : m_textures.find(fullPath);
        }
        if (it == m_textures.end()) return;
        dropped.push_back(std::move(it->second));
        m_textures.erase(it);
    }
}

void TextureCache::removeUnusedTextures() {
    // Pictures decoded but not yet collected count as unused too. This waits for their helpers.
    dropDecodedAhead();
    std::vector<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        for (auto it = m_textures.begin(); it != m_textures.end();) {
            // A count of 1 means that the cache's own reference is the last one.
            if (it->second.texture->getReferenceCount() == 1) {
                dropped.push_back(std::move(it->second));
                it = m_textures.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TextureCache::removeAllTextures() {
    dropDecodedAhead();
    std::map<std::string, Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        // Swapping empties the map under the lock; the textures are released after it, and those
        // retained elsewhere live on.
        dropped.swap(m_textures);
    }
}

void TextureCache::reloadAllTextures() {
    // Copied entries hold references, so the decoding and uploading below run without the lock and
    // no texture can vanish meanwhile.
    std::vector<std::pair<std::string, Entry>> entries;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        for (const auto& kv : m_textures) entries.emplace_back(kv.first, kv.second);
    }
    for (auto& [key, entry] : entries) {
        Texture2D* texture = entry.texture.get();
        // The Texture2D objects stay the same, so pointers held elsewhere remain valid. If the
        // reload fails the name stays 0, and no name from the lost context is used.
        texture->forgetGLName();
        bool ok = false;
        if (entry.keptImage) {
            ok = texture->reupload(entry.keptImage.get());
        } else if (entry.fromFile) {
            auto* image = new Image();
            // The key is the full path. reupload() refuses a picture whose size has changed since
            // the first load.
            ok = image->initWithImageFile(key) && texture->reupload(image);
            image->release();
        }
        if (!ok) log(kTag, "reload of %s failed", key.c_str());
    }
}

size_t TextureCache::getTextureCount() const {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    return m_textures.size();
}

}  // namespace eng
