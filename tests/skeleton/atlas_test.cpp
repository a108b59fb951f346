// The atlas text reader, the page texture hook and the named-texture registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "SkeletonFixture.h"
#include "engine/base/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "skeleton/Atlas.h"
#include "engine/render/TextureCache.h"
#include "skeleton/NamedTextureRegistry.h"
#include "skeleton/SkeletonTextureLoader.h"

namespace {

// The text written for a replaced slot picture, line by line as the game writes it.
std::string slotPictureAtlas(const std::string& textureFile, float w, float h) {
    char size[96], orig[96];
    // %f writes six decimals, so a width of 128 reaches the parser as 128.000000; size and orig
    // must therefore accept decimal numbers.
    std::snprintf(size, sizeof size, "  size: %f, %f\n", static_cast<double>(w), static_cast<double>(h));
    std::snprintf(orig, sizeof orig, "  orig: %f, %f\n", static_cast<double>(w), static_cast<double>(h));
    // The page block has no size line of its own, so the page size has to come from the texture
    // hook. The indented size and orig carry the same numbers, which makes the region an untrimmed
    // picture starting at 0, 0.
    return "\n" + textureFile +
           "\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\nzqattachment\n"
           "  rotate: false\n  xy: 0, 0\n" +
           size + orig + "  offset: 0, 0\n  index: -1\n";
}

// Installs a hook that hands every page the same texture object with a given pixel size.
class HookScope {
public:
    // The lambda keeps a bare pointer, so the caller must hold the texture for as long as the hook
    // is installed. The pixel size is passed separately because the textures used here are created
    // without any pixels.
    HookScope(eng::Ref* texture, int w, int h) {
        skel::Atlas::setTextureLoader([texture, w, h](skel::AtlasPage& page) {
            page.texture = texture;
            page.width = w;
            page.height = h;
        });
    }
    // The loader is static and shared by every atlas. Left installed, it would go on handing this
    // test's texture pointer to atlases made by later tests.
    ~HookScope() { skel::Atlas::setTextureLoader({}); }
};

}  // namespace

TEST(AtlasTest, SlotPictureTextParsesToOneFullRegionWhateverTheTextureSize) {
    struct Case {
        float w, h;
    };
    // Each pair serves both as the page size from the hook and as the region size in the text, so
    // the region always fills its page: 128 / 128 and 64 / 64 give u2 = v2 = 1.
    for (const Case c : {Case{128, 64}, Case{256, 256}, Case{1, 1}, Case{4096, 2048}, Case{100, 50}}) {
        // adopt takes over the reference the new object is born with, so the count starts at 1 and
        // the checks below can tell the page's reference apart.
        eng::RefPtr<eng::Texture2D> texture = eng::RefPtr<eng::Texture2D>::adopt(new eng::Texture2D());
        std::unique_ptr<skel::Atlas> atlas;
        {
            // The hook is needed just while the text is parsed. The block removes it before the
            // checks, and the page goes on holding its texture without it.
            HookScope hook(texture.get(), static_cast<int>(c.w), static_cast<int>(c.h));
            atlas = skel::Atlas::createFromText(slotPictureAtlas("_slotTextureKey_", c.w, c.h), "");
        }
        ASSERT_TRUE(atlas) << c.w;
        ASSERT_EQ(atlas->getPages().size(), 1u);
        const skel::AtlasPage& page = *atlas->getPages()[0];
        EXPECT_EQ(page.name, "_slotTextureKey_");
        EXPECT_EQ(page.path, "_slotTextureKey_");  // no folder in front
        EXPECT_EQ(page.format, "RGBA8888");
        EXPECT_EQ(page.minFilter, skel::AtlasFilter::Nearest);
        // "repeat: none" in the text stands for clamping at the page's edge.
        EXPECT_EQ(page.uWrap, skel::AtlasWrap::ClampToEdge);
        EXPECT_EQ(page.texture.get(), texture.get());
        EXPECT_EQ(texture->getReferenceCount(), 2u);  // the page holds it

        ASSERT_EQ(atlas->getRegions().size(), 1u);
        const skel::AtlasRegion* region = atlas->findRegion("zqattachment");
        ASSERT_TRUE(region);
        EXPECT_FALSE(region->rotate);
        EXPECT_EQ(region->index, -1);
        EXPECT_FLOAT_EQ(region->width, c.w);
        EXPECT_FLOAT_EQ(region->height, c.h);
        EXPECT_FLOAT_EQ(region->originalWidth, c.w);
        EXPECT_FLOAT_EQ(region->u, 0);
        EXPECT_FLOAT_EQ(region->v, 0);
        EXPECT_FLOAT_EQ(region->u2, 1);
        EXPECT_FLOAT_EQ(region->v2, 1);
        // Destroying the atlas must give back the page's reference; a count still at 2 would mean
        // the texture leaks.
        atlas.reset();
        EXPECT_EQ(texture->getReferenceCount(), 1u);  // released with the atlas
    }
}

TEST(AtlasTest, FileAtlasPagesSitNextToTheFile) {
    eng::FileUtils::instance().setAssetRoot(HOSPITAL_TEST_DATA);
    std::string error;
    auto atlas = skel::Atlas::createFromFile("skeleton/two_bones.atlas", &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->getPages().size(), 1u);
    // The folder of the atlas file is put in front of the page name found inside it.
    EXPECT_EQ(atlas->getPages()[0]->path, "skeleton/two_bones.png");
    EXPECT_EQ(atlas->getPages()[0]->width, 64);  // from the size line: no hook installed
    // The rotated region occupies 8 x 16 pixels of the page.
    const skel::AtlasRegion* hand = atlas->findRegion("hand");
    ASSERT_TRUE(hand);
    EXPECT_TRUE(hand->rotate);
    // The region starts at x 32 on the 64 wide page, so u = 32 / 64 = 0.5. Being stored turned, it
    // takes 8 pixels across, not 16, which gives u2 = 40 / 64 = 0.625.
    EXPECT_FLOAT_EQ(hand->u, 0.5f);
    EXPECT_FLOAT_EQ(hand->u2, 0.625f);
    EXPECT_FLOAT_EQ(hand->v2, 0.5f);

    // A file that can't be read gives null, and the message names the file.
    EXPECT_EQ(skel::Atlas::createFromFile("skeleton/missing.atlas", &error), nullptr);
    EXPECT_NE(error.find("missing.atlas"), std::string::npos);
    // A path that climbs out of the asset root gives no atlas either.
    EXPECT_EQ(skel::Atlas::createFromFile("../../etc/passwd", &error), nullptr);
}

TEST(AtlasTest, PageBlocksLineEndingsAndOptionalLines) {
    // First line is a page at once, CRLF endings, two pages, the last line without a newline.
    const std::string text =
        "a.png\r\nsize: 10,20\r\none\r\n  xy: 1, 2\r\n  size: 3, 4\r\n  split: 0, 0, 1, 1\r\n"
        "\r\nb.png\r\nfilter: MipMapLinearLinear, Linear\r\nrepeat: xy\r\ntwo\r\n  size: 5,6\r\n  "
        "orig: 7, 8\r\n  offset: 1, 1";
    std::string error;
    // The folder is joined to the page names as it stands, so it has to bring its own trailing
    // slash.
    auto atlas = skel::Atlas::createFromText(text, "pics/", &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->getPages().size(), 2u);
    EXPECT_EQ(atlas->getPages()[1]->path, "pics/b.png");
    EXPECT_EQ(atlas->getPages()[1]->minFilter, skel::AtlasFilter::MipMapLinearLinear);
    EXPECT_EQ(atlas->getPages()[1]->vWrap, skel::AtlasWrap::Repeat);
    const skel::AtlasRegion* one = atlas->findRegion("one");
    const skel::AtlasRegion* two = atlas->findRegion("two");
    ASSERT_TRUE(one && two);
    // The blank line before b.png ends the first page; "one" was read before it and so belongs to
    // a.png.
    EXPECT_EQ(one->page, atlas->getPages()[0].get());
    EXPECT_FLOAT_EQ(one->originalWidth, 3);  // orig defaults to size
    // The region's y of 2 on a page 20 high gives v = 2 / 20 = 0.1.
    EXPECT_FLOAT_EQ(one->v, 0.1f);
    EXPECT_FLOAT_EQ(two->originalHeight, 8);
    EXPECT_FLOAT_EQ(two->offsetX, 1);
    EXPECT_EQ(atlas->findRegion("three"), nullptr);

    // Empty text is valid input: it gives an atlas without pages, whereas malformed text gives
    // null.
    auto empty = skel::Atlas::createFromText("", "");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->getPages().empty());
}

TEST(AtlasTest, MalformedTextGivesAnErrorAndNoAtlas) {
    // Each text has a single fault in an otherwise plain page or region block, so a case that
    // starts to parse points at the one check that no longer works.
    const char* const cases[] = {
        "p.png\nr\n  xy: 0, 0\n",       // region without size
        "p.png\nr\n  size: 1\n",        // one number
        "p.png\nr\n  size: 1, 2, 3\n",  // three numbers
        "p.png\nr\n  size: 1x, 2\n",    // not a number
        "p.png\nr\n  size: -4, 2\n",    // negative
        "p.png\nr\n  size: 1e50, 2\n",  // out of range
        "p.png\nr\n  size: 1, 2\n  rotate: sideways\n",
        "p.png\nr\n  size: 1, 2\n  index: 1.5\n",
        "p.png\nr\n  size: 1, 2\n  xy:\n",  // no value
        "p.png\nfilter: Blurry, Linear\n",
        "p.png\nrepeat: sometimes\n",
        "p.png\nsize: 64\n",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_EQ(skel::Atlas::createFromText(text, "", &error), nullptr) << text;
        // The message has to speak of a line, but which line it names is not pinned down here.
        EXPECT_NE(error.find("line"), std::string::npos) << text;
    }
}

TEST(NamedTextureRegistryTest, AddKeepsTheFirstTextureAndHoldsNoReference) {
    skel::NamedTextureRegistry& registry = skel::NamedTextureRegistry::instance();
    // The registry is one instance shared by the tests in this program, so it is emptied first to
    // drop names another test may have left.
    registry.clear();
    auto first = eng::RefPtr<eng::Texture2D>::adopt(new eng::Texture2D());
    auto second = eng::RefPtr<eng::Texture2D>::adopt(new eng::Texture2D());
    EXPECT_TRUE(registry.add("key", first.get()));
    // A taken name is refused and keeps its first texture; it has to be removed before another can
    // use it. A null texture is refused too.
    EXPECT_FALSE(registry.add("key", second.get()));
    EXPECT_FALSE(registry.add("other", nullptr));
    EXPECT_EQ(registry.get("key"), first.get());
    // The count stays at 1: being registered does not keep a texture alive. retain below does,
    // adding a reference that its RefPtr gives back at the end of the block.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    {
        eng::RefPtr<eng::Texture2D> held = registry.retain("key");
        EXPECT_EQ(first->getReferenceCount(), 2u);
    }
    EXPECT_EQ(registry.retain("none").get(), nullptr);
    registry.remove("key");
    EXPECT_EQ(registry.get("key"), nullptr);
    registry.add("a", first.get());
    registry.add("b", second.get());
    registry.clear();
    EXPECT_EQ(registry.size(), 0u);
}

TEST(NamedTextureRegistryTest, WorkerThreadReadsWhileTheGameThreadWrites) {
    skel::NamedTextureRegistry& registry = skel::NamedTextureRegistry::instance();
    registry.clear();
    auto texture = eng::RefPtr<eng::Texture2D>::adopt(new eng::Texture2D());
    // The worker uses retain rather than get, because between a plain lookup and taking a
    // reference the game thread could remove the name.
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            eng::RefPtr<eng::Texture2D> found = registry.retain("_slotTextureKey_");
            // Null is a normal result here, as the name is absent for part of each round of the
            // loop below. When something is found, it can only be the one texture registered.
            if (found) {
                EXPECT_EQ(found.get(), texture.get());
            }
        }
    });
    for (int i = 0; i < 2000; ++i) {
        registry.add("_slotTextureKey_", texture.get());
        registry.remove("_slotTextureKey_");
    }
    // The count is read after the join, since a reference still held by the worker would make it
    // 2. Back at 1, it shows that each retain was matched by a release.
    worker.join();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
}

TEST(AtlasTest, WorkerBuildsDataThroughTheEngineLoaderWithoutMakingTextures) {
    // The game thread installs the loader and registers a texture; a worker builds an atlas whose
    // page names it and one whose page is nowhere: the first gets the texture, the second none (the
    // worker must not load pictures).
    skel::Atlas::setTextureLoader({});
    skel::installEngineTextureLoader();
    auto texture = eng::RefPtr<eng::Texture2D>::adopt(new eng::Texture2D());
    skel::NamedTextureRegistry::instance().add("worker/page.png", texture.get());
    std::unique_ptr<skel::Atlas> found, missing;
    std::unique_ptr<skel::SkeletonData> data;
    std::thread worker([&] {
        found = skel::Atlas::createFromText(slotPictureAtlas("worker/page.png", 16, 8), "");
        missing = skel::Atlas::createFromText(slotPictureAtlas("worker/nowhere.png", 16, 8), "");
        auto atlas = skel::Atlas::createFromText(skeltest::readFixture("two_bones.atlas"), "");
        if (atlas) {
            skel::AtlasAttachmentLoader loader(*atlas);
            data = skel::SkeletonJson::readSkeletonData(skeltest::readFixture("two_bones.json"), loader);
        }
    });
    // The join also makes the worker's writes to found, missing and data visible to this thread.
    worker.join();
    // The registry entry and the loader are undone before the assertions: a failed ASSERT_TRUE
    // leaves the test at once and would carry both over into later tests.
    skel::NamedTextureRegistry::instance().remove("worker/page.png");
    skel::Atlas::setTextureLoader({});
    ASSERT_TRUE(found && missing && data);
    EXPECT_EQ(found->getPages()[0]->texture.get(), texture.get());
    // One reference is the test's own and one the page's; removing the name from the registry
    // released nothing.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    EXPECT_EQ(missing->getPages()[0]->texture.get(), nullptr);
    // An empty cache shows that the page found nowhere did not make the worker load a picture.
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureCount(), 0u);
    found.reset();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    eng::TextureCache::destroyInstance();
}
