/*
 * Speaks a line of text in a child process and turns the bytes that come back into float samples.
 * The parent starts its own executable again, reads the child's standard output to the end and
 * then looks at the exit code. The child collects samples through a callback and writes them after
 * the rate. Both halves depend on the same argument order, byte layout and exit codes, so they
 * must change together.
 */
#include "tools/assetgen/Speech.h"

#include <espeak-ng/speak_lib.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace assetgen {

namespace {

// Points at the vector in speakRaw only while it synthesises; when null, collect drops what it
// gets.
std::vector<short>* g_sink = nullptr;

int collect(short* samples, int count, espeak_EVENT*)
{
    if (samples && g_sink) {
        g_sink->insert(g_sink->end(), samples, samples + count);
    }
    // Zero tells espeak-ng to go on with the synthesis.
    return 0;
}

void trim(std::vector<float>& s, int rate)
{
    const float floor = 0.01f;
    size_t begin = 0, end = s.size();
    while (begin < end && std::fabs(s[begin]) < floor) {
        ++begin;
    }
    while (end > begin && std::fabs(s[end - 1]) < floor) {
        --end;
    }
    // Keep a breath of silence so the line does not start abruptly.
    size_t pad = static_cast<size_t>(rate / 50);
    // The pad is 20 ms, 441 samples at 22050 Hz. Comparing first keeps the unsigned subtraction
    // from wrapping. A line that is silent throughout keeps at most its last 20 ms.
    begin = begin > pad ? begin - pad : 0;
    end = std::min(s.size(), end + pad);
    s = std::vector<float>(s.begin() + static_cast<ptrdiff_t>(begin), s.begin() + static_cast<ptrdiff_t>(end));
}

}  // namespace

int speakRaw(const Voice& voice, const std::string& text, std::FILE* out)
{
    // The last flag makes a missing data directory come back as an error instead of ending the
    // process.
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        std::fprintf(stderr, "espeak-ng cannot start (is espeak-ng-data installed?)\n");
        return 1;
    }
    espeak_SetSynthCallback(collect);
    if (espeak_SetVoiceByName(voice.variant.c_str()) != EE_OK) {
        espeak_Terminate();
        return 3;
    }
    espeak_SetParameter(espeakRATE, voice.rate, 0);
    espeak_SetParameter(espeakPITCH, voice.pitch, 0);
    espeak_SetParameter(espeakRANGE, voice.range, 0);
    std::vector<short> samples;
    g_sink = &samples;
    espeak_ERROR result =
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    g_sink = nullptr;
    espeak_Terminate();
    if (result != EE_OK) {
        std::fprintf(stderr, "espeak-ng failed to speak '%s'\n", text.c_str());
        return 1;
    }
    // Low byte first: 22050 becomes 34, 86, 0, 0.
    unsigned char header[4] = {static_cast<unsigned char>(rate & 255), static_cast<unsigned char>((rate >> 8) & 255),
                               static_cast<unsigned char>((rate >> 16) & 255),
                               static_cast<unsigned char>((rate >> 24) & 255)};
    std::fwrite(header, 1, 4, out);
    std::fwrite(samples.data(), sizeof(short), samples.size(), out);
    return std::fflush(out) == 0 ? 0 : 1;
}

Audio speak(const Voice& voice, const std::string& text)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("cannot open a pipe for the speech process");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::string rate = std::to_string(voice.rate), pitch = std::to_string(voice.pitch),
                range = std::to_string(voice.range);
    // These strings must outlive the posix_spawn call, since argv only points into them.
    std::vector<char*> argv{const_cast<char*>("assetgen"), const_cast<char*>("speak-raw"),
                            const_cast<char*>(voice.variant.c_str()), rate.data(), pitch.data(), range.data(),
                            const_cast<char*>(text.c_str()), nullptr};
    pid_t pid = 0;
    // On Linux this path is the running executable, so both sides are the same build.
    int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds the write end, read would never report the end of the data.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start the speech process");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // Reading comes before waitpid: a child with more output than the pipe holds blocks until
        // someone reads, so waiting first could hang both.
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal gives -1 and is treated as a general failure.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 3) {
        voice.where.fail("espeak-ng has no voice '" + voice.variant + "'");
    }
    if (code != 0 || bytes.size() < 4) {
        throw std::runtime_error("the speech process failed on '" + text + "'");
    }
    Audio audio;
    audio.rate = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8 |
                 static_cast<unsigned char>(bytes[2]) << 16 | static_cast<unsigned char>(bytes[3]) << 24;
    size_t count = (bytes.size() - 4) / 2;
    audio.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // The cast to 16 bits restores the sign: bytes 255, 255 become -1. Dividing by 32768 gives
        // values from -1 to just under 1.
        auto s = static_cast<int16_t>(static_cast<unsigned char>(bytes[4 + 2 * i]) |
                                      static_cast<unsigned char>(bytes[5 + 2 * i]) << 8);
        audio.samples[i] = static_cast<float>(s) / 32768.0f;
    }
    if (voice.shift != 1) {
        // Read the samples as if recorded at a higher rate, then bring them back to the real one.
        int realRate = audio.rate;
        // With a shift of 1.2, 22050 Hz is relabelled 26460 Hz, so the voice sounds higher and the
        // line gets shorter by the same factor.
        audio.rate = static_cast<int>(std::lround(realRate * voice.shift));
        audio = resample(audio, realRate);
    }
    // Trimming last keeps the silence at 20 ms whatever the shift.
    trim(audio.samples, audio.rate);
    return audio;
}

}  // namespace assetgen
