#pragma once
// ZQLayerTile: a toolkit layer covered by a grid of copies of one picture, drawn through one sprite
// batch (one draw call). The copies hang right of and below the layer's origin: copy (column c, row r)
// has its top-left corner at (c × one tile width, −r × one tile height), so the grid covers x 0 …
// getTileWidth() and y −getTileHeight() … 0. The copies are plain engine sprites: they take no part in
// the layer's touch area, group colour or fades, and the layer's content size stays as it was.
//
// The first copy is always made, so 0 columns or rows still give one copy at (0, 0) (and a tile width or
// height of 0). A picture that does not load gives no batch and no copies, tile sizes 0 and a log line.
#include <string>

#include "src/toolkit/layer/ZQLayer.h"

namespace eng {
class SpriteBatchNode;
}

class ZQLayerTile : public ZQLayer {
public:
    static constexpr unsigned kBatchCapacity = 29;

    // Null when the layer cannot be initialised.
    static ZQLayerTile* create(const std::string& file, float scale, int columns, int rows);

    ZQLayerTile(const std::string& file, float scale, int columns, int rows);
    bool init() override;

    // The size of one scaled copy (0 before initialisation or without a picture).
    float getOneTileWidth() const { return m_oneTileWidth; }
    float getOneTileHeight() const { return m_oneTileHeight; }
    // Columns × one tile width, rows × one tile height.
    float getTileWidth() const { return static_cast<float>(m_columns) * m_oneTileWidth; }
    float getTileHeight() const { return static_cast<float>(m_rows) * m_oneTileHeight; }
    // The batch holding the copies, or null without a picture.
    eng::SpriteBatchNode* getBatchNode() const { return m_batch; }

private:
    void buildGrid();

    float m_oneTileWidth = 0;
    float m_oneTileHeight = 0;
    std::string m_fileName;  // read only while initialising
    float m_tileScale = 1;
    int m_columns = 0;
    int m_rows = 0;
    eng::SpriteBatchNode* m_batch = nullptr;  // a child
};
