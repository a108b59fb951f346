/*
 * Turns text into a white picture on the CPU and hands it to the sprite as a texture. The setters
 * store bounded values and end in updateTexture, which resolves the font name to a file, takes the
 * opened font from a cache shared by the labels, splits and measures the lines and composes them
 * into one image. While m_ready is false updateTexture returns at once, which lets initWithString
 * run several setters and render once at its end. With no text, no usable font or no pixels to
 * fill, the label stays alive with a null texture.
 */
#include "engine/scene/LabelTTF.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace eng {

namespace {

constexpr const char* kTag = "LabelTTF";
// Fonts and pictures past these sizes are content errors; clipping keeps memory bounded.
constexpr int kMaxPointSize = 512;
constexpr int kMaxTextureSide = 4096;

// Installed fonts used when no asset font matches: metric-compatible sans first.
constexpr const char* kFallbackFonts[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool endsWithTtf(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".ttf";
}

// Owns the opened fonts, keyed by file path and point size, so one file at two sizes takes two
// entries. The initialised flag pairs TTF_Init with TTF_Quit, and warnedNoFont is shared, so the
// missing-font message appears once however many labels ask.
struct FontCache {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    bool initialised = false;
    bool warnedNoFont = false;

    ~FontCache() { closeAll(); }

    // Fonts are closed before TTF_Quit, since they may not be closed after the library has shut
    // down. Clearing initialised lets the next get() start the library again.
    void closeAll() {
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        fonts.clear();
        if (initialised) TTF_Quit();
        initialised = false;
    }

    // Starts the library on first use. Failures are not remembered, so the next call tries again.
    // The cache keeps ownership: a returned pointer is valid until closeAll and must not be closed
    // by the caller.
    TTF_Font* get(const std::string& path, int size) {
        if (!initialised) {
            if (TTF_Init() != 0) {
                log(kTag, "font engine: %s", TTF_GetError());
                return nullptr;
            }
            initialised = true;
        }
        const auto key = std::make_pair(path, size);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        if (!font) {
            log(kTag, "cannot open font %s: %s", path.c_str(), TTF_GetError());
            return nullptr;
        }
        fonts[key] = font;
        return font;
    }
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

int textWidth(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Length in bytes of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t sequenceLength(unsigned char byte) {
    // Decides from the lead byte alone: 0xE4 gives 3, while a continuation byte such as 0x80 or an
    // invalid 0xF8 gives 1, so a walk over malformed text still advances.
    if (byte >= 0xF0 && byte < 0xF8) return 4;
    if (byte >= 0xE0) return byte < 0xF0 ? 3 : 1;
    if (byte >= 0xC0) return 2;
    return 1;
}

// Greedy wrapping at spaces; a word wider than the width is split between characters, at least
// one character per line.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int width, std::vector<std::string>& lines) {
    // Each space ends a word, so two spaces in a row give an empty word between them and joining
    // restores both. An empty paragraph gives one empty word and in the end one empty line, which
    // keeps blank lines in the layout.
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        const size_t space = paragraph.find(' ', start);
        words.push_back(
            paragraph.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    std::string line;
    bool lineHasWord = false;
    for (const std::string& word : words) {
        const std::string candidate = lineHasWord ? line + " " + word : word;
        if (textWidth(font, candidate) <= width) {
            line = candidate;
            lineHasWord = true;
            continue;
        }
        if (lineHasWord) lines.push_back(line);
        line.clear();
        lineHasWord = false;
        // The word alone: break it where it overflows.
        std::string piece;
        size_t i = 0;
        while (i < word.size()) {
            const size_t n = std::min(sequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
            const std::string next = piece + word.substr(i, n);
            // Nothing is consumed when the piece is full: the same character is tried again with
            // an empty piece, which accepts it whatever its width. That is why the loop ends even
            // when the width is smaller than one character.
            if (!piece.empty() && textWidth(font, next) > width) {
                lines.push_back(piece);
                piece.clear();
                continue;
            }
            piece = next;
            i += n;
        }
        line = piece;
        lineHasWord = true;
    }
    lines.push_back(line);
}

// Renders one line white and lays it over the image at (x, y) (top-left, pixels), clipped.
void drawLine(TTF_Font* font, const std::string& text, int x, int y, Image& image) {
    if (text.empty()) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return;
    if (SDL_LockSurface(rgba) == 0) {
        const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
        for (int row = 0; row < rgba->h; ++row) {
            const int ty = y + row;
            if (ty < 0 || ty >= image.getHeight()) continue;
            for (int col = 0; col < rgba->w; ++col) {
                const int tx = x + col;
                if (tx < 0 || tx >= image.getWidth()) continue;
                const uint8_t alpha = pixels[row * rgba->pitch + col * 4 + 3];
                if (alpha == 0) continue;
                uint8_t* dst =
                    image.getData() + (static_cast<size_t>(ty) * static_cast<size_t>(image.getWidth()) +
                                       static_cast<size_t>(tx)) *
                                          4;
                // White over white: only the coverage adds up.
                dst[0] = dst[1] = dst[2] = 255;
                // Coverage 128 over 128 gives 128 + 128 * 127 / 255 = 191. The sum cannot pass
                // 255, as the second term is at most 255 - alpha.
                dst[3] = static_cast<uint8_t>(alpha + dst[3] * (255 - alpha) / 255);
            }
        }
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
}

}  // namespace

LabelTTF* LabelTTF::create() {
    return createAutoreleased<LabelTTF>();
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), kHAlignCenter, kVAlignTop);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, int hAlignment, int vAlignment) {
    auto* label = new LabelTTF();
    if (!label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelTTF::init() {
    return initWithString("", "Arial", 12);
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, int hAlignment, int vAlignment) {
    if (!Sprite::init()) return false;
    // Cleared for a repeated init too, so the setters below only store and clamp until the single
    // render at the end.
    m_ready = false;
    m_text = text;
    m_fontName = fontName;
    setFontSize(fontSize);
    setDimensions(dimensions);
    setHorizontalAlignment(hAlignment);
    setVerticalAlignment(vAlignment);
    m_ready = true;
    updateTexture();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == m_text && m_ready) return;
    m_text = text;
    updateTexture();
}

void LabelTTF::setFontName(const std::string& fontName) {
    m_fontName = fontName;
    updateTexture();
}

void LabelTTF::setFontSize(float size) {
    // A NaN would pass through std::clamp, so non-finite sizes are replaced by 12 first; the rest
    // end up within 1 to 512.
    m_fontSize = std::isfinite(size) ? std::clamp(size, 1.0f, static_cast<float>(kMaxPointSize)) : 12.0f;
    updateTexture();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    // Negative and non-finite sides become 0, which counts as not set.
    auto side = [](float v) {
        return std::isfinite(v) ? std::clamp(v, 0.0f, static_cast<float>(kMaxTextureSide)) : 0.0f;
    };
    m_dimensions = Size(side(dimensions.width), side(dimensions.height));
    updateTexture();
}

void LabelTTF::setHorizontalAlignment(int alignment) {
    m_hAlignment = std::clamp(alignment, 0, 2);
    updateTexture();
}

void LabelTTF::setVerticalAlignment(int alignment) {
    m_vAlignment = std::clamp(alignment, 0, 2);
    updateTexture();
}

// For "Arial" the order is "Arial.ttf", "fonts/Arial.ttf", then the installed list; an empty name
// goes straight to that list.
std::string LabelTTF::resolveFontPath(const std::string& fontName) {
    FileUtils& files = FileUtils::instance();
    if (!fontName.empty()) {
        const std::string asset = endsWithTtf(fontName) ? fontName : fontName + ".ttf";
        for (const std::string& name : {asset, "fonts/" + asset}) {
            const std::string path = files.fullPathForFilename(name);
            if (!path.empty() && isRegularFile(path)) return path;
        }
    }
    for (const char* path : kFallbackFonts) {
        if (isRegularFile(path)) return path;
    }
    return std::string();
}

// Labels hold no font pointer, so textures already drawn stay as they are and the next render
// reopens what it needs.
void LabelTTF::purgeFontCache() {
    fontCache().closeAll();
}

void LabelTTF::updateTexture() {
    if (!m_ready) return;
    // Width alone decides whether text wraps. With width 0 and a height above 0 the lines stay
    // unwrapped, yet that height still sets the texture's height below.
    const bool hasArea = m_dimensions.width > 0;
    // An area keeps its size in the layout even with nothing drawn; otherwise the label shrinks to
    // zero.
    auto showNothing = [&] {
        setTexture(nullptr);
        setTextureRect(Rect(Point(), hasArea ? m_dimensions : Size()));
    };
    if (m_text.empty()) return showNothing();

    const std::string path = resolveFontPath(m_fontName);
    TTF_Font* font =
        path.empty() ? nullptr : fontCache().get(path, static_cast<int>(std::lround(m_fontSize)));
    if (!font) {
        if (path.empty() && !fontCache().warnedNoFont) {
            log(kTag, "no font for \"%s\" and no installed sans font; labels draw nothing",
                m_fontName.c_str());
            fontCache().warnedNoFont = true;
        }
        return showNothing();
    }

    std::vector<std::string> lines;
    size_t start = 0;
    // Every paragraph adds at least one line, also an empty one after a final newline, so
    // lines.size() - 1 below cannot wrap around.
    while (true) {
        const size_t newline = m_text.find('\n', start);
        const std::string paragraph =
            m_text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        if (hasArea) {
            wrapParagraph(font, paragraph, static_cast<int>(m_dimensions.width), lines);
        } else {
            lines.push_back(paragraph);
        }
        if (newline == std::string::npos) break;
        start = newline + 1;
    }

    const int lineSkip = std::max(TTF_FontLineSkip(font), 1);
    const int fontHeight = std::max(TTF_FontHeight(font), 1);
    // The last line counts with its font height, not the skip: three lines with skip 20 and height
    // 18 take 20 * 2 + 18 = 58.
    const int blockHeight = lineSkip * static_cast<int>(lines.size() - 1) + fontHeight;
    std::vector<int> widths;
    int widest = 0;
    for (const std::string& line : lines) {
        widths.push_back(textWidth(font, line));
        widest = std::max(widest, widths.back());
    }
    // Wrapping truncated the width while the texture rounds it up, so with 100.4 the lines wrap at
    // 100 in a texture 101 wide.
    int width = hasArea ? static_cast<int>(std::ceil(m_dimensions.width)) : widest;
    int height = m_dimensions.height > 0 ? static_cast<int>(std::ceil(m_dimensions.height)) : blockHeight;
    // setDimensions already caps the area's sides, so only sizes measured from the text can exceed
    // the limit.
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        log(kTag, "text \"%.20s…\" is clipped to %d pixels", m_text.c_str(), kMaxTextureSide);
        width = std::min(width, kMaxTextureSide);
        height = std::min(height, kMaxTextureSide);
    }
    if (width <= 0 || height <= 0) return showNothing();

    RefPtr<Image> image = Image::create();
    if (!image || !image->initWithSize(width, height)) return showNothing();
    // With height 100 and a block of 58, top is 21 for centre and 42 for bottom. A block taller
    // than the image gives a negative top, for example -18 for bottom at height 40, and drawLine
    // drops the rows above the edge.
    int top = 0;
    if (m_vAlignment == kVAlignCenter) top = (height - blockHeight) / 2;
    if (m_vAlignment == kVAlignBottom) top = height - blockHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        int left = 0;
        if (m_hAlignment == kHAlignCenter) left = (width - widths[i]) / 2;
        if (m_hAlignment == kHAlignRight) left = width - widths[i];
        drawLine(font, lines[i], left, top + static_cast<int>(i) * lineSkip, *image);
    }
    Texture2D* texture = Texture2D::createWithImage(image.get());
    if (!texture) return showNothing();
    setTexture(texture);
    setTextureRect(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
}

}  // namespace eng
