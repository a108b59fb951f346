/*
 * Turns a clinic's disorders into a queue of closures and runs the front one on each update until
 * it returns true. The opening plan is queued in one go, but many steps read the clinic only when
 * they run and then add further steps, which land directly behind them. The order of calls in a
 * plan method is therefore the order of play. All input passes through touch(), which remembers
 * the finger for the steps that follow, and fail() swaps the queue for a stub so that the play
 * ends.
 */
#include "shell/headless/ClinicPlayer.h"

#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "src/game/dental/BadTeeth.h"
#include "src/game/dental/DecayedTooth.h"
#include "src/game/dental/Halitosis.h"
#include "src/game/dental/HideDental.h"
#include "src/game/dental/Patient.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/ui/YRModalDialog.h"

namespace {
constexpr const char* kTag = "ClinicPlayer";
constexpr int kDown = 0, kMove = 1, kUp = 2;

eng::Point centreInWorld(eng::Node* node) {
    // Null gives a default Point, so the step closures can pass the result of a sprite lookup
    // straight in.
    if (!node) return eng::Point();
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Point(s.width / 2, s.height / 2));
}

// The tip of each tool from the finger, in the tray.
eng::Point tipOffset(int toolTag) {
    switch (toolTag) {
        case 10: return {-70, 120};
        case 20: return {3, 165};
        case 30: return {-18, 132};
        case 31: return {38.5f, 131};
        case 40: return {-19, 73};
        case 50: return {-5, 142};
        case 60: return {-5, 100};
        case 61: return {-83, 55};
        default: return {};
    }
}

// Slots of the disorder's document that still wait for the tool: afflicted marks, or (for the lower
// stage of a two-stage disorder, which carries no mark) pictures shown and not yet treated.
std::vector<int> waitingSlots(DentalBase* d, int from, int to) {
    std::vector<int> out;
    ZQLayerPList* doc = d ? d->getDentalLayer() : nullptr;
    if (!doc) return out;
    // The range is half open and cut to the document's size, so asking for 16 to 32 is fine on a
    // shorter document.
    for (int s = from; s < to && s < doc->getSubNodeCount(); ++s) {
        ZQSprite* sprite = doc->getSubSpriteByIndex(s);
        if (!sprite) continue;
        // A visible slot 3 with tag 0 waits in a mixed disorder but not in another one; slot 20
        // waits only with tag 1001 in both.
        const bool waiting = s < 16 && d->isMixedDental() ? sprite->isVisible() && sprite->getUserTag() != 1000.f
                                                          : sprite->getUserTag() == 1001.f;
        if (waiting) out.push_back(s);
    }
    return out;
}
}  // namespace

ClinicPlayer* ClinicPlayer::create(Patient* clinic) {
    if (!clinic) return nullptr;
    auto* player = eng::createAutoreleased<ClinicPlayer>();
    if (!player) return nullptr;
    // The clinic must be set before plan(), which reads the look and the disorders through it.
    player->m_clinic = clinic;
    player->plan();
    player->scheduleUpdate();
    return player;
}

Patient* ClinicPlayer::findClinic() { return eng::findFirst<Patient>(eng::Director::getInstance()->getRunningScene()); }

eng::Point ClinicPlayer::fingerFor(int toolTag, const eng::Point& tipWorld) const {
    ZQLayer* tray = m_clinic ? m_clinic->getTray() : nullptr;
    if (!tray) return tipWorld;
    // The offset is subtracted in the tray's space, so the tray's own transform applies to it.
    // With tool 20 and a tip at tray point (500, 400) the finger goes to (497, 235).
    return tray->convertToWorldSpace(tray->convertToNodeSpace(tipWorld) - tipOffset(toolTag));
}

// ===== Running ==========================================================================================

void ClinicPlayer::update(float dt) {
    if (m_done) return;
    // Kept for the steps, which take no argument but count time with it.
    m_dt = dt;
    // Success and failure both end here, in the update that finds the queue empty; m_failure tells
    // them apart.
    if (m_steps.empty()) {
        m_done = true;
        unscheduleUpdate();
        eng::log(kTag, "%s", hasFailed() ? ("ClinicPlayer: gave up: " + m_failure).c_str() : "ClinicPlayer: done");
        return;
    }
    // A step may add steps: they run right after it.
    m_running = true;
    // The running step still sits at index 0, so what it adds starts at 1, each behind the one
    // before: if A adds B and C, the queue reads A, B, C and then the rest.
    m_insertAt = 1;
    // Run from a copy, because the step may insert into the queue or clear it through fail() while
    // its closure is executing. The copy is dropped afterwards, so counters that must last from
    // frame to frame sit behind shared_ptr in the closures.
    const Step step = m_steps.front();
    const bool finished = step();
    m_running = false;
    // A step that returns false stays at the front and runs again in the next update.
    if (finished && !m_steps.empty()) m_steps.pop_front();
}

void ClinicPlayer::add(Step step) {
    if (m_running) {
        m_steps.insert(m_steps.begin() + static_cast<std::ptrdiff_t>(m_insertAt), std::move(step));
        ++m_insertAt;
    } else {
        m_steps.push_back(std::move(step));
    }
}

void ClinicPlayer::fail(const std::string& why) {
    // The first reason is kept; later ones do not overwrite it. A step should add nothing after
    // failing, since m_insertAt keeps its count while the queue shrinks to one entry.
    if (m_failure.empty()) m_failure = why;
    // Lifts the finger so that the dispatcher is not left with an open touch.
    if (m_fingerDown) touch(kUp, m_finger);
    m_steps.clear();
    // If the failing step returns false, the stub is not popped in this update: it runs in the
    // next one, and the play ends one frame later.
    m_steps.push_back([] { return true; });  // popped by the running update; the next one ends
}

void ClinicPlayer::touch(int phase, const eng::Point& design) {
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = director->getOpenGLView();
    // The dispatcher takes pixels while m_finger stays in design points, the space the steps
    // compute in. Without a view the design point is passed on unconverted.
    const eng::Point pixel = view ? view->convertDesignToPixel(design) : design;
    eng::TouchDispatcher* dispatcher = director->getTouchDispatcher();
    if (!dispatcher) return;
    m_finger = design;
    if (phase == kDown) {
        m_fingerDown = true;
        dispatcher->touchBegan(kFingerId, pixel.x, pixel.y);
    } else if (phase == kMove) {
        dispatcher->touchMoved(kFingerId, pixel.x, pixel.y);
    } else {
        m_fingerDown = false;
        dispatcher->touchEnded(kFingerId, pixel.x, pixel.y);
    }
}

// ===== Step makers ======================================================================================

void ClinicPlayer::now(std::function<void()> action) {
    add([action] {
        action();
        return true;
    });
}

void ClinicPlayer::wait(double seconds) {
    auto left = std::make_shared<double>(seconds);
    // The first subtraction happens in the frame the step starts: wait(0.2) with frames of 1/60 s
    // is over on its twelfth.
    add([this, left] {
        *left -= static_cast<double>(m_dt);
        // The slack keeps a tiny rounding remainder from costing one more frame.
        return *left <= 1e-6;
    });
}

void ClinicPlayer::until(std::function<bool()> condition, double limit, const std::string& what) {
    auto spent = std::make_shared<double>(0);
    add([this, condition, spent, limit, what] {
        if (condition()) return true;
        *spent += static_cast<double>(m_dt);
        if (*spent > limit) fail("waited " + std::to_string(limit) + " s for " + what);
        return false;
    });
}

void ClinicPlayer::down(std::function<eng::Point()> where) {
    // where() is called when the step runs and not when it is planned, so it sees the sprites as
    // they stand by then.
    add([this, where] {
        touch(kDown, where());
        return true;
    });
}

void ClinicPlayer::glide(std::function<eng::Point()> where, int frames) {
    auto from = std::make_shared<eng::Point>();
    auto frame = std::make_shared<int>(0);
    add([this, where, frames, from, frame] {
        // The start is read on the first frame, since at planning time m_finger does not yet show
        // where the earlier steps will leave it.
        if (*frame == 0) *from = m_finger;
        ++*frame;
        const float t = static_cast<float>(*frame) / static_cast<float>(frames);
        // The target is asked for again on each frame, so the path follows one that moves, and the
        // last frame has t = 1 and lands on it. Ten frames from x 100 to x 200 go to 110, 120 and
        // so on up to 200. frames must be at least 1.
        touch(kMove, *from + (where() - *from) * t);
        return *frame >= frames;
    });
}

void ClinicPlayer::up() {
    add([this] {
        touch(kUp, m_finger);
        m_heldTool = 0;
        return true;
    });
}

void ClinicPlayer::grip(int toolTag) {
    add([this, toolTag] {
        ZQLayer* tool = m_clinic->getTool(toolTag);
        if (!tool || !tool->isVisible()) {
            fail("no tool " + std::to_string(toolTag) + " to take");
            return false;
        }
        const eng::Rect box = tool->getContentRectInWorld();
        touch(kDown, eng::Point(box.getMidX(), box.getMidY()));
        m_heldTool = toolTag;
        return true;
    });
    // Queued next to the step and not from inside it; when the tool is missing, fail() drops this
    // wait with the rest.
    wait(0.2);
}

void ClinicPlayer::tipOn(int toolTag, std::function<eng::Point()> where, int rubs) {
    // The finger must already be down from grip(), because this sends only moves.
    glide([this, toolTag, where] { return fingerFor(toolTag, where()); }, 10);
    auto done = std::make_shared<int>(0);
    if (rubs <= 0) return;
    add([this, toolTag, where, rubs, done] {
        // Swinging half a point to either side gives every rub a new position: three rubs go to
        // -0.5, +0.5 and -0.5.
        const float dx = (*done % 2) ? 0.5f : -0.5f;
        touch(kMove, fingerFor(toolTag, where() + eng::Point(dx, 0)));
        return ++*done >= rubs;
    });
}

void ClinicPlayer::tapAt(std::function<eng::Point()> where) {
    down(where);
    // A step of its own, so press and lift fall in two successive frames.
    add([this] {
        touch(kUp, m_finger);
        return true;
    });
}

// ===== The plan =========================================================================================

void ClinicPlayer::plan() {
    eng::log(kTag, "ClinicPlayer: look %d, disorders %zu", m_clinic->getLook(), m_clinic->getDisorderKinds().size());
    planLookAround();
    bool straw = false;
    for (const int kind : m_clinic->getDisorderKinds()) {
        planKind(kind);
        wait(0.6);  // the prompt fades
        // Checked while planning, so the straw is used once, behind the first disorder after which
        // the clinic has one to offer.
        if (!straw && m_clinic->getStraw()) {
            planStraw();
            straw = true;
        }
    }
    planAgainWhileDirty(1);
}

void ClinicPlayer::planAgainWhileDirty(int round) {
    // One disorder's treatment can leave another's tooth to do again (a disguised tooth shows its trouble
    // only once scanned): as a child would, go back to what is not clean yet.
    now([this, round] {
        // A disorder can count itself clean before its second stage is done (the germs shot, a cavity
        // not yet filled): the teeth say what is left.
        bool afflicted = false;
        if (ZQLayerPList* teeth = m_clinic->getToothLayer())
            for (int i = 0; i < teeth->getSubNodeCount(); ++i)
                afflicted = afflicted || DentalBase::toothState(teeth->getSubSpriteByIndex(i)) == kToothAfflicted;
        std::vector<int> left;
        // While any tooth is afflicted, all disorders go round again whatever their clean flag
        // says; otherwise just those not flagged clean.
        for (const int kind : m_clinic->getDisorderKinds())
            if (DentalBase* d = m_clinic->getDisorder(kind); d && (afflicted || !d->getCleanDentalFlag()))
                left.push_back(kind);
        if (left.empty()) return;
        // The first play came before round 1, so the checks numbered 1, 2 and 3 each start another
        // treatment and the one numbered 4 gives up.
        if (round > 3) {
            fail("disorders still not clean after three rounds");
            return;
        }
        eng::log(kTag, "ClinicPlayer: round %d for %zu disorders", round + 1, left.size());
        for (const int kind : left) {
            planKind(kind);
            wait(0.6);
        }
        // Queued behind the treatments just added, so the next check sees their result.
        planAgainWhileDirty(round + 1);
    });
}

void ClinicPlayer::planLookAround() {
    down([] { return eng::Point(150, 650); });
    glide([] { return eng::Point(900, 700); }, 30);
    up();
}

void ClinicPlayer::planStraw() {
    // Take the straw where it lies on the screen, bring its end into the mouth, suck a while, let go.
    auto start = std::make_shared<eng::Point>();
    down([this, start] {
        ZQSprite* straw = m_clinic->getStraw();
        *start = straw->convertToWorldSpace(eng::Point(200, straw->getContentSize().height - 30));
        return *start;
    });
    glide(
        [this, start] {
            ZQSprite* straw = m_clinic->getStraw();
            ZQLayer* tray = m_clinic->getTray();
            ZQSprite* mouth = m_clinic->getModelLayer() ? m_clinic->getModelLayer()->getSubSpriteByKey("mouth") : nullptr;
            const eng::Point tip = tray->convertToWorldSpace(straw->getSavedPosition() +
                                                             eng::Point(Patient::kStrawTipX, Patient::kStrawTipY));
            // The finger moves by the vector that carries the straw's tip to the mouth. From a
            // start of (200, 100), with the tip at (300, 400) and the mouth at (500, 450), it ends
            // at (400, 150).
            return *start + (centreInWorld(mouth) - tip);
        },
        40);
    wait(2.0);
    up();
    wait(0.3);
}

void ClinicPlayer::planPullBadTeeth(BadTeeth* bad, int pulled) {
    // One tooth at a time, read again after each: the pliers take the tooth they close on, which may be
    // a bad neighbour of the one aimed at, so the next is whichever is still waiting.
    now([this, bad, pulled] {
        const std::vector<int> left = waitingSlots(bad, 0, 16);
        if (left.empty()) return;
        // Counts attempts, so a tooth that keeps coming back as waiting cannot loop for ever.
        if (pulled >= 16) {
            fail("bad teeth left after sixteen pulls");
            return;
        }
        const int s = left.front();
        grip(20);
        tipOn(20, [bad, s] { return centreInWorld(bad->getDentalLayer()->getSubSpriteByIndex(s)); }, 1);
        auto base = std::make_shared<eng::Point>();
        auto wiggles = std::make_shared<int>(0);
        auto since = std::make_shared<double>(0);
        add([this, bad, base, wiggles, since] {
            // Out when the false-tooth picker shows: a tooth came out.
            if (YRModalDialog* picker = bad->getShownDialog(); picker && picker->isShowing()) return true;
            // Taken once, before the first swing, so that the swings keep to one centre and do not
            // drift.
            if (*wiggles == 0 && *since == 0) *base = m_finger;
            *since += static_cast<double>(m_dt);
            if (*since < 0.4) return false;
            *since = 1e-9;
            // One swing every 0.4 s, 60 points to the right and then to the left of the base; the
            // twenty-first ends the attempt as failed.
            touch(kMove, *base + eng::Point((*wiggles % 2) ? -60.f : 60.f, 0));
            if (++*wiggles > 20) fail("the bad tooth stayed in");
            return false;
        });
        up();
        wait(0.8);
        tapAt([bad] {
            auto* picker = dynamic_cast<ZQSpritePList*>(bad->getShownDialog()->getContent());
            return centreInWorld(picker ? picker->getSubSpriteByKey("tooth_2") : nullptr);
        });
        wait(0.8);
        // This only queues a step and returns, so the calls do not nest; the next pull is planned
        // when that step runs.
        planPullBadTeeth(bad, pulled + 1);
    });
}

void ClinicPlayer::planKind(int kind) {
    DentalBase* d = m_clinic->getDisorder(kind);
    if (!d) {
        // Failing has to wait for its turn in the queue: a direct fail() during planning would
        // clear the steps so far, and the rest of the plan would be appended behind the stub.
        now([this, kind] { fail("no disorder of kind " + std::to_string(kind)); });
        return;
    }
    auto spot = [d](int slot) {
        // Hands out a closure, so the slot's position is looked up again each time a glide asks
        // for it.
        return [d, slot] { return centreInWorld(d->getDentalLayer()->getSubSpriteByIndex(slot)); };
    };
    // Runs treat for each waiting slot, read when this step runs.
    auto each = [this, d](int from, int to, std::function<void(int)> treat) {
        // The steps that treat adds go between this one and the up() queued after it, so the tool
        // stays in hand from the first slot to the last.
        now([d, from, to, treat] {
            for (int s : waitingSlots(d, from, to)) treat(s);
        });
    };
    switch (kind) {
        case 0: {
            auto* hal = static_cast<Halitosis*>(d);
            auto cloud = [hal] {
                eng::ParticleSystem* c = hal->getCloud();
                // The cloud may be gone while the glide is still under way; the fixed point then
                // gives the glide a target.
                return c ? c->convertToWorldSpaceAR(eng::Point()) : eng::Point(512, 450);
            };
            grip(10);
            tipOn(10, cloud, 0);
            auto frames = std::make_shared<int>(0);
            add([this, hal, cloud, frames] {
                // The cloud's disappearance is the sign of success. The limit below counts frames,
                // not seconds: 900 is 15 s at 60 frames per second.
                if (!hal->getCloud()) return true;
                touch(kMove, fingerFor(10, cloud() + eng::Point((++*frames % 2) ? 0.5f : -0.5f, 0)));
                if (*frames > 900) fail("the bad breath stayed");
                return false;
            });
            up();
            break;
        }
        case 1:
            planPullBadTeeth(static_cast<BadTeeth*>(d), 0);
            break;
        case 2: {
            grip(31);
            auto frames = std::make_shared<int>(0);
            add([this, d, frames] {
                // In a repeat round with the flag already set this ends at once, and the play
                // moves on to the filling.
                if (d->getCleanDentalFlag()) return true;
                // Aim at a germ while it shows.
                for (int s : waitingSlots(d, 16, 32)) {
                    ZQSprite* germ = d->getDentalLayer()->getSubSpriteByIndex(s);
                    // Only the first visible waiting germ gets a move in a frame. A frame with
                    // none visible sends nothing but still counts towards the 3600.
                    if (!germ->isVisible()) continue;
                    touch(kMove, fingerFor(31, centreInWorld(germ) + eng::Point((*frames % 2) ? 0.5f : -0.5f, 0)));
                    break;
                }
                if (++*frames > 3600) fail("germs left");
                return false;
            });
            up();
            wait(1.2);
            grip(30);
            each(0, 16, [this, spot](int s) {
                tipOn(30, spot(s), 0);
                wait(0.4);
            });
            up();
            break;
        }
        case 3:
            grip(40);
            each(0, 16, [this, spot](int s) { tipOn(40, spot(s), 30); });
            up();
            break;
        case 4:
            grip(50);
            each(0, 16, [this, spot](int s) { tipOn(50, spot(s), 2); });
            up();
            break;
        case 5:
            grip(60);
            each(16, 32, [this, d, spot](int s) {
                // Off the teeth first, so the scan of the tooth passed on the way stops; again if the
                // disguise is still there.
                auto tries = std::make_shared<int>(0);
                auto scan = std::make_shared<std::function<void()>>();
                // A strong capture of scan would make the function own itself and never be freed.
                const std::weak_ptr<std::function<void()>> again = scan;
                *scan = [this, d, spot, s, tries, again] {
                    tipOn(60, [] { return eng::Point(512, 150); }, 0);
                    tipOn(60, spot(s), 0);
                    wait(1.6);
                    tipOn(60, spot(s), 1);
                    // The step keeps the scan alive until it has run.
                    now([this, d, s, tries, self = again.lock()] {
                        if (d->getDentalLayer()->getSubSpriteByIndex(s)->getUserTag() != 1001.f) return;
                        // tries is shared by the repeats for one tooth, so the fourth scan without
                        // success fails. Slot 16 is reported as tooth 1.
                        if (++*tries > 3) fail("the disguise of tooth " + std::to_string(s - 15) + " stayed");
                        else if (self) (*self)();
                    });
                };
                (*scan)();
            });
            up();
            wait(0.5);
            grip(61);
            // These slots are read after all the scans, so teeth whose trouble came to light in
            // them are included.
            each(0, 16, [this, spot](int s) {
                tipOn(61, spot(s), 0);
                wait(0.7);
            });
            up();
            break;
        default: break;
    }
}
