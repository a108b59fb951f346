/*
 * Holds a picture as a byte vector and moves it between encoded files, raw memory and pixel edits.
 * File and memory loads end in decode(), while raw, blank and cloned pictures go through
 * initWithRawData(); both replace size, flags and pixels together. The flags describe the bytes
 * but don't change how they are read: getPixel() and saveToFile() use the pixels as stored,
 * straight or premultiplied.
 */
#include "engine/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/render/ImageFile.h"

namespace eng {

namespace {
constexpr const char* kTag = "Image";
constexpr int kJpegQuality = 90;
}  // namespace

Image* Image::create() { return createAutoreleased<Image>(); }

Image* Image::createWithImageFile(const std::string& path) {
    auto* image = new Image();
    // A failed load is deleted here, before autorelease(), so the caller gets null and no
    // half-filled object is left behind.
    if (!image->initWithImageFile(path)) {
        delete image;
        return nullptr;
    }
    image->autorelease();
    return image;
}

Image* Image::createWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    auto* image = new Image();
    if (!image->initWithRawData(rgba, width, height, premultiplied)) {
        delete image;
        return nullptr;
    }
    image->autorelease();
    return image;
}

bool Image::initWithImageFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readImageFileBytes(path, bytes)) {
        log(kTag, "cannot read %s", path.c_str());
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size())) {
        log(kTag, "cannot decode %s", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageFileQuietly(const std::string& path) {
    // A full path read directly: the file utilities would log what cannot be read.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error midway would leave truncated bytes, hence the bad() check. An empty file is
    // turned down by the length test in decode().
    return !in.bad() && decode(bytes.data(), bytes.size(), false);
}

bool Image::initWithImageData(const uint8_t* data, size_t length) { return decode(data, length, true); }

bool Image::decode(const uint8_t* data, size_t length, bool logFailure) {
    // stb takes the length as an int, so anything above INT32_MAX is refused before the cast.
    if (!data || length == 0 || length > static_cast<size_t>(INT32_MAX)) return false;
    int width = 0, height = 0, channels = 0;
    // stb's decoder state is per call, so loader threads may decode at the same time.
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(length), &width, &height, &channels, 4);
    if (!pixels) {
        if (logFailure) log(kTag, "decode failed: %s", stbi_failure_reason());
        return false;
    }
    // Members change only once decoding has succeeded, so a failed decode leaves the previous
    // picture in place.
    m_width = width;
    m_height = height;
    // channels is the count in the source, not in the output: 2 is grey with alpha, 4 is RGBA. The
    // pixels themselves come back with 4 channels, as requested above.
    m_hasAlpha = channels == 2 || channels == 4;
    m_premultiplied = false;
    m_data.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return true;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0) {
        log(kTag, "raw data with size %d x %d refused", width, height);
        return false;
    }
    m_width = width;
    m_height = height;
    m_hasAlpha = true;
    m_premultiplied = premultiplied;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Null is allowed and gives transparent black; initWithSize() relies on this. Otherwise the
    // buffer must hold the full width * height * 4 bytes.
    if (rgba)
        m_data.assign(rgba, rgba + bytes);
    else
        m_data.assign(bytes, 0);
    return true;
}

bool Image::initWithSize(int width, int height) { return initWithRawData(nullptr, width, height, false); }

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. The casts keep the
    // product out of int range limits.
    const uint8_t* p = &m_data[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Color4B color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = &m_data[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

// Swaps rows from both ends towards the middle through one spare row. With 5 rows it swaps 0 with
// 4 and 1 with 3, and row 2 stays; an empty picture never enters the loop.
void Image::flipVertical() {
    const size_t stride = static_cast<size_t>(m_width) * 4;
    std::vector<uint8_t> row(stride);
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = &m_data[static_cast<size_t>(top) * stride];
        uint8_t* b = &m_data[static_cast<size_t>(bottom) * stride];
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

// Scales each colour by alpha / 255, rounding down: 200 at alpha 128 becomes 100. The flag is not
// consulted, so call this on straight pixels only; a second call would take that 100 down to 50.
void Image::premultiplyAlpha() {
    for (size_t i = 0; i + 3 < m_data.size(); i += 4) {
        const unsigned a = m_data[i + 3];
        for (size_t c = 0; c < 3; ++c) m_data[i + c] = static_cast<uint8_t>(m_data[i + c] * a / 255);
    }
    m_premultiplied = true;
}

// Approximate inverse of premultiplyAlpha(): 100 at alpha 128 comes back as 199, not 200, because
// both directions round down.
void Image::unpremultiplyAlpha() {
    for (size_t i = 0; i + 3 < m_data.size(); i += 4) {
        const unsigned a = m_data[i + 3];
        // Nothing can be recovered at alpha 0, and the division below would fail.
        if (a == 0) continue;
        // The clamp matters when a colour exceeds its alpha: 200 at alpha 100 gives 510, which
        // would wrap in a byte.
        for (size_t c = 0; c < 3; ++c)
            m_data[i + c] = static_cast<uint8_t>(std::min(255u, m_data[i + c] * 255u / a));
    }
    m_premultiplied = false;
}

Image* Image::clone() const {
    Image* copy = createWithRawData(m_data.data(), m_width, m_height, m_premultiplied);
    // initWithRawData() sets the alpha flag to true, so the source's own value is put back.
    // Cloning an empty picture returns null, since a 0 x 0 size is refused.
    if (copy) copy->m_hasAlpha = m_hasAlpha;
    return copy;
}

Image::Format Image::formatForPath(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos) return Format::Unknown;
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter matters: tolower() is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "png") return Format::Png;
    if (ext == "jpg" || ext == "jpeg") return Format::Jpeg;
    return Format::Unknown;
}

namespace {
// Output callback for the stb writers. It may be called several times for one picture, so each
// piece is appended.
void appendToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

// Checks size and extension first, then encodes into memory and opens the file last, so a failed
// encode leaves an existing file untouched.
bool Image::saveToFile(const std::string& path, bool toRGB) const {
    if (m_width <= 0 || m_height <= 0) {
        log(kTag, "save of an empty image to %s refused", path.c_str());
        return false;
    }
    const Format format = formatForPath(path);
    if (format == Format::Unknown) {
        log(kTag, "save to %s: unknown extension", path.c_str());
        return false;
    }
    const bool rgb = toRGB || format == Format::Jpeg;
    std::vector<uint8_t> rgbPixels;
    const uint8_t* pixels = m_data.data();
    if (rgb) {
        rgbPixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 3);
        // Copies the first 3 of every 4 bytes. Alpha is dropped without blending, so colours under
        // transparent pixels show up in the result.
        for (size_t i = 0, o = 0; i < m_data.size(); i += 4, o += 3) std::memcpy(&rgbPixels[o], &m_data[i], 3);
        pixels = rgbPixels.data();
    }
    const int comp = rgb ? 3 : 4;
    std::vector<uint8_t> encoded;
    int ok = 0;
    // The PNG writer takes the row stride in bytes, 30 for 10 RGB pixels; the JPEG writer assumes
    // tightly packed rows.
    if (format == Format::Png)
        ok = stbi_write_png_to_func(appendToVector, &encoded, m_width, m_height, comp, pixels, m_width * comp);
    else
        ok = stbi_write_jpg_to_func(appendToVector, &encoded, m_width, m_height, comp, pixels, kJpegQuality);
    if (!ok || encoded.empty()) {
        log(kTag, "encoding %s failed", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    // Closing flushes the stream, so a late write error, such as a full disk, is seen by the test
    // below.
    out.close();
    if (!out) {
        log(kTag, "writing %s failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
