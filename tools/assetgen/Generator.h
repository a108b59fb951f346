#pragma once
// Runs every output of the catalog on a pool of threads and writes the asset tree.
#include "tools/assetgen/Catalog.h"

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct BuildOptions {
    std::filesystem::path source;
    std::filesystem::path out;
    unsigned jobs = 0;                // 0: one per core
    std::vector<std::string> only;    // output path prefixes; empty: everything
    bool quiet = false;
};

// The bytes of one output file.
std::string renderOutput(const Catalog& catalog, const Output& output);

// Builds the tree; prints progress to stdout and faults to stderr. Returns the process exit code.
int buildTree(const BuildOptions& options);

// Name of the list of generated files kept in the output folder; files of an earlier run that are no
// longer generated are removed (an extra voice-over file would change what the game plays).
inline constexpr const char* kManifestName = ".assetgen-files";

}  // namespace assetgen
