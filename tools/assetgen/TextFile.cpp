/*
 * Finds the smallest indent in one pass, then strips it from each line in a second.
 */
#include "tools/assetgen/TextFile.h"

#include <algorithm>
#include <climits>

namespace assetgen {

std::string renderText(const Output& text)
{
    // With an empty body the result is an empty string and this start value goes unused.
    int margin = INT_MAX;
    for (const Line& line : text.block.body) {
        margin = std::min(margin, line.indent);
    }
    std::string out;
    for (const Line& line : text.block.body) {
        // Indents 4 and 6 give margin 4, leaving 0 and 2 spaces.
        out += std::string(static_cast<size_t>(line.indent - margin), ' ') + line.text + "\n";
    }
    return out;
}

}  // namespace assetgen
