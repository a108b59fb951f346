// Screen capture, the last screenshot and its saving; files and folders.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "src/toolkit/utils/ZQGraphics.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace fs = std::filesystem;

namespace {

// Renders a node into an off-screen texture, reads it back and remembers it as the last
// screenshot, which can then be shown, saved or released. The functions share one LastScreenShot
// record, and the texture cache holds the matching texture under a fixed key or the file's own
// key. Taking a new screenshot releases the previous one first, while a failed attempt leaves it
// in place. Saving writes the kept pixels or copies or converts the remembered file, and uses the
// action bridge for folders and messages. The remaining functions build paths, copy and delete
// files, and list folders either directly or through the shell.
constexpr const char* kTag = "ZQUtils";
constexpr const char* kAlbumSaved = "Success!|The picture that created has been added into your Photos Album!";
constexpr const char* kAlbumFailed = "Sorry!|The picture could not be saved into your Photos Album.";

std::string str(const char* text) { return text ? std::string(text) : std::string(); }

void logFailure(const char* function, const std::string& message) {
    eng::log(kTag, "%s: %s", function, message.c_str());
}

// The last screenshot: a kept capture or the full path of a loaded picture file, never both.
struct LastScreenShot {
    eng::RefPtr<eng::Image> image;
    // Holds the cache's key for the texture, which serves both to remove the texture and to read
    // the file again.
    std::string file;
};

LastScreenShot& last() {
    static LastScreenShot s;
    return s;
}

eng::TextureCache* cache() { return eng::TextureCache::getInstance(); }

// Keeps a read-back as the last screenshot and caches its texture.
eng::Texture2D* keepImage(eng::Image* image) {
    // The release comes first because the old and new textures share one cache key; released
    // afterwards, the new texture would be removed again.
    ZQUtils::releaseLastScreenShot();
    last().image = image;
    return cache()->addUIImage(image, ZQUtils::kScreenShotKey);
}

enum class PictureFormat { Unknown, Png, Jpeg };

// By the first bytes, so a file named wrongly is still judged by what it holds.
PictureFormat sniffFormat(const std::vector<uint8_t>& bytes) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is checked before the bytes are compared, so an empty or very short file is Unknown
    // and nothing is read past its end.
    if (bytes.size() >= sizeof png && std::memcmp(bytes.data(), png, sizeof png) == 0) return PictureFormat::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureFormat::Jpeg;
    return PictureFormat::Unknown;
}

// Other formats become Unknown, which keeps saveLastScreenShot from copying bytes straight into
// such a file.
PictureFormat formatForPath(const std::string& path) {
    switch (eng::Image::formatForPath(path)) {
        case eng::Image::Format::Png: return PictureFormat::Png;
        case eng::Image::Format::Jpeg: return PictureFormat::Jpeg;
        default: return PictureFormat::Unknown;
    }
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the state tested next also covers a write that fails
    // at the very end, such as on a full disk.
    out.close();
    return static_cast<bool>(out);
}

// "folder" + "/" + name with exactly one "/" between them.
std::string joinPath(const std::string& folder, const std::string& name) {
    // Without this case an empty folder would turn "a.png" into "/a.png", a path at the root.
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Lexically normal, without a trailing "/".
std::string normalFolder(const std::string& folder) {
    // Works on the text alone: "a/./b/../c/" becomes "a/c", links are not followed and the folder
    // need not exist. The loop below stops at one character, so "/" stays as it is.
    std::string n = fs::path(folder).lexically_normal().generic_string();
    while (n.size() > 1 && n.back() == '/') n.pop_back();
    return n;
}

bool isInside(const std::string& folder, const std::string& root) {
    if (root.empty()) return false;
    const std::string f = normalFolder(folder), r = normalFolder(root);
    // Besides the equal start, the next character must be "/", so "/files/app/x" is inside
    // "/files/app" but "/files/app2" is not.
    return f == r || (f.size() > r.size() && f.compare(0, r.size(), r) == 0 && f[r.size()] == '/');
}

// The game's own storage is read directly; anything else (packaged assets) only the shell can list.
bool isPrivateFolder(const std::string& folder) {
    if (folder.rfind("/data/data/", 0) == 0) return true;
    const eng::FileUtils& files = eng::FileUtils::instance();
    return isInside(folder, files.getWritablePath()) || isInside(folder, files.getTemporaryPath());
}

// The length test keeps the subtraction from wrapping below zero. An empty suffix matches every
// name.
bool endsWith(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// ----- capture ----------------------------------------------------------------------------------------

eng::Texture2D* ZQUtils::captureScreen(eng::Node* node, bool scaleToScreen) {
    // A rectangle of zero width stands for the whole visible area.
    return captureScreen(node, eng::Rect(0, 0, 0, 0), scaleToScreen);
}

// Moves, and if asked scales, the node so that the wanted area starts at the target's origin,
// draws it once, puts the node back and reads the picture. Returns null on failure, and the
// previous screenshot is then still the last one.
eng::Texture2D* ZQUtils::captureScreen(eng::Node* node, const eng::Rect& rect, bool scaleToScreen) {
    if (!node) {
        logFailure("captureScreen", "no node");
        return nullptr;
    }
    eng::Director* director = eng::Director::getInstance();
    eng::Rect area = rect;
    // The width alone decides: when it is 0, the origin and height passed in are ignored too.
    if (area.size.width == 0) area = eng::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    // With a view scale of 2, an area of 100 by 50 is drawn into a target of 200 by 100. Without
    // scaling or without a view both factors stay 1.
    float sx = 1, sy = 1;
    if (scaleToScreen) {
        if (eng::GLView* view = director->getOpenGLView()) {
            sx = view->getScaleX();
            sy = view->getScaleY();
        }
    }
    eng::RefPtr<eng::RenderTexture> target =
        eng::RenderTexture::create(area.size.width * sx, area.size.height * sy, true);
    if (!target) {
        logFailure("captureScreen", "the picture would be under one pixel; the last screenshot is kept");
        return nullptr;
    }

    // The node is changed only after the target exists, so the early returns above have nothing to
    // restore.
    const float scaleX = node->getScaleX(), scaleY = node->getScaleY();
    const eng::Point position = node->getPosition();
    const eng::Point anchor = node->getAnchorPoint();
    if (scaleToScreen) {
        node->setScaleX(scaleX * sx);
        node->setScaleY(scaleY * sy);
        // Scaling works around the anchor point, so it is moved to the corner to keep that corner
        // in place while the node grows.
        node->setAnchorPoint(eng::Point(0, 0));
        // The origin is multiplied by the scale because the node's content has grown by it: with
        // position 0, origin 40 and scale 2 the node moves to -80.
        node->setPosition(position.x - sx * area.origin.x, position.y - sy * area.origin.y);
    } else {
        node->setPosition(position.x - area.origin.x, position.y - area.origin.y);
    }

    // Clears to fully transparent, so parts the node does not cover have zero alpha in the
    // picture.
    target->beginWithClear(0, 0, 0, 0);
    // Clipped layers follow their own capture rule while the flag is set.
    s_isCaptureScreen = true;
    node->visit();
    s_isCaptureScreen = false;
    target->end();

    // The node is restored before the read-back, so a failure there does not leave it moved or
    // scaled.
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);

    eng::Image* image = target->createImage(true);
    if (!image) {
        logFailure("captureScreen", "the picture could not be read back");
        return nullptr;
    }
    return keepImage(image);
}

eng::Texture2D* ZQUtils::captureScreenFromRender(eng::RenderTexture* renderTexture) {
    if (!renderTexture) {
        logFailure("captureScreenFromRender", "no render texture");
        return nullptr;
    }
    eng::Image* image = renderTexture->createImage(true);
    if (!image) {
        logFailure("captureScreenFromRender", "the picture could not be read back");
        return nullptr;
    }
    return keepImage(image);
}

eng::Texture2D* ZQUtils::captureScreenFromFile(const char* file) {
    const std::string name = str(file);
    // The reference is held in a local RefPtr because the release further down removes textures
    // from the cache while this one is still needed.
    eng::RefPtr<eng::Texture2D> texture = name.empty() ? nullptr : cache()->addImage(name);
    if (!texture) {
        logFailure("captureScreenFromFile", "no picture in \"" + name + "\"; the last screenshot is kept");
        return nullptr;
    }
    // The cache's key is remembered rather than the name passed in, so later comparisons and
    // removals match the cache's entry.
    const std::string key = cache()->keyForTexture(texture.get());
    // Loading the remembered file again must not drop the texture just found.
    if (last().file == key) last().file.clear();
    // Clears any kept capture as well, so the record holds just the file once its key is stored.
    releaseLastScreenShot();
    last().file = key;
    return texture.get();
}

eng::Texture2D* ZQUtils::getLastScreenShotTexture() {
    if (last().image) {
        eng::Texture2D* texture = cache()->textureForKey(kScreenShotKey);
        // The cached texture may be gone, for instance after the bridge's removal of unused
        // textures, so it is made again from the kept image.
        return texture ? texture : cache()->addUIImage(last().image.get(), kScreenShotKey);
    }
    // For a remembered file the cache is asked by path, so a dropped texture can be loaded again.
    if (!last().file.empty()) return cache()->addImage(last().file);
    return nullptr;
}

// Null when the last screenshot is a file or when there is none.
eng::Image* ZQUtils::getLastScreenShotImage() { return last().image.get(); }

std::string ZQUtils::getLastScreenShotFile() { return last().file; }

// Forgets the image or file and removes its texture from the cache. Calling it with nothing
// remembered is allowed.
void ZQUtils::releaseLastScreenShot() {
    LastScreenShot& s = last();
    s.image.reset();
    cache()->removeTextureForKey(kScreenShotKey);
    if (!s.file.empty()) {
        cache()->removeTextureForKey(s.file);
        s.file.clear();
    }
}

// ----- saving -----------------------------------------------------------------------------------------

bool ZQUtils::saveLastScreenShot(const char* path, bool toRGB, bool unblend) {
    const std::string target = str(path);
    const LastScreenShot& s = last();
    if (target.empty()) {
        logFailure("saveLastScreenShot", "no path");
        return false;
    }
    if (s.image) {
        const eng::Image* picture = s.image.get();
        eng::RefPtr<eng::Image> copy;
        if (unblend) {
            // On a copy: saving again, or showing the capture afterwards, still sees the kept pixels.
            copy = s.image->clone();
            ZQGraphics::unblendAlpha(copy.get());
            picture = copy.get();
        }
        if (!picture->saveToFile(target, toRGB)) {
            logFailure("saveLastScreenShot", "cannot write " + target);
            return false;
        }
        return true;
    }
    if (!s.file.empty()) {
        std::optional<std::vector<uint8_t>> bytes = eng::FileUtils::instance().getFileData(s.file);
        // The file was loaded earlier but may have been deleted since, so it is read afresh and
        // its absence is an ordinary failure.
        if (!bytes) {
            logFailure("saveLastScreenShot", "the remembered picture " + s.file + " is gone");
            return false;
        }
        const PictureFormat from = sniffFormat(*bytes);
        // Bytes are copied unchanged when the content already has the format that the target's
        // name asks for. PNG with toRGB is the exception, as it may carry alpha and has to be
        // encoded again. So JPEG data going to "a.jpg" is copied with either toRGB value, while
        // PNG data going to "a.jpg" is decoded and saved anew.
        const bool copy = from != PictureFormat::Unknown && from == formatForPath(target) &&
                          !(toRGB && from == PictureFormat::Png);
        if (copy) {
            if (!writeBytes(target, *bytes)) {
                logFailure("saveLastScreenShot", "cannot write " + target);
                return false;
            }
            return true;
        }
        eng::RefPtr<eng::Image> image = eng::Image::create();
        if (!image->initWithImageData(bytes->data(), bytes->size())) {
            logFailure("saveLastScreenShot", "the remembered picture " + s.file + " does not decode");
            return false;
        }
        if (!image->saveToFile(target, toRGB)) {
            logFailure("saveLastScreenShot", "cannot write " + target);
            return false;
        }
        return true;
    }
    logFailure("saveLastScreenShot", "no last screenshot");
    return false;
}

// Saves into the shell's temporary folder and returns the path, or an empty string on failure. The
// name depends only on toRGB, "screenshot.jpg" or "screenshot.png", so later saves of the same
// kind go to the same path.
std::string ZQUtils::saveLastScreenShot(bool toRGB, bool unblend) {
    if (!last().image && last().file.empty()) {
        logFailure("saveLastScreenShot", "no last screenshot");
        return "";
    }
    const std::string folder = getTemporaryFolderPath();
    if (folder.empty()) {
        logFailure("saveLastScreenShot", "the shell named no temporary folder");
        return "";
    }
    const std::string path = joinPath(folder, std::string("screenshot") + (toRGB ? ".jpg" : ".png"));
    return saveLastScreenShot(path.c_str(), toRGB, unblend) ? path : "";
}

bool ZQUtils::saveLastScreenShotToSystemAlbum(const char* albumName, bool toRGB, bool unblend) {
    const std::string name = str(albumName);
    // Action 5 sends the album name and expects the folder to write into; an empty answer counts
    // as failure.
    const std::string folder = callaction_retstr(5, name.c_str());
    bool saved = false;
    std::string path;
    if (folder.empty()) {
        logFailure("saveLastScreenShotToSystemAlbum", "the shell named no album folder");
    } else {
        // The time text follows the album name, so pictures saved at different times get different
        // names.
        path = folder + "/" + name + getSystemYMDHMS() + (toRGB ? ".jpg" : ".png");
        saved = saveLastScreenShot(path.c_str(), toRGB, unblend);
    }
    if (saved) {
        // The shell is told the path only after the file has been written, so it is not pointed at
        // a missing picture.
        callaction_void(17, path.c_str());
        showMessage(kAlbumSaved);
    } else {
        showMessage(kAlbumFailed);
    }
    return saved;
}

// ----- files and folders ------------------------------------------------------------------------------

std::string ZQUtils::getWritableFolderPath(const char* subfolder) {
    // Returns the writable folder itself when no subfolder is given or when the subfolder is
    // refused, so the result alone does not show a refusal.
    std::string folder = eng::FileUtils::instance().getWritablePath();
    const std::string sub = str(subfolder);
    if (sub.empty()) return folder;
    // Normalising first brings hidden climbs to the front: "a/../../b" becomes "../b" and is
    // refused, while "a/../b" becomes "b" and passes. The empty test stands before begin() is
    // read, as an empty path has no first part.
    const fs::path relative = fs::path(sub).lexically_normal();
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") {
        logFailure("getWritableFolderPath", "subfolder \"" + sub + "\" refused: it leaves the writable folder");
        return folder;
    }
    folder = joinPath(folder, sub);
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        // mkdir makes one level, so for "a/b" the folder "a" must exist already. If it fails
        // because the folder has appeared in the meantime, that counts as success. On a real
        // failure the path is still returned after the log entry.
        if (::mkdir(folder.c_str(), 0755) != 0 && !fs::is_directory(folder, ec)) {
            logFailure("getWritableFolderPath", "cannot make " + folder + ": " + std::strerror(errno));
        }
    }
    return folder;
}

// Returns 0 on success and a nonzero value on failure; a null path gives -1 without touching the
// disk.
int ZQUtils::deleteFile(const char* path) { return path ? std::remove(path) : -1; }

bool ZQUtils::copyFile(const char* from, const char* to) {
    const std::string source = str(from), target = str(to);
    // The whole source is in memory before the target is opened, so an unreadable source leaves an
    // existing target untouched. Very large files cost as much memory as their size.
    std::optional<std::vector<uint8_t>> bytes =
        source.empty() ? std::nullopt : eng::FileUtils::instance().getFileData(source);
    if (!bytes) {
        logFailure("copyFile", "cannot read \"" + source + "\"");
        return false;
    }
    if (target.empty() || !writeBytes(target, *bytes)) {
        logFailure("copyFile", "cannot write \"" + target + "\"");
        return false;
    }
    return true;
}

std::string ZQUtils::getFilePath(const char* path) {
    const std::string p = str(path);
    const size_t slash = p.rfind('/');
    // Keeps the slash: "a/b/c.png" gives "a/b/", and a path without a slash gives an empty string.
    return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}

std::string ZQUtils::getFileName(const char* path) {
    const std::string p = str(path);
    const size_t slash = p.rfind('/');
    // "a/b/c.png" gives "c.png", a bare name comes back whole, and a path ending in "/" gives an
    // empty string.
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

int ZQUtils::getFileNameNo(const char* path) {
    const std::string p = str(path);
    const size_t slash = p.rfind('/');
    const size_t dot = p.rfind('.');
    // Both a folder and an extension are required: "levels/12.json" gives 12, but "12.json" and
    // "levels.d/12" give -1. A name that does not start with a number, as in "levels/x.json",
    // gives 0 from atoi.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return -1;
    return std::atoi(p.substr(slash + 1, dot - slash - 1).c_str());
}

// Appends full paths to out without clearing it, so the ordering at the end also covers entries
// the caller had put there.
void ZQUtils::getFolderFiles(const char* folder, std::vector<std::string>& out, const char* suffix, int order) {
    const std::string dir = str(folder), ending = str(suffix);
    if (isPrivateFolder(dir)) {
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec) logFailure("getFolderFiles", "cannot read " + dir + ": " + ec.message());
        // The increment reports errors through ec instead of throwing, and the loop stops on the
        // first one. Files found up to then stay in out.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Skips hidden entries, directories and names with another ending; subfolders are not
            // searched.
            if (name.empty() || name[0] == '.' || it->is_directory(ec) || !endsWith(name, ending)) continue;
            out.push_back(joinPath(dir, name));
        }
    } else {
        const std::string answer = callaction_retstr(28, (dir + "|" + ending).c_str());
        size_t start = 0;
        // Splits the answer at "|" and drops empty pieces: "a.png||b.png" gives two files. After
        // the last piece start lies past the end, which stops the loop.
        while (start < answer.size()) {
            size_t bar = answer.find('|', start);
            if (bar == std::string::npos) bar = answer.size();
            if (bar > start) out.push_back(joinPath(dir, answer.substr(start, bar - start)));
            start = bar + 1;
        }
    }
    // Order 1 sorts by character, so "10.png" comes before "2.png". Order 2 merely reverses the
    // order found and is not a descending sort. Any other value leaves the order as listed.
    if (order == 1) {
        std::sort(out.begin(), out.end());
    } else if (order == 2) {
        std::reverse(out.begin(), out.end());
    }
}
