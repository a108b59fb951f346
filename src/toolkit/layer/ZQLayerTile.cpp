/*
 * Builds a tiled layer once, while it is being initialised. init() sets up the base layer first,
 * because buildGrid() adds the batch to it as a child. The file, scale and counts come from the
 * constructor, and the first scaled copy gives the step between tiles.
 */
#include "src/toolkit/layer/ZQLayerTile.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

namespace {
constexpr const char* kTag = "ZQUtils";
}  // namespace

ZQLayerTile* ZQLayerTile::create(const std::string& file, float scale, int columns, int rows) {
    auto* layer = new ZQLayerTile(file, scale, columns, rows);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ZQLayerTile::ZQLayerTile(const std::string& file, float scale, int columns, int rows)
    : m_fileName(file), m_tileScale(scale), m_columns(columns), m_rows(rows) {}

bool ZQLayerTile::init() {
    if (!ZQLayer::init()) return false;
    buildGrid();
    return true;
}

// A picture that does not load is no failure: m_batch stays null and init() still returns true, so
// callers of getBatchNode() must check for null.
void ZQLayerTile::buildGrid() {
    m_batch = eng::SpriteBatchNode::create(m_fileName, kBatchCapacity);
    if (!m_batch || !m_batch->getTexture()) {
        m_batch = nullptr;
        eng::log(kTag, "%s: %s", "ZQLayerTile", ("no picture, no tiles: " + m_fileName).c_str());
        return;
    }
    addChild(m_batch);
    auto makeCopy = [this](float x, float y) {
        eng::Sprite* copy = eng::Sprite::createWithTexture(m_batch->getTexture());
        copy->setAnchorPoint(eng::Point(0, 1));
        copy->setScale(m_tileScale);
        copy->setPosition(x, y);
        m_batch->addChild(copy);
        return copy;
    };
    // The bounding box includes the scale.
    const eng::Rect box = makeCopy(0, 0)->getBoundingBox();
    m_oneTileWidth = box.size.width;
    m_oneTileHeight = box.size.height;
    float y = 0;
    for (int r = 0; r < m_rows; ++r) {
        float x = 0;
        for (int c = 0; c < m_columns; ++c) {
            // Row 0, column 0 was made while measuring. With 3 columns, 2 rows and 10 × 20 tiles,
            // five more copies follow, the last at (20, −20).
            if (r != 0 || c != 0) makeCopy(x, y);
            x += m_oneTileWidth;
        }
        y -= m_oneTileHeight;
    }
}
