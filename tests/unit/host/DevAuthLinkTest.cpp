// The stand-ins' use of the development secret: login tokens the server can verify, and payment
// notices that reach a listening server signed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "devauth/DevAuth.h"
#include "devauth/PaymentNotice.h"
#include "host/bridge/HostMethods.h"
#include "host/bridge/NativeCallbacks.h"
#include "host/desktop/DesktopHost.h"

namespace fs = std::filesystem;
using namespace host;
using namespace host::desktop;

namespace {

// Gives each test its own temporary folder and points the secret-file environment variable into
// it, so the host that signs and the test that verifies use the same secret file. Work the host
// posts to the engine is collected in `posted` and runs only when the test calls drain().
class DevAuthLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/host-devauth-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        const char* old = std::getenv(devauth::kSecretFileEnv);
        // Kept apart from the saved text, so a variable that was unset is unset again instead of
        // being left as an empty string.
        hadSecretEnv = old != nullptr;
        if (old) savedSecretEnv = old;
        setenv(devauth::kSecretFileEnv, (base / "dev-secret").c_str(), 1);
        config.writableRoot = base.string();
        hooks.postToEngine = [this](std::function<void()> f) { posted.push_back(std::move(f)); };
        hooks.log = [](const std::string&) {};
    }
    void TearDown() override {
        // The handlers capture locals of the test body by reference, and those are gone by now;
        // the table must not outlive them into the next test.
        clearNativeHandlers();
        HostMethods::instance().clear();
        if (hadSecretEnv)
            setenv(devauth::kSecretFileEnv, savedSecretEnv.c_str(), 1);
        else
            unsetenv(devauth::kSecretFileEnv);
        fs::remove_all(base);
    }
    // Runs what has been posted so far. The queue is moved out first, so a callback that posts
    // again appends to a fresh vector instead of changing the one being walked; such late work
    // waits for the next drain().
    void drain() {
        auto run = std::move(posted);
        posted.clear();
        for (auto& f : run) f();
    }

    fs::path base;
    bool hadSecretEnv = false;
    std::string savedSecretEnv;
    DesktopConfig config;
    DesktopHooks hooks;
    std::vector<std::function<void()>> posted;
};

TEST_F(DevAuthLinkTest, LoginTokenIsSignedWithTheDevelopmentSecret) {
    std::string member, token;
    NativeHandlers h;
    h.onLoginSuccess = [&](JniEnv*, jobject, const jstring& m, jint, jint, const jstring& t) {
        member = m;
        token = t;
    };
    setNativeHandlers(h);
    config.memberId = "9001";
    DesktopHost host(config, hooks);
    host.install();
    ASSERT_TRUE(callObjectVoid(kActivityClass, kActivityGetter, "showLoginDialog"));
    // Runs the queued work, so the login handler has filled `member` and `token` by the checks
    // below.
    drain();
    ASSERT_EQ(member, "9001");
    std::string verifiedMember;
    EXPECT_TRUE(devauth::verifyLoginToken(token, std::time(nullptr), 300, &verifiedMember));
    // This id was read out of the token, not taken from the handler's argument, so the token
    // itself has to name the member.
    EXPECT_EQ(verifiedMember, "9001");
    // Another secret does not accept it.
    EXPECT_FALSE(devauth::verifyLoginToken(devauth::Secret::fromKey(std::string(32, 'k')), token,
                                           std::time(nullptr), 300));
    // Shows that the path from the environment variable was used for the secret.
    EXPECT_TRUE(fs::exists(base / "dev-secret"));
}

// Accepts one connection, reads one request and answers it; records what came.
struct NoticeServer {
    int listenFd = -1;
    std::uint16_t port = 0;
    // Written by the server thread without a lock; read it only after `thread` has been joined.
    std::string request;
    std::thread thread;

    // Port 0 lets the kernel pick a free port, which getsockname() reads back. The socket is
    // already listening when the constructor returns, so a client may connect at once. `accept`
    // only chooses the reply; the request is read the same way in both cases.
    explicit NoticeServer(bool accept) {
        listenFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listenFd, 1);
        socklen_t len = sizeof a;
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this, accept] {
            pollfd p{listenFd, POLLIN, 0};
            // The time limit lets the thread end when no client connects, so a later join() cannot
            // hang.
            if (poll(&p, 1, 5000) != 1) return;
            // The leading :: is needed because the constructor's parameter of the same name hides
            // the socket function.
            int c = ::accept(listenFd, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            for (;;) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 5000) != 1) break;
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
                size_t head = request.find("\r\n\r\n");
                // TCP may deliver the request in pieces, so the end of the headers is searched for
                // in everything received so far.
                if (head == std::string::npos) continue;
                // The 16 below is the length of this search text, so strtoul() starts at the first
                // digit. Without the header the body counts as empty.
                size_t cl = request.find("Content-Length: ");
                size_t want =
                    cl == std::string::npos ? 0 : std::strtoul(request.c_str() + cl + 16, nullptr, 10);
                // The 4 is the blank line's "\r\n\r\n". With head = 100 and a length of 50,
                // reading stops once 154 bytes are there.
                if (request.size() >= head + 4 + want) break;
            }
            std::string body = accept ? "success" : "fail: refused";
            std::string reply = std::string(accept ? "HTTP/1.1 200 OK" : "HTTP/1.1 403 Forbidden") +
                                "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
            (void)!write(c, reply.data(), reply.size());
            close(c);
        });
    }
    // Joins before closing, so the thread never polls a descriptor that is already closed. The
    // test may have joined earlier, hence the joinable() check.
    ~NoticeServer() {
        if (thread.joinable()) thread.join();
        close(listenFd);
    }
    // Gives an empty string when the end of the headers never arrived.
    std::string body() const {
        size_t head = request.find("\r\n\r\n");
        return head == std::string::npos ? std::string() : request.substr(head + 4);
    }
};

TEST_F(DevAuthLinkTest, PaymentNoticeReachesTheServerSigned) {
    for (bool serverAccepts : {true, false}) {
        std::vector<std::string> outcome;
        NativeHandlers h;
        h.onPaymentSuccess = [&](JniEnv*, jobject, const jstring& r) { outcome.push_back("paid " + r); };
        h.onPaymentError = [&](JniEnv*, jobject) { outcome.push_back("error"); };
        setNativeHandlers(h);
        // Built before the endpoint is filled in, since the port is known only once the socket is
        // bound.
        NoticeServer server(serverAccepts);
        config.memberId = "555";
        config.paymentNotice = NoticeEndpoint{"127.0.0.1", server.port};
        {
            DesktopHost host(config, hooks);
            host.install();
            // The space and the & in the product, and the = in the extra text, would break a
            // form-like body unless they are encoded; the checks below expect them back unchanged.
            ASSERT_TRUE(callObjectVoid(kActivityClass, kActivityGetter, "paymentForItem",
                                       "(Ljava/lang/String;FLjava/lang/String;)V",
                                       {jstring("gem pack & more"), jfloat{6.0f}, jstring("x=1")}));
            ASSERT_TRUE(host.waitIdle());
        }
        // The host is already destroyed here, so queued callbacks must not depend on it.
        drain();
        // Joining makes the thread's writes to `request` visible to the checks that follow.
        if (server.thread.joinable()) server.thread.join();

        // rfind() with position 0 can match only at the start, which makes this a prefix test.
        ASSERT_EQ(server.request.rfind("POST /pay/notify ", 0), 0u) << server.request;
        devauth::PaymentNotice n;
        std::string sign, error;
        ASSERT_TRUE(devauth::decodePaymentNotice(server.body(), &n, &sign, &error)) << error;
        auto secret = devauth::Secret::loadOrCreate();
        ASSERT_TRUE(secret);
        EXPECT_TRUE(devauth::verifyPayment(*secret, n, sign, std::time(nullptr)));
        EXPECT_EQ(n.memberId, "555");
        EXPECT_EQ(n.product, "gem pack & more");
        EXPECT_EQ(n.price, "6.00");
        EXPECT_EQ(n.extra, "x=1");
        ASSERT_EQ(outcome.size(), 1u);
        // The id given to the success handler must equal the one decoded from the request, which
        // ties both ends to the same order.
        EXPECT_EQ(outcome[0], serverAccepts ? "paid " + n.orderId : std::string("error"));
    }
}

}  // namespace
