#pragma once
// Main-thread side of the connection: once per frame (ahead of ordinary updates) it cuts the received
// bytes into frames and hands each to the handler registry; it turns connection success, failure and
// loss into the connect callback and the "lianjieshibai" boxes.

#include "Singleton.h"
#include "engine/base/Ref.h"

namespace engine {
class CallFunc;
class Node;
}  // namespace engine

class CMessageDispatch : public engine::Ref, public CSingleton<CMessageDispatch> {
public:
    static constexpr int kUpdatePriority = -999;

    CMessageDispatch();
    ~CMessageDispatch() override;

    // Schedules the per-frame dispatch pass if it is not running.
    void run();
    // Ends the pass; unless a disconnect was expected, the lost-connection box follows next frame.
    void stop();
    bool isRunning() const { return m_running; }

    // Run when a connection succeeds. Retained; replacing it releases the old one.
    void setConnectCall(engine::CallFunc* callback);
    engine::CallFunc* getConnectCall() const { return m_connectCall; }

    // The dispatch pass.
    void update(float dt) override;

    // Main-thread steps handed over by the connect thread or by stop().
    void onConnectOk(float dt);
    void onConnectErr(float dt);
    void _logoff(float dt);
    // The action of the lost-connection box's button.
    void _onNetError(engine::Node* sender);

private:
    engine::CallFunc* m_connectCall = nullptr;
    bool m_running = false;
};
