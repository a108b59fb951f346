// Every layout document the asset generator makes (a property list with "subSprite" or "rects") is
// read by the layout reader, and every picture it names exists and decodes, so no scene can ship a
// layout that fails or names a missing picture. Fixtures meant to be refused live in a "bad" folder
// (test/layout/bad/, test/menu/bad/) and are left out: their own tests check that they are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/PropertyList.h"
#include "engine/base/Value.h"
#include "engine/render/Image.h"
#include "src/toolkit/layout/ZQPListDocument.h"

namespace {

namespace fs = std::filesystem;

TEST(LayoutAssets, EveryGeneratedLayoutReadsAndNamesPicturesThatDecode) {
    const fs::path root = HOSPITAL_ASSET_ROOT;
    eng::FileUtils::instance().setAssetRoot(root.string());
    std::set<std::string> checkedPictures;
    std::vector<std::string> layouts;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".plist") continue;
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (name.rfind("test/", 0) == 0 && name.find("/bad/") != std::string::npos) continue;
        std::optional<eng::Value> value = eng::PropertyList::readFile(name);
        ASSERT_TRUE(value.has_value()) << name;
        if (!value->isDictionary() || !ZQPListDocument::isLayoutDictionary(value->asValueMap())) continue;
        layouts.push_back(name);

        std::string error;
        const std::optional<ZQPListDocument> doc = ZQPListDocument::fromDictionary(value->asValueMap(), name, &error);
        ASSERT_TRUE(doc.has_value()) << name << ": " << error;
        std::vector<std::string> pictures;
        if (!doc->root.filename.empty()) pictures.push_back(doc->root.filename);
        for (const ZQPListChild& child : doc->children)
            if (!child.attributes.filename.empty()) pictures.push_back(child.attributes.filename);
        for (const std::string& picture : pictures) {
            if (!checkedPictures.insert(picture).second) continue;
            const std::optional<std::vector<uint8_t>> bytes = eng::FileUtils::instance().getFileData(picture);
            ASSERT_TRUE(bytes.has_value()) << name << " names the missing picture " << picture;
            eng::Image* image = eng::Image::create();
            EXPECT_TRUE(image->initWithImageData(bytes->data(), bytes->size()))
                << name << " names " << picture << ", which does not decode";
            eng::AutoreleasePool::instance().drain();
        }
    }
    // The fixtures are among them, so the walk did find the tree.
    EXPECT_NE(std::find(layouts.begin(), layouts.end(), "test/layout/order.plist"), layouts.end());
}

}  // namespace
