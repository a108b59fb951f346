#pragma once
// Sounds from recipes: effects as layers of tones, noise and speech; music as note lists; single spoken
// lines.
#include "tools/assetgen/Audio.h"
#include "tools/assetgen/Catalog.h"

namespace assetgen {

// Throws SourceError on a bad recipe.
Audio renderEffect(const Catalog& catalog, const Output& effect);
Audio renderMusic(const Output& music);
Audio renderSpeech(const Catalog& catalog, const Output& say);

// Renders any sound output and encodes it by its extension (.mp3 or .wav).
std::string renderSound(const Catalog& catalog, const Output& sound);

// True when the output speaks (a child process per line: the slowest outputs).
bool needsSpeech(const Output& sound);

}  // namespace assetgen
