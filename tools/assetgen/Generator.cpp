/*
 * Turns the catalog into files on disk. The build loads the catalog, picks the wanted outputs, and
 * lets a pool of threads take them one by one through a shared atomic index; a thread renders the
 * bytes and replaces the file only if they differ. The progress counts and the first error message
 * are shared and change under one mutex. A full build then compares the file list left by the
 * previous one with the new catalog, deletes what has dropped out, and writes the new list.
 */
#include "tools/assetgen/Generator.h"

#include "tools/assetgen/Picture.h"
#include "tools/assetgen/Plist.h"
#include "tools/assetgen/Synth.h"
#include "tools/assetgen/TextFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <sched.h>

namespace assetgen {

namespace fs = std::filesystem;

std::string renderOutput(const Catalog& catalog, const Output& output)
{
    // There is no default case, so a compiler can warn when a new kind is not handled here; the
    // return after the switch serves a value outside the enum.
    switch (output.kind) {
    case OutputKind::Picture:
        return renderPicture(catalog, output);
    case OutputKind::Plist:
        return renderPlist(output);
    case OutputKind::Text:
        return renderText(output);
    case OutputKind::Effect:
    case OutputKind::Music:
    case OutputKind::Speech:
        return renderSound(catalog, output);
    }
    return {};
}

namespace {

// Gives an empty string when the file cannot be opened.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Leaves unchanged files alone so their times stay put; new content goes through a rename.
void writeIfChanged(const fs::path& path, const std::string& bytes)
{
    std::error_code ec;
    // The size is compared first, so the old content is read only when the lengths match. With the
    // error code, a failed size query gives a value that matches no real length, and the file is
    // written anew.
    if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size() && readFile(path) == bytes) {
        return;
    }
    fs::create_directories(path.parent_path());
    fs::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    // The inner scope has closed the stream by now. The temporary file lies beside the target, so
    // the rename stays in one folder and swaps the new content in as one step.
    fs::rename(temp, path);
}

// "ui/menu/a.png" gives "ui/menu"; a file at the root gives ".".
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Works from the manifest still on disk, so it has to run before the new one is written. Without a
// manifest the loop reads nothing and no file is removed.
void removeStale(const fs::path& out, const std::set<std::string>& produced, bool quiet)
{
    std::ifstream in(out / kManifestName);
    std::string line;
    while (std::getline(in, line)) {
        // The manifest is a plain file that may have been edited, so a line such as "../x" is
        // skipped rather than joined to the output folder and deleted.
        if (line.empty() || produced.contains(line) || !isSafeAssetPath(line)) {
            continue;
        }
        std::error_code ec;
        if (fs::remove(out / line, ec) && !quiet) {
            std::printf("assetgen: removed %s (no longer generated)\n", line.c_str());
        }
        // Climbs towards the output folder and deletes folders left empty: after "a/b/c.png" it
        // tries a/b, then a. A folder that still holds something, or cannot be read, ends the
        // climb.
        for (fs::path dir = (out / line).parent_path(); dir != out && fs::is_empty(dir, ec); dir = dir.parent_path()) {
            fs::remove(dir, ec);
        }
    }
}

// The cores this process may run on (taskset and CI limits count), not all the machine has.
unsigned availableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int buildTree(const BuildOptions& options)
{
    auto started = std::chrono::steady_clock::now();
    Catalog catalog;
    try {
        catalog = Catalog::load(options.source);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    // These pointers lead into the catalog's own vector, so the catalog must stay unchanged until
    // the threads have ended.
    std::vector<const Output*> work;
    for (const Output& output : catalog.outputs()) {
        // The prefixes are plain text, not folder names: "ui/b" selects "ui/b.png" and also
        // "ui/bar/x.png".
        bool wanted = options.only.empty() ||
                      std::any_of(options.only.begin(), options.only.end(),
                                  [&](const std::string& prefix) { return output.path.starts_with(prefix); });
        if (wanted) {
            work.push_back(&output);
        }
    }
    if (work.empty()) {
        std::fprintf(stderr, "assetgen: nothing to generate\n");
        return 1;
    }
    // The slowest outputs start first: spoken lines (a process each), then music.
    auto rank = [](const Output* o) { return needsSpeech(*o) ? 0 : o->kind == OutputKind::Music ? 1 : 2; };
    // The stable sort keeps catalog order among outputs of equal rank.
    std::stable_sort(work.begin(), work.end(), [&](const Output* a, const Output* b) { return rank(a) < rank(b); });

    std::map<std::string, std::pair<int, int>> folders;  // folder -> (done, total)
    for (const Output* o : work) {
        folders[folderOf(o->path)].second++;
    }
    std::mutex progress;
    size_t done = 0;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::string firstError;
    auto worker = [&] {
        // The increment hands an index to a single thread. After a failure the others finish the
        // file they are on and then stop.
        for (size_t i = next++; i < work.size() && !failed; i = next++) {
            const Output& output = *work[i];
            try {
                writeIfChanged(options.out / output.path, renderOutput(catalog, output));
            } catch (const std::exception& e) {
                std::lock_guard lock(progress);
                // The exchange lets just the first failing thread store its message.
                if (!failed.exchange(true)) {
                    firstError = std::string(e.what()) + " (while making " + output.path + ")";
                }
                return;
            }
            std::lock_guard lock(progress);
            ++done;
            auto& folder = folders[folderOf(output.path)];
            // The folder's line is printed when its last file is done; the lock keeps the counts
            // and the printed lines in step.
            if (++folder.first == folder.second && !options.quiet) {
                std::printf("assetgen: [%zu/%zu] %s/ (%d files)\n", done, work.size(),
                            folderOf(output.path).c_str(), folder.second);
                std::fflush(stdout);
            }
        }
    };
    unsigned jobs = options.jobs ? options.jobs : availableCores();
    jobs = std::min<unsigned>(jobs, static_cast<unsigned>(work.size()));
    {
        // The jthreads join when this scope ends, so the code below can read the failure flag and
        // message without the lock.
        std::vector<std::jthread> threads;
        for (unsigned t = 0; t < jobs; ++t) {
            threads.emplace_back(worker);
        }
    }
    if (failed) {
        std::fprintf(stderr, "assetgen: %s\n", firstError.c_str());
        return 1;
    }
    // A build limited by prefixes leaves the manifest and stale files alone.
    if (options.only.empty()) {
        // The set sorts the paths and drops repeats, so the manifest does not change when sources
        // are merely reordered.
        std::set<std::string> produced;
        std::string manifest;
        for (const Output& o : catalog.outputs()) {
            produced.insert(o.path);
        }
        for (const std::string& path : produced) {
            manifest += path + "\n";
        }
        try {
            removeStale(options.out, produced, options.quiet);
            writeIfChanged(options.out / kManifestName, manifest);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "assetgen: %s\n", e.what());
            return 1;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!options.quiet) {
        std::printf("assetgen: %zu files in %.1f s on %u threads\n", work.size(), seconds, jobs);
    }
    return 0;
}

}  // namespace assetgen
