/*
 * Turns asset names and absolute paths into paths of existing files inside permitted folders,
 * reads those files, and creates folders and files for the game's output. Lookups go through
 * resolve(), which hands absolute paths to a separate check and tries relative names under each
 * search path and then the root, remembering hits in a cache. Settings and cache share one
 * non-recursive mutex, so methods copy what they need under it and touch the disk after releasing
 * it. Setting the root or adding a search path empties the cache, since old hits could then be
 * wrong.
 */
#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

constexpr const char* kTag = "FileUtils";

// An empty path stays empty instead of becoming "/", so "unset" and "does not exist" survive the
// call and isInside() can reject them.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// "" when the path does not exist.
std::string canonicalOf(const std::string& path) {
    std::error_code ec;
    // canonical() follows symlinks and needs the path to exist; a failure arrives in ec instead of
    // as a filesystem exception.
    const fs::path real = fs::canonical(path, ec);
    return ec ? std::string() : real.string();
}

// The real path lies inside the folder (canonical, with trailing '/'), or is the folder itself.
bool isInside(const std::string& real, const std::string& folder) {
    if (folder.empty() || real.empty()) return false;
    // The folder itself comes without its slash: "/a/b" has 4 characters against 5 for "/a/b/",
    // and those 4 must match.
    if (real.size() + 1 == folder.size()) return folder.compare(0, real.size(), real) == 0;
    // The folder's trailing slash takes part in the comparison, so "/a/bc" does not count as
    // inside "/a/b/".
    return real.size() >= folder.size() && real.compare(0, folder.size(), folder) == 0;
}

// A relative name normalised lexically; nullopt when it climbs out of its base.
std::optional<std::string> normaliseRelative(const std::string& name) {
    const fs::path normal = fs::path(name).lexically_normal();
    if (normal.empty()) return std::nullopt;
    const auto first = normal.begin();
    // Normalising moves surplus ".." parts to the front, so checking the first component is
    // enough: "a/../../x" becomes "../x".
    if (first == normal.end() || *first == "..") return std::nullopt;
    std::string text = normal.string();
    if (text == ".") return std::nullopt;
    return text;
}

// TMPDIR counts only when it is absolute, and the user id gives each user a separate folder.
// Without TMPDIR, user 1000 gets "/tmp/hospital-1000/".
std::string temporaryBase() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    return withSlash(base) + "hospital-" + std::to_string(static_cast<unsigned long>(::getuid())) + "/";
}

bool makeDirectories(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    // Each round extends the prefix to the next slash. For "/a/b/" it tries "/a", "/a/b" and, once
    // find() returns npos, the whole string.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || partial == "/") continue;
        // EEXIST is the normal answer for the upper folders, and also covers another process
        // creating one first.
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    // mkdir() reports EEXIST for a plain file as well, so this check is what proves the full path
    // is a directory.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isFileOrDirectory(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && (fs::is_regular_file(status) || fs::is_directory(status));
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() = default;

// The canonical form is stored because isInside() compares text; under a root spelled through a
// symlink, no real path would match. A folder that does not exist is logged and kept as an
// absolute path, while an empty path leaves the root unset, so relative names then find nothing.
void FileUtils::setAssetRoot(const std::string& path) {
    std::string root = canonicalOf(path);
    if (root.empty()) {
        log(kTag, "asset root %s does not exist", path.c_str());
        std::error_code ec;
        root = path.empty() ? std::string() : fs::absolute(path, ec).lexically_normal().string();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_assetRoot = withSlash(root);
    m_searchPaths.clear();
    m_cache.clear();
}

std::string FileUtils::getAssetRoot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_assetRoot;
}

void FileUtils::addSearchPath(const std::string& path) {
    if (isAbsolutePath(path)) {
        log(kTag, "refused search path %s: search paths are relative to the asset root", path.c_str());
        return;
    }
    const std::optional<std::string> normal = normaliseRelative(path);
    if (!normal) {
        if (fs::path(path).lexically_normal() != ".") {
            log(kTag, "refused search path %s: it leaves the asset root", path.c_str());
        }
        return;  // "" and "." are the root, which is always searched last
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string entry = withSlash(*normal);
    // A repeated path keeps its first position in the order. "ui" and "./ui/" both arrive here as
    // "ui/" and count as the same.
    for (const auto& existing : m_searchPaths) {
        if (existing == entry) return;
    }
    m_searchPaths.push_back(entry);
    m_cache.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_searchPaths;
}

bool FileUtils::isAbsolutePath(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/') return true;
    // Treating a drive form as absolute keeps "C:x" from being joined to the root like an ordinary
    // relative name.
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Expects a path that is already canonical, because isInside() compares text. The writable and
// temporary folders fall back to their defaults when no override is set, and are made canonical on
// each call since they may be created later.
bool FileUtils::isTrusted(const std::string& realPath) const {
    std::string root, writable, temporary;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        root = m_assetRoot;
        writable = m_writablePath.empty() ? getUserDataFolder() + "files/" : m_writablePath;
        temporary = m_temporaryPath.empty() ? temporaryBase() : m_temporaryPath;
    }
    // Folders that do not exist yet hold no files, so they trust nothing.
    return isInside(realPath, root) || isInside(realPath, withSlash(canonicalOf(writable))) ||
           isInside(realPath, withSlash(canonicalOf(temporary)));
}

// The check uses the real location, but the path is returned as it was given, symlinks included.
// Results are not cached, so the check runs again on each lookup.
std::string FileUtils::resolveAbsolute(const std::string& path) const {
    const std::string real = canonicalOf(path);
    if (real.empty()) return std::string();  // missing: not a refusal
    if (!isTrusted(real)) {
        log(kTag, "refused %s: outside the asset root and the game's own folders", path.c_str());
        return std::string();
    }
    return isFileOrDirectory(real) ? path : std::string();
}

std::string FileUtils::resolve(const std::string& name) const {
    if (name.empty()) return std::string();
    // A C string ends at the first NUL, so the file opened could differ from the name that was
    // checked.
    if (name.find('\0') != std::string::npos) {
        log(kTag, "refused a file name with a NUL byte");
        return std::string();
    }
    if (isAbsolutePath(name)) return resolveAbsolute(name);

    const std::optional<std::string> normal = normaliseRelative(name);
    if (!normal) {
        log(kTag, "refused %s: it leaves the asset root", name.c_str());
        return std::string();
    }

    std::string root;
    std::vector<std::string> searchPaths;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The key is the name as given, so "a.png" and "./a.png" have separate entries. Only hits
        // are stored: a file that appears later is still found, but a hit is returned without
        // looking at the disk again.
        const auto hit = m_cache.find(name);
        if (hit != m_cache.end()) return hit->second;
        root = m_assetRoot;
        searchPaths = m_searchPaths;
    }
    if (root.empty()) return std::string();
    searchPaths.emplace_back();  // the root itself, last

    // With root "/g/" and search path "hd/", the name "x/../a.png" tries "/g/hd/a.png" first and
    // "/g/a.png" second.
    for (const auto& searchPath : searchPaths) {
        const std::string candidate = root + searchPath + *normal;
        if (!isFileOrDirectory(candidate)) continue;
        // The text stays under the root; a symlink on the way may still lead out of it.
        if (!isInside(canonicalOf(candidate), root)) {
            log(kTag, "refused %s: it resolves outside the asset root", name.c_str());
            // Carries on, so that a refused candidate does not hide a valid one in a later folder.
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The lock was free during the disk checks, so the root may have changed meanwhile. A path
        // under the old root must not enter the cache that setAssetRoot() has cleared.
        if (m_assetRoot == root) m_cache[name] = candidate;
        return candidate;
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const { return resolve(name); }

bool FileUtils::isFileExist(const std::string& name) const {
    const std::string path = resolve(name);
    // resolve() accepts folders too, hence the extra test.
    return !path.empty() && isRegularFile(path);
}

std::optional<std::vector<uint8_t>> FileUtils::getFileData(const std::string& name) const {
    const std::string path = resolve(name);
    if (path.empty() || !isRegularFile(path)) {
        log(kTag, "no file %s", name.c_str());
        return std::nullopt;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        log(kTag, "cannot open %s: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    // Grows with each chunk read, so no size is needed in advance. An empty file gives an empty
    // vector, not nullopt.
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    // fread() returns 0 both at the end and on an error. Only ferror() tells them apart, and it
    // must be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        log(kTag, "cannot read %s", path.c_str());
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    auto bytes = getFileData(name);
    if (!bytes) return std::nullopt;
    // Bytes are copied unchanged, including any NULs.
    return std::string(bytes->begin(), bytes->end());
}

// Takes no lock, which lets isTrusted() call it while holding the mutex.
std::string FileUtils::getUserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "hospital/";  // relative values are invalid
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return withSlash(home) + ".local/share/hospital/";
    return temporaryBase() + "data/";
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_writablePath;
    }
    if (path.empty()) path = getUserDataFolder() + "files/";
    // A failure is only logged; the path is returned either way, so callers learn of it when they
    // use the folder.
    if (!makeDirectories(path, 0755)) log(kTag, "cannot create %s: %s", path.c_str(), std::strerror(errno));
    return path;
}

std::string FileUtils::getTemporaryPath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_temporaryPath;
    }
    if (path.empty()) path = temporaryBase();
    // Mode 0700 keeps other users out of folders created here; existing ones keep their mode.
    if (!makeDirectories(path, 0700)) log(kTag, "cannot create %s: %s", path.c_str(), std::strerror(errno));
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // "" passes through withSlash() unchanged and is read elsewhere as "no override".
    m_writablePath = withSlash(path);
}

void FileUtils::setTemporaryPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_temporaryPath = withSlash(path);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    const std::string full = isAbsolutePath(path) ? path : getWritablePath() + path;
    if (!makeDirectories(full, 0755)) {
        log(kTag, "cannot create %s: %s", full.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
    auto fail = [&](const std::string& what) {
        const std::string message = what + " " + path + ": " + std::strerror(errno);
        if (error) *error = message;
        log(kTag, "%s", message.c_str());
        return false;
    };
    const fs::path target(path);
    std::string folder = target.parent_path().string();
    // A bare file name has no parent, so the current directory is used.
    if (folder.empty()) folder = ".";
    if (!makeDirectories(folder, 0755)) return fail("cannot create the folder of");

    // rename() cannot cross filesystems, so the temporary file sits beside its target. For
    // "/a/b.txt" the pattern is "/a/.b.txt.XXXXXX", whose X's mkstemp() overwrites in place.
    std::string temporary = folder + "/." + target.filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail("cannot create a temporary file for");
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t written = 0;
    // write() may take fewer bytes than asked, so each round continues at the first unwritten one.
    // Size 0 skips the loop and produces an empty file.
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0) {
            // A signal arrived before any byte was written; try again.
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    // mkstemp() creates the file readable by its owner only, so the mode is widened here. The sync
    // must come before the rename, or a crash could leave the final name on incomplete content.
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail("cannot sync");
    }
    // Some filesystems report a write error only at close; stopping here leaves the old file in
    // place.
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        return fail("cannot close");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return fail("cannot replace");
    }
    // The rename itself is durable only once the folder is synced.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Best effort: the new content is already in place, so a failure here is not reported.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace eng
