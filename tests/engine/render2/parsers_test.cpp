// Bitmap-font descriptions and sprite-sheet documents, read without GL.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {
namespace {

// Feeds bitmap-font descriptions and sprite-sheet property lists to their parsers and checks both
// the parsed values and the error texts. Most tests call the parse functions on text held in
// memory or read from a fixture. Two go through the file loaders instead: they write broken files
// to a temporary asset root, collect the log through a sink, and check that nothing was loaded and
// that the log names the file and the cause. Those two change the global asset root and log sink,
// and take the sink off again before reading the collected lines.
std::string readFixture(const std::string& name) {
    std::string text;
    if (FILE* file = std::fopen((std::string(HOSPITAL_TEST_DATA) + "/render2/" + name).c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
    }
    // A file that cannot be opened and an empty one both leave the text empty, so one check covers
    // them. It is not fatal, and the caller then goes on with an empty string.
    EXPECT_FALSE(text.empty()) << name;
    return text;
}

// --- .fnt ------------------------------------------------------------------------------------------

TEST(FntParser, ReadsTheFixtureFont) {
    LabelBMFont::FontData font;
    std::string error;
    ASSERT_TRUE(LabelBMFont::parseFontData(readFixture("blocks.fnt"), font, error)) << error;
    EXPECT_EQ(font.face, "Test Blocks");  // quoted value with a space
    EXPECT_EQ(font.size, 8);
    EXPECT_EQ(font.lineHeight, 10);
    EXPECT_EQ(font.base, 8);
    EXPECT_EQ(font.pageFile, "blocks.png");
    ASSERT_EQ(font.glyphs.size(), 3u);
    const LabelBMFont::Glyph* b = font.findGlyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 8);
    EXPECT_EQ(b->width, 4);
    EXPECT_EQ(b->xOffset, 1);
    EXPECT_EQ(b->yOffset, 2);
    EXPECT_EQ(b->xAdvance, 6);
    EXPECT_EQ(font.kerning('A', 'B'), -1);
    // Kerning pairs are ordered: A then B has an entry, B then A has none, and a pair without an
    // entry counts as 0.
    EXPECT_EQ(font.kerning('B', 'A'), 0);
    // A character the font lacks gives null, so callers must test the result before using it.
    EXPECT_EQ(font.findGlyph('C'), nullptr);
}

TEST(FntParser, ToleratesCrLfUnknownLinesAndBlankLines) {
    const std::string text =
        "info face=x size=-12\r\n"
        "\r\n"
        "common lineHeight=20 base=16\r\n"
        "page id=0 file=\"pics/a b.png\"\r\n"
        "futureline some=thing\r\n"
        "char id=97 x=1 y=2 width=3 height=4 xoffset=-1 yoffset=5 xadvance=6\r\n";
    LabelBMFont::FontData font;
    std::string error;
    ASSERT_TRUE(LabelBMFont::parseFontData(text, font, error)) << error;
    // The text says size=-12; the parser keeps the magnitude, 12.
    EXPECT_EQ(font.size, 12);
    EXPECT_EQ(font.pageFile, "pics/a b.png");
    ASSERT_NE(font.findGlyph('a'), nullptr);
    // Offsets keep their sign, unlike the font size above.
    EXPECT_EQ(font.findGlyph('a')->xOffset, -1);
}

TEST(FntParser, RefusesMalformedDescriptions) {
    const std::string head = "common lineHeight=10\npage id=0 file=\"p.png\"\n";
    struct Case {
        const char* what;
        std::string text;
        const char* errorPart;
    };
    // Each text breaks one rule, and the last field is a piece of the message it must produce. The
    // binary case passes its length of 6 because the text ends in a zero byte, which a plain C
    // string would drop. Where no line can be blamed, as when the page line is absent, the
    // expected piece has no line number.
    const std::vector<Case> cases = {
        {"empty", "", "no common line"},
        {"binary", std::string("BMF\x03\x01\x00", 6), "binary"},
        {"xml", "<?xml version=\"1.0\"?><font/>", "XML"},
        {"no common", "page id=0 file=\"p.png\"\n", "no common line"},
        {"no page", "common lineHeight=10\n", "no page line"},
        {"page without file", "common lineHeight=10\npage id=0\n", "line 2: page without file"},
        {"zero line height", "common lineHeight=0\npage id=0 file=a.png\n", "line 1: lineHeight"},
        {"common without lineHeight", "common base=3\npage id=0 file=a.png\n", "without lineHeight"},
        {"two pages", "common lineHeight=10 pages=2\npage id=0 file=a.png\n", "one page"},
        {"second page", head + "page id=1 file=b.png\n", "line 3: only page 0"},
        {"bad number", head + "char id=65 x=1a y=0 width=1 height=1\n", "line 3: bad number for x"},
        {"huge number", head + "char id=65 x=99999999999 y=0 width=1 height=1\n", "bad number for x"},
        {"char without id", head + "char x=0 y=0 width=1 height=1\n", "char without id"},
        {"negative size", head + "char id=65 x=0 y=0 width=-1 height=1\n", "negative glyph"},
        {"glyph on page 1", head + "char id=65 x=0 y=0 width=1 height=1 page=1\n", "only page 0"},
        {"open quote", "info face=\"Open\ncommon lineHeight=10\n", "line 1: malformed"},
        {"bare word", head + "char id=65 stray\n", "line 3: malformed"},
        {"kerning without amount", head + "kerning first=1 second=2\n", "without amount"},
    };
    for (const Case& c : cases) {
        // A fresh font and error for each case, so that nothing left by an earlier parse can
        // satisfy the checks.
        LabelBMFont::FontData font;
        std::string error;
        EXPECT_FALSE(LabelBMFont::parseFontData(c.text, font, error)) << c.what;
        // Only part of the message is compared, and the whole text is printed on failure.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
    }
}

// A malformed font file gives no label and says why.
TEST(FntParser, MalformedFileGivesNullLabelAndALogLine) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const auto root = std::filesystem::temp_directory_path() / ("render2-fnt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the label code reads it.
    std::ofstream(root / "broken.fnt") << "common lineHeight=10\nchar id=65 x=zz y=0 width=1 height=1\n";
    FileUtils::instance().setAssetRoot(root.string());
    std::vector<std::string> lines;
    setLogSink([&](const std::string& tag, const std::string& line) { lines.push_back(tag + ": " + line); });
    EXPECT_EQ(LabelBMFont::create("A", "broken.fnt"), nullptr);
    // A missing file takes a different path from a malformed one but must end the same way, with
    // null and one log line.
    EXPECT_EQ(LabelBMFont::create("A", "missing.fnt"), nullptr);
    // The sink refers to the local list, so it is taken off before the test can end.
    setLogSink({});
    // Exactly one line for each failed create; the indexes below rely on that and on the order of
    // the calls.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("broken.fnt: line 2: bad number for x"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("missing.fnt: not found"), std::string::npos) << lines[1];
    AutoreleasePool::instance().drain();
    std::filesystem::remove_all(root);
}

// --- sprite sheets ---------------------------------------------------------------------------------

ValueMap sheet(const std::string& frameBody, const std::string& extra = "") {
    // The body becomes the single frame "f.png", while the extra text lands beside "frames" in the
    // root dictionary, which is where metadata belongs.
    const std::string text = "<plist version=\"1.0\"><dict><key>frames</key><dict><key>f.png</key><dict>" +
                             frameBody + "</dict></dict>" + extra + "</dict></plist>";
    std::string error;
    const std::optional<Value> root = PropertyList::readString(text, &error);
    // A fatal assertion cannot be used in a function that returns a value, so a failure is
    // recorded here and an empty map goes back when nothing was read.
    EXPECT_TRUE(root && root->isDictionary()) << error;
    return root ? root->asValueMap() : ValueMap();
}

// Wraps a key and a string value as property-list XML; the pieces can be joined to form a frame
// body.
std::string str(const char* key, const char* value) {
    return std::string("<key>") + key + "</key><string>" + value + "</string>";
}

TEST(SheetParser, ReadsEachFrameForm) {
    struct Case {
        const char* form;
        std::string body;
        Rect rect;
        bool rotated;
        Point offset;
        Size original;
    };
    // None of these sheets carries metadata, so each form has to be read without a format number.
    // Format 0 has a negative originalWidth of -14 that comes out as 14. The format 2 case has
    // spaces inside its braces and no sourceSize, and its original size comes out as 6 x 7.
    // Rotation is reported only by the flag: the rectangle keeps its width and height as written.
    const std::vector<Case> cases = {
        {"format 0",
         "<key>x</key><integer>2</integer><key>y</key><integer>3</integer><key>width</key><integer>10</"
         "integer>"
         "<key>height</key><integer>12</integer><key>offsetX</key><real>1.5</real><key>offsetY</key>"
         "<real>-2</real><key>originalWidth</key><integer>-14</integer><key>originalHeight</key>"
         "<integer>16</integer>",
         Rect(2, 3, 10, 12), false, Point(1.5f, -2), Size(14, 16)},
        {"format 1", str("frame", "{{4,5},{6,7}}") + str("offset", "{1,-1}") + str("sourceSize", "{8,9}"),
         Rect(4, 5, 6, 7), false, Point(1, -1), Size(8, 9)},
        {"format 2 rotated",
         str("frame", "{{ 4 , 5 },{ 6 , 7 }}") + "<key>rotated</key><true/>" +
             str("sourceColorRect", "{{1,1},{6,7}}"),
         Rect(4, 5, 6, 7), true, Point(), Size(6, 7)},
        {"format 3",
         str("textureRect", "{{0,1},{2,3}}") + str("spriteOffset", "{0.5,0}") +
             str("spriteSourceSize", "{4,4}") +
             "<key>textureRotated</key><true/><key>aliases</key><array><string>alias.png</string></array>",
         Rect(0, 1, 2, 3), true, Point(0.5f, 0), Size(4, 4)},
    };
    for (const Case& c : cases) {
        SpriteFrameCache::SheetInfo info;
        std::string error;
        ASSERT_TRUE(SpriteFrameCache::parseSheet(sheet(c.body), info, error)) << c.form << ": " << error;
        // The format 3 case lists an alias, which must not add a second entry to the frames.
        ASSERT_EQ(info.frames.size(), 1u) << c.form;
        const auto& frame = info.frames[0];
        EXPECT_EQ(frame.name, "f.png");
        EXPECT_EQ(frame.rect, c.rect) << c.form;
        EXPECT_EQ(frame.rotated, c.rotated) << c.form;
        EXPECT_EQ(frame.offset, c.offset) << c.form;
        EXPECT_EQ(frame.originalSize, c.original) << c.form;
    }
}

TEST(SheetParser, ReadsMetadataAndKeepsDocumentOrder) {
    SpriteFrameCache::SheetInfo info;
    std::string error;
    const std::string text = readFixture("sheet.plist");
    const std::optional<Value> root = PropertyList::readString(text, &error);
    ASSERT_TRUE(root) << error;
    ASSERT_TRUE(SpriteFrameCache::parseSheet(root->asValueMap(), info, error)) << error;
    EXPECT_EQ(info.format, 2);
    EXPECT_EQ(info.textureFile, "sheet.png");
    ASSERT_EQ(info.frames.size(), 2u);
    // Checked by index, so any reordering between the document and the result fails here.
    EXPECT_EQ(info.frames[0].name, "red.png");
    EXPECT_EQ(info.frames[1].name, "tall.png");
}

TEST(SheetParser, RefusesMalformedSheets) {
    struct Case {
        const char* what;
        ValueMap root;
        const char* errorPart;
    };
    // Declared before the table because building the cases already writes to it through the
    // lambda; each parse below then reports into the same string.
    std::string error;
    // Takes a whole document, for cases where the "frames" entry itself is wrong; the sheet helper
    // can only vary what is inside one frame and what follows the frames.
    const auto raw = [&](const std::string& text) {
        const std::optional<Value> root = PropertyList::readString(text, &error);
        return root ? root->asValueMap() : ValueMap();
    };
    // A frame rectangle needs exactly four numbers, so three, five, a letter and an empty part all
    // fail alike. The last case has a good frame and fails on its format number alone.
    const std::vector<Case> cases = {
        {"no frames", raw("<plist><dict><key>metadata</key><dict/></dict></plist>"), "no \"frames\""},
        {"frames is an array", raw("<plist><dict><key>frames</key><array/></dict></plist>"), "no \"frames\""},
        {"frame is a string",
         raw("<plist><dict><key>frames</key><dict><key>a</key><string>x</string></dict></dict></plist>"),
         "\"a\" is not a dictionary"},
        {"no rectangle", sheet(str("offset", "{0,0}")), "no rectangle"},
        {"three numbers", sheet(str("frame", "{{1,2},{3}}")), "bad frame rectangle"},
        {"five numbers", sheet(str("frame", "{{1,2},{3,4,5}}")), "bad frame rectangle"},
        {"not a number", sheet(str("frame", "{{a,2},{3,4}}")), "bad frame rectangle"},
        {"empty part", sheet(str("frame", "{{1,},{3,4}}")), "bad frame rectangle"},
        {"negative size", sheet(str("frame", "{{0,0},{-3,4}}")), "negative rectangle"},
        {"bad offset", sheet(str("frame", "{{0,0},{3,4}}") + str("offset", "{1}")), "bad offset"},
        {"format 0 text",
         sheet("<key>x</key><string>left</string><key>y</key><integer>0</integer>"
               "<key>width</key><integer>1</integer><key>height</key><integer>1</integer>"),
         "bad x, y"},
        {"aliases not an array",
         sheet(str("textureRect", "{{0,0},{1,1}}") + "<key>aliases</key><string>x</string>"), "aliases"},
        {"unknown format",
         sheet(str("frame", "{{0,0},{1,1}}"),
               "<key>metadata</key><dict><key>format</key><integer>7</integer></dict>"),
         "unknown format 7"},
    };
    for (const Case& c : cases) {
        SpriteFrameCache::SheetInfo info;
        EXPECT_FALSE(SpriteFrameCache::parseSheet(c.root, info, error)) << c.what;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
        // A refused sheet must leave no frames behind in the result.
        EXPECT_TRUE(info.frames.empty()) << c.what;
    }
}

// One bad frame and the file adds nothing; the log says which frame.
TEST(SheetParser, MalformedFileAddsNoFramesAndLogs) {
    const auto root =
        std::filesystem::temp_directory_path() / ("render2-sheet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The good frame is written ahead of the bad one, whose rectangle has two numbers instead of
    // four. A loader that added frames as it read them would leave "good" in the cache.
    std::ofstream(root / "bad.plist")
        << "<plist><dict><key>frames</key><dict>"
           "<key>good</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
           "<key>bad</key><dict><key>frame</key><string>{{0,0}}</string></dict>"
           "</dict></dict></plist>";
    std::ofstream(root / "notxml.plist") << "frames = { }";
    FileUtils::instance().setAssetRoot(root.string());
    std::vector<std::string> lines;
    setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); });
    // The cache is a shared instance; the count of 0 below holds only if no earlier test left
    // frames in it.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->addSpriteFramesWithFile("bad.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("notxml.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("missing.plist"));
    setLogSink({});
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_EQ(cache->findSpriteFrame("good"), nullptr);
    // The lines are joined because the test fixes neither their number nor their order, only that
    // each file's problem is named somewhere.
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_NE(all.find("bad.plist: frame \"bad\": bad frame rectangle"), std::string::npos) << all;
    EXPECT_NE(all.find("notxml.plist: "), std::string::npos) << all;
    EXPECT_NE(all.find("missing.plist not found"), std::string::npos) << all;
    // Drops the shared cache so that later tests start with a new one.
    SpriteFrameCache::destroyInstance();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace eng
