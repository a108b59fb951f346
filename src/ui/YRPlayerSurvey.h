#pragma once
// YRPlayerSurvey: asks the player once for a gender or an age (typed on a ten-key pad), sends the
// answer as an analytics event (bridge action 43), remembers that it was answered and calls the asking
// scene back. Its screens are JSON layouts shown in a modal dialog.
//
// A scene calls one of the three static entries; the callback comes after the answer, or before the
// entry returns when the question was answered before (then nothing shows and nothing is sent).
//
// Touches: the survey's buttons at −200001, the dialog and the panel at −200000, so a tap on or beside
// the panel reaches nothing below it. The callback's target is retained while the survey is open.
//
// A layout that does not load, or lacks "textAge" or one of its buttons, gives no survey: a log line
// and no callback. Game thread only.
#include <functional>
#include <string>
#include <type_traits>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

class ZQLayerJson;
class YRModalDialog;

enum YRSurveyType : int {
    YRSurveyTypeGender = 0,
    YRSurveyTypeAgePink = 1,
    YRSurveyTypeAgeGreen = 2,
};

class YRPlayerSurvey : public eng::Layer {
public:
    static constexpr int kButtonTouchPriority = -200001;
    static constexpr int kDialogTouchPriority = -200000;
    static constexpr float kRemoveDelay = 1.0f;
    static constexpr const char* kGenderKey = "playerSurveyGender";
    static constexpr const char* kAgeKey = "playerSurveyAge";
    static constexpr int kAnalyticsAction = 43;

    template <class C>
    using Member = void (C::*)();

    template <class C>
    static void showGenderDialog(eng::Node* parent, int zOrder, std::type_identity_t<C>* target, Member<C> member) {
        showEntry(YRSurveyTypeGender, parent, zOrder, target, bind(target, member));
    }
    template <class C>
    static void showAgeDialogPink(eng::Node* parent, int zOrder, std::type_identity_t<C>* target, Member<C> member) {
        showEntry(YRSurveyTypeAgePink, parent, zOrder, target, bind(target, member));
    }
    template <class C>
    static void showAgeDialogGreen(eng::Node* parent, int zOrder, std::type_identity_t<C>* target, Member<C> member) {
        showEntry(YRSurveyTypeAgeGreen, parent, zOrder, target, bind(target, member));
    }
    // The survey shown, or null when it could not be built.
    template <class C>
    static YRPlayerSurvey* showDialog(int type, eng::Node* parent, int zOrder, std::type_identity_t<C>* target,
                                      Member<C> member) {
        return showDialogWith(type, parent, zOrder, target, bind(target, member));
    }

    // The document and the persisted key of a type ("" for an unknown type).
    static const char* documentOf(int type);
    static const char* keyOf(int type);

    using eng::Layer::init;
    bool init(int type, eng::Ref* target, std::function<void()> callback);
    bool initGender(int priority);
    bool initAge(int priority);
    void show();
    void closeMe();
    void onGenderButtonClick(eng::Node* node, void* data);
    void onAgeButtonClick(eng::Node* node, void* data);

    int getSurveyType() const { return m_type; }
    ZQLayerJson* getLayout() const { return m_layout; }
    YRModalDialog* getDialog() const { return m_dialog; }
    bool isClosing() const { return m_closing; }
    // The age typed so far.
    std::string getAgeText() const;

    // For the entries: the type's key is set, or the survey was built and shown.
    static void showEntry(int type, eng::Node* parent, int zOrder, eng::Ref* target, std::function<void()> callback);
    static YRPlayerSurvey* showDialogWith(int type, eng::Node* parent, int zOrder, eng::Ref* target,
                                          std::function<void()> callback);

private:
    template <class C>
    static std::function<void()> bind(C* target, Member<C> member) {
        if (!target || !member) return {};
        return [target, member] { (target->*member)(); };
    }
    void setAgeText(const std::string& text);
    void finish(const char* key);

    int m_type = YRSurveyTypeGender;
    eng::RefPtr<eng::Ref> m_target;
    std::function<void()> m_callback;
    ZQLayerJson* m_layout = nullptr;   // a child of the dialog
    YRModalDialog* m_dialog = nullptr;  // a child of the survey
    eng::Node* m_ageLabel = nullptr;    // the layout's "textAge"
    bool m_closing = false;
};
