#pragma once
// Reads skeleton data from the JSON skeleton format (docs/skeleton-format.md).
//
// Safe on any thread (no GL, no autorelease). Malformed input gives null and an error text naming the
// place, never a partial result.
#include <memory>
#include <string>
#include <string_view>

#include "skeleton/SkeletonData.h"

namespace skel {

class AtlasAttachmentLoader;

class SkeletonJson {
public:
    // Bone translations and lengths, attachment placement and sizes and translate keys are multiplied
    // by scale (which must be positive).
    static std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json,
                                                          const AtlasAttachmentLoader& loader,
                                                          float scale = 1, std::string* error = nullptr);
    // Reads the file through eng::FileUtils.
    static std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path,
                                                              const AtlasAttachmentLoader& loader,
                                                              float scale = 1, std::string* error = nullptr);
};

}  // namespace skel
