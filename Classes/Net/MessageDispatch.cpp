/*
 * Drives the connection from the main thread. Once run() has scheduled it, update() delivers the
 * buffered frames and calls stop() when the pass reports no connection. A loss that has to be
 * reported then goes from stop() through _logoff to the box, and from the box's button through
 * _onNetError to the log-off hook.
 */
#include "Net/MessageDispatch.h"

#include "Net/NetHooks.h"
#include "Net/NetServer.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"

CMessageDispatch::CMessageDispatch() = default;

CMessageDispatch::~CMessageDispatch() {
    if (m_running) engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    if (m_connectCall) m_connectCall->release();
}

void CMessageDispatch::run() {
    if (m_running) return;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, kUpdatePriority, false);
    m_running = true;
}

void CMessageDispatch::stop() {
    // After a failed first connect the pass was not running, so stop() ends here and only the
    // connect-failure box appears.
    if (!m_running) return;
    nethooks::destroyGuideController();
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    m_running = false;
    // A broken peer is reported even when a close was expected (during the login, say).
    const bool broken = NetServer::takeBrokenClose();
    if (broken || !nethooks::isDisconnectExpected()) {
        // The lambda captures no pointer, so it does not depend on this object still existing when
        // it runs.
        engine::postToMainThread([] { CMessageDispatch::getHinstance()->_logoff(0.0f); });
    }
}

void CMessageDispatch::setConnectCall(engine::CallFunc* callback) {
    if (callback == m_connectCall) return;
    // Retained before the old one is released, in case the old callback holds the last reference
    // to the new one.
    if (callback) callback->retain();
    if (m_connectCall) m_connectCall->release();
    m_connectCall = callback;
}

void CMessageDispatch::update(float /*dt*/) {
    const bool connected = NetServer::dispatchPass();
    // Also runs after the pass that found the connection gone, so the effects of its last frames
    // are announced before stop().
    nethooks::dispatchPassDone();
    if (!connected) stop();
}

void CMessageDispatch::onConnectOk(float /*dt*/) {
    if (m_connectCall) m_connectCall->execute();
}

void CMessageDispatch::onConnectErr(float /*dt*/) {
    engine::log("connect faild");
    nethooks::hideWaiting();
    nethooks::showConnectionLostBox(ENetMessageBox::kConnectFailed);
}

void CMessageDispatch::_logoff(float /*dt*/) {
    // No answer comes on a lost connection: the busy indicator would only hide the box's meaning.
    nethooks::hideWaiting();
    nethooks::showConnectionLostBox(ENetMessageBox::kConnectionLost);
}

void CMessageDispatch::_onNetError(engine::Node* /*sender*/) { nethooks::logOff(); }
