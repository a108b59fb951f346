#pragma once
// Bytes of the kinds a particle description embeds or names: PNG pictures, zlib and gzip streams,
// text files.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace eng::test {

// The image as the bytes of a PNG file (empty when it cannot be written).
inline std::vector<uint8_t> pngBytes(const Image* image) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("hospital-particle-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(image->saveToFile(file.string(), false));
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        int ch;
        while ((ch = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(ch));
        std::fclose(f);
    }
    std::filesystem::remove(file);
    return bytes;
}

// windowBits 15 writes a zlib stream, 15 + 16 a gzip one.
inline std::vector<uint8_t> deflated(const std::vector<uint8_t>& input, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(input.size())) + 32);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline ::testing::AssertionResult writeText(const std::filesystem::path& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return ::testing::AssertionFailure() << "cannot write " << path;
    std::fputs(text, f);
    std::fclose(f);
    return ::testing::AssertionSuccess();
}

}  // namespace eng::test
