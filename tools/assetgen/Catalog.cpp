/*
 * Reads asset descriptions from a source folder into tables of colours, pieces and voices and a
 * list of outputs to make. Loading goes file by file and block by block; the first word of a
 * block's header decides how its arguments are checked and where it is stored. Repeated names are
 * refused as they are added, repeated output paths once all files are read. Each output keeps its
 * block, since nothing is drawn or encoded here. Afterwards the tables are only looked up.
 */
#include "tools/assetgen/Catalog.h"

#include <set>
#include <sstream>

namespace assetgen {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Accepts two whole numbers from 1 to 8192 around the first 'x'. On false, width and height may
// already have been changed.
bool parseSize(const std::string& text, int& width, int& height)
{
    size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    try {
        size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        // stoi stops quietly at the first character that is no digit, so the count it used has to
        // match. "8ax80" reads 8 from one character while the 'x' is at index 2, and is refused;
        // "80x80x2" fails the same check on the height.
        if (used != x) {
            return false;
        }
        std::string rest = text.substr(x + 1);
        height = std::stoi(rest, &used);
        return used == rest.size() && width > 0 && height > 0 && width <= 8192 && height <= 8192;
    } catch (const std::exception&) {
        // stoi throws on a missing number, as in "x80", and on one too large for an int; both
        // count as a bad size.
        return false;
    }
}

}  // namespace

bool parseHexColour(const std::string& text, double rgba[4])
{
    if (text.empty() || text[0] != '#') {
        return false;
    }
    std::string hex = text.substr(1);
    if (hex.size() == 3) {
        // Each digit is doubled, so "#f80" becomes "ff8800", and the next step appends "ff" to
        // make it opaque. Only 3, 6 or 8 digits get through.
        hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    }
    if (hex.size() == 6) {
        hex += "ff";
    }
    if (hex.size() != 8) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        int hi = hexDigit(hex[static_cast<size_t>(2 * i)]);
        int lo = hexDigit(hex[static_cast<size_t>(2 * i + 1)]);
        // A bad digit can turn up after earlier channels were written, so callers must not use
        // rgba when the result is false.
        if (hi < 0 || lo < 0) {
            return false;
        }
        rgba[i] = (hi * 16 + lo) / 255.0;
    }
    return true;
}

bool isSafeAssetPath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) {
        return false;
    }
    std::stringstream parts(path);
    std::string part;
    // Checks each part between slashes, so "a/../b" and "a//b" are refused, while a name such as
    // "a..b" passes.
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
    }
    // getline yields no empty last part for "a/b/", so a slash at the end needs its own check.
    return path.back() != '/';
}

Catalog Catalog::load(const std::filesystem::path& root)
{
    if (!std::filesystem::is_directory(root)) {
        throw SourceError(root.string() + ": not a folder");
    }
    Catalog catalog;
    for (const auto& file : listSourceFiles(root)) {
        for (const auto& block : readBlocks(root, file)) {
            catalog.addBlock(block);
        }
    }
    // Runs after all files are read, so that two files claiming the same path are caught too. The
    // error is reported at the later block of the two.
    std::set<std::string> seen;
    for (const auto& output : catalog.m_outputs) {
        if (!seen.insert(output.path).second) {
            output.block.header.fail("'" + output.path + "' is generated twice");
        }
    }
    return catalog;
}

void Catalog::addBlock(const Block& block)
{
    const Line& header = block.header;
    std::vector<Word> words = tokenize(header);
    const std::string& kind = words[0].text;
    // The code after each call indexes words up to the count asked for, so it relies on fail not
    // returning.
    auto need = [&](size_t count, const char* usage) {
        if (words.size() < count) {
            header.fail(std::string("expected: ") + usage);
        }
    };
    auto outputPath = [&](const std::string& path) {
        if (!isSafeAssetPath(path)) {
            header.fail("'" + path + "' is not a relative path inside the asset root");
        }
        return path;
    };
    if (kind == "colour" || kind == "color") {
        need(3, "colour NAME #rrggbb");
        double rgba[4];
        if (!parseHexColour(words[2].text, rgba)) {
            header.fail("bad colour '" + words[2].text + "'");
        }
        if (!m_colours.emplace(words[1].text, words[2].text).second) {
            header.fail("colour '" + words[1].text + "' is defined twice");
        }
    } else if (kind == "piece") {
        need(2, "piece NAME [param=default ...]");
        Piece piece{block, {}};
        for (size_t i = 2; i < words.size(); ++i) {
            size_t eq = words[i].text.find('=');
            if (eq == std::string::npos || eq == 0) {
                header.fail("expected param=default, found '" + words[i].text + "'");
            }
            // Split at the first '=', so "a=b=c" gives the parameter a the default "b=c", and "a="
            // gives it an empty one. A parameter named twice keeps the last default.
            piece.defaults[words[i].text.substr(0, eq)] = words[i].text.substr(eq + 1);
        }
        if (!m_pieces.emplace(words[1].text, std::move(piece)).second) {
            header.fail("piece '" + words[1].text + "' is defined twice");
        }
    } else if (kind == "voice") {
        need(3, "voice NAME VARIANT [rate N] [pitch N] [range N] [shift R]");
        Voice voice;
        voice.name = words[1].text;
        voice.variant = words[2].text;
        voice.where = header;
        // Options come in pairs after the name and variant, so an odd word left at the end has no
        // value and is refused. An option given twice keeps the last value.
        for (size_t i = 3; i < words.size(); i += 2) {
            if (i + 1 >= words.size()) {
                header.fail("option '" + words[i].text + "' needs a value");
            }
            const std::string& key = words[i].text;
            // Handled before the others because it is a fraction, while the rest are read as whole
            // numbers.
            if (key == "shift") {
                voice.shift = toNumber(header, words[i + 1].text);
                if (voice.shift < 0.5 || voice.shift > 2) {
                    header.fail("shift must be between 0.5 and 2");
                }
                continue;
            }
            int value = toInt(header, words[i + 1].text);
            if (key == "rate") {
                voice.rate = value;
            } else if (key == "pitch") {
                voice.pitch = value;
            } else if (key == "range") {
                voice.range = value;
            } else {
                header.fail("unknown voice option '" + key + "'");
            }
        }
        // Voices are keyed by name alone, so a second voice with the same name is refused even if
        // its variant differs.
        if (!m_voices.emplace(voice.name, voice).second) {
            header.fail("voice '" + voice.name + "' is defined twice");
        }
    } else if (kind == "picture") {
        need(3, "picture PATH WIDTHxHEIGHT");
        // The size starts at 0 and is filled in by parseSize; the other kinds of output keep 0 by
        // 0.
        Output output{OutputKind::Picture, outputPath(words[1].text), block, 0, 0};
        if (!parseSize(words[2].text, output.width, output.height)) {
            header.fail("bad size '" + words[2].text + "', expected e.g. 80x80");
        }
        if (!output.path.ends_with(".png")) {
            header.fail("pictures are written as .png");
        }
        m_outputs.push_back(std::move(output));
    } else if (kind == "plist") {
        need(2, "plist PATH");
        m_outputs.push_back({OutputKind::Plist, outputPath(words[1].text), block, 0, 0});
    } else if (kind == "text") {
        need(2, "text PATH");
        m_outputs.push_back({OutputKind::Text, outputPath(words[1].text), block, 0, 0});
    } else if (kind == "effect" || kind == "music" || kind == "say") {
        need(2, "effect|music|say PATH ...");
        std::string path = outputPath(words[1].text);
        if (!path.ends_with(".mp3") && !path.ends_with(".wav")) {
            header.fail("sounds are written as .mp3 or .wav");
        }
        // The three kinds share the path checks and differ only in the kind stored. Any words
        // after the path are not checked here but stay in the block.
        OutputKind outKind = kind == "effect" ? OutputKind::Effect
                             : kind == "music" ? OutputKind::Music
                                               : OutputKind::Speech;
        m_outputs.push_back({outKind, path, block, 0, 0});
    } else {
        header.fail("unknown block '" + kind + "' (expected picture, piece, colour, plist, text, effect, "
                                               "say, music or voice)");
    }
}

const Piece* Catalog::piece(const std::string& name) const
{
    auto it = m_pieces.find(name);
    // The pointer leads into the catalog's own table, so it must not outlive the catalog. An
    // unknown name gives null.
    return it == m_pieces.end() ? nullptr : &it->second;
}

const Voice* Catalog::voice(const std::string& name) const
{
    auto it = m_voices.find(name);
    return it == m_voices.end() ? nullptr : &it->second;
}

bool Catalog::colour(const std::string& text, double rgba[4]) const
{
    // Literals and the two words for no colour are tried before the table, so a colour defined as
    // "none" or "transparent" would never be reached.
    if (parseHexColour(text, rgba)) {
        return true;
    }
    if (text == "none" || text == "transparent") {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        return true;
    }
    auto it = m_colours.find(text);
    // The table holds the text that addBlock has already checked, so a name that is found parses
    // again here. An unknown name gives false.
    return it != m_colours.end() && parseHexColour(it->second, rgba);
}

}  // namespace assetgen
