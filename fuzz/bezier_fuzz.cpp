// Feeds arbitrary documents to the bezier path reader, open and closed: a document is either read or
// refused with a reason and no curves, never a crash or a read outside its point list. (A valid
// document may hold no curves at all.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();

    const std::string document(reinterpret_cast<const char*>(data), size);
    for (const bool closed : {false, true}) {
        std::string error;
        const auto curves = ZQUtils::readBezierActionString(document, 0.5f, closed, &error);
        if (!error.empty() && !curves.empty()) std::abort();
    }
    eng::AutoreleasePool::instance().drain();
    return 0;
}
