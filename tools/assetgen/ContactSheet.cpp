/*
 * Finds the PNG files under a folder tree and draws them as labelled thumbnails, 30 to a page,
 * into numbered sheet files. The outer loop handles one page at a time: it creates the surface,
 * fills the cells row by row, writes the file and frees the surface before the next page starts. A
 * picture that cannot be loaded keeps its cell and gets a note in its label, so one bad file does
 * not end the run.
 */
#include "tools/assetgen/ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

namespace {

constexpr int kColumns = 6;
constexpr int kRows = 5;
// Pixels: a page is 6 * 240 = 1440 wide and 5 * 240 = 1200 high. The 240 rows of a cell are a 4
// pixel top margin, the 200 pixel thumbnail area and the 36 pixel label strip.
constexpr int kCell = 240;
constexpr int kThumb = 200;
constexpr int kLabel = 36;

void checkerboard(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The clip trims the squares that overhang the right and bottom edges; the restore at the end
    // lifts it.
    cairo_clip(cr);
    for (int j = 0; j * 10 < h; ++j) {
        for (int i = 0; i * 10 < w; ++i) {
            double shade = (i + j) % 2 ? 0.55 : 0.68;
            cairo_set_source_rgb(cr, shade, shade, shade);
            cairo_rectangle(cr, x + i * 10, y + j * 10, 10, 10);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

}  // namespace

int writeContactSheets(const std::filesystem::path& assetDir, const std::filesystem::path& outDir)
{
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assetDir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") {
            pictures.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order, so the sort keeps the pages the same from run to
    // run.
    std::sort(pictures.begin(), pictures.end());
    std::filesystem::create_directories(outDir);
    const int perPage = kColumns * kRows;
    int pages = 0;
    for (size_t first = 0; first < pictures.size(); first += perPage) {
        cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kCell, kRows * kCell);
        cairo_t* cr = cairo_create(page);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        for (size_t k = first; k < std::min(pictures.size(), first + perPage); ++k) {
            int slot = static_cast<int>(k - first);
            double cx = (slot % kColumns) * kCell, cy = (slot / kColumns) * kCell;
            std::string name = std::filesystem::relative(pictures[k], assetDir).generic_string();
            cairo_surface_t* image = cairo_image_surface_create_from_png(pictures[k].c_str());
            std::string label = name;
            if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
                int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
                // The tighter side sets the scale, capped at 8: a 400x100 picture gets 0.5 and
                // becomes 200x50, a 16x16 one gets 8 and becomes 128x128.
                double scale = std::min({static_cast<double>(kThumb) / w, static_cast<double>(kThumb) / h, 8.0});
                double dw = w * scale, dh = h * scale;
                double x = cx + (kCell - dw) / 2, y = cy + 4 + (kThumb - dh) / 2;
                checkerboard(cr, x, y, dw, dh);
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, scale, scale);
                cairo_set_source_surface(cr, image, 0, 0);
                // The filter belongs to the source pattern, so it has to follow the call that sets
                // the source. Strong enlargement uses hard pixel edges, so small pictures show
                // their real pixels.
                cairo_pattern_set_filter(cairo_get_source(cr), scale > 2 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
                cairo_paint(cr);
                cairo_restore(cr);
                cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
                cairo_set_line_width(cr, 1);
                cairo_rectangle(cr, x - 0.5, y - 0.5, dw + 1, dh + 1);
                cairo_stroke(cr);
                label += "  " + std::to_string(w) + "x" + std::to_string(h);
            } else {
                label += "  (unreadable)";
            }
            cairo_surface_destroy(image);
            // The label may need two lines: folder, then file and size.
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_set_font_size(cr, 12);
            // The two spaces mark where the size or note begins, so the search for the last slash
            // starts there: "ui/menu/a.png  64x64" splits into "ui/menu/" and "a.png  64x64".
            size_t slash = label.rfind('/', label.find("  "));
            std::string top = slash == std::string::npos ? "" : label.substr(0, slash + 1);
            std::string bottom = slash == std::string::npos ? label : label.substr(slash + 1);
            cairo_move_to(cr, cx + 6, cy + kThumb + kLabel / 2.0);
            cairo_show_text(cr, top.c_str());
            cairo_move_to(cr, cx + 6, cy + kThumb + kLabel / 2.0 + 14);
            cairo_show_text(cr, bottom.c_str());
        }
        cairo_destroy(cr);
        char file[32];
        std::snprintf(file, sizeof file, "sheet-%03d.png", ++pages);
        // The status is kept so that the surface can be freed before the throw.
        cairo_status_t status = cairo_surface_write_to_png(page, (outDir / file).c_str());
        cairo_surface_destroy(page);
        if (status != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error("cannot write " + (outDir / file).string());
        }
    }
    return pages;
}

}  // namespace assetgen
