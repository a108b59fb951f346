#pragma once
// Finds a node of the running scene by the names scripts and tests use:
//   #12              the first node with tag 12, anywhere (depth first, in child order)
//   a/b/c            a path from the scene down, one child per segment; a segment is #tag, a layout
//                    key, ClassName (the first child of that class) or ClassName[i] (the i-th, from 0)
//   key              a layout key anywhere; failing that the first node of that class anywhere
// Layout keys come from the application (the game's layout documents); class names are the dynamic
// class names without namespaces (className()).
#include <string>

#include "engine/base/Geometry.h"

namespace eng {
class Node;
}  // namespace eng

namespace hospital {

class Application;

class NodeFinder {
public:
    // app may be null (no layout keys).
    explicit NodeFinder(const Application* app) : m_app(app) {}

    // Null when nothing matches; why says what failed ("no child #4 under Menu", "bad tag").
    eng::Node* find(eng::Node* root, const std::string& name, std::string* why = nullptr) const;

    // Visible on screen as far as the tree says: the node and every ancestor are visible.
    // hiddenBy gets the first hidden one (the node itself or an ancestor).
    static bool isShown(const eng::Node* node, const eng::Node** hiddenBy = nullptr);
    // Where the node's anchor point is, in design points.
    static eng::Point worldPosition(const eng::Node* node);

private:
    eng::Node* findSegment(eng::Node* parent, const std::string& segment, std::string* why) const;

    const Application* m_app;
};

}  // namespace hospital
