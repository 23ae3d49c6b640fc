#pragma once
// The sockets of the development server, all on one thread with poll():
// - the gate: sends the server list (code 5000001) to each new connection, then waits for it to close;
// - the game port: frames in both directions, each received frame handed to the game;
// The HTTP ports (updates, payment notices) are served by HttpService (Http.h), which hands its work for
// the game to this thread through post().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game.h"
#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"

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
    std::string advertiseHost;  // the host the server list names; empty: the bind address
    int serverId = 1;
    std::string serverName = "Dev";
    std::vector<ListedServer> extraServers;

    // Limits (the defaults are what devserver --help reports).
    std::size_t maxPendingOut = 16 * 1024 * 1024;  // per connection: a client that reads nothing is dropped
    std::size_t maxPendingOutTotal = 64 * 1024 * 1024;  // over all: the connection with the most goes first
    std::int64_t frameDeadlineMs = 10000;               // a frame once begun must be complete by then
    std::int64_t acceptBackoffMs = 250;                 // listeners rest this long when descriptors run out
};

class Server : public Transport {
public:
    explicit Server(ServerOptions options);
    ~Server() override;

    void attach(Game* game) { m_game = game; }
    // Opens the two listening sockets. False with `error` when one cannot be opened.
    bool listen(std::string* error);
    int gatePort() const { return m_gatePort; }
    int gamePort() const { return m_gamePort; }

    // Serves until stop() (safe from a signal handler) is called.
    void run();
    void stop();
    // Runs `task` on the loop's thread, soon (any thread). Tasks still queued when the loop ends are
    // dropped unrun.
    bool post(std::function<void()> task);
    // One round of the loop: waits at most `maxWaitMs` (-1: until the next deadline) for sockets, then
    // serves them. False once stopped.
    bool runOnce(int maxWaitMs);

    // Steady milliseconds for every deadline; tests replace it with a manual clock.
    std::function<std::int64_t()> now;

    // For tests and the logs: open connections of both ports, output waiting to leave.
    std::vector<SessionId> connections() const;
    bool isOpen(SessionId id) const;
    std::size_t pendingOut(SessionId id) const;
    std::size_t pendingOutTotal() const { return m_pendingTotal; }
    // accept() calls that failed for want of descriptors.
    std::uint64_t acceptFailures() const { return m_acceptFailures; }

    // Transport
    void send(SessionId session, std::int32_t code, const std::string& body) override;
    void close(SessionId session) override;
    // Looks at the socket without taking anything from it: bytes waiting count as sent.
    bool hasSentNothing(SessionId session) override;

    std::function<void(const std::string&)> log;

private:
    enum class Kind { kGate, kGame };
    struct Conn {
        int fd = -1;
        Kind kind = Kind::kGame;
        SessionId id = 0;
        CExternalReader reader;
        CExternalWriter writer;
        std::string out;
        std::size_t outOffset = 0;
        bool closing = false;  // close once `out` has left
        bool heard = false;    // some byte came from the peer
        bool dead = false;
        std::int64_t deadline = 0;      // steady milliseconds; 0: none
        std::int64_t frameStarted = 0;  // when the unfinished frame in `reader` began; 0: none
    };

    void accept(int listenFd, Kind kind);
    void readFrom(Conn& c);
    void writeTo(Conn& c);
    void runPosted();
    void sendServerList(Conn& c);
    void drop(Conn& c, const char* why);
    void note(const std::string& line);
    // Queues bytes for the connection and keeps the total output within its bound.
    void queue(Conn& c, std::string_view bytes);
    void boundTotalOutput();
    std::size_t pending(const Conn& c) const { return c.out.size() - c.outOffset; }

    ServerOptions m_options;
    Game* m_game = nullptr;
    int m_gateFd = -1, m_gameFd = -1;
    int m_gatePort = 0, m_gamePort = 0;
    std::mutex m_postedMutex;
    std::vector<std::function<void()>> m_posted;
    int m_wakeRead = -1, m_wakeWrite = -1;
    SessionId m_nextId = 1;
    std::map<SessionId, std::unique_ptr<Conn>> m_conns;
    std::size_t m_pendingTotal = 0;
    std::int64_t m_nextTick = 0;
    std::int64_t m_acceptPausedUntil = 0;
    bool m_acceptFailureLogged = false;
    std::uint64_t m_acceptFailures = 0;
};

}  // namespace devserver
