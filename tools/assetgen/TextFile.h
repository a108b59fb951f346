#pragma once
// Plain text files written as they stand: fixtures that must not be well-formed documents (a broken
// property list) and small data files of formats the generator does not model.
#include "tools/assetgen/Catalog.h"

#include <string>

namespace assetgen {

// The body lines, each without the indentation of the least indented one, ending in "\n". Blank lines
// and lines starting with '#' are comments of the source, so they cannot appear in the file.
std::string renderText(const Output& text);

}  // namespace assetgen
