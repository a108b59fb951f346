#pragma once
// The game as the shells run it: GameApplication behind the shells' application seam. Scene names
// follow the class-name rule (the game's scenes are plain scenes holding the game's layer); layout
// keys are answered from the layout documents the scene's containers were built from; a toolkit node
// is touched where its touch model claims touches.
#include <cstdint>
#include <functional>

#include "shell/headless/Application.h"
#include "src/app/GameApplication.h"

namespace hospital {

class GameShellApplication : public Application {
public:
    bool launch() override { return m_game.applicationDidFinishLaunching(); }
    void enterBackground() override { m_game.applicationDidEnterBackground(); }
    void enterForeground() override { m_game.applicationWillEnterForeground(); }

    // Depth first in child order: the first layout container under root (root included) that has a
    // child with the key. Failing that, "hand" is the mini-game's tool hand and "tool" the tool it holds
    // or the one taken from it.
    eng::Node* findByLayoutKey(eng::Node* root, const std::string& key) const override;
    // A toolkit node's customize touch rectangle when it has one, else its content rectangle, in world
    // space; other nodes as the default.
    eng::Rect touchArea(eng::Node* node) const override;
    // The mini-game's probe: the tool's position plus the touch offset in point mode, the centre of
    // the tool's collision rectangle otherwise.
    bool toolWorkingPoint(eng::Node* root, eng::Point* out) const override;

    // The game's developer routes (survey-gender, survey-age-pink, survey-age-green, json:FILE).
    bool open(const std::string& name) override;

    GameApplication& game() { return m_game; }

private:
    GameApplication m_game;
};

}  // namespace hospital
