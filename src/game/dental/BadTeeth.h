#pragma once
// Bad teeth pulled with pliers: the pliers clamp on a bad tooth, the child wiggles them (a wiggle counts
// when it moves more than 10 points and comes more than 150 ms after the last), and the first good
// wiggle more than 3 s after the first pulls the tooth. A picker of false teeth then puts one in.
#include <cstdint>

#include "engine/base/Ref.h"
#include "src/game/dental/DentalBase.h"

class YRModalDialog;
class ZQSpritePList;

class BadTeeth : public DentalBase {
public:
    static constexpr float kWiggleMinStep = 10.f;
    static constexpr int64_t kWiggleGapMs = 150;
    static constexpr int64_t kPullAfterMs = 2999;
    static constexpr int kDialogZOrder = 2000;
    static const char* const kBigPicker;
    static const char* const kSmallPicker;

    static BadTeeth* create();
    void initBadTeeth(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least);
    void initVariable();
    void clampingPliers();
    void releasePliers();
    void initPopTooth();
    int getToothNum() const;
    void onExtraction(eng::Node* node, void* data);
    void onTeethDialogClick(eng::Node* node, void* data);

    bool onLayerWillMoveTo(eng::Node* node, void* data) override;
    void onHealDentalCallBack(eng::Node* node, void* data) override;
    void setFlag(bool flag) override;

    bool isClamped() const { return m_clamped; }
    // Front teeth (3–6, 11–14) take the big picker.
    static bool isFrontTooth(int number) { return (number >= 3 && number <= 6) || (number >= 11 && number <= 14); }
    YRModalDialog* getBigDialog() const { return m_bigDialog.get(); }
    YRModalDialog* getSmallDialog() const { return m_smallDialog.get(); }
    YRModalDialog* getShownDialog() const;

private:
    ZQSprite* jaw(int tag) const;
    void buildPicker(const char* file, eng::RefPtr<ZQSpritePList>& picker, eng::RefPtr<YRModalDialog>& dialog,
                     bool& tried);
    void extract();

    bool m_clamped = false;
    bool m_extracting = false;
    int64_t m_wiggleStart = 0;
    int64_t m_lastWiggle = 0;
    eng::RefPtr<ZQSpritePList> m_bigPicker, m_smallPicker;
    eng::RefPtr<YRModalDialog> m_bigDialog, m_smallDialog;
    bool m_bigTried = false, m_smallTried = false;
};
