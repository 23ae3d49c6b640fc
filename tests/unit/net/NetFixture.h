/*
 * Sets up the engine and network state a test needs and records what the network code does to it.
 * The hooks and the log capture write into the fixture's members, which a test reads after
 * stepping frames. Received bytes arrive on another thread, so a test either steps frames until a
 * condition holds or waits for bytes without stepping.
 */
#pragma once
// Engine-side fixture of the network tests: a reset director stepped by hand, the net hooks counted,
// the engine log captured, the connection and the dispatcher torn down after each test.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Net/MessageDispatch.h"
#include "Net/MsgHandlerManager.h"
#include "Net/NetHooks.h"
#include "Net/NetServer.h"
#include "engine/base/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/scene/Director.h"

namespace nettest {

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        engine::setLogCapture(
            [this](engine::LogKind, const std::string& line) {
                // Lines may be logged while the test thread is reading m_log, so the append takes
                // the same lock as logged() and countLogged().
                std::lock_guard<std::mutex> lock(m_logMutex);
                m_log.push_back(line);
            },
            true);
        // Clears hooks first, so those not replaced below start from their reset state.
        resetNetHooks();
        netHooks().showConnectionLostBox = [this](ENetMessageBox kind) { m_boxes.push_back(kind); };
        netHooks().hideWaiting = [this] { ++m_hideWaiting; };
        netHooks().isDisconnectExpected = [this] { return m_expectDisconnect; };
        netHooks().destroyGuideController = [this] { ++m_guideDestroyed; };
        netHooks().logOff = [this] { ++m_logOffs; };
        NetServer::InitServer();
    }

    void TearDown() override {
        // The network stops first, while the hooks and the log capture that point into this
        // fixture are still installed.
        NetServer::Shutdown();
        if (CMessageDispatch::m_this) CMessageDispatch::m_this->release();
        // Tests m_this directly, because getHinstance() would create a registry just to delete it.
        if (CGameMsgHandlerManager::m_this) delete CGameMsgHandlerManager::m_this;
        engine::Director::getInstance()->reset();
        resetNetHooks();
        engine::setLogCapture(nullptr);
    }

    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->stepFrame(1.0f / 60.0f);
    }

    // Steps frames until `done` holds; the bound is wall time because the other side is a thread.
    static bool stepUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // Steps before testing, so the condition sees the result of at least one frame unless
            // the time-out is zero.
            step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last look, for a condition that became true around the deadline.
        return done();
    }

    // Waits without stepping frames until the receive thread has buffered `bytes`.
    static bool waitForBuffered(std::size_t bytes, int timeoutMs = 10000) {
        // No frame is stepped here, so a test can let several frames pile up and then deliver them
        // in a single step.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (NetServer::bufferedBytes() >= bytes) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return NetServer::bufferedBytes() >= bytes;
    }

    bool logged(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        for (const auto& l : m_log)
            if (l == line) return true;
        return false;
    }
    int countLogged(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        int n = 0;
        for (const auto& l : m_log) n += l == line;
        return n;
    }

    std::mutex m_logMutex;
    std::vector<std::string> m_log;
    std::vector<ENetMessageBox> m_boxes;
    int m_hideWaiting = 0;
    int m_guideDestroyed = 0;
    int m_logOffs = 0;
    // A test sets this to choose the answer the isDisconnectExpected hook gives.
    bool m_expectDisconnect = false;
};

}  // namespace nettest
