/*
 * Fetches a file's bytes through FileUtils; no data or an empty file gives false and leaves out
 * untouched.
 */
#include "engine/render/ImageFile.h"

#include "engine/base/FileUtils.h"

namespace eng {

bool readImageFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    auto data = FileUtils::instance().getFileData(path);
    if (!data || data->empty()) return false;
    out = std::move(*data);
    return true;
}

}  // namespace eng
