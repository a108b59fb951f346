/*
 * Turns text files into blocks of a header and its indented body lines, and single lines into
 * words and numbers. The block reader stamps each line with its file and number, so tokenizing and
 * number parsing can later report a fault at the exact spot. Faults leave as exceptions, so a
 * caller gets a complete result or none.
 */
#include "tools/assetgen/Source.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace assetgen {

void Line::fail(const std::string& message) const
{
    throw SourceError(where() + ": " + message);
}

std::vector<Word> tokenize(const Line& line)
{
    return tokenize(line, line.text);
}

std::vector<Word> tokenize(const Line& line, const std::string& text)
{
    std::vector<Word> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
            ++i;
            continue;
        }
        Word word;
        if (text[i] == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char c = text[i++];
                // A backslash takes the next character literally, whatever it is, so \n gives the
                // letter n.
                if (c == '\\' && i < text.size()) {
                    word.text += text[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word.text += c;
                }
            }
            if (!closed) {
                line.fail("unclosed quote");
            }
        } else {
            // A quote inside an unquoted word is an ordinary character: ab"c d" gives the words
            // ab"c and d".
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
                word.text += text[i++];
            }
            if (word.text == "#") {
                break;  // a lone "#" starts a comment to the end of the line
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::filesystem::path> listSourceFiles(const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".asset") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the result the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Block> readBlocks(const std::filesystem::path& root, const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw SourceError(file.string() + ": cannot read");
    }
    std::string name = std::filesystem::relative(file, root).generic_string();
    std::vector<Block> blocks;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so messages match the numbering of
        // an editor.
        ++number;
        // Binary mode keeps the '\r' of a CRLF ending, and the blank trimming below would stop at
        // it.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        Line line;
        line.file = name;
        line.number = number;
        size_t i = 0;
        for (; i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'); ++i) {
            line.indent += raw[i] == '\t' ? 4 : 1;
        }
        line.text = raw.substr(i);
        while (!line.text.empty() && (line.text.back() == ' ' || line.text.back() == '\t')) {
            line.text.pop_back();
        }
        // Tested before the indent, so an indented comment ahead of the first header is no error.
        if (line.text.empty() || line.text[0] == '#') {
            continue;
        }
        if (line.indent == 0) {
            blocks.push_back(Block{line, {}});
        } else if (blocks.empty()) {
            line.fail("indented line before any block header");
        } else {
            blocks.back().body.push_back(line);
        }
    }
    return blocks;
}

bool isNumber(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    double value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars does not accept a leading plus.
    if (*begin == '+') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Requiring the whole text to be consumed rejects input such as "12px".
    return ec == std::errc() && ptr == end;
}

double toNumber(const Line& line, const std::string& text)
{
    if (!isNumber(text)) {
        line.fail("expected a number, found '" + text + "'");
    }
    double value = 0;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    std::from_chars(begin, text.data() + text.size(), value);
    return value;
}

int toInt(const Line& line, const std::string& text)
{
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.5" stops at the dot and is refused, as is a value outside the range of int.
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        line.fail("expected a whole number, found '" + text + "'");
    }
    return value;
}

}  // namespace assetgen
