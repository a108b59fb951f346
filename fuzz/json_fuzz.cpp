// Feeds arbitrary bytes to the JSON reader and the Base64 decoder: never a crash; a refusal always says
// where it stopped, inside the text; an accepted tree's child counts match its lists; decoding what was
// encoded gives the bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "src/toolkit/layout/yrJson.h"

namespace {
void check(yr::Json* item) {
    int n = 0;
    for (yr::Json* c = item->child; c; c = c->next) {
        ++n;
        check(c);
    }
    if (n != yr::Json_getSize(item)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    yr::Json* root = yr::Json_create(text.c_str());
    if (root) {
        check(root);
        yr::Json_dispose(root);
    } else {
        const long at = yr::Json_getErrorOffset();
        if (!yr::Json_getError() || at < 0 || static_cast<size_t>(at) > std::strlen(text.c_str())) std::abort();
    }

    unsigned char* bytes = nullptr;
    const int n = yr::yrbase64Decode(text.data(), static_cast<int>(text.size()), &bytes);
    if ((n == 0) != (bytes == nullptr)) std::abort();
    if (bytes) {
        char* encoded = nullptr;
        const int m = yr::yrbase64Encode(bytes, n, &encoded);
        unsigned char* again = nullptr;
        if (yr::yrbase64Decode(encoded, m, &again) != n || std::memcmp(again, bytes, static_cast<size_t>(n)) != 0)
            std::abort();
        yr::_free(again);
        yr::_free(encoded);
        yr::_free(bytes);
    }
    return 0;
}
