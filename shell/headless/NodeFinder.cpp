/*
 * Resolves a text name to a node, choosing the route by the name's form: a slash means a path, a
 * leading # a tag, and anything else a layout key and then a class. A path is walked one segment
 * at a time, each node found becoming the parent for the next, while the tag and class searches
 * cover the whole tree below the root but never test the root itself. Results are plain pointers
 * into the tree, not retained here. The reason text is written only on failure.
 */
#include "shell/headless/NodeFinder.h"

#include <charconv>
#include <vector>

#include "engine/scene/Node.h"
#include "shell/headless/Application.h"

namespace hospital {

namespace {

// Succeeds only when the whole text is a number that fits: "12a" stops early, and a leading plus
// or space is refused, but "-3" is accepted. On failure out may still have changed, as "12a"
// stores 12.
bool parseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child beats a direct second child.
eng::Node* findTagDeep(eng::Node* node, int tag) {
    for (eng::Node* child : node->getChildren()) {
        if (child->getTag() == tag) return child;
        if (eng::Node* found = findTagDeep(child, tag)) return found;
    }
    return nullptr;
}

eng::Node* findClassDeep(eng::Node* node, const std::string& name) {
    for (eng::Node* child : node->getChildren()) {
        if (className(child) == name) return child;
        if (eng::Node* found = findClassDeep(child, name)) return found;
    }
    return nullptr;
}

void setWhy(std::string* why, const std::string& text) {
    if (why) *why = text;
}

}  // namespace

eng::Node* NodeFinder::find(eng::Node* root, const std::string& name, std::string* why) const {
    if (!root) {
        setWhy(why, "no running scene");
        return nullptr;
    }
    if (name.empty()) {
        setWhy(why, "empty node name");
        return nullptr;
    }
    // Tested before the # form, so "#3/#4" is read as a path and not as a malformed tag.
    if (name.find('/') != std::string::npos) {
        eng::Node* node = root;
        size_t start = name[0] == '/' ? 1 : 0;
        // The <= gives a trailing slash one more pass: "a/" has size 2 and start reaches 2, so the
        // empty segment is reported instead of ignored.
        while (start <= name.size()) {
            size_t slash = name.find('/', start);
            if (slash == std::string::npos) slash = name.size();
            const std::string segment = name.substr(start, slash - start);
            if (segment.empty()) {
                setWhy(why, "empty segment in path '" + name + "'");
                return nullptr;
            }
            node = findSegment(node, segment, why);
            if (!node) return nullptr;
            start = slash + 1;
        }
        return node;
    }
    if (name[0] == '#') {
        int tag = 0;
        if (!parseInt(name.substr(1), tag)) {
            setWhy(why, "bad tag '" + name + "'");
            return nullptr;
        }
        eng::Node* node = findTagDeep(root, tag);
        if (!node) setWhy(why, "no node with tag " + std::to_string(tag));
        return node;
    }
    // A layout key hides a class of the same name; the class search runs only when no key matches.
    if (m_app) {
        if (eng::Node* node = m_app->findByLayoutKey(root, name)) return node;
    }
    eng::Node* node = findClassDeep(root, name);
    if (!node) setWhy(why, "no node with layout key or class '" + name + "'");
    return node;
}

// Expects a non-empty segment, which the path loop ensures. Tags and classes are matched among
// direct children only, unlike the deep searches.
eng::Node* NodeFinder::findSegment(eng::Node* parent, const std::string& segment, std::string* why) const {
    const std::string under = " under " + className(parent);
    if (segment[0] == '#') {
        int tag = 0;
        if (!parseInt(segment.substr(1), tag)) {
            setWhy(why, "bad tag '" + segment + "'");
            return nullptr;
        }
        eng::Node* child = parent->getChildByTag(tag);
        if (!child) setWhy(why, "no child " + segment + under);
        return child;
    }
    std::string cls = segment;
    int index = 0;
    const size_t bracket = segment.find('[');
    if (bracket != std::string::npos) {
        // For "Menu[2]" the bracket is at 4 and the size is 7, leaving one character, "2".
        // "Menu[]" fails as empty text, and "Menu[-1]" parses but is refused as negative.
        if (segment.back() != ']' || !parseInt(segment.substr(bracket + 1, segment.size() - bracket - 2), index) ||
            index < 0) {
            setWhy(why, "bad index in '" + segment + "'");
            return nullptr;
        }
        cls = segment.substr(0, bracket);
    } else if (m_app) {
        // A plain word may be a layout key of the node it is looked up in.
        if (eng::Node* keyed = m_app->findByLayoutKey(parent, segment)) return keyed;
    }
    // Counts only children of the wanted class: among Label, Menu, Label, the name "Label[1]"
    // picks the third child.
    int seen = 0;
    for (eng::Node* child : parent->getChildren()) {
        if (className(child) != cls) continue;
        if (seen++ == index) return child;
    }
    setWhy(why, "no child " + segment + under);
    return nullptr;
}

// Walks upwards, so hiddenBy receives the nearest hidden node; it is left untouched when the
// answer is true.
bool NodeFinder::isShown(const eng::Node* node, const eng::Node** hiddenBy) {
    for (const eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            if (hiddenBy) *hiddenBy = n;
            return false;
        }
    }
    return true;
}

eng::Point NodeFinder::worldPosition(const eng::Node* node) {
    // The anchor point of the node, through its parents: what the position means on screen.
    const eng::Node* parent = node->getParent();
    // A position is expressed in the parent's space, so the parent does the conversion; a node
    // without a parent is already in world space.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

}  // namespace hospital
