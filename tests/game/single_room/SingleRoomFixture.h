#pragma once
// The single-room games in their rooms: a room entered as a reception tap enters it, touches in design
// points, and the same rooms over a copy of the assets with a piece taken away or a key renamed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "src/game/minigames/base/DiseaseBase.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {

namespace fs = std::filesystem;
using eng::Point;

class SingleRoomTest : public TreatmentTest {
protected:
    // The room of that type, its curtain open, and its game as T.
    template <class T>
    T* play(int room, int disease) {
        Heal* heal = enterRoom(room, disease);
        if (!heal || !openCurtain(heal)) return nullptr;
        m_heal = heal;
        return dynamic_cast<T*>(heal->getMiniGame());
    }
    // A layout point in design points.
    static Point world(DiseaseBase* game, Point layoutPoint) {
        return game->getLayerPList()->convertToWorldSpace(layoutPoint);
    }
    static Point centreOf(eng::Node* node) {
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(Point(s.width / 2, s.height / 2));
    }
    void down(Point p) {
        h().touchDown(1, p);
        h().step();
    }
    // The held finger from `from` to `to` over the frames.
    void moveHeld(Point from, Point to, int frames) {
        for (int i = 1; i <= frames; ++i) {
            h().touchMove(1, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            h().step();
        }
    }
    void up(Point p) {
        h().touchUp(1, p);
        h().step();
    }
    void dragHeld(Point from, Point to, int frames) {
        down(from);
        moveHeld(from, to, frames);
        up(to);
    }
    int scenesNamed(const std::string& name) {
        int n = 0;
        for (const auto& e : h().log().entries())
            if (e.type == "scene" && e.text.find(name) != std::string::npos) ++n;
        return n;
    }

    Heal* m_heal = nullptr;
};

struct BadCase {
    const char* name;
    int room, disease;
    const char* remove;       // a file taken away
    const char* file;         // a document in which …
    const char* key;          // … this key is renamed
    const char* line;         // the log line expected
};

class SingleRoomBadAssets : public SingleRoomTest, public ::testing::WithParamInterface<BadCase> {
protected:
    void configureHarness(HarnessOptions& options) override {
        SingleRoomTest::configureHarness(options);
        const fs::path source = HOSPITAL_ASSET_ROOT;
        // Beside the tree, so that its files can be linked rather than copied.
        m_root = source.parent_path() / ("single-room-assets-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        // Hard links to every file (the game refuses links that lead out of its root); the one that
        // changes is replaced by a file of its own.
        fs::create_directories(m_root);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
            const fs::path target = m_root / fs::relative(entry.path(), source);
            if (entry.is_directory()) {
                fs::create_directories(target);
                continue;
            }
            std::error_code linked;
            fs::create_hard_link(entry.path(), target, linked);
            if (linked) fs::copy_file(entry.path(), target);
        }
        const BadCase& c = GetParam();
        if (c.remove) fs::remove(m_root / c.remove);
        if (c.file) {
            const fs::path path = m_root / c.file;
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            in.close();
            std::string s = text.str();
            const std::string key = std::string("<key>") + c.key + "</key>";
            const size_t at = s.find(key);
            ASSERT_NE(at, std::string::npos) << key;
            s.replace(at, key.size(), "<key>renamed</key>");
            fs::remove(path);
            std::ofstream(path) << s;
        }
        options.assetRoot = m_root.string();
    }
    void TearDown() override {
        SingleRoomTest::TearDown();
        fs::remove_all(m_root);
    }
    fs::path m_root;
};

}  // namespace hospital::test
