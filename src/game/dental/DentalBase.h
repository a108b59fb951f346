#pragma once
// The base of every tooth disorder of the dental clinic. A disorder owns a layout document with one
// picture per tooth, afflicts some of the patient's 16 teeth, follows the tool the child drags over the
// mouth, finds the afflicted tooth under the tool's tip, counts treated teeth, stamps the tip board's
// check mark and tells the clinic when no afflicted tooth of any disorder is left.
//
// The layer never moves: it takes the drag reports of every touch (a huge touch rectangle, priority −8,
// below the tools' −10, neither swallows) and vetoes each step, using it only to test the tool's tip.
// It listens only while its own tool is held (`setFlag`).
#include <cstdint>
#include <functional>

#include "engine/action/Selector.h"
#include "engine/base/Geometry.h"
#include "src/toolkit/layer/ZQLayer.h"

class ZQLayerPList;
class ZQSprite;

// Engine user data of a patient's tooth, and toolkit user tags of a disorder picture.
inline constexpr int kToothHealthy = 0;
inline constexpr int kToothTreated = 1000;
inline constexpr int kToothAfflicted = 1001;
// Toolkit user tags of a patient's tooth: a tool tip is on its disorder / has left it.
inline constexpr float kToothTipOn = 1002.f;
inline constexpr float kToothTipLeft = 1003.f;

class DentalBase : public ZQLayer {
public:
    static constexpr int kToothCount = 16;
    static constexpr int kMostTeeth = 5;

    bool init() override;

    // Builds the disorder from its document. A missing document leaves a disorder that afflicts nothing.
    virtual bool initWithPList(const char* file, ZQLayerPList* toothLayer);
    void initPatientShow(ZQLayerPList* tipBoard, ZQLayer* tray, ZQLayerPList* toolbar);

    void setTouchOffset(const eng::Point& offset) { m_touchOffset = offset; }
    const eng::Point& getTouchOffset() const { return m_touchOffset; }
    void setMixedDental(bool mixed) { m_mixedDental = mixed; }
    bool isMixedDental() const { return m_mixedDental; }
    template <class C>
    void setOnCleanAllDentalCallback(C* target, void (C::*member)()) {
        if (target && member) m_onCleanAll = [target, member] { (target->*member)(); };
        else m_onCleanAll = nullptr;
    }

    // Chooses up to `count` distinct teeth not yet flagged, flags them and writes them to out; a length
    // of 0 means 16. Entries that were not filled keep their value.
    static void randomTooth(int* out, int count, bool* flags, int length);
    // Afflicts least … most (at most 5) free teeth; total counts the teeth actually afflicted.
    void initToothDental(bool* flags, int most, int least, bool keepTooth, bool showDisorder);
    // The hit test, run from onLayerWillMoveTo; data is the drag step's ZQTouchEvent.
    void onHealDental(eng::Node* node, void* data, bool lowerStage);

    void addCurrentCleanDentalNum(const char* promptKey);
    void addCurrentCleanDental2Num();
    void setDentalFinished(const char* promptKey);
    void onCheckAllDentalClean();
    // One tick of a fading treatment of the current sprite; `timer` is the subclass's timer member.
    void onCleanDentalTimer(float dt, int step, const eng::Selector& timer, bool& running, bool& done,
                            int threshold);
    void restoreLayer(ZQLayer* tool, bool draggable);

    // --- virtual operations (the base versions do nothing; will-move-to answers false) ----------
    virtual void onLayerTouchBegan(eng::Node* node, void* data);
    virtual bool onLayerWillMoveTo(eng::Node* node, void* data);
    virtual void onLayerTouchMoving(eng::Node* node, void* data);
    virtual void onLayerTouchEnded(eng::Node* node, void* data);
    virtual void onLayerMoveEnded(eng::Node* node, void* data);
    virtual void onHealDentalCallBack(eng::Node* node, void* data);
    virtual void onHealDentalMoveOut(eng::Node* node, void* data);
    virtual void onInitToothDentalCallBack(ZQSprite* sprite, int toothIndex);
    // Deaf again: a tip still marked on a tooth has left it, so the next grip starts with no stale mark.
    virtual void setFlag(bool flag);
    virtual void setToolLayer(ZQLayer* tool) { m_toolLayer = tool; }
    virtual void setToolLayer2(ZQLayer* tool) { m_toolLayer2 = tool; }
    virtual void setUsedTool(bool used) { m_usedTool = used; }
    virtual void setUsedTool2(bool used) { m_usedTool2 = used; }

    bool getFlag() const { return m_flag; }
    bool getCleanDentalFlag() const { return m_cleanDentalFlag; }
    bool getCleanDental2Flag() const { return m_cleanDental2Flag; }
    int getTotal() const { return m_total; }
    int getCleanDentalNum() const { return m_cleanDentalNum; }
    int getCleanDental2Num() const { return m_cleanDental2Num; }
    ZQLayerPList* getDentalLayer() const { return m_dentalLayer; }
    ZQLayerPList* getToothLayer() const { return m_toothLayer; }
    ZQLayer* getToolLayer() const { return m_toolLayer; }
    ZQLayer* getToolLayer2() const { return m_toolLayer2; }
    ZQSprite* getCurrentTooth() const { return m_currentTooth; }
    ZQSprite* getCurrentSprite() const { return m_currentSprite; }
    ZQSprite* getCurrentLowerSprite() const { return m_currentLowerSprite; }
    bool getUsedTool() const { return m_usedTool; }
    bool getUsedTool2() const { return m_usedTool2; }

    // Engine user data of a node as the treatment state.
    static int toothState(eng::Node* node);
    static void setToothState(eng::Node* node, int state);

protected:
    // The tool's tip in world space: the touch in the tool's parent, plus the touch offset.
    eng::Point tipInWorld(eng::Touch* touch) const;
    // Binds the huge touch rectangle and the flags every disorder shares.
    void setUpListening();
    ZQSprite* toothAt(int index) const;

    eng::Point m_touchOffset;
    ZQLayerPList* m_dentalLayer = nullptr;  // a child
    ZQLayerPList* m_tipBoard = nullptr;
    ZQLayer* m_tray = nullptr;
    ZQLayerPList* m_toolbar = nullptr;
    ZQLayerPList* m_toothLayer = nullptr;
    bool m_flag = false;
    std::function<void()> m_onCleanAll;
    ZQLayer* m_toolLayer = nullptr;
    ZQLayer* m_toolLayer2 = nullptr;
    ZQSprite* m_currentTooth = nullptr;
    ZQSprite* m_currentSprite = nullptr;
    ZQSprite* m_currentLowerSprite = nullptr;
    bool m_mixedDental = false;
    bool m_usedTool = false;
    bool m_usedTool2 = false;
    int m_total = 0;
    int m_cleanDentalNum = 0;
    int m_cleanDental2Num = 0;
    bool m_cleanDentalFlag = false;
    bool m_cleanDental2Flag = false;
};
