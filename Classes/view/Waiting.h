#pragma once
// The modal busy indicator shown while the client waits for a server reply, with an optional time-out.

#include "Singleton.h"
#include "uicontroll/Dialog.h"
#include "uicontroll/TouchPriority.h"

namespace engine {
class CallFunc;
class Sprite;
}  // namespace engine

class CWaiting : public Dialog, public CSingleton<CWaiting> {
public:
    static constexpr int kTouchPriority = touchprio::kWaiting;
    static constexpr float kNoTimeout = -1.f;
    // What every request of the game waits for at most.
    static constexpr float kRequestTimeout = 120.f;

    CWaiting();
    ~CWaiting() override;

    // Shows the indicator on `parent` (the running scene when null) with the spinner turning. A time-out
    // other than -1 replaces any pending one; showing again while shown restarts it.
    virtual void show(float timeout, engine::Node* parent = nullptr);
    // Hides the indicator and cancels its pending time-out.
    void hide() override;

    // Run at the time-out with the indicator as its node argument (retained; null allowed).
    void setTimeoutCallback(engine::CallFunc* callback);
    engine::CallFunc* getTimeoutCallback() const { return m_timeoutCallback; }
    // Stores the time-out without showing.
    void setTimeout(float seconds) { m_timeout = seconds; }
    float getTimeout() const { return m_timeout; }
    bool isShown() const { return getParent() != nullptr; }
    bool isTimeoutPending() const;

    void onTimeout(float dt);

    engine::Sprite* getSpinner() const { return m_spinner; }

private:
    using Dialog::show;

    float m_timeout = kNoTimeout;
    engine::CallFunc* m_timeoutCallback = nullptr;
    engine::Sprite* m_spinner = nullptr;
};
