// The generated asset tree: every sound the game registers is there and decodes, the base pictures have
// their sizes, the voice-over set is exact, and the generator is deterministic and strict.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <pugixml.hpp>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = HOSPITAL_ASSET_ROOT;
const fs::path kSources = HOSPITAL_ASSET_SOURCES;
const std::string kGenerator = HOSPITAL_ASSETGEN;

// A missing file reads as empty text. Both sound checks turn that into a failure: validWav wants
// at least 44 bytes, and countMp3Frames finds 0 frames.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates missing parent folders and replaces earlier content. The temporary stream closes before
// the function returns, so a generator started next sees the whole text.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The status stays -1 unless the generator exited by itself, so a crash differs from its own error
// codes.
struct GeneratorRun {
    int status = -1;
    std::string output;  // stdout and stderr
};

// Waits for the generator to finish, then reads its log. The scratch folder must already exist,
// and a second run there overwrites the first log, so use the returned output rather than the
// file.
GeneratorRun runGenerator(const std::string& arguments, const fs::path& scratch)
{
    fs::path log = scratch / "generator.log";
    std::string command = kGenerator + " " + arguments + " > " + log.string() + " 2>&1";
    GeneratorRun run;
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = readFile(log);
    return run;
}

// Owns a unique directory and deletes it with everything inside when the test leaves scope,
// including after a failed ASSERT. Tests put sources and output in subfolders, which keeps the
// generator's log out of both.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "assets_test_XXXXXX").string();
        // mkdtemp fills in the X's within the string itself, hence the writable local copy.
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The registered sounds by list, from the fixture.
std::vector<std::pair<std::string, std::string>> registeredSounds()
{
    std::vector<std::pair<std::string, std::string>> sounds;
    // If the fixture cannot be opened the list is empty and loops over it check nothing; the
    // FixtureHoldsEveryList test is what catches that.
    std::ifstream in(fs::path(HOSPITAL_TEST_DATA) / "assets" / "registered_sounds.txt");
    std::string group, path;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        // Fields are split at whitespace, so a registered path cannot contain a space.
        words >> group >> path;
        sounds.emplace_back(group, path);
    }
    return sounds;
}

bool treeGenerated()
{
    return fs::exists(kRoot / ".assetgen-files");
}

// GTEST_SKIP returns from the enclosing function, so this has to be a macro used directly in a
// test body. Tests that run the generator on their own small sources do without it.
#define REQUIRE_TREE()                                                                                       \
    if (!treeGenerated()) {                                                                                  \
        GTEST_SKIP() << "no generated tree in " << kRoot << " (build the 'assets' target first)";          \
    }

// Walks MPEG audio frames from the start (after an optional ID3v2 tag); returns the number of frames when
// they cover the whole file, or -1 with a reason.
int countMp3Frames(const std::string& data, std::string& reason, double& seconds)
{
    // Layer III bit rates in kbit/s, the first row for MPEG-1 and the second for MPEG-2 and 2.5.
    // The zeros at both ends are rejected below before the table is read.
    static const int bitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    // Sample rates in Hz, by row for MPEG-1, MPEG-2 and MPEG-2.5.
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    size_t at = 0;
    if (data.size() >= 10 && data.compare(0, 3, "ID3") == 0) {
        // The tag size is stored in four bytes of 7 bits each and leaves out the 10-byte tag
        // header. Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the first frame is looked for
        // at byte 267.
        at = 10 + ((static_cast<size_t>(data[6] & 0x7f) << 21) | (static_cast<size_t>(data[7] & 0x7f) << 14) |
                   (static_cast<size_t>(data[8] & 0x7f) << 7) | static_cast<size_t>(data[9] & 0x7f));
    }
    int frames = 0;
    seconds = 0;
    while (at < data.size()) {
        if (at + 4 > data.size()) {
            reason = "truncated frame header at byte " + std::to_string(at);
            return -1;
        }
        auto b = [&](size_t k) { return static_cast<unsigned char>(data[at + k]); };
        // A frame starts with eleven set bits. Since the walk jumps from frame to frame, a wrong
        // length or stray data, including a tag at the end, shows up here as a lost sync.
        if (b(0) != 0xff || (b(1) & 0xe0) != 0xe0) {
            reason = "no frame sync at byte " + std::to_string(at);
            return -1;
        }
        int version = (b(1) >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        int layer = (b(1) >> 1) & 3;    // 1 = layer III
        int bitrateIndex = b(2) >> 4, rateIndex = (b(2) >> 2) & 3, padding = (b(2) >> 1) & 1;
        // Must come before the table lookups. It refuses the reserved version, the other layers
        // and the reserved rate index 3, which would read past a row of rates. Bit rate index 0
        // means a free format whose length cannot be computed from the header.
        if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
            reason = "not a layer III frame at byte " + std::to_string(at);
            return -1;
        }
        bool mpeg1 = version == 3;
        int rate = rates[mpeg1 ? 0 : version == 2 ? 1 : 2][rateIndex];
        int bitrate = bitrates[mpeg1 ? 0 : 1][bitrateIndex] * 1000;
        int samples = mpeg1 ? 1152 : 576;
        // Length in bytes, rounded down as the format requires before the padding byte is added.
        // At 128 kbit/s and 44100 Hz, 144 * 128000 / 44100 gives 417, or 418 with padding.
        // Rounding differently would miss the next sync.
        size_t length = static_cast<size_t>(samples / 8 * bitrate / rate + padding);
        at += length;
        // Time is summed frame by frame from the sample count, 1152 / 44100 or about 0.026 s for
        // MPEG-1, so a change of bit rate within the file does not distort it.
        seconds += static_cast<double>(samples) / rate;
        ++frames;
    }
    // The walk ends at or beyond the end of the data. Beyond it means the last header promised
    // more bytes than the file has.
    if (at != data.size()) {
        reason = "last frame runs past the end of the file";
        return -1;
    }
    return frames;
}

// A canonical 16-bit PCM WAV header and a data chunk that fills the file.
bool validWav(const std::string& data, std::string& reason)
{
    // Builds the little-endian number byte by byte, independent of the machine's byte order. The
    // unsigned char step stops bytes above 127 from being sign-extended.
    auto u32 = [&](size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(data[k])) |
               static_cast<uint32_t>(static_cast<unsigned char>(data[k + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(data[k + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(data[k + 3])) << 24;
    };
    auto u16 = [&](size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(data[k])) |
               static_cast<uint32_t>(static_cast<unsigned char>(data[k + 1])) << 8;
    };
    // The size check comes first because the fields below are read at fixed offsets up to byte 43.
    if (data.size() < 44 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 8, "WAVEfmt ") != 0) {
        reason = "no RIFF/WAVE header";
        return false;
    }
    // Both stored sizes must agree with the file. For 11025 mono samples the data is 22050 bytes,
    // the file 22094 and the RIFF size 22086. Finding "data" at byte 36 also rules out extra
    // chunks before the sound, and an empty data chunk is refused.
    if (u32(4) != data.size() - 8 || u16(20) != 1 || u16(34) != 16 || data.compare(36, 4, "data") != 0 ||
        u32(40) != data.size() - 44 || u32(40) == 0) {
        reason = "inconsistent WAV header";
        return false;
    }
    return true;
}

// SDL_mixer on the dummy driver: decoding needs no sound card.
bool openMixer()
{
    // A static initialised by a lambda: the device is opened on the first call, and later calls
    // return that same result without trying again.
    static const bool open = [] {
        // Must precede SDL_Init, which picks the driver. The final 0 leaves a driver already set
        // in the environment alone.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        Mix_Init(MIX_INIT_MP3);
        // Signed 16-bit mono is what decodedPeak relies on: SDL_mixer converts loaded chunks to
        // the format the device was opened with.
        return Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) == 0;
    }();
    return open;
}

// Peak of the decoded sound (0..1), or -1 when SDL_mixer cannot decode it.
double decodedPeak(const fs::path& path)
{
    // Despite its name Mix_LoadWAV also decodes MP3. It needs an open device, so openMixer has to
    // succeed first.
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        return -1;
    }
    const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
    int peak = 0;
    // alen counts bytes, and a sample takes two.
    for (size_t i = 0; i < chunk->alen / 2; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    Mix_FreeChunk(chunk);
    // Dividing by 32768 makes the lowest 16-bit sample exactly 1.0; a peak of 16384 gives 0.5.
    return peak / 32768.0;
}

}  // namespace

TEST(RegisteredSounds, FixtureHoldsEveryList)
{
    std::map<std::string, int> counts;
    std::set<std::string> unique;
    for (const auto& [group, path] : registeredSounds()) {
        counts[group]++;
        unique.insert(path);
    }
    std::map<std::string, int> expected{{"common", 31}, {"always", 10}, {"surgery", 40}, {"ent", 32},
                                        {"medicine", 21}, {"rooms", 37}, {"music", 2}};
    // Comparing whole maps also catches a list with an unexpected name, not just a wrong count.
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(unique.size(), 171u) << "a path is listed twice";
}

TEST(RegisteredSounds, ExistAreWellFormedAndDecodeToSound)
{
    REQUIRE_TREE();
    // Opened before the loop so that a missing audio setup is reported once, not as a decoding
    // failure for every sound.
    ASSERT_TRUE(openMixer()) << SDL_GetError() << " " << Mix_GetError();
    for (const auto& [group, path] : registeredSounds()) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::is_regular_file(kRoot / path)) << "missing (" << group << ")";
        std::string data = readFile(kRoot / path);
        std::string reason;
        if (path.ends_with(".wav")) {
            EXPECT_TRUE(validWav(data, reason)) << reason;
        } else {
            double seconds = 0;
            // Greater than 0 refuses both the -1 of a broken stream and the 0 of an empty file,
            // for which no reason is given.
            EXPECT_GT(countMp3Frames(data, reason, seconds), 0) << reason;
            EXPECT_GT(seconds, 0.05);
            if (group == "music") {
                EXPECT_GE(seconds, 10.0);
                EXPECT_LE(seconds, 31.0);
            }
        }
        // Decoding must give real sound, not silence.
        EXPECT_GT(decodedPeak(kRoot / path), 0.1) << Mix_GetError();
    }
}

TEST(RegisteredSounds, LongEffectsLastAsLongAsTheGameLetsThemPlay)
{
    REQUIRE_TREE();
    // The game stops these by id after 2 to 3.5 s (the airplane lands in 3.5 s); others must stay short
    // enough to repeat.
    struct Case {
        const char* path;
        double min, max;
    } cases[] = {{"sound/disease/Ambulance.mp3", 3.0, 6.0},
                 {"sound/disease/Airplane.mp3", 3.5, 6.0},
                 {"sound/disease/Hemospast.mp3", 0.05, 1.95},
                 {"sound/disease/eye_drops.mp3", 0.05, 1.05}};
    for (const auto& c : cases) {
        std::string reason;
        double seconds = 0;
        // Stops here on a broken file, because seconds would then hold just the part walked before
        // the fault.
        ASSERT_GT(countMp3Frames(readFile(kRoot / c.path), reason, seconds), 0) << c.path << ": " << reason;
        EXPECT_GE(seconds, c.min) << c.path;
        EXPECT_LE(seconds, c.max) << c.path;
    }
}

TEST(VoiceOver, TreeHoldsExactlyTheRegisteredLines)
{
    REQUIRE_TREE();
    // A line plays when its file exists, so an extra file changes what the game says.
    std::set<std::string> registered, generated;
    for (const auto& [group, path] : registeredSounds()) {
        if (path.starts_with("sound/dub/")) {
            registered.insert(path);
        }
    }
    // Lists one level without descending, so a subfolder would appear as an unregistered entry and
    // fail the comparison.
    for (const auto& entry : fs::directory_iterator(kRoot / "sound" / "dub")) {
        generated.insert("sound/dub/" + entry.path().filename().string());
    }
    // Fixes the size of the registered set, so that two empty sets cannot pass as equal.
    EXPECT_EQ(registered.size(), 82u);
    // Set equality works both ways: a registered line without a file and a file without a
    // registration both fail.
    EXPECT_EQ(generated, registered);
}

TEST(BasePictures, DecodeAtTheirSizes)
{
    REQUIRE_TREE();
    struct Case {
        const char* path;
        int width, height;
    } cases[] = {
        {"base/none.png", 2, 2},            {"base/frameleft.png", 24, 24},
        {"disease/curtain.png", 1500, 860}, {"button/back.png", 80, 80},
        {"button/menu.png", 80, 80},        {"button/menu_opened.png", 80, 80},
        {"button/music_on.png", 80, 80},    {"button/music_off.png", 80, 80},
        {"button/info.png", 80, 80},        {"button/music_def_on.png", 80, 80},
        {"button/music_def_off.png", 80, 80}, {"test/btn.png", 120, 48},
        {"test/btn_selected.png", 120, 48}, {"test/btn_disabled.png", 120, 48},
        {"particles/sparkle.png", 64, 64},  {"particles/mist.png", 64, 64},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load((kRoot / c.path).c_str(), &w, &h, &n, 4);
        // Ends the test when a picture cannot be decoded, since the alpha checks read through this
        // pointer.
        ASSERT_NE(pixels, nullptr) << c.path << ": " << stbi_failure_reason();
        EXPECT_EQ(w, c.width) << c.path;
        EXPECT_EQ(h, c.height) << c.path;
        if (std::string(c.path) == "base/none.png") {
            for (int i = 0; i < w * h; ++i) {
                EXPECT_EQ(pixels[4 * i + 3], 0) << "the placeholder must be fully transparent";
            }
        }
        if (std::string(c.path) == "disease/curtain.png") {
            // Closed, the curtain hides the scene: opaque everywhere.
            int clear = 0;
            for (int i = 0; i < w * h; ++i) {
                // Counts the pixels that are not fully opaque and checks the sum once, instead of
                // running an expectation for each of the 1,290,000 pixels.
                clear += pixels[4 * i + 3] < 255;
            }
            EXPECT_EQ(clear, 0);
        }
        stbi_image_free(pixels);
    }
}

// Takes the generator's own list of outputs as the truth and looks up each one in the built tree.
// The tree therefore has to be up to date with the sources: a new source entry fails here until
// the tree is rebuilt.
TEST(GeneratedTree, EveryDeclaredOutputExistsAndDecodes)
{
    REQUIRE_TREE();
    TempDir scratch;
    GeneratorRun list = runGenerator("list " + kSources.string(), scratch.path());
    ASSERT_EQ(list.status, 0) << list.output;
    std::istringstream lines(list.output);
    std::string kind, path, size;
    int pictures = 0, documents = 0;
    std::map<std::string, std::string> soundKeys;  // the game plays effects by file stem
    // Reads word by word, not line by line, so kind and path must contain no spaces.
    while (lines >> kind >> path) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::is_regular_file(kRoot / path));
        if (kind == "picture") {
            // A picture entry has a third word, its size. Left unread, it would be taken as the
            // kind of the next entry and shift everything after it.
            lines >> size;
            int w = 0, h = 0, n = 0;
            ASSERT_TRUE(stbi_info((kRoot / path).c_str(), &w, &h, &n)) << stbi_failure_reason();
            EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), size);
            ++pictures;
        } else if (kind == "plist") {
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file((kRoot / path).c_str())) << "not well-formed XML";
            pugi::xml_node root = doc.child("plist");
            ASSERT_TRUE(root);
            // Counts the direct children of the root element; a second value beside the first
            // would be well-formed XML but not a valid property list.
            EXPECT_EQ(std::distance(root.begin(), root.end()), 1) << "a plist holds one value";
            ++documents;
        } else if (kind == "sound") {
            std::string key = fs::path(path).stem().string();
            // emplace keeps the first entry, so the message can name the earlier path. Two sounds
            // clash even in different folders or formats: a/x.wav and b/x.mp3 share the key x.
            auto [it, added] = soundKeys.emplace(key, path);
            EXPECT_TRUE(added) << "the effect key '" << key << "' is also " << it->second;
        }
    }
    // Without these two, an empty list would pass, as the loop would have nothing to check.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(documents, 0);
}

TEST(Particles, DescriptionsCarryTheCommonKeysAndTheirTexture)
{
    REQUIRE_TREE();
    const char* required[] = {"maxParticles", "duration", "emitterType", "angle", "speed", "particleLifespan",
                              "gravityx", "gravityy", "startColorRed", "startColorAlpha", "finishColorAlpha",
                              "finishColorVarianceAlpha", "startParticleSize", "finishParticleSize",
                              "blendFuncSource", "blendFuncDestination", "textureFileName"};
    for (const char* file : {"particles/white.plist", "particles/spray.plist"}) {
        SCOPED_TRACE(file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kRoot / file).c_str()));
        std::map<std::string, std::string> values;
        for (pugi::xml_node key = doc.child("plist").child("dict").child("key"); key;
             key = key.next_sibling("key")) {
            // Values are kept as text, whatever their element type.
            values[key.text().get()] = key.next_sibling().text().get();
        }
        for (const char* k : required) {
            EXPECT_TRUE(values.contains(k)) << "missing " << k;
        }
        // The texture name is relative to the description's folder.
        fs::path texture = (kRoot / file).parent_path() / values["textureFileName"];
        int w = 0, h = 0, n = 0;
        EXPECT_TRUE(stbi_info(texture.c_str(), &w, &h, &n)) << texture;
        // std::stoi throws on text that is not a number, which GoogleTest reports as a failure of
        // this test.
        EXPECT_GT(std::stoi(values["maxParticles"]), 0);
    }
}

TEST(Generator, TwoRunsGiveByteIdenticalTrees)
{
    // A subset with every kind of output keeps this quick: pictures with pieces and filters, documents,
    // synthesised effects (mp3 and wav), loops, spoken lines, mixed speech and music.
    TempDir a, b;
    // Begins with a space because it is appended directly to the output path in the command.
    std::string only = " --only base/ --only button/ --only test/ --only particles/ --only sound/camera.wav"
                       " --only sound/dub/3_ --only sound/dub/31_n_b --only sound/patient/dragon/"
                       " --only sound/disease/heartbeat --only sound/background1.mp3 --quiet";
    // The log goes to a.path(), next to "out" and not inside it, so it is not compared as part of
    // the tree.
    GeneratorRun first = runGenerator("build " + kSources.string() + " " + (a.path() / "out").string() + only, a.path());
    ASSERT_EQ(first.status, 0) << first.output;
    GeneratorRun second = runGenerator("build " + kSources.string() + " " + (b.path() / "out").string() + only, b.path());
    ASSERT_EQ(second.status, 0) << second.output;
    std::map<std::string, std::string> treeA, treeB;
    for (auto* tree : {&treeA, &treeB}) {
        fs::path out = (tree == &treeA ? a.path() : b.path()) / "out";
        for (const auto& entry : fs::recursive_directory_iterator(out)) {
            if (entry.is_regular_file()) {
                (*tree)[fs::relative(entry.path(), out).generic_string()] = readFile(entry.path());
            }
        }
    }
    // Guards against filters that select too little: two empty trees would be identical.
    EXPECT_GE(treeA.size(), 30u);
    // Equal counts, together with each path of the first tree being found in the second, prove
    // that both hold the same files.
    ASSERT_EQ(treeA.size(), treeB.size());
    for (const auto& [path, bytes] : treeA) {
        ASSERT_TRUE(treeB.contains(path)) << path;
        EXPECT_TRUE(treeB[path] == bytes) << path << " differs between runs";
    }
}

TEST(Generator, RejectsFaultySourcesWithTheirPlace)
{
    struct Case {
        const char* source;
        const char* where;  // expected "file:line" in the message
        const char* says;
    } cases[] = {
        {"picture a.png 10x10\n  circle 5 5 4 fill #zzzzzz\n", "bad.asset:2", "unknown colour"},
        {"picture a.png 10x10\n  use nothing\n", "bad.asset:2", "unknown piece"},
        {"picture a.png 10x10\n  blob 1 2\n", "bad.asset:2", "unknown drawing command"},
        {"picture a.png 10x10\n  circle 5 5 fill red\n", "bad.asset:2", "expected a number"},
        {"picture ../a.png 10x10\n", "bad.asset:1", "inside the asset root"},
        {"picture a.png 10\n", "bad.asset:1", "bad size"},
        {"picture a.png 4x4\npicture a.png 4x4\n", "bad.asset:2", "generated twice"},
        {"piece p\n  use p\npicture a.png 4x4\n  use p\n", "bad.asset:2", "nest too deep"},
        {"piece p c=#fff\n  rect 0 0 1 1 fill $d\npicture a.png 4x4\n  use p\n", "bad.asset:2",
         "unknown parameter"},
        {"effect s.mp3\n  sine 0 0.1\n", "bad.asset:2", "needs a frequency"},
        {"effect s.mp3 loop\n  sine 0 0.1 440\n", "bad.asset:1", "needs its length"},
        {"music m.mp3 bpm 100\n  track sine\n    H4/1\n", "bad.asset:3", "bad note"},
        {"say s.mp3 nobody \"hi\"\n", "bad.asset:1", "unknown voice"},
        {"plist p.plist\n  a 1\n  a 2\n", "bad.asset:3", "appears twice"},
        {"plist p.plist\n  list:\n    - 1\n    b 2\n", "bad.asset:4", "array holds"},
        {"  circle 1 1 1 fill red\n", "bad.asset:1", "before any block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        TempDir dir;
        writeFile(dir.path() / "src" / "bad.asset", c.source);
        GeneratorRun run = runGenerator("build " + (dir.path() / "src").string() + " " + (dir.path() / "out").string(),
                               dir.path());
        // A crash would satisfy this check too; the two text checks below show that the generator
        // refused the source knowingly.
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.where), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

TEST(Generator, DrawsColoursPiecesAndFiltersExactly)
{
    TempDir dir;
    // The square is 2 x 2. Placed at (2, 0) it covers columns 2 to 3 of the top two rows, and at
    // (0, 2) columns 0 to 1 of the bottom two, leaving the top-left pixel to the background.
    writeFile(dir.path() / "src" / "p.asset",
              "colour leaf #20c040\n"
              "piece square c=#ff0000\n"
              "  rect 0 0 2 2 fill $c\n"
              "picture a.png 4x4\n"
              "  rect 0 0 4 4 fill #0000ff80  # the colour is no comment\n"
              "  use square at 2 0 c=leaf\n"
              "  use square at 0 2\n"
              "picture b.png 2x2\n"
              "  rect 0 0 2 2 fill #804020\n"
              "  post grey\n");
    GeneratorRun run = runGenerator("build " + (dir.path() / "src").string() + " " + (dir.path() / "out").string(),
                           dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    int w, h, n;
    unsigned char* a = stbi_load((dir.path() / "out" / "a.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(a, nullptr);
    // Captures w by reference, so it uses the width from the latest stbi_load.
    auto pixel = [&](unsigned char* p, int x, int y) {
        unsigned char* q = p + 4 * (y * w + x);
        return std::vector<int>{q[0], q[1], q[2], q[3]};
    };
    // Alpha 80 in hex is 128, while blue stays 255: the file holds colour that is not multiplied
    // by alpha.
    EXPECT_EQ(pixel(a, 0, 0), (std::vector<int>{0, 0, 255, 128}));   // half-transparent blue
    EXPECT_EQ(pixel(a, 3, 0), (std::vector<int>{32, 192, 64, 255})); // the named colour, via a parameter
    EXPECT_EQ(pixel(a, 0, 3), (std::vector<int>{255, 0, 0, 255}));   // the piece's default
    stbi_image_free(a);
    unsigned char* b = stbi_load((dir.path() / "out" / "b.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], b[1]);
    EXPECT_EQ(b[1], b[2]);
    // The source colour #804020 is 128, 64, 32, which weighs to 38.4 + 37.76 + 3.52 = 79.68. The
    // tolerance accepts 79 to 81, so rounding may go either way.
    EXPECT_NEAR(b[0], 0.3 * 128 + 0.59 * 64 + 0.11 * 32, 1.5);
    stbi_image_free(b);
}

TEST(Generator, WritesPlistScalarsByHowTheyAreWritten)
{
    TempDir dir;
    // Covers the forms a value can take here: bare numbers and true, a quoted number that must
    // stay text, a pair in braces, an empty array and a nested list whose second item is a
    // dictionary.
    writeFile(dir.path() / "src" / "d.asset",
              "plist d.plist\n"
              "  count 3  # a trailing comment\n"
              "  size 1.5\n"
              "  on true\n"
              "  text \"42\"\n"
              "  position {512,384}\n"
              "  empty []\n"
              "  items:  # nested\n"
              "    - -2\n"
              "    -\n"
              "      name two words here\n");
    GeneratorRun run = runGenerator("build " + (dir.path() / "src").string() + " " + (dir.path() / "out").string(),
                           dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir.path() / "out" / "d.plist").c_str()));
    std::vector<std::string> got;
    // Flattens the dictionary to "element:text" in document order, so one comparison checks types,
    // values and order. Elements without text of their own, such as true and array, end at the
    // colon.
    for (pugi::xml_node node : doc.child("plist").child("dict").children()) {
        got.push_back(std::string(node.name()) + ":" + node.text().get());
    }
    std::vector<std::string> expected{"key:count", "integer:3", "key:size", "real:1.5", "key:on", "true:",
                                      "key:text", "string:42", "key:position", "string:{512,384}",
                                      "key:empty", "array:", "key:items", "array:"};
    EXPECT_EQ(got, expected);
    pugi::xml_node items = doc.child("plist").child("dict").last_child();
    // In "- -2" the first dash marks the list item and the second is the sign, so the item is an
    // integer.
    EXPECT_STREQ(items.first_child().name(), "integer");
    // The first word of the line is the key and the rest, spaces included, is its value.
    EXPECT_STREQ(items.last_child().child("string").text().get(), "two words here");
}

TEST(Generator, SynthesisesTonesAtTheirPitchAndLoopsAtTheirLength)
{
    TempDir dir;
    // The tone has no attack or release, so it sounds over its full length and its periods can be
    // counted. The loop's sine starts at 0.2 s and lasts to 0.4 s, 0.15 s beyond the 0.25 s loop.
    writeFile(dir.path() / "src" / "s.asset",
              "effect tone.wav rate 22050\n"
              "  sine 0 0.5 1000 attack 0 release 0\n"
              "effect loop.wav length 0.25 rate 22050 loop\n"
              "  sine 0.2 0.2 500\n");
    GeneratorRun run = runGenerator("build " + (dir.path() / "src").string() + " " + (dir.path() / "out").string(),
                           dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    std::string tone = readFile(dir.path() / "out" / "tone.wav");
    std::string reason;
    ASSERT_TRUE(validWav(tone, reason)) << reason;
    // The header takes 44 bytes and a mono sample 2; half a second at 22050 Hz is 11025 samples.
    size_t samples = (tone.size() - 44) / 2;
    EXPECT_EQ(samples, 11025u);
    int crossings = 0;
    int16_t previous = 0;
    for (size_t i = 0; i < samples; ++i) {
        int16_t s = static_cast<int16_t>(static_cast<unsigned char>(tone[44 + 2 * i]) |
                                         static_cast<unsigned char>(tone[45 + 2 * i]) << 8);
        // Counts steps from negative to non-negative, one per period. The opening zero sample does
        // not count, because previous starts at 0.
        crossings += (previous < 0 && s >= 0);
        previous = s;
    }
    EXPECT_NEAR(crossings, 500, 2);  // 1000 Hz for half a second
    // The loop keeps its length; the part that runs past the end comes back at the start.
    std::string loop = readFile(dir.path() / "out" / "loop.wav");
    ASSERT_TRUE(validWav(loop, reason)) << reason;
    // 0.25 * 22050 is 5512.5, and the half sample is dropped.
    EXPECT_EQ((loop.size() - 44) / 2, 5512u);
    int startPeak = 0;
    // The first 1000 samples span about 0.045 s, well within the 0.15 s that wraps round. Without
    // wrapping they would be silent, since the sine itself starts at 0.2 s.
    for (size_t i = 0; i < 1000; ++i) {
        startPeak = std::max(startPeak, std::abs(static_cast<int>(static_cast<int16_t>(
                                            static_cast<unsigned char>(loop[44 + 2 * i]) |
                                            static_cast<unsigned char>(loop[45 + 2 * i]) << 8))));
    }
    EXPECT_GT(startPeak, 5000);
}

TEST(Generator, RemovesFilesItNoLongerMakesAndNothingElse)
{
    TempDir dir;
    fs::path src = dir.path() / "src", out = dir.path() / "out";
    writeFile(src / "p.asset", "picture keep.png 2x2\npicture gone/old.png 2x2\n");
    ASSERT_EQ(runGenerator("build " + src.string() + " " + out.string(), dir.path()).status, 0);
    writeFile(out / "notes.txt", "someone else's file");
    // Confirms that the first build made the file; otherwise its absence after the second build
    // would prove nothing.
    ASSERT_TRUE(fs::exists(out / "gone" / "old.png"));
    // The same source file is rewritten without the second picture, and the output folder is kept,
    // so the next build meets its own old file beside a foreign one.
    writeFile(src / "p.asset", "picture keep.png 2x2\n");
    GeneratorRun run = runGenerator("build " + src.string() + " " + out.string(), dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(out / "keep.png"));
    EXPECT_FALSE(fs::exists(out / "gone" / "old.png"));
    EXPECT_FALSE(fs::exists(out / "gone")) << "an emptied folder goes too";
    EXPECT_TRUE(fs::exists(out / "notes.txt"));
}

TEST(Generator, WritesTextFilesAsTheyStand)
{
    // For fixtures that must not be well-formed documents: the lines keep their relative indentation.
    TempDir dir;
    // The smallest indentation, four spaces, is removed from each line: <dict> keeps two of its
    // six. The text after # stays, unlike in the plist source above, where a trailing comment is
    // dropped.
    writeFile(dir.path() / "src" / "t.asset",
              "text broken.plist\n"
              "    <plist>\n"
              "      <dict>  # kept: only whole comment lines are the source's\n"
              "    <key>cut\n");
    GeneratorRun run = runGenerator("build " + (dir.path() / "src").string() + " " + (dir.path() / "out").string(),
                                    dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(dir.path() / "out" / "broken.plist"),
              "<plist>\n  <dict>  # kept: only whole comment lines are the source's\n<key>cut\n");
}

TEST(Generator, LayoutPreviewPlacesChildrenYUp)
{
    // A red square centred at (2, 2) of an 8 x 8 layout lies in the picture's lower-left quarter;
    // a hidden blue one at (6, 6) shows faintly in the upper-right one.
    TempDir dir;
    fs::path src = dir.path() / "src", out = dir.path() / "out";
    // The red square covers layout x 0 to 4 and y 0 to 4. With y pointing up, that is rows 4 to 7
    // of the 8-row picture, where row 0 is at the top.
    writeFile(src / "l.asset",
              "picture red.png 4x4\n  rect 0 0 4 4 fill #ff0000\n"
              "picture blue.png 4x4\n  rect 0 0 4 4 fill #0000ff\n"
              "plist l.plist\n  contentSize {8,8}\n  subSprite:\n"
              "    a:\n      index 0\n      filename red.png\n      position {2,2}\n"
              "    b:\n      index 1\n      filename blue.png\n      position {6,6}\n      visible false\n");
    ASSERT_EQ(runGenerator("build " + src.string() + " " + out.string(), dir.path()).status, 0);
    fs::path preview = dir.path() / "preview.png";
    // The layout is named relative to the built tree, so the build above has to come first.
    GeneratorRun run = runGenerator("layout-preview " + out.string() + " l.plist " + preview.string(), dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    int w = 0, h = 0, n = 0;
    unsigned char* p = stbi_load(preview.c_str(), &w, &h, &n, 4);
    ASSERT_NE(p, nullptr);
    // The size is asserted before the fixed pixel positions below are read.
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 8);
    auto at = [&](int x, int y) { return p + 4 * (y * w + x); };
    EXPECT_EQ(at(1, 6)[0], 255);  // lower-left: red
    EXPECT_EQ(at(1, 6)[2], 0);
    EXPECT_LT(at(1, 1)[0], 128);  // upper-left: background
    // Blue must stand out from red by more than 40 yet stay under 200, which tells a faint picture
    // from both an undrawn one and one at full strength.
    EXPECT_GT(at(6, 1)[2], at(6, 1)[0] + 40);  // upper-right: a faint blue
    EXPECT_LT(at(6, 1)[2], 200);
    stbi_image_free(p);
    // A layout that does not exist must end in a nonzero status, even though a preview from the
    // earlier run is already there.
    EXPECT_NE(runGenerator("layout-preview " + out.string() + " missing.plist " + preview.string(), dir.path()).status, 0);
}
