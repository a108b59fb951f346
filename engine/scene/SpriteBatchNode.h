#pragma once
// A node whose children are sprites of one texture. Children must show the batch node's texture
// (others, and nodes that are not sprites, are refused with a log line); they take its blend function
// when added, and its texture and blend function again whenever either changes. Consecutive children
// thus reach the renderer as quads of one texture, program and blend function, which it draws in one
// call. Drawing is the children's own visit: batching is an optimisation here, not a change in what
// is drawn.
//
// Anchor (0, 0), content size 0 × 0. The capacity is a reservation hint, not a limit.
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;

class SpriteBatchNode : public Node {
public:
    static constexpr unsigned kDefaultCapacity = 29;

    // Null (and a log line) when the picture cannot be loaded.
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = kDefaultCapacity);

    // No texture yet (setTexture gives one).
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, unsigned capacity);
    virtual bool initWithFile(const std::string& file, unsigned capacity);

    Texture2D* getTexture() const { return m_texture.get(); }
    // Also given to every child.
    virtual void setTexture(Texture2D* texture);

    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    // Also given to every child.
    void setBlendFunc(const BlendFunc& blend);

    unsigned getCapacity() const { return m_capacity; }

    using Node::addChild;
    void addChild(Node* child, int z, int tag) override;

protected:
    RefPtr<Texture2D> m_texture;
    BlendFunc m_blendFunc = BlendFunc::alphaPremultiplied();
    unsigned m_capacity = kDefaultCapacity;
};

}  // namespace eng
