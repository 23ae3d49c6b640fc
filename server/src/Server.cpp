/*
 * Runs a single-threaded poll() loop that accepts clients on two ports, turns received bytes into
 * frames for the game and sends its answers back. Each round of runOnce() drains the wake pipe,
 * accepts, writes and reads, then enforces deadlines, ticks the game and removes dead connections.
 * Output goes through queue(), which counts it in a total shared by all connections, and
 * writeTo(), which sends what the socket takes and leaves the rest for a later round. drop()
 * merely marks a connection dead, and the end of the round erases it. Other threads reach the loop
 * through post(), whose task list is guarded by a mutex. listen() must succeed before the loop can
 * serve clients.
 */
#include "Server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/MsgCodes.h"
#include "NP_Client.pb.h"
#include "deployment/Deployment.h"

namespace devserver {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::int64_t kGateIdleMs = 30000;
constexpr std::int64_t kTickMs = 1000;
constexpr std::int64_t kClosingGraceMs = 5000;

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns a non-blocking listening descriptor, or -1 with the reason in `error`; a socket that
// cannot be bound is closed again before returning.
int openListener(const std::string& address, int port, int* boundPort, std::string* error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        *error = "not a dotted IPv4 address: " + address;
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 512) != 0) {
        *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // With port 0 the system picks a free port, so the real number is read back from the socket;
    // the server list announces it.
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    *boundPort = ntohs(sa.sin_port);
    return fd;
}

}  // namespace

Server::Server(ServerOptions options) : now(&steadyMs), m_options(std::move(options)) {
    int fds[2];
    // Both ends are non-blocking: a full pipe cannot hold up stop() or post(), and runOnce() can
    // read until nothing is left. If the pipe cannot be made, both ends stay -1 and post() returns
    // false.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    }
}

// Dropped connections already have descriptor -1 and are skipped. The game gets no onDisconnect()
// for connections still open here.
Server::~Server() {
    for (auto& [id, c] : m_conns)
        if (c->fd >= 0) ::close(c->fd);
    for (int fd : {m_gateFd, m_gameFd, m_wakeRead, m_wakeWrite})
        if (fd >= 0) ::close(fd);
}

void Server::note(const std::string& line) {
    if (log) log(line);
}

bool Server::listen(std::string* error) {
    m_gateFd = openListener(m_options.bind, m_options.gatePort, &m_gatePort, error);
    if (m_gateFd < 0) return false;
    m_gameFd = openListener(m_options.bind, m_options.gamePort, &m_gamePort, error);
    return m_gameFd >= 0;
}

// The wake pipe carries kWakeStop from stop() and kWakeTask from post().
namespace {
constexpr char kWakeStop = 1;
constexpr char kWakeTask = 2;
}  // namespace

void Server::stop() {
    // A single write and no lock: a signal handler may have interrupted the very thread that holds
    // m_postedMutex, and locking here would then hang.
    if (m_wakeWrite >= 0) {
        const char b = kWakeStop;
        [[maybe_unused]] const ssize_t n = write(m_wakeWrite, &b, 1);
    }
}

bool Server::post(std::function<void()> task) {
    if (m_wakeWrite < 0) return false;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        // The task is queued before the wake byte is written, so the loop that reads the byte
        // finds it. A full pipe loses the byte harmlessly, since those already in it wake the
        // loop.
        m_posted.push_back(std::move(task));
    }
    const char b = kWakeTask;
    [[maybe_unused]] const ssize_t n = write(m_wakeWrite, &b, 1);
    return true;
}

void Server::runPosted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        // Taking the whole list at once lets the tasks run without the mutex. A task may therefore
        // call post() itself; what it adds runs in a later round.
        tasks.swap(m_posted);
    }
    for (auto& task : tasks) task();
}

void Server::accept(int listenFd, Kind kind) {
    for (;;) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The listener stays readable: polling it again at once would spin. The connections
                // wait in the backlog until descriptors are free again.
                ++m_acceptFailures;
                // A failure at 10000 ms with a backoff of 250 keeps both listeners out of poll()
                // until 10250.
                m_acceptPausedUntil = now() + m_options.acceptBackoffMs;
                if (!m_acceptFailureLogged)
                    note(std::string("cannot accept connections: ") + std::strerror(errno) +
                         "; trying again every " + std::to_string(m_options.acceptBackoffMs) + " ms");
                m_acceptFailureLogged = true;
            }
            return;  // EAGAIN: nothing more waiting
        }
        m_acceptFailureLogged = false;
        const int one = 1;
        // Small frames leave at once instead of being held back to be joined with later ones.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto conn = std::make_unique<Conn>();
        conn->fd = fd;
        conn->kind = kind;
        // Ids count up and are not reused, so a late send() to a closed session finds nothing
        // instead of reaching a newer client.
        conn->id = m_nextId++;
        // The server reads with the client writer's constants and writes with the client reader's.
        conn->reader.Init(deployment::kC2SKey, deployment::kC2SSerial, deployment::kC2SChain);
        conn->writer.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
        Conn& c = *conn;
        // The connection must be in the map before onConnect(), because send() and close() find it
        // there by id.
        m_conns.emplace(c.id, std::move(conn));
        if (kind == Kind::kGate) {
            // Set once and not extended, so a gate client that stays connected is closed after 30
            // seconds.
            c.deadline = now() + kGateIdleMs;
            sendServerList(c);
        } else if (m_game) {
            m_game->onConnect(c.id);
        }
    }
}

void Server::sendServerList(Conn& c) {
    net_protocol::C2CServerList list;
    net_protocol::C2CServerList::ServerInfo* own = list.add_info();
    own->set_id(m_options.serverId);
    own->set_name(m_options.serverName);
    std::string host = m_options.advertiseHost;
    if (host.empty()) host = m_options.bind == "0.0.0.0" ? "127.0.0.1" : m_options.bind;
    own->set_host(host);
    own->set_port(m_gamePort);
    const bool maintenance = m_game && m_game->maintenance();
    // A server in maintenance is listed with a negative count, which the client shows as such.
    own->set_conn_count(maintenance ? -1 : (m_game ? m_game->playerCount() : 0));
    own->set_conn_max(m_game ? m_game->maxSessions() : 0);
    for (const ListedServer& s : m_options.extraServers) {
        net_protocol::C2CServerList::ServerInfo* info = list.add_info();
        info->set_id(s.id);
        info->set_name(s.name);
        info->set_host(s.host);
        info->set_port(s.port);
        info->set_conn_count(s.connCount);
        if (s.connMax) info->set_conn_max(*s.connMax);
    }
    c.writer.Write(kMsgC2CServerList, list);
    queue(c, std::string_view(c.writer.GetBuffer(), c.writer.GetSize()));
    writeTo(c);
}

void Server::send(SessionId session, std::int32_t code, const std::string& body) {
    const auto it = m_conns.find(session);
    if (it == m_conns.end() || it->second->dead) return;
    Conn& c = *it->second;
    if (body.size() > CExternalReader::kMaxBodyLength) {
        // The client's reader would close the connection on it; the game never asks for this.
        note("bug: a frame of code " + std::to_string(code) + " over the frame limit not sent");
        return;
    }
    c.writer.Write(code, body);
    queue(c, std::string_view(c.writer.GetBuffer(), c.writer.GetSize()));
    // queue() may have dropped this very connection to keep the total within its bound.
    if (c.dead) return;
    // The new frame counts before the socket is offered it. Earlier sends have already tried to
    // empty the buffer, so the rest is what the peer has not made room for.
    if (pending(c) > m_options.maxPendingOut) {
        drop(c, "client does not read its answers");
        return;
    }
    writeTo(c);
}

void Server::queue(Conn& c, std::string_view bytes) {
    c.out.append(bytes);
    m_pendingTotal += bytes.size();
    boundTotalOutput();
}

void Server::boundTotalOutput() {
    // Each pass removes the largest backlog. With waiting output of 14, 14, 13, 13 and 12 MiB, the
    // sum of 66 exceeds 64, so the first of the two largest in id order goes and 52 remain. The
    // victim may be the connection the caller is working on.
    while (m_pendingTotal > m_options.maxPendingOutTotal) {
        Conn* most = nullptr;
        for (auto& [id, c] : m_conns)
            if (!c->dead && (!most || pending(*c) > pending(*most))) most = c.get();
        if (!most) return;
        drop(*most, "output waiting for all clients over its bound; this one had the most");
    }
}

void Server::close(SessionId session) {
    const auto it = m_conns.find(session);
    if (it == m_conns.end() || it->second->dead) return;
    Conn& c = *it->second;
    // From here on received bytes are discarded, while output already queued still gets its chance
    // to leave within the grace time.
    c.closing = true;
    if (c.outOffset >= c.out.size())
        drop(c, nullptr);
    else
        c.deadline = now() + kClosingGraceMs;  // a peer that reads nothing more is not waited for
}

// Frees the descriptor and the buffer but leaves the Conn in the map, so references and iterators
// held by callers stay valid. Calling it again does nothing.
void Server::drop(Conn& c, const char* why) {
    if (c.dead) return;
    if (why) note("connection " + std::to_string(c.id) + " closed: " + why);
    ::close(c.fd);
    c.fd = -1;
    c.dead = true;
    // Must come before the buffer is emptied, since pending() is computed from it and the total
    // would otherwise keep counting these bytes.
    m_pendingTotal -= pending(c);
    std::string().swap(c.out);
    c.outOffset = 0;
}

void Server::writeTo(Conn& c) {
    while (!c.dead && c.outOffset < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would end the process by default.
        const ssize_t n = ::send(c.fd, c.out.data() + c.outOffset, c.out.size() - c.outOffset, MSG_NOSIGNAL);
        if (n > 0) {
            c.outOffset += static_cast<std::size_t>(n);
            m_pendingTotal -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Bytes that have left are dropped once they outweigh what waits, so the buffer stays near
            // the size of the waiting output.
            if (c.outOffset > pending(c)) {
                // With 60 bytes sent and 40 waiting, the 40 move to the front; with 40 sent and 60
                // waiting, nothing moves. An erase thus copies fewer bytes than have left.
                c.out.erase(0, c.outOffset);
                c.outOffset = 0;
            }
            return;
        }
        drop(c, "send failed");
        return;
    }
    if (c.dead) return;
    c.out.clear();
    c.outOffset = 0;
    // Everything has left, which completes a close() that had to wait for output.
    if (c.closing) drop(c, nullptr);
}

void Server::readFrom(Conn& c) {
    char buf[kReadChunk];
    for (;;) {
        if (c.dead) return;
        const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n == 0) {
            drop(c, nullptr);
            return;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            drop(c, "receive failed");
            return;
        }
        c.heard = true;
        // Reading on empties the socket: waiting bytes would make poll() return at once each
        // round, and closing with unread data can reset the connection and lose the last answers.
        if (c.closing) continue;  // nothing more is read from a connection being closed
        if (c.kind == Kind::kGate) {
            // The gate speaks first and expects nothing.
            drop(c, "gate client sent data");
            return;
        }
        if (!c.reader.AppendBuffer(buf, static_cast<std::size_t>(n))) {
            drop(c, "receive buffer full or stream broken");
            return;
        }
        bool completed = false;
        // One read may hold several frames. Both flags are tested again for each, because
        // onFrame() may close or drop this connection.
        while (!c.dead && !c.closing && c.reader.ReadHead()) {
            const std::int32_t code = c.reader.GetMsgCode();
            std::string body;
            c.reader.ReadBody(body);
            completed = true;
            if (m_game) m_game->onFrame(c.id, code, body);
        }
        if (c.dead) return;
        if (c.reader.IsBroken()) {
            drop(c, "malformed frame");
            return;
        }
        // A frame once begun must be finished in time, however slowly its bytes come.
        const bool unfinished =
            c.reader.GetState() != CExternalReader::kStateHead0 || c.reader.GetBufferSize() > 0;
        // The clock starts with a frame's first bytes, and further bytes of it do not move it:
        // begun at 1000 with a limit of 10000, it is due at 11000 even if a piece comes at 9000.
        // If an earlier frame was completed in this read, the leftover belongs to a new one and
        // the clock restarts.
        if (!unfinished)
            c.frameStarted = 0;
        else if (completed || !c.frameStarted)
            c.frameStarted = now();
    }
}

void Server::run() {
    while (runOnce(-1)) {
    }
}

bool Server::runOnce(int maxWaitMs) {
    std::int64_t t = now();
    if (!m_nextTick) m_nextTick = t + kTickMs;
    const bool acceptPaused = t < m_acceptPausedUntil;
    std::vector<pollfd> fds;
    // ids[i] belongs to fds[3 + i], after the wake pipe and the two listeners. Ids are kept
    // instead of pointers and looked up again before use.
    std::vector<SessionId> ids;
    fds.reserve(3 + m_conns.size());
    ids.reserve(m_conns.size());
    fds.push_back({m_wakeRead, POLLIN, 0});
    // A negative descriptor is left out by poll: the listeners rest while descriptors are short.
    for (int fd : {m_gateFd, m_gameFd}) fds.push_back({acceptPaused ? -1 : fd, POLLIN, 0});
    std::int64_t wakeAt = m_nextTick;
    if (acceptPaused) wakeAt = std::min(wakeAt, m_acceptPausedUntil);
    for (auto& [id, c] : m_conns) {
        short events = POLLIN;
        // An idle socket is nearly always writable, so asking for POLLOUT without waiting output
        // would make the loop spin.
        if (c->outOffset < c->out.size()) events |= POLLOUT;
        fds.push_back({c->fd, events, 0});
        ids.push_back(id);
        if (c->deadline) wakeAt = std::min(wakeAt, c->deadline);
        if (c->frameStarted) wakeAt = std::min(wakeAt, c->frameStarted + m_options.frameDeadlineMs);
    }
    // A deadline already past gives 0, as poll() takes a negative timeout to mean waiting without
    // end.
    std::int64_t timeout = std::max<std::int64_t>(0, wakeAt - t);
    if (maxWaitMs >= 0) timeout = std::min<std::int64_t>(timeout, maxWaitMs);
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(timeout));
    // An interrupted poll() is no failure: the round skips the sockets and still handles deadlines
    // and the tick.
    if (ready < 0 && errno != EINTR) {
        note(std::string("poll failed: ") + std::strerror(errno));
        return false;
    }
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        char b[16];
        bool stopping = false;
        // All waiting bytes are read before acting, so a stop among them wins over any posted
        // tasks.
        for (ssize_t n; (n = read(m_wakeRead, b, sizeof b)) > 0;)
            for (ssize_t i = 0; i < n; ++i) stopping = stopping || b[i] == kWakeStop;
        if (stopping) return false;
        runPosted();
    }
    if (ready > 0) {
        if (fds[1].revents & POLLIN) accept(m_gateFd, Kind::kGate);
        if (fds[2].revents & POLLIN) accept(m_gameFd, Kind::kGame);
        // Connections accepted just above are not in ids and are first polled in the next round.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const short rev = fds[3 + i].revents;
            if (!rev) continue;
            const auto it = m_conns.find(ids[i]);
            // A task, a callback or the bound on total output may have dropped this connection
            // since poll() returned.
            if (it == m_conns.end() || it->second->dead) continue;
            Conn& c = *it->second;
            if (rev & POLLOUT) writeTo(c);
            // A hang-up or error is handed to readFrom() too, where recv() reports it and the
            // connection is dropped.
            if (!c.dead && (rev & (POLLIN | POLLHUP | POLLERR))) readFrom(c);
        }
    }
    // The handlers may have taken a while, so deadlines are measured against a fresh time.
    t = now();
    for (auto& [id, c] : m_conns) {
        if (c->dead) continue;
        if (c->deadline && t >= c->deadline)
            drop(*c, c->kind == Kind::kGate ? nullptr : "too slow");
        else if (c->frameStarted && t - c->frameStarted >= m_options.frameDeadlineMs)
            drop(*c, "a frame not finished in time");
    }
    if (t >= m_nextTick) {
        if (m_game) m_game->tick();
        // Counted from now, so missed ticks are not made up: one due at 5000 but run at 5400 is
        // followed by the next at 6400.
        m_nextTick = t + kTickMs;
    }
    for (auto it = m_conns.begin(); it != m_conns.end();) {
        if (it->second->dead) {
            // The entry is still in the map but marked dead, so a send() or close() to it from
            // this callback has no effect. Gate connections were not announced to the game and are
            // not reported.
            if (it->second->kind == Kind::kGame && m_game) m_game->onDisconnect(it->first);
            it = m_conns.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

std::vector<SessionId> Server::connections() const {
    std::vector<SessionId> out;
    for (const auto& [id, c] : m_conns)
        if (!c->dead) out.push_back(id);
    return out;
}

bool Server::isOpen(SessionId id) const {
    const auto it = m_conns.find(id);
    return it != m_conns.end() && !it->second->dead;
}

bool Server::hasSentNothing(SessionId session) {
    const auto it = m_conns.find(session);
    if (it == m_conns.end()) return true;
    Conn& c = *it->second;
    // A dead connection has no descriptor left to look at, so what was heard before decides.
    if (c.heard || c.dead) return !c.heard;
    char b;
    // Accepted in this round, not read yet: what is waiting in the socket has been sent all the same.
    if (recv(c.fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0) c.heard = true;
    return !c.heard;
}

std::size_t Server::pendingOut(SessionId id) const {
    const auto it = m_conns.find(id);
    return it == m_conns.end() ? 0 : pending(*it->second);
}

}  // namespace devserver
