/*
 * Builds and runs the busy indicator: a turning sprite and a text over a dimmed layer. show()
 * starts the spin and, if asked, a one-shot timer; hide() cancels that timer. If the timer fires
 * first, onTimeout() runs the callback and then hides the indicator.
 */
#include "view/Waiting.h"

#include "Tools.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

namespace {
constexpr int kSpinTag = 0x5157;
}

CWaiting::CWaiting() {
    init();
    setClearOnClose(false);
    setCloseOnClick(false);
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    m_spinner = CTools::createSprite("zhuanquan.png");
    if (m_spinner != nullptr) {
        m_spinner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_spinner->setPosition(win.width / 2 - 50, win.height / 2);
        addChild(m_spinner);
    }
    if (engine::Sprite* text = CTools::createSprite("qingshaohou.png")) {
        text->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        text->setPosition(win.width / 2, win.height / 2);
        addChild(text);
    }
    setTouchPriority(kTouchPriority);
}

CWaiting::~CWaiting() {
    unscheduleAllSelectors();
    if (m_timeoutCallback != nullptr) m_timeoutCallback->release();
}

void CWaiting::show(float timeout, engine::Node* parent) {
    initWithColor(engine::Color4B(0, 0, 0, 200));
    Dialog::show(parent);
    m_timeout = timeout;
    if (m_spinner != nullptr) {
        // Showing again would otherwise add a second endless rotation, and the spinner would turn
        // twice as fast. One turn takes 0.7 seconds.
        m_spinner->stopActionByTag(kSpinTag);
        engine::Action* spin = engine::RepeatForever::create(engine::RotateBy::create(0.7f, 360.f));
        spin->setTag(kSpinTag);
        m_spinner->runAction(spin);
    }
    // With kNoTimeout a timer left from an earlier show() keeps running.
    if (timeout != kNoTimeout) {
        unschedule(ENGINE_SCHEDULE(CWaiting::onTimeout));
        scheduleOnce(ENGINE_SCHEDULE(CWaiting::onTimeout), timeout);
    }
}

void CWaiting::hide() {
    // A reply that arrived in time must not be followed by a late time-out.
    unschedule(ENGINE_SCHEDULE(CWaiting::onTimeout));
    Dialog::hide();
}

bool CWaiting::isTimeoutPending() const { return isScheduled(ENGINE_SCHEDULE(CWaiting::onTimeout)); }

void CWaiting::setTimeoutCallback(engine::CallFunc* callback) {
    // Returns early for the same callback; otherwise the new one is retained before the old one is
    // released.
    if (callback == m_timeoutCallback) return;
    if (callback != nullptr) callback->retain();
    if (m_timeoutCallback != nullptr) m_timeoutCallback->release();
    m_timeoutCallback = callback;
}

void CWaiting::onTimeout(float) {
    // The callback may drop the last outside reference to the indicator, which hide() below still
    // needs.
    retain();
    if (m_timeoutCallback != nullptr) {
        engine::CallFunc* cb = m_timeoutCallback;
        // Held separately, since the callback may itself call setTimeoutCallback() and release the
        // stored one.
        cb->retain();
        cb->setTarget(this);
        cb->execute();
        // The target is set for this call only, so the callback does not keep pointing at the
        // indicator.
        cb->setTarget(nullptr);
        cb->release();
    }
    hide();
    release();
}
