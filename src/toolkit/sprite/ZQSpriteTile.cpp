/*
 * Builds a sprite from a picture file and rectangle, then sets its texture to linear filtering and
 * repeat on both axes.
 */
#include "src/toolkit/sprite/ZQSpriteTile.h"

#include <GLES2/gl2.h>

#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "ZQUtils";
}  // namespace

ZQSpriteTile* ZQSpriteTile::create(const std::string& file, const eng::Rect& rect) {
    auto* sprite = new ZQSpriteTile();
    if (!sprite->initWithFile(file, rect) || !sprite->getTexture()) {
        eng::log(kTag, "%s: %s", "ZQSpriteTile::create", ("no picture " + file).c_str());
        // Deleted directly because autorelease() has not run yet, so no pool holds it.
        delete sprite;
        return nullptr;
    }
    sprite->getTexture()->setTexParameters(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
    sprite->autorelease();
    return sprite;
}

ZQSpriteTile::~ZQSpriteTile() = default;
