/*
 * Turns atlas text into pages and regions, then fills in texture coordinates for regions whose
 * page has a known size. createFromFile() reads the text and hands it to createFromText(), which
 * runs parse() to its end and only then loadTexturesAndCoordinates(), so malformed text fails
 * before any texture is loaded. The texture hook sits in one process-wide slot behind a mutex, and
 * an atlas works with the copy it takes while being built. Regions point at pages owned by the
 * same atlas.
 */
#include "skeleton/Atlas.h"

#include <mutex>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "skeleton/TextParsing.h"

namespace skel {

namespace {

struct LoaderSlot {
    std::mutex mutex;
    Atlas::TextureLoader loader;
};

LoaderSlot& loaderSlot() {
    // A function-local static is built on the first call, thread-safely, so a hook can be
    // installed even during static initialisation.
    static LoaderSlot slot;
    return slot;
}

bool parseFilter(std::string_view name, AtlasFilter& out) {
    static constexpr std::pair<std::string_view, AtlasFilter> kNames[] = {
        {"Nearest", AtlasFilter::Nearest},
        {"Linear", AtlasFilter::Linear},
        {"MipMap", AtlasFilter::MipMap},
        {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest},
        {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
        {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear},
        {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear},
    };
    // Once trimmed, a name must match in full and in case: "linear" is refused. Without a match
    // out keeps its value.
    name = text::trim(name);
    for (const auto& [text, filter] : kNames) {
        if (text == name) {
            out = filter;
            return true;
        }
    }
    return false;
}

}  // namespace

void Atlas::setTextureLoader(TextureLoader loader) {
    LoaderSlot& slot = loaderSlot();
    std::lock_guard lock(slot.mutex);
    slot.loader = std::move(loader);
}

bool Atlas::hasTextureLoader() {
    LoaderSlot& slot = loaderSlot();
    std::lock_guard lock(slot.mutex);
    return static_cast<bool>(slot.loader);
}

Atlas::~Atlas() = default;

std::unique_ptr<Atlas> Atlas::createFromText(std::string_view text, const std::string& folder,
                                             std::string* error) {
    std::unique_ptr<Atlas> atlas(new Atlas());
    std::string message;
    if (!atlas->parse(text, folder, message)) {
        eng::log("skeleton", "atlas: %s", message.c_str());
        if (error) *error = message;
        return nullptr;
    }
    atlas->loadTexturesAndCoordinates();
    return atlas;
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path, std::string* error) {
    const std::optional<std::string> text = eng::FileUtils::instance().getStringFromFile(path);
    if (!text) {
        const std::string message = "cannot read atlas file \"" + path + "\"";
        eng::log("skeleton", "atlas: %s", message.c_str());
        if (error) *error = message;
        return nullptr;
    }
    // The slash stays in the folder because parse() joins folder and page name directly:
    // "ui/hero.atlas" gives "ui/", and a path without a slash gives an empty folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string message;
    std::unique_ptr<Atlas> atlas = createFromText(*text, folder, &message);
    if (!atlas && error) *error = path + ": " + message;
    return atlas;
}

const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    for (const auto& region : m_regions) {
        if (region->name == name) return region.get();
    }
    return nullptr;
}

// One page per block of lines; blocks are separated by empty lines. The first line of a block names
// the page; "key: value" lines belong to the page until the first line without a colon, which names a
// region; the "key: value" lines after it belong to that region.
bool Atlas::parse(std::string_view text, const std::string& folder, std::string& error) {
    // These two pointers are the parser's state: with no page the next non-empty line names one,
    // and with no region a key line goes to the page. Both point at objects held by unique_ptr, so
    // they stay valid while the vectors grow.
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool regionHasSize = false;
    bool regionHasOrig = false;
    int lineNumber = 0;

    const auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    // Closes the open region, if there is one. It runs at an empty line, at the next region's name
    // and at the end of the text, so a missing size is reported with the line reached by then, not
    // the line naming the region.
    const auto finishRegion = [&]() {
        if (!region) return true;
        if (!regionHasSize) return fail("region \"" + region->name + "\" has no size");
        if (!regionHasOrig) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        region = nullptr;
        return true;
    };

    // The second condition gives empty text one pass, which takes the empty-line branch and yields
    // an atlas without pages.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The last line may lack a newline. Then the rest is consumed whole, since npos + 1 would
        // wrap to 0 and the loop would never advance.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        line = text::trim(line);
        if (line.find('\0') != std::string_view::npos) return fail("NUL byte in the text");

        if (line.empty()) {
            if (!finishRegion()) return false;
            page = nullptr;
            if (text.empty()) break;
            continue;
        }
        // Tested before the colon, so the first line after an empty one names a page even if it
        // reads "size: 64,64".
        if (!page) {
            auto newPage = std::make_unique<AtlasPage>();
            newPage->name = std::string(line);
            newPage->path = folder + newPage->name;
            page = newPage.get();
            m_pages.push_back(std::move(newPage));
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (!finishRegion()) return false;
            auto newRegion = std::make_unique<AtlasRegion>();
            newRegion->name = std::string(line);
            newRegion->page = page;
            region = newRegion.get();
            regionHasSize = regionHasOrig = false;
            m_regions.push_back(std::move(newRegion));
            continue;
        }
        const std::string_view key = text::trim(line.substr(0, colon));
        const std::string_view value = text::trim(line.substr(colon + 1));
        if (value.empty()) return fail("\"" + std::string(key) + "\" has no value");
        float numbers[4] = {};

        if (!region) {
            if (key == "size") {
                int w = 0, h = 0;
                const size_t comma = value.find(',');
                if (comma == std::string_view::npos || !text::parseInt(value.substr(0, comma), w) ||
                    !text::parseInt(value.substr(comma + 1), h) || w < 0 || h < 0) {
                    return fail("bad page size");
                }
                page->width = w;
                page->height = h;
            } else if (key == "format") {
                page->format = std::string(value);
            } else if (key == "filter") {
                const size_t comma = value.find(',');
                if (comma == std::string_view::npos ||
                    !parseFilter(value.substr(0, comma), page->minFilter) ||
                    !parseFilter(value.substr(comma + 1), page->magFilter)) {
                    return fail("bad filter");
                }
            } else if (key == "repeat") {
                if (value != "none" && value != "x" && value != "y" && value != "xy")
                    return fail("bad repeat");
                // "none" holds neither letter and "xy" both, so two searches cover the four values
                // accepted above.
                page->uWrap =
                    value.find('x') != std::string_view::npos ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
                page->vWrap =
                    value.find('y') != std::string_view::npos ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
            }
            // Other page keys (pma, scale, ...) carry nothing this runtime uses.
            continue;
        }

        if (key == "rotate") {
            if (value == "true" || value == "90") {
                region->rotate = true;
            } else if (value == "false" || value == "0") {
                region->rotate = false;
            } else {
                return fail("bad rotate value");
            }
        } else if (key == "xy") {
            if (!text::parseFloats(value, numbers, 2) || numbers[0] < 0 || numbers[1] < 0)
                return fail("bad xy");
            region->x = numbers[0];
            region->y = numbers[1];
        } else if (key == "size") {
            if (!text::parseFloats(value, numbers, 2) || numbers[0] < 0 || numbers[1] < 0)
                return fail("bad size");
            region->width = numbers[0];
            region->height = numbers[1];
            regionHasSize = true;
        } else if (key == "orig") {
            if (!text::parseFloats(value, numbers, 2) || numbers[0] < 0 || numbers[1] < 0)
                return fail("bad orig");
            region->originalWidth = numbers[0];
            region->originalHeight = numbers[1];
            regionHasOrig = true;
        } else if (key == "offset") {
            if (!text::parseFloats(value, numbers, 2)) return fail("bad offset");
            region->offsetX = numbers[0];
            region->offsetY = numbers[1];
        } else if (key == "index") {
            if (!text::parseInt(value, region->index)) return fail("bad index");
        } else if (key == "split" || key == "pad") {
            // Nine-patch data: checked, not used.
            if (!text::parseFloats(value, numbers, 4)) return fail("bad " + std::string(key));
        }
    }
    // The text may end without an empty line, leaving the last region still open.
    return finishRegion();
}

void Atlas::loadTexturesAndCoordinates() {
    TextureLoader loader;
    {
        LoaderSlot& slot = loaderSlot();
        std::lock_guard lock(slot.mutex);
        // The copy is called after the lock is released, so slow loading does not hold up other
        // threads and a hook may itself call setTextureLoader() without deadlock.
        loader = slot.loader;
    }
    // Has to come before the coordinates, because the hook may replace the page size they are
    // divided by.
    if (loader) {
        for (auto& page : m_pages) loader(*page);
    }
    for (auto& region : m_regions) {
        const AtlasPage& page = *region->page;
        // A page of unknown size leaves its regions' coordinates at 0 instead of dividing by zero.
        if (page.width <= 0 || page.height <= 0) continue;
        // A rotated picture occupies a rectangle with its sides swapped. A 64 x 32 picture rotated
        // at (128, 0) in a 256 x 128 page covers 32 x 64 pixels, so u = 0.5, v = 0, u2 = 160 / 256
        // = 0.625 and v2 = 64 / 128 = 0.5.
        const float w = region->rotate ? region->height : region->width;
        const float h = region->rotate ? region->width : region->height;
        region->u = region->x / static_cast<float>(page.width);
        region->v = region->y / static_cast<float>(page.height);
        region->u2 = (region->x + w) / static_cast<float>(page.width);
        region->v2 = (region->y + h) / static_cast<float>(page.height);
    }
}

}  // namespace skel
