#pragma once
// Review pages: every PNG under an asset tree, drawn with its path and size.
#include <filesystem>

namespace assetgen {

// Writes sheet-001.png, sheet-002.png ... into outDir; returns the number of pages (0 when no pictures).
int writeContactSheets(const std::filesystem::path& assetDir, const std::filesystem::path& outDir);

}  // namespace assetgen
