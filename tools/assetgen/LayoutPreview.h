#pragma once
// Review picture of one layout document: its children drawn where the game puts them, its rectangles
// outlined, so a layout can be looked at before the scene that reads it exists.
#include <filesystem>
#include <string>

namespace assetgen {

// Draws `layout` (a path inside assetDir) onto a canvas of the root "contentSize" (else the size of the
// root "filename" picture, else 1024 x 768), y up as in the game, scaled by `scale`, and writes out.
// Hidden children are drawn faintly, missing pictures as red crosses. Throws std::runtime_error when
// the document cannot be read.
void writeLayoutPreview(const std::filesystem::path& assetDir, const std::string& layout,
                        const std::filesystem::path& out, double scale);

}  // namespace assetgen
