// The registration list of the mini-game catalogue: one line per mini-game, in disease order.
#include "src/game/minigames/MiniGameCatalogue.h"

void registerMiniGames(MiniGameCatalogue& catalogue) {
    (void)catalogue;
}
