#pragma once
// Shared by the fuzz targets: the readers log every refusal, which would drown the fuzzer's output.
#include <string>

#include "engine/base/Log.h"

inline void silenceEngineLog() {
    static const bool silenced = [] {
        eng::setLogSink([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)silenced;
}
