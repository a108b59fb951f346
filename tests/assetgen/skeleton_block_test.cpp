// A skeleton block: regions drawn and packed into one page, the atlas that finds them, the JSON tree
// written as the runtime reads it, the same bytes on every run, and faults reported with their place.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/SkeletonJson.h"

namespace {

namespace fs = std::filesystem;

// An unreadable file gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns one directory under the system temp folder for the object's lifetime. Source, output and
// log all go inside it, so a test that stops early at an ASSERT still cleans up.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "assetgen_skeleton_XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs a writable buffer rather than a
        // literal.
        m_path = mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

    // Writes the source and builds it into out/; the exit status and what the generator printed.
    std::pair<int, std::string> build(const std::string& source, const std::string& out = "out") const {
        fs::create_directories(m_path / "src");
        // The stream is a temporary that closes at the end of this statement, so the text is
        // flushed before the generator starts.
        std::ofstream(m_path / "src" / "s.asset", std::ios::binary) << source;
        const fs::path log = m_path / "log.txt";
        // stdout is redirected first and stderr then joins it, so faults and ordinary output land
        // in one log. The log lies beside the source and output folders, outside both.
        const std::string command = std::string(HOSPITAL_ASSETGEN) + " build " + (m_path / "src").string() + " " +
                                    (m_path / out).string() + " --quiet > " + log.string() + " 2>&1";
        const int raw = std::system(command.c_str());
        // system() returns a wait status, not an exit code. A generator killed by a signal has no
        // exit code and yields -1, which still counts as a failure.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(log)};
    }

private:
    fs::path m_path;
};

// The two regions differ in size and colour, so swapping them would show. The tree mixes indented
// keys, inline JSON and bare values such as 0.25 and null, which the test below checks for their
// types.
const char* kSource = R"(skeleton a/flag.json
  region pole 4x40
    rect 0 0 4 40 fill #ff0000
  region cloth 30x20
    rect 0 0 30 20 fill #00ff00
  json
    skeleton:
      name flag
    bones:
      - {"name":"root"}
      - {"name":"top","parent":"root","y":38}
    slots:
      - {"name":"pole","bone":"root","attachment":"pole"}
      - {"name":"cloth","bone":"top","attachment":"cloth"}
    skins:
      default:
        pole:
          pole {"y":20}
        cloth:
          cloth {"x":15}
    animations:
      wave:
        bones:
          top:
            rotate [{"time":0,"angle":0},{"time":0.5,"angle":10,"curve":[0.25,0,0.75,1]}]
        slots:
          cloth:
            attachment:
              -
                time 0.25
                name null
)";

TEST(SkeletonBlock, WritesAPageAnAtlasAndJsonTheRuntimeReads) {
    Scratch scratch;
    auto [status, output] = scratch.build(kSource);
    ASSERT_EQ(status, 0) << output;
    const fs::path out = scratch.path() / "out";

    // The atlas names the page by its file name; every region is where the page shows it.
    std::string error;
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromText(readFile(out / "a/flag.atlas"), "", &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->getPages().size(), 1u);
    EXPECT_EQ(atlas->getPages()[0]->name, "flag.png");
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes the stride 4 bytes a pixel whatever the file stores; n only
    // reports the stored count.
    unsigned char* page = stbi_load((out / "a/flag.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(atlas->getPages()[0]->width, w);
    EXPECT_EQ(atlas->getPages()[0]->height, h);
    struct Expect {
        const char* region;
        int width, height;
        unsigned char r, g;
    } regions[] = {{"pole", 4, 40, 255, 0}, {"cloth", 30, 20, 0, 255}};
    for (const Expect& e : regions) {
        SCOPED_TRACE(e.region);
        const skel::AtlasRegion* region = atlas->findRegion(e.region);
        ASSERT_TRUE(region);
        EXPECT_EQ(region->width, e.width);
        EXPECT_EQ(region->height, e.height);
        EXPECT_FALSE(region->rotate);
        // These two stop the test rather than merely note a failure, because the pixel reads below
        // index the page by the region's position and size.
        ASSERT_LE(region->x + region->width, static_cast<float>(w));
        ASSERT_LE(region->y + region->height, static_cast<float>(h));
        // Checks the first and last pixel of the region: for the pole, offsets (0, 0) and (3, 39).
        // A region placed even one pixel off would miss its colour at one of them.
        for (auto [dx, dy] : {std::pair{0, 0}, {e.width - 1, e.height - 1}}) {
            const unsigned char* p = page + ((static_cast<int>(region->y) + dy) * w + static_cast<int>(region->x) + dx) * 4;
            EXPECT_EQ(p[0], e.r);
            EXPECT_EQ(p[1], e.g);
            EXPECT_EQ(p[3], 255);
        }
        // The padding around it is clear.
        const unsigned char* before = page + (static_cast<int>(region->y) * w + static_cast<int>(region->x) - 1) * 4;
        EXPECT_EQ(before[3], 0);
    }
    stbi_image_free(page);

    // The JSON keeps the tree's order and types, and the runtime reads it through that atlas.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(readFile(out / "a/flag.json"));
    // Needs ordered_json: the plain json type sorts its keys, and "animations" would come first
    // however the file was written.
    EXPECT_EQ(json.begin().key(), "skeleton");
    EXPECT_EQ(json["bones"][1]["y"], 38);
    EXPECT_TRUE(json["animations"]["wave"]["slots"]["cloth"]["attachment"][0]["name"].is_null());
    EXPECT_DOUBLE_EQ(json["animations"]["wave"]["slots"]["cloth"]["attachment"][0]["time"].get<double>(), 0.25);
    skel::AtlasAttachmentLoader loader(*atlas);
    std::unique_ptr<skel::SkeletonData> data =
        skel::SkeletonJson::readSkeletonData(readFile(out / "a/flag.json"), loader, 1, &error);
    ASSERT_TRUE(data) << error;
    EXPECT_TRUE(data->findAnimation("wave"));
    // The duration comes from the last key in the animation, the rotation at 0.5; the attachment
    // key at 0.25 lies before it.
    EXPECT_FLOAT_EQ(data->findAnimation("wave")->getDuration(), 0.5f);

    // Another run gives the same bytes.
    auto [again, log] = scratch.build(kSource, "out2");
    ASSERT_EQ(again, 0) << log;
    for (const char* file : {"a/flag.json", "a/flag.atlas", "a/flag.png"}) {
        // Comparing inside EXPECT_TRUE keeps the PNG's bytes out of the failure message; the file
        // name is enough.
        EXPECT_TRUE(readFile(out / file) == readFile(scratch.path() / "out2" / file)) << file;
    }
}

TEST(SkeletonBlock, FaultsNameTheirPlace) {
    struct Case {
        const char* source;
        const char* where;
        const char* says;
    } cases[] = {
        {"skeleton a.png\n  region r 2x2\n    rect 0 0 2 2 fill red\n  json\n    a 1\n", "s.asset:1", ".json path"},
        {"skeleton a.json\n  json\n    a 1\n", "s.asset:1", "at least one region"},
        {"skeleton a.json\n  region r 2x2\n    rect 0 0 2 2 fill red\n", "s.asset:1", "json tree"},
        {"skeleton a.json\n  region r 2\n  json\n    a 1\n", "s.asset:2", "bad size"},
        {"skeleton a.json\n  region r 2x2\n  region r 3x3\n  json\n    a 1\n", "s.asset:3", "defined twice"},
        {"skeleton a.json\n  region r 2x2\n  bones\n  json\n    a 1\n", "s.asset:3", "expected 'region NAME WxH'"},
        {"skeleton a.json\n  region r 2x2\n    blob 1\n  json\n    a 1\n", "s.asset:3", "unknown drawing command"},
        {"skeleton a.json\n  region r 2x2\n  json\n    a {\"x\":}\n", "s.asset:4", "not valid JSON"},
        {"skeleton a.json\n  region r 2x2\n  json\n    a 1\n    a 2\n", "s.asset:5", "appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // A fresh directory for each case, so no source or output of an earlier one can affect the
        // result.
        Scratch scratch;
        auto [status, output] = scratch.build(c.source);
        EXPECT_NE(status, 0);
        EXPECT_NE(output.find(c.where), std::string::npos) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
}

}  // namespace
