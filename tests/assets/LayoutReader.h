/*
 * Reads pictures and layout property lists from the generated asset tree and turns them into plain
 * values that geometry checks can compare. Picture paths are taken relative to one root fixed at
 * build time, while readLayout takes a full path. A layout is loaded once into memory, but a
 * child's frame looks up its picture's size on disk when asked. Unreadable input gives empty or
 * zero results rather than an exception, so a test should check that it got something before
 * drawing conclusions from it.
 */
#pragma once
// Reading the generated tree in asset tests: picture sizes and pixels, and layout documents as far as
// geometry checks need them (children in document order, rectangles by key).
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace asset_reader {

namespace fs = std::filesystem;

inline const fs::path kRoot = HOSPITAL_ASSET_ROOT;

// A macro because GTEST_SKIP returns from the function it is written in; it has to stand directly
// in the test body.
#define REQUIRE_TREE()                                                                                       \
    if (!fs::exists(kRoot / ".assetgen-files")) {                                                            \
        GTEST_SKIP() << "no generated tree in " << kRoot << " (build the 'assets' target first)";          \
    }

const char* const kModels[] = {"boy", "girl", "vampire", "alien", "dragon"};

struct Size {
    int w = 0, h = 0;
    bool operator==(const Size& o) const { return w == o.w && h == o.h; }
};

inline Size pictureSize(const std::string& path)
{
    Size s;
    int n = 0;
    // stbi_info reads the header without decoding the pixels. A failure gives 0 x 0.
    if (!stbi_info((kRoot / path).c_str(), &s.w, &s.h, &n)) {
        return {};
    }
    return s;
}

// RGBA pixels of a picture, rows top-down; empty when it cannot be read.
struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Needs 0 <= x < w and 0 <= y < h. In a picture 10 wide, (3, 2) is pixel 23, so its alpha is
    // byte 95.
    int alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

inline Pixels readPixels(const std::string& path)
{
    Pixels p;
    int n = 0;
    unsigned char* data = stbi_load((kRoot / path).c_str(), &p.w, &p.h, &n, 4);
    if (data) {
        // The pixels are copied so that stb's buffer can be freed here. Test rgba for emptiness to
        // detect a failed read.
        p.rgba.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
        stbi_image_free(data);
    }
    return p;
}

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    // Strict comparisons: rectangles that merely share an edge do not overlap, such as x 0 with
    // width 10 beside x 10.
    bool overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    // Edges count as inside, so a rectangle contains itself.
    bool contains(const Rect& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
};

struct Child {
    std::string key, filename;
    double x = 0, y = 0;
};

// A layout document as far as these checks need it: root scalars, children in document order and the
// rectangles by key.
struct Layout {
    std::map<std::string, std::string> root;
    std::vector<Child> children;
    std::map<std::string, Rect> rects;
    // Returns the first match, or null. The pointer refers into children, so it is valid while
    // this Layout lives and the vector is unchanged.
    const Child* find(const std::string& key) const
    {
        for (const Child& c : children) {
            if (c.key == key) {
                return &c;
            }
        }
        return nullptr;
    }
    // The child's picture rectangle in layout space (anchor in the middle, scale 1).
    Rect frame(const Child& c) const
    {
        // A child at x 100 with a picture 40 wide starts at 80. An unreadable picture gives an
        // empty rectangle at the child's position.
        Size s = pictureSize(c.filename);
        return {c.x - s.w / 2.0, c.y - s.h / 2.0, static_cast<double>(s.w), static_cast<double>(s.h)};
    }
};

inline bool readPair(const std::string& text, double& a, double& b)
{
    // Succeeds when both numbers convert: "{512,384}" gives 512 and 384. "{512}" returns false but
    // has already set a.
    return std::sscanf(text.c_str(), "{%lf,%lf}", &a, &b) == 2;
}

inline Layout readLayout(const fs::path& file)
{
    Layout layout;
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) {
        return layout;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        std::string name = key.text().get();
        // In a property list a value follows its key as the next sibling. pugixml's default
        // parsing drops comments and whitespace-only text, so nothing comes between them.
        pugi::xml_node value = key.next_sibling();
        if (name != "subSprite" && name != "rects") {
            layout.root[name] = value.text().get();
            continue;
        }
        for (pugi::xml_node ck = value.child("key"); ck; ck = ck.next_sibling("key")) {
            std::map<std::string, std::string> attributes;
            for (pugi::xml_node a = ck.next_sibling().child("key"); a; a = a.next_sibling("key")) {
                attributes[a.text().get()] = a.next_sibling().text().get();
            }
            if (name == "rects") {
                Rect r;
                // A bad rectangle is recorded as a failure but still stored. An ASSERT cannot be
                // used here because it returns without a value.
                EXPECT_TRUE(readPair(attributes["position"], r.x, r.y) && readPair(attributes["size"], r.w, r.h))
                    << file << ": rectangle " << ck.text().get();
                layout.rects[ck.text().get()] = r;
            } else {
                Child c;
                c.key = ck.text().get();
                c.filename = attributes["filename"];
                // The result is ignored on purpose of the defaults: a child without a position
                // stays at (0, 0).
                readPair(attributes["position"], c.x, c.y);
                layout.children.push_back(c);
            }
        }
    }
    return layout;
}

}  // namespace asset_reader
