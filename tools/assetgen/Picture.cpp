/*
 * Turns the text lines of a picture block into the bytes of a PNG. A line has its parameters
 * filled in, is split into words and is dispatched on the first word; shape commands build a cairo
 * path from their numbers, and the words after them give the style it is painted with. A reused
 * piece runs its own lines through the same route under a changed transformation. Post filters are
 * gathered on the way and work on the pixels once drawing is over. Faults go through the source
 * line's fail call, and the code after such a call relies on it not returning.
 */
#include "tools/assetgen/Picture.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace assetgen {

namespace {

// The first colour is the solid colour or the start of a gradient; the second is the gradient's
// end and is not read for a solid paint.
struct Paint {
    enum class Kind { None, Solid, VGrad, HGrad, Radial } kind = Kind::None;
    double a[4] = {0, 0, 0, 1};
    double b[4] = {0, 0, 0, 1};
};

// Both paints start as None, so a shape has to name at least one of them.
struct Style {
    Paint fill;
    Paint stroke;
    double strokeWidth = 1;
    double opacity = 1;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
};

using Params = std::map<std::string, std::string>;

// Draws one picture. The catalog and the cairo context are borrowed and must outlive the object.
class Painter {
public:
    Painter(const Catalog& catalog, cairo_t* cr) : m_catalog(catalog), m_cr(cr) {}

    void run(const std::vector<Line>& lines, const Params& params, int depth, bool topLevel);
    // Filled while the picture's own lines run and applied by renderPicture. The source line is
    // stored with the words so that a later fault can still point to it.
    std::vector<std::pair<Line, std::vector<Word>>> posts;

private:
    void command(const Line& line, const std::vector<Word>& words, int depth, bool topLevel);
    size_t numbers(const Line& line, const std::vector<Word>& words, size_t from, size_t count,
                   std::vector<double>& out);
    Style style(const Line& line, const std::vector<Word>& words, size_t from);
    Paint paint(const Line& line, const std::vector<Word>& words, size_t& i);
    void colour(const Line& line, const std::string& text, double rgba[4]);
    void draw(const Style& style);
    void setSource(const Paint& paint, double x0, double y0, double x1, double y1);
    void use(const Line& line, const std::vector<Word>& words, int depth);

    const Catalog& m_catalog;
    cairo_t* m_cr;
};

// A name runs as far as letters, digits and underscores go, so "$w2" asks for w2, not for w
// followed by a 2. Inserted values are not scanned again, so a '$' inside a value stays as it is.
std::string substitute(const Line& line, const std::string& text, const Params& params)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$') {
            out += text[i];
            continue;
        }
        size_t end = i + 1;
        // isalnum is undefined for negative values, which plain char can hold for non-ASCII bytes;
        // hence the cast.
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
            ++end;
        }
        std::string name = text.substr(i + 1, end - i - 1);
        auto it = params.find(name);
        if (it == params.end()) {
            line.fail("unknown parameter '$" + name + "'");
        }
        out += it->second;
        // The loop's own increment then lands on the first character after the name.
        i = end - 1;
    }
    return out;
}

void Painter::run(const std::vector<Line>& lines, const Params& params, int depth, bool topLevel)
{
    for (const Line& line : lines) {
        // Substitution comes before splitting, so a parameter may stand for a command, a number or
        // part of a word. The same holds for a "use" line inside a piece: its arguments are
        // resolved with the outer piece's values before the inner piece sees them.
        std::vector<Word> words = tokenize(line, substitute(line, line.text, params));
        if (!words.empty()) {
            command(line, words, depth, topLevel);
        }
    }
}

void Painter::colour(const Line& line, const std::string& text, double rgba[4])
{
    if (!m_catalog.colour(text, rgba)) {
        line.fail("unknown colour '" + text + "'");
    }
}

// Reads one paint at words[i] and moves i past it: three words for a gradient, one otherwise. The
// caller goes on from the new i.
Paint Painter::paint(const Line& line, const std::vector<Word>& words, size_t& i)
{
    Paint p;
    if (i >= words.size()) {
        line.fail("missing colour");
    }
    const std::string& first = words[i].text;
    if (first == "vgrad" || first == "hgrad" || first == "radial") {
        if (i + 2 >= words.size()) {
            line.fail(first + " needs two colours");
        }
        p.kind = first == "vgrad" ? Paint::Kind::VGrad : first == "hgrad" ? Paint::Kind::HGrad : Paint::Kind::Radial;
        colour(line, words[i + 1].text, p.a);
        colour(line, words[i + 2].text, p.b);
        i += 3;
    } else {
        p.kind = first == "none" ? Paint::Kind::None : Paint::Kind::Solid;
        colour(line, first, p.a);
        i += 1;
    }
    return p;
}

// Reads the rest of the line as key and value groups in free order; a repeated key replaces the
// earlier one. An unknown word is a fault, which also catches surplus numbers after a shape.
Style Painter::style(const Line& line, const std::vector<Word>& words, size_t from)
{
    Style s;
    size_t i = from;
    while (i < words.size()) {
        const std::string& key = words[i].text;
        ++i;
        if (key == "fill") {
            s.fill = paint(line, words, i);
        } else if (key == "stroke") {
            s.stroke = paint(line, words, i);
            // The width is optional: in "stroke red 3 opacity 0.5" the 3 is the width, while
            // "stroke red opacity 0.5" keeps the default of 1.
            if (i < words.size() && isNumber(words[i].text)) {
                s.strokeWidth = toNumber(line, words[i].text);
                ++i;
            }
        } else if (key == "opacity") {
            if (i >= words.size()) {
                line.fail("opacity needs a value");
            }
            s.opacity = toNumber(line, words[i++].text);
        } else if (key == "cap") {
            if (i >= words.size()) {
                line.fail("cap needs round, butt or square");
            }
            const std::string& v = words[i++].text;
            s.cap = v == "butt" ? CAIRO_LINE_CAP_BUTT : v == "square" ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND;
        } else if (key == "join") {
            if (i >= words.size()) {
                line.fail("join needs round, miter or bevel");
            }
            const std::string& v = words[i++].text;
            s.join = v == "miter" ? CAIRO_LINE_JOIN_MITER : v == "bevel" ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_ROUND;
        } else {
            line.fail("unexpected '" + key + "' (expected fill, stroke, opacity, cap or join)");
        }
    }
    if (s.fill.kind == Paint::Kind::None && s.stroke.kind == Paint::Kind::None) {
        line.fail("nothing to draw: give a fill or a stroke");
    }
    return s;
}

// Appends the numbers to out and returns the index of the word after them, where the style begins:
// for a rect, from 1 and count 4 give 5.
size_t Painter::numbers(const Line& line, const std::vector<Word>& words, size_t from, size_t count,
                        std::vector<double>& out)
{
    if (from + count > words.size()) {
        line.fail("'" + words[0].text + "' needs " + std::to_string(count) + " numbers");
    }
    for (size_t i = 0; i < count; ++i) {
        out.push_back(toNumber(line, words[from + i].text));
    }
    return from + count;
}

// Gradients span the bounding box passed in, so they follow the shape and not the picture.
// Vertical ones run from the top edge to the bottom, horizontal ones from left to right.
void Painter::setSource(const Paint& p, double x0, double y0, double x1, double y1)
{
    cairo_pattern_t* pattern = nullptr;
    switch (p.kind) {
    case Paint::Kind::None:
    case Paint::Kind::Solid:
        cairo_set_source_rgba(m_cr, p.a[0], p.a[1], p.a[2], p.a[3]);
        return;
    case Paint::Kind::VGrad:
        pattern = cairo_pattern_create_linear(0, y0, 0, y1);
        break;
    case Paint::Kind::HGrad:
        pattern = cairo_pattern_create_linear(x0, 0, x1, 0);
        break;
    case Paint::Kind::Radial: {
        double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // The radius is half the longer side: a 100 x 40 box gets 50, so across the short side the
        // shape ends before the second colour is reached.
        pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(x1 - x0, y1 - y0) / 2);
        break;
    }
    }
    cairo_pattern_add_color_stop_rgba(pattern, 0, p.a[0], p.a[1], p.a[2], p.a[3]);
    cairo_pattern_add_color_stop_rgba(pattern, 1, p.b[0], p.b[1], p.b[2], p.b[3]);
    cairo_set_source(m_cr, pattern);
    // The context holds its own reference to the pattern, so the local one can go.
    cairo_pattern_destroy(pattern);
}

// Paints the current path and leaves it empty, so the next shape does not join on to this one.
void Painter::draw(const Style& s)
{
    // A translucent shape is drawn opaque into a group and blended once. Blending fill and stroke
    // one by one would let the fill show through the inner half of the outline.
    bool group = s.opacity < 1;
    if (group) {
        cairo_path_t* path = cairo_copy_path(m_cr);
        cairo_new_path(m_cr);
        cairo_push_group(m_cr);
        // The copy is in user coordinates and the group opens with the same transformation, so the
        // path lands where it was.
        cairo_append_path(m_cr, path);
        cairo_path_destroy(path);
    }
    double x0, y0, x1, y1;
    // These extents leave out the line width; the part of a stroke outside them takes the
    // gradient's end colours.
    cairo_path_extents(m_cr, &x0, &y0, &x1, &y1);
    if (s.fill.kind != Paint::Kind::None) {
        setSource(s.fill, x0, y0, x1, y1);
        // The preserving call keeps the path for the stroke, which comes second so that the
        // outline lies on top of the fill.
        cairo_fill_preserve(m_cr);
    }
    if (s.stroke.kind != Paint::Kind::None) {
        setSource(s.stroke, x0, y0, x1, y1);
        cairo_set_line_width(m_cr, s.strokeWidth);
        cairo_set_line_cap(m_cr, s.cap);
        cairo_set_line_join(m_cr, s.join);
        cairo_stroke_preserve(m_cr);
    }
    cairo_new_path(m_cr);
    if (group) {
        cairo_pop_group_to_source(m_cr);
        cairo_paint_with_alpha(m_cr, s.opacity);
    }
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The corners may not overlap: for 100 x 40 a radius of 30 becomes 20, which makes both ends
    // half circles.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    // Four quarter circles, starting at the top right and going clockwise on the picture; cairo
    // joins the end of one to the start of the next with a straight line.
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Absolute SVG-like path data: M x y, L x y, H x, V y, C x1 y1 x2 y2 x y, Q x1 y1 x y, Z.
size_t pathData(cairo_t* cr, const Line& line, const std::vector<Word>& words, size_t i)
{
    // Reads one coordinate and reports a segment that runs out of words.
    auto num = [&](size_t k) {
        if (k >= words.size()) {
            line.fail("path ends in the middle of a segment");
        }
        return toNumber(line, words[k].text);
    };
    bool any = false;
    while (i < words.size()) {
        const std::string& op = words[i].text;
        if (op == "M") {
            cairo_move_to(cr, num(i + 1), num(i + 2));
            i += 3;
        } else if (op == "L") {
            cairo_line_to(cr, num(i + 1), num(i + 2));
            i += 3;
        } else if (op == "H" || op == "V") {
            // H and V give one coordinate and take the other from the current point, so a segment
            // before them must have set one.
            double x, y;
            if (!cairo_has_current_point(cr)) {
                line.fail(op + " needs a current point");
            }
            cairo_get_current_point(cr, &x, &y);
            if (op == "H") {
                cairo_line_to(cr, num(i + 1), y);
            } else {
                cairo_line_to(cr, x, num(i + 1));
            }
            i += 2;
        } else if (op == "C") {
            cairo_curve_to(cr, num(i + 1), num(i + 2), num(i + 3), num(i + 4), num(i + 5), num(i + 6));
            i += 7;
        } else if (op == "Q") {
            double x0, y0;
            if (!cairo_has_current_point(cr)) {
                line.fail("Q needs a current point");
            }
            cairo_get_current_point(cr, &x0, &y0);
            double qx = num(i + 1), qy = num(i + 2), x = num(i + 3), y = num(i + 4);
            // Cairo has cubic curves only, so the quadratic is raised to one: its control points
            // lie two thirds of the way from each end to the quadratic's control point. With x0 =
            // 0, qx = 30 and x = 60 they are at 20 and 40.
            cairo_curve_to(cr, x0 + 2.0 / 3 * (qx - x0), y0 + 2.0 / 3 * (qy - y0), x + 2.0 / 3 * (qx - x),
                           y + 2.0 / 3 * (qy - y), x, y);
            i += 5;
        } else if (op == "Z") {
            cairo_close_path(cr);
            i += 1;
        } else {
            // A word that is no segment letter starts the style. For "path M 0 0 L 10 0 stroke
            // red" the loop stops at word 7, and that index is returned.
            break;
        }
        any = true;
    }
    if (!any) {
        line.fail("path needs segments (M, L, H, V, C, Q, Z)");
    }
    return i;
}

// The shape branches share one order: read the numbers, build the path, then parse the style from
// the next word and draw. A new shape should keep to it, since draw works on whatever path is
// current.
void Painter::command(const Line& line, const std::vector<Word>& words, int depth, bool topLevel)
{
    const std::string& op = words[0].text;
    std::vector<double> n;
    if (op == "rect") {
        size_t next = numbers(line, words, 1, 4, n);
        cairo_rectangle(m_cr, n[0], n[1], n[2], n[3]);
        draw(style(line, words, next));
    } else if (op == "roundrect") {
        size_t next = numbers(line, words, 1, 5, n);
        roundedRect(m_cr, n[0], n[1], n[2], n[3], n[4]);
        draw(style(line, words, next));
    } else if (op == "circle") {
        size_t next = numbers(line, words, 1, 3, n);
        cairo_new_sub_path(m_cr);
        cairo_arc(m_cr, n[0], n[1], n[2], 0, 2 * std::numbers::pi);
        cairo_close_path(m_cr);
        draw(style(line, words, next));
    } else if (op == "ellipse") {
        size_t next = numbers(line, words, 1, 4, n);
        // A zero scale would give cairo a matrix it cannot invert and put the context into an
        // error state for the rest of the picture.
        if (n[2] <= 0 || n[3] <= 0) {
            line.fail("ellipse radii must be positive");
        }
        // A unit circle is stretched to the two radii. The path keeps its shape when the scale is
        // undone, and undoing it before drawing keeps the outline evenly wide.
        cairo_save(m_cr);
        cairo_translate(m_cr, n[0], n[1]);
        cairo_scale(m_cr, n[2], n[3]);
        cairo_new_sub_path(m_cr);
        cairo_arc(m_cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_close_path(m_cr);
        cairo_restore(m_cr);
        draw(style(line, words, next));
    } else if (op == "arc") {
        // Degrees clockwise from the +x axis, as seen on the picture.
        size_t next = numbers(line, words, 1, 5, n);
        cairo_new_sub_path(m_cr);
        // Cairo draws towards growing angles and adds full turns to an end that lies before the
        // start: 300 to 60 covers 120 degrees through 0. The path stays open, so a stroke has no
        // line between the ends.
        cairo_arc(m_cr, n[0], n[1], n[2], radians(n[3]), radians(n[4]));
        draw(style(line, words, next));
    } else if (op == "line") {
        size_t next = numbers(line, words, 1, 4, n);
        cairo_move_to(m_cr, n[0], n[1]);
        cairo_line_to(m_cr, n[2], n[3]);
        draw(style(line, words, next));
    } else if (op == "polygon" || op == "polyline") {
        size_t i = 1;
        // The points end at the first word that is not a number: "polygon 0 0 10 0 5 8 fill red"
        // yields six numbers, and the style starts at word 7.
        while (i < words.size() && isNumber(words[i].text)) {
            n.push_back(toNumber(line, words[i].text));
            ++i;
        }
        if (n.size() < 4 || n.size() % 2 != 0) {
            line.fail(op + " needs at least two x y pairs");
        }
        cairo_move_to(m_cr, n[0], n[1]);
        for (size_t k = 2; k < n.size(); k += 2) {
            cairo_line_to(m_cr, n[k], n[k + 1]);
        }
        if (op == "polygon") {
            cairo_close_path(m_cr);
        }
        draw(style(line, words, i));
    } else if (op == "star") {
        // star CX CY OUTER INNER POINTS: first point straight up.
        size_t next = numbers(line, words, 1, 5, n);
        // A fraction is cut off, so 5.9 gives 5 points.
        int points = static_cast<int>(n[4]);
        if (points < 2) {
            line.fail("a star needs at least 2 points");
        }
        // Outer and inner corners take turns: 5 points make 10 corners, 36 degrees apart. The
        // start angle of minus a quarter turn is up because y grows downwards. The first line_to
        // has no current point and acts as a move.
        for (int k = 0; k < 2 * points; ++k) {
            double r = k % 2 == 0 ? n[2] : n[3];
            double a = -std::numbers::pi / 2 + k * std::numbers::pi / points;
            cairo_line_to(m_cr, n[0] + r * std::cos(a), n[1] + r * std::sin(a));
        }
        cairo_close_path(m_cr);
        draw(style(line, words, next));
    } else if (op == "path") {
        size_t next = pathData(m_cr, line, words, 1);
        draw(style(line, words, next));
    } else if (op == "text") {
        // text X Y SIZE "TEXT" [bold] [align left|center|right] style: centred on Y vertically.
        size_t i = numbers(line, words, 1, 3, n);
        if (i >= words.size()) {
            line.fail("text needs the text to write");
        }
        std::string text = words[i++].text;
        bool bold = false;
        std::string align = "center";
        // These two options may come in either order but must precede the style, which would
        // reject them.
        while (i < words.size() && (words[i].text == "bold" || words[i].text == "align")) {
            if (words[i].text == "bold") {
                bold = true;
                ++i;
            } else {
                if (i + 1 >= words.size()) {
                    line.fail("align needs left, center or right");
                }
                align = words[i + 1].text;
                i += 2;
            }
        }
        Style s = style(line, words, i);
        cairo_select_font_face(m_cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_cr, n[2]);
        cairo_text_extents_t ext;
        cairo_text_extents(m_cr, text.c_str(), &ext);
        // The extents describe the inked area, so subtracting the bearing puts the ink's edge, not
        // the pen origin, at X. For X = 100, a bearing of 2 and a width of 40, centring gives 78,
        // and the ink covers 80 to 120.
        double x = n[0] - ext.x_bearing;
        if (align == "center") {
            x -= ext.width / 2;
        } else if (align == "right") {
            x -= ext.width;
        } else if (align != "left") {
            line.fail("align needs left, center or right");
        }
        // With Y = 50, a y bearing of -10 and a height of 10 the baseline is at 55 and the ink
        // covers 45 to 55. The ink decides, so texts with and without descenders get different
        // baselines for the same Y.
        cairo_move_to(m_cr, x, n[1] - ext.y_bearing - ext.height / 2);
        // Text becomes a path like the other shapes, so gradients and outlines work on it too.
        cairo_text_path(m_cr, text.c_str());
        draw(s);
    } else if (op == "use") {
        use(line, words, depth);
    } else if (op == "post") {
        // A filter changes the pixels of the finished picture, so it cannot be confined to one
        // piece.
        if (!topLevel) {
            line.fail("post filters belong to the picture, not to a piece");
        }
        posts.emplace_back(line, words);
    } else {
        line.fail("unknown drawing command '" + op + "'");
    }
}

void Painter::use(const Line& line, const std::vector<Word>& words, int depth)
{
    if (words.size() < 2) {
        line.fail("use needs a piece name");
    }
    const Piece* piece = m_catalog.piece(words[1].text);
    if (!piece) {
        line.fail("unknown piece '" + words[1].text + "'");
    }
    // The picture itself runs at depth 0, so 17 nested pieces pass and the next one fails. This
    // ends a piece that uses itself before the stack runs out.
    if (depth > 16) {
        line.fail("pieces nest too deep (a piece uses itself?)");
    }
    // Starts from the piece's defaults, which the name=value words below override. The caller's
    // own parameters are not passed on.
    Params params = piece->defaults;
    double x = 0, y = 0, sx = 1, sy = 1, rotate = 0, opacity = 1;
    bool flipX = false, flipY = false;
    auto num = [&](size_t k) {
        if (k >= words.size()) {
            line.fail("'" + words[k - 1].text + "' needs a value");
        }
        return toNumber(line, words[k].text);
    };
    for (size_t i = 2; i < words.size();) {
        const std::string& key = words[i].text;
        size_t eq = key.find('=');
        // Checked before the keywords, so a word with '=' counts as a parameter. The split is at
        // the first '=', so the value may contain more of them.
        if (eq != std::string::npos) {
            std::string name = key.substr(0, eq);
            if (!piece->defaults.contains(name)) {
                line.fail("piece '" + words[1].text + "' has no parameter '" + name + "'");
            }
            params[name] = key.substr(eq + 1);
            ++i;
        } else if (key == "at") {
            x = num(i + 1);
            y = num(i + 2);
            i += 3;
        } else if (key == "scale") {
            // One number scales both axes; a second one replaces the vertical scale, as in "scale
            // 2 0.5".
            sx = sy = num(i + 1);
            i += 2;
            if (i < words.size() && isNumber(words[i].text)) {
                sy = num(i);
                ++i;
            }
        } else if (key == "rotate") {
            rotate = num(i + 1);
            i += 2;
        } else if (key == "opacity") {
            opacity = num(i + 1);
            i += 2;
        } else if (key == "flip") {
            if (i + 1 >= words.size() || (words[i + 1].text != "x" && words[i + 1].text != "y")) {
                line.fail("flip needs x or y");
            }
            (words[i + 1].text == "x" ? flipX : flipY) = true;
            i += 2;
        } else {
            line.fail("unexpected '" + key + "' in use (expected at, scale, rotate, flip, opacity, name=value)");
        }
    }
    // A point of the piece is scaled and flipped first, then turned, then moved: (10, 0) with
    // scale 2, rotate 90 and at 100 50 becomes (20, 0), (0, 20) and finally (100, 70).
    cairo_save(m_cr);
    cairo_translate(m_cr, x, y);
    cairo_rotate(m_cr, radians(rotate));
    cairo_scale(m_cr, flipX ? -sx : sx, flipY ? -sy : sy);
    // The piece fades as a whole: its shapes are drawn into a group first, so those underneath do
    // not show through the ones above.
    if (opacity < 1) {
        cairo_push_group(m_cr);
    }
    run(piece->block.body, params, depth + 1, false);
    if (opacity < 1) {
        cairo_pop_group_to_source(m_cr);
        cairo_paint_with_alpha(m_cr, opacity);
    }
    cairo_restore(m_cr);
}

// Post filters work on the premultiplied pixels: linear per-channel changes keep them valid.
void applyPost(cairo_surface_t* surface, const Line& line, const std::vector<Word>& words)
{
    if (words.size() < 2) {
        line.fail("post needs a filter: grey, darken F, lighten F, alpha F");
    }
    const std::string& filter = words[1].text;
    // A missing amount counts as 0; grey takes none.
    double amount = words.size() > 2 ? toNumber(line, words[2].text) : 0;
    // Names are settled here, so the last branch of the pixel loop can only mean alpha.
    if (filter != "grey" && filter != "darken" && filter != "lighten" && filter != "alpha") {
        line.fail("unknown filter '" + filter + "'");
    }
    // Cairo must finish pending drawing before the pixels are touched directly, and be told of the
    // change afterwards by the mark_dirty call.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed four times the width, so the row is found by bytes
        // before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            // The format is a 32-bit value in native byte order with alpha on top, so shifts read
            // it correctly on either byte order.
            double a = (p >> 24) & 255, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (filter == "grey") {
                // The weights add up to 1, so grey cannot exceed the largest channel, nor
                // therefore the alpha.
                double l = 0.3 * r + 0.59 * g + 0.11 * b;
                r = g = b = l;
            } else if (filter == "darken") {
                r *= 1 - amount;
                g *= 1 - amount;
                b *= 1 - amount;
            } else if (filter == "lighten") {
                // In premultiplied form white equals the alpha, so the channels move towards a
                // rather than 255: a = 200, r = 100 and amount 0.5 give 150.
                r += (a - r) * amount;
                g += (a - g) * amount;
                b += (a - b) * amount;
            } else {
                a *= amount;
                r *= amount;
                g *= amount;
                b *= amount;
            }
            // The clamp keeps an amount outside 0..1 from spilling into the neighbouring channel
            // when the bytes are packed.
            auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
            row[x] = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Cairo hands over the PNG in chunks, so the bytes are appended to the string passed as closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string renderPicture(const Catalog& catalog, const Output& picture)
{
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    std::vector<Word> header = tokenize(picture.block.header);
    // The first three header words are the keyword, the path and the size; options follow them.
    for (size_t i = 3; i < header.size(); ++i) {
        if (header[i].text == "antialias" && i + 1 < header.size() && header[i + 1].text == "none") {
            // Masks read back by exact colour must keep hard edges.
            cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
            ++i;
        } else {
            picture.block.header.fail("unexpected '" + header[i].text + "' (picture PATH WxH [antialias none])");
        }
    }
    Painter painter(catalog, cr.get());
    painter.run(picture.block.body, {}, 0, true);
    // Filters run in written order after the whole drawing, so even a post line at the top affects
    // shapes listed below it.
    for (const auto& [line, words] : painter.posts) {
        applyPost(surface.get(), line, words);
    }
    // Cairo keeps the first error in the context and ignores later drawing calls, so one check
    // here covers the commands above.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        picture.block.header.fail(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr.get())));
    }
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        picture.block.header.fail("cannot encode the PNG");
    }
    return png;
}

// Must not run while cairo objects are alive, so rendering on other threads has to be over. Cairo
// goes first because its font caches hold fontconfig objects, which FcFini expects to have been
// released.
void releaseDrawingCaches()
{
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace assetgen
