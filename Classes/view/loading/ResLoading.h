#pragma once
// The loading queue: one configuration loader per frame, with a progress callback after each.

#include <deque>

#include "Singleton.h"
#include "engine/base/Ref.h"
#include "res/ILoadingInterface.h"

namespace engine {
class CallFunc;
}

class CResLoading : public engine::Ref, public CSingleton<CResLoading> {
public:
    CResLoading();
    // Leaves the scheduler and drops the callback: a destroyed queue is never ticked again.
    ~CResLoading() override;

    // Appends a loader (not owned).
    void pushLoading(ILoadingInterface* loader);
    // (Re)starts the per-frame step, priority 0, not paused.
    void Loading();
    // Retained; a null callback is ignored.
    void setProgressChangeCallback(engine::CallFunc* callback);
    engine::CallFunc* getProgressChangeCallback() const { return m_callback; }

    // Progress x 100, truncated.
    int getLoadPercentage() const;
    float getProgress() const { return m_progress; }
    size_t getQueueSize() const { return m_queue.size(); }
    const std::deque<ILoadingInterface*>& getQueue() const { return m_queue; }

    // One step: runs the first queued loader and reports progress.
    void update(float dt) override;

private:
    engine::CallFunc* m_callback = nullptr;
    std::deque<ILoadingInterface*> m_queue;
    float m_progress = 0.f;
};
