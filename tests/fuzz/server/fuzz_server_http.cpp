// The payment notice port of the real HTTP service on loopback, handing notices to the real server loop:
// arbitrary HTTP request bytes, sent in arbitrary pieces. The target talks to it over a socket (one server
// for the whole run, on free ports, in-memory database). Raw mode sends any bytes; built mode sends a request
// line, headers and a body that may be a correctly signed notice for a known product, each part possibly
// fuzzed. Checked: every answer is a well-formed HTTP response of bounded size, and only a correctly signed
// notice is ever answered 200.

#include <fuzzer/FuzzedDataProvider.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FuzzServerCommon.h"
#include "Game.h"
#include "Http.h"
#include "Server.h"
#include "Store.h"
#include "Tables.h"
#include "devauth/DevAuth.h"
#include "devauth/PaymentNotice.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

using fuzzsrv::secret;

constexpr std::int64_t kMember = 1001;

// Lives for the whole process (never destroyed: the server thread still polls when the fuzzer exits).
struct Running {
    devserver::SystemClock clock;
    devserver::Tables tables;
    devserver::Store store;
    devserver::Server* server = nullptr;
    devserver::Game* game = nullptr;
    devserver::HttpService* http = nullptr;
    std::vector<std::string> products, prices;
};

Running* running = nullptr;

void start() {
    running = new Running();
    std::vector<std::string> warnings;
    running->tables.load(DEVSERVER_FUZZ_CONFIG, &warnings);
    for (const auto& [id, gem] : running->tables.gems()) {
        running->products.push_back(gem.name);
        running->prices.push_back(devauth::formatPrice(gem.price));
    }
    running->store.open(":memory:");
    running->store.touchAccount(kMember, running->clock.now());
    devserver::RoleRow role;
    role.memberId = kMember;
    role.name = "Payer";
    role.createdAt = running->clock.now();
    running->store.insertRole(role);
    devserver::ServerOptions options;
    running->server = new devserver::Server(options);
    running->game = new devserver::Game(running->store, running->tables, running->clock, *running->server,
                                        secret(), devserver::GameOptions{});
    running->server->attach(running->game);
    std::string error;
    if (!running->server->listen(&error)) {
        std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
        std::abort();
    }
    running->http = new devserver::HttpService(devserver::HttpOptions{}, [](std::function<void()> task) {
        return running->server->post(std::move(task));
    });
    running->http->attach(running->game);
    if (!running->http->start(&error)) {
        std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
        std::abort();
    }
    std::thread([] { running->server->run(); }).detach();
}

bool waitFor(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do n = poll(&p, 1, timeoutMs);  // libFuzzer's timeout alarm interrupts blocking calls
    while (n < 0 && errno == EINTR);
    return n == 1;
}

// Sends the request in the given pieces and returns everything the server answers. The client never
// closes first (it resets), so a long run leaves no TIME_WAIT sockets behind on a shared machine; for
// that it cannot signal the end of an incomplete request, and waits for an answer only a few
// milliseconds unless one is certain to come.
std::string talk(const std::string& request, FuzzedDataProvider& fdp, bool answerDue, bool* reached) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) std::fprintf(stderr, "socket: %s\n", std::strerror(errno));
    check(fd >= 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(running->http->payPort()));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // Out of local ports is this machine's limit, and an interrupted connect the fuzzer's alarm:
        // neither is the server's fault; the input is skipped.
        const int why = errno;
        if (why != EADDRNOTAVAIL && why != EAGAIN && why != EINTR)
            std::fprintf(stderr, "connect: %s\n", std::strerror(why));
        check(why == EADDRNOTAVAIL || why == EAGAIN || why == EINTR);
        ::close(fd);
        *reached = false;
        return {};
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        std::size_t piece =
            fdp.remaining_bytes() ? fdp.ConsumeIntegralInRange<std::size_t>(1, 4096) : request.size();
        if (piece > request.size() - sent) piece = request.size() - sent;
        const ssize_t n = send(fd, request.data() + sent, piece, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the server answered early (too large, bad length) and closed
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buf[4096];
    // The server's own deadline for a slow request is 10 s.
    int timeoutMs = answerDue ? 15000 : 5;
    while (waitFor(fd, timeoutMs)) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
        check(answer.size() <= 64 * 1024);
        timeoutMs = 15000;  // once it answers, it closes
    }
    ::close(fd);
    return answer;
}

// "HTTP/1.1 <3 digits> <reason>\r\n" ... "Content-Length: N\r\n" ... "\r\n\r\n" and N bytes. Returns the
// status.
int checkResponse(const std::string& r) {
    check(r.compare(0, 9, "HTTP/1.1 ") == 0 && r.size() >= 12);
    const int status = std::atoi(r.substr(9, 3).c_str());
    check(status >= 200 && status <= 599);
    const std::size_t headEnd = r.find("\r\n\r\n");
    check(headEnd != std::string::npos);
    const std::size_t cl = r.find("Content-Length: ");
    check(cl != std::string::npos && cl < headEnd);
    check(r.size() - headEnd - 4 == std::strtoull(r.c_str() + cl + 16, nullptr, 10));
    return status;
}

std::string pick(FuzzedDataProvider& fdp, const std::vector<std::string>& known) {
    return known[fdp.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    std::string request;
    bool genuine = false;     // a correctly signed notice, framed correctly
    bool signedBody = false;  // a correctly signed notice, however framed
    if (fdp.ConsumeBool()) {
        request = fdp.ConsumeRandomLengthString(20 * 1024);
    } else {
        const bool goodLine = fdp.ConsumeBool();
        const bool goodLength = fdp.ConsumeBool();
        signedBody = fdp.ConsumeBool();
        std::string body;
        if (signedBody) {
            devauth::PaymentNotice n;
            n.memberId = std::to_string(fdp.ConsumeBool() ? kMember : kMember + 1);
            n.orderId =
                "order-" + std::to_string(fdp.ConsumeIntegralInRange<int>(0, 15));  // resends stay few
            n.product = pick(fdp, running->products);
            n.price = pick(fdp, running->prices);
            n.extra = fdp.ConsumeRandomLengthString(64);
            n.issuedAt = running->clock.now();
            body = devauth::encodePaymentNotice(secret(), n);
        } else {
            body = fdp.ConsumeRandomLengthString(2048);
        }
        request = goodLine ? "POST /pay/notify HTTP/1.1\r\n" : fdp.ConsumeRandomLengthString(128) + "\r\n";
        const int extra = fdp.ConsumeIntegralInRange<int>(0, 3);
        for (int i = 0; i < extra; ++i) request += fdp.ConsumeRandomLengthString(96) + "\r\n";
        if (goodLength)
            request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        else
            request += "Content-Length:" + fdp.ConsumeRandomLengthString(24) + "\r\n";
        request += "\r\n" + body;
        genuine = goodLine && goodLength && signedBody && extra == 0;
    }
    bool reached = true;
    const std::string answer = talk(request, fdp, genuine, &reached);
    if (!reached) return 0;
    // A whole, well-framed request is always answered.
    check(!genuine || !answer.empty());
    if (answer.empty()) return 0;
    const int status = checkResponse(answer);
    if (genuine) check(status == 200 || status == 400 || status == 404);
    // Only a notice carrying our own signature is ever accepted; fuzzed bytes never forge one.
    if (status == 200) check(signedBody);
    return 0;
}
