#pragma once
// Reading the text sources under assets/: blocks of a header line at column 0 and indented body lines.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

// A fault in a source file; the message already carries "file:line: ".
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Word {
    std::string text;
    bool quoted = false;
};

struct Line {
    std::string file;  // relative to the source root, for messages
    int number = 0;
    int indent = 0;    // leading spaces (a tab counts as 4)
    std::string text;  // without indentation

    [[noreturn]] void fail(const std::string& message) const;
    std::string where() const { return file + ":" + std::to_string(number); }
};

struct Block {
    Line header;
    std::vector<Line> body;
};

// Splits a line into words; "double quoted" text is one word (\" and \\ escape inside); an unquoted
// word "#" ends the line (a trailing comment; colours such as #fff are words of their own).
std::vector<Word> tokenize(const Line& line);
std::vector<Word> tokenize(const Line& line, const std::string& text);

// Every "*.asset" file under root, in sorted order.
std::vector<std::filesystem::path> listSourceFiles(const std::filesystem::path& root);

// The blocks of one file. Lines whose first visible character is '#' and blank lines are skipped.
std::vector<Block> readBlocks(const std::filesystem::path& root, const std::filesystem::path& file);

// Number parsing with a source position for the message.
double toNumber(const Line& line, const std::string& text);
int toInt(const Line& line, const std::string& text);
bool isNumber(const std::string& text);

}  // namespace assetgen
