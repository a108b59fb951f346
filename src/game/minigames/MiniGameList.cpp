// The registration list of the mini-game catalogue: one line per mini-game, in disease order.
#include "src/game/complete/Complete.h"
#include "src/game/dental/Patient.h"
#include "src/game/minigames/MiniGameCatalogue.h"
#include "src/game/minigames/P001.h"
#include "src/game/minigames/P002.h"
#include "src/game/minigames/P003.h"
#include "src/game/minigames/P004.h"
#include "src/game/minigames/P005.h"
#include "src/game/minigames/P006.h"
#include "src/game/minigames/P007.h"
#include "src/game/minigames/P008.h"
#include "src/game/minigames/P009.h"
#include "src/game/minigames/P010.h"
#include "src/game/minigames/P011.h"
#include "src/game/minigames/P012.h"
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
#include "src/game/minigames/P023.h"
#include "src/game/minigames/P024.h"
#include "src/game/minigames/P025.h"
#include "src/game/minigames/P026.h"
#include "src/game/minigames/P028.h"
#include "src/game/minigames/P029.h"
#include "src/game/minigames/P030.h"
#include "src/game/minigames/P031.h"
#include "src/game/minigames/base/DiseaseBase.h"

// Runs on the first MiniGameCatalogue::instance() call and again on each restoreDefaults(), so it
// has to stay repeatable. The next-scene function is set on the class rather than on an object,
// and setting it here puts it in place before a layer made from this list can finish. The number
// in each line is the key that find() looks up. add() assigns by key, so using a number twice
// would silently keep only the later line.
void registerMiniGames(MiniGameCatalogue& catalogue) {
    // Every finished treatment fades to the completion scene.
    DiseaseBase::setNextSceneFunction(&Complete::scene);

    // No layer is built here; the entry only stores the pointer to the initialising method. When
    // make is called for disease 1, it runs P001::create() and then initP001() on the result, and
    // gives null if either fails. The template argument and the method must name matching classes,
    // because begin later casts the node to that same class to call onBeginIntoScene().
    catalogue.add(1, MiniGameCatalogue::entry<P001>(&P001::initP001));
    catalogue.add(2, MiniGameCatalogue::entry<P002>(&P002::initP002));
    catalogue.add(3, MiniGameCatalogue::entry<P003>(&P003::initP003));
    catalogue.add(4, MiniGameCatalogue::entry<P004>(&P004::initP004));
    catalogue.add(5, MiniGameCatalogue::entry<P005>(&P005::initP005));
    catalogue.add(6, MiniGameCatalogue::entry<P006>(&P006::initP006));
    catalogue.add(7, MiniGameCatalogue::entry<P007>(&P007::initP007));
    catalogue.add(8, MiniGameCatalogue::entry<P008>(&P008::initP008));
    catalogue.add(9, MiniGameCatalogue::entry<P009>(&P009::initP009));
    catalogue.add(10, MiniGameCatalogue::entry<P010>(&P010::initP010));
    catalogue.add(11, MiniGameCatalogue::entry<P011>(&P011::initP011));
    catalogue.add(12, MiniGameCatalogue::entry<P012>(&P012::initP012));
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
    catalogue.add(23, MiniGameCatalogue::entry<P023>(&P023::initP023));
    catalogue.add(24, MiniGameCatalogue::entry<P024>(&P024::initP024));
    catalogue.add(25, MiniGameCatalogue::entry<P025>(&P025::initP025));
    catalogue.add(26, MiniGameCatalogue::entry<P026>(&P026::initP026));
    // There is no entry for 27, so find(27) returns null and contains(27) is false. The keys
    // follow the class numbers rather than the line count, so the lines after the gap must not be
    // renumbered.
    catalogue.add(28, MiniGameCatalogue::entry<P028>(&P028::initP028));
    catalogue.add(29, MiniGameCatalogue::entry<P029>(&P029::initP029));
    catalogue.add(30, MiniGameCatalogue::entry<P030>(&P030::initP030));
    catalogue.add(31, MiniGameCatalogue::entry<P031>(&P031::initP031));
    // Here make returns whatever Patient::create() gives, with no initialising call after it.
    // miniGame is false and begin stays empty, so code that starts a layer must check before
    // calling begin: calling an empty std::function throws.
    catalogue.add(32, MiniGameCatalogue::plainChild<Patient>());


}
