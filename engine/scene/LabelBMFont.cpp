/*
 * Turns a text bitmap-font description and a string into child sprites that share one page
 * texture. A label is initialised by fetching a shared font description, parsed once per resolved
 * path and then cached, loading the page picture and checking the glyph rectangles against it.
 * Every later change of text, alignment or content size runs through layout(), which discards the
 * sprites and builds them again from the stored text, font, colour and opacity. The font and
 * texture therefore have to be in place before layout() can produce anything; without them the
 * label stays empty.
 */
#include "engine/scene/LabelBMFont.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace eng {

namespace {

// Keyed by resolved full path. The map is a function-local static, so it is constructed on first
// use and does not depend on the initialisation order of other source files.
std::map<std::string, std::shared_ptr<const LabelBMFont::FontData>>& fontCache() {
    static std::map<std::string, std::shared_ptr<const LabelBMFont::FontData>> cache;
    return cache;
}

// Both views point into the line being parsed, so a pair must not outlive the text given to
// parseFontData.
struct Pair {
    std::string_view key;
    std::string_view value;
};

// Splits `tag key=value key="quoted value" …`; false when a token has no '=' or a quote is open.
bool tokenize(std::string_view line, std::string_view& tag, std::vector<Pair>& pairs) {
    // The caller reuses one vector for all lines, so pairs of the previous line have to go first.
    // A blank line ends with an empty tag, no pairs and a true result.
    pairs.clear();
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    skipBlanks();
    const size_t tagStart = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    tag = line.substr(tagStart, i - tagStart);
    while (true) {
        skipBlanks();
        if (i >= line.size()) return true;
        const size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        // The '=' must follow the key directly: "x 5" and "x =5" both fail here, while "x=" passes
        // with an empty value.
        if (i >= line.size() || line[i] != '=') return false;
        const std::string_view key = line.substr(keyStart, i - keyStart);
        ++i;
        std::string_view value;
        if (i < line.size() && line[i] == '"') {
            // There are no escapes: the value ends at the very next quote. Blanks inside the
            // quotes are kept, which is how a face name of several words survives.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t valueStart = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        if (key.empty()) return false;
        pairs.push_back({key, value});
    }
}

// Accepts a whole decimal integer only: "-12" gives -12, while "12px" and the empty string fail.
// On failure out keeps its old value.
bool toInt(std::string_view text, int& out) {
    if (text.empty() || text.size() > 32) return false;
    // strtol needs a terminated string, which a view into the middle of a line is not.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(copy.c_str(), &end, 10);
    // long can be wider than int, so ERANGE alone would let a value such as 3000000000 through to
    // a truncating cast.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// Decodes UTF-8; a malformed byte becomes U+FFFD and decoding goes on with the next byte.
std::vector<uint32_t> decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = 0;
        uint32_t cp = 0;
        if (byte < 0x80) {
            length = 1;
            cp = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            cp = byte & 0x1Fu;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            cp = byte & 0x0Fu;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            cp = byte & 0x07u;
        }
        // Length is still 0 for a stray continuation byte or a lead byte of 0xF8 and above. The
        // size test keeps the loop below from reading past a sequence cut off at the end of the
        // text.
        bool good = length > 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) good = false;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (!good) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a good character right after a broken sequence is
            // not lost: E2 82 41 yields U+FFFD, U+FFFD, 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return out;
}

// Keeps the trailing slash so a file name can be appended as is: "fonts/a.fnt" gives "fonts/", and
// "a.fnt" gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

const LabelBMFont::Glyph* LabelBMFont::FontData::findGlyph(uint32_t id) const {
    auto it = glyphs.find(id);
    return it == glyphs.end() ? nullptr : &it->second;
}

// The key packs both ids the same way as the parser does when it stores a pair; the two
// expressions must stay in step. A pair that is not listed means no adjustment, hence 0.
int LabelBMFont::FontData::kerning(uint32_t first, uint32_t second) const {
    auto it = kernings.find((static_cast<uint64_t>(first) << 32) | second);
    return it == kernings.end() ? 0 : it->second;
}

// Works line by line, with out cleared first. Lines may come in any order, since the required ones
// are only checked at the end. After a failure out can hold the part read so far and should not be
// used.
bool LabelBMFont::parseFontData(std::string_view text, FontData& out, std::string& error) {
    out = {};
    if (text.substr(0, 3) == "BMF") {
        error = "binary .fnt files are not supported";
        return false;
    }
    {
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos && text[first] == '<') {
            error = "XML .fnt files are not supported";
            return false;
        }
    }
    bool haveCommon = false;
    bool havePage = false;
    std::string_view tag;
    std::vector<Pair> pairs;
    size_t lineStart = 0;
    int lineNumber = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        ++lineNumber;
        // Files with CRLF line ends would otherwise carry the '\r' into the last value and make
        // its number invalid.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Always returns false, so an error branch can set the message and leave in one statement.
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        // This runs before the tag is looked at, so even a line with an unknown tag must consist
        // of well-formed pairs.
        if (!tokenize(line, tag, pairs)) return fail("malformed key=value pair");
        if (tag.empty()) continue;

        // Reads the listed integer keys; required ones must be present.
        auto readInts = [&](std::initializer_list<std::pair<const char*, int*>> keys,
                            std::initializer_list<const char*> required) -> bool {
            for (const char* name : required) {
                const bool present =
                    std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.key == name; });
                if (!present) return fail(std::string(tag) + " without " + name);
            }
            // Keys outside the list are ignored, and a key given twice keeps its last value.
            // Targets of absent optional keys keep the defaults set by the caller.
            for (const Pair& p : pairs) {
                for (const auto& [name, target] : keys) {
                    if (p.key == name && !toInt(p.value, *target)) {
                        return fail("bad number for " + std::string(name) + ": \"" + std::string(p.value) +
                                    "\"");
                    }
                }
            }
            return true;
        };

        if (tag == "info") {
            for (const Pair& p : pairs) {
                if (p.key == "face") out.face = std::string(p.value);
            }
            if (!readInts({{"size", &out.size}}, {})) return false;
            // The sign of the size is dropped: size=-32 is stored as 32.
            out.size = std::abs(out.size);
        } else if (tag == "common") {
            // Starts at 1 so that a common line without a pages key counts as a single-page font.
            int pages = 1;
            if (!readInts({{"lineHeight", &out.lineHeight},
                           {"base", &out.base},
                           {"scaleW", &out.scaleW},
                           {"scaleH", &out.scaleH},
                           {"pages", &pages}},
                          {"lineHeight"})) {
                return false;
            }
            if (out.lineHeight <= 0) return fail("lineHeight must be positive");
            if (pages != 1) return fail("only fonts with one page are supported");
            haveCommon = true;
        } else if (tag == "page") {
            int id = 0;
            if (!readInts({{"id", &id}}, {})) return false;
            if (id != 0) return fail("only page 0 is supported");
            for (const Pair& p : pairs) {
                if (p.key == "file") out.pageFile = std::string(p.value);
            }
            if (out.pageFile.empty()) return fail("page without file");
            havePage = true;
        } else if (tag == "char") {
            Glyph glyph;
            int id = 0;
            int page = 0;
            if (!readInts({{"id", &id},
                           {"x", &glyph.x},
                           {"y", &glyph.y},
                           {"width", &glyph.width},
                           {"height", &glyph.height},
                           {"xoffset", &glyph.xOffset},
                           {"yoffset", &glyph.yOffset},
                           {"xadvance", &glyph.xAdvance},
                           {"page", &page}},
                          {"id", "x", "y", "width", "height"})) {
                return false;
            }
            // Ids are stored unsigned and compared with decoded code points; a negative one would
            // turn into a huge id.
            if (id < 0) return fail("negative char id");
            if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0) {
                return fail("negative glyph rectangle");
            }
            if (page != 0) return fail("only page 0 is supported");
            glyph.id = static_cast<uint32_t>(id);
            // A repeated id replaces the earlier glyph.
            out.glyphs[glyph.id] = glyph;
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!readInts({{"first", &first}, {"second", &second}, {"amount", &amount}},
                          {"first", "second", "amount"})) {
                return false;
            }
            if (first < 0 || second < 0) return fail("negative kerning id");
            // The second id goes through uint32_t so that it fills only the low half of the key.
            // Example: first 1, second 2 gives 0x0000000100000002.
            out.kernings[(static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(second)] = amount;
        } else if (tag == "chars" || tag == "kernings") {
            // The count is only checked to be a number; the maps grow with the lines actually
            // read.
            int count = 0;
            if (!readInts({{"count", &count}}, {})) return false;
        }
        // Other lines are left to newer tools; they do not change the layout.
    }
    if (!haveCommon) {
        error = "no common line";
        return false;
    }
    if (!havePage) {
        error = "no page line";
        return false;
    }
    return true;
}

// Labels hold their own shared reference, so existing ones keep their font. The next loadFont of a
// path reads the file again.
void LabelBMFont::purgeCachedData() {
    fontCache().clear();
}

std::shared_ptr<const LabelBMFont::FontData> LabelBMFont::loadFont(const std::string& fntFile,
                                                                   std::string& error) {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(fntFile);
    if (fullPath.empty()) {
        error = "not found";
        return nullptr;
    }
    auto& cache = fontCache();
    // Two names that resolve to the same file share one description. Failures are not stored, so a
    // later call tries the file again.
    if (auto it = cache.find(fullPath); it != cache.end()) return it->second;
    const std::optional<std::string> text = FileUtils::instance().getStringFromFile(fullPath);
    if (!text) {
        error = "cannot be read";
        return nullptr;
    }
    auto font = std::make_shared<FontData>();
    if (!parseFontData(*text, *font, error)) return nullptr;
    cache[fullPath] = font;
    return font;
}

LabelBMFont* LabelBMFont::create() {
    return createAutoreleased<LabelBMFont>();
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    auto* label = new LabelBMFont();
    if (!label->initWithString(text, fntFile)) {
        // The label joins the autorelease pool only after a successful init, so a failed one is
        // deleted directly.
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelBMFont::init() {
    if (!SpriteBatchNode::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile) {
    std::string error;
    std::shared_ptr<const FontData> font = loadFont(fntFile, error);
    if (!font) {
        log("LabelBMFont", "font %s: %s", fntFile.c_str(), error.c_str());
        return false;
    }
    // The folder comes from the name as the caller gave it, not from the resolved path:
    // "fonts/a.fnt" with page "a.png" asks the texture cache for "fonts/a.png".
    const std::string page =
        FileUtils::isAbsolutePath(font->pageFile) ? font->pageFile : folderOf(fntFile) + font->pageFile;
    Texture2D* texture = TextureCache::getInstance()->addImage(page);
    if (!texture) {
        log("LabelBMFont", "font %s: cannot load its page %s", fntFile.c_str(), page.c_str());
        return false;
    }
    // Checked against the real picture rather than the scaleW and scaleH of the description, so no
    // sprite gets a rectangle outside the texture.
    for (const auto& [id, glyph] : font->glyphs) {
        if (glyph.x + glyph.width > texture->getPixelsWide() ||
            glyph.y + glyph.height > texture->getPixelsHigh()) {
            log("LabelBMFont", "font %s: glyph %u lies outside its %dx%d page", fntFile.c_str(), id,
                texture->getPixelsWide(), texture->getPixelsHigh());
            return false;
        }
    }
    // The byte count is an upper bound for the number of sprites, as each character takes at least
    // one byte.
    if (!SpriteBatchNode::initWithTexture(texture, static_cast<unsigned>(text.size()))) return false;
    // Set here as well because this path does not go through init().
    setAnchorPoint(Point(0.5f, 0.5f));
    m_fntFile = fntFile;
    m_font = std::move(font);
    m_text = text;
    layout(false);
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    m_text = text;
    layout(false);
}

void LabelBMFont::setAlignment(int alignment) {
    // Out-of-range values go to the nearest end: -1 becomes left, 5 becomes right.
    m_alignment = std::clamp(alignment, 0, 2);
    layout(true);
}

void LabelBMFont::setContentSize(const Size& size) {
    SpriteBatchNode::setContentSize(size);
    // layout() can itself call this override; without the flag it would start a second layout
    // inside the first.
    if (!m_inLayout) layout(true);
}

void LabelBMFont::setColor(const Color3B& color) {
    // Kept in the label as well as the sprites, because layout() creates new sprites and colours
    // them from this field.
    m_color = color;
    for (Node* child : getChildren()) child->setColor(color);
}

void LabelBMFont::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    for (Node* child : getChildren()) child->setOpacity(opacity);
}

// Works in two passes: the first moves the pen and measures each line, the second creates sprites.
// They cannot be merged, since aligning a glyph needs the final width of its line and of the box.
// With keepContentSize the box set by the caller stays; otherwise it becomes the natural size.
void LabelBMFont::layout(bool keepContentSize) {
    m_inLayout = true;
    // Removes every child, so a node added to the label from outside does not survive a change of
    // text, alignment or size.
    removeAllChildrenWithCleanup(true);
    if (!m_font || !getTexture()) {
        if (!keepContentSize) setContentSize(Size());
        m_inLayout = false;
        return;
    }
    // A glyph measured in the first pass and waiting for its sprite. The pointer refers into
    // m_font, which stays unchanged during the layout.
    struct Placed {
        const Glyph* glyph;
        float x;    // left edge from the line start
        float top;  // distance of the glyph's top below the block's top
        size_t line;
    };
    std::vector<Placed> placed;
    std::vector<float> lineWidths(1, 0.0f);
    const float lineHeight = static_cast<float>(m_font->lineHeight);
    float pen = 0;
    uint32_t previous = 0;
    for (uint32_t cp : decodeUtf8(m_text)) {
        if (cp == '\n') {
            lineWidths.push_back(0.0f);
            pen = 0;
            previous = 0;
            continue;
        }
        const Glyph* glyph = m_font->findGlyph(cp);
        // previous is left alone here, so kerning applies between the two characters around a
        // skipped one.
        if (!glyph) continue;
        pen += static_cast<float>(m_font->kerning(previous, cp));
        const float left = pen + static_cast<float>(glyph->xOffset);
        const size_t line = lineWidths.size() - 1;
        // A glyph without area, such as a typical space, gets no sprite but still advances the pen
        // below.
        if (glyph->width > 0 && glyph->height > 0) {
            placed.push_back({glyph, left,
                              static_cast<float>(line) * lineHeight + static_cast<float>(glyph->yOffset),
                              line});
            lineWidths[line] = std::max(lineWidths[line], left + static_cast<float>(glyph->width));
        }
        pen += static_cast<float>(glyph->xAdvance);
        // The width is the larger of pen and right edge. With pen 10, xoffset 2, width 12 and
        // xadvance 9, the glyph ends at 24 and the pen at 19, so the line is 24 wide.
        lineWidths[line] = std::max(lineWidths[line], pen);
        previous = cp;
    }
    // lineWidths starts with one entry, so there is always a maximum to dereference.
    const float natural = *std::max_element(lineWidths.begin(), lineWidths.end());
    // Empty text is special-cased to zero height, since its single line entry would otherwise
    // count as one lineHeight. A trailing '\n' does add a line: "a\n" is two lines high.
    const Size naturalSize(m_text.empty() ? 0.0f : natural,
                           m_text.empty() ? 0.0f : lineHeight * static_cast<float>(lineWidths.size()));
    // Calls the base version directly, which leaves this class's override and its relayout out of
    // it.
    if (!keepContentSize) SpriteBatchNode::setContentSize(naturalSize);
    const Size box = getContentSize();
    const float alignFactor = m_alignment == kAlignCenter ? 0.5f : m_alignment == kAlignRight ? 1.0f : 0.0f;
    for (const Placed& p : placed) {
        Sprite* sprite = Sprite::createWithTexture(
            getTexture(), Rect(static_cast<float>(p.glyph->x), static_cast<float>(p.glyph->y),
                               static_cast<float>(p.glyph->width), static_cast<float>(p.glyph->height)));
        if (!sprite) continue;
        const float w = static_cast<float>(p.glyph->width);
        const float h = static_cast<float>(p.glyph->height);
        // The spare width is shared out by the factor: a 120 wide line in a 200 wide box moves
        // right by 40 when centred and by 80 when right-aligned. If the line is wider than the
        // box, the shift is negative and the text extends past the left edge.
        const float x = p.x + (box.width - lineWidths[p.line]) * alignFactor;
        // Measured tops grow downwards while node coordinates grow upwards, hence the subtraction;
        // the halves place the sprite by its centre. With box height 40, top 5 and h 20, y is 25.
        sprite->setPosition(Point(x + w / 2, box.height - p.top - h / 2));
        sprite->setColor(m_color);
        sprite->setOpacity(m_opacity);
        sprite->setBlendFunc(getBlendFunc());
        // The tag is the character code, so repeated characters share a tag.
        addChild(sprite, 0, static_cast<int>(p.glyph->id));
    }
    m_inLayout = false;
}

}  // namespace eng
