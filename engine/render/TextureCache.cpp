#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"

namespace eng {

namespace {
constexpr const char* kTag = "TextureCache";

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
    stopLoader();
    removeAllTextures();
}

std::string TextureCache::resolvePath(const std::string& path) {
    if (path.empty()) return {};
    return FileUtils::instance().fullPathForFilename(path);
}

void TextureCache::insert(const std::string& key, Entry entry) {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    m_textures[key] = std::move(entry);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = resolvePath(path);
    if (fullPath.empty()) {
        log(kTag, "missing picture %s", path.c_str());
        return nullptr;
    }
    if (Texture2D* cached = textureForKey(fullPath)) return cached;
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

void TextureCache::addImageAsync(const std::string& path, AsyncCallback callback) {
    const std::string fullPath = resolvePath(path);
    if (fullPath.empty()) log(kTag, "missing picture %s", path.c_str());
    RefPtr<Texture2D> cached(fullPath.empty() ? nullptr : textureForKey(fullPath));
    auto request = std::make_shared<AsyncRequest>();
    request->fullPath = fullPath;
    request->callback = std::move(callback);
    // Missing files and pictures already cached need no decoding.
    request->needsDecode = !fullPath.empty() && !cached;
    bool answerNow = false;
    {
        std::lock_guard<std::mutex> lock(m_asyncMutex);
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
        if (request->callback) request->callback(cached.get());
        return;
    }
    if (request->needsDecode) {
        startLoader();
        m_asyncCondition.notify_one();
    } else {
        postDelivery();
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
    if (m_loader.joinable()) return;
    m_stopLoader = false;
    m_loader = std::thread([this] { loaderMain(); });
}

void TextureCache::stopLoader() {
    {
        std::lock_guard<std::mutex> lock(m_asyncMutex);
        if (!m_loader.joinable()) return;
        m_stopLoader = true;
    }
    m_asyncCondition.notify_all();
    m_loader.join();
    std::lock_guard<std::mutex> lock(m_asyncMutex);
    m_toDecode.clear();
    m_requests.clear();
}

void TextureCache::loaderMain() {
    for (;;) {
        std::shared_ptr<AsyncRequest> request;
        {
            std::unique_lock<std::mutex> lock(m_asyncMutex);
            m_asyncCondition.wait(lock, [this] { return m_stopLoader || !m_toDecode.empty(); });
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
            request->done = true;
        }
        postDelivery();
    }
}

void TextureCache::deliverFinished() {
    // Answers go out in request order: a finished request waits for every earlier one.
    for (;;) {
        std::shared_ptr<AsyncRequest> request;
        {
            std::lock_guard<std::mutex> lock(m_asyncMutex);
            if (m_requests.empty() || !m_requests.front()->done) return;
            request = m_requests.front();
            m_requests.pop_front();
        }
        RefPtr<Texture2D> texture;
        if (!request->fullPath.empty()) {
            texture = textureForKey(request->fullPath);
            if (!texture && request->image) {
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
        request->image.reset();
        if (request->callback) request->callback(texture.get());
    }
}

size_t TextureCache::getPendingAsyncCount() const {
    std::lock_guard<std::mutex> lock(m_asyncMutex);
    return m_requests.size();
}

bool TextureCache::isDecoding() const {
    std::lock_guard<std::mutex> lock(m_asyncMutex);
    for (const auto& request : m_requests)
        if (request->needsDecode && !request->done) return true;
    return false;
}

Texture2D* TextureCache::addUIImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    if (!key.empty())
        if (Texture2D* cached = textureForKey(key)) return cached;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    if (!key.empty()) {
        Entry entry;
        entry.texture = texture;
        entry.keptImage = image;
        insert(key, std::move(entry));
    }
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    auto it = m_textures.find(key);
    if (it == m_textures.end()) {
        // Callers may pass a name as well as the resolved full path.
        return nullptr;
    }
    return it->second.texture.get();
}

RefPtr<Texture2D> TextureCache::retainTextureForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    auto it = m_textures.find(key);
    return it == m_textures.end() ? RefPtr<Texture2D>() : it->second.texture;
}

std::string TextureCache::keyForTexture(const Texture2D* texture) const {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    for (const auto& [key, entry] : m_textures)
        if (entry.texture.get() == texture) return key;
    return {};
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    std::vector<Entry> dropped;  // released outside the lock
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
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
            const std::string fullPath = resolvePath(key);
            it = fullPath.empty() ? m_textures.end() : m_textures.find(fullPath);
        }
        if (it == m_textures.end()) return;
        dropped.push_back(std::move(it->second));
        m_textures.erase(it);
    }
}

void TextureCache::removeUnusedTextures() {
    std::vector<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        for (auto it = m_textures.begin(); it != m_textures.end();) {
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
    std::map<std::string, Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        dropped.swap(m_textures);
    }
}

void TextureCache::reloadAllTextures() {
    std::vector<std::pair<std::string, Entry>> entries;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        for (const auto& kv : m_textures) entries.emplace_back(kv.first, kv.second);
    }
    for (auto& [key, entry] : entries) {
        Texture2D* texture = entry.texture.get();
        texture->forgetGLName();
        bool ok = false;
        if (entry.keptImage) {
            ok = texture->reupload(entry.keptImage.get());
        } else if (entry.fromFile) {
            auto* image = new Image();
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
