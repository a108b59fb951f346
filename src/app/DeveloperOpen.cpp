/*
 * Turns a typed route name into something shown over the running scene. openDeveloperRoute() tests
 * the name against one route after another, and the first match handles it and returns. The
 * survey, gate and layout routes create a DeveloperOpener, a small node that receives the
 * component's callback and logs the outcome under the route's name. The layout route works in two
 * steps: it starts a preload and builds the dialog only in the preload's callback.
 */
#include "src/app/DeveloperOpen.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "src/app/DeveloperGallery.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/layout/ZQLayerJsonPreload.h"
#include "src/ui/YRForParent.h"
#include "src/ui/YRModalDialog.h"
#include "src/ui/YRPlayerSurvey.h"

namespace hospital {
namespace {

constexpr const char* kTag = "open";
// Above every scene layer and its curtain.
constexpr int kOpenZOrder = 10000;

// Logs the answer of what it opened; lives as a child of the scene until then.
class DeveloperOpener : public eng::Node {
public:
    // The result is autoreleased, so the caller has to give it an owner: the survey and layout
    // routes add it to the scene, and the gate route keeps it in a callback.
    static DeveloperOpener* create(const std::string& name) {
        auto* opener = eng::createAutoreleased<DeveloperOpener>();
        if (opener) opener->m_name = name;
        return opener;
    }
    void onAnswered() {
        eng::log(kTag, "open: %s answered", m_name.c_str());
        // Removal is the last step because it may release the opener; m_name has to be read before
        // it.
        removeFromParent();
    }
    void onPassed(int tag, const std::string& text) {
        eng::log(kTag, "open: %s passed %d %s", m_name.c_str(), tag, text.c_str());
        removeFromParent();
    }
    void onClickOutside(eng::Node* node, void*) {
        eng::log(kTag, "open: %s closed", m_name.c_str());
        // The callback receives a plain node, so the cast picks out the dialog and leaves any
        // other node alone.
        if (auto* dialog = dynamic_cast<YRModalDialog*>(node)) dialog->close(true);
        removeFromParent();
    }

private:
    std::string m_name;
};

// The document in a modal dialog at the window's centre; a tap outside closes it.
bool showJsonLayout(eng::Scene* scene, const std::string& name, const std::string& file) {
    ZQLayerJson* layout = ZQLayerJson::create(file);
    if (!layout) {
        eng::log(kTag, "open: %s: the layout does not build", name.c_str());
        return false;
    }
    eng::Director* director = eng::Director::getInstance();
    const eng::Point origin = director->getVisibleOrigin();
    const eng::Size size = director->getVisibleSize();
    layout->setAnchorPoint(eng::Point(0.5f, 0.5f));
    // Makes the position refer to the anchor point. With the anchor at 0.5, 0.5 the layout's
    // middle lands on the centre of the visible area.
    layout->ignoreAnchorPointForPosition(false);
    layout->setPosition(origin.x + size.width / 2, origin.y + size.height / 2);
    YRModalDialog* dialog = YRModalDialog::create(layout);
    if (!dialog) return false;
    DeveloperOpener* opener = DeveloperOpener::create(name);
    if (!opener) return false;
    // The scene becomes the opener's owner before the dialog is given its pointer as the callback
    // target.
    scene->addChild(opener);
    dialog->setOnClickOutside<DeveloperOpener>(opener, &DeveloperOpener::onClickOutside);
    scene->addChild(dialog, kOpenZOrder);
    dialog->show(YRModalDialogAnimationPop);
    eng::log(kTag, "open: %s", name.c_str());
    return true;
}

}  // namespace

bool openDeveloperRoute(const std::string& name) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        eng::log(kTag, "open: %s: no running scene", name.c_str());
        return false;
    }
    int survey = -1;
    if (name == "survey-gender") survey = YRSurveyTypeGender;
    if (name == "survey-age-pink") survey = YRSurveyTypeAgePink;
    if (name == "survey-age-green") survey = YRSurveyTypeAgeGreen;
    // −1 means that the name was none of the survey names, in which case the tests below go on.
    if (survey >= 0) {
        DeveloperOpener* opener = DeveloperOpener::create(name);
        if (!opener) return false;
        scene->addChild(opener);
        // Through the entries, so an answered question calls back at once as in the game.
        if (survey == YRSurveyTypeGender)
            YRPlayerSurvey::showGenderDialog<DeveloperOpener>(scene, kOpenZOrder, opener, &DeveloperOpener::onAnswered);
        else if (survey == YRSurveyTypeAgePink)
            YRPlayerSurvey::showAgeDialogPink<DeveloperOpener>(scene, kOpenZOrder, opener, &DeveloperOpener::onAnswered);
        else
            YRPlayerSurvey::showAgeDialogGreen<DeveloperOpener>(scene, kOpenZOrder, opener, &DeveloperOpener::onAnswered);
        eng::log(kTag, "open: %s", name.c_str());
        return true;
    }
    if (name == "toolkit-gallery") {
        scene->addChild(createToolkitGallery(), kOpenZOrder);
        eng::log(kTag, "open: %s", name.c_str());
        return true;
    }
    const std::string gate = "parents-gate";
    // The prefix is compared with its trailing space, so "parents-gate 3" matches, while
    // "parents-gates" falls through to the unknown name at the end.
    if (name == gate || name.rfind(gate + " ", 0) == 0) {
        // "parents-gate N" asks for N taps instead of a drawn number.
        const std::string count = name.substr(gate.size());
        if (!count.empty()) {
            // The remainder still starts with the space, which atoi skips: " 3" gives 3. Text
            // without a leading number gives 0 and is turned away by the range test.
            const int n = std::atoi(count.c_str());
            if (n < 2 || n > 4) {
                eng::log(kTag, "open: %s: the tap count is 2, 3 or 4", name.c_str());
                return false;
            }
            // Must come before showWith(), since the count applies to the next gate.
            YRForParent::forceNextTapCount(n);
        }
        // Named without the number, so the log says "parents-gate passed" whether or not a count
        // was given.
        DeveloperOpener* opener = DeveloperOpener::create(gate);
        if (!opener) return false;
        YRForParent* shown = YRForParent::showWith(
            scene, kOpenZOrder,
            [opener = eng::RefPtr<DeveloperOpener>(opener)](int tag, const std::string& text) {
                opener->onPassed(tag, text);
            },
            1, "demo");
        if (!shown) {
            // Nothing opened, so the forced count is set back to 0 and does not carry over to a
            // later gate.
            YRForParent::forceNextTapCount(0);
            eng::log(kTag, "open: %s: no gate (one is open, or its layout does not build)", name.c_str());
            return false;
        }
        // The gate's callback holds the opener: it goes with the gate, passed or not.
        eng::log(kTag, "open: %s", name.c_str());
        return true;
    }
    const std::string prefix = "json:";
    if (name.rfind(prefix, 0) == 0) {
        // Preloaded first (pictures and skeletons), built in the callback.
        const std::string file = name.substr(prefix.size());
        // The reference keeps the scene object alive until the callback is done with it. It may
        // have been replaced on the stage by then, which is why the callback asks isRunning()
        // before it shows anything.
        eng::RefPtr<eng::Scene> keep(scene);
        ZQLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, [keep, name](const std::string& preloaded, void*) {
            eng::log(kTag, "open: %s preloaded", preloaded.c_str());
            if (keep->isRunning()) showJsonLayout(keep.get(), name, preloaded);
        });
        eng::log(kTag, "open: %s preloading", name.c_str());
        // True here means only that the preload was requested. A layout that fails to build later
        // shows up in the log, not in this result.
        return true;
    }
    eng::log(kTag, "open: unknown name %s", name.c_str());
    return false;
}

}  // namespace hospital
