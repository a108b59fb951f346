/*
 * Reads, writes and rejects property lists, comparing the resulting Value trees, error texts and
 * log lines. Reading is tested from files under the test data folder and from strings, and writing
 * is checked by parsing the output again. The fixture routes log lines into m_log, which lets the
 * malformed cases count what each refusal logs. The log sink and the file utilities are shared by
 * the whole process, so tests that redirect them must put them back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"

namespace {

using eng::PropertyList;
using eng::Value;

class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this, so it must not stay installed once the fixture is gone; TearDown
        // resets it.
        eng::setLogSink([this](const std::string&, const std::string& line) { m_log.push_back(line); });
        eng::FileUtils::instance().setAssetRoot(std::string(HOSPITAL_TEST_DATA) + "/base");
    }
    void TearDown() override { eng::setLogSink(nullptr); }

    std::vector<std::string> m_log;
};

TEST_F(PropertyListTest, ReadsOrderAndScalarsAsWritten) {
    std::string error;
    const std::optional<Value> root = PropertyList::readFile("layout.plist", &error);
    ASSERT_TRUE(root) << error;
    // This and the references below point into root, which must stay alive and unchanged while
    // they are used.
    const eng::ValueMap& top = root->asValueMap();
    EXPECT_EQ(top.keys(), (std::vector<std::string>{"subSprite", "rects", "blob", "made", "note"}));
    const eng::ValueMap& children = top.at("subSprite").asValueMap();
    EXPECT_EQ(children.keys(), (std::vector<std::string>{"zebra", "apple", "mango"}));  // not sorted

    const eng::ValueMap& zebra = children.at("zebra").asValueMap();
    // A number keeps its source text next to its numeric reading: 007 reads as the string 007 and
    // as the integer 7, and 1.50 keeps its trailing zero. The round trip below depends on this.
    EXPECT_EQ(zebra.at("index").asString(), "007");
    EXPECT_EQ(zebra.at("index").asInt(), 7);
    EXPECT_EQ(zebra.at("scale").asString(), "1.50");
    EXPECT_FLOAT_EQ(zebra.at("scale").asFloat(), 1.5f);
    EXPECT_FALSE(zebra.at("visible").asBool());
    EXPECT_TRUE(children.at("apple").asValueMap().at("visible").asBool());
    EXPECT_TRUE(children.at("mango").isDictionary());

    const eng::ValueVector& rects = top.at("rects").asValueVector();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[1].asString(), "  spaced  ");  // string text is not trimmed
    EXPECT_EQ(rects[2].asString(), "");
    EXPECT_EQ(top.at("blob").asData(), (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(top.at("made").getType(), Value::Type::Date);
    EXPECT_EQ(top.at("note").asString(), "a <b> & <raw>");
}

TEST_F(PropertyListTest, RoundTripKeepsOrderTypesAndText) {
    const std::optional<Value> first = PropertyList::readFile("layout.plist");
    ASSERT_TRUE(first);
    const std::optional<std::string> written = PropertyList::writeString(*first);
    ASSERT_TRUE(written);
    // Formatting the parsed numbers anew would give 1.5 and 7, so finding the original spellings
    // proves that the writer uses the stored text.
    EXPECT_NE(written->find("<real>1.50</real>"), std::string::npos);
    EXPECT_NE(written->find("<integer>007</integer>"), std::string::npos);
    // Compares positions in the text: zebra must come before apple, as in the source file,
    // although sorting would reverse them.
    EXPECT_LT(written->find("<key>zebra</key>"), written->find("<key>apple</key>"));

    std::string error;
    const std::optional<Value> second = PropertyList::readString(*written, &error);
    ASSERT_TRUE(second) << error << "\n" << *written;
    // Equality of the trees alone would not show that the output settles, so the next check writes
    // the second tree and expects the same text.
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(PropertyList::writeString(*second), written);  // stable

    // Values built in code: nulls have no plist form and are left out.
    eng::ValueMap built;
    built.set("b", Value(eng::ValueVector{Value(1), Value("x")}));
    built.set("skip", Value());
    built.set("a", Value(-3));
    // The map goes in as b, skip, a and comes back as b, a: the null entry disappears together
    // with its key, and the order of the others holds.
    const std::optional<Value> reread = PropertyList::readString(*PropertyList::writeString(Value(built)));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->asValueMap().keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(reread->asValueMap().at("b").asValueVector().size(), 2u);
}

TEST_F(PropertyListTest, BareRootsAndNonContainerWrites) {
    // The plist wrapper element is optional when reading; an array or a dict may be the root
    // itself.
    EXPECT_TRUE(PropertyList::readString("<array><integer>1</integer></array>"));
    EXPECT_TRUE(PropertyList::readString("<dict/>"));
    std::string error;
    // A root must be a container, so a bare string is refused and the reason is put into error.
    EXPECT_FALSE(PropertyList::writeString(Value("text"), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(PropertyListTest, MalformedDocumentsAreRefusedWithALine) {
    // 5000 arrays, correctly closed, so the refusal must come from the depth limit and not from a
    // syntax error.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";

    struct Case {
        const char* what;
        std::string text;
        std::string message;  // expected part of the error
    };
    const Case cases[] = {
        {"not XML", "hello there", "line 1:"},
        {"unclosed scalar", "<plist>\n<dict>\n<key>a</key><integer>3\n</dict>\n</plist>", "line 3: <integer> is not closed"},
        {"truncated", "<plist><dict><key>a</key>", "is not closed"},
        {"wrong root element", "<html><body/></html>", "the root is <html>"},
        {"scalar root", "<plist><string>x</string></plist>", "the root is <string>"},
        {"empty plist", "<plist version=\"1.0\"/>", "<plist> is empty"},
        {"two roots", "<plist><dict/><array/></plist>", "exactly one"},
        {"key without value", "<dict>\n<key>lonely</key>\n</dict>", "line 2: <key> lonely has no value"},
        {"key after key", "<dict><key>a</key><key>b</key><string/></dict>", "<key> a has no value"},
        {"value without key", "<dict>\n\n<string>x</string></dict>", "line 3: <string> has no key"},
        {"unknown element", "<dict><key>a</key>\n<float>1</float></dict>", "line 2: unknown element <float>"},
        {"bad base64", "<dict><key>a</key><data>@@@@</data></dict>", "<data> is not valid base64"},
        {"key in array", "<array><key>a</key></array>", "<key> inside an array"},
        {"text in dict", "<dict>loose</dict>", "text outside"},
        {"element in string", "<array><string>a<b/></string></array>", "<b> inside <string>"},
        {"text in true", "<array><true>no</true></array>", "<true> holds text"},
        {"empty file", "", "the document is empty"},
        {"blank file", " \n\t ", "the document is empty"},
        {"deep nesting", deep, "nested deeper than"},
        {"binary junk", std::string("bplist00\0\x01\xff", 11), "line 1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // Cleared for each case so that the count below covers one document: a refusal logs
        // exactly one line, whatever the error.
        m_log.clear();
        EXPECT_FALSE(PropertyList::readString(c.text, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << "error was: " << error;
        EXPECT_EQ(m_log.size(), 1u);
    }
}

TEST_F(PropertyListTest, FileErrorsAndConvenienceReaders) {
    std::string error;
    EXPECT_FALSE(PropertyList::readFile("missing.plist", &error));
    EXPECT_NE(error.find("missing.plist"), std::string::npos);
    // The convenience readers have no error result: a missing file and a root of the wrong kind
    // both come back as an empty container.
    EXPECT_TRUE(PropertyList::readDictionary("missing.plist").empty());
    EXPECT_EQ(PropertyList::readDictionary("layout.plist").size(), 5u);
    EXPECT_TRUE(PropertyList::readArray("layout.plist").empty());  // root is a dictionary

    // The test does not create the plist_write folder itself, so the write must succeed even when
    // that folder is absent.
    const std::string path = ::testing::TempDir() + "plist_write/out.plist";
    eng::ValueMap map;
    map.set("x", Value(1));
    ASSERT_TRUE(PropertyList::writeFile(Value(map), path, &error)) << error;
    eng::FileUtils::instance().setTemporaryPath(::testing::TempDir());
    EXPECT_EQ(PropertyList::readDictionary(path).at("x").asInt(), 1);
    // Clears the temporary path again, since the file utilities instance is shared with other
    // tests.
    eng::FileUtils::instance().setTemporaryPath("");
}

}  // namespace
