/*
 * Turns the indented key/value lines of a block into an XML property list. renderPlist checks the
 * header and sets up the declaration and root element; a TreeReader tokenizes the lines and then
 * walks them once with one cursor, m_next. container and value call each other: container reads
 * the lines of one level, value writes what follows a key or dash and returns to container for a
 * deeper level. finish has to run after the outermost container, since that call stops quietly at
 * a shallower line.
 */
#include "tools/assetgen/Plist.h"

#include <pugixml.hpp>

#include <set>
#include <sstream>

namespace assetgen {

namespace {

// Takes an optional '-' and then digits only: -12 passes, while an empty text, a lone '-' and +5
// do not.
bool isInteger(const std::string& text)
{
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// A scalar's plist type follows how it is written: 12 integer, 1.5 real, true/false boolean,
// "quoted" always a string, anything else (names, "{x,y}") a string.
void writeScalar(pugi::xml_node parent, const Word& word)
{
    const std::string& t = word.text;
    if (!word.quoted && (t == "true" || t == "false")) {
        // A plist boolean is an empty element called true or false, so the word itself becomes the
        // tag.
        parent.append_child(t.c_str());
    } else if (!word.quoted && isInteger(t)) {
        parent.append_child("integer").text().set(t.c_str());
    } else if (!word.quoted && isNumber(t)) {
        parent.append_child("real").text().set(t.c_str());
    } else {
        parent.append_child("string").text().set(t.c_str());
    }
}

struct TreeLine {
    Line line;
    std::vector<Word> words;
};

class TreeReader {
public:
    explicit TreeReader(const std::vector<Line>& lines)
    {
        for (const Line& line : lines) {
            std::vector<Word> words = tokenize(line);
            if (words.empty()) {
                continue;  // a comment-only line
            }
            // "key:" names a nested block, as does a bare "key"; drop the colon.
            if (words.size() == 1 && !words[0].quoted && words[0].text.size() > 1 && words[0].text.back() == ':') {
                words[0].text.pop_back();
            }
            m_lines.push_back({line, std::move(words)});
        }
    }

    bool empty() const { return m_lines.empty(); }

    // Reads the lines at `indent` from m_next on into a dict or an array under parent.
    void container(pugi::xml_node parent, int indent, const Line& owner)
    {
        if (m_next >= m_lines.size() || m_lines[m_next].line.indent < indent) {
            owner.fail("expected an indented dict or array below");
        }
        // The first line sets the level for its siblings; indent is only the least depth allowed,
        // so any deeper step will do.
        int level = m_lines[m_next].line.indent;
        auto isItem = [](const TreeLine& t) { return !t.words[0].quoted && t.words[0].text == "-"; };
        bool array = isItem(m_lines[m_next]);
        pugi::xml_node node = parent.append_child(array ? "array" : "dict");
        std::set<std::string> keys;
        while (m_next < m_lines.size() && m_lines[m_next].line.indent >= level) {
            const TreeLine& t = m_lines[m_next];
            // Nested lines are consumed inside value, so a deeper line here has no owner. With
            // indents 2, 6, 4 the inner container stops at the 4 and the outer one, at level 2,
            // fails on it.
            if (t.line.indent != level) {
                t.line.fail("indentation does not match the lines above");
            }
            // Advance before value runs, because a nested container starts reading at m_next. t
            // stays valid, as m_lines no longer changes after the constructor.
            ++m_next;
            if (isItem(t) != array) {
                t.line.fail(array ? "an array holds '- value' lines only" : "a dict holds 'key value' lines only");
            }
            if (!array) {
                if (!keys.insert(t.words[0].text).second) {
                    t.line.fail("key '" + t.words[0].text + "' appears twice");
                }
                node.append_child("key").text().set(t.words[0].text.c_str());
            }
            value(node, t, level);
        }
    }

    void finish() const
    {
        if (m_next < m_lines.size()) {
            m_lines[m_next].line.fail("indentation does not match the lines above");
        }
    }

private:
    void value(pugi::xml_node node, const TreeLine& t, int level)
    {
        const std::vector<Word>& words = t.words;
        const size_t from = 1;
        if (words.size() == from) {
            container(node, level + 1, t.line);
        } else if (words.size() == from + 1 && !words[from].quoted &&
                   (words[from].text == "{}" || words[from].text == "[]")) {
            // An empty container needs its own spelling, since a key with nothing indented below
            // it is an error.
            node.append_child(words[from].text == "{}" ? "dict" : "array");
        } else if (words.size() == from + 1) {
            writeScalar(node, words[from]);
        } else {
            // Several words form one string.
            std::string joined;
            for (size_t i = from; i < words.size(); ++i) {
                joined += (i > from ? " " : "") + words[i].text;
            }
            node.append_child("string").text().set(joined.c_str());
        }
    }

    std::vector<TreeLine> m_lines;
    size_t m_next = 0;
};

}  // namespace

std::string renderPlist(const Output& plist)
{
    std::vector<Word> header = tokenize(plist.block.header);
    if (header.size() > 2) {
        plist.block.header.fail("unexpected '" + header[2].text + "' (plist PATH)");
    }
    TreeReader reader(plist.block.body);
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("plist");
    root.append_attribute("version") = "1.0";
    // Test this first: container fails when it has no line to read, while a block of comments
    // alone gives an empty dict.
    if (reader.empty()) {
        root.append_child("dict");
    } else {
        reader.container(root, 1, plist.block.header);
        reader.finish();
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

}  // namespace assetgen
