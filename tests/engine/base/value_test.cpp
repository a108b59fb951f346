/*
 * Checks the Value type, its ordered map and the Base64 coding used for binary data. Scalars are
 * read through each conversion, containers are copied, nested and reassigned, and requests for the
 * wrong type must yield harmless defaults. The map tests follow the insertion order and the
 * positions through replacing, erasing and adding. Base64 is tested by itself and also through the
 * text form of a data value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Base64.h"
#include "engine/base/Value.h"

namespace {

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

TEST(ValueTest, TextConversionsOfScalars) {
    // One value with the result expected from each of its conversions.
    struct Case {
        Value value;
        std::string text;
        int asInt;
        double asDouble;
        bool asBool;
    };
    // Text is read as far as it makes a number and the rest is ignored. The integer reading stops
    // at the point or exponent, so -7.5e1x gives -7 as an int but -75 as a double. Values outside
    // the int range are clamped to its limits. As a bool, text is false only when it is empty, 0
    // or false, so 0.0 is true although it is zero as a number.
    const Case cases[] = {
        {Value("12abc"), "12abc", 12, 12.0, true},
        {Value("  -7.5e1x"), "  -7.5e1x", -7, -75.0, true},
        {Value("+3"), "+3", 3, 3.0, true},
        {Value(""), "", 0, 0.0, false},
        {Value("0"), "0", 0, 0.0, false},
        {Value("false"), "false", 0, 0.0, false},
        {Value("False"), "False", 0, 0.0, true},  // only the exact texts read false
        {Value("0.0"), "0.0", 0, 0.0, true},
        {Value("abc"), "abc", 0, 0.0, true},
        {Value(".5"), ".5", 0, 0.5, true},
        {Value("99999999999"), "99999999999", std::numeric_limits<int>::max(), 99999999999.0, true},
        {Value("-99999999999"), "-99999999999", std::numeric_limits<int>::min(), -99999999999.0, true},
        {Value(42), "42", 42, 42.0, true},
        {Value(-1), "-1", -1, -1.0, true},
        {Value(size_t{7}), "7", 7, 7.0, true},
        {Value(int64_t{-5000000000}), "-5000000000", std::numeric_limits<int>::min(), -5e9, true},
        {Value(0.1f), "0.1", 0, 0.1, true},  // shortest text, not 0.100000001
        {Value(2.5), "2.5", 2, 2.5, true},
        {Value(true), "true", 1, 1.0, true},
        {Value(false), "false", 0, 0.0, false},
        {Value(), "", 0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.asString(), c.text);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_NEAR(c.value.asDouble(), c.asDouble, 1e-6);
        EXPECT_EQ(c.value.asBool(), c.asBool);
    }
    // Doubles out of range do not fail: too large becomes infinity, too small becomes 0.
    EXPECT_TRUE(std::isinf(Value("1e999").asDouble()));
    EXPECT_EQ(Value("1e-999").asDouble(), 0.0);
}

TEST(ValueTest, WrongTypeGivesDefaults) {
    const Value text("x");
    EXPECT_TRUE(text.asValueMap().empty());
    EXPECT_TRUE(text.asValueVector().empty());
    EXPECT_TRUE(text.asData().empty());
    // The const readers return an empty container for the wrong type, while the mutable accessors
    // return null, so callers have to test the pointer.
    Value mutableText("x");
    EXPECT_EQ(mutableText.getMap(), nullptr);
    EXPECT_EQ(mutableText.getVector(), nullptr);

    const Value array(ValueVector{Value(1), Value("two")});
    EXPECT_EQ(array.asString(), "");
    EXPECT_EQ(array.asInt(), 0);
    EXPECT_FALSE(array.asBool());
    EXPECT_EQ(array.asValueVector().size(), 2u);

    const Value bytes = Value::data({0x00, 0xff, 0x10});
    // The bits of 00 ff 10 split into groups of six as 0, 15, 60 and 16, which are the letters A,
    // P, 8 and Q.
    EXPECT_EQ(bytes.asString(), "AP8Q");  // data reads as its base64 text
    EXPECT_EQ(bytes.asInt(), 0);
}

TEST(ValueTest, CopiesAreDeepAndSelfNestingAssignmentIsSafe) {
    ValueMap inner;
    inner.set("k", Value(1));
    Value outer(ValueVector{Value(inner)});
    // The change made through copy below reaches two levels down, so a copy that shared its nested
    // containers would alter outer too.
    Value copy = outer;
    (*copy.getVector())[0].getMap()->set("k", Value(2));
    EXPECT_EQ(outer.asValueVector()[0].asValueMap().at("k").asInt(), 1);
    EXPECT_EQ(copy.asValueVector()[0].asValueMap().at("k").asInt(), 2);

    // Assigning a child to its own parent must not read freed memory.
    outer = outer.asValueVector()[0];
    EXPECT_TRUE(outer.isDictionary());
    EXPECT_EQ(outer.asValueMap().at("k").asInt(), 1);
    Value moved(ValueVector{Value("a")});
    // The same hazard with a move: the source lives inside the vector that the assignment
    // replaces.
    moved = std::move((*moved.getVector())[0]);
    EXPECT_EQ(moved.asString(), "a");
}

TEST(ValueMapTest, KeepsInsertionOrderThroughReplaceAndErase) {
    ValueMap map;
    for (const char* key : {"zeta", "alpha", "mid"}) map.set(key, Value(key));
    map.set("alpha", Value(7));  // replaced in place
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(map.indexOf("alpha"), 1);
    EXPECT_EQ(map.at("alpha").asInt(), 7);
    EXPECT_TRUE(map.erase("zeta"));
    // The result tells whether the key was there, so erasing it again gives false.
    EXPECT_FALSE(map.erase("zeta"));
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"alpha", "mid"}));
    EXPECT_EQ(map.indexOf("mid"), 1);  // index follows the erase
    EXPECT_EQ(map.find("mid")->asString(), "mid");
    EXPECT_EQ(map.indexOf("zeta"), -1);
    EXPECT_TRUE(map.at("missing").isNull());
    // A position past the end is allowed and gives an empty key and a null value; the map has two
    // entries here.
    EXPECT_EQ(map.keyAt(5), "");
    EXPECT_TRUE(map.valueAt(5).isNull());
    // Indexing with an unknown key adds it at the end, here at position 2.
    map["new"] = Value(true);
    EXPECT_EQ(map.keyAt(2), "new");
    EXPECT_EQ(map.count(), 3u);
}

TEST(Base64Test, RoundTripAndRejects) {
    // Lengths from 0 to 4 cover the three possible tails: no padding, one sign and two. The last
    // text gives its length because it starts with a zero byte.
    for (const std::string& text : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                    std::string("foob"), std::string("\0\xff\x7f", 3)}) {
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        const auto decoded = eng::Base64::decode(eng::Base64::encode(bytes));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, bytes);
    }
    EXPECT_EQ(eng::Base64::encode(std::vector<uint8_t>{'f', 'o'}), "Zm8=");
    // Spaces and line breaks are skipped, and the remaining eight letters decode to 6 bytes.
    EXPECT_EQ(eng::Base64::decode(" Zm9v\n YmFy ")->size(), 6u);  // wrapped data
    EXPECT_TRUE(eng::Base64::decode("Zm8"));                       // unpadded tail
    // In turn: a character outside the alphabet, a single letter whose six bits cannot fill a
    // byte, the same after a full group, padding before a letter, and too much padding.
    for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "Zm=8", "Zm8==="}) {
        EXPECT_FALSE(eng::Base64::decode(bad)) << bad;
    }
}

}  // namespace
