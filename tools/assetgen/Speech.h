#pragma once
// Spoken lines through espeak-ng's library.
//
// espeak-ng keeps state from one line to the next inside a process, so the same line spoken twice in
// one process gives different samples. Each line is therefore spoken by a fresh child process running
// `assetgen speak-raw`: the result depends on the line alone, and lines can be spoken in parallel.
#include "tools/assetgen/Audio.h"
#include "tools/assetgen/Catalog.h"

#include <cstdio>
#include <string>

namespace assetgen {

// The samples of `text` in `voice`, with leading and trailing silence trimmed, spoken by a child
// process. Throws SourceError (at the voice's definition) when espeak-ng does not know the voice, and
// std::runtime_error when the child cannot run.
Audio speak(const Voice& voice, const std::string& text);

// The child's side: speaks in this process and writes the sample rate (4 bytes, little-endian) and
// 16-bit samples to `out`. Returns the exit code: 0 done, 3 unknown voice, 1 other failure.
int speakRaw(const Voice& voice, const std::string& text, std::FILE* out);

}  // namespace assetgen
