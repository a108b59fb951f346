/*
 * Builds a tree of engine and toolkit nodes from a JSON layout, with the layer itself as the root,
 * and plays the frame animations stored beside it. Loading parses the text, loads the sprite
 * sheets, builds the tree depth first and reads the animations last, because timelines find their
 * nodes by name. Each built node passes through readJsonNodeOptions(), which registers it in
 * m_subNames and m_subNodes. These two lists run in parallel, so a change to one must be made to
 * the other at the same index.
 */
#include "src/toolkit/layout/ZQLayerJson.h"

#include <algorithm>
#include <cstring>

#include "engine/action/EaseActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/SpriteFrameCache.h"
#include "src/toolkit/scroll/ZQScrollLayer.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"
#include "src/toolkit/sprite/ZQButton.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kTag = "ZQLayerJson";

// Turns null into an empty string, since building a std::string from a null pointer is undefined.
std::string text(const char* s) { return s ? s : ""; }

// A missing channel counts as 255, so options without colour keys give white. Clamping comes
// before the narrowing cast: 300 becomes 255, where the cast alone would wrap it to 44.
eng::Color3B colour(yr::Json* options, const char* r, const char* g, const char* b) {
    auto channel = [&](const char* key) {
        return static_cast<uint8_t>(std::clamp(yr::Json_getInt(options, key, 255), 0, 255));
    };
    return eng::Color3B{channel(r), channel(g), channel(b)};
}

uint8_t opacity(yr::Json* options) {
    return static_cast<uint8_t>(std::clamp(yr::Json_getInt(options, "opacity", 255), 0, 255));
}

// Nodes of these types are created in readJsonNodeOptions(), because their class depends on the
// "direction" option.
bool isScrollType(int type) {
    return type == kJsonNodeScrollView || type == kJsonNodeListView || type == kJsonNodePageView;
}

// RAII for a parsed tree.
struct JsonTree {
    yr::Json* root = nullptr;
    // Frees the tree on each way out of the scope that holds it, so the early returns need no
    // clean-up of their own.
    ~JsonTree() { yr::Json_dispose(root); }
};
}  // namespace

// ===== ZQJsonAnimation ================================================================================

void ZQJsonAnimation::add(eng::Node* node, eng::Action* action) {
    // Entry i of both lists belongs together: action i is the timeline run on node i.
    m_nodes.emplace_back(node);
    m_actions.emplace_back(action);
}

// With stopAll, each node first loses all its running actions, also those started elsewhere.
// Without it, just the action carrying the same tag is stopped, so timelines with different tags
// can run on one node side by side, while one with an equal tag is replaced.
void ZQJsonAnimation::playAnimation(bool stopAll) {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        eng::Node* node = m_nodes[i].get();
        if (stopAll)
            node->stopAllActions();
        else
            node->stopActionByTag(m_actions[i]->getTag());
        // A running action cannot be started twice: each play runs a fresh copy.
        eng::Action* copy = m_actions[i]->copy();
        // The tag is what stopAnimation() and isAnimationPlaying() search by, so the running copy
        // must carry the same one as the stored action.
        copy->setTag(m_actions[i]->getTag());
        node->runAction(copy);
    }
}

// Stops by tag and resets nothing: the nodes stay in the pose they had reached.
void ZQJsonAnimation::stopAnimation() {
    for (size_t i = 0; i < m_nodes.size(); ++i) m_nodes[i]->stopActionByTag(m_actions[i]->getTag());
}

// One node still running is enough, so with timelines of 1 and 3 seconds the animation counts as
// playing until the longer one ends. The match is by tag, so another action with that tag on the
// same node counts too.
bool ZQJsonAnimation::isAnimationPlaying() const {
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i]->getActionByTag(m_actions[i]->getTag())) return true;
    return false;
}

// ===== Creating =======================================================================================

ZQLayerJson* ZQLayerJson::create() {
    auto* layer = new ZQLayerJson();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Gives null when the file cannot be read, is not valid JSON or has no "widgetTree" object. A root
// that could not be built is just logged, and the caller still gets a layer.
ZQLayerJson* ZQLayerJson::create(const std::string& file) {
    auto* layer = new ZQLayerJson();
    if (!layer->initFromJsonFile(file)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ZQLayerJson::~ZQLayerJson() = default;

bool ZQLayerJson::initFromJsonFile(const std::string& file) {
    if (!init()) return false;
    m_fileName = file;
    // Children and both name lists are emptied together, so no name can lead to a node from before
    // this load.
    removeAllChildrenWithCleanup(true);
    m_subNames.clear();
    m_subNodes.clear();
    m_usesSpriteFrames = false;

    int length = 0;
    char* bytes = yr::_Util_readFile(file.c_str(), &length);
    if (!bytes) {
        eng::log(kTag, "initFromJsonFile: %s: the file cannot be read", file.c_str());
        return false;
    }
    JsonTree tree;
    tree.root = yr::Json_create(bytes);
    // The text is released before the result is checked, so the failure path below does not leak
    // it.
    yr::_free(bytes);
    if (!tree.root) {
        eng::log(kTag, "initFromJsonFile: %s: bad JSON at byte %ld", file.c_str(), yr::Json_getErrorOffset());
        return false;
    }
    yr::Json* widgetTree = yr::Json_getItem(tree.root, "widgetTree");
    if (!widgetTree || widgetTree->type != yr::Json_Object) {
        eng::log(kTag, "initFromJsonFile: %s: no \"widgetTree\"", file.c_str());
        return false;
    }

    yr::Json* textures = yr::Json_getItem(tree.root, "textures");
    yr::Json* pictures = yr::Json_getItem(tree.root, "texturesPng");
    // Sheet descriptions and their pictures are paired by index, so both lists must have the same
    // length. Two sheets with one picture load nothing, and m_usesSpriteFrames stays false. This
    // has to happen before the tree is built, because sprites and buttons take that flag as they
    // are created.
    const int sheets = yr::Json_getSize(textures);
    if (sheets > 0 && sheets == yr::Json_getSize(pictures)) {
        m_usesSpriteFrames = true;
        const std::string folder = ZQUtils::getFilePath(file.c_str());
        for (int i = 0; i < sheets; ++i) {
            const char* sheet = yr::Json_getItemAt(textures, i)->valueString;
            const char* picture = yr::Json_getItemAt(pictures, i)->valueString;
            // A pair with an entry that is not a string is passed over, and the other pairs still
            // load.
            if (!sheet || !picture) continue;
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder + sheet, folder + picture);
        }
    }

    // Maps a skeleton file to the first node built from it during this load. It holds plain
    // pointers, so it is dropped before returning; otherwise a later call could clone from a node
    // that has been destroyed.
    m_skeletonsOfFile = std::make_unique<std::unordered_map<std::string, ZQSkeletonAnimation*>>();
    const bool built = readJsonNode(widgetTree, this) != nullptr;
    // Must come after the tree: each timeline looks up its node by name, and positions are worked
    // out from the node's parent.
    readAllJsonAnimation(yr::Json_getItem(tree.root, "animation"));
    m_skeletonsOfFile.reset();
    if (!built) eng::log(kTag, "initFromJsonFile: %s: the root node was not built", file.c_str());
    return true;
}

// Makes a bare object for a type. Null means an unknown type, a skeleton without both of its
// files, or a failed creation. The horizontal flag matters for the three scroll types alone, and
// the file names for skeletons alone.
eng::Node* ZQLayerJson::createJsonNodeByType(int type, const char* skeletonFile, const char* atlasFile,
                                             bool horizontal) {
    switch (type) {
        case kJsonNodePanel: return ZQLayer::create();
        case kJsonNodeImageView: {
            ZQSprite* sprite = ZQSprite::create();
            if (sprite) sprite->setFromFrame(m_usesSpriteFrames);
            return sprite;
        }
        case kJsonNodeButton: {
            ZQButton* button = ZQButton::create();
            if (button) button->setFromFrame(m_usesSpriteFrames);
            return button;
        }
        case kJsonNodeLabel: return eng::LabelTTF::create();
        case kJsonNodeLabelBMFont: return eng::LabelBMFont::create();
        case kJsonNodeScrollView:
        case kJsonNodeListView:
        case kJsonNodePageView:
            if (horizontal) return ZQHScrollLayer::create();
            return ZQVScrollLayer::create();
        case kJsonNodeSpineView: {
            // Three sources are tried in order: the shared data cache, a clone of a node already
            // built from the same file in this load, then the file itself. With nothing cached,
            // three nodes using one skeleton file read it once and clone it twice. The look-ups go
            // by the skeleton file; the atlas name is used just when the file is read.
            if (!skeletonFile || !atlasFile) return nullptr;
            if (ZQSkeletonData* data = ZQSkeletonDataCache::getInstance()->getSkeletonData(skeletonFile))
                return ZQSkeletonAnimation::createWithData(data);
            if (m_skeletonsOfFile) {
                auto found = m_skeletonsOfFile->find(skeletonFile);
                if (found != m_skeletonsOfFile->end()) return found->second->cloneWithSkeletonData(false, false);
            }
            ZQSkeletonAnimation* node = ZQSkeletonAnimation::createWithFile(skeletonFile, atlasFile, 1.0f);
            if (node && m_skeletonsOfFile) (*m_skeletonsOfFile)[skeletonFile] = node;
            return node;
        }
        default: return nullptr;
    }
}

// The type number is the position in the table plus one: "Button" at index 2 gives 3. The order
// must therefore match the kJsonNode constants, and a new name also needs the loop bound of 9
// raised. A missing or unknown name gives kJsonNodeNone.
int ZQLayerJson::getJsonNodeType(yr::Json* item) {
    static const char* const kNames[] = {"Panel", "ImageView", "Button", "Label", "YRSpineView",
                                         "LabelBMFont", "ScrollView", "ListView", "PageView"};
    const char* name = yr::Json_getString(item, "classname", nullptr);
    if (!name) return kJsonNodeNone;
    for (int i = 0; i < 9; ++i)
        if (!std::strcmp(name, kNames[i])) return i + 1;
    return kJsonNodeNone;
}

// Pictures and fonts are given as an object with a "path" inside. Callers treat null as "not
// given".
const char* ZQLayerJson::getJsonOptionsPath(yr::Json* options, const char* key) {
    return yr::Json_getString(yr::Json_getItem(options, key), "path", nullptr);
}

// Creates the child's object by the item's "classname" and hands it on to be filled. Skeletons and
// scroll views are handed on as null, because their files or direction stand in the options, and
// readJsonNodeOptions() creates them there.
eng::Node* ZQLayerJson::createJsonNode(yr::Json* item, int depth) {
    if (!yr::Json_getItem(item, "classname") || !yr::Json_getItem(item, "options")) {
        eng::log(kTag, "%s: %s: a node without \"classname\" or \"options\" is skipped", m_fileName.c_str(),
                 text(yr::Json_getString(yr::Json_getItem(item, "options"), "name", "?")).c_str());
        return nullptr;
    }
    const int type = getJsonNodeType(item);
    // An unknown class ends here, before its children are read, so the whole branch below it is
    // left out as well.
    if (type == kJsonNodeNone) return nullptr;
    eng::Node* node = nullptr;
    if (type != kJsonNodeSpineView && !isScrollType(type)) {
        node = createJsonNodeByType(type, nullptr, nullptr, false);
        if (!node) return nullptr;
    }
    return readJsonNode(item, node, depth);
}

// Applies the options, then builds the children and adds them to the node. Null tells the caller
// to leave this node and its branch out. It calls itself through createJsonNode(), one level per
// depth of the tree.
eng::Node* ZQLayerJson::readJsonNode(yr::Json* item, eng::Node* node, int depth) {
    int type = kJsonNodeNone;
    yr::Json* options = yr::Json_getItem(item, "options");
    if (!options) {
        eng::log(kTag, "%s: a node without \"options\" is skipped", m_fileName.c_str());
        return nullptr;
    }
    if (node == this) type = getJsonNodeType(item);
    node = readJsonNodeOptions(options, node, &type);
    if (!node) return nullptr;

    // Size and anchor are read after the options have set them. The file measures a child's
    // position from its parent's anchor point, the engine from the parent's lower left corner, and
    // the shift converts between them. In a 200 × 100 parent with anchor (0.5, 0.5) the shift is
    // (100, 50), so a child at (−20, 10) lands at (80, 60).
    const float width = node->getContentSize().width, height = node->getContentSize().height;
    const eng::Point shift(width * node->getAnchorPoint().x, height * node->getAnchorPoint().y);
    std::vector<eng::Node*> built;
    yr::Json* children = yr::Json_getItem(item, "children");
    for (yr::Json* c = children ? children->child : nullptr; c; c = c->next) {
        // The child comes back with its own subtree complete, so a scroll view already has its
        // content when initWithSubNodes() measures it below.
        eng::Node* child = createJsonNode(c, depth + 1);
        if (!child) continue;
        node->addChild(child, child->getZOrder(), child->getTag());
        child->setPosition(child->getPosition() + shift);
        // readJsonNodeOptions() saved the position before the shift, so it has to be saved again.
        if (ZQBase* base = ZQBase::convertToZQBase(child)) base->saveCurrentPosition();
        // A scroll view measures its viewport where it finally stands in its parent: measured before
        // this shift, its clip, touch rectangle and first page would all lie off by the shift.
        if (auto* scroll = dynamic_cast<ZQScrollLayer*>(child)) scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        built.push_back(child);
    }

    // Pulls the entries of a vertical list down when the first one rises above the list's top
    // edge. With a list 400 high and a first entry at y 450, height 100, scale 1 and anchor 0.5,
    // its top is 500, so the gap is 100 and all entries move down by 100. The first child in file
    // order is taken as the topmost, and a gap of zero or less changes nothing.
    if (type == kJsonNodeListView && !built.empty() && !static_cast<ZQScrollLayer*>(node)->isHScrollbox()) {
        eng::Node* first = built.front();
        const float top = first->getPositionY() + first->getContentSize().height * first->getScaleY() *
                                                      (1 - first->getAnchorPoint().y);
        const float gap = top - height;
        if (gap > 0) {
            for (eng::Node* child : built) {
                child->setPositionY(child->getPositionY() - gap);
                if (ZQBase* base = ZQBase::convertToZQBase(child)) base->saveCurrentPosition();
            }
        }
    }
    return node;
}

// A missing or empty path leaves the sprite as it is. Where the picture comes from, frame or file,
// is set before the load that uses it.
void ZQLayerJson::loadPicture(ZQSprite* sprite, const char* path) {
    if (!path || !*path) return;
    sprite->setFromFrame(m_usesSpriteFrames);
    sprite->loadSpriteTexture(path, false);
}

// Creates the node if that had to wait for its options, applies the settings of its type, then the
// transform shared by all types. Registration comes last, so a node given up on with null leaves
// no name behind. The type is written back through the pointer for the list handling in
// readJsonNode().
eng::Node* ZQLayerJson::readJsonNodeOptions(yr::Json* options, eng::Node* node, int* type) {
    using namespace yr;
    // The root's class was read from its item, but a child's is read again from its options. A
    // child therefore needs the same "classname" in both places: the one on the item picks the
    // object, this one picks the settings. Without it in the options, an image still gets its
    // transform but no picture, and a skeleton or scroll view is never created.
    const int nodeType = node == this ? *type : getJsonNodeType(options);
    *type = nodeType;
    const char* name = Json_getString(options, "name", nullptr);
    const bool flipX = Json_getBool(options, "flipX", false);
    const bool flipY = Json_getBool(options, "flipY", false);
    const bool ignoreSize = Json_getBool(options, "ignoreSize", true);
    const float width = Json_getFloat(options, "width", 0), height = Json_getFloat(options, "height", 0);
    const eng::Size size(width, height);

    if (node != this) {
        if (nodeType == kJsonNodeSpineView) {
            // The skeleton's own settings are JSON text inside a string option. They are parsed
            // into a second tree that lives to the end of this block, so skin and animation are
            // applied within it.
            const char* custom = Json_getString(options, "customProperty", nullptr);
            JsonTree spine;
            spine.root = custom ? Json_create(custom) : nullptr;
            const char* skeletonFile = Json_getString(spine.root, "JsonFile", nullptr);
            const char* atlasFile = Json_getString(spine.root, "AtlasFile", nullptr);
            if (!skeletonFile || !atlasFile) return nullptr;
            auto* skeleton = static_cast<ZQSkeletonAnimation*>(
                createJsonNodeByType(kJsonNodeSpineView, skeletonFile, atlasFile, false));
            if (!skeleton) return nullptr;
            skeleton->noClickMoveEffect();
            if (const char* skin = Json_getString(spine.root, "Skin", nullptr)) {
                // A new skin attaches nothing by itself: the slots take their setup attachments from it.
                skeleton->setSkin(skin);
                skeleton->getSkeleton().setSlotsToSetupPose();
            }
            if (const char* animation = Json_getString(spine.root, "Animation", nullptr))
                skeleton->playAnimation(animation, Json_getBool(spine.root, "AniLoop", false));
            node = skeleton;
        } else if (isScrollType(nodeType)) {
            // Direction 1 gives the vertical scroll layer; any other value, including the default
            // of 2, gives the horizontal one.
            node = createJsonNodeByType(nodeType, nullptr, nullptr, Json_getInt(options, "direction", 2) != 1);
            if (!node) return nullptr;
        }
    }
    if (!node) return nullptr;

    switch (nodeType) {
        case kJsonNodeImageView:
        case kJsonNodeButton: {
            // If the object is not of the class the options name, the cast gives null. Just the
            // settings of the type are skipped then, and the shared transform below still applies.
            auto* sprite = dynamic_cast<ZQSprite*>(node);
            if (!sprite) break;
            if (nodeType == kJsonNodeImageView) {
                loadPicture(sprite, getJsonOptionsPath(options, "fileNameData"));
                sprite->noClickMoveEffect();
            } else {
                auto* button = static_cast<ZQButton*>(sprite);
                const char* normal = getJsonOptionsPath(options, "normalData");
                loadPicture(button, normal);
                if (normal) button->setNormalFileName(normal);
                // A button with its own pressed picture has its click movement switched off;
                // without one the effect is left as it was.
                if (const char* pressed = getJsonOptionsPath(options, "pressedData")) {
                    button->setSelectedFileName(pressed);
                    button->noClickMoveEffect();
                }
                if (const char* disabled = getJsonOptionsPath(options, "disabledData"))
                    button->setDisabledFileName(disabled);
                // Font, size and colour are read just when there is a title, so a button with an
                // empty "text" keeps its title settings untouched.
                if (const char* title = Json_getString(options, "text", nullptr); title && *title) {
                    if (const char* font = Json_getString(options, "fontName", nullptr)) button->setTitleFont(font);
                    button->setTitleFontSize(Json_getFloat(options, "fontSize", 20));
                    button->setTitleColor(colour(options, "textColorR", "textColorG", "textColorB"));
                    button->setTitle(title);
                }
                button->clickAble = true;
            }
            sprite->setColor2(colour(options, "colorR", "colorG", "colorB"));
            sprite->setOpacity2(opacity(options));
            sprite->swallowTouches = true;
            sprite->setFlipX(flipX);
            sprite->setFlipY(flipY);
            // "ignoreSize" counts as true when missing, so the file's width and height are used
            // just when it says false. Setting them after the picture load makes them the final
            // size.
            if (!ignoreSize) sprite->setContentSize(size);
            break;
        }
        case kJsonNodePanel: {
            auto* panel = dynamic_cast<ZQLayer*>(node);
            if (!panel) break;
            panel->setContentSize(size);
            // The rectangle is taken from the file's width and height now, in the panel's own
            // space. A later change of the panel's content size does not move it.
            if (Json_getBool(options, "clipAble", false)) panel->setClipArea(eng::Rect(0, 0, width, height), false);
            panel->noClickMoveEffect();
            panel->swallowTouches = true;
            break;
        }
        case kJsonNodeScrollView:
        case kJsonNodeListView:
        case kJsonNodePageView: {
            auto* scroll = dynamic_cast<ZQScrollLayer*>(node);
            if (!scroll) break;
            scroll->setContentSize(size);
            // The empty rectangle serves to switch clipping on. readJsonNode() passes that state
            // to initWithSubNodes(), once the view stands in its parent.
            if (Json_getBool(options, "editorClipAble", false)) scroll->setClipArea(eng::Rect(), false);
            scroll->setPageMode(nodeType == kJsonNodePageView);
            break;
        }
        case kJsonNodeLabel: {
            auto* label = dynamic_cast<eng::LabelTTF*>(node);
            if (!label) break;
            const float areaWidth = Json_getFloat(options, "areaWidth", 0);
            const float areaHeight = Json_getFloat(options, "areaHeight", 0);
            // A text area needs both sides: with width 200 and height 0 the label keeps the
            // dimensions it was created with.
            if (areaWidth != 0 && areaHeight != 0) label->setDimensions(eng::Size(areaWidth, areaHeight));
            label->setColor(colour(options, "colorR", "colorG", "colorB"));
            label->setOpacity(opacity(options));
            label->setFontSize(Json_getFloat(options, "fontSize", 20));
            if (const char* font = Json_getString(options, "fontName", nullptr)) label->setFontName(font);
            label->setHorizontalAlignment(Json_getInt(options, "hAlignment", 1));
            label->setVerticalAlignment(Json_getInt(options, "vAlignment", 1));
            label->setString(text(Json_getString(options, "text", "")));
            label->setFlipX(flipX);
            label->setFlipY(flipY);
            break;
        }
        case kJsonNodeLabelBMFont: {
            auto* label = dynamic_cast<eng::LabelBMFont*>(node);
            if (!label) break;
            const char* font = getJsonOptionsPath(options, "fileNameData");
            // A label whose font is missing or cannot be read is given up on before it is
            // registered, so look-ups by its name find nothing.
            if (!font || !label->initWithString(text(Json_getString(options, "text", "")), font)) {
                eng::log(kTag, "%s: %s: the bitmap font %s cannot be read, the label is skipped", m_fileName.c_str(),
                         text(name).c_str(), text(font).c_str());
                return nullptr;
            }
            label->setColor(colour(options, "colorR", "colorG", "colorB"));
            label->setOpacity(opacity(options));
            if (!ignoreSize) label->setContentSize(size);
            break;
        }
        default: break;
    }

    // Z order and tag are read back by readJsonNode() when it adds the child. The position is
    // still relative to the parent's anchor point here.
    node->setZOrder(Json_getInt(options, "ZOrder", 0));
    node->setPosition(Json_getFloat(options, "x", 0), Json_getFloat(options, "y", 0));
    node->setScaleX(Json_getFloat(options, "scaleX", 1));
    node->setScaleY(Json_getFloat(options, "scaleY", 1));
    node->setAnchorPoint(eng::Point(Json_getFloat(options, "anchorPointX", 0.5f), Json_getFloat(options, "anchorPointY", 0.5f)));
    node->setRotation(Json_getFloat(options, "rotation", 0));
    node->setTag(Json_getInt(options, "tag", 0));
    node->setVisible(Json_getBool(options, "visible", true));
    // The file's size becomes the skeleton's touch size, where other node types have their content
    // size set.
    if (nodeType == kJsonNodeSpineView && !ignoreSize)
        static_cast<ZQSkeletonAnimation*>(node)->setTouchAbleSize(width, height);
    if (auto* base = dynamic_cast<ZQBase*>(node)) {
        base->saveCurrentPosition();
        base->saveCurrentRotate();
        base->saveCurrentScale();
        base->saveCurrentZOrder();
    }
    // The root is not registered. A parent comes before its children in the lists, since its
    // options are read first. Duplicate names are all kept, and look-ups by name find the first.
    if (node != this) {
        if (!name) eng::log(kTag, "%s: a node without \"name\" is registered under \"\"", m_fileName.c_str());
        m_subNames.emplace_back(text(name));
        m_subNodes.emplace_back(node);
    }
    return node;
}

// ===== Animations =====================================================================================

void ZQLayerJson::readAllJsonAnimation(yr::Json* item) {
    yr::Json* list = yr::Json_getItem(item, "actionlist");
    for (yr::Json* a = list ? list->child : nullptr; a; a = a->next) readJsonAnimation(a);
}

// Collects the timelines of one animation; its duration is that of the longest. An animation left
// without a usable timeline is stored all the same, so it can be found by name, but playing it
// does nothing.
void ZQLayerJson::readJsonAnimation(yr::Json* item) {
    const char* name = yr::Json_getString(item, "name", nullptr);
    yr::Json* timelines = yr::Json_getItem(item, "actionnodelist");
    if (!name || yr::Json_getSize(timelines) == 0) {
        eng::log(kTag, "%s: an animation without \"name\" or timelines is skipped", m_fileName.c_str());
        return;
    }
    auto animation = std::make_unique<ZQJsonAnimation>();
    animation->loop = yr::Json_getBool(item, "loop", false);
    const float unitTime = yr::Json_getFloat(item, "unittime", 0.1f);
    for (yr::Json* t = timelines->child; t; t = t->next) {
        eng::Node* node = getSubNodeByKey(text(yr::Json_getString(t, "name", "")));
        // A timeline for a node that was left out of the tree is dropped, and the others still
        // play.
        if (!node) continue;
        float duration = 0;
        eng::Action* action = readJsonNodeAnimation(node, t, animation->loop, unitTime, &duration);
        if (!action) continue;
        animation->add(node, action);
        animation->duration = std::max(animation->duration, duration);
    }
    // When two animations share a name, the later one in the file replaces the earlier.
    m_animations[name] = std::move(animation);
}

// Turns the frames into a sequence in which each step leads to its frame's pose. With a unit time
// of 0.1 and frame ids 0, 10 and 25, the steps take 0, 1.0 and 1.5, and the end is 2.5. A first
// frame with id 0 puts the node into its starting pose at once; with a higher id the node moves
// there from wherever it stands.
eng::Action* ZQLayerJson::readJsonNodeAnimation(eng::Node* node, yr::Json* item, bool loop, float unitTime,
                                                float* duration) {
    yr::Json* frames = yr::Json_getItem(item, "actionframelist");
    if (yr::Json_getSize(frames) == 0) return nullptr;
    std::vector<eng::FiniteTimeAction*> steps;
    int previous = 0;
    float end = 0;
    for (yr::Json* f = frames->child; f; f = f->next) {
        const int id = yr::Json_getInt(f, "frameid", 0);
        // A frame listed before an earlier one takes no time, not a negative one.
        const float d = static_cast<float>(std::max(0, id - previous)) * unitTime;
        if (eng::FiniteTimeAction* step = readJsonNodeAnimationFrame(node, f, d)) steps.push_back(step);
        end = std::max(end, static_cast<float>(id) * unitTime);
        previous = id;
    }
    if (steps.empty()) return nullptr;
    eng::ActionInterval* timeline = eng::Sequence::create(steps);
    eng::Action* action = timeline;
    if (loop) action = eng::RepeatForever::create(timeline);
    // The tag goes on the outermost action, as that is the one run on the node and searched for.
    // For a loop, the duration still means a single pass.
    action->setTag(yr::Json_getInt(item, "ActionTag", 0));
    if (duration && end > *duration) *duration = end;
    return action;
}

// Builds the step to one frame: move, turn, scale and fade run together over the same time d.
// Missing values do not mean "unchanged": a frame without "rotation" turns the node back to 0, and
// one without "opacity" fades it to 255.
eng::FiniteTimeAction* ZQLayerJson::readJsonNodeAnimationFrame(eng::Node* node, yr::Json* frame, float d) {
    eng::Point target(yr::Json_getFloat(frame, "positionx", 0), yr::Json_getFloat(frame, "positiony", 0));
    // Applies the same shift as readJsonNode(), so that animated and static positions agree. The
    // node must already be in its parent for this.
    if (eng::Node* parent = node->getParent())
        target = target + eng::Point(parent->getContentSize().width * parent->getAnchorPoint().x,
                                     parent->getContentSize().height * parent->getAnchorPoint().y);
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(yr::Json_getInt(frame, "opacity", 255), 0, 255));
    std::vector<float> params;
    yr::Json* list = yr::Json_getItem(frame, "tweenParameter");
    for (yr::Json* p = list ? list->child : nullptr; p; p = p->next) params.push_back(p->valueFloat);
    const int tweenType = yr::Json_getInt(frame, "tweenType", 0);
    // Each part is eased on its own (the same curve over the same time as easing them together): an
    // overshooting curve passes 1 and comes back, which a spawn would take as its end.
    auto eased = [&](eng::ActionInterval* part) { return eng::easeByTweenType(part, tweenType, params); };
    return eng::Spawn::create(
        eased(eng::MoveTo::create(d, target)), eased(eng::RotateTo::create(d, yr::Json_getFloat(frame, "rotation", 0))),
        eased(eng::ScaleTo::create(d, yr::Json_getFloat(frame, "scalex", 1), yr::Json_getFloat(frame, "scaley", 1))),
        eased(eng::FadeTo::create(d, alpha)));
}

// The one look-up behind the calls by name; a miss is logged with the caller's name, and the
// callers then do nothing or return false or 0.
const ZQJsonAnimation* ZQLayerJson::findAnimation(const std::string& name, const char* caller) const {
    auto found = m_animations.find(name);
    if (found != m_animations.end()) return found->second.get();
    eng::log(kTag, "%s: %s: no animation \"%s\"", caller, m_fileName.c_str(), name.c_str());
    return nullptr;
}

void ZQLayerJson::playAnimation(const std::string& name, bool stopAll) {
    // The look-up is const so that the queries can share it. Casting const away is allowed, as the
    // stored objects are not const themselves.
    if (auto* a = findAnimation(name, "playAnimation")) const_cast<ZQJsonAnimation*>(a)->playAnimation(stopAll);
}

void ZQLayerJson::stopAnimation(const std::string& name) {
    if (auto* a = findAnimation(name, "stopAnimation")) const_cast<ZQJsonAnimation*>(a)->stopAnimation();
}

bool ZQLayerJson::isAnimationPlaying(const std::string& name) const {
    const ZQJsonAnimation* a = findAnimation(name, "isAnimationPlaying");
    return a && a->isAnimationPlaying();
}

bool ZQLayerJson::isAnimationLoop(const std::string& name) const {
    const ZQJsonAnimation* a = findAnimation(name, "isAnimationLoop");
    return a && a->loop;
}

float ZQLayerJson::getAnimationDuration(const std::string& name) const {
    const ZQJsonAnimation* a = findAnimation(name, "getAnimationDuration");
    return a ? a->duration : 0;
}

// With stopAll, each animation clears its nodes before it starts. Animations that share a node and
// should run together therefore need stopAll false and different tags.
void ZQLayerJson::playAllAnimation(bool stopAll) {
    for (auto& [name, animation] : m_animations) animation->playAnimation(stopAll);
}

void ZQLayerJson::stopAllAnimation() {
    for (auto& [name, animation] : m_animations) animation->stopAnimation();
}

// ===== Look-ups and changes ===========================================================================

int ZQLayerJson::getSubNodeIndexByKey(const std::string& name) const {
    for (size_t i = 0; i < m_subNames.size(); ++i)
        if (m_subNames[i] == name) return static_cast<int>(i);
    return -1;
}

eng::Node* ZQLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return m_subNodes[static_cast<size_t>(index)].get();
}

eng::Node* ZQLayerJson::getSubNodeByKey(const std::string& name) const { return getSubNodeByIndex(getSubNodeIndexByKey(name)); }

// The result points into the stored name, so it must not be kept across addSubNode(),
// removeSubNode() or a new load. A node registered under two names gives the first.
const char* ZQLayerJson::getSubKeyByNode(eng::Node* node) const {
    if (!node) return nullptr;
    for (size_t i = 0; i < m_subNodes.size(); ++i)
        if (m_subNodes[i].get() == node) return m_subNames[i].c_str();
    return nullptr;
}

const char* ZQLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return m_subNames[static_cast<size_t>(index)].c_str();
}

// The typed look-ups give null both for an unknown name and for a node of another class. Buttons
// are sprites too, so this one finds them as well.
ZQSprite* ZQLayerJson::getSubSpriteByKey(const std::string& name) const { return dynamic_cast<ZQSprite*>(getSubNodeByKey(name)); }
ZQLayer* ZQLayerJson::getSubLayerByKey(const std::string& name) const { return dynamic_cast<ZQLayer*>(getSubNodeByKey(name)); }
ZQButton* ZQLayerJson::getSubButtonByKey(const std::string& name) const { return dynamic_cast<ZQButton*>(getSubNodeByKey(name)); }
eng::LabelTTF* ZQLayerJson::getSubLabelByKey(const std::string& name) const {
    return dynamic_cast<eng::LabelTTF*>(getSubNodeByKey(name));
}
ZQSkeletonAnimation* ZQLayerJson::getSubSkeletonByKey(const std::string& name) const {
    return dynamic_cast<ZQSkeletonAnimation*>(getSubNodeByKey(name));
}
eng::LabelBMFont* ZQLayerJson::getSubLabelBMFontByKey(const std::string& name) const {
    return dynamic_cast<eng::LabelBMFont*>(getSubNodeByKey(name));
}
ZQScrollLayer* ZQLayerJson::getSubScrollLayerByKey(const std::string& name) const {
    return dynamic_cast<ZQScrollLayer*>(getSubNodeByKey(name));
}

// Registers the node for look-ups but does not add it to the layer. If the name is already taken,
// the older entry keeps hiding the new one until it is removed.
void ZQLayerJson::addSubNode(const std::string& name, eng::Node* node) {
    if (!node) return;
    m_subNames.push_back(name);
    m_subNodes.emplace_back(node);
}

void ZQLayerJson::removeSubNode(const std::string& name, bool cleanup) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return;
    const auto i = static_cast<size_t>(index);
    // The entry may hold the last reference, so this one keeps the node alive until it has been
    // taken from its parent. Nodes below it keep their own entries.
    eng::RefPtr<eng::Node> node = m_subNodes[i];
    m_subNames.erase(m_subNames.begin() + index);
    m_subNodes.erase(m_subNodes.begin() + index);
    node->removeFromParentAndCleanup(cleanup);
}

// Puts another node under an existing name, at the same index. An unknown name, null or the same
// node changes nothing. The anchor point is not among the copied values, and the old node's
// children are not moved over.
void ZQLayerJson::replaceSubNode(const std::string& name, eng::Node* node, bool copyTransform) {
    const int index = getSubNodeIndexByKey(name);
    if (index < 0 || !node) return;
    eng::RefPtr<eng::Node> old = m_subNodes[static_cast<size_t>(index)];
    if (old.get() == node) return;
    if (copyTransform) {
        node->setPosition(old->getPosition());
        node->setScaleX(old->getScaleX());
        node->setScaleY(old->getScaleY());
        node->setRotation(old->getRotation());
    }
    if (eng::Node* parent = old->getParent()) {
        // A node can have just one parent, so the new one leaves its present parent first, without
        // cleanup because it stays in use. It takes over the old node's z order and tag, and the
        // old one is removed with cleanup.
        if (node->getParent()) node->removeFromParentAndCleanup(false);
        parent->addChild(node, old->getZOrder(), old->getTag());
        old->removeFromParentAndCleanup(true);
    }
    m_subNodes[static_cast<size_t>(index)] = node;
}

// Effect 0 switches the click movement off, 1 selects the default one, and any other value leaves
// it as it is.
void ZQLayerJson::applyClickSettings(ZQBase* base, int effect, int priority, bool swallow) {
    if (effect == 0)
        base->noClickMoveEffect();
    else if (effect == 1)
        base->defaultClickMoveEffect();
    base->swallowTouches = swallow;
    base->touchPriority = priority;
    // The priority is stored in either case; a delegate that is already registered is also told of
    // the new value.
    if (base->isDelegateRegistered()) base->setNewTouchPriority(priority);
}
