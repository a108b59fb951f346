// The registration list of the mini-game catalogue: one line per mini-game, in disease order.
#include "src/game/complete/Complete.h"
#include "src/game/minigames/MiniGameCatalogue.h"
#include "src/game/minigames/P015.h"
#include "src/game/minigames/base/DiseaseBase.h"

void registerMiniGames(MiniGameCatalogue& catalogue) {
    // Every finished treatment fades to the completion scene.
    DiseaseBase::setNextSceneFunction(&Complete::scene);

    catalogue.add(15, MiniGameCatalogue::entry<P015>(&P015::initP015));
}
