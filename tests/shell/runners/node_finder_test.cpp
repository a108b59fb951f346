// Names scripts use for nodes and scenes, and the JSON lines of the event log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Application.h"
#include "shell/headless/EventLog.h"
#include "shell/headless/NodeFinder.h"

namespace hospital {
namespace {

// A game layer, as the game's scenes are: a plain Scene holding one layer of the game's own class.
class Welcome : public eng::Layer {
public:
    // The layer comes back autoreleased, so the fixture never releases it itself; the drain in
    // TearDown settles it.
    static Welcome* create() { return eng::createAutoreleased<Welcome>(); }
};

// Layout keys as the game's layouts will offer them: here, a key is a child's tag in words.
class KeyedApplication : public Application {
public:
    bool launch() override { return true; }
    // One key is enough for the tests: "door" gives the child of root tagged 40, the tag SetUp
    // gives the door layer. Any other key gives null, which leaves the finder to its other ways of
    // reading a name.
    eng::Node* findByLayoutKey(eng::Node* root, const std::string& key) const override {
        if (key != "door") return nullptr;
        return root->getChildByTag(40);
    }
};

// Each test gets the same tree: the scene holds the Welcome layer (tag 1), which holds a (10), b
// (11) and door (40); deep (12) sits under b. The expected names below depend on these tags and on
// this nesting.
class NodeNames : public ::testing::Test {
protected:
    void SetUp() override {
        scene = eng::Scene::create();
        // The extra hold keeps the scene through the test whatever happens to the pool; TearDown
        // gives it back.
        scene->retain();
        layer = Welcome::create();
        scene->addChild(layer, 0, 1);
        a = eng::Node::create();
        b = eng::Node::create();
        deep = eng::Node::create();
        layer->addChild(a, 0, 10);
        layer->addChild(b, 1, 11);
        b->addChild(deep, 0, 12);
        door = eng::Layer::create();
        layer->addChild(door, 2, 40);
    }
    // The release pairs with the retain in SetUp. The drain then clears what the tests
    // autoreleased, so nothing is carried into the next test through the shared pool.
    void TearDown() override {
        scene->release();
        eng::AutoreleasePool::instance().drain();
    }

    eng::Scene* scene = nullptr;
    Welcome* layer = nullptr;
    eng::Node *a = nullptr, *b = nullptr, *deep = nullptr;
    eng::Layer* door = nullptr;
};

TEST_F(NodeNames, TagsPathsClassesAndLayoutKeys) {
    KeyedApplication app;
    const NodeFinder finder(&app);
    struct Case {
        const char* name;
        eng::Node* expected;
    };
    // A bare "#12" is found at any depth, while a path goes down one child per segment. Indexes
    // count from 0 among siblings of the same class, so Node[1] is b. "Layer" gives door, not the
    // Welcome layer above it, because the class itself is matched and not its base.
    const Case found[] = {
        {"#12", deep},             {"#1", layer},          {"Welcome/#11/#12", deep}, {"/Welcome/#11", b},
        {"Welcome/Node", a},       {"Welcome/Node[1]", b}, {"Welcome/Node[1]/Node", deep},
        {"Welcome", layer},        {"Layer", door},        {"Welcome/door", door},
    };
    for (const Case& c : found) {
        std::string why;
        EXPECT_EQ(finder.find(scene, c.name, &why), c.expected) << c.name << ": " << why;
    }
    struct Miss {
        const char* name;
        const char* why;
    };
    // Node[2] misses although the layer has three children: door is a Layer and does not count
    // among the Nodes, which leaves indexes 0 and 1.
    const Miss missed[] = {
        {"#99", "no node with tag 99"},
        {"#x", "bad tag"},
        {"Welcome/#99", "no child #99 under Welcome"},
        {"Welcome/Node[2]", "no child Node[2] under Welcome"},
        {"Welcome/Node[-1]", "bad index"},
        {"Welcome/Node[", "bad index"},
        {"Welcome//#10", "empty segment"},
        {"Sprite", "no node with layout key or class 'Sprite'"},
        {"", "empty node name"},
    };
    for (const Miss& m : missed) {
        std::string why;
        EXPECT_EQ(finder.find(scene, m.name, &why), nullptr) << m.name;
        // A part of the message is enough here, so its wording may grow around that part.
        EXPECT_NE(why.find(m.why), std::string::npos) << m.name << ": " << why;
    }
    std::string why;
    EXPECT_EQ(finder.find(nullptr, "#1", &why), nullptr);
    EXPECT_EQ(why, "no running scene");
    // Without an application there are no layout keys.
    EXPECT_EQ(NodeFinder(nullptr).find(scene, "door"), nullptr);
}

TEST_F(NodeNames, ShownOnlyWhenEveryAncestorIsVisibleAndPlacedInDesignPoints) {
    const eng::Node* hidden = nullptr;
    EXPECT_TRUE(NodeFinder::isShown(deep));
    b->setVisible(false);
    EXPECT_FALSE(NodeFinder::isShown(deep, &hidden));
    // The optional second argument receives the ancestor that hides the node: deep's own flag was
    // never touched, so b is named.
    EXPECT_EQ(hidden, b);
    b->setVisible(true);

    b->setPosition(100, 50);
    b->setScale(2);
    deep->setPosition(10, 5);
    // The parent's scale applies to the child's offset before the parent's position is added: x is
    // 100 + 2 * 10 = 120 and y is 50 + 2 * 5 = 60.
    const eng::Point at = NodeFinder::worldPosition(deep);
    EXPECT_FLOAT_EQ(at.x, 120);
    EXPECT_FLOAT_EQ(at.y, 60);
}

TEST_F(NodeNames, SceneNamesFollowTheClass) {
    EXPECT_EQ(sceneClassName(scene), "Welcome");  // the game's layer names a plain scene
    EXPECT_EQ(className(door), "Layer");
    // This scene holds a plain engine layer, which has no game class to lend, so the scene keeps
    // its own class name.
    eng::Scene* bare = eng::Scene::create();
    bare->addChild(eng::Layer::create());
    EXPECT_EQ(sceneClassName(bare), "Scene");
    EXPECT_EQ(sceneClassName(nullptr), "");
}

TEST(EventLogLines, EachEntryIsOneJsonObjectInTheFileAsItHappens) {
    // The process id in the name keeps test processes running at the same time from writing to one
    // file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("runners-log-" + std::to_string(::getpid()) + ".jsonl")).string();
    EventLog log;
    std::string error;
    ASSERT_TRUE(log.openFile(path, &error)) << error;
    log.setFrame(7);
    log.scene("Heal", "TransitionFade");
    log.sound("playEffect sound/a b.mp3 loop=0 -> 1");
    log.logLine("ZQUtils", "quote \" backslash \\ newline \n bad byte \xff end");
    // The static bridgeAction writes to whichever log is current. With none set the entry is
    // dropped, which is why five lines are expected from six calls.
    EventLog::setCurrent(&log);
    EventLog::bridgeAction(14, "");
    EventLog::setCurrent(nullptr);
    EventLog::bridgeAction(15, "lost: no current log");
    log.command(3, "tap 1 2");

    // Read while the log is still open: every line is flushed already.
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    // parse throws on a malformed line, and the newline inside the logged text has to be escaped,
    // or getline would cut that entry in two.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["type"], "scene");
    EXPECT_EQ(lines[0]["name"], "Heal");
    EXPECT_EQ(lines[0]["transition"], "TransitionFade");
    EXPECT_EQ(lines[0]["frame"], 7);
    EXPECT_EQ(lines[1]["call"], "playEffect sound/a b.mp3 loop=0 -> 1");
    EXPECT_EQ(lines[2]["tag"], "ZQUtils");
    // The lone byte 0xFF is not valid UTF-8 and comes back as the replacement character U+FFFD,
    // three bytes long; the rest of the text is unchanged.
    EXPECT_EQ(lines[2]["text"], "quote \" backslash \\ newline \n bad byte \xEF\xBF\xBD end");
    EXPECT_EQ(lines[3]["type"], "bridge");
    EXPECT_EQ(lines[3]["code"], 14);
    EXPECT_EQ(lines[3]["text"], "");
    EXPECT_EQ(lines[4]["line"], 3);
    // The text is looked for inside entries of the given type, so the same words under another
    // type do not count.
    EXPECT_TRUE(log.contains("sound", "sound/a b.mp3"));
    EXPECT_FALSE(log.contains("log", "sound/a b.mp3"));
    std::filesystem::remove(path);

    EventLog other;
    EXPECT_FALSE(other.openFile("/nonexistent-folder/x.jsonl", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace hospital
