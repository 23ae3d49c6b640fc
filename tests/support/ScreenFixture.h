#pragma once
// The fixture of screen tests: a headless client on the manual clock whose connections go to a
// FakeServer, with the game's singletons reset before and after each test, so every test starts from
// a fresh process's state in the same process.
//
//   class LoginViewTest : public testsupport::ScreenTest {};
//   TEST_F(LoginViewTest, StartSendsTheChannelLogin) {
//       ASSERT_TRUE(reachLogin());
//       client().tap(client().findPicture("startGame_normal.png"));
//       ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PLoginVostrik); }, 60));
//   }
//
// The gate answers every connection to its port with gateServers() (one game server by default), as
// the real one does; a test changes the list before the client connects, or turns the answer off.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeServer.h"
#include "Harness.h"
#include "NP_Client.pb.h"

namespace testsupport {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The client's settings before it starts (SetUp starts it unless startClientInSetUp() says no).
    virtual ClientConfig clientConfig() { return {}; }
    virtual bool startClientInSetUp() { return true; }
    // Starts the client (when SetUp did not); false with a test failure when it cannot.
    bool startClient();

    HeadlessClient& client() { return *m_client; }
    FakeServer& server() { return *m_server; }

    // What the gate sends on each connection to its port; an empty list sends an empty list.
    net_protocol::C2CServerList& gateServers() { return m_gateList; }
    void setGateAnswers(bool on) { m_gateAnswers = on; }
    // The one game server gateServers() holds at the start.
    static constexpr int kGameServerId = 1;
    static constexpr const char* kGameServerHost = "127.0.0.1";
    static constexpr int kGameServerPort = 9100;

    // Steps until the loading scene has handed over (tables loaded, network started); false after a bound.
    bool finishLoading(long maxFrames = 600);
    // Past loading, with the gate's list received and its connection gone (the list closes it), then
    // connected to the one game server; false (with a failure) when a step does not happen in time.
    bool reachGameServer();

private:
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<HeadlessClient> m_client;
    net_protocol::C2CServerList m_gateList;
    bool m_gateAnswers = true;
};

// A server record for lists.
net_protocol::C2CServerList::ServerInfo makeServer(int id, const std::string& name, const std::string& host,
                                                   int port, int connCount, int connMax);

}  // namespace testsupport
