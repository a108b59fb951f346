// libFuzzer entry for the skeleton reader: the input is skeleton JSON read through a fixed atlas; data
// that reads is then posed and played for a few steps, so the runtime is exercised on odd but valid
// files too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonJson.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr std::string_view kAtlas =
    "\npage.png\nsize: 64, 64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "a\n  rotate: false\n  xy: 0, 0\n  size: 32, 16\n  orig: 32, 16\n  offset: 0, 0\n  index: -1\n"
    "b\n  rotate: true\n  xy: 32, 0\n  size: 16, 8\n  orig: 20, 10\n  offset: 2, 1\n  index: -1\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();
    static const std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromText(kAtlas, "");
    if (!atlas) return 0;
    const skel::AtlasAttachmentLoader loader(*atlas);
    std::string error;
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<skel::SkeletonData> skeletonData =
        skel::SkeletonJson::readSkeletonData(json, loader, 1, &error);
    if (!skeletonData) return 0;

    skel::Skeleton skeleton(*skeletonData);
    skel::AnimationStateData stateData(*skeletonData);
    stateData.defaultMix = 0.1f;
    skel::AnimationState state(stateData);
    int track = 0;
    for (const auto& animation : skeletonData->animations) {
        state.addAnimation(track % 2, animation.get(), track % 3 == 0, 0);
        ++track;
    }
    for (const auto& skin : skeletonData->skins) skeleton.setSkin(skin->getName());
    for (int i = 0; i < 8; ++i) {
        state.update(0.13f * static_cast<float>(i));
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        (void)skeleton.getBounds();
    }
    return 0;
}
