#pragma once
// The shared texture cache. Textures are keyed by the full path FileUtils resolves (or a free key for
// textures made from in-memory images). Game thread only, except textureForKey / retainTextureForKey,
// which take the cache's lock and may be called from a worker thread (they never create textures).
//
// addImageAsync decodes on one loader thread; textures are made and callbacks run on the game thread
// through GameThreadQueue, at most kUploadsPerFrame uploads a frame. Every request gets exactly one
// callback, in request order, with null on failure. A request for a texture already cached is answered at once when nothing is in flight
// (otherwise it waits its turn behind the earlier requests).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace eng {

class TextureCache {
public:
    using AsyncCallback = std::function<void(Texture2D*)>;
    // Asynchronous answers that upload a picture, at most, per frame; answers without an upload follow
    // at once.
    static constexpr int kUploadsPerFrame = 8;

    static TextureCache* getInstance();
    // Stops the loader thread and drops every texture (end of run, tests).
    static void destroyInstance();

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // Synchronous load; null (and a log line) for a missing or undecodable file.
    Texture2D* addImage(const std::string& path);
    void addImageAsync(const std::string& path, AsyncCallback callback);
    // Decodes the named pictures not cached yet on several threads at once, then makes their textures
    // here in the order given, so the synchronous loads that follow find them cached: a layout's
    // pictures cost one decode's time, not the sum. Missing or undecodable pictures are left alone (the
    // load that asks for them reports them, as ever).
    void prefetchImages(const std::vector<std::string>& paths);
    // Starts decoding the named pictures on helper threads and returns at once; it needs no GL context,
    // so a launch can run it while the driver starts. The loads that later ask for one of them take its
    // pixels (waiting for it if need be). Missing or undecodable pictures are left to those loads to
    // report. What no load took is dropped by removeUnusedTextures and removeAllTextures.
    void decodeAhead(const std::vector<std::string>& paths);
    // A texture from an in-memory image under key; the image is kept for reloadAllTextures. An existing
    // texture under the key is returned as it is.
    Texture2D* addUIImage(Image* image, const std::string& key);

    Texture2D* textureForKey(const std::string& key) const;
    // The same look-up with the texture retained under the lock (for worker threads).
    RefPtr<Texture2D> retainTextureForKey(const std::string& key) const;
    // The key a texture is cached under, or "" when it is not cached.
    std::string keyForTexture(const Texture2D* texture) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture held only by the cache (reference count 1).
    void removeUnusedTextures();
    void removeAllTextures();
    // After the GL context was recreated: files are decoded and uploaded again, textures made from kept
    // images are uploaded from them. Textures stay the same objects.
    void reloadAllTextures();

    size_t getTextureCount() const;
    // Requests not yet answered (loading, or waiting for an earlier request).
    size_t getPendingAsyncCount() const;
    // Some asked-for picture is still being decoded (its answer then waits for the game thread).
    bool isDecoding() const;
    // Full path for a name (FileUtils resolution when available).
    static std::string resolvePath(const std::string& path);

private:
    TextureCache();

    struct Entry {
        RefPtr<Texture2D> texture;
        RefPtr<Image> keptImage;  // textures from in-memory images
        bool fromFile = false;
    };
    struct AsyncRequest {
        std::string fullPath;
        AsyncCallback callback;
        bool needsDecode = true;
        bool done = false;
        RefPtr<Image> image;  // decoded on the loader thread; null on failure
    };

    void loaderMain();
    void startLoader();
    void stopLoader();
    void deliverFinished();  // game thread
    static void postDelivery();
    void requestDelivery();  // any thread
    void insert(const std::string& key, Entry entry);
    // A picture given to decodeAhead, once decoded (null when it did not decode); false when none.
    bool takeDecodedAhead(const std::string& fullPath, RefPtr<Image>* image);
    bool isDecodingAhead(const std::string& fullPath) const;
    void dropDecodedAhead();

    mutable std::mutex m_mapMutex;
    std::map<std::string, Entry> m_textures;

    mutable std::mutex m_asyncMutex;
    std::condition_variable m_asyncCondition;
    std::deque<std::shared_ptr<AsyncRequest>> m_requests;   // in request order (answers)
    std::deque<std::shared_ptr<AsyncRequest>> m_toDecode;   // loader's work queue
    bool m_stopLoader = false;
    std::atomic<bool> m_deliveryPosted{false};
    std::thread m_loader;

    struct AheadPicture {
        RefPtr<Image> image;
        bool done = false;
    };
    mutable std::mutex m_aheadMutex;
    std::condition_variable m_aheadDecoded;
    std::map<std::string, std::shared_ptr<AheadPicture>> m_ahead;
    std::vector<std::thread> m_aheadThreads;
};

}  // namespace eng
