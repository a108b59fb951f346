/*
 * Builds a batch node from a file or a texture and keeps its sprites in step with it. Both
 * factories reach initWithTexture, which resets the node through init and then calls setTexture.
 * That call picks the blend function from the texture and pushes both to the children, while
 * addChild screens newcomers against the current texture.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace eng {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    auto* node = new SpriteBatchNode();
    if (!node->initWithFile(file, capacity)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    auto* node = new SpriteBatchNode();
    if (!node->initWithTexture(texture, capacity)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool SpriteBatchNode::init() {
    if (!Node::init()) return false;
    m_texture.reset();
    m_blendFunc = BlendFunc::alphaPremultiplied();
    return true;
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned capacity) {
    if (!texture) {
        log("SpriteBatchNode", "no texture for a batch node");
        return false;
    }
    if (!init()) return false;
    // A capacity of 0 becomes 29, the default; the reserve below only saves reallocations while
    // children are added.
    m_capacity = capacity == 0 ? kDefaultCapacity : capacity;
    m_children.reserve(m_capacity);
    setTexture(texture);
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& file, unsigned capacity) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log("SpriteBatchNode", "cannot load %s", file.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

// Overwrites a blend function set earlier, on the node and on its children, so a custom one has to
// be set after the texture.
void SpriteBatchNode::setTexture(Texture2D* texture) {
    m_texture = texture;
    m_blendFunc = texture && !texture->hasPremultipliedAlpha() ? BlendFunc::alphaNonPremultiplied()
                                                               : BlendFunc::alphaPremultiplied();
    for (Node* child : getChildren()) {
        auto* sprite = static_cast<Sprite*>(child);  // only sprites are admitted
        sprite->setTexture(texture);
        sprite->setBlendFunc(m_blendFunc);
    }
}

void SpriteBatchNode::setBlendFunc(const BlendFunc& blend) {
    m_blendFunc = blend;
    for (Node* child : getChildren()) static_cast<Sprite*>(child)->setBlendFunc(blend);
}

void SpriteBatchNode::addChild(Node* child, int z, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (child && !sprite) {
        log("SpriteBatchNode", "only sprites can be children of a batch node");
        return;
    }
    // Textures are compared by identity. While the node has no texture, only sprites without one
    // pass.
    if (sprite && sprite->getTexture() != m_texture.get()) {
        log("SpriteBatchNode", "a batch node's children must use its texture");
        return;
    }
    Node::addChild(child, z, tag);
    // The parent is checked after the base call, so a sprite that was not attached here keeps its
    // own blend function.
    if (sprite && sprite->getParent() == this) sprite->setBlendFunc(m_blendFunc);
}

}  // namespace eng
