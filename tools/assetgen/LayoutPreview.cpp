/*
 * Draws a property list layout into one PNG. The XML is read into dictionaries of nodes, and the
 * children are then passed over twice: once to measure how large the canvas must be, once to draw
 * them in index order. Positions are in layout points with y up; one transformation, set before
 * the first shape, maps them to canvas pixels. The root picture goes first, the children above it
 * and the rectangle outlines last. The dictionaries hold handles into the XML document, so it has
 * to stay alive until drawing ends.
 */
#include "tools/assetgen/LayoutPreview.h"

#include <cairo.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

using Dict = std::map<std::string, pugi::xml_node>;  // key -> value node

// A property list dictionary is a flat run of key elements, each followed by its value element, so
// the value is the key's next sibling. A repeated key keeps its last value.
Dict readDict(pugi::xml_node dict)
{
    Dict out;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        out[key.text().get()] = key.next_sibling();
    }
    return out;
}

// The keys of a dictionary in document order.
std::vector<std::pair<std::string, pugi::xml_node>> orderedDict(pugi::xml_node dict)
{
    // A vector rather than a map, because the document position serves as the default drawing
    // index; repeated keys stay as separate entries.
    std::vector<std::pair<std::string, pugi::xml_node>> out;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        out.emplace_back(key.text().get(), key.next_sibling());
    }
    return out;
}

// Reads text such as "{12.5,-3}". A missing key leaves a and b untouched, so callers fill in their
// defaults first and often ignore the result.
bool pair(const Dict& d, const char* key, double& a, double& b)
{
    auto it = d.find(key);
    return it != d.end() && std::sscanf(it->second.text().get(), "{%lf,%lf}", &a, &b) == 2;
}

// The fallback serves both a missing key and a value without text.
double number(const Dict& d, const char* key, double fallback)
{
    auto it = d.find(key);
    return it == d.end() ? fallback : it->second.text().as_double(fallback);
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface loadPng(const std::filesystem::path& path)
{
    Surface s(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    // On failure cairo returns an error surface, not a null pointer; turning it into null lets
    // callers test the pointer.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        s.reset();
    }
    return s;
}

struct Child {
    int index = 0;
    size_t order = 0;
    std::string key;
    Dict attributes;
};

}  // namespace

void writeLayoutPreview(const std::filesystem::path& assetDir, const std::string& layout,
                        const std::filesystem::path& out, double scale)
{
    pugi::xml_document doc;
    if (!doc.load_file((assetDir / layout).c_str())) {
        throw std::runtime_error(layout + ": not a property list");
    }
    pugi::xml_node rootNode = doc.child("plist").child("dict");
    Dict root = readDict(rootNode);
    Surface rootPicture(nullptr, cairo_surface_destroy);
    if (root.contains("filename")) {
        rootPicture = loadPng(assetDir / root["filename"].text().get());
    }
    double width = 1024, height = 768;
    if (!pair(root, "contentSize", width, height) && rootPicture) {
        width = cairo_image_surface_get_width(rootPicture.get());
        height = cairo_image_surface_get_height(rootPicture.get());
    }
    std::vector<Child> children;
    if (root.contains("subSprite")) {
        auto entries = orderedDict(root["subSprite"]);
        for (size_t i = 0; i < entries.size(); ++i) {
            // The document position goes in first and an "index" attribute replaces it. With
            // indexes missing, 5, missing, the children get 0, 5 and 2, so the third is drawn
            // before the second.
            Child c{static_cast<int>(i), i, entries[i].first, readDict(entries[i].second)};
            c.index = static_cast<int>(number(c.attributes, "index", static_cast<double>(i)));
            children.push_back(std::move(c));
        }
    }
    // Higher indexes are drawn later and so lie on top; equal ones keep document order.
    std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.index < b.index; });
    // The canvas holds the content box and every child (some layouts place theirs below the origin).
    double left = 0, bottom = 0, right = width, top = height;
    for (const Child& c : children) {
        // A child without a loadable picture counts as 2 x 2 points, the same size the drawing
        // pass gives it.
        double x = 0, y = 0, ax = 0.5, ay = 0.5, w = 2, h = 2;
        pair(c.attributes, "position", x, y);
        pair(c.attributes, "anchorPoint", ax, ay);
        double s = number(c.attributes, "scale", 1);
        if (c.attributes.contains("filename")) {
            if (Surface p = loadPng(assetDir / c.attributes.at("filename").text().get())) {
                w = cairo_image_surface_get_width(p.get());
                h = cairo_image_surface_get_height(p.get());
            }
        }
        // The anchor is the fraction of the picture that sits on the position. With x = 100, ax =
        // 0.25, w = 40 and s = 2 the box runs from 80 to 160.
        double lo[2] = {x - ax * w * s, y - ay * h * s}, hi[2] = {x + (1 - ax) * w * s, y + (1 - ay) * h * s};
        if (number(c.attributes, "rotation", 0) != 0) {
            double reach = std::hypot(w, h) * s;  // enough for any turn about the anchor
            lo[0] = x - reach, lo[1] = y - reach, hi[0] = x + reach, hi[1] = y + reach;
        }
        left = std::min(left, lo[0]);
        bottom = std::min(bottom, lo[1]);
        right = std::max(right, hi[0]);
        top = std::max(top, hi[1]);
    }
    int pixelsW = std::max(1, static_cast<int>(std::lround((right - left) * scale)));
    int pixelsH = std::max(1, static_cast<int>(std::lround((top - bottom) * scale)));
    // Checked before the surface is created, so an extreme position or scale ends in a clear
    // message instead of a huge allocation.
    if (pixelsW > 8192 || pixelsH > 8192) {
        throw std::runtime_error(layout + ": the preview would be larger than 8192 pixels; give a smaller --scale");
    }
    Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsW, pixelsH), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> owner(cairo_create(canvas.get()), cairo_destroy);
    cairo_t* cr = owner.get();
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.24);
    cairo_paint(cr);
    // Layout points, y up, to canvas pixels.
    cairo_scale(cr, scale, scale);
    // Cairo applies the transformation set last first: y is flipped, the result is shifted, then
    // scaled. With top = 768 and scale 0.5, y = 768 lands on pixel row 0 and y = 0 on row 384.
    cairo_translate(cr, -left, top);
    cairo_scale(cr, 1, -1);
    // The content box, lighter, so the layout's own frame shows.
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.36);
    cairo_fill(cr);
    // Draws a picture with its lower left corner at the current origin. Under the second flip the
    // rows from -h to 0 land on 0 to h of the y-up space, so the picture stands upright.
    auto drawPicture = [&](cairo_surface_t* picture, double alpha) {
        double w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
        cairo_save(cr);
        cairo_scale(cr, 1, -1);  // pictures are stored top row first
        cairo_set_source_surface(cr, picture, 0, -h);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        return std::pair{w, h};
    };
    if (rootPicture) {
        drawPicture(rootPicture.get(), 1);
    }
    for (const Child& c : children) {
        double x = 0, y = 0, ax = 0.5, ay = 0.5;
        pair(c.attributes, "position", x, y);
        pair(c.attributes, "anchorPoint", ax, ay);
        bool newAnchor = pair(c.attributes, "newAnchorPoint", ax, ay);
        double s = number(c.attributes, "scale", 1);
        double rotation = number(c.attributes, "rotation", 0);
        // Property list booleans are empty elements, so the value is the element's name, not its
        // text.
        bool hidden = c.attributes.contains("visible") && std::string(c.attributes.at("visible").name()) == "false";
        Surface picture(nullptr, cairo_surface_destroy);
        if (c.attributes.contains("filename")) {
            picture = loadPng(assetDir / c.attributes.at("filename").text().get());
        }
        double w = picture ? cairo_image_surface_get_width(picture.get()) : 2;
        double h = picture ? cairo_image_surface_get_height(picture.get()) : 2;
        // With x = 100, w = 40 and ax = 0 the position becomes 80, and the anchor shift below adds
        // nothing: the left edge is at 80, just where a centred anchor would put it at scale 1.
        if (newAnchor) {
            // the position was written for a centred anchor
            x -= (0.5 - ax) * w;
            y -= (0.5 - ay) * h;
        }
        cairo_save(cr);
        // Read these calls from the last to the first for their effect on the picture: the anchor
        // point moves to the origin, the picture is scaled and turned about it, and then it is
        // carried to its position.
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -rotation * std::numbers::pi / 180);  // the game's rotation is clockwise
        cairo_scale(cr, s, s);
        cairo_translate(cr, -ax * w, -ay * h);
        if (picture) {
            drawPicture(picture.get(), hidden ? 0.35 : 1);
        } else if (c.attributes.contains("filename")) {
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_set_line_width(cr, 4 / scale);
            cairo_move_to(cr, -20, -20);
            cairo_line_to(cr, 20, 20);
            cairo_move_to(cr, -20, 20);
            cairo_line_to(cr, 20, -20);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    if (root.contains("rects")) {
        for (const auto& [key, node] : orderedDict(root["rects"])) {
            Dict r = readDict(node);
            double x = 0, y = 0, w = 0, h = 0;
            // An entry lacking a readable position or size is skipped.
            if (pair(r, "position", x, y) && pair(r, "size", w, h)) {
                cairo_rectangle(cr, x, y, w, h);
                cairo_set_source_rgba(cr, 1, 0.2, 0.2, 0.9);
                cairo_set_line_width(cr, 3 / scale);
                cairo_stroke(cr);
            }
        }
    }
    // The folder of the output path has to exist already; nothing here creates it.
    if (cairo_surface_write_to_png(canvas.get(), out.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + out.string());
    }
}

}  // namespace assetgen
