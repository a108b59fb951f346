/*
 * Clears a particle cloud by moving the spray's tip about in it. It loads no picture layout and
 * skips the base hit test, checking the tip against the cloud's own rectangle instead; the last
 * timed halving marks the one tooth taken as treated and runs the shared final check.
 */
#include "src/game/dental/Halitosis.h"

#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

Halitosis* Halitosis::create() { return eng::createAutoreleased<Halitosis>(); }

void Halitosis::initHalitosis(const char* cloudFile, ZQLayerPList* toothLayer, bool* flags,
                              eng::ParticleSystem* spray) {
    m_spray = spray;
    m_toothLayer = toothLayer;
    m_cloud = eng::ParticleSystem::create(cloudFile ? cloudFile : "");
    setUpListening();
    setOnWillMoveTo(this, &DentalBase::onLayerWillMoveTo);
    if (!m_cloud) {
        // Without a cloud there is nothing to spray away: no tooth is taken.
        eng::log("ZQUtils", "%s: %s", "initHalitosis: no cloud, nothing afflicted", cloudFile ? cloudFile : "(null)");
        return;
    }
    m_cloud->setContentSize(eng::Size(300, 150));
    m_cloud->setPosition(eng::Point(380, 440));
    addChild(m_cloud, 300);
    // Stays -1 when all 16 teeth are already flagged; m_total is then 0 and no tooth is marked.
    int tooth = -1;
    randomTooth(&tooth, 1, flags, 0);
    if (tooth < 0) return;
    m_currentTooth = toothAt(tooth);
    setToothState(m_currentTooth, kToothAfflicted);
    m_total = 1;
}

bool Halitosis::onLayerWillMoveTo(eng::Node*, void* data) {
    if (!m_flag || m_cleanDentalFlag || !m_cloud || !data) return false;
    eng::Touch* touch = static_cast<ZQTouchEvent*>(data)->touch;
    if (!touch) return false;
    const eng::Size size = m_cloud->getContentSize();
    // For the 300 by 150 cloud this spans -150 to 150 and -75 to 75 about the origin.
    const eng::Rect rect(-size.width / 2, -size.height / 2, size.width, size.height);
    const eng::Point tip = m_cloud->convertToNodeSpaceAR(touch->getLocation()) + m_touchOffset;
    if (rect.containsPoint(tip)) {
        const int64_t now = ZQUtils::millisecond();
        // 0 means the clock isn't running, so the first step inside only starts it. A step 1000 ms
        // later still halves once, as the clock restarts at now; eight halvings need at least 1600
        // ms.
        if (m_sprayStart == 0) m_sprayStart = now;
        if (now - m_sprayStart > kHalvingGapMs) {
            eng::Color4F variance = m_cloud->getEndColorVar();
            variance.a /= 2;
            m_cloud->setEndColorVar(variance);
            m_sprayStart = now;
            ++m_halvings;
            if (m_halvings >= kHalvings) {
                m_cleanDentalFlag = true;
                setDentalFinished(nullptr);
                m_cloud->stopSystem();
                m_cloud->removeFromParent();
                // Cleared so that no later step touches the removed cloud.
                m_cloud = nullptr;
                setToothState(m_currentTooth, kToothTreated);
                onCheckAllDentalClean();
            }
        }
        m_inCloud = true;
    } else if (m_inCloud) {
        m_sprayStart = 0;
        m_inCloud = false;
    }
    return false;
}
