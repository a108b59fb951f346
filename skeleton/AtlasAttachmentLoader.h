#pragma once
// Makes region attachments whose pictures come from one atlas.
#include <memory>
#include <string>

#include "skeleton/RegionAttachment.h"

namespace skel {

class Atlas;

class AtlasAttachmentLoader {
public:
    explicit AtlasAttachmentLoader(const Atlas& atlas) : m_atlas(&atlas) {}

    // A region attachment over the atlas region named path; null (with error) when there is none.
    // The caller sets the placement values and calls updateOffset().
    std::unique_ptr<RegionAttachment> newRegionAttachment(const std::string& name, const std::string& path,
                                                          std::string* error = nullptr) const;

private:
    const Atlas* m_atlas;
};

}  // namespace skel
