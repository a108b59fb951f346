#pragma once
// An in-memory picture: always RGBA8888, 4 bytes per pixel, row 0 at the top, pixel (x, y) at byte
// (x + y * width) * 4.
//
// Alpha convention (docs/rendering.md): images decoded from files hold straight alpha; textures are
// premultiplied when uploaded. An image read back from a render texture holds premultiplied pixels and
// says so through isPremultipliedAlpha().
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"

namespace eng {

class Image : public Ref {
public:
    enum class Format { Unknown, Png, Jpeg };

    // An empty image (0 x 0); fill it with one of the init functions.
    static Image* create();
    // Decodes a PNG or JPEG file; the name goes through FileUtils (asset root, search paths).
    static Image* createWithImageFile(const std::string& path);
    // Copies width * height * 4 bytes of RGBA, rows top-down.
    static Image* createWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied = false);

    bool init() { return true; }
    bool initWithImageFile(const std::string& path);
    // The same decode without log lines, for a read ahead whose failures the real load reports.
    bool initWithImageFileQuietly(const std::string& path);
    // Decodes an encoded PNG or JPEG held in memory.
    bool initWithImageData(const uint8_t* data, size_t length);
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied = false);
    // A blank (transparent black) picture of the given size.
    bool initWithSize(int width, int height);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    uint8_t* getData() { return m_data.data(); }
    const uint8_t* getData() const { return m_data.data(); }
    size_t getDataLen() const { return m_data.size(); }

    // True when the source had an alpha channel (PNG with alpha, or raw data); JPEGs and RGB PNGs
    // are expanded to alpha 255 and report false.
    bool hasAlpha() const { return m_hasAlpha; }
    bool isPremultipliedAlpha() const { return m_premultiplied; }
    void setPremultipliedAlpha(bool premultiplied) { m_premultiplied = premultiplied; }

    // Pixel access; coordinates outside the picture read transparent black and write nothing.
    Color4B getPixel(int x, int y) const;
    void setPixel(int x, int y, Color4B color);

    void flipVertical();
    // Converts between straight and premultiplied alpha in place and updates the flag.
    void premultiplyAlpha();
    void unpremultiplyAlpha();
    Image* clone() const;  // autoreleased copy

    // Writes PNG or JPEG by the file's extension (".png", ".jpg", ".jpeg", any case). toRGB drops the
    // alpha channel (JPEG has none anyway). The path is a plain file-system path. False on failure.
    bool saveToFile(const std::string& path, bool toRGB = true) const;

    static Format formatForPath(const std::string& path);

private:
    bool decode(const uint8_t* data, size_t length, bool logFailure);

    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = false;
    bool m_premultiplied = false;
    std::vector<uint8_t> m_data;
};

}  // namespace eng
