#pragma once
// Layout containers built from a property-list layout document: ZQSpritePList, a toolkit sprite whose
// own picture and children come from the document, and ZQLayerPList, a toolkit layer whose children
// come from it. Every child is a toolkit sprite in the slot the document gives it.
//
// Lazy building leaves every picture a placeholder (the file remembered) until
// loadVisibleSpriteTexture or the sprite's own loadSpriteTexture; a scene builds its large layouts
// lazily and loads them when they are about to be shown. Two attributes do not survive a lazy build:
// "newAnchorPoint" moves the position by the placeholder's size, and loading the picture resets the
// engine opacity that "opacity" set. Documents meant for lazy building therefore give "anchorPoint"
// with a matching position and no "opacity".
#include <string>

#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/layout/ZQNodePList.h"
#include "src/toolkit/sprite/ZQSprite.h"

class ZQSpritePList : public ZQSprite, public ZQNodePList {
public:
    // Null (with one log line) when the document cannot be read or is not valid.
    static ZQSpritePList* create(const std::string& file, bool lazy);

    eng::Node* getNodeInstance() override { return this; }
    // Builds from the document: the container's own picture and attributes, the children, the
    // rectangles. On failure the container is left empty and false is returned.
    virtual bool initFromPListFile(const std::string& file, bool lazy);
    // The visible children and the container's own picture.
    void loadVisibleSpriteTexture(bool async) override;
};

class ZQLayerPList : public ZQLayer, public ZQNodePList {
public:
    static ZQLayerPList* create(const std::string& file, bool lazy);

    eng::Node* getNodeInstance() override { return this; }
    // Removes every child first; then as ZQSpritePList, with the layer's attributes (no picture).
    virtual bool initFromPListFile(const std::string& file, bool lazy);
};
