#pragma once
// Property-list documents written from an indented key/value tree.
#include "tools/assetgen/Catalog.h"

#include <string>

namespace assetgen {

// Returns the XML property list's bytes. Throws SourceError on a malformed tree.
std::string renderPlist(const Output& plist);

}  // namespace assetgen
