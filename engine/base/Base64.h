#pragma once
// Base64 (standard alphabet, '=' padding) for <data> in property lists.
// Decoding ignores whitespace (documents wrap long data) and refuses anything else that is not part of
// the alphabet, so a damaged document is reported instead of silently read as other bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Base64 {
public:
    static std::string encode(const uint8_t* bytes, size_t size);
    static std::string encode(const std::vector<uint8_t>& bytes) { return encode(bytes.data(), bytes.size()); }
    // Nullopt for a character outside the alphabet, misplaced padding or a truncated last group.
    static std::optional<std::vector<uint8_t>> decode(std::string_view text);
};

}  // namespace eng
