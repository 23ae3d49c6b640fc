/*
 * Sets up the surroundings of a screen test: the singletons reset, then the fake server with its
 * gate answer, then the headless client that connects to it. The waiting helpers step the client
 * until a state or a log line is seen, or give up after a bound of frames. reachGameServer builds
 * on finishLoading, and neither can succeed before the client has started. Teardown takes the
 * client down before the server.
 */
#include "ScreenFixture.h"

#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "Singleton.h"
#include "host/bridge/Endpoints.h"
#include "Net/NetRequest.h"
#include "view/loading/LoadingScene.h"

namespace testsupport {

net_protocol::C2CServerList::ServerInfo makeServer(int id, const std::string& name, const std::string& host,
                                                   int port, int connCount, int connMax) {
    net_protocol::C2CServerList::ServerInfo info;
    info.set_id(id);
    info.set_name(name);
    info.set_host(host);
    info.set_port(port);
    info.set_conn_count(connCount);
    // A negative connMax leaves conn_max unset instead of sending a number.
    if (connMax >= 0) info.set_conn_max(connMax);
    return info;
}

void ScreenTest::SetUp() {
    singleton_detail::resetAll();
    CNetRequest::reset();
    *m_gateList.add_info() = makeServer(kGameServerId, "Test", kGameServerHost, kGameServerPort, 1, 100);
    m_server = std::make_unique<FakeServer>();
    // The list and the switch are read when a connection opens, not here, so a change a test makes
    // counts from the next connection on.
    m_server->setOnOpen([this](const std::string&, std::uint16_t port) {
        if (m_gateAnswers && port == host::gatePort()) m_server->reply(kMsgC2CServerList, m_gateList);
    });
    // A fixture that says no has to call startClient() before client(), which has no object to
    // refer to until then.
    if (startClientInSetUp()) startClient();
}

bool ScreenTest::startClient() {
    if (m_client) return true;
    m_client = std::make_unique<HeadlessClient>(clientConfig());
    if (!m_client->start()) {
        ADD_FAILURE() << "client did not start: " << m_client->error();
        return false;
    }
    return true;
}

bool ScreenTest::finishLoading(long maxFrames) {
    return m_client &&
           m_client->stepUntil(
               [] { return CLoadingScene::m_this == nullptr || CLoadingScene::m_this->hasHandedOver(); },
               maxFrames);
}

bool ScreenTest::reachGameServer() {
    if (!finishLoading()) {
        ADD_FAILURE() << "the loading scene did not hand over";
        return false;
    }
    // The gate's list arrives and its connection goes before the game server's connection opens, so that
    // close cannot take the game connection with it.
    if (!m_client->stepUntil([this] { return m_client->logContains("recv code : 5000001"); }, 120)) {
        ADD_FAILURE() << "no server list from the gate";
        return false;
    }
    m_client->stepUntil([] { return !NetServer::isConnected(); }, 30);
    m_client->step(2);
    NetServer::ConnectServer(kGameServerHost, kGameServerPort);
    if (!m_client->stepUntil([] { return NetServer::isConnected(); }, 10)) {
        ADD_FAILURE() << "no connection to the game server";
        return false;
    }
    m_client->step(1);
    return true;
}

void ScreenTest::TearDown() {
    // The client goes first, while the server and the singletons it ran with still exist.
    m_client.reset();
    NetServer::Shutdown();
    m_server.reset();
    CNetRequest::reset();
    singleton_detail::resetAll();
}

}  // namespace testsupport
