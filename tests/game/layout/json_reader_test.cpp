// The JSON reader of the JSON layouts (look-ups, typed getters, refusals with their position, the
// per-thread error) and Base64 (round trips, skipped characters, "=", malformed tails).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "src/toolkit/layout/yrJson.h"

namespace {

using namespace yr;

// Owns one parsed tree for the length of a test and disposes of it in the destructor, so a failed
// ASSERT that returns early still releases it. Keep it a plain local: a copy would share the same
// root and dispose of it twice.
struct Tree {
    explicit Tree(const char* text) : root(Json_create(text)) {}
    ~Tree() { Json_dispose(root); }
    Json* root;
};

TEST(JsonReader, LookUpsAndTypedGetters) {
    Tree t(R"({"ZOrder": 3, "name": "btnOK", "name": "second", "big": 16777217, "neg": -2.75,
               "yes": true, "no": false, "one": 1, "text": "true", "nothing": null,
               "list": [1, "a", {"k": 2}], "esc": "a\"b\\n\u00e9\n", "empty": {}})");
    ASSERT_TRUE(t.root);
    EXPECT_EQ(Json_getError(), nullptr);
    Json* r = t.root;
    EXPECT_EQ(Json_getInt(r, "zorder", 0), 3);  // keys ignore letter case
    EXPECT_EQ(Json_getInt(r, "ZORDER", 0), 3);
    EXPECT_STREQ(Json_getString(r, "name", "x"), "btnOK");  // the first of duplicates
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so it rounds to
    // 16777216 and the integer getter gives that too.
    EXPECT_EQ(Json_getInt(r, "big", 0), 16777216);           // through a float
    EXPECT_FLOAT_EQ(Json_getFloat(r, "big", 0), 16777216.f);
    // The fraction is cut towards zero: -2.75 gives -2, where rounding down would give -3.
    EXPECT_EQ(Json_getInt(r, "neg", 0), -2);
    EXPECT_FLOAT_EQ(Json_getFloat(r, "neg", 0), -2.75f);
    EXPECT_EQ(Json_getInt(r, "missing", 7), 7);
    EXPECT_FLOAT_EQ(Json_getFloat(r, "missing", 1.5f), 1.5f);
    EXPECT_STREQ(Json_getString(r, "missing", "dflt"), "dflt");
    EXPECT_EQ(Json_getString(r, "one", "dflt"), nullptr);  // a present child that is not text
    // The fallback is for absent keys only. "text" is present but is no number, so the result is 0
    // and not 5.
    EXPECT_EQ(Json_getInt(r, "text", 5), 0);
    // For each key that is present, the fallback is the opposite of the expected value, so a
    // getter that merely returned its fallback would fail. Only a JSON true reads as true: the
    // number 1, the string "true" and null all give false.
    const struct {
        const char* key;
        bool fallback;
        bool value;
    } bools[] = {{"yes", false, true}, {"no", true, false}, {"one", true, false}, {"text", true, false},
                 {"nothing", true, false}, {"missing", true, true}, {"missing", false, false}};
    for (const auto& b : bools) EXPECT_EQ(Json_getBool(r, b.key, b.fallback), b.value) << b.key;
    Json* list = Json_getItem(r, "list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->type, Json_Array);
    EXPECT_EQ(Json_getSize(list), 3);
    EXPECT_EQ(Json_getItemAt(list, 0)->valueInt, 1);
    EXPECT_STREQ(Json_getItemAt(list, 1)->valueString, "a");
    EXPECT_EQ(Json_getInt(Json_getItemAt(list, 2), "K", 0), 2);
    EXPECT_EQ(Json_getItemAt(list, 3), nullptr);
    EXPECT_EQ(Json_getItemAt(list, -1), nullptr);
    EXPECT_STREQ(Json_getString(r, "esc", nullptr), "a\"b\\n\xc3\xa9\n");
    EXPECT_EQ(Json_getSize(Json_getItem(r, "empty")), 0);
    EXPECT_EQ(Json_getItem(nullptr, "x"), nullptr);
    EXPECT_EQ(Json_getSize(nullptr), 0);
}

TEST(JsonReader, MalformedTextsGiveNullAndWhereParsingStopped) {
    // Offsets count bytes from the start of the text. Blanks before the unexpected character are
    // passed over: in {"a" 1} the parser stops at the 1, offset 5. An unclosed string is reported
    // at its opening quote, and a number such as "1." at its first digit.
    const struct {
        const char* text;
        long offset;
    } cases[] = {
        {"", 0},
        {"{", 1},
        {"{\"a\":}", 5},
        {"{\"a\" 1}", 5},
        {"{\"a\":1,}", 7},
        {"[1 2]", 3},
        {"{\"a\":\"open", 5},
        {"{\"a\":1} x", 8},
        {"{a:1}", 1},
        {"[0x10]", 2},
        {"[inf]", 1},
        {"[-]", 1},
        {"[1.]", 1},
        {"[\"\\u12G4\"]", 3},
        {"nul", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json_create(c.text), nullptr);
        ASSERT_NE(Json_getError(), nullptr);
        EXPECT_EQ(Json_getErrorOffset(), c.offset);
        // The error text is the rest of the input from the stopping point, at most 40 bytes. For
        // the empty input it is an empty string, not null.
        EXPECT_EQ(std::string(Json_getError()), std::string(c.text + c.offset).substr(0, 40));
    }
    EXPECT_EQ(Json_create(nullptr), nullptr);
    // Nesting is bounded: a deep text is refused, not a stack overflow.
    std::string deep(100000, '[');
    EXPECT_EQ(Json_create(deep.c_str()), nullptr);
    // The limit is inclusive: exactly kJsonMaxDepth nested arrays still parse.
    std::string fine = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    Tree ok(fine.c_str());
    EXPECT_TRUE(ok.root);
}

// The main thread fails first, then a worker parses a good text. The worker must see no error, and
// its success must not clear the main thread's one.
TEST(JsonReader, TheErrorBelongsToTheThreadThatParsed) {
    EXPECT_EQ(Json_create("{oops"), nullptr);
    std::string seen = "unset";
    std::thread worker([&] {
        Json_dispose(Json_create("{\"fine\":1}"));
        seen = Json_getError() ? Json_getError() : "none";
    });
    // Joining first makes it safe to read "seen", which the worker writes.
    worker.join();
    EXPECT_EQ(seen, "none");
    ASSERT_NE(Json_getError(), nullptr);
    EXPECT_STREQ(Json_getError(), "oops");
}

int g_allocations = 0;
void* countingMalloc(size_t n) {
    ++g_allocations;
    return std::malloc(n);
}

TEST(JsonReader, TheAllocatorIsReplaceable) {
    _setMalloc(countingMalloc);
    g_allocations = 0;
    Json_dispose(Json_create("{\"a\":[1,2]}"));
    // The text holds four values: the object, the array and two numbers.
    EXPECT_GT(g_allocations, 3);
    // Null puts the default allocator back. The counter staying at 0 below shows that the hook is
    // no longer called.
    _setMalloc(nullptr);
    g_allocations = 0;
    Json_dispose(Json_create("{\"a\":[1,2]}"));
    EXPECT_EQ(g_allocations, 0);
}

TEST(Base64, RoundTripsAndLengths) {
    // The loop encodes the first n of these bytes. The zero at the end shows that the returned
    // length, and not a terminator, marks where the data ends.
    const unsigned char bytes[] = {'M', 'a', 'n', 0xFF, 0x00};
    const char* texts[] = {"", "TQ==", "TWE=", "TWFu", "TWFu/w==", "TWFu/wA="};
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        char* text = nullptr;
        const int length = yrbase64Encode(bytes, n, &text);
        // Each started group of three bytes takes four characters. For n = 4, (4 + 2) / 3 is 2 in
        // whole numbers, which gives 8.
        EXPECT_EQ(length, (n + 2) / 3 * 4);
        ASSERT_TRUE(text);
        EXPECT_STREQ(text, texts[n]);
        EXPECT_EQ(std::strlen(text), static_cast<size_t>(length));
        unsigned char* back = nullptr;
        // Encoding no bytes still gives an allocated empty string, but decoding that string gives
        // length 0 and no buffer.
        EXPECT_EQ(yrbase64Decode(text, length, &back), n);
        if (n > 0) {
            ASSERT_TRUE(back);
            EXPECT_EQ(std::memcmp(back, bytes, static_cast<size_t>(n)), 0);
        } else {
            EXPECT_EQ(back, nullptr);
        }
        _free(back);
        _free(text);
    }
}

// Characters outside the alphabet are skipped and the first "=" ends the reading, so "TWFu=TWFu"
// gives only "Man". Missing padding is accepted. One character left over holds just 6 bits, less
// than a byte, so "TWFuT" is refused whole, its good first group included.
TEST(Base64, DecodingSkipsStopsAndRefusesMalformedTails) {
    const struct {
        const char* text;
        const char* bytes;  // null: 0 and no buffer
    } cases[] = {
        {"TW\nFu", "Man"}, {"T W*F u", "Man"}, {"TWFu=TWFu", "Man"}, {"TWE=junk", "Ma"}, {"TWFuT", nullptr},
        {"T", nullptr},    {"====", nullptr},  {"!!!", nullptr},     {"TQ", "M"},        {"TWE", "Ma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char* out = nullptr;
        const int n = yrbase64Decode(c.text, static_cast<int>(std::strlen(c.text)), &out);
        if (!c.bytes) {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_EQ(n, static_cast<int>(std::strlen(c.bytes)));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.bytes);
        _free(out);
    }
}

}  // namespace
