/*
 * Looks up an atlas region by path and wraps it in an attachment that keeps a pointer to it, so
 * the atlas must outlive the attachment.
 */
#include "skeleton/AtlasAttachmentLoader.h"

#include "skeleton/Atlas.h"

namespace skel {

std::unique_ptr<RegionAttachment> AtlasAttachmentLoader::newRegionAttachment(const std::string& name,
                                                                             const std::string& path,
                                                                             std::string* error) const {
    const AtlasRegion* region = m_atlas->findRegion(path);
    if (!region) {
        if (error) *error = "region \"" + path + "\" not found in the atlas";
        return nullptr;
    }
    auto attachment = std::make_unique<RegionAttachment>(name, path);
    attachment->setRegion(region);
    // The unstripped size is the default, giving one unit per pixel until the caller sets another.
    attachment->width = region->originalWidth;
    attachment->height = region->originalHeight;
    return attachment;
}

}  // namespace skel
