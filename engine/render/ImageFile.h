#pragma once
// Reading picture files for decoding (asset names through FileUtils, absolute paths as they are).
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

bool readImageFileBytes(const std::string& path, std::vector<uint8_t>& out);

}  // namespace eng
