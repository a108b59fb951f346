/*
 * Trims text and turns it into numbers strictly: a parse succeeds only when the whole trimmed text
 * is one number, and a failed single-number parse leaves out untouched. parseFloats cuts at commas
 * and hands each piece to parseFloat, so spaces around the numbers are accepted.
 */
#pragma once
// Text scanning shared by the atlas and skeleton readers.
#include <charconv>
#include <cmath>
#include <string_view>

namespace skel::text {

inline std::string_view trim(std::string_view s) {
    // A newline is not in the set, so text that still ends in one fails to parse.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A whole, finite decimal number ("128", "-1", "64.000000"); false for anything else.
inline bool parseFloat(std::string_view s, float& out) {
    s = trim(s);
    // from_chars does not accept a leading plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    float value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "12px" stops short of the end and fails. from_chars also reads "inf" and "nan", hence the
    // finite test.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

inline bool parseInt(std::string_view s, int& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "1.5" stops at the dot and fails; a value too large for int sets ec.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = value;
    return true;
}

// "a, b, c" into exactly n numbers.
inline bool parseFloats(std::string_view s, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const size_t comma = s.find(',');
        const bool last = i == n - 1;
        // Only the last piece may lack a comma, so with n = 2 both "1" and "1,2,3" fail. Numbers
        // parsed before a failure stay in out.
        if (last != (comma == std::string_view::npos)) return false;
        if (!parseFloat(last ? s : s.substr(0, comma), out[i])) return false;
        if (!last) s.remove_prefix(comma + 1);
    }
    return true;
}

}  // namespace skel::text
