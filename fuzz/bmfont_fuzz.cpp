// Feeds arbitrary text to the bitmap-font (.fnt) reader: it must refuse bad input with a reason and
// never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/scene/LabelBMFont.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();

    eng::LabelBMFont::FontData font;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!eng::LabelBMFont::parseFontData(text, font, error) && error.empty()) std::abort();
    return 0;
}
