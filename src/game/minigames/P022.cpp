/*
 * Lets the player rub marks away and sends a pill from mark to mark as they clear. Each mark is
 * drawn onto a canvas that an eraser pen wears off, while a grid of cells measures how much has
 * been rubbed. When few enough cells are left the mark is done. The pill's tag holds the number of
 * the mark it waits for, so marks may be cleared in any order but are passed in sequence. The end
 * of the last path starts the room's own finish.
 */
#include "src/game/minigames/P022.h"

#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/input/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/base/MiniGameRoom.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/draw/ZQCanvas.h"
#include "src/toolkit/draw/ZQPen.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRToolbar.h"

namespace {

constexpr const char* kLog = "P022";

// Seconds of the first three segments of each mark's path; 0 means 1.0 s, as does every later segment.
constexpr float kSegmentSeconds[P022::kMarks][3] = {
    {1.0f, 0.7f, 0.7f}, {1.0f, 0, 0}, {1.0f, 0, 0}, {1.5f, 0.5f, 0.5f}, {1.5f, 0, 0}, {0.6f, 0.6f, 1.7f}, {1.0f, 0, 0},
};

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string markKey(int k) { return ZQUtils::stringAddInt("disease_", k, 3); }

// "{x,y}" with two whole decimal numbers (the shared reader would take "{x,1}" as (0, 1)).
bool parsePoint(const std::string& text, eng::Point& out) {
    // The shortest possible text has five characters. As the first is a brace and the last is a
    // brace, the comma found below lies between them and neither length can fall below zero.
    if (text.size() < 5 || text.front() != '{' || text.back() != '}') return false;
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    // For "{12,-3.5}" the comma is at index 3, so a is "12" and b is "-3.5".
    const std::string a = text.substr(1, comma - 1), b = text.substr(comma + 1, text.size() - comma - 2);
    char* end = nullptr;
    const float x = std::strtof(a.c_str(), &end);
    // strtof stops at the terminator of an empty text too and returns 0, so emptiness needs its
    // own test. The test of *end rejects trailing characters, as in "12a".
    if (a.empty() || *end != '\0') return false;
    const float y = std::strtof(b.c_str(), &end);
    if (b.empty() || *end != '\0') return false;
    out = eng::Point(x, y);
    return true;
}

// "{A}|{B}|{C}": the anchor and its two handles. False for a text without two "|" or a bad point.
bool parseEntry(const std::string& text, eng::Point out[3]) {
    // A further "|" stays in the third part, where parsePoint rejects it. On failure some of the
    // points may already be written, so the caller must drop the whole entry.
    const size_t first = text.find('|');
    if (first == std::string::npos) return false;
    const size_t second = text.find('|', first + 1);
    if (second == std::string::npos) return false;
    const std::string parts[3] = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                                  text.substr(second + 1)};
    for (int i = 0; i < 3; ++i)
        if (!parsePoint(parts[i], out[i])) return false;
    return true;
}

}  // namespace

P022* P022::create() {
    auto* game = new P022();
    // Until autorelease nothing else owns the object, so a failed init has to delete it here.
    if (!game->init()) {
        delete game;
        return nullptr;
    }
    game->autorelease();
    return game;
}

// Reads up to three characters after the last underscore: "disease_004" gives 4. A key without an
// underscore or without digits there gives 0, which callers treat as no mark, since marks count
// from 1.
int P022::markNumberOf(const std::string& key) {
    const size_t underscore = key.rfind('_');
    if (underscore == std::string::npos) return 0;
    return std::atoi(key.substr(underscore + 1, 3).c_str());
}

// Null without a layout, for an unknown key, or while the child is not a SpriteDisease;
// changeDiseaseToSpriteDisease therefore has to run before this is used.
SpriteDisease* P022::getMark(int k) const {
    if (!m_layout) return nullptr;
    return dynamic_cast<SpriteDisease*>(m_layout->getSubNodeByKey(markKey(k)));
}

ZQCanvas* P022::getCanvas(int k) const {
    if (k < 1 || k > kMarks) return nullptr;
    return m_canvases[static_cast<size_t>(k - 1)];
}

float P022::segmentSeconds(int mark, int segment) {
    // Both numbers count from 1. Mark 4 takes 1.5 s for segment 1 and 0.5 s for segment 2; mark 2
    // has 0 in the table for segment 2 and so takes 1.0 s, as does segment 5 of any mark.
    if (mark < 1 || mark > kMarks || segment < 1 || segment > 3) return 1.0f;
    const float seconds = kSegmentSeconds[mark - 1][segment - 1];
    return seconds > 0 ? seconds : 1.0f;
}

// ===== Building =========================================================================================

bool P022::initP022() {
    // A room without its layout still opens (and can be left by its back button).
    if (!initWithFileName(kLayoutFile, false, false)) return true;
    m_layout->setPosition(m_layout->getPosition().x, m_layout->getPosition().y - kLayoutDrop);
    // The marks must be converted and numbered before the canvases are built, because getMark
    // finds only SpriteDisease children.
    changeDiseaseToSpriteDisease();

    m_pill = m_layout->getSubSpriteByKey("pill");
    if (m_pill) {
        m_pill->moveAble = false;
        // The pill begins by waiting for mark 1. The tag goes up only when a path ends.
        m_pill->setUserTag(1);
    } else {
        eng::log(kLog, "no pill in %s", kLayoutFile);
    }

    ZQLayer* input = ZQLayer::create();
    input->swallowTouches = true;
    // The layer has to count as movable for its move handler to be asked, but that handler refuses
    // each move, so the layer itself stays put.
    input->moveAble = true;
    input->setContentSize(m_layout->getContentSize());
    input->noClickMoveEffect();
    input->setOnWillMoveTo<P022>(this, &P022::onLayerWillMoving);
    m_layout->addChild(input);
    m_inputLayer = input;

    for (int k = 1; k <= kMarks; ++k) {
        SpriteDisease* mark = getMark(k);
        if (!mark) {
            eng::log(kLog, "no mark %s in %s", markKey(k).c_str(), kLayoutFile);
            continue;
        }
        ZQCanvas* canvas = creatCanvas(mark);
        if (!canvas) continue;
        if (ZQPen* pen = ZQPen::create(kBrushFile)) {
            // In eraser mode the pen takes away the mark's picture, and whatever lies beneath the
            // canvas shows through.
            pen->setPenEraserMode(true);
            pen->setPenSize(0.5f, 0);
            canvas->setPen(pen);
        }
        m_layout->addChild(canvas, kCanvasZ);
        m_canvases[static_cast<size_t>(k - 1)] = canvas;
    }
    // A loop of its own, so that a mark gets its cells even when its canvas could not be made.
    for (int k = 1; k <= kMarks; ++k) {
        const std::string key = ZQUtils::stringAddInt("Rect_", k, 3);
        const eng::Rect* rect = m_layout->getRectByKey(key);
        auto& cells = m_cells[static_cast<size_t>(k - 1)];
        if (rect) separRect(cells, *rect, kCellSize, kCellSize);
        if (cells.empty()) eng::log(kLog, "no cells for mark %d (%s missing or empty): it finishes at its first rub", k, key.c_str());
    }
    return true;
}

void P022::changeDiseaseToSpriteDisease() {
    // The base swaps the sprites first; only then does the cast below find marks to number.
    // cleanDiseaseCallBack compares these numbers with the pill's tag.
    DiseaseBase::changeDiseaseToSpriteDisease("disease");
    if (!m_layout) return;
    for (int i = 0; i < m_layout->getSubNodeCount(); ++i) {
        const std::string key = m_layout->getSubKeyByIndex(i);
        if (!contains(key, "disease")) continue;
        if (auto* mark = dynamic_cast<SpriteDisease*>(m_layout->getSubNodeByIndex(i)))
            mark->setUserTag(static_cast<float>(markNumberOf(key)));
    }
}

ZQCanvas* P022::creatCanvas(ZQSprite* mark) {
    const eng::Size size = mark->getContentSize();
    ZQCanvas* canvas = ZQCanvas::create();
    if (!canvas) return nullptr;
    canvas->setCanvasSize(static_cast<int>(size.width), static_cast<int>(size.height));
    canvas->ignoreAnchorPointForPosition(false);
    // The canvas is centred on the mark's position and has its size, so the picture drawn into it
    // covers the mark when the mark is anchored at its centre too.
    canvas->setAnchorPoint(eng::Point(0.5f, 0.5f));
    canvas->setPosition(mark->getPosition());
    canvas->setTouchDrawEnabled(true, false, false, false);
    canvas->setTouchDrawOutside(true);
    // The same touch must also reach the input layer: the canvas wears the picture off while the
    // layer counts the cells.
    canvas->swallowsTouches = false;
    // Before the swallowing input layer, which would otherwise take every touch first.
    canvas->setTouchDrawPriority(kCanvasTouchPriority);
    canvas->beginRenderVisit();
    visitDisease(mark, canvas);
    // The mark is drawn once, between begin and end; from then on the canvas holds the picture
    // that gets rubbed.
    canvas->endRenderVisit(true);
    return canvas;
}

// The mark is moved to the middle of the canvas just for the drawing, for example to (50, 30) on a
// canvas of 101 x 60, and then put back. It has to be visible to be drawn and stays hidden
// afterwards, yet it still serves for hit tests and keeps the status.
void P022::visitDisease(ZQSprite* mark, ZQCanvas* canvas) {
    const eng::Point position = mark->getPosition();
    const eng::Size size = canvas->getCanvasSize();
    mark->setVisible(true);
    mark->setPosition(static_cast<float>(static_cast<int>(size.width) / 2), static_cast<float>(static_cast<int>(size.height) / 2));
    mark->visit();
    mark->setVisible(false);
    mark->setPosition(position);
}

void P022::separRect(std::vector<eng::Rect>& cells, const eng::Rect& rect, float width, float height) {
    // A step of 0 or less would keep the loops below from ever ending.
    if (width <= 0 || height <= 0) return;
    // Cells are laid from the lower corner and the last ones may stick out. A rectangle of 50 x 30
    // with cells of 20 x 20 gives three columns and two rows, six cells in all. An empty rectangle
    // gives none.
    for (float y = rect.getMinY(); y < rect.getMaxY(); y += height)
        for (float x = rect.getMinX(); x < rect.getMaxX(); x += width) cells.emplace_back(x, y, width, height);
}

// Removes one cell at most and returns at once, because erasing invalidates the iterator. A quick
// stroke can therefore jump over cells, which the threshold in clearCanvas makes up for.
void P022::eraseVectorElement(std::vector<eng::Rect>& cells, const eng::Point& point) {
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it->containsPoint(point)) {
            cells.erase(it);
            return;
        }
}

// ===== Opening ==========================================================================================

void P022::onBeginIntoScene() {
    ZQUtils::playEffect("stomach");
    // Coming in again must not start a second repeat; the flag is set once and stays set.
    if (!m_stomachScheduled) {
        schedule(&P022::onPlaystomachSound, kStomachSeconds);
        m_stomachScheduled = true;
    }
    DiseaseBase::onBeginIntoScene();
}

void P022::onPlaystomachSound(float) { ZQUtils::playEffect("stomach"); }

// ===== Rubbing ==========================================================================================

bool P022::onLayerWillMoving(eng::Node*, void* data) {
    auto* event = static_cast<ZQTouchEvent*>(data);
    if (!m_layout || !event || !event->touch) return false;
    const eng::Point world = event->touch->getLocation();
    // The cells were cut from layout rectangles, so they need the point in layout space, whereas
    // each mark is tested in its own space below.
    const eng::Point p = m_layout->convertToNodeSpace(world);
    SpriteDisease* mark = nullptr;
    std::string markKeyFound;
    for (int i = 0; i < m_layout->getSubNodeCount() && !mark; ++i) {
        const std::string key = m_layout->getSubKeyByIndex(i);
        if (!contains(key, "disease")) continue;
        auto* candidate = dynamic_cast<SpriteDisease*>(m_layout->getSubNodeByIndex(i));
        // Finished marks are passed over, so where two overlap, the one still dirty gets the rub.
        // The search stops at the first hit.
        if (!candidate || candidate->getDiseaseStatus() != DISEASE_STATUS_DIRTY) continue;
        const eng::Size size = candidate->getContentSize();
        if (eng::Rect(0, 0, size.width, size.height).containsPoint(candidate->convertToNodeSpace(world))) {
            mark = candidate;
            markKeyFound = key;
        }
    }
    if (!mark) return false;
    onPlayIntervalSound(1000, "swab");
    const int k = markNumberOf(markKeyFound);
    // The number indexes the cell lists, so a key without a usable number must stop here.
    if (k < 1 || k > kMarks) return false;
    auto& cells = m_cells[static_cast<size_t>(k - 1)];
    // A point on the mark but outside its cells removes nothing, though the threshold is still
    // tested.
    if (!cells.empty()) eraseVectorElement(cells, p);
    clearCanvas(cells, getCanvas(k), mark, thresholdOf(k));
    // False on each way out: the rubbing is done here, and the layer must not follow the finger.
    return false;
}

void P022::clearCanvas(std::vector<eng::Rect>& cells, ZQCanvas* canvas, SpriteDisease* mark, int threshold) {
    // With a threshold of 5, six cells left keep the mark going and five finish it. The status
    // test lets each mark finish only once.
    if (!mark || static_cast<int>(cells.size()) > threshold || mark->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    mark->setDiseaseStatus(DISEASE_STATUS_DONE);
    if (canvas) {
        // Wipes the scraps of the picture that the pen did not reach.
        canvas->beginDrawWithClear(0, 0, 0, 0);
        canvas->endRenderVisit(true);
    }
    eng::log(kLog, "mark %d done with %d cells left", static_cast<int>(mark->getUserTag()), static_cast<int>(cells.size()));
    cells.clear();
    cleanDiseaseCallBack(m_pill, mark);
}

// ===== The pill's journey ===============================================================================

void P022::cleanDiseaseCallBack(ZQSprite* pill, SpriteDisease* mark) {
    if (!pill || !mark) return;
    const int tag = static_cast<int>(pill->getUserTag());
    // If mark 3 is cleared while the tag is 1, nothing happens now; onBezierEnd finds it done when
    // the pill gets that far. As the tag keeps its value during a path, clearing the next mark
    // cannot start a second path on top of the first.
    if (tag != static_cast<int>(mark->getUserTag())) return;  // out of turn: waits for the pill
    startPlayButtonEffect(pill, ZQUtils::stringAddInt(kPathFolder, tag, 3) + ".plist");
}

void P022::startPlayButtonEffect(ZQSprite* pill, const std::string& pathFile) {
    std::vector<eng::Point> anchors, incoming, outgoing;
    std::string error;
    const std::optional<eng::Value> document = eng::PropertyList::readFile(pathFile, &error);
    if (!document || !document->isDictionary()) {
        eng::log(kLog, "no path %s: the pill ends its path at once", pathFile.c_str());
    } else {
        const eng::Value* points = document->asValueMap().find("points");
        if (!points || !points->isArray()) eng::log(kLog, "%s has no \"points\"", pathFile.c_str());
        if (points)
            for (const eng::Value& entry : points->asValueVector()) {
                eng::Point abc[3];
                if (!parseEntry(entry.asString(), abc)) {
                    eng::log(kLog, "%s: bad point text \"%s\", skipped", pathFile.c_str(), entry.asString().c_str());
                    // A bad entry is dropped from all three lists, which keeps them equally long.
                    // Its neighbours are then joined by one segment, and the later segments move
                    // down a number in the timing table.
                    continue;
                }
                anchors.push_back(abc[0]);
                incoming.push_back(abc[1]);
                outgoing.push_back(abc[2]);
            }
    }
    const int mark = static_cast<int>(pill->getUserTag());
    std::vector<eng::FiniteTimeAction*> steps;
    // The pill jumps to the first anchor, so a path should begin where the one before it ended if
    // the journey is to look unbroken.
    if (!anchors.empty()) pill->setPosition(anchors[0]);
    // Segment i leaves anchor i-1 by its outgoing handle and enters anchor i by its incoming one.
    // Four anchors make three segments; at mark 4 they take 1.5 + 0.5 + 0.5 = 2.5 s.
    for (size_t i = 1; i < anchors.size(); ++i)
        steps.push_back(eng::BezierTo::create(segmentSeconds(mark, static_cast<int>(i)), outgoing[i - 1], incoming[i], anchors[i]));
    // Added even when no path could be read, so the sequence is never empty and the journey goes
    // on to the next mark.
    steps.push_back(eng::CallFuncN::create([this](eng::Node* node) { onBezierEnd(node); }));
    pill->runAction(eng::Sequence::create(steps));
}

void P022::onBezierEnd(eng::Node* node) {
    auto* pill = dynamic_cast<ZQSprite*>(node);
    if (!pill || !m_layout) return;
    const int k = static_cast<int>(pill->getUserTag());
    // From here on the pill waits for the next mark. This must come before the call at the end,
    // which compares the tag with that mark's number.
    pill->setUserTag(static_cast<float>(k + 1));
    eng::log(kLog, "pill at mark %d", k);
    const std::string scar = "scar" + std::to_string(k);
    for (int i = 0; i < m_layout->getSubNodeCount(); ++i) {
        // Every child whose key holds the text fades, so a mark can have several scars.
        if (!contains(m_layout->getSubKeyByIndex(i), scar.c_str())) continue;
        if (ZQSprite* sprite = m_layout->getSubSpriteByIndex(i)) sprite->runActionFadeOut(0.3f, 0, true, 0, false);
    }
    onPlayIntervalSound(1200, "heal_up");
    // True after the last mark, for which there is no next one to look up.
    if (k + 1 == kMarks + 1) {
        pill->runActionFadeOut(0.3f, 0, true, 0, false);
        if (g_clickSprite) g_clickSprite->setDiseaseIndex(33);
        onPlaySoundInPlayGame(true, true, true, "_p");
        cleanAllDiseaseCallBack();
        return;
    }
    SpriteDisease* next = getMark(k + 1);
    // Catches up with a mark that was cleared ahead of its turn; otherwise the pill rests until
    // clearCanvas reports the mark.
    if (next && next->getDiseaseStatus() == DISEASE_STATUS_DONE) cleanDiseaseCallBack(pill, next);
}

// ===== The finish =======================================================================================

void P022::cleanAllDiseaseCallBack() {
    // The finish runs once; a second call would play the sounds again and queue another change of
    // scene.
    if (m_finishStarted) return;
    m_finishStarted = true;
    m_cleanReported = true;
    // Comes before the finish sound, which it would otherwise cut off as well.
    ZQUtils::stopAllEffect();
    ZQUtils::playEffect(kFinishSound);
    if (auto* room = dynamic_cast<MiniGameRoom*>(getParent()))
        if (YRToolbar* toolbar = room->getToolBar()) {
            toolbar->setVisible(false);
            toolbar->setEnabled(false, true);
        }
    // Without this the repeating sound would come back during the finish.
    unschedule(&P022::onPlaystomachSound);
    ZQUtils::hideAds();
    if (g_clickSprite) g_clickSprite->setDiseaseIndex(33);
    onPlaySoundInPlayGame(true, true, true, "_p");
    if (eng::ParticleSystem* particles = eng::ParticleSystem::create(kFinishParticles)) {
        m_finishParticle = particles;
        if (m_layout) m_layout->addChild(particles, kFinishParticleZ);
    } else {
        eng::log(kLog, "no particles %s", kFinishParticles);
    }
    // The change of scene depends only on this delay, so it comes even when the particles could
    // not be loaded.
    runAction(eng::Sequence::create(eng::DelayTime::create(kFinishSeconds),
                                    eng::CallFunc::create([this] { gotoNextScene(); })));
}
