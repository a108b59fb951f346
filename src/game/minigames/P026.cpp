/*
 * Hands over five tools in table order and glides each onto its silhouette. The tools are built at
 * the start and kept in m_tools; loadTool puts the next usable one into the hand and moves
 * m_nextTool past it. When a tool meets its spot, onHandToolTouching marks both done, starts the
 * glide and loads the next tool in the same step, so placing drives the whole sequence. When
 * loadTool finds nothing more, the base is asked for the finish.
 */
#include "src/game/minigames/P026.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLog = "P026";
}  // namespace

const P026::Tool P026::kSequence[P026::kTools] = {
    {"disease/P026/007.png", "Rect1", eng::Point(100, 10)},
    {"disease/P026/005.png", "Rect2", eng::Point(0, 30)},
    {"disease/P026/003.png", "Rect3", eng::Point(70, 100)},
    {"disease/P026/006.png", "Rect4", eng::Point(100, 10)},
    {"disease/P026/004.png", "Rect5", eng::Point(30, 90)},
};

P026* P026::create() { return eng::createAutoreleased<P026>(); }

bool P026::initP026() {
    // A room without its layout still opens (and can be left by its back button).
    if (!initWithFileName(kLayout, true, false)) return true;
    setPointCollisionFlag(false);
    // All five built now, so a missing piece is reported as the room opens.
    for (int i = 0; i < kTools; ++i) m_tools[static_cast<size_t>(i)] = creatToolLayer(kSequence[i].picture, kSequence[i].rect);
    loadTool(0);
    return true;
}

// Passes over entries whose tool could not be built. If entry 1 is null, loadTool(1) hands over
// entry 2 and sets m_nextTool to 3. After the fifth tool m_nextTool is 5, the loop does not run
// and the result is false.
bool P026::loadTool(int index) {
    for (int i = index; i < kTools; ++i) {
        if (LayerExpand* tool = m_tools[static_cast<size_t>(i)].get()) {
            initHandWithLayer(tool, kSequence[i].point, kToolTag);
            m_nextTool = i + 1;
            return true;
        }
    }
    m_nextTool = kTools;
    return false;
}

LayerExpand* P026::creatToolLayer(const std::string& picture, const std::string& rectangleKey) {
    ZQSprite* sprite = ZQSprite::create(picture);
    if (!sprite || !sprite->isSpriteLoaded()) {
        eng::log(kLog, "no tool picture %s: the tool is skipped", picture.c_str());
        return nullptr;
    }
    LayerExpand* tool = LayerExpand::create();
    if (!tool) return nullptr;
    sprite->setAnchorPoint(eng::Point(0, 0));
    sprite->setPosition(eng::Point(0, 0));
    tool->setContentSize(sprite->getContentSize());
    tool->addChild(sprite, 0, LayerExpand::kPictureTag);
    const eng::Rect* correct = m_layout ? m_layout->getRectByKey(rectangleKey) : nullptr;
    if (correct) {
        tool->setCorrectRect(*correct);
    } else {
        // An empty rectangle: without one the tool would hang on any silhouette.
        eng::log(kLog, "no rectangle %s for %s: the tool fits nowhere", rectangleKey.c_str(), picture.c_str());
        tool->setCorrectRect(eng::Rect(-1e6f, -1e6f, 0, 0));
    }
    return tool;
}

void P026::onBeginIntoScene() {}

void P026::onHandToolTouchAble(eng::Node*, void*) { ZQUtils::playEffect("PickupTool"); }

void P026::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    // Fetched before loadTool below changes the tool in the hand; the rest of this step must go on
    // working with the placed one.
    LayerExpand* tool = Hand::convertToLayerExpand(getToolLayer());
    if (!spot || !tool || !m_layout || spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    // A tool meeting two spots in one step is placed once.
    if (tool->getDiseaseStatus() == DISEASE_STATUS_DONE || !tool->getParent()) return;
    ++m_toolsPlaced;
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    tool->setDiseaseStatus(DISEASE_STATUS_DONE);
    tool->moveAble = false;
    const eng::Size size = spot->getContentSize();
    // Steps from the spot's centre to its lower left corner, because the tool's picture starts at
    // the tool's origin. A spot at (300, 200) of 100 by 60 gives (250, 170).
    const eng::Point corner = spot->getPosition() - eng::Point(size.width / 2, size.height / 2);
    // MoveTo works in the space of the tool's parent, while the corner is in layout space, so it
    // is converted by way of world space.
    const eng::Point target = tool->getParent()->convertToNodeSpace(m_layout->convertToWorldSpace(corner));
    tool->stopAllActions();
    tool->runAction(eng::Sequence::create(eng::MoveTo::create(kGlideSeconds, target),
                                          eng::CallFuncN::create(this, &P026::onMoveToolLayerCurrent)));
    // At once, while the placed one still glides; past the fifth nothing more is loaded.
    if (!loadTool(m_nextTool)) checkAllDiseaseClean(false);
}

// Sounds on arrival, 0.3 s after the placing. By then the next tool has been loaded, or, for the
// last one, the finish has been asked for.
void P026::onMoveToolLayerCurrent(eng::Node*) {
    ZQUtils::playEffect("PlaceTool");
    onPlaySoundInPlayGame(false, true, false, "_n");
}
