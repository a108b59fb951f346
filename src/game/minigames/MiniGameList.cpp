// The registration list of the mini-game catalogue: one line per mini-game, in disease order.
#include "src/game/complete/Complete.h"
#include "src/game/minigames/MiniGameCatalogue.h"
#include "src/game/minigames/P001.h"
#include "src/game/minigames/P002.h"
#include "src/game/minigames/P003.h"
#include "src/game/minigames/P004.h"
#include "src/game/minigames/P006.h"
#include "src/game/minigames/P013.h"
#include "src/game/minigames/P014.h"
#include "src/game/minigames/P015.h"
#include "src/game/minigames/P016.h"
#include "src/game/minigames/P017.h"
#include "src/game/minigames/P018.h"
#include "src/game/minigames/P019.h"
#include "src/game/minigames/P020.h"
#include "src/game/minigames/P021.h"
#include "src/game/minigames/P022.h"
#include "src/game/minigames/base/DiseaseBase.h"

void registerMiniGames(MiniGameCatalogue& catalogue) {
    // Every finished treatment fades to the completion scene.
    DiseaseBase::setNextSceneFunction(&Complete::scene);

    catalogue.add(1, MiniGameCatalogue::entry<P001>(&P001::initP001));
    catalogue.add(2, MiniGameCatalogue::entry<P002>(&P002::initP002));
    catalogue.add(3, MiniGameCatalogue::entry<P003>(&P003::initP003));
    catalogue.add(4, MiniGameCatalogue::entry<P004>(&P004::initP004));
    catalogue.add(6, MiniGameCatalogue::entry<P006>(&P006::initP006));
    catalogue.add(13, MiniGameCatalogue::entry<P013>(&P013::initP013));
    catalogue.add(14, MiniGameCatalogue::entry<P014>(&P014::initP014));
    catalogue.add(15, MiniGameCatalogue::entry<P015>(&P015::initP015));
    catalogue.add(16, MiniGameCatalogue::entry<P016>(&P016::initP016));
    catalogue.add(17, MiniGameCatalogue::entry<P017>(&P017::initP017));
    catalogue.add(18, MiniGameCatalogue::entry<P018>(&P018::initP018));
    catalogue.add(19, MiniGameCatalogue::entry<P019>(&P019::initP019));
    catalogue.add(20, MiniGameCatalogue::entry<P020>(&P020::initP020));
    catalogue.add(21, MiniGameCatalogue::entry<P021>(&P021::initP021));
    catalogue.add(22, MiniGameCatalogue::entry<P022>(&P022::initP022));
}
