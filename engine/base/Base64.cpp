/*
 * Converts bytes to Base64 text and back by moving 24 bits at a time through one integer: three
 * bytes on one side, four digits of 6 bits on the other. Encoding pads the last group with '=';
 * decoding skips whitespace, accepts text with or without padding, and returns nullopt for
 * malformed input. Empty input gives an empty result, not a failure.
 */
#include "engine/base/Base64.h"

namespace eng {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digitOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Missing bytes in the last group count as 0, and '=' replaces the digits that would hold nothing
// else. The single byte 77 gives digits 19 and 16, so "TQ==".
std::string Base64::encode(const uint8_t* bytes, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < size ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < size ? bytes[i + 2] : 0;
        const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64::decode(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int digits = 0;
    int padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int digit = digitOf(c);
        if (digit < 0 || padding > 0) return std::nullopt;  // foreign character, or data after '='
        group = (group << 6) | static_cast<uint32_t>(digit);
        if (++digits == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            digits = 0;
        }
    }
    // A last group of one digit cannot hold a byte; padding must complete the group it ends.
    if (digits == 1 || padding > 2) return std::nullopt;
    // Rejects "TQ=", where 2 + 1 is not 4, and "TWFu=", whose only group is already full.
    if (padding > 0 && digits + padding != 4) return std::nullopt;
    if (digits == 2) {
        // Two digits carry 12 bits, of which the low 4 are filler: "TQ" gives 19 * 64 + 16 = 1232,
        // and 1232 >> 4 is 77. Three digits carry 18 bits with 2 of filler, hence the shifts by 10
        // and 2 below.
        out.push_back(static_cast<uint8_t>(group >> 4));
    } else if (digits == 3) {
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace eng
