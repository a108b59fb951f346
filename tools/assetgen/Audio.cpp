/*
 * Shapes mono float buffers and packs them into WAV or MP3 bytes held in a string. Level and fades
 * are changed in place, while resampling returns a new buffer. Both encoders use the same
 * conversion to 16-bit samples, which clamps to -1..1, so a buffer that is too loud is clipped and
 * does not wrap round. Each MP3 call has its own LAME encoder and reports failure by throwing.
 */
#include "tools/assetgen/Audio.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace assetgen {

void normalise(Audio& audio, double level)
{
    float peak = 0;
    for (float s : audio.samples) {
        peak = std::max(peak, std::fabs(s));
    }
    // Dividing by a peak this close to zero would give a huge or infinite gain. Otherwise a peak
    // of 0.5 and a level of 0.8 give a gain of 1.6.
    if (peak < 1e-6f) {
        return;
    }
    float gain = static_cast<float>(level) / peak;
    for (float& s : audio.samples) {
        s *= gain;
    }
}

void fadeEnds(Audio& audio, double seconds)
{
    // Half the buffer at most, so the two fades never overlap. At 44100 Hz, 0.01 s is 441 samples;
    // with n at 0 the loop, and so the division by n, is skipped.
    size_t n = std::min(audio.samples.size() / 2, static_cast<size_t>(seconds * audio.rate));
    for (size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        audio.samples[i] *= g;
        audio.samples[audio.samples.size() - 1 - i] *= g;
    }
}

Audio resample(const Audio& audio, int rate)
{
    if (audio.rate == rate || audio.samples.empty()) {
        Audio copy = audio;
        copy.rate = rate;
        return copy;
    }
    Audio out;
    out.rate = rate;
    // Keeps the duration: 100 samples at 44100 Hz become 50 at 22050 Hz, read at a step of 2.
    size_t count = static_cast<size_t>(static_cast<double>(audio.samples.size()) * rate / audio.rate);
    out.samples.resize(count);
    double step = static_cast<double>(audio.rate) / rate;
    for (size_t i = 0; i < count; ++i) {
        double pos = static_cast<double>(i) * step;
        size_t k = static_cast<size_t>(pos);
        double frac = pos - static_cast<double>(k);
        float a = audio.samples[std::min(k, audio.samples.size() - 1)];
        // Past the last sample there is no neighbour, so the index is clamped and the last value
        // is held.
        float b = audio.samples[std::min(k + 1, audio.samples.size() - 1)];
        out.samples[i] = static_cast<float>(static_cast<double>(a) + static_cast<double>(b - a) * frac);
    }
    return out;
}

namespace {

void put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 255);
    out += static_cast<char>((v >> 8) & 255);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

int16_t toPcm(float s)
{
    // Scaling by 32767 keeps both ends in range: 1 gives 32767 and -1 gives -32767.
    return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

std::string encodeWav(const Audio& audio)
{
    uint32_t dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(audio.rate));
    put32(out, static_cast<uint32_t>(audio.rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : audio.samples) {
        put16(out, static_cast<uint16_t>(toPcm(s)));
    }
    return out;
}

std::string encodeMp3(const Audio& audio)
{
    // The deleter closes the encoder on each way out, including the throws below.
    std::unique_ptr<lame_global_flags, decltype(&lame_close)> gf(nullptr, lame_close);
    {
        // LAME fills shared tables on first set-up; keep that to one thread at a time.
        static std::mutex setup;
        std::lock_guard lock(setup);
        gf.reset(lame_init());
        if (!gf) {
            throw std::runtime_error("LAME cannot start");
        }
        lame_set_num_channels(gf.get(), 1);
        lame_set_in_samplerate(gf.get(), audio.rate);
        lame_set_out_samplerate(gf.get(), audio.rate);
        lame_set_mode(gf.get(), MONO);
        lame_set_VBR(gf.get(), vbr_off);
        lame_set_brate(gf.get(), audio.rate >= 32000 ? 96 : 48);
        lame_set_quality(gf.get(), 5);
        lame_set_bWriteVbrTag(gf.get(), 0);
        if (lame_init_params(gf.get()) < 0) {
            throw std::runtime_error("LAME refuses the sample rate " + std::to_string(audio.rate));
        }
    }
    std::vector<short> pcm(audio.samples.size());
    std::transform(audio.samples.begin(), audio.samples.end(), pcm.begin(), toPcm);
    // LAME's worst case is 1.25 bytes per sample plus 7200. The size covers the whole sound, so it
    // is enough for any chunk and for the flush.
    std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200 + 8192);
    std::string out;
    const size_t chunk = 8192;
    for (size_t at = 0; at < pcm.size(); at += chunk) {
        int n = static_cast<int>(std::min(chunk, pcm.size() - at));
        int written = lame_encode_buffer(gf.get(), pcm.data() + at, pcm.data() + at, n, buffer.data(),
                                         static_cast<int>(buffer.size()));
        if (written < 0) {
            throw std::runtime_error("LAME failed to encode");
        }
        out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written));
    }
    // LAME holds back samples until a frame is full, so without the flush the end of the sound
    // would be lost.
    int written = lame_encode_flush(gf.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (written < 0) {
        throw std::runtime_error("LAME failed to finish");
    }
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written));
    return out;
}

}  // namespace assetgen
