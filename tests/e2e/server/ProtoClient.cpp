#include "ProtoClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "protocol/MsgCodes.h"
#include "NP_Client.pb.h"
#include "deployment/Deployment.h"

#ifndef DEVSERVER_BINARY
// execv does not search PATH, so this fallback names a file in the working directory.
#define DEVSERVER_BINARY "devserver"
#endif
#ifndef DEVSERVER_TEST_CONFIG
#define DEVSERVER_TEST_CONFIG "Resources/config"
#endif

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Never returns a negative number, because poll would take that as waiting forever. Part of a
// millisecond is cut off, so 0.9 ms left gives 0.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

int connectTo(int port, int timeoutMs) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int flags = fcntl(fd, F_GETFL);
    // Non-blocking only while connecting, so that the time-out applies instead of the much longer
    // one of the system.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        pollfd p{fd, POLLOUT, 0};
        int soError = 0;
        socklen_t len = sizeof soError;
        // The socket becomes writable when the attempt ends, whether it worked or not. SO_ERROR
        // tells the two apart: 0 means connected, anything else is the reason for the failure.
        if (poll(&p, 1, timeoutMs) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 ||
            soError) {
            ::close(fd);
            return -1;
        }
    }
    // Restores blocking mode, which the later send and recv calls expect.
    fcntl(fd, F_SETFL, flags);
    const int one = 1;
    // Sends small frames at once instead of holding them back until earlier data is acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error return. Without it
        // SIGPIPE would end the test program.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer is slow to read: wait for room, within a bound.
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 10000) == 1 && !(p.revents & (POLLERR | POLLHUP))) continue;
            return false;
        }
        if (n <= 0) return false;
        // send may accept only part of the data. If 10 of 64 bytes go out, the next round starts
        // at byte 10 with 54 left.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ProtoClient::~ProtoClient() { close(); }

bool ProtoClient::connect(int port, int timeoutMs) {
    close();
    m_fd = connectTo(port, timeoutMs);
    m_peerClosed = false;
    m_pending.clear();
    // Writer and reader state belongs to one connection, so both restart here. Carrying on with
    // the old serial would put the first frame out of sequence.
    m_writer.Init(deployment::kC2SKey, 0, deployment::kC2SSerial);
    // Removes bytes left over from the previous connection, which would otherwise be read as the
    // start of the first new frame.
    m_reader.ClearBuffer();
    m_reader.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
    return m_fd >= 0;
}

// Can be called repeatedly. Frames already received stay in the queue and can still be taken
// afterwards.
void ProtoClient::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::string ProtoClient::frameBytes(std::int32_t code, const std::string& body) {
    m_writer.Write(code, body);
    // Copies by length, because a frame is binary and may contain zero bytes.
    return std::string(m_writer.GetBuffer(), m_writer.GetSize());
}

bool ProtoClient::send(std::int32_t code, const google::protobuf::MessageLite& msg) {
    return sendRaw(frameBytes(code, msg.SerializeAsString()));
}

bool ProtoClient::send(std::int32_t code) { return sendRaw(frameBytes(code, std::string())); }

bool ProtoClient::sendRaw(const std::string& bytes) {
    return m_fd >= 0 && sendAll(m_fd, bytes.data(), bytes.size());
}

bool ProtoClient::fill(int timeoutMs) {
    if (m_fd < 0 || m_peerClosed) return false;
    pollfd p{m_fd, POLLIN, 0};
    int r;
    do r = poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    char buf[65536];
    ssize_t n;
    do n = recv(m_fd, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // An orderly close and a receive error, such as a reset, both count as closed by the
        // server.
        m_peerClosed = true;
        return false;
    }
    if (!m_reader.AppendBuffer(buf, static_cast<std::size_t>(n))) return false;
    // One read may bring several frames or only part of one. Complete frames are queued, and the
    // rest stays in the reader for the next call.
    while (m_reader.ReadHead()) {
        Frame f;
        f.code = m_reader.GetMsgCode();
        m_reader.ReadBody(f.body);
        m_pending.push_back(std::move(f));
    }
    return !m_reader.IsBroken();
}

std::optional<Frame> ProtoClient::waitFor(std::int32_t code, int timeoutMs) {
    // The deadline is fixed once, so a stream of frames with other codes cannot prolong the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Searches from the oldest frame, so several frames of one code are handed out in the
        // order they arrived.
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->code != code) continue;
            Frame f = std::move(*it);
            m_pending.erase(it);
            return f;
        }
        if (!fill(msLeft(deadline))) {
            // What arrived with the closing bytes still counts.
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
                if (it->code == code) {
                    Frame f = std::move(*it);
                    m_pending.erase(it);
                    return f;
                }
            return std::nullopt;
        }
    }
}

bool ProtoClient::waitClosed(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_peerClosed) {
        if (msLeft(deadline) == 0) return false;
        // The result is ignored because false can also mean a time-out or a broken stream. Only
        // m_peerClosed ends the loop with success.
        fill(msLeft(deadline));
    }
    return true;
}

// ---- the server process ----

DevServerProcess::DevServerProcess(std::string dir, std::vector<std::string> extraArgs)
    : m_dir(std::move(dir)), m_extra(std::move(extraArgs)) {
    m_db = m_dir + "/devserver.sqlite";
    m_secretFile = m_dir + "/dev-secret";
}

DevServerProcess::~DevServerProcess() { stop(); }

std::string DevServerProcess::binary() { return DEVSERVER_BINARY; }

bool DevServerProcess::start(std::string* error) {
    int out[2];
    // With O_CLOEXEC the child's pipe ends close at exec. Only the copy that dup2 puts on standard
    // output survives, since it does not inherit the flag.
    if (pipe2(out, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    // Port 0 lets the system pick free ports, so several servers can run side by side.
    std::vector<std::string> args = {
        binary(),      "--db", m_db,         "--config", DEVSERVER_TEST_CONFIG, "--gate-port", "0",
        "--game-port", "0",    "--pay-port", "0",        "--secret-file",       m_secretFile,  "--quiet"};
    args.insert(args.end(), m_extra.begin(), m_extra.end());
    const pid_t pid = fork();
    if (pid < 0) {
        *error = "fork failed";
        return false;
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and buffers copied from the
        // parent, which must not run twice.
        _exit(127);
    }
    ::close(out[1]);
    m_pid = pid;
    m_stdout = out[0];

    // The ready line names the ports; wait for it at most 20 seconds.
    std::string line;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
        pollfd p{m_stdout, POLLIN, 0};
        if (poll(&p, 1, msLeft(deadline)) <= 0) {
            *error = "devserver did not become ready";
            stop();
            return false;
        }
        char buf[256];
        const ssize_t n = read(m_stdout, buf, sizeof buf);
        // The parent has closed its own write end, so a child that exits early shows up here as
        // end of file instead of using up the 20 seconds.
        if (n <= 0) {
            *error = "devserver exited before it was ready (binary: " + binary() + ")";
            stop();
            return false;
        }
        line.append(buf, static_cast<std::size_t>(n));
    }
    // All three numbers must be read. The line may have arrived in pieces, which is why it is
    // parsed only once a newline is in.
    if (std::sscanf(line.c_str(), "devserver: ready gate=%d game=%d pay=%d", &m_gate, &m_game, &m_pay) != 3) {
        *error = "unexpected ready line: " + line;
        stop();
        return false;
    }
    return true;
}

bool DevServerProcess::stop() {
    // Makes a second call harmless, so the destructor does nothing after an explicit stop.
    if (m_pid <= 0) return false;
    kill(m_pid, SIGTERM);
    int status = 0;
    bool exited = false;
    for (int i = 0; i < 500 && !exited; ++i) {
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            exited = true;
            break;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10);  // bounded wait for the exit: at most 5 seconds in all
    }
    if (!exited) {
        kill(m_pid, SIGKILL);
        // SIGKILL cannot be ignored, so this wait ends, and it collects the child so that no
        // zombie remains.
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    if (m_stdout >= 0) ::close(m_stdout);
    m_stdout = -1;
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long DevServerProcess::peakMemoryKb() const {
    if (m_pid <= 0) return 0;
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        std::string rest;
        // Skips the rest of the line, so that the next word read is again a key.
        std::getline(status, rest);
    }
    return 0;
}

std::string httpExchange(int port, const std::string& request, int timeoutMs) {
    const int fd = connectTo(port, timeoutMs);
    if (fd < 0) return std::string();
    std::string response;
    if (sendAll(fd, request.data(), request.size())) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, msLeft(deadline)) <= 0) break;
            char buf[4096];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            // Reading goes on until the server closes the connection. If the deadline comes first,
            // the part received so far is returned.
            if (n <= 0) break;
            response.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return response;
}

}  // namespace e2e

namespace e2e {

std::string playWholeQuest(ProtoClient& c, std::int32_t questId, std::int32_t firstState, int timeoutMs,
                           int* battles) {
    using namespace net_protocol;
    *battles = 0;
    C2GQuest q;
    q.set_quest_id(questId);
    q.set_state(static_cast<EQuestState>(firstState));
    std::vector<G2CBattleAction::Drop> drops;
    bool summary = false;
    // Each answer names the state for the next request. The limit of 8 keeps a server that never
    // reaches the summary from looping the test forever.
    for (int guard = 0; guard < 8 && !summary; ++guard) {
        q.clear_drop();
        for (const auto& d : drops) {
            auto* p = q.add_drop();
            p->set_random_id(d.random_id());
            p->set_type(d.type());
        }
        c.send(kMsgC2GQuest, q);
        G2CQuest answer;
        if (!c.expect(kMsgG2CQuest, &answer, timeoutMs)) return "no quest answer";
        if (answer.result() != 0) return "quest result " + std::to_string(answer.result());
        // Only the drops of the latest answer are kept. With three battles in a row, request 2
        // carries those of battle 1, request 3 those of battle 2, and the summary start those of
        // battle 3.
        drops.clear();
        if (answer.has_battle()) {
            ++*battles;
            for (const auto& t : answer.battle().turn())
                for (const auto& a : t.action())
                    for (const auto& d : a.drop()) drops.push_back(d);
        }
        summary = answer.next_state() == kQuestStateSummaryStart;
        q.set_state(answer.next_state());
    }
    if (!summary) return "no summary after 8 requests";
    C2GQuestSummaryStart start;
    start.set_quest_id(questId);
    for (const auto& d : drops) {
        auto* p = start.add_drop();
        p->set_random_id(d.random_id());
        p->set_type(d.type());
    }
    c.send(kMsgC2GQuestSummaryStart, start);
    G2CQuestSummaryStart first;
    if (!c.expect(kMsgG2CQuestSummaryStart, &first, timeoutMs)) return "no summary start";
    if (first.result() != 0) return "summary start result " + std::to_string(first.result());
    C2GQuestSummaryEnd end;
    end.set_quest_id(questId);
    // The end request must name the extra items offered in the first answer, so the two exchanges
    // cannot be swapped or sent together.
    for (const auto& e : first.item_extra()) end.add_item_extra_index(e.index());
    c.send(kMsgC2GQuestSummaryEnd, end);
    G2CQuestSummaryEnd ended;
    if (!c.expect(kMsgG2CQuestSummaryEnd, &ended, timeoutMs)) return "no summary end";
    if (ended.result() != 0) return "summary end result " + std::to_string(ended.result());
    return "";
}

}  // namespace e2e
