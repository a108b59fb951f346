#pragma once
// A text label drawn from a TrueType font into a texture of its own.
//
// Without an area the text is laid out in lines split at '\n' and the content size is the text's
// size. With an area (width × height) the text wraps at spaces to fit the width (a word wider than
// the area is broken between characters), lines are aligned horizontally (0/1/2 = left/centre/
// right) and the block vertically (0/1/2 = top/centre/bottom), and nothing is drawn outside the
// area: the texture is the area. An area of width w and height 0 wraps at w and grows to fit.
//
// The text is rendered white; colour and opacity tint it like any sprite's, and flips mirror it.
// Font names resolve to an asset "<name>.ttf" (or the name itself when it ends in ".ttf") through
// FileUtils, else to an installed sans font (a short list of known paths); when none is there the
// label logs once and draws nothing.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace eng {

class LabelTTF : public Sprite {
public:
    enum HAlignment { kHAlignLeft = 0, kHAlignCenter = 1, kHAlignRight = 2 };
    enum VAlignment { kVAlignTop = 0, kVAlignCenter = 1, kVAlignBottom = 2 };

    static LabelTTF* create();
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, int hAlignment, int vAlignment = kVAlignTop);

    bool init() override;
    virtual bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                                const Size& dimensions = Size(), int hAlignment = kHAlignCenter,
                                int vAlignment = kVAlignTop);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }

    // A zero area means "no area": the label takes the text's size.
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(int alignment);
    int getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(int alignment);
    int getVerticalAlignment() const { return m_vAlignment; }

    // The font file a name resolves to, "" when none is found.
    static std::string resolveFontPath(const std::string& fontName);
    // Closes the fonts kept open for labels.
    static void purgeFontCache();

private:
    void updateTexture();

    std::string m_text;
    std::string m_fontName = "Arial";
    float m_fontSize = 12;
    Size m_dimensions;
    int m_hAlignment = kHAlignCenter;
    int m_vAlignment = kVAlignTop;
    bool m_ready = false;  // set once initialised, so the setters used by init render only once
};

}  // namespace eng
