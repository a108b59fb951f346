/*
 * Turns JSON text into a linked tree by recursive descent, looks items up in it, and converts
 * bytes to and from Base64. Json_create runs a Parser over the text, keeps the root on success,
 * and on failure records the place in thread-local state and disposes the partial tree. Items,
 * names, text values and returned buffers come from _malloc, so they have to go back through _free
 * or Json_dispose. The text must be zero-terminated, because the parser finds its end by the
 * terminator alone.
 */
#include "src/toolkit/layout/yrJson.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "engine/base/FileUtils.h"

namespace yr {
namespace {

// These two pointers are shared by all threads and must stay a matching pair: a block is released
// by whichever function is set at that moment, so swapping them while items or buffers are alive
// mismatches the heaps.
void* (*g_malloc)(size_t) = std::malloc;
void (*g_free)(void*) = std::free;

thread_local std::string t_error;
thread_local bool t_hasError = false;
thread_local long t_errorOffset = -1;

// A cursor over the text. Parsing methods advance at past what they consumed; on bad text they
// note the place with fail and return false or null, which unwinds the whole recursion.
struct Parser {
    const char* begin;
    const char* at;
    const char* failedAt = nullptr;

    void fail(const char* where) {
        // The first failure wins, so the reported place is where the text went wrong.
        if (!failedAt) failedAt = where;
    }
    // The unsigned cast matters: where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and pass for blanks.
    void skip() {
        while (*at && static_cast<unsigned char>(*at) <= ' ') ++at;
    }
    char* copy(const char* from, size_t n) {
        auto* s = static_cast<char*>(_malloc(n + 1));
        if (!s) return nullptr;
        std::memcpy(s, from, n);
        s[n] = 0;
        return s;
    }
    // Returns -1 for the terminator too, so loops over hex digits stop at the end of the text
    // instead of reading past it.
    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Splits a code point into six-bit groups, lowest group last. For 0x20AC the three-byte branch
    // gives 0xE0|2, 0x80|2 and 0x80|0x2C, that is E2 82 AC.
    static void utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // at points at the opening quote.
    char* string() {
        const char* start = at;
        ++at;
        std::string out;
        while (*at && *at != '"') {
            if (*at != '\\') {
                out += *at++;
                continue;
            }
            ++at;
            switch (*at) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned code = 0;
                    for (int i = 1; i <= 4; ++i) {
                        const int v = hex(at[i]);
                        if (v < 0) {
                            fail(at);
                            return nullptr;
                        }
                        code = code * 16 + static_cast<unsigned>(v);
                    }
                    // Leaves at on the last hex digit, not after it; the shared ++at at the end of
                    // the loop takes the final step.
                    at += 4;
                    if (code >= 0xD800 && code < 0xDC00 && at[1] == '\\' && at[2] == 'u') {
                        unsigned low = 0;
                        bool ok = true;
                        for (int i = 3; i <= 6 && ok; ++i) {
                            const int v = hex(at[i]);
                            ok = v >= 0;
                            low = low * 16 + static_cast<unsigned>(v < 0 ? 0 : v);
                        }
                        if (ok && low >= 0xDC00 && low < 0xE000) {
                            // Two escapes above 0xFFFF form one character: D83D and DE00 give
                            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second escape is
                            // consumed only when it is a valid low half.
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                            at += 6;
                        }
                    }
                    utf8(out, code);
                    break;
                }
                // A backslash as the last character must return here, since the ++at below would
                // step over the terminator.
                case 0: fail(start); return nullptr;
                // Quote, backslash and slash stand for themselves; an unknown escape just loses
                // its backslash.
                default: out += *at; break;
            }
            ++at;
        }
        if (*at != '"') {
            // Reports the opening quote, because the place reached is the end of the text and
            // would give an empty excerpt.
            fail(start);
            return nullptr;
        }
        ++at;
        return copy(out.data(), out.size());
    }
    bool number(Json* item) {
        // JSON's own number form only (no hex, no inf or nan that strtod would also take).
        const char* end = at;
        if (*end == '-') ++end;
        const char* digits = end;
        while (*end >= '0' && *end <= '9') ++end;
        if (end == digits) {
            fail(at);
            return false;
        }
        if (*end == '.') {
            const char* fraction = ++end;
            while (*end >= '0' && *end <= '9') ++end;
            if (end == fraction) {
                fail(at);
                return false;
            }
        }
        if (*end == 'e' || *end == 'E') {
            ++end;
            if (*end == '+' || *end == '-') ++end;
            const char* exponent = end;
            while (*end >= '0' && *end <= '9') ++end;
            if (end == exponent) {
                fail(at);
                return false;
            }
        }
        // strtod sees only a copy of the characters checked above. In 0x10 that is just 0, and the
        // x is then rejected by the caller as a missing separator.
        const double value = std::strtod(std::string(at, end).c_str(), nullptr);
        at = end;
        item->type = Json_Number;
        item->valueFloat = static_cast<float>(value);
        const float f = item->valueFloat;
        // The integer part, saturated: a huge number must not be an undefined conversion.
        item->valueInt = f >= 2147483520.f ? 2147483647 : (f <= -2147483648.f ? (-2147483647 - 1) : static_cast<int>(f));
        return true;
    }
    bool value(Json* item, int depth) {
        skip();
        // The root has depth 0 and children one more, so an item at depth 64 still parses and one
        // at 65 fails. This bounds the recursion here and in Json_dispose.
        if (depth > kJsonMaxDepth) {
            fail(at);
            return false;
        }
        // Only the prefix is compared. In nullx the word is accepted and the x then fails, either
        // as a missing separator or as text after the root.
        if (!std::strncmp(at, "null", 4)) {
            item->type = Json_NULL;
            at += 4;
            return true;
        }
        if (!std::strncmp(at, "false", 5)) {
            item->type = Json_False;
            at += 5;
            return true;
        }
        if (!std::strncmp(at, "true", 4)) {
            item->type = Json_True;
            // Makes Json_getInt return 1 for true, while Json_getFloat still gives 0.
            item->valueInt = 1;
            at += 4;
            return true;
        }
        if (*at == '"') {
            item->type = Json_String;
            item->valueString = string();
            return item->valueString != nullptr;
        }
        if (*at == '-' || (*at >= '0' && *at <= '9')) return number(item);
        if (*at == '[') return array(item, depth);
        if (*at == '{') return object(item, depth);
        fail(at);
        return false;
    }
    Json* newItem() {
        auto* item = static_cast<Json*>(_malloc(sizeof(Json)));
        // The allocator returns raw memory, so the fields get their defaults by placement new;
        // Json_dispose calls the destructor to match.
        if (item) new (item) Json();
        return item;
    }
    // last is the caller's tail pointer, which makes adding a child constant-time without storing
    // a tail in the item.
    void append(Json* parent, Json*& last, Json* child) {
        if (last)
            last->next = child;
        else
            parent->child = child;
        last = child;
        ++parent->size;
    }
    bool array(Json* item, int depth) {
        item->type = Json_Array;
        ++at;
        skip();
        if (*at == ']') {
            ++at;
            return true;
        }
        Json* last = nullptr;
        for (;;) {
            Json* child = newItem();
            if (!child) return false;
            // The child is linked before it is parsed, so a failure halfway leaves it reachable
            // from the root and Json_dispose frees it.
            append(item, last, child);
            if (!value(child, depth + 1)) return false;
            skip();
            if (*at == ',') {
                // After a comma the loop demands another value, so a trailing comma as in [1,]
                // fails at the bracket.
                ++at;
                continue;
            }
            if (*at == ']') {
                ++at;
                return true;
            }
            fail(at);
            return false;
        }
    }
    bool object(Json* item, int depth) {
        item->type = Json_Object;
        ++at;
        skip();
        if (*at == '}') {
            ++at;
            return true;
        }
        Json* last = nullptr;
        for (;;) {
            skip();
            if (*at != '"') {
                fail(at);
                return false;
            }
            Json* child = newItem();
            if (!child) return false;
            append(item, last, child);
            child->name = string();
            if (!child->name) return false;
            skip();
            if (*at != ':') {
                fail(at);
                return false;
            }
            ++at;
            if (!value(child, depth + 1)) return false;
            skip();
            if (*at == ',') {
                ++at;
                continue;
            }
            if (*at == '}') {
                ++at;
                return true;
            }
            fail(at);
            return false;
        }
    }
};

}  // namespace

// Passing null restores the standard function.
void _setMalloc(void* (*malloc)(size_t)) { g_malloc = malloc ? malloc : std::malloc; }
void _setFree(void (*free)(void*)) { g_free = free ? free : std::free; }
void* _malloc(size_t size) { return g_malloc(size); }
void* _calloc(size_t num, size_t size) {
    // Refuses a product that would wrap around and yield a block smaller than asked for; testing
    // size first avoids dividing by zero.
    if (size && num > static_cast<size_t>(-1) / size) return nullptr;
    void* p = g_malloc(num * size);
    if (p) std::memset(p, 0, num * size);
    return p;
}
void _free(void* ptr) {
    if (ptr) g_free(ptr);
}

// Every call resets this thread's error state, so a pointer obtained earlier from Json_getError
// must not be used afterwards. A null text returns null without recording an error.
Json* Json_create(const char* text) {
    t_hasError = false;
    t_errorOffset = -1;
    t_error.clear();
    if (!text) return nullptr;
    Parser parser{text, text};
    Json* root = parser.newItem();
    bool ok = root && parser.value(root, 0);
    if (ok) {
        parser.skip();
        // Anything but blanks after the root value makes the whole text invalid.
        if (*parser.at) {
            parser.fail(parser.at);
            ok = false;
        }
    }
    if (ok) return root;
    // A failed allocation calls no fail, so the place reached so far is reported instead.
    const char* where = parser.failedAt ? parser.failedAt : parser.at;
    t_hasError = true;
    t_errorOffset = where - text;
    // The excerpt must be taken while the text is at hand; it is cut at 40 bytes or at the
    // terminator.
    t_error.assign(where, strnlen(where, 40));
    Json_dispose(root);
    return nullptr;
}

// Frees the item, its descendants and also the siblings after it, so it is meant for a root.
// Siblings are walked in a loop and only children recurse, so long arrays do not deepen the stack.
void Json_dispose(Json* item) {
    while (item) {
        Json* next = item->next;
        if (item->child) Json_dispose(item->child);
        _free(const_cast<char*>(item->valueString));
        _free(const_cast<char*>(item->name));
        item->~Json();
        _free(item);
        item = next;
    }
}

// Walks the children in order. Array elements have no name and are passed over, so a lookup by
// name in an array finds nothing.
Json* Json_getItem(Json* object, const char* name) {
    if (!object || !name) return nullptr;
    for (Json* c = object->child; c; c = c->next)
        if (c->name && !strcasecmp(c->name, name)) return c;
    return nullptr;
}

const char* Json_getString(Json* object, const char* name, const char* defaultValue) {
    Json* item = Json_getItem(object, name);
    // The returned text belongs to the tree and is gone after Json_dispose.
    return item ? item->valueString : defaultValue;
}

float Json_getFloat(Json* object, const char* name, float defaultValue) {
    Json* item = Json_getItem(object, name);
    return item ? item->valueFloat : defaultValue;
}

int Json_getInt(Json* object, const char* name, int defaultValue) {
    Json* item = Json_getItem(object, name);
    return item ? item->valueInt : defaultValue;
}

bool Json_getBool(Json* object, const char* name, bool defaultValue) {
    Json* item = Json_getItem(object, name);
    return item ? item->type == Json_True : defaultValue;
}

int Json_getSize(Json* item) { return item ? item->size : 0; }

// Walks the list from the start on each call, so following next is cheaper for visiting all
// children. An index past the end gives null.
Json* Json_getItemAt(Json* item, int index) {
    if (!item || index < 0) return nullptr;
    Json* c = item->child;
    while (c && index > 0) {
        c = c->next;
        --index;
    }
    return c;
}

const char* Json_getError() { return t_hasError ? t_error.c_str() : nullptr; }
long Json_getErrorOffset() { return t_errorOffset; }

char* _Util_readFile(const char* path, int* length) {
    if (length) *length = 0;
    if (!path) return nullptr;
    auto data = eng::FileUtils::instance().getFileData(path);
    // The limit keeps the byte count within the int that length receives.
    if (!data || data->size() > static_cast<size_t>(0x7FFFFFFE)) return nullptr;
    auto* buffer = static_cast<char*>(_malloc(data->size() + 1));
    if (!buffer) return nullptr;
    if (!data->empty()) std::memcpy(buffer, data->data(), data->size());
    // An empty file still yields a buffer holding just the terminator, so length 0 with a non-null
    // result differs from an unreadable file.
    buffer[data->size()] = 0;
    if (length) *length = static_cast<int>(data->size());
    return buffer;
}

// ===== Base64 ===========================================================================================

namespace {
// A character's index is its six-bit value; sextet must remain the exact inverse of this order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

int yrbase64Encode(const unsigned char* data, int length, char** out) {
    if (!out) return 0;
    *out = nullptr;
    // The upper limit keeps n within int: 0x5FFFFFFC bytes give 536870911 groups, or 2147483644
    // characters. Zero bytes are valid and produce an empty string, not null.
    if (length < 0 || (length > 0 && !data) || length > 0x5FFFFFFC) return 0;
    const int n = (length + 2) / 3 * 4;
    auto* text = static_cast<char*>(_malloc(static_cast<size_t>(n) + 1));
    if (!text) return 0;
    int o = 0;
    for (int i = 0; i < length; i += 3) {
        const int left = length - i;
        // Packs up to three bytes into 24 bits with missing ones as zero. The single byte 77 gives
        // 0x4D0000, whose first sextets are 19 and 16, so the text is TQ==.
        const unsigned v = (static_cast<unsigned>(data[i]) << 16) | (left > 1 ? static_cast<unsigned>(data[i + 1]) << 8 : 0u) |
                           (left > 2 ? static_cast<unsigned>(data[i + 2]) : 0u);
        text[o++] = kAlphabet[(v >> 18) & 63];
        text[o++] = kAlphabet[(v >> 12) & 63];
        text[o++] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        text[o++] = left > 2 ? kAlphabet[v & 63] : '=';
    }
    text[o] = 0;
    *out = text;
    return n;
}

int yrbase64Decode(const char* text, int length, unsigned char** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!text || length <= 0) return 0;
    // Three bytes for each full group of four, plus room for a tail, which needs at most two.
    auto* bytes = static_cast<unsigned char*>(_malloc(static_cast<size_t>(length) / 4 * 3 + 3));
    if (!bytes) return 0;
    int o = 0, count = 0;
    unsigned v = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '=') break;
        const int s = sextet(c);
        if (s < 0) continue;
        v = (v << 6) | static_cast<unsigned>(s);
        if (++count == 4) {
            bytes[o++] = static_cast<unsigned char>(v >> 16);
            bytes[o++] = static_cast<unsigned char>(v >> 8);
            bytes[o++] = static_cast<unsigned char>(v);
            count = 0;
            v = 0;
        }
    }
    // One leftover character carries six bits, too few for a byte, so everything decoded before it
    // is discarded as well.
    if (count == 1) {
        _free(bytes);
        return 0;
    }
    // Two characters hold 12 bits, of which the low 4 are padding: TQ gives 19 * 64 + 16 = 1232,
    // and 1232 >> 4 = 77. Three hold 18 bits with 2 of padding.
    if (count == 2) {
        bytes[o++] = static_cast<unsigned char>(v >> 4);
    } else if (count == 3) {
        bytes[o++] = static_cast<unsigned char>(v >> 10);
        bytes[o++] = static_cast<unsigned char>(v >> 2);
    }
    if (o == 0) {
        _free(bytes);
        return 0;
    }
    *out = bytes;
    return o;
}

}  // namespace yr
