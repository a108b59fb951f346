/*
 * Builds short test sounds in memory and stores them in a temporary asset folder. WAV and MP3
 * start from the same sine samples; the WAV header is written by hand, while LAME encodes the MP3.
 * An AssetFolder becomes the asset root when constructed, so create it before playing a sound by
 * name.
 */
#include "sound_fixtures.h"

#include <lame/lame.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/base/FileUtils.h"

namespace fixtures {
namespace {

std::vector<int16_t> tone(double seconds, int sampleRate) {
    const size_t count = static_cast<size_t>(seconds * sampleRate);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * t));
    }
    return samples;
}

// Least significant byte first, as RIFF requires: 22050 (0x5622) in four bytes becomes 22 56 00
// 00.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}

}  // namespace

std::vector<uint8_t> makeWav(double seconds, int sampleRate) {
    const std::vector<int16_t> samples = tone(seconds, sampleRate);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    putText(out, "RIFF");
    // This size leaves out the first 8 bytes of the file. With 1102 samples dataBytes is 2204, so
    // it is 2240 and the file is 2244 bytes long.
    put(out, 36 + dataBytes, 4);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, 1, 2);  // mono
    put(out, static_cast<uint32_t>(sampleRate), 4);
    put(out, static_cast<uint32_t>(sampleRate * 2), 4);
    put(out, 2, 2);
    put(out, 16, 2);
    putText(out, "data");
    put(out, dataBytes, 4);
    for (int16_t s : samples) put(out, static_cast<uint16_t>(s), 2);
    return out;
}

std::vector<uint8_t> makeMp3(double seconds, int sampleRate) {
    std::vector<int16_t> samples = tone(seconds, sampleRate);
    lame_t lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_quality(lame, 7);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_init_params failed");
    }
    // LAME's worst case is 1.25 times the samples plus 7200 bytes; the further 8192 leave room for
    // the flush.
    std::vector<uint8_t> out(samples.size() * 5 / 4 + 7200 + 8192);
    int written = lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(samples.size()),
                                     out.data(), static_cast<int>(out.size()));
    if (written >= 0) {
        const int flushed = lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
        // A failed flush replaces the count with its negative code, so the check after lame_close
        // catches both steps.
        written = flushed < 0 ? flushed : written + flushed;
    }
    lame_close(lame);
    if (written <= 0) throw std::runtime_error("mp3 encoding failed");
    out.resize(static_cast<size_t>(written));
    return out;
}

AssetFolder::AssetFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hospital-audio-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so the pattern must be a writable string.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    eng::FileUtils::instance().setAssetRoot(m_path);
}

AssetFolder::~AssetFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void AssetFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path file = std::filesystem::path(m_path) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fixtures
