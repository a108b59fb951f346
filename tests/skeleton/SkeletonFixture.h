/*
 * Reads fixture files from the test data folder and builds first an atlas, then the skeleton data
 * whose attachments are looked up through a loader over that atlas.
 */
#pragma once
// The two-bone fixture of tests/data/skeleton, loaded without textures.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/SkeletonJson.h"

namespace skeltest {

inline std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(HOSPITAL_TEST_DATA) + "/skeleton/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TwoBones {
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;

    explicit TwoBones(float scale = 1) {
        atlas = skel::Atlas::createFromText(readFixture("two_bones.atlas"), "");
        // Without an atlas data stays null as well, so a test that needs both can check data
        // alone.
        if (!atlas) return;
        skel::AtlasAttachmentLoader loader(*atlas);
        data = skel::SkeletonJson::readSkeletonData(readFixture("two_bones.json"), loader, scale);
    }
};

}  // namespace skeltest
