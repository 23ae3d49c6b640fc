/*
 * Keeps the last position the host reported and tells one listener about it. deliverLocation
 * stores the position and schedules onGetLocationSuccess, which takes itself off the scheduler and
 * runs the retained callback. The position is stored first, so the callback can read it from the
 * getters.
 */
#include "platform/LocationServer.h"

#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "platform/JavaHelper.h"

CLocationServer::CLocationServer() = default;

CLocationServer::~CLocationServer() {
    // The scheduler forgets a destroyed target on its own; the callback is ours to drop.
    if (m_successCallback != nullptr) m_successCallback->release();
    m_successCallback = nullptr;
}

bool CLocationServer::requestLocation() { return CJavaHelper::callActivity("requestLocation"); }

void CLocationServer::setLocation(double latitude, double longitude) {
    m_latitude = latitude;
    m_longitude = longitude;
}

void CLocationServer::setLocationSuccessCallback(engine::CallFunc* callback) {
    if (callback == nullptr || callback == m_successCallback) return;
    // Retained before the old one is released, since the old callback may hold the last reference
    // to the new one.
    callback->retain();
    if (m_successCallback != nullptr) m_successCallback->release();
    m_successCallback = callback;
}

void CLocationServer::deliverLocation(double latitude, double longitude) {
    setLocation(latitude, longitude);
    engine::Director::getInstance()->getScheduler()->schedule(
        ENGINE_SCHEDULE(CLocationServer::onGetLocationSuccess), this, 0.f, false);
}

void CLocationServer::onGetLocationSuccess(float) {
    engine::Director::getInstance()->getScheduler()->unschedule(
        ENGINE_SCHEDULE(CLocationServer::onGetLocationSuccess), this);
    engine::CallFunc* callback = m_successCallback;
    if (callback == nullptr) return;
    // The callback may install another one or release this server; both references keep the two
    // objects alive until execute() has returned.
    callback->retain();
    retain();
    callback->execute();
    release();
    callback->release();
}
