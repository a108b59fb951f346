#pragma once
// Texture atlas: pages (one picture each) and named regions inside them, read from the atlas text
// format described in docs/skeleton-format.md.
//
// Pure data, no GL: a page's texture comes from a process-wide loader hook that the engine side installs
// (see SkeletonTextureLoader.h). The hook runs on whatever thread builds the atlas (the preloader builds
// atlases on its worker), so it must be thread-safe. Without a hook, pages have no texture.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"

namespace skel {

enum class AtlasFilter {
    Nearest,
    Linear,
    MipMap,
    MipMapNearestNearest,
    MipMapLinearNearest,
    MipMapNearestLinear,
    MipMapLinearLinear
};
enum class AtlasWrap { ClampToEdge, Repeat };

struct AtlasPage {
    std::string name;  // the page line as written
    std::string path;  // folder of the atlas file + name ("" folder for atlases built from text)
    std::string format = "RGBA8888";
    AtlasFilter minFilter = AtlasFilter::Linear;
    AtlasFilter magFilter = AtlasFilter::Linear;
    AtlasWrap uWrap = AtlasWrap::ClampToEdge;
    AtlasWrap vWrap = AtlasWrap::ClampToEdge;
    // Pixel size: the texture's when the hook gave one, else the page's "size" line, else 0 x 0.
    int width = 0;
    int height = 0;
    // The engine texture, retained; released with the atlas.
    eng::RefPtr<eng::Ref> texture;
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    // Rectangle in the page, pixels, y down from the page's top. For a rotated region this is the
    // rectangle the picture occupies in the page (height x width of the picture).
    float x = 0, y = 0;
    // Size of the packed picture, unrotated.
    float width = 0, height = 0;
    // Size before whitespace was stripped, and where the packed picture's lower-left corner sits in it.
    float originalWidth = 0, originalHeight = 0;
    float offsetX = 0, offsetY = 0;
    int index = -1;
    // Stored in the page turned 90 degrees clockwise.
    bool rotate = false;
    // Texture coordinates of the occupied rectangle (v grows downwards, 0 at the page's top).
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

class Atlas {
public:
    // Fills page.texture (retained), page.width and page.height. May leave texture empty (missing
    // picture); the atlas is still usable for geometry.
    using TextureLoader = std::function<void(AtlasPage& page)>;

    // Installs the hook for every atlas built afterwards (any thread may build). Empty uninstalls.
    static void setTextureLoader(TextureLoader loader);
    static bool hasTextureLoader();

    // Parses atlas text; page paths are folder + page name (folder used as given, "" for none).
    // Null and an error text for malformed input.
    static std::unique_ptr<Atlas> createFromText(std::string_view text, const std::string& folder,
                                                 std::string* error = nullptr);
    // Reads the file through eng::FileUtils; pages are looked up next to it.
    static std::unique_ptr<Atlas> createFromFile(const std::string& path, std::string* error = nullptr);

    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;
    ~Atlas();

    // The first region of that name, or null.
    const AtlasRegion* findRegion(std::string_view name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return m_pages; }
    const std::vector<std::unique_ptr<AtlasRegion>>& getRegions() const { return m_regions; }

private:
    Atlas() = default;
    bool parse(std::string_view text, const std::string& folder, std::string& error);
    void loadTexturesAndCoordinates();

    std::vector<std::unique_ptr<AtlasPage>> m_pages;
    std::vector<std::unique_ptr<AtlasRegion>> m_regions;
};

}  // namespace skel
