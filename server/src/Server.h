#pragma once
// The sockets of the development server, all on one thread with poll():
// - the gate: sends the server list (code 5000001) to each new connection, then waits for it to close;
// - the game port: frames in both directions, each received frame handed to the game;
// - the payment notice port: the payment channel's signed HTTP notices (devauth/PaymentNotice.h).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game.h"
#include "Net/ExternalReader.h"
#include "Net/ExternalWriter.h"

namespace devserver {

struct ListedServer {
    int id = 0;
    std::string name;
    std::string host;
    int port = 0;
    int connCount = 0;
    std::optional<int> connMax;
};

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int gatePort = 0;
    int gamePort = 0;
    int payPort = 0;
    std::string advertiseHost;  // the host the server list names; empty: the bind address
    int serverId = 1;
    std::string serverName = "Dev";
    std::vector<ListedServer> extraServers;
};

class Server : public Transport {
public:
    explicit Server(ServerOptions options);
    ~Server() override;

    void attach(Game* game) { m_game = game; }
    // Opens the three listening sockets. False with `error` when one cannot be opened.
    bool listen(std::string* error);
    int gatePort() const { return m_gatePort; }
    int gamePort() const { return m_gamePort; }
    int payPort() const { return m_payPort; }

    // Serves until stop() (safe from a signal handler) is called.
    void run();
    void stop();

    // Transport
    void send(SessionId session, std::int32_t code, const std::string& body) override;
    void close(SessionId session) override;

    std::function<void(const std::string&)> log;

private:
    enum class Kind { kGate, kGame, kHttp };
    struct Conn {
        int fd = -1;
        Kind kind = Kind::kGame;
        SessionId id = 0;
        CExternalReader reader;
        CExternalWriter writer;
        std::string out;
        std::size_t outOffset = 0;
        std::string httpIn;
        bool closing = false;  // close once `out` has left
        bool dead = false;
        std::int64_t deadline = 0;  // steady milliseconds; 0: none
    };

    void accept(int listenFd, Kind kind);
    void readFrom(Conn& c);
    void writeTo(Conn& c);
    void handleHttp(Conn& c);
    void sendServerList(Conn& c);
    void drop(Conn& c, const char* why);
    void note(const std::string& line);

    ServerOptions m_options;
    Game* m_game = nullptr;
    int m_gateFd = -1, m_gameFd = -1, m_payFd = -1;
    int m_gatePort = 0, m_gamePort = 0, m_payPort = 0;
    int m_wakeRead = -1, m_wakeWrite = -1;
    SessionId m_nextId = 1;
    std::map<SessionId, std::unique_ptr<Conn>> m_conns;
};

}  // namespace devserver
