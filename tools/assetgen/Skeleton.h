#pragma once
// Skeletal animations: a "skeleton PATH.json" block draws each region like a picture, packs the
// regions into one atlas page and writes the skeleton JSON, its atlas text and the page picture.
#include "tools/assetgen/Catalog.h"

#include <string>
#include <vector>

namespace assetgen {

// The block's three outputs: PATH.json, PATH.atlas and the page PATH.png (its size packed already).
// Throws SourceError on a malformed block.
std::vector<Output> skeletonOutputs(const Block& block, const std::string& jsonPath);

// The bytes of one of those outputs.
std::string renderSkeleton(const Catalog& catalog, const Output& output);

}  // namespace assetgen
