#include "view/loading/ResLoading.h"

#include "engine/actions/InstantActions.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"

namespace {
engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
}  // namespace

CResLoading::CResLoading() = default;

CResLoading::~CResLoading() {
    scheduler()->unscheduleUpdate(this);
    if (m_callback != nullptr) m_callback->release();
}

void CResLoading::pushLoading(ILoadingInterface* loader) { m_queue.push_back(loader); }

void CResLoading::Loading() {
    scheduler()->unscheduleUpdate(this);
    scheduler()->scheduleUpdate(this, 0, false);
}

void CResLoading::setProgressChangeCallback(engine::CallFunc* callback) {
    if (callback == nullptr) return;
    callback->retain();
    if (m_callback != nullptr) m_callback->release();
    m_callback = callback;
}

int CResLoading::getLoadPercentage() const { return static_cast<int>(m_progress * 100.f); }

void CResLoading::update(float) {
    const size_t n = m_queue.size();
    if (n == 0) return;
    ILoadingInterface* loader = m_queue.front();
    m_queue.pop_front();
    if (loader == nullptr) return;
    loader->Loading();
    const size_t m = m_queue.size();
    // The share of the loaders waiting at this step, not of the first total: it reaches exactly 1 with
    // the last loader (a loader that queues more keeps it below).
    m_progress = (static_cast<float>(n) - static_cast<float>(m)) / static_cast<float>(n);
    if (m_callback != nullptr) {
        // The callback may end this queue (the scene that owns it leaving); keep it alive for the call.
        engine::CallFunc* cb = m_callback;
        cb->retain();
        cb->execute();
        cb->release();
    }
}
