/*
 * Renders effect, music and speech blocks to float samples and encodes them as WAV or MP3. A body
 * line of an effect, or a track line of music, is parsed into a Layer, and oscillator, filter and
 * envelope turn that into samples added to one growing buffer. The buffer is then folded, cut or
 * padded to length where that applies, and normalised; effects that do not loop and spoken lines
 * also get short fades. Noise is seeded from the output path and the position of the layer or
 * track, so a render can be repeated exactly. Malformed input is reported through the line it
 * stands on.
 */
#include "tools/assetgen/Synth.h"

#include "tools/assetgen/Speech.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace assetgen {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Deterministic white noise: a fixed seed per layer keeps two runs identical.
class Noise {
public:
    // A zero state would stay zero through every shift and xor, so a zero seed is replaced.
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 0x9e3779b9u) {}
    float next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Dividing by 2^31 and subtracting 1 spreads the 32-bit state over -1 to 1.
        return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

// FNV-1a with the salt mixed into the start value, so the layers of one path get different noise.
// The multiplication wraps at 32 bits by design of the hash.
uint32_t hashText(const std::string& text, uint32_t salt)
{
    uint32_t h = 2166136261u ^ salt;
    for (unsigned char c : text) {
        h = (h ^ c) * 16777619u;
    }
    return h;
}

struct FilterSpec {
    enum class Kind { None, Low, High, Band } kind = Kind::None;
    double from = 1000;
    // A negative value means no sweep; the cutoff then stays at the starting frequency.
    double to = -1;
    double q = 0.707;
};

// Second-order filter (the usual audio-cookbook forms).
class Biquad {
public:
    Biquad(const FilterSpec& spec, int rate) : m_spec(spec), m_rate(rate) {}

    // Sets the coefficients for one cutoff, already divided by a0 so that process needs no
    // division. The sample history is left alone, which lets a sweep retune in mid-sound without a
    // break.
    void tune(double frequency)
    {
        // Keeps the cutoff clear of zero and of half the sample rate, where the filter
        // degenerates. At 44100 Hz the upper limit is 19845 Hz.
        double f = std::clamp(frequency, 20.0, m_rate * 0.45);
        double w = kTwoPi * f / m_rate;
        double cw = std::cos(w), sw = std::sin(w);
        double q = m_spec.kind == FilterSpec::Kind::Band ? std::max(m_spec.q, 0.1) : m_spec.q;
        double alpha = sw / (2 * q);
        double a0 = 1 + alpha;
        switch (m_spec.kind) {
        case FilterSpec::Kind::Low:
            m_b0 = (1 - cw) / 2 / a0;
            m_b1 = (1 - cw) / a0;
            m_b2 = m_b0;
            break;
        case FilterSpec::Kind::High:
            m_b0 = (1 + cw) / 2 / a0;
            m_b1 = -(1 + cw) / a0;
            m_b2 = m_b0;
            break;
        case FilterSpec::Kind::Band:
            m_b0 = alpha / a0;
            m_b1 = 0;
            m_b2 = -alpha / a0;
            break;
        case FilterSpec::Kind::None:
            m_b0 = 1;
            m_b1 = m_b2 = 0;
            break;
        }
        m_a1 = -2 * cw / a0;
        m_a2 = (1 - alpha) / a0;
        if (m_spec.kind == FilterSpec::Kind::None) {
            m_a1 = m_a2 = 0;
        }
    }

    // progress 0..1 through the sound, for sweeps.
    double process(double x, double progress, size_t index)
    {
        if (m_spec.kind == FilterSpec::Kind::None) {
            return x;
        }
        // Retuning every 32 samples spares the trigonometry on the others. Index 0 must be the
        // first sample of a sound, because that call sets the first coefficients. The sweep is
        // geometric: from 400 to 1600 Hz it stands at 800 Hz halfway.
        if (index % 32 == 0) {
            double f = m_spec.to > 0 ? m_spec.from * std::pow(m_spec.to / m_spec.from, progress) : m_spec.from;
            tune(f);
        }
        double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    FilterSpec m_spec;
    int m_rate;
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// The phase counts cycles, not radians, and only its fractional part matters. A wave name not
// matched here falls through to noise.
double oscillator(const std::string& wave, double phase, double duty, Noise& noise)
{
    double p = phase - std::floor(phase);
    if (wave == "sine") {
        return std::sin(kTwoPi * p);
    }
    if (wave == "square") {
        return p < duty ? 1.0 : -1.0;
    }
    if (wave == "saw") {
        return 2 * p - 1;
    }
    if (wave == "triangle") {
        // Starts at 1, falls to -1 at half a cycle and climbs back.
        return 4 * std::fabs(p - 0.5) - 1;
    }
    return noise.next();
}

bool isWave(const std::string& word)
{
    return word == "sine" || word == "square" || word == "saw" || word == "triangle" || word == "noise";
}

// Times are in seconds and frequencies in Hz. A negative frequencyTo means no glide, and a
// negative release lets envelope choose one.
struct Layer {
    std::string wave;
    double at = 0, duration = 0.1, frequency = 440, frequencyTo = -1, amp = 0.5;
    double attack = 0.005, release = -1, decay = 0, duty = 0.5;
    double vibratoRate = 0, vibratoDepth = 0, tremoloRate = 0, tremoloDepth = 0;
    FilterSpec filter;
    int repeat = 1;
    double every = 0, pitchStep = 1, fade = 1;
    std::string voice, text;  // speech layers
};

// Options shared by effect layers and music tracks; returns false for an unknown word.
bool layerOption(const Line& line, const std::vector<Word>& w, size_t& i, Layer& layer)
{
    // Captures i by reference, so the message names the option being read. Positions are checked
    // before use, and i moves on only after the values have been read.
    auto num = [&](size_t k) {
        if (k >= w.size()) {
            line.fail("'" + w[i].text + "' needs a value");
        }
        return toNumber(line, w[k].text);
    };
    const std::string& key = w[i].text;
    if (key == "to") {
        layer.frequencyTo = num(i + 1);
        i += 2;
    } else if (key == "amp") {
        layer.amp = num(i + 1);
        i += 2;
    } else if (key == "attack") {
        layer.attack = num(i + 1);
        i += 2;
    } else if (key == "release") {
        layer.release = num(i + 1);
        i += 2;
    } else if (key == "decay") {
        layer.decay = num(i + 1);
        i += 2;
    } else if (key == "duty") {
        layer.duty = num(i + 1);
        i += 2;
    } else if (key == "vibrato") {
        layer.vibratoRate = num(i + 1);
        layer.vibratoDepth = num(i + 2);
        i += 3;
    } else if (key == "tremolo") {
        layer.tremoloRate = num(i + 1);
        layer.tremoloDepth = num(i + 2);
        i += 3;
    } else if (key == "lowpass" || key == "highpass" || key == "bandpass") {
        layer.filter.kind = key == "lowpass"    ? FilterSpec::Kind::Low
                            : key == "highpass" ? FilterSpec::Kind::High
                                                : FilterSpec::Kind::Band;
        layer.filter.from = num(i + 1);
        i += 2;
        // A "to" directly after the filter's values belongs to the filter, not to the pitch:
        // "lowpass 800 to 200" sweeps the cutoff. A pitch glide therefore has to stand before the
        // filter or after some other option.
        while (i < w.size() && (w[i].text == "to" || w[i].text == "q")) {
            (w[i].text == "to" ? layer.filter.to : layer.filter.q) = num(i + 1);
            i += 2;
        }
        // The sweep raises the ratio of the two frequencies to a power, so both must be above
        // zero; -1 stands for no sweep.
        if (layer.filter.from <= 0 || (layer.filter.to != -1 && layer.filter.to <= 0)) {
            line.fail("filter frequencies must be positive");
        }
    } else if (key == "repeat") {
        layer.repeat = static_cast<int>(num(i + 1));
        i += 2;
        // Here "pitch" is a factor applied per repeat and "fade" a gain per repeat; both are read
        // only as part of "repeat".
        while (i < w.size() && (w[i].text == "every" || w[i].text == "pitch" || w[i].text == "fade")) {
            double v = num(i + 1);
            (w[i].text == "every" ? layer.every : w[i].text == "pitch" ? layer.pitchStep : layer.fade) = v;
            i += 2;
        }
        if (layer.repeat < 1 || layer.repeat > 1000) {
            line.fail("repeat needs a count from 1 to 1000");
        }
    } else {
        return false;
    }
    return true;
}

// Reads the words with fixed positions first, then hands the rest to layerOption, which moves i
// past what it used. The words must not be empty, as w[0] is read at once.
Layer parseLayer(const Line& line, const std::vector<Word>& w)
{
    Layer layer;
    size_t i = 0;
    auto num = [&](size_t k, const char* what) {
        if (k >= w.size()) {
            line.fail(std::string("'") + w[0].text + "' needs " + what);
        }
        return toNumber(line, w[k].text);
    };
    if (w[0].text == "speak") {
        // speak AT VOICE "TEXT" [amp A] [filters]
        layer.wave = "speak";
        layer.at = num(1, "a start time");
        if (w.size() < 4) {
            line.fail("speak needs: speak AT VOICE \"TEXT\"");
        }
        layer.voice = w[2].text;
        layer.text = w[3].text;
        layer.amp = 1;
        i = 4;
    } else if (isWave(w[0].text)) {
        layer.wave = w[0].text;
        layer.at = num(1, "a start time");
        layer.duration = num(2, "a duration");
        i = 3;
        // Noise has no pitch, so its options start one word earlier.
        if (layer.wave != "noise") {
            layer.frequency = num(3, "a frequency");
            i = 4;
        }
    } else {
        line.fail("unknown layer '" + w[0].text + "' (expected sine, square, saw, triangle, noise or speak)");
    }
    while (i < w.size()) {
        if (!layerOption(line, w, i, layer)) {
            line.fail("unknown option '" + w[i].text + "'");
        }
    }
    // A speak layer passes on its defaults for duration and frequency, since it sets neither.
    if (layer.duration <= 0 || layer.at < 0 || layer.frequency <= 0) {
        line.fail("times must be positive and frequencies above zero");
    }
    return layer;
}

double envelope(const Layer& layer, double t, double duration)
{
    // Without a release of its own a tone gets 50 ms, or a third of its length if that is shorter:
    // 0.09 s gives 0.03 s.
    double release = layer.release >= 0 ? layer.release : std::min(0.05, duration / 3);
    double e = 1;
    if (layer.attack > 0 && t < layer.attack) {
        e = t / layer.attack;
    }
    if (release > 0 && t > duration - release) {
        // Taking the lower of the two ramps, not their product, keeps the slopes straight when
        // attack and release overlap in a short tone.
        e = std::min(e, std::max(0.0, (duration - t) / release));
    }
    if (layer.decay > 0) {
        // Decay is a rate per second: 5 leaves about 37% after 0.2 s.
        e *= std::exp(-layer.decay * t);
    }
    if (layer.tremoloDepth > 0) {
        // Tremolo only lowers the level. It starts at full gain and swings down to 1 - depth.
        e *= 1 - layer.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * layer.tremoloRate * t));
    }
    return e;
}

// Adds one tone or noise burst to the buffer, starting at sample `start`.
void addTone(std::vector<float>& out, int rate, const Layer& layer, size_t start, double frequency,
             double frequencyTo, double amp, Noise& noise)
{
    size_t count = static_cast<size_t>(layer.duration * rate);
    // Only ever grows the buffer, so sound already mixed in beyond this tone stays.
    if (out.size() < start + count) {
        out.resize(start + count, 0.0f);
    }
    // A new filter per tone starts with an empty history, so nothing leaks over from the tone
    // before.
    Biquad filter(layer.filter, rate);
    double phase = 0;
    for (size_t k = 0; k < count; ++k) {
        double t = static_cast<double>(k) / rate;
        double progress = t / layer.duration;
        // The glide covers equal musical intervals in equal times: 440 to 880 Hz passes 622 Hz
        // halfway.
        double f = frequencyTo > 0 ? frequency * std::pow(frequencyTo / frequency, progress) : frequency;
        if (layer.vibratoDepth != 0) {
            // Vibrato depth is in semitones, twelve of which double the frequency.
            f *= std::pow(2.0, layer.vibratoDepth * std::sin(kTwoPi * layer.vibratoRate * t) / 12);
        }
        double s = oscillator(layer.wave, phase, layer.duty, noise);
        // Adding up the phase keeps the wave continuous while f changes; computing it from f * t
        // would make it jump.
        phase += f / rate;
        s = filter.process(s, progress, k);
        out[start + k] += static_cast<float>(s * amp * envelope(layer, t, layer.duration));
    }
}

// Samples past `length` are folded back onto the start so the sound loops without a gap or a click.
void foldLoop(std::vector<float>& samples, size_t length)
{
    // A sound that is too short is padded with silence instead, and a length of zero empties it.
    if (length == 0 || samples.size() <= length) {
        samples.resize(length, 0.0f);
        return;
    }
    for (size_t i = length; i < samples.size(); ++i) {
        // With a length of 100, sample 230 is added to sample 30, so a tail longer than the whole
        // loop wraps more than once. Writes stay below length and reads at or above it, so no sum
        // is folded twice.
        samples[i % length] += samples[i];
    }
    samples.resize(length);
}

// The length is in seconds, and negative when the header gives none.
struct HeaderOptions {
    double length = -1;
    int rate = 44100;
    double level = 0.8;
    bool loop = false;
    double bpm = 120;
};

// Reads the options from word `from` on, past the fixed words of the header. "loop" stands alone;
// the others take a value, and bpm is known only to music.
HeaderOptions headerOptions(const Line& header, const std::vector<Word>& w, size_t from, bool music)
{
    HeaderOptions o;
    for (size_t i = from; i < w.size();) {
        const std::string& key = w[i].text;
        if (key == "loop") {
            o.loop = true;
            ++i;
            continue;
        }
        if (i + 1 >= w.size()) {
            header.fail("'" + key + "' needs a value");
        }
        double v = toNumber(header, w[i + 1].text);
        if (key == "length") {
            o.length = v;
        } else if (key == "rate") {
            o.rate = static_cast<int>(v);
        } else if (key == "level") {
            o.level = v;
        } else if (music && key == "bpm") {
            o.bpm = v;
        } else {
            header.fail("unknown option '" + key + "'");
        }
        i += 2;
    }
    // These are all sample rates that MP3 supports.
    if (o.rate != 22050 && o.rate != 44100 && o.rate != 48000 && o.rate != 32000 && o.rate != 24000 &&
        o.rate != 16000) {
        header.fail("rate must be one of 16000, 22050, 24000, 32000, 44100, 48000");
    }
    // Music is exempt because its length follows from its notes.
    if (o.loop && o.length <= 0 && !music) {
        header.fail("a loop needs its length");
    }
    if (o.level <= 0 || o.level > 1 || o.bpm <= 0) {
        header.fail("level must be in (0, 1] and bpm above zero");
    }
    return o;
}

// Checks the voice name and the text before speak starts a process, so these faults point at the
// line that uses the voice.
Audio spoken(const Catalog& catalog, const Line& line, const std::string& voiceName, const std::string& text)
{
    const Voice* voice = catalog.voice(voiceName);
    if (!voice) {
        line.fail("unknown voice '" + voiceName + "'");
    }
    if (text.empty()) {
        line.fail("nothing to say");
    }
    return speak(*voice, text);
}

// Note names: C4, F#3, Bb5; "-" is a rest; anything else on a noise track is a hit.
double noteFrequency(const Line& line, const std::string& name, bool noiseTrack)
{
    // The oscillator ignores pitch for noise, so every name gets the same fixed frequency.
    if (noiseTrack) {
        return 1000;
    }
    // Semitones above C, indexed by letter. A and B hold the highest values because an octave is
    // numbered from its C.
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        line.fail("bad note '" + name + "' (expected e.g. C4, F#3, Bb5 or - for a rest)");
    }
    int semi = semitones[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    int octave = toInt(line, name.substr(i));
    // MIDI numbering: A4 is 12 * 5 + 9 = 69, which gives 440 Hz, and C4 is 60. A flat may drop
    // below its octave: Cb4 is 59, the same as B3.
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace

// Looks only at the kind and the raw start of each body line, so it answers without parsing the
// layers or reporting faults in them.
bool needsSpeech(const Output& sound)
{
    if (sound.kind == OutputKind::Speech) {
        return true;
    }
    if (sound.kind != OutputKind::Effect) {
        return false;
    }
    return std::any_of(sound.block.body.begin(), sound.block.body.end(),
                       [](const Line& line) { return line.text.starts_with("speak "); });
}

Audio renderEffect(const Catalog& catalog, const Output& effect)
{
    std::vector<Word> header = tokenize(effect.block.header);
    HeaderOptions o = headerOptions(effect.block.header, header, 2, false);
    Audio audio;
    audio.rate = o.rate;
    if (effect.block.body.empty()) {
        effect.block.header.fail("an effect needs at least one layer");
    }
    uint32_t index = 0;
    for (const Line& line : effect.block.body) {
        Layer layer = parseLayer(line, tokenize(line));
        // The layer's position is the salt, so inserting a line above changes the noise of the
        // layers below it.
        Noise noise(hashText(effect.path, ++index));
        size_t start = static_cast<size_t>(layer.at * o.rate);
        if (layer.wave == "speak") {
            // The voice comes back at its own rate and must match the buffer before it is mixed
            // in.
            Audio voice = resample(spoken(catalog, line, layer.voice, layer.text), o.rate);
            Biquad filter(layer.filter, o.rate);
            if (audio.samples.size() < start + voice.samples.size()) {
                audio.samples.resize(start + voice.samples.size(), 0.0f);
            }
            for (size_t k = 0; k < voice.samples.size(); ++k) {
                // A filter sweep spans the whole spoken line, whose length is known only now.
                double progress = static_cast<double>(k) / static_cast<double>(voice.samples.size());
                audio.samples[start + k] +=
                    static_cast<float>(filter.process(voice.samples[k], progress, k) * layer.amp);
            }
            continue;
        }
        // Each repeat scales pitch and level: 220 Hz with pitch 2 plays 220, 440, 880, and amp 0.5
        // with fade 0.5 gives 0.5, 0.25, 0.125. Both ends of a glide scale together, which keeps
        // its interval. The noise generator runs on, so repeated bursts differ.
        for (int r = 0; r < layer.repeat; ++r) {
            double step = std::pow(layer.pitchStep, r);
            double to = layer.frequencyTo > 0 ? layer.frequencyTo * step : -1;
            addTone(audio.samples, o.rate, layer, start + static_cast<size_t>(r * layer.every * o.rate),
                    layer.frequency * step, to, layer.amp * std::pow(layer.fade, r), noise);
        }
    }
    // A loop keeps its overhang by folding it onto the start; otherwise a given length cuts or
    // pads. Without a length the sound ends with its last layer.
    if (o.loop) {
        foldLoop(audio.samples, static_cast<size_t>(o.length * o.rate));
    } else if (o.length > 0) {
        audio.samples.resize(static_cast<size_t>(o.length * o.rate), 0.0f);
    }
    // Comes after folding and cutting, so the level is set on the samples that are really kept.
    normalise(audio, o.level);
    // Fading a loop would put a dip at its seam.
    if (!o.loop) {
        fadeEnds(audio, 0.003);
    }
    return audio;
}

// Parses all tracks before rendering, because the longest one sets the length the others are
// repeated to fill. Notes belong to the last track line above them.
Audio renderMusic(const Output& music)
{
    std::vector<Word> header = tokenize(music.block.header);
    HeaderOptions o = headerOptions(music.block.header, header, 2, true);
    struct Note {
        std::vector<double> frequencies;  // empty: rest
        double beats = 1;
    };
    struct Track {
        Layer layer;
        // The share of a note's time that sounds: one beat at 120 bpm lasts 0.5 s, and a gate of
        // 0.9 plays 0.45 s of it.
        double gate = 0.9;
        std::vector<Note> notes;
        double beats = 0;
    };
    std::vector<Track> tracks;
    for (const Line& line : music.block.body) {
        std::vector<Word> w = tokenize(line);
        if (w[0].text == "track") {
            if (w.size() < 2 || !isWave(w[1].text)) {
                line.fail("track needs a wave: sine, square, saw, triangle or noise");
            }
            Track track;
            track.layer.wave = w[1].text;
            // Set before the options are read, so that the track line can override them.
            track.layer.amp = 0.3;
            track.layer.attack = 0.01;
            track.layer.release = 0.05;
            for (size_t i = 2; i < w.size();) {
                if (w[i].text == "gate" && i + 1 < w.size()) {
                    track.gate = toNumber(line, w[i + 1].text);
                    i += 2;
                } else if (!layerOption(line, w, i, track.layer)) {
                    line.fail("unknown track option '" + w[i].text + "'");
                }
            }
            tracks.push_back(std::move(track));
            continue;
        }
        if (tracks.empty()) {
            line.fail("notes before the first track line");
        }
        Track& track = tracks.back();
        for (const Word& word : w) {
            size_t slash = word.text.find('/');
            if (slash == std::string::npos) {
                line.fail("bad note '" + word.text + "' (expected NAME/BEATS, e.g. C5/1 or -/0.5)");
            }
            Note note;
            note.beats = toNumber(line, word.text.substr(slash + 1));
            if (note.beats <= 0) {
                line.fail("a note lasts more than zero beats");
            }
            std::string names = word.text.substr(0, slash);
            if (names != "-") {
                size_t begin = 0;
                // A plus joins the notes of a chord: C4+E4+G4/2 gives three frequencies lasting
                // two beats. The <= lets a trailing plus produce an empty name, which
                // noteFrequency rejects on a pitched track.
                while (begin <= names.size()) {
                    size_t plus = names.find('+', begin);
                    std::string name = names.substr(begin, plus == std::string::npos ? std::string::npos : plus - begin);
                    note.frequencies.push_back(noteFrequency(line, name, track.layer.wave == "noise"));
                    if (plus == std::string::npos) {
                        break;
                    }
                    begin = plus + 1;
                }
            }
            track.beats += note.beats;
            track.notes.push_back(std::move(note));
        }
    }
    if (tracks.empty()) {
        music.block.header.fail("music needs at least one track");
    }
    double beatSeconds = 60.0 / o.bpm;
    double totalBeats = 0;
    for (const Track& track : tracks) {
        // A track without notes would never advance the beat in the loop below, which would then
        // not end.
        if (track.notes.empty()) {
            music.block.header.fail("every track needs notes");
        }
        totalBeats = std::max(totalBeats, track.beats);
    }
    Audio audio;
    audio.rate = o.rate;
    size_t length = static_cast<size_t>(totalBeats * beatSeconds * o.rate);
    uint32_t index = 0;
    for (const Track& track : tracks) {
        Noise noise(hashText(music.path, ++index));
        // Shorter tracks repeat until the longest one ends.
        double beat = 0;
        // The small margin absorbs rounding in sums of fractional beats, which could otherwise
        // start an extra note at the very end. With 8 beats in total, a 3-beat track starts its
        // third pass at 6 and breaks off at 8.
        while (beat < totalBeats - 1e-9) {
            for (const Note& note : track.notes) {
                if (beat >= totalBeats - 1e-9) {
                    break;
                }
                Layer layer = track.layer;
                layer.duration = note.beats * beatSeconds * track.gate;
                // Computed from the beat, not from the previous start, so the truncation to whole
                // samples does not add up.
                size_t start = static_cast<size_t>(beat * beatSeconds * o.rate);
                for (double f : note.frequencies) {
                    addTone(audio.samples, o.rate, layer, start, f, -1, layer.amp, noise);
                }
                // Rests advance the beat too, although they add no tone.
                beat += note.beats;
            }
        }
    }
    // Notes that ring past the end are folded onto the start whether or not the header says
    // "loop".
    foldLoop(audio.samples, length);
    normalise(audio, o.level);
    return audio;
}

Audio renderSpeech(const Catalog& catalog, const Output& say)
{
    // say PATH VOICE "TEXT" [level L]
    std::vector<Word> w = tokenize(say.block.header);
    if (w.size() < 4) {
        say.block.header.fail("expected: say PATH VOICE \"TEXT\"");
    }
    if (!say.block.body.empty()) {
        say.block.body.front().fail("a spoken line has no body; use an effect with a speak layer to mix");
    }
    // Options are checked before the child process is started, so a typing error costs no
    // synthesis.
    HeaderOptions o = headerOptions(say.block.header, w, 4, false);
    Audio audio = spoken(catalog, say.block.header, w[2].text, w[3].text);
    normalise(audio, o.level);
    fadeEnds(audio, 0.003);
    return audio;
}

std::string renderSound(const Catalog& catalog, const Output& sound)
{
    Audio audio = sound.kind == OutputKind::Music    ? renderMusic(sound)
                  : sound.kind == OutputKind::Speech ? renderSpeech(catalog, sound)
                                                     : renderEffect(catalog, sound);
    // Reached, for example, when a length truncates to zero samples; the encoders then never get
    // an empty buffer.
    if (audio.samples.empty()) {
        sound.block.header.fail("the sound is empty");
    }
    // Only a lower-case ".wav" ending selects WAV; any other path gets MP3 data.
    return sound.path.ends_with(".wav") ? encodeWav(audio) : encodeMp3(audio);
}

}  // namespace assetgen
