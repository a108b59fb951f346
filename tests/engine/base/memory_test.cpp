// Large buffers go back to the system when freed, also after a larger one was freed before them (the C
// library would otherwise raise its threshold and carve them from the heap, where they stay resident).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/Memory.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

size_t mappedBytes() { return mallinfo2().hblkhd; }

TEST(Memory, PictureSizedBuffersStayOutOfTheHeapAfterALargerOneWasFreed) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator has no such threshold";
    eng::keepLargeBuffersOutOfHeap();
    constexpr size_t kLarge = 8u << 20, kPicture = 3u << 20;  // a 1024 × 768 picture is 3 MB
    void* large = std::malloc(kLarge);
    ASSERT_NE(large, nullptr);
    std::memset(large, 1, kLarge);
    std::free(large);

    const size_t before = mappedBytes();
    void* picture = std::malloc(kPicture);
    ASSERT_NE(picture, nullptr);
    std::memset(picture, 1, kPicture);
    EXPECT_GE(mappedBytes(), before + kPicture);
    std::free(picture);
    EXPECT_LT(mappedBytes(), before + kPicture);
}

}  // namespace
