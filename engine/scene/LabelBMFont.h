#pragma once
// A label drawn from a bitmap font: a text .fnt description (info, common, page, chars, char,
// kernings, kerning lines of key=value pairs) and its page picture, the .fnt's "page" file relative to
// the .fnt's folder. Each glyph is a child sprite of the page texture, so the whole label is one batch.
//
// Layout: lines are split at '\n' and stacked lineHeight apart from the top of the content box; a
// glyph sits at pen + xoffset (+ the kerning with the previous character), yoffset below the line's
// top; the pen moves by xadvance. The natural content size is the widest line by the number of lines
// times lineHeight; setString recomputes it, setContentSize may change it afterwards (the text stays
// at the top of the box, aligned within its width). Characters the font lacks are skipped.
//
// Only one page is supported; binary and XML .fnt files, a missing common or page line, bad numbers
// and glyphs outside the page picture are malformed: create gives null and a log line.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Color.h"
#include "engine/scene/SpriteBatchNode.h"

namespace eng {

class LabelBMFont : public SpriteBatchNode {
public:
    struct Glyph {
        uint32_t id = 0;
        int x = 0, y = 0, width = 0, height = 0;  // in the page picture, origin at its top left
        int xOffset = 0, yOffset = 0, xAdvance = 0;
    };
    struct FontData {
        std::string face;
        int size = 0;
        int lineHeight = 0;
        int base = 0;
        int scaleW = 0, scaleH = 0;
        std::string pageFile;  // as written in the .fnt
        std::map<uint32_t, Glyph> glyphs;
        std::map<uint64_t, int> kernings;  // (first << 32 | second) → amount

        const Glyph* findGlyph(uint32_t id) const;
        int kerning(uint32_t first, uint32_t second) const;
    };

    enum Alignment { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };

    // Reads .fnt text without touching GL; false with the reason (and the line number) in error.
    static bool parseFontData(std::string_view text, FontData& out, std::string& error);
    // Forgets the font descriptions read so far (they are shared by every label of a font).
    static void purgeCachedData();

    static LabelBMFont* create();
    static LabelBMFont* create(const std::string& text, const std::string& fntFile);

    bool init() override;
    virtual bool initWithString(const std::string& text, const std::string& fntFile);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    const std::string& getFntFile() const { return m_fntFile; }
    const FontData* getFontData() const { return m_font.get(); }

    // Alignment of lines within the content width.
    void setAlignment(int alignment);
    int getAlignment() const { return m_alignment; }

    void setContentSize(const Size& size) override;

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return m_color; }
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override { return m_opacity; }

private:
    static std::shared_ptr<const FontData> loadFont(const std::string& fntFile, std::string& error);
    void layout(bool keepContentSize);

    std::string m_text;
    std::string m_fntFile;
    std::shared_ptr<const FontData> m_font;
    int m_alignment = kAlignLeft;
    Color3B m_color = Color3B::white();
    uint8_t m_opacity = 255;
    bool m_inLayout = false;
};

}  // namespace eng
