#pragma once
// The treatment room of one of rooms 8 to 10 with its game, and a finger to drag pieces with.
#include <string>

#include "src/game/treatment/Heal.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {

class SingleRoomTest : public TreatmentTest {
protected:
    // The room for a fresh record (as the lobby's items write it: no model), curtain open, game built.
    template <class T>
    T* play(int room, int model = -1) {
        Heal* heal = enterRoom(room, -1, model);
        if (!heal || !openCurtain(heal)) return nullptr;
        m_heal = heal;
        return dynamic_cast<T*>(heal->getMiniGame());
    }
    static eng::Point centre(eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Point(size.width / 2, size.height / 2));
    }
    void down(eng::Point p) {
        h().touchDown(1, p);
        h().step();
        m_finger = p;
    }
    // Moves the finger, still down, over the frames.
    void moveTo(eng::Point to, int frames = 12) {
        const eng::Point from = m_finger;
        for (int i = 1; i <= frames; ++i) {
            h().touchMove(1, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            h().step();
        }
        m_finger = to;
    }
    void up() {
        h().touchUp(1, m_finger);
        h().step();
    }
    void drag(eng::Point from, eng::Point to, int frames = 12) {
        down(from);
        moveTo(to, frames);
        up();
    }
    // Log lines since the mark that start with the text.
    int linesStartingWith(size_t mark, const std::string& text) {
        int n = 0;
        for (const std::string& line : logSince(mark)) n += line.rfind(text, 0) == 0 ? 1 : 0;
        return n;
    }

    Heal* m_heal = nullptr;
    eng::Point m_finger;
};

}  // namespace hospital::test
