/*
 * Builds the three outputs of a skeleton block: a JSON document, a text atlas and the PNG page
 * with the drawn regions. skeletonOutputs parses the block for its page size and lists the
 * outputs; renderSkeleton parses the block it is given again and renders the one asked for. Atlas
 * and page are thus made in separate calls, and agree because parse ends in pack, whose layout
 * depends only on the sizes and order of the regions. A JsonTreeReader produces the JSON, while
 * renderPicture draws the regions that renderPage puts in place.
 */
#include "tools/assetgen/Skeleton.h"

#include "tools/assetgen/Picture.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;

// Transparent pixels around every region, so linear filtering never reads a neighbour.
constexpr int kPadding = 2;

// One image of the atlas. pack fills in x and y, which give the top left corner of the image
// itself, inside its padding. The body holds the drawing commands that renderPage hands on as a
// picture block.
struct Region {
    std::string name;
    int width = 0, height = 0;
    int x = 0, y = 0;  // in the page, y down
    Line where;
    std::vector<Line> body;
};

struct Source {
    std::vector<Region> regions;  // in source order
    std::vector<Line> json;
    int pageWidth = 0, pageHeight = 0;
};

// Gives the smallest power of two that is at least value: 44 gives 64, 64 stays 64, and anything
// up to 1 gives 1. The value may not exceed 2^30, or the doubling would overflow int.
int nextPowerOfTwo(int value)
{
    int p = 1;
    while (p < value) {
        p *= 2;
    }
    return p;
}

// Splits at the first 'x', so 40x30 gives 40 and 30. Both sides must be in 1..2048. On false,
// width and height may already have been overwritten, so the caller must not use them.
bool parseRegionSize(const std::string& text, int& width, int& height)
{
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) {
        return false;
    }
    try {
        size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        // stoi stops quietly at the first character it cannot use: for 4ax30 it reads 4 and
        // reports 1 character used instead of 2, which is how trailing junk is caught.
        if (used != x) {
            return false;
        }
        std::string rest = text.substr(x + 1);
        height = std::stoi(rest, &used);
        return used == rest.size() && width > 0 && height > 0 && width <= 2048 && height <= 2048;
    } catch (const std::exception&) {
        return false;
    }
}

// Shelves of regions, tallest first; the page is the smallest power-of-two square-ish size that holds
// them. Only sizes matter, so the result follows the source alone.
void pack(Source& source, const Line& header)
{
    // Sort pointers rather than the regions, so that source.regions keeps its source order for the
    // atlas while the positions are still written into it.
    std::vector<Region*> order;
    for (Region& r : source.regions) {
        order.push_back(&r);
    }
    // The sort is stable, so regions of equal height keep their source order and repeated runs
    // give the same layout.
    std::stable_sort(order.begin(), order.end(), [](const Region* a, const Region* b) { return a->height > b->height; });
    int widest = 0;
    for (const Region* r : order) {
        widest = std::max(widest, r->width + 2 * kPadding);
    }
    // Each width is a fresh attempt that overwrites the positions of the last one. Two 40x30
    // regions take 44x34 each with padding: at width 64 they need two shelves, 68 high, which
    // rounds up to 128 and is rejected; at width 128 they share one shelf, and the page becomes
    // 128x64.
    for (int width = nextPowerOfTwo(std::max(widest, 16)); width <= 4096; width *= 2) {
        int x = 0, y = 0, shelf = 0;
        for (Region* r : order) {
            // Starting at the widest padded region means that any region fits on an empty shelf,
            // so one wrap is enough.
            if (x + r->width + 2 * kPadding > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            r->x = x + kPadding;
            r->y = y + kPadding;
            x += r->width + 2 * kPadding;
            // The tallest region comes first on its shelf and sets the shelf's height.
            shelf = std::max(shelf, r->height + 2 * kPadding);
        }
        int height = nextPowerOfTwo(y + shelf);
        if (height <= width) {
            source.pageWidth = width;
            source.pageHeight = height;
            return;
        }
    }
    header.fail("the regions do not fit a 4096 x 4096 page");
}

// Sorts the block's lines by indentation: those at the first line's depth open a section, deeper
// ones are stored untouched in the section last opened. The result has at least one region, a
// non-empty json list and final positions, which the render functions rely on.
Source parse(const Block& block)
{
    Source source;
    if (block.body.empty()) {
        block.header.fail("a skeleton needs regions and a json tree");
    }
    const int base = block.body.front().indent;
    // Tells where deeper lines go. Regions may also follow the json tree, since a new 'region'
    // line switches back.
    enum class Section { Nothing, Regions, Tree } section = Section::Nothing;
    std::set<std::string> names;
    bool haveJson = false;
    for (const Line& line : block.body) {
        if (line.indent < base) {
            line.fail("indentation does not match the lines above");
        }
        if (line.indent > base) {
            if (section == Section::Regions) {
                source.regions.back().body.push_back(line);
            } else if (section == Section::Tree) {
                source.json.push_back(line);
            } else {
                line.fail("expected 'region NAME WxH' or 'json' above this line");
            }
            continue;
        }
        std::vector<Word> words = tokenize(line);
        if (words[0].text == "region") {
            if (words.size() != 3) {
                line.fail("expected: region NAME WxH");
            }
            Region region;
            region.name = words[1].text;
            region.where = line;
            // renderAtlas writes the name on a line of its own among 'key: value' lines, where a
            // colon would make it look like one of them.
            if (region.name.find(':') != std::string::npos) {
                line.fail("a region name holds no ':'");
            }
            if (!parseRegionSize(words[2].text, region.width, region.height)) {
                line.fail("bad size '" + words[2].text + "', expected e.g. 40x30");
            }
            if (!names.insert(region.name).second) {
                line.fail("region '" + region.name + "' is defined twice");
            }
            source.regions.push_back(std::move(region));
            section = Section::Regions;
        } else if (words.size() == 1 && (words[0].text == "json" || words[0].text == "json:")) {
            if (haveJson) {
                line.fail("a skeleton has one json tree");
            }
            haveJson = true;
            section = Section::Tree;
        } else {
            line.fail("expected 'region NAME WxH' or 'json', found '" + words[0].text + "'");
        }
    }
    if (source.regions.empty()) {
        block.header.fail("a skeleton needs at least one region");
    }
    if (!haveJson || source.json.empty()) {
        block.header.fail("a skeleton needs a json tree");
    }
    pack(source, block.header);
    return source;
}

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

// The tree of the plist blocks, written as JSON: "key value", "key:" over a nested block, "- value"
// array items. Scalars: 12 and 1.5 numbers, true/false, null, "quoted" strings, anything else a
// string; a word starting with '{' or '[' is inline JSON (for short keys: {"time":0,"angle":10}).
class JsonTreeReader {
public:
    explicit JsonTreeReader(const std::vector<Line>& lines)
    {
        for (const Line& line : lines) {
            std::vector<Word> words = tokenize(line);
            if (words.empty()) {
                continue;
            }
            if (words.size() == 1 && !words[0].quoted && words[0].text.size() > 1 && words[0].text.back() == ':') {
                words[0].text.pop_back();
            }
            m_lines.push_back({line, std::move(words)});
        }
    }

    // Reads one level and returns it as a value, with nested levels read through value. The first
    // line's indentation becomes the level; a shallower line ends the loop and is left for the
    // caller.
    Json container(int indent, const Line& owner)
    {
        if (m_next >= m_lines.size() || m_lines[m_next].line.indent < indent) {
            owner.fail("expected an indented dict or array below");
        }
        int level = m_lines[m_next].line.indent;
        auto isItem = [](const Entry& e) { return !e.words[0].quoted && e.words[0].text == "-"; };
        bool array = isItem(m_lines[m_next]);
        Json node = array ? Json::array() : Json::object();
        while (m_next < m_lines.size() && m_lines[m_next].line.indent >= level) {
            const Entry& e = m_lines[m_next];
            if (e.line.indent != level) {
                e.line.fail("indentation does not match the lines above");
            }
            // Move on before calling value, whose nested container begins at m_next.
            ++m_next;
            if (isItem(e) != array) {
                e.line.fail(array ? "an array holds '- value' lines only" : "a dict holds 'key value' lines only");
            }
            Json item = value(e, level);
            if (array) {
                node.push_back(std::move(item));
            } else if (node.contains(e.words[0].text)) {
                e.line.fail("key '" + e.words[0].text + "' appears twice");
            } else {
                // Json is the ordered variant, so keys are written out in the order of the source.
                node[e.words[0].text] = std::move(item);
            }
        }
        return node;
    }

    void finish() const
    {
        if (m_next < m_lines.size()) {
            m_lines[m_next].line.fail("indentation does not match the lines above");
        }
    }

private:
    struct Entry {
        Line line;
        std::vector<Word> words;
    };

    // The order of the tests decides the type: quoted text is taken first, so "12" in quotes stays
    // a string, and integers come before other numbers, so 12 is stored as an integer.
    static Json scalar(const Line& line, const Word& word)
    {
        const std::string& t = word.text;
        if (word.quoted) {
            return t;
        }
        if (t == "true" || t == "false") {
            return t == "true";
        }
        if (t == "null") {
            return nullptr;
        }
        if (isInteger(t)) {
            return std::stoll(t);
        }
        if (isNumber(t)) {
            return toNumber(line, t);
        }
        if (t[0] == '{' || t[0] == '[') {
            // With exceptions turned off, parse returns a discarded value on bad input, which lets
            // the error name the source line. This is also the way to write an empty {} or [].
            Json parsed = Json::parse(t, nullptr, false);
            if (parsed.is_discarded()) {
                line.fail("'" + t + "' is not valid JSON");
            }
            return parsed;
        }
        return t;
    }

    // Word 0 is the key or the dash. Nothing after it means a nested block, one word is a typed
    // scalar, and several words are joined with single spaces into a string, even if they are all
    // numbers.
    Json value(const Entry& e, int level)
    {
        const std::vector<Word>& words = e.words;
        if (words.size() == 1) {
            return container(level + 1, e.line);
        }
        if (words.size() == 2) {
            return scalar(e.line, words[1]);
        }
        std::string joined;
        for (size_t i = 1; i < words.size(); ++i) {
            joined += (i > 1 ? " " : "") + words[i].text;
        }
        return joined;
    }

    std::vector<Entry> m_lines;
    size_t m_next = 0;
};

std::string fileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts the 5 characters of ".json", so ui/hero.json gives ui/hero. The path must end that way,
// which skeletonOutputs checks before it calls this.
std::string stemOf(const std::string& jsonPath) { return jsonPath.substr(0, jsonPath.size() - 5); }

std::string renderJson(const Source& source)
{
    JsonTreeReader reader(source.json);
    // The first json line's own indentation serves as the minimum, and that line also stands in as
    // owner for errors, as when the tree holds nothing but comments.
    Json root = reader.container(source.json.front().indent, source.json.front());
    reader.finish();
    if (!root.is_object()) {
        source.json.front().fail("the json tree of a skeleton is a dict");
    }
    return root.dump(2) + "\n";
}

// Writes the page name and settings, then the regions in source order. Sizes and positions leave
// out the padding, so the first 40x30 region packed has xy 2, 2 and size 40, 30. orig equals size
// and offset is 0 because nothing is trimmed from the drawn pictures.
std::string renderAtlas(const Source& source, const std::string& pageName)
{
    std::string text = pageName + "\n";
    text += "size: " + std::to_string(source.pageWidth) + ", " + std::to_string(source.pageHeight) + "\n";
    text += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Region& r : source.regions) {
        const std::string w = std::to_string(r.width), h = std::to_string(r.height);
        text += r.name + "\n";
        text += "  rotate: false\n";
        text += "  xy: " + std::to_string(r.x) + ", " + std::to_string(r.y) + "\n";
        text += "  size: " + w + ", " + h + "\n";
        text += "  orig: " + w + ", " + h + "\n";
        text += "  offset: 0, 0\n  index: -1\n";
    }
    return text;
}

// Read position in PNG bytes owned elsewhere; the string must outlive the reader.
struct PngReader {
    const std::string* bytes;
    size_t at = 0;
};

// cairo asks for the PNG piece by piece and expects exactly length bytes, so a request past the
// end is an error and not a short read.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->at + length > reader->bytes->size()) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::copy_n(reader->bytes->data() + reader->at, length, data);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Each region is drawn as a picture of its own size, then placed in the page.
std::string renderPage(const Catalog& catalog, const Source& source, const Output& output)
{
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    // A new cairo image surface starts fully transparent, which is what leaves the padding around
    // the regions clear.
    Surface page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, source.pageWidth, source.pageHeight),
                 cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(page.get()), cairo_destroy);
    for (const Region& r : source.regions) {
        // Build the header that a picture block of this size would have, such as 'picture NAME
        // 40x30', but keep the region's line as its base so that errors still point into the
        // skeleton.
        Line header = r.where;
        header.indent = 0;
        header.text = "picture " + r.name + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
        Output picture{OutputKind::Picture, r.name, Block{header, r.body}, r.width, r.height};
        const std::string png = renderPicture(catalog, picture);
        PngReader reader{&png};
        Surface drawn(cairo_image_surface_create_from_png_stream(readBytes, &reader), cairo_surface_destroy);
        // cairo returns a surface object even when decoding fails, so the status has to be asked
        // for rather than testing for null.
        if (cairo_surface_status(drawn.get()) != CAIRO_STATUS_SUCCESS) {
            r.where.fail("cannot place the region in the page");
        }
        // The offsets are whole pixels, so the picture is copied without resampling. Outside its
        // bounds the source is transparent, so painting the whole page leaves the other regions as
        // they were.
        cairo_set_source_surface(cr.get(), drawn.get(), r.x, r.y);
        cairo_paint(cr.get());
    }
    std::string bytes;
    if (cairo_surface_write_to_png_stream(page.get(), appendBytes, &bytes) != CAIRO_STATUS_SUCCESS) {
        output.block.header.fail("cannot encode the atlas page");
    }
    return bytes;
}

}  // namespace

std::vector<Output> skeletonOutputs(const Block& block, const std::string& jsonPath)
{
    // A bare ".json" is refused too, as the atlas and page would have no name left.
    if (!jsonPath.ends_with(".json") || jsonPath.size() <= 5) {
        block.header.fail("a skeleton is named by its .json path");
    }
    if (tokenize(block.header).size() > 2) {
        block.header.fail("expected: skeleton PATH.json");
    }
    Source source = parse(block);
    const std::string stem = stemOf(jsonPath);
    return {
        {OutputKind::SkeletonJson, jsonPath, block, 0, 0},
        {OutputKind::SkeletonAtlas, stem + ".atlas", block, 0, 0},
        {OutputKind::SkeletonPage, stem + ".png", block, source.pageWidth, source.pageHeight},
    };
}

std::string renderSkeleton(const Catalog& catalog, const Output& output)
{
    Source source = parse(output.block);
    // Take the path from the header, since the atlas and page outputs have other paths of their
    // own. For ui/hero.json the atlas names hero.png without its folder, matching the page that
    // skeletonOutputs lists next to it.
    const std::string jsonPath = tokenize(output.block.header)[1].text;
    switch (output.kind) {
    case OutputKind::SkeletonJson:
        return renderJson(source);
    case OutputKind::SkeletonAtlas:
        return renderAtlas(source, fileName(stemOf(jsonPath)) + ".png");
    case OutputKind::SkeletonPage:
        return renderPage(catalog, source, output);
    default:
        output.block.header.fail("not a skeleton output");
    }
}

}  // namespace assetgen
