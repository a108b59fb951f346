#pragma once
// The mini-game catalogue: disease index → the maker of the layer the treatment room adds for it. Every
// mini-game class is made by its static create() followed by its initialising method named after it
// (P015::create() then initP015()); the dental clinic (32) by create() alone, and it is added as a
// plain child rather than as the room's mini-game (z-order 1, tag 13).
//
// The catalogue is filled from one explicit registration list (registerMiniGames, MiniGameList.cpp),
// not from static initialisers, which a static library would drop. Each mini-game adds one line there.
// Tests may replace entries and put the list back with restoreDefaults(). Game thread only.
#include <functional>
#include <map>

namespace eng {
class Node;
}

// The pill colours of the pill games (PillColor) live with the disease sprites (SpriteDisease.h).


class MiniGameCatalogue {
public:
    struct Entry {
        // A new, initialised layer, or null when it cannot be built.
        std::function<eng::Node*()> make;
        // Called once when the room is ready (the mini-game's onBeginIntoScene); may be empty.
        std::function<void(eng::Node*)> begin;
        // Added with z-order 1 and tag 13 and begun; false: a plain child that is never begun.
        bool miniGame = true;
    };

    // The catalogue the treatment room uses, filled with the registration list on first use.
    static MiniGameCatalogue& instance();

    // The entry of a class with create() and an initialising method.
    template <class T>
    static Entry entry(bool (T::*initialise)()) {
        Entry e;
        e.make = [initialise]() -> eng::Node* {
            T* game = T::create();
            if (!game || !(game->*initialise)()) return nullptr;
            return game;
        };
        e.begin = [](eng::Node* node) { static_cast<T*>(node)->onBeginIntoScene(); };
        return e;
    }
    // The entry of a class built by create() alone, added as a plain child.
    template <class T>
    static Entry plainChild() {
        Entry e;
        e.make = []() -> eng::Node* { return T::create(); };
        e.miniGame = false;
        return e;
    }

    void add(int disease, Entry entry) { m_entries[disease] = std::move(entry); }
    void remove(int disease) { m_entries.erase(disease); }
    void clear() { m_entries.clear(); }
    // Back to exactly the registration list.
    void restoreDefaults();

    // The entry for the disease, or null when none is registered.
    const Entry* find(int disease) const;
    bool contains(int disease) const { return find(disease) != nullptr; }
    size_t size() const { return m_entries.size(); }

private:
    std::map<int, Entry> m_entries;
};

// The registration list: one line per mini-game.
void registerMiniGames(MiniGameCatalogue& catalogue);
