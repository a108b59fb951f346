/*
 * Builds a one-question screen from a layout, hooks its buttons to this layer and hands the layout
 * to a modal dialog as content. A click is traced back to the button's key in the layout; a valid
 * answer is sent, then finish saves the flag and closeMe runs the callback and schedules the
 * survey's own removal. The typed age lives only in the layout's label, which is read again on
 * each click. m_closing marks the time between the answer and the removal, when further clicks do
 * nothing.
 */
#include "src/ui/YRPlayerSurvey.h"

#include <cstdlib>

#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefaults.h"
#include "engine/scene/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "src/toolkit/action/ZQActionRemove.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/sprite/ZQButton.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRModalDialog.h"

namespace {
constexpr const char* kTag = "YRPlayerSurvey";
// initAge builds the digit buttons' names with it, and onAgeButtonClick cuts it off again.
constexpr const char* kDigitPrefix = "num";
constexpr size_t kMaxAgeDigits = 2;
}  // namespace

const char* YRPlayerSurvey::documentOf(int type) {
    switch (type) {
        case YRSurveyTypeGender: return "playerSurvey/gender/gender.json";
        case YRSurveyTypeAgePink: return "playerSurvey/age_pink/age_pink.json";
        case YRSurveyTypeAgeGreen: return "playerSurvey/age_green/age_green.json";
        default: return "";
    }
}

// Both age screens share one key, so an answer on either stops the other from asking too.
const char* YRPlayerSurvey::keyOf(int type) {
    switch (type) {
        case YRSurveyTypeGender: return kGenderKey;
        case YRSurveyTypeAgePink:
        case YRSurveyTypeAgeGreen: return kAgeKey;
        default: return "";
    }
}

void YRPlayerSurvey::showEntry(int type, eng::Node* parent, int zOrder, eng::Ref* target,
                               std::function<void()> callback) {
    if (eng::UserDefaults::instance().getBool(keyOf(type), false)) {
        if (callback) callback();
        return;
    }
    showDialogWith(type, parent, zOrder, target, std::move(callback));
}

// Asks every time: only showEntry looks at the saved flag. The survey joins its parent before show
// because the dialog converts the window's corners through its parents.
YRPlayerSurvey* YRPlayerSurvey::showDialogWith(int type, eng::Node* parent, int zOrder, eng::Ref* target,
                                               std::function<void()> callback) {
    if (!parent) {
        eng::log(kTag, "showDialog: no parent, no survey");
        return nullptr;
    }
    auto* survey = new YRPlayerSurvey();
    if (!survey->init(type, target, std::move(callback))) {
        delete survey;
        return nullptr;
    }
    survey->autorelease();
    parent->addChild(survey, zOrder);
    survey->show();
    return survey;
}

bool YRPlayerSurvey::init(int type, eng::Ref* target, std::function<void()> callback) {
    m_target = target;
    m_callback = std::move(callback);
    m_type = type;
    if (!eng::Layer::init()) return false;
    const char* document = documentOf(type);
    if (!*document) {
        eng::log(kTag, "init: unknown survey type %d", type);
        return false;
    }
    m_layout = ZQLayerJson::create();
    if (!m_layout || !m_layout->initFromJsonFile(document)) {
        eng::log(kTag, "init: %s does not load, no survey", document);
        return false;
    }
    const bool ready = type == YRSurveyTypeGender ? initGender(kButtonTouchPriority) : initAge(kButtonTouchPriority);
    if (!ready) return false;

    // With a centre anchor that counts for the position, the panel sits in the middle of the
    // visible area: origin (0, 60) and size 960 × 520 give (480, 320).
    m_layout->setAnchorPoint(eng::Point(0.5f, 0.5f));
    m_layout->ignoreAnchorPointForPosition(false);
    eng::Director* director = eng::Director::getInstance();
    const eng::Point origin = director->getVisibleOrigin();
    const eng::Size size = director->getVisibleSize();
    m_layout->setPosition(origin.x + size.width / 2, origin.y + size.height / 2);

    m_dialog = YRModalDialog::create(m_layout);
    if (!m_dialog) return false;
    // Must follow create, which gives the content priority −127. Panel and dialog can share a
    // priority because the dialog refuses touches inside its content while open.
    m_dialog->touchPriority = kDialogTouchPriority;
    // The panel itself swallows at the dialog's priority: a tap on it reaches nothing below.
    m_layout->setNewTouchPriority(kDialogTouchPriority);
    addChild(m_dialog);
    return true;
}

bool YRPlayerSurvey::initGender(int priority) {
    for (const char* name : {"btnGirl", "btnBoy"}) {
        if (!ZQBase::convertToZQBase(m_layout->getSubNodeByKey(name))) {
            eng::log(kTag, "initGender: %s has no button \"%s\", no survey", documentOf(m_type), name);
            return false;
        }
        m_layout->setSubNodeOnClick<YRPlayerSurvey>(name, this, &YRPlayerSurvey::onGenderButtonClick, 1, priority, true);
    }
    return true;
}

bool YRPlayerSurvey::initAge(int priority) {
    eng::Node* label = m_layout->getSubNodeByKey("textAge");
    if (!dynamic_cast<eng::LabelTTF*>(label) && !dynamic_cast<eng::LabelBMFont*>(label)) {
        eng::log(kTag, "initAge: %s has no text label \"textAge\", no survey", documentOf(m_type));
        return false;
    }
    m_ageLabel = label;
    std::vector<std::string> names = {"btnCancel", "btnOK"};
    for (int digit = 0; digit <= 9; ++digit) names.push_back(kDigitPrefix + std::to_string(digit));
    // All twelve buttons are checked before any is hooked up, which also lets btnCancel be used
    // below without a null test.
    for (const std::string& name : names) {
        if (!ZQBase::convertToZQBase(m_layout->getSubNodeByKey(name))) {
            eng::log(kTag, "initAge: %s has no button \"%s\", no survey", documentOf(m_type), name.c_str());
            return false;
        }
    }
    m_layout->getSubNodeByKey("btnCancel")->setVisible(false);
    for (const std::string& name : names)
        m_layout->setSubNodeOnClick<YRPlayerSurvey>(name, this, &YRPlayerSurvey::onAgeButtonClick, 1, priority, true);
    return true;
}

void YRPlayerSurvey::show() {
    if (m_dialog) m_dialog->show(YRModalDialogAnimationPop);
}

// Runs once; m_closing is set first so that a callback calling back in returns at once. Called
// without an answer, it still runs the callback but saves no flag, so the question can come up
// again.
void YRPlayerSurvey::closeMe() {
    if (m_closing) return;
    m_closing = true;
    ZQUtils::playEffect("close");
    if (m_dialog) m_dialog->close(false);
    // The target stays alive through its own callback, then the survey lets it go.
    eng::RefPtr<eng::Ref> target = m_target;
    // The members are emptied before the call, so the callback cannot run twice. A moved-from
    // std::function has no specified content, hence the explicit null.
    std::function<void()> callback = std::move(m_callback);
    m_callback = nullptr;
    m_target = nullptr;
    if (callback) callback();
    // 1 s leaves the dialog time to hide at 0.6 s. It then goes together with the survey, its
    // parent, which is why it was closed without removal.
    runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveDelay), ZQActionRemove::create()));
}

// The flag is stored before closeMe, so a callback that asks again through showEntry finds the
// question answered.
void YRPlayerSurvey::finish(const char* key) {
    eng::UserDefaults& defaults = eng::UserDefaults::instance();
    defaults.setBool(key, true);
    defaults.flush();
    closeMe();
}

void YRPlayerSurvey::onGenderButtonClick(eng::Node* node, void*) {
    // A further tap during the closing second would send a second answer.
    if (m_closing) return;
    const char* name = m_layout->getSubKeyByNode(node);
    if (!name) return;
    const std::string key = name;
    if (key == "btnGirl")
        ZQUtils::callaction_void(kAnalyticsAction, "gender,girl");
    else if (key == "btnBoy")
        ZQUtils::callaction_void(kAnalyticsAction, "gender,boy");
    else
        return;
    finish(kGenderKey);
}

std::string YRPlayerSurvey::getAgeText() const {
    if (auto* ttf = dynamic_cast<eng::LabelTTF*>(m_ageLabel)) return ttf->getString();
    if (auto* bm = dynamic_cast<eng::LabelBMFont*>(m_ageLabel)) return bm->getString();
    return "";
}

void YRPlayerSurvey::setAgeText(const std::string& text) {
    if (auto* ttf = dynamic_cast<eng::LabelTTF*>(m_ageLabel)) ttf->setString(text);
    if (auto* bm = dynamic_cast<eng::LabelBMFont*>(m_ageLabel)) bm->setString(text);
}

void YRPlayerSurvey::onAgeButtonClick(eng::Node* node, void*) {
    if (m_closing || !m_ageLabel) return;
    const char* found = m_layout->getSubKeyByNode(node);
    if (!found) return;
    const std::string name = found;
    const std::string text = getAgeText();
    if (name == "btnOK") {
        // Refuses an empty text, "0" and "00", and the pad stays open. "07" counts as 7 but is
        // sent as typed, "age,07".
        if (!text.empty() && std::atoi(text.c_str()) > 0) {
            ZQUtils::callaction_void(kAnalyticsAction, ("age," + text).c_str());
            finish(kAgeKey);
        } else {
            ZQUtils::showMessage("Please enter your Age.");
        }
    } else if (name == "btnCancel") {
        setAgeText("");
        node->setVisible(false);
    } else if (name.rfind(kDigitPrefix, 0) == 0) {
        // A third digit is ignored, so 99 is the highest age that can be typed. With "3" in the
        // label, num4 gives "34".
        if (text.size() >= kMaxAgeDigits) return;
        if (eng::Node* cancel = m_layout->getSubNodeByKey("btnCancel")) cancel->setVisible(true);
        setAgeText(text + name.substr(std::char_traits<char>::length(kDigitPrefix)));
    }
}
