#pragma once
// ZQLayerJson: a layer built from a JSON UI layout document: panels, images, buttons, text and
// bitmap-font labels, skeletons and scroll, list and page views, each registered under its name, plus
// named keyframe animations played on the built nodes.
//
// Positions in a document are relative to the parent's anchor point. Pictures come from the
// document's sprite sheets when "textures" and "texturesPng" name the same number of them, else from
// files. Skeletons of one file share one data (the skeleton cache's when it has it).
//
// Bad documents lose nothing and crash nothing: an unreadable file, bad JSON or a document without
// "widgetTree" makes initFromJsonFile false (create gives null), with a log line; a node without
// "classname" or "options" is skipped with a log line; animation calls with an unknown name do nothing
// (queries answer false or 0), with a log line.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/layout/yrJson.h"

class ZQSprite;
class ZQButton;
class ZQSkeletonAnimation;
class ZQScrollLayer;
namespace eng {
class LabelTTF;
class LabelBMFont;
}  // namespace eng

enum JsonNodeType {
    kJsonNodeNone = 0,
    kJsonNodePanel = 1,
    kJsonNodeImageView = 2,
    kJsonNodeButton = 3,
    kJsonNodeLabel = 4,
    kJsonNodeSpineView = 5,
    kJsonNodeLabelBMFont = 6,
    kJsonNodeScrollView = 7,
    kJsonNodeListView = 8,
    kJsonNodePageView = 9,
};

// One named animation: action i runs on node i.
class ZQJsonAnimation {
public:
    void add(eng::Node* node, eng::Action* action);
    void playAnimation(bool stopAll);
    void stopAnimation();
    bool isAnimationPlaying() const;
    float duration = 0;
    bool loop = false;
    size_t size() const { return m_nodes.size(); }
    eng::Node* nodeAt(size_t i) const { return m_nodes[i].get(); }
    eng::Action* actionAt(size_t i) const { return m_actions[i].get(); }

private:
    std::vector<eng::RefPtr<eng::Node>> m_nodes;
    std::vector<eng::RefPtr<eng::Action>> m_actions;
};

class ZQLayerJson : public ZQLayer {
public:
    static ZQLayerJson* create();
    static ZQLayerJson* create(const std::string& file);
    ~ZQLayerJson() override;

    // --- virtual operations, in slot order ----------------------------------------------------------
    virtual eng::Node* createJsonNodeByType(int type, const char* skeletonFile, const char* atlasFile,
                                            bool horizontal);
    virtual bool initFromJsonFile(const std::string& file);

    // --- look-ups (names are exact, case-sensitive) -------------------------------------------------
    int getSubNodeCount() const { return static_cast<int>(m_subNodes.size()); }
    int getSubNodeIndexByKey(const std::string& name) const;
    eng::Node* getSubNodeByIndex(int index) const;
    eng::Node* getSubNodeByKey(const std::string& name) const;
    const char* getSubKeyByNode(eng::Node* node) const;
    const char* getSubKeyByIndex(int index) const;
    ZQSprite* getSubSpriteByKey(const std::string& name) const;
    ZQLayer* getSubLayerByKey(const std::string& name) const;
    ZQButton* getSubButtonByKey(const std::string& name) const;
    eng::LabelTTF* getSubLabelByKey(const std::string& name) const;
    ZQSkeletonAnimation* getSubSkeletonByKey(const std::string& name) const;
    eng::LabelBMFont* getSubLabelBMFontByKey(const std::string& name) const;
    ZQScrollLayer* getSubScrollLayerByKey(const std::string& name) const;
    const std::string& getJsonFileName() const { return m_fileName; }
    bool usesSpriteFrames() const { return m_usesSpriteFrames; }

    // --- changes ------------------------------------------------------------------------------------
    // Registers only; no child is added.
    void addSubNode(const std::string& name, eng::Node* node);
    void removeSubNode(const std::string& name, bool cleanup);
    // The new node takes the old one's place in its parent (z-order, tag; with copyTransform position,
    // scale and rotation too); an old node without parent only has its registration swapped.
    void replaceSubNode(const std::string& name, eng::Node* node, bool copyTransform);
    // effect 0: no click or move effect, 1: the default one, other values leave it.
    template <class C>
    void setSubNodeOnClick(const std::string& name, std::type_identity_t<C>* target, ZQBase::EventMember<C> member,
                           int effect, int priority, bool swallow) {
        ZQBase* base = ZQBase::convertToZQBase(getSubNodeByKey(name));
        if (!base) return;
        base->setOnClick(target, member);
        applyClickSettings(base, effect, priority, swallow);
    }

    // --- animations (names the document defines) -----------------------------------------------------
    void playAnimation(const std::string& name, bool stopAll);
    void stopAnimation(const std::string& name);
    bool isAnimationPlaying(const std::string& name) const;
    bool isAnimationLoop(const std::string& name) const;
    float getAnimationDuration(const std::string& name) const;
    void playAllAnimation(bool stopAll);
    void stopAllAnimation();
    int getAnimationCount() const { return static_cast<int>(m_animations.size()); }

    // --- the reading steps ---------------------------------------------------------------------------
    eng::Node* readJsonNode(yr::Json* item, eng::Node* node, int depth = 0);
    eng::Node* readJsonNodeOptions(yr::Json* options, eng::Node* node, int* type);
    eng::Node* createJsonNode(yr::Json* item, int depth);
    static int getJsonNodeType(yr::Json* item);
    static const char* getJsonOptionsPath(yr::Json* options, const char* key);
    void readAllJsonAnimation(yr::Json* item);
    void readJsonAnimation(yr::Json* item);
    eng::Action* readJsonNodeAnimation(eng::Node* node, yr::Json* item, bool loop, float unitTime, float* duration);
    eng::FiniteTimeAction* readJsonNodeAnimationFrame(eng::Node* node, yr::Json* frame, float duration);

private:
    void applyClickSettings(ZQBase* base, int effect, int priority, bool swallow);
    void loadPicture(ZQSprite* sprite, const char* path);
    const ZQJsonAnimation* findAnimation(const std::string& name, const char* caller) const;

    std::vector<std::string> m_subNames;
    std::vector<eng::RefPtr<eng::Node>> m_subNodes;
    bool m_usesSpriteFrames = false;
    std::map<std::string, std::unique_ptr<ZQJsonAnimation>> m_animations;
    std::string m_fileName;
    // Skeleton file → the first skeleton node built from it, while a document loads.
    std::unique_ptr<std::unordered_map<std::string, ZQSkeletonAnimation*>> m_skeletonsOfFile;
};
