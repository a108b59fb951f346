#pragma once
// Mono sample buffers and their encodings.
#include <string>
#include <vector>

namespace assetgen {

struct Audio {
    int rate = 44100;
    std::vector<float> samples;  // -1..1
};

// Scales the buffer so that its peak is `level` (a silent buffer stays silent).
void normalise(Audio& audio, double level);
// Short fades at both ends so that a sound starts and stops without a click.
void fadeEnds(Audio& audio, double seconds);
// Linear resampling to another rate.
Audio resample(const Audio& audio, int rate);

// 16-bit PCM mono WAV file bytes.
std::string encodeWav(const Audio& audio);
// CBR MPEG audio frames (no ID3 tag, no info frame), bytes of the file.
std::string encodeMp3(const Audio& audio);

}  // namespace assetgen
