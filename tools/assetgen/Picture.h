#pragma once
// Drawing a picture block with cairo into PNG bytes.
#include "tools/assetgen/Catalog.h"

#include <string>

namespace assetgen {

// Renders the picture and returns the PNG file's bytes. Throws SourceError on a bad command.
std::string renderPicture(const Catalog& catalog, const Output& picture);

// Frees cairo's and fontconfig's caches once no picture is drawn any more (at exit), so leak checkers
// see a clean process.
void releaseDrawingCaches();

}  // namespace assetgen
