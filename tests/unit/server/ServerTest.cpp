// The poll loop of the server on loopback, one round at a time with a manual clock: what a client
// that misbehaves at the socket level gets.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "protocol/ExternalWriter.h"
#include "Server.h"
#include "deployment/Deployment.h"

namespace {

using devserver::SessionId;

class Socket {
public:
    // Connects to 127.0.0.1:port; a small receive buffer, so a client that does not read stops the
    // server's sending soon.
    explicit Socket(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool send(const std::string& bytes) {
        return m_fd >= 0 &&
               ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What is there to read now, without waiting; `closed` tells whether the server closed.
    std::string drain(bool* closed) {
        std::string got;
        *closed = false;
        char buf[65536];
        for (;;) {
            const ssize_t n = recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                got.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) *closed = true;
            if (n < 0 && errno == EINTR) continue;
            return got;
        }
    }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Frames as the client writes them.
class ClientFrames {
public:
    ClientFrames() { m_writer.Init(deployment::kC2SKey, 0, deployment::kC2SSerial); }
    std::string frame(std::int32_t code, const std::string& body) {
        m_writer.Write(code, body);
        return std::string(m_writer.GetBuffer(), m_writer.GetSize());
    }

private:
    CExternalWriter m_writer;
};

class DevserverLoop : public ::testing::Test {
protected:
    void SetUp() override { start(devserver::ServerOptions()); }

    void start(devserver::ServerOptions options) {
        server = std::make_unique<devserver::Server>(options);
        server->now = [this] { return clockMs; };
        server->log = [this](const std::string& line) { log.push_back(line); };
        std::string error;
        ASSERT_TRUE(server->listen(&error)) << error;
    }

    // Rounds of the loop until `done` holds; each round waits at most 10 ms for sockets (a bound, not a
    // sleep: the round returns as soon as something is ready).
    bool stepUntil(const std::function<bool()>& done, int rounds = 300) {
        for (int i = 0; i < rounds; ++i) {
            if (done()) return true;
            server->runOnce(10);
        }
        return done();
    }
    // The connection the server made for the newest client (ids grow with each one accepted).
    SessionId accepted() {
        EXPECT_TRUE(stepUntil([&] {
            const std::vector<SessionId> ids = server->connections();
            return !ids.empty() && ids.back() > lastAccepted;
        }));
        const std::vector<SessionId> ids = server->connections();
        if (!ids.empty()) lastAccepted = ids.back();
        return lastAccepted;
    }
    int logged(const std::string& part) const {
        int n = 0;
        for (const std::string& l : log) n += l.find(part) != std::string::npos;
        return n;
    }

    std::int64_t clockMs = 1000000;
    SessionId lastAccepted = 0;
    std::unique_ptr<devserver::Server> server;
    std::vector<std::string> log;
};

TEST_F(DevserverLoop, AnyInputOnTheGateClosesIt) {
    Socket gate(server->gatePort());
    const SessionId id = accepted();
    std::string list;
    bool closed = false;
    ASSERT_TRUE(stepUntil([&] {
        list += gate.drain(&closed);
        return !list.empty();
    })) << "the gate speaks first";
    EXPECT_FALSE(closed);
    ASSERT_TRUE(gate.send("x"));
    EXPECT_TRUE(stepUntil([&] { return !server->isOpen(id); })) << "one byte is enough";
}

TEST_F(DevserverLoop, AFrameOnceBegunMustBeFinishedInTime) {
    const std::int64_t deadline = devserver::ServerOptions().frameDeadlineMs;
    ClientFrames frames;
    const std::string whole = frames.frame(6200200, "");
    const std::string next = frames.frame(6200200, "");
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // sent one after another, the clock moving `gap` ms between
        std::int64_t gap;
        bool open;
    };
    const Case cases[] = {
        {"the first bytes of a frame, then nothing", {whole.substr(0, 3)}, deadline, false},
        {"a frame a byte at a time, too slowly",
         {whole.substr(0, 1), whole.substr(1, 1), whole.substr(2, 1), whole.substr(3)},
         deadline / 3 + 1,
         false},
        {"whole frames far apart", {whole, next}, 5 * deadline, true},
        {"a frame finished just in time", {whole.substr(0, 2), whole.substr(2)}, deadline - 1, true},
    };
    for (const Case& c : cases) {
        Socket client(server->gamePort());
        const SessionId id = accepted();
        for (const std::string& piece : c.pieces) {
            ASSERT_TRUE(client.send(piece)) << c.what;
            // Let the server read the piece before the clock moves on.
            for (int i = 0; i < 5; ++i) server->runOnce(2);
            clockMs += c.gap;
            server->runOnce(0);
        }
        clockMs += 1;
        server->runOnce(0);
        EXPECT_EQ(server->isOpen(id), c.open) << c.what;
        if (!c.open) EXPECT_GE(logged("not finished in time"), 1) << c.what;
    }
}

TEST_F(DevserverLoop, OutputForClientsThatDoNotReadIsBoundedInAll) {
    devserver::ServerOptions options;
    options.maxPendingOut = 48u << 20;  // not reached in this test
    options.maxPendingOutTotal = 32u << 20;
    start(options);
    Socket a(server->gamePort());
    const SessionId idA = accepted();
    Socket b(server->gamePort());
    const SessionId idB = accepted();
    Socket c(server->gamePort());
    const SessionId idC = accepted();

    const std::string body(150 * 1024, 'x');
    for (int i = 0; i < 160; ++i) server->send(idA, 6300800, body);  // 24 MiB for A
    ASSERT_TRUE(server->isOpen(idA));
    std::size_t largestAtDrop = 0;
    for (int i = 0; i < 120 && server->isOpen(idA); ++i) {
        largestAtDrop = server->pendingOut(idA);
        server->send(idB, 6300800, body);
        EXPECT_LE(server->pendingOutTotal(), options.maxPendingOutTotal);
    }
    EXPECT_FALSE(server->isOpen(idA)) << "the one with the most waiting goes first";
    EXPECT_GT(largestAtDrop, server->pendingOut(idB));
    EXPECT_TRUE(server->isOpen(idB));
    EXPECT_TRUE(server->isOpen(idC));
    EXPECT_EQ(logged("had the most"), 1);
}

TEST_F(DevserverLoop, OutOfDescriptorsTheListenersRestInsteadOfSpinning) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    Socket waiting(server->gamePort());  // in the backlog, not accepted yet
    ASSERT_GE(waiting.fd(), 0);
    // No descriptor left for the server to accept with.
    const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(next, 0);
    ::close(next);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(next);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool failed = stepUntil([&] { return server->acceptFailures() > 0; });
    for (int i = 0; i < 20; ++i) server->runOnce(0);
    const std::uint64_t failures = server->acceptFailures();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failures, 1u) << "the readable listener is not polled again at once";
    EXPECT_EQ(logged("cannot accept connections"), 1);
    EXPECT_TRUE(server->connections().empty());

    // Once the pause is over the waiting connection is taken.
    clockMs += devserver::ServerOptions().acceptBackoffMs;
    EXPECT_NE(accepted(), 0u);
    EXPECT_EQ(server->connections().size(), 1u);
}

}  // namespace
