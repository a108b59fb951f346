/*
 * Builds a sprite or layer from a property-list document in two phases: a bare node is made and
 * initialised, then filled from the parsed document. Each stage runs only if the one before it
 * succeeded, and any failure ends in clearLayout and false.
 */
#include "src/toolkit/layout/ZQSpritePList.h"

#include "src/toolkit/layout/ZQPListDocument.h"

namespace {

template <class T>
T* createFromDocument(const std::string& file, bool lazy) {
    // Until autorelease the raw pointer is owned here, so a node that fails either phase is
    // deleted at once.
    T* node = new T();
    if (!node->init() || !node->initFromPListFile(file, lazy)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

}  // namespace

ZQSpritePList* ZQSpritePList::create(const std::string& file, bool lazy) {
    return createFromDocument<ZQSpritePList>(file, lazy);
}

bool ZQSpritePList::initFromPListFile(const std::string& file, bool lazy) {
    m_subKeys.clear();
    const std::optional<ZQPListDocument> document = ZQPListDocument::readFile(file);
    bool ok = document.has_value();
    if (ok) ok = loadSpriteFromDict(this, document->root, lazy) && loadSpritesFromDict(*document, lazy);
    if (ok) loadRectsFromDict(*document);
    if (!ok) clearLayout();
    return ok;
}

void ZQSpritePList::loadVisibleSpriteTexture(bool async) {
    // A container without a file name has no picture of its own; its children still load through
    // ZQNodePList.
    if (!getSpriteFileName().empty()) loadSpriteTexture(async);
    ZQNodePList::loadVisibleSpriteTexture(async);
}

ZQLayerPList* ZQLayerPList::create(const std::string& file, bool lazy) {
    return createFromDocument<ZQLayerPList>(file, lazy);
}

bool ZQLayerPList::initFromPListFile(const std::string& file, bool lazy) {
    clearLayout();
    const std::optional<ZQPListDocument> document = ZQPListDocument::readFile(file);
    bool ok = document.has_value();
    if (ok) {
        setAttributesFromDict(this, document->root);
        ok = loadSpritesFromDict(*document, lazy);
    }
    if (ok) loadRectsFromDict(*document);
    if (!ok) clearLayout();
    return ok;
}
