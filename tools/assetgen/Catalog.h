#pragma once
// Everything the sources define: named colours, pieces and voices, and the files to generate.
#include "tools/assetgen/Source.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

enum class OutputKind { Picture, Plist, Effect, Music, Speech, Text };

struct Output {
    OutputKind kind = OutputKind::Picture;
    std::string path;  // relative to the asset root, '/' separated
    Block block;
    int width = 0;     // pictures only
    int height = 0;
};

struct Piece {
    Block block;
    std::map<std::string, std::string> defaults;  // parameter name -> default value
};

struct Voice {
    std::string name;
    std::string variant = "en";  // espeak-ng voice and variant, e.g. "en+f3"
    int rate = 160;              // words per minute
    int pitch = 50;              // 0..99
    int range = 50;              // 0..99
    double shift = 1;            // played this much faster: pitch and formants up, e.g. for a child
    Line where;
};

class Catalog {
public:
    // Reads every "*.asset" file under root. Throws SourceError on the first fault.
    static Catalog load(const std::filesystem::path& root);

    const std::vector<Output>& outputs() const { return m_outputs; }
    const Piece* piece(const std::string& name) const;
    const Voice* voice(const std::string& name) const;
    // A "#..." text or a named colour; false when neither.
    bool colour(const std::string& text, double rgba[4]) const;

private:
    void addBlock(const Block& block);

    std::vector<Output> m_outputs;
    std::map<std::string, Piece> m_pieces;
    std::map<std::string, Voice> m_voices;
    std::map<std::string, std::string> m_colours;
};

// Parses "#rgb", "#rrggbb", "#rrggbbaa" into 0..1 components.
bool parseHexColour(const std::string& text, double rgba[4]);

// True for a path that stays inside the asset root: relative, no "..", no empty parts, no '\\'.
bool isSafeAssetPath(const std::string& path);

}  // namespace assetgen
