// The registration list of the mini-game catalogue: one line per mini-game, in disease order.
#include "src/game/minigames/MiniGameCatalogue.h"
#include "src/game/minigames/P022/P022.h"

void registerMiniGames(MiniGameCatalogue& catalogue) {
    catalogue.add(22, MiniGameCatalogue::entry<P022>(&P022::initP022));
}
