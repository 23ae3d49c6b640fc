// The connection layer's boxes and busy indicator, as the game wires them: a failed connection and a
// lost one show the "lianjieshibai" box; an expected close shows nothing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/GameHooks.h"
#include "Net/MessageDispatch.h"
#include "Net/NetHooks.h"
#include "Net/NetServer.h"
#include "ShellFixture.h"
#include "engine/scene/Scene.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"

namespace {
using shelltest::ShellTest;

// A loopback listener on a free port that accepts one connection and closes it at once.
class ClosingPeer {
public:
    // The zeroed sin_port makes bind choose a free port, and getsockname then reads the chosen
    // number back. Listening starts before the constructor returns, so a client may connect to
    // port() at once, even if the thread has not reached accept yet.
    ClosingPeer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_fd, 1);
        m_thread = std::thread([this] {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c >= 0) {
                ::close(c);
                // Set only after the close, so once accepted() is true the peer's end is already
                // shut. A failed accept leaves it false.
                m_accepted = true;
            }
        });
    }
    // On Linux the shutdown wakes an accept that is still blocked, so the join ends even when no
    // client ever came. The join itself is required: destroying a joinable std::thread ends the
    // process.
    ~ClosingPeer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    uint16_t port() const { return m_port; }
    bool accepted() const { return m_accepted; }

private:
    // Written by the accepting thread and read by the test's thread, hence atomic.
    std::atomic<bool> m_accepted{false};
    int m_fd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// A port nobody listens on.
uint16_t closedPort() {
    // The socket is bound to get a free number and closed without ever listening, so a connect to
    // that port is refused as long as no other process takes it in the meantime.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class ConnectionBoxTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        engine::FileUtils::getInstance()->setDecodeHook(uncryptoFile);
        putPackage("config/string.xml",
                   "<root><string key=\"lianjieshibai\" value=\"No connection\"/></root>");
        CStringConfig::getHinstance()->setLoadingFile("config/string.xml");
        CStringConfig::getHinstance()->Loading();
        resetNetHooks();
        installGameHooks();
        // Assigned after installGameHooks so that nothing installed there can replace the counter.
        netHooks().logOff = [this] { ++logOffs; };
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        NetServer::InitServer();
        stepFrames(1);
    }
    void TearDown() override {
        // The network is stopped before the dispatcher goes, and the hooks are reset while the
        // fixture still exists, because the logOff lambda holds its `this`. The dispatcher is
        // released only if a test caused one to be created.
        NetServer::Shutdown();
        if (CMessageDispatch::m_this != nullptr) CMessageDispatch::m_this->release();
        resetNetHooks();
        ShellTest::TearDown();
    }
    // Looks only at the scene's direct children, so a box attached deeper would not be counted.
    std::vector<GUIMessageBox*> boxes() const {
        std::vector<GUIMessageBox*> out;
        for (engine::Node* n : scene->getChildren())
            if (auto* b = dynamic_cast<GUIMessageBox*>(n)) out.push_back(b);
        return out;
    }
    // Steps frames until `done` holds; the network threads get up to ten seconds of real time.
    bool stepUntil(const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the deadline, so the effect of the last frame still counts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    engine::Scene* scene = nullptr;
    int logOffs = 0;
};

TEST_F(ConnectionBoxTest, AFailedConnectionHidesTheBusyIndicatorAndShowsTheBox) {
    CWaiting::getHinstance()->show(CWaiting::kRequestTimeout);
    NetServer::ConnectServer("127.0.0.1", closedPort());
    ASSERT_TRUE(stepUntil([&] { return !boxes().empty(); }));
    EXPECT_FALSE(CWaiting::getHinstance()->isShown());
    ASSERT_EQ(boxes().size(), 1u);
    GUIMessageBox* box = boxes()[0];
    EXPECT_EQ(box->getZOrder(), GUIMessageBox::kShowZOrder);
    auto* title = dynamic_cast<engine::LabelTTF*>(box->getTitle());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "No connection");
    EXPECT_EQ(box->getCallBack(), nullptr);  // the button only closes it
    EXPECT_TRUE(consoleHas("connect faild"));
}

// The expected close runs first, while the scene holds no box yet. logOffs is not reset between
// the rounds, so the final 1 also covers the expected one.
TEST_F(ConnectionBoxTest, ALostConnectionShowsOneBoxLeadingToLogOffUnlessTheCloseWasExpected) {
    for (bool expected : {true, false}) {
        SCOPED_TRACE(expected ? "expected close" : "lost connection");
        CPublicDataManager::getHinstance()->setExpectedDisconnect(expected);
        ClosingPeer peer;
        // isConnected() is false before the connection is made as well, so the wait below also
        // asks for accepted(); otherwise it could end at once.
        NetServer::ConnectServer("127.0.0.1", peer.port());
        // Connected, then closed by the peer; the dispatcher notices at its next pass.
        ASSERT_TRUE(stepUntil([&] { return peer.accepted() && !NetServer::isConnected(); }));
        if (expected) {
            // The absence of a box cannot be waited for, so ten further frames give a wrong one
            // time to appear.
            stepFrames(10);
            EXPECT_TRUE(boxes().empty());
            continue;
        }
        ASSERT_TRUE(stepUntil([&] { return !boxes().empty(); }));
        // A second box, if the loss were reported again on a later pass, would show up in these
        // frames.
        stepFrames(3);
        ASSERT_EQ(boxes().size(), 1u);
        GUIMessageBox* box = boxes()[0];
        ASSERT_NE(box->getCallBack(), nullptr);
        box->onButton(box->getOkButton());
        EXPECT_EQ(logOffs, 1);
        stepFrames(1);
        EXPECT_TRUE(boxes().empty());
    }
}

}  // namespace
