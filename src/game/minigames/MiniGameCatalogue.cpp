/*
 * Builds the one shared catalogue on first use and looks entries up by disease; first use and
 * restoreDefaults() both fill it through registerMiniGames().
 */
#include "src/game/minigames/MiniGameCatalogue.h"

MiniGameCatalogue& MiniGameCatalogue::instance() {
    static MiniGameCatalogue* catalogue = [] {
        auto* c = new MiniGameCatalogue();
        registerMiniGames(*c);
        return c;
    }();
    return *catalogue;
}

void MiniGameCatalogue::restoreDefaults() {
    m_entries.clear();
    registerMiniGames(*this);
}

const MiniGameCatalogue::Entry* MiniGameCatalogue::find(int disease) const {
    auto it = m_entries.find(disease);
    // An entry with an empty maker counts as absent, so find() callers may call make unchecked.
    if (it == m_entries.end() || !it->second.make) return nullptr;
    return &it->second;
}
