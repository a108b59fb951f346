/*
 * Stands between two scenes: it shows a closed curtain, frees unused textures and then replaces
 * itself with the scene that the global routing record names. The record in g_clickSprite has to
 * be set before this scene appears, because its jump type picks the destination and its room type
 * picks the sounds. On the way to a treatment the room's sound effects are registered first.
 * addSoundEffect() is static and depends only on that record, so it can also be called without
 * this scene, as the application does on its return to the foreground.
 */
#include "src/app/Middle.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "src/app/Curtain.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/Welcome.h"
#include "src/game/treatment/Heal.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kTag = "ZQUtils";

// Added on every hand-over to an ENT-room treatment, never deduplicated.
bool addedEveryTime(const char* path) {
    return ZQUtils::equals(path, "sound/patient/sop_up.mp3") || ZQUtils::equals(path, "sound/patient/one_case_ok.mp3");
}
}  // namespace

// Gives null when either the scene or the layer could not be created, so the caller has to check
// before running it. Both objects are autoreleased, and the scene owns the layer once it has been
// added.
eng::Scene* Middle::scene() {
    eng::Scene* scene = eng::Scene::create();
    Middle* layer = Middle::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

Middle* Middle::create() { return eng::createAutoreleased<Middle>(); }

bool Middle::init() {
    if (!eng::Layer::init()) return false;
    // The curtain hangs closed from the first frame, so the player sees nothing else while the
    // next scene is being prepared.
    Curtain::addClosed(this);
    return true;
}

void Middle::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    eng::log(kTag, "%s: %s", "onEnterTransitionDidFinish", "removeUnusedTextures...");
    // Done after the transition and before the next scene is created: textures that only the scene
    // left behind was using can go, and those the next scene is about to load are not affected.
    eng::TextureCache::getInstance()->removeUnusedTextures();

    // A borrowed pointer, valid only while g_clickSprite holds the record; it is used within this
    // call and not stored.
    SpritePatient* record = g_clickSprite.get();
    if (!record) {
        // Every route sets a record first; without one the lobby is the safe place to go.
        eng::log(kTag, "%s: %s", "Middle", "no routing record: to the lobby");
        // The return after this matters, because everything below reads the record.
        eng::Director::getInstance()->replaceScene(Welcome::scene());
        return;
    }
    // The enum values are cast to int because they pass through a variable argument list, where %d
    // expects exactly that type.
    eng::log(kTag, "Middle: room %d model %d disease %d sex %d jump %d complete %d",
             static_cast<int>(record->getRoomType()), record->getModelIndex(), record->getDiseaseIndex(),
             static_cast<int>(record->getModelSex()), static_cast<int>(record->getJumpType()),
             static_cast<int>(record->getCompleteState()));
    if (record->getJumpType() == JUMP_TO_HEAL) {
        // Registered before Heal::scene() builds the treatment, so its sounds are available from
        // the start.
        addSoundEffect();
        eng::Director::getInstance()->replaceScene(Heal::scene());
    } else if (record->getJumpType() == JUMP_TO_WELCOME) {
        eng::Director::getInstance()->replaceScene(Welcome::scene());
    }
    // Any other jump type leaves the curtain showing.
}

// Registers the sounds of a treatment on top of whatever is registered already; it removes
// nothing. Repeated calls are expected, one for each treatment and one for each return to the
// foreground during a treatment, which is why nearly all paths go through addEffectOnce().
void Middle::addSoundEffect() {
    for (const char* path : alwaysEffects()) ZQUtils::addEffectOnce(path);
    // Without a record the lookup uses room type 0, and roomEffects() still answers with a valid
    // list.
    const int room = g_clickSprite ? static_cast<int>(g_clickSprite->getRoomType()) : 0;
    for (const char* path : roomEffects(room)) {
        // Of the four room lists only the ENT one contains the two paths singled out here, so for
        // the other rooms each path takes the second branch.
        if (addedEveryTime(path)) ZQUtils::addEffect(path);
        else ZQUtils::addEffectOnce(path);
    }
}

// Laughs of the five patient models and the germ sounds, which are needed whatever the room. The
// list is built on the first call and the reference stays valid from then on; the entries point to
// string literals, so nobody has to free them.
const std::vector<const char*>& Middle::alwaysEffects() {
    static const std::vector<const char*> list = {
        "sound/patient/boy/boy_haha.mp3",         "sound/patient/girl/girl_haha.mp3",
        "sound/patient/vampire/vampire_haha.mp3", "sound/patient/saucerman/saucerman_haha.mp3",
        "sound/patient/dragon/dragon_haha.mp3",   "sound/patient/germ_1.mp3",
        "sound/patient/germ_2.mp3",               "sound/patient/germ_3.mp3",
        "sound/patient/germ_4.mp3",               "sound/patient/germ_5.mp3",
    };
    return list;
}

// Returns a reference to one of four static lists. All four are built on the first call, whichever
// room asks, because control passes through their declarations before it reaches the switch. To
// give a room another sound, add its path to that room's list; the order matters only for the
// order of registration.
const std::vector<const char*>& Middle::roomEffects(int roomType) {
    static const std::vector<const char*> surgery = {
        "sound/disease/inject.mp3",     "sound/disease/Band-aid.mp3",    "sound/disease/plier.mp3",
        "sound/disease/glass.mp3",      "sound/disease/spit.mp3",        "sound/disease/eat.mp3",
        "sound/disease/swallow.mp3",    "sound/disease/cleaner.mp3",     "sound/disease/Flea.mp3",
        "sound/disease/Thermometer.mp3", "sound/disease/catch_item.mp3", "sound/dub/1_n.mp3",
        "sound/dub/2_n.mp3",            "sound/dub/3_n_b.mp3",           "sound/dub/3_n_g.mp3",
        "sound/dub/3_p_g_1_r.mp3",      "sound/dub/3_p_b_1_r.mp3",       "sound/dub/3_p_g_2_r.mp3",
        "sound/dub/3_p_b_2_r.mp3",      "sound/dub/4_n.mp3",             "sound/dub/4_p_g.mp3",
        "sound/dub/4_p_b.mp3",          "sound/dub/5_n.mp3",             "sound/dub/6_n.mp3",
        "sound/dub/7_n_b.mp3",          "sound/dub/7_n_g.mp3",           "sound/dub/8_p_g_1_r.mp3",
        "sound/dub/8_p_b_1_r.mp3",      "sound/dub/8_p_g_2_r.mp3",       "sound/dub/8_p_b_2_r.mp3",
        "sound/dub/9_n_b.mp3",          "sound/dub/9_n_g.mp3",           "sound/dub/10_n_b.mp3",
        "sound/dub/10_n_g.mp3",         "sound/dub/11_n_b.mp3",          "sound/dub/11_n_g.mp3",
        "sound/dub/12_n_g.mp3",         "sound/dub/12_n_b.mp3",
        // the pill games of this room (4, 5) play these too
        "sound/disease/PickupPill.mp3", "sound/disease/PlacePill.mp3",
    };
    // The plier sound is also in the surgery list. Such overlaps do no harm, since addEffectOnce()
    // is what registers it in both cases.
    static const std::vector<const char*> ent = {
        "sound/disease/eye_drops.mp3",        "sound/disease/Breath_freshener.mp3",
        "sound/disease/cough.mp3",            "sound/disease/fishbone.mp3",
        "sound/disease/pop.mp3",              "sound/disease/Nosebleed.mp3",
        "sound/disease/sniff.mp3",            "sound/disease/sniff1.mp3",
        "sound/patient/laser.mp3",            "sound/patient/FalseTeeth.mp3",
        "sound/patient/Bracket.mp3",          "sound/patient/brush.mp3",
        "sound/patient/SlotFill_Tool.mp3",    "sound/patient/Repair_Tool.mp3",
        "sound/patient/Descaling.mp3",        "sound/patient/Tartar_Tool.mp3",
        "sound/patient/sop_up.mp3",           "sound/patient/one_case_ok.mp3",
        "sound/patient/treat/boy_treat.mp3",  "sound/patient/treat/dragon_treat.mp3",
        "sound/patient/treat/girl_treat.mp3", "sound/patient/treat/saucerman_treat.mp3",
        "sound/patient/treat/vampire_treat.mp3", "sound/patient/treat/overTreat.mp3",
        "sound/dub/13_n.mp3",                 "sound/dub/14_n.mp3",
        "sound/dub/15_n_b.mp3",               "sound/dub/15_n_g.mp3",
        "sound/dub/16_n_b.mp3",               "sound/dub/16_n_g.mp3",
        "sound/dub/17_n_b.mp3",               "sound/dub/17_n_g.mp3",
        // The dental pliers' pull; without it a pulled tooth would come out silently.
        "sound/disease/plier.mp3",
    };
    // Shares no path with the other three lists, so a sound from one of those that is wanted in
    // this room has to be listed here as well.
    static const std::vector<const char*> medicine = {
        "sound/disease/Bone.mp3",      "sound/disease/brain_puzzle.mp3", "sound/disease/heartbeat.mp3",
        "sound/disease/stomach.mp3",   "sound/disease/heal_up.mp3",      "sound/disease/Hemospast.mp3",
        "sound/disease/blood_pressure.mp3", "sound/dub/18_n_g.mp3",      "sound/dub/18_n_b.mp3",
        "sound/dub/19_n.mp3",          "sound/dub/20_n.mp3",             "sound/dub/20_n_e.mp3",
        "sound/dub/21_n_b.mp3",        "sound/dub/21_n_g.mp3",           "sound/dub/22_n_b.mp3",
        "sound/dub/22_n_g.mp3",        "sound/dub/23_n.mp3",             "sound/dub/23_2_n_b.mp3",
        "sound/dub/23_2_n_g.mp3",      "sound/dub/24_n_g.mp3",           "sound/dub/24_n_b.mp3",
    };
    // The list for every room type other than the three wards. The two pill sounds and
    // catch_item.mp3 are repeated from the surgery list, because only one room list is registered
    // per call and a game cannot count on another room's list having been loaded.
    static const std::vector<const char*> single = {
        "sound/disease/pill.mp3",       "sound/disease/PickupPill.mp3", "sound/disease/PlacePill.mp3",
        "sound/disease/Gear-1.mp3",     "sound/disease/Gear-2.mp3",     "sound/disease/select_item.mp3",
        "sound/disease/case.mp3",       "sound/disease/dianjiEnd.mp3",  "sound/disease/dianjiHeart.mp3",
        "sound/disease/dianjiStart.mp3", "sound/dub/25_n_1.mp3",        "sound/dub/25_n_2.mp3",
        "sound/dub/26_n_1.mp3",         "sound/dub/26_n_2.mp3",         "sound/dub/28_n.mp3",
        "sound/dub/29_n.mp3",           "sound/dub/29_p_b_1_r.mp3",     "sound/dub/29_p_g_1_r.mp3",
        "sound/dub/29_p_b_2_r.mp3",     "sound/dub/29_p_g_2_r.mp3",     "sound/dub/29_p_b_1_e.mp3",
        "sound/dub/29_p_g_1_e.mp3",     "sound/dub/29_p_b_2_e.mp3",     "sound/dub/29_p_g_2_e.mp3",
        "sound/dub/30_n.mp3",           "sound/dub/30_p_b_1_r.mp3",     "sound/dub/30_p_g_1_r.mp3",
        "sound/dub/30_p_b_2_r.mp3",     "sound/dub/30_p_g_2_r.mp3",     "sound/dub/30_p_b_1_e.mp3",
        "sound/dub/30_p_g_1_e.mp3",     "sound/dub/30_p_b_2_e.mp3",     "sound/dub/30_p_g_2_e.mp3",
        "sound/dub/31_n_b.mp3",         "sound/dub/31_n_g.mp3",         "sound/dub/31_p_b.mp3",
        "sound/dub/31_p_g.mp3",
        // the ambulance game's mask and paddle
        "sound/disease/catch_item.mp3",
    };
    // The parameter is a plain int, so values outside the enumeration can arrive too. They take
    // the default branch, which means that the function has a list to return for any input.
    switch (roomType) {
        case CLICK_SURGERY_ROOM:
            return surgery;
        case CLICK_ENT_ROOM:
            return ent;
        case CLICK_MEDICINE_ROOM:
            return medicine;
        default:
            return single;
    }
}
