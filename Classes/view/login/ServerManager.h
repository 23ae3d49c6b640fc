#pragma once
// The list of game servers, fetched from the global (gate) server. The gate sends the list as soon as a
// connection stands and has nothing more to say, so the list's handler closes the connection itself.

#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"

typedef net_protocol::C2CServerList::ServerInfo ServerInfo;

// How a server is shown in the list. Only maintenance servers cannot be chosen.
enum class EServerState { kMaintenance, kSmooth, kCrowded };

// Maintenance when the count is negative or there is no usable maximum (absent, 0 or negative: a
// server that takes nobody); otherwise smooth below half full, else crowded.
EServerState serverStateOf(const ServerInfo& info);

class CServerManager : public CSingleton<CServerManager> {
public:
    CServerManager();
    ~CServerManager();

    // Opens a connection to the gate (a close that follows is expected) and shows the busy indicator;
    // nothing is sent.
    void reauestServerList();

    const std::vector<ServerInfo>& getAllServers() const { return m_servers; }

    // Run after each list has arrived (retained; null clears it).
    void setGetListSuccessCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getGetListSuccessCallback() const { return m_listArrived; }

    void handlerServerList(net_protocol::C2CServerList& msg);

private:
    std::vector<ServerInfo> m_servers;
    engine::CallFuncN* m_listArrived = nullptr;
};
