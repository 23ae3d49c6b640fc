/*
 * Fetches the server list in one exchange and passes it on. The constructor registers the handler,
 * reauestServerList opens the connection, and handlerServerList closes it, stores the accepted
 * rows, refreshes the dialog and runs the stored callback.
 */
#include "view/login/ServerManager.h"

#include "GameLog.h"
#include "Net/MsgHandlerManager.h"
#include "Net/NetServer.h"
#include "data/LocalSettings.h"
#include "data/PublicDataManager.h"
#include "host/bridge/Endpoints.h"
#include "uicontroll/NodeCallback.h"
#include "view/Waiting.h"
#include "view/login/ServerListView.h"

EServerState serverStateOf(const ServerInfo& info) {
    // The maximum is checked here first, so the division below never has a zero divisor.
    if (info.conn_count() < 0 || !info.has_conn_max() || info.conn_max() <= 0)
        return EServerState::kMaintenance;
    const double load = static_cast<double>(info.conn_count()) / static_cast<double>(info.conn_max());
    // 49 of 100 gives 0.49 and is smooth; 50 of 100 gives exactly 0.5 and is already crowded.
    return load < 0.5 ? EServerState::kSmooth : EServerState::kCrowded;
}

CServerManager::CServerManager() {
    CGameMsgHandlerManager::getHinstance()
        ->Register<CServerManager, kMsgC2CServerList, net_protocol::C2CServerList>(
            this, &CServerManager::handlerServerList);
}

CServerManager::~CServerManager() {
    if (m_listArrived != nullptr) m_listArrived->release();
}

void CServerManager::reauestServerList() {
    CWaiting::getHinstance()->show(CWaiting::kRequestTimeout);
    // Set before connecting, because the handler ends this connection itself.
    CPublicDataManager::getHinstance()->setExpectedDisconnect(true);
    const std::string address = host::gateAddress();
    NetServer::ConnectServer(address.c_str(), host::gatePort());
}

void CServerManager::setGetListSuccessCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_listArrived, callback);
}

void CServerManager::handlerServerList(net_protocol::C2CServerList& msg) {
    NetServer::Close();
    // Reads m_this directly, so no indicator is created merely to be hidden.
    if (CWaiting::m_this != nullptr) CWaiting::m_this->hide();
    m_servers.clear();
    for (const ServerInfo& info : msg.info()) {
        // A port that does not fit 16 bits would wrap into some other port: the row is refused.
        if (info.port() < settings::kMinPort || info.port() > settings::kMaxPort) {
            CGameLog("server %d: port %d out of range, row refused", static_cast<int>(info.id()),
                     static_cast<int>(info.port()));
            continue;
        }
        m_servers.push_back(info);
    }
    // The dialog keeps its own copy of the list: it must never index a copy of another length.
    CServerListView::getHinstance()->updateServerList();
    // Runs last, so the callback finds both the manager's list and the dialog's copy up to date.
    uictl::runCallback(m_listArrived, nullptr);
}
