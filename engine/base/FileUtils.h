#pragma once
// Asset lookup and the game's own folders.
//
// Asset names come from layout documents and other content, so they are treated as untrusted: a name
// must stay inside the asset root. The rule:
//   * A relative name is joined to each search path (in the order added), then to the root. It is
//     normalised lexically ("a/./b", "a/../b" are fine) and refused when it climbs above the root
//     ("../x", "a/../../x"). The existing file is then resolved through symlinks and refused when its
//     real location is outside the asset root (a symlink out of the tree).
//   * An absolute name ("/…", or a drive form "X:…") is accepted only when its real location lies
//     inside one of the trusted folders: the asset root, the writable folder or the temporary folder.
//     These are the paths the game builds itself (fullPathForFilename results, files it wrote, e.g.
//     screenshots). Everything else ("/etc/passwd") is refused.
// A refused name logs one line and behaves exactly like a missing file ("", false, nullopt).
//
// The preloader reads files on a worker thread, so every method may be called from any thread: the
// configuration and the lookup cache are guarded by one mutex, which is never held while a file is
// read.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& instance();

    // Also clears the search paths and the lookup cache.
    void setAssetRoot(const std::string& path);
    std::string getAssetRoot() const;
    // Relative to the asset root; searched in the order added, before the root itself.
    void addSearchPath(const std::string& path);
    std::vector<std::string> getSearchPaths() const;

    // Full path of an existing file (or folder), or "" when missing or refused.
    std::string fullPathForFilename(const std::string& name) const;
    // Asset names and (trusted) absolute paths; regular files only.
    bool isFileExist(const std::string& name) const;
    std::optional<std::vector<uint8_t>> getFileData(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // "/…" or a drive form "X:…".
    static bool isAbsolutePath(const std::string& path);

    // The user's data folder for this game: $XDG_DATA_HOME/hospital/, else $HOME/.local/share/hospital/
    // (else a folder under the temporary directory). With a trailing '/'. Not created here.
    static std::string getUserDataFolder();
    // A folder under the user data folder for files the game writes; created on first use.
    std::string getWritablePath() const;
    // A per-user temporary folder; created on first use. With a trailing '/'.
    std::string getTemporaryPath() const;
    // Overrides for tests and the headless runner ("" restores the default).
    void setWritablePath(const std::string& path);
    void setTemporaryPath(const std::string& path);

    // mkdir -p with mode 0755. A relative path is taken under the writable folder.
    bool createDirectory(const std::string& path) const;
    // Writes through a temporary file in the same folder, fsync and rename: readers see the old or the
    // new content, never a torn file.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                                    std::string* error = nullptr);

private:
    FileUtils();
    // Resolves a name to a full path of an existing regular file, applying the confinement rule.
    std::string resolve(const std::string& name) const;
    std::string resolveAbsolute(const std::string& path) const;
    bool isTrusted(const std::string& realPath) const;

    mutable std::mutex m_mutex;
    std::string m_assetRoot;      // canonical, with trailing '/', or "" when unset
    std::vector<std::string> m_searchPaths;  // normalised, relative, with trailing '/'
    std::string m_writablePath;   // overrides, with trailing '/'
    std::string m_temporaryPath;
    mutable std::unordered_map<std::string, std::string> m_cache;  // asset name → full path
};

}  // namespace eng
