// The limits of the development server under the loads that used to break it, against a real devserver
// process on loopback. Prints its figures (run by hand, release build):
// - real logins accepted while 500 connections sit idle without logging in;
// - the size of the largest answer, the all-mail answer of a mail box filled by another player;
// - the server's peak memory with 20 logged-in clients that send requests and never read the answers.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/MsgCodes.h"
#include "NP_Client.pb.h"
#include "ProtoClient.h"
#include "devauth/DevAuth.h"

namespace {

using namespace net_protocol;

// The limit in milliseconds given to connect, expect and waitFor, so that a silent server makes a
// step fail after 20 seconds instead of holding up the whole run.
constexpr int kWaitMs = 20000;

// One server process with its own temporary folder and login secret. Each scenario makes its own,
// so mail and peak memory from one cannot show up in the next. login() and enter() dereference
// process and secret, so call them only after start() has returned true.
struct Server {
    std::string dir;
    std::unique_ptr<e2e::DevServerProcess> process;
    std::unique_ptr<devauth::Secret> secret;

    bool start() {
        // mkdtemp writes the final name over the six X's in place, so the template has to sit in
        // this object's own writable string.
        dir = "/tmp/devserver-limits-XXXXXX";
        if (!mkdtemp(dir.data())) return false;
        process = std::make_unique<e2e::DevServerProcess>(dir);
        std::string error;
        if (!process->start(&error)) {
            std::fprintf(stderr, "devserver: %s\n", error.c_str());
            return false;
        }
        // Loaded only once the process is up, from the path the process itself names, so that
        // login() makes its tokens from the server's secret file.
        std::optional<devauth::Secret> s = devauth::Secret::loadOrCreate(process->secretFile(), &error);
        if (!s) return false;
        secret = std::make_unique<devauth::Secret>(std::move(*s));
        return true;
    }
    // The process is stopped before its folder is removed, so that nothing is deleted under a
    // running server. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~Server() {
        if (process) process->stop();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // True means that a P2CLogin arrived in time; what it says is left to the caller in answer.
    bool login(e2e::ProtoClient& c, std::int64_t member, P2CLogin* answer) {
        if (!c.connect(process->gamePort(), kWaitMs)) return false;
        C2PLoginVostrik msg;
        msg.set_member_id(member);
        // The token is made for the same member id that the message carries, and for the current
        // time, so it is built right before sending.
        msg.set_token(devauth::makeLoginToken(*secret, std::to_string(member), std::time(nullptr)));
        c.send(kMsgC2PLoginVostrik, msg);
        return c.expect(kMsgP2CLogin, answer, kWaitMs);
    }
    // A new player in the world; its role id, or 0.
    std::uint64_t enter(e2e::ProtoClient& c, std::int64_t member) {
        P2CLogin logged;
        if (!login(c, member, &logged)) return 0;
        C2PCreateRole create;
        create.set_name("Player" + std::to_string(member));
        create.set_type(kRoleTypeAtkMale);
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        if (!c.expect(kMsgP2CCreateRole, &made, kWaitMs) || made.result() != 0) return 0;
        C2PEnterGame enterMsg;
        enterMsg.set_role_id(made.role().role_id());
        c.send(kMsgC2PEnterGame, enterMsg);
        if (!c.waitFor(kMsgP2CEnterGame, kWaitMs)) return 0;
        c.send(kMsgC2GEnterWorld);
        if (!c.waitFor(kMsgG2CEnterWorld, kWaitMs)) return 0;
        // Drops what else arrived during the entry, so that a caller's next wait starts from an
        // empty queue.
        c.clearPending();
        return made.role().role_id();
    }
};

// Returns a connected socket that the caller must close, or -1. Nothing is sent on it, so for the
// server it stays a connection without a login.
int openIdle(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks without waiting. No event means still open; a readable socket counts as closed when recv
// gives 0 (end of stream) or an error such as a reset. If data is there instead, one byte of it is
// consumed and the answer is false.
bool closedByPeer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) != 1) return false;
    char b;
    return recv(fd, &b, 1, MSG_DONTWAIT) <= 0;
}

void idleConnections() {
    Server s;
    if (!s.start()) return;
    std::vector<int> idle;
    for (int i = 0; i < 500; ++i)
        if (const int fd = openIdle(s.process->gamePort()); fd >= 0) idle.push_back(fd);
    constexpr int kLogins = 100;
    int accepted = 0;
    // Keeps every client alive until the end, so logged-in connections add up beside the idle ones
    // instead of closing after each login.
    std::vector<std::unique_ptr<e2e::ProtoClient>> players;
    for (int i = 0; i < kLogins; ++i) {
        players.push_back(std::make_unique<e2e::ProtoClient>());
        P2CLogin answer;
        accepted += s.login(*players.back(), 30000 + i, &answer);
    }
    int closed = 0;
    // Has to run before the loop that closes the sockets on this side.
    for (int fd : idle) closed += closedByPeer(fd);
    std::printf("idle connections opened: %zu (closed by the server meanwhile: %d)\n", idle.size(), closed);
    std::printf("real logins accepted with them open: %d of %d\n", accepted, kLogins);
    for (int fd : idle) ::close(fd);
}

void fullMailBox() {
    Server s;
    if (!s.start()) return;
    e2e::ProtoClient sender, receiver;
    const std::uint64_t a = s.enter(sender, 40001);
    const std::uint64_t b = s.enter(receiver, 40002);
    if (!a || !b) return;
    int sent = 0, result = 0;
    const std::string text(512, 'm');
    // Stops at the first refused mail. The break skips the increment, so sent counts accepted
    // mails only: if the 101st is refused, sent is 100. If all 1000 are accepted, result stays 0.
    for (; sent < 1000; ++sent) {
        C2GSendMail mail;
        mail.set_receiver_role_id(b);
        mail.set_content(text);
        sender.send(kMsgC2GSendMail, mail);
        G2CSendMail answer;
        if (!sender.expect(kMsgG2CSendMail, &answer, kWaitMs)) return;
        result = answer.result();
        if (result != 0) break;
    }
    receiver.clearPending();
    receiver.send(kMsgC2GGetAllMail);
    // Takes the raw frame instead of using expect, because the size of the body is the figure
    // wanted; it is parsed afterwards to count the mails.
    const std::optional<e2e::Frame> box = receiver.waitFor(kMsgG2CGetAllMail, kWaitMs);
    G2CGetAllMail all;
    if (!box || !all.ParseFromString(box->body)) {
        std::printf("the all-mail answer did not arrive\n");
        return;
    }
    std::printf("mails of 512 bytes accepted from another player: %d (the next answered %d)\n", sent, result);
    std::printf("all-mail answer with the box full: %zu bytes for %d mails (frame limit 204800)\n",
                box->body.size(), all.mail_size());
}

// User and system time of a process, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last one. In "7 (a b) S 1" it is at index 6, and
    // the text from index 8 begins with "S", field 3.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // i is the field number as /proc numbers them from 1: 14 is user time, 15 is system time.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

void clientsThatDoNotRead() {
    Server s;
    if (!s.start()) return;
    constexpr int kClients = 20;
    // Each client asks for a little less than the per-connection bound, as a slow client would: alone,
    // none of them is over its own bound.
    constexpr std::size_t kAskedFor = 15u << 20;
    std::vector<std::unique_ptr<e2e::ProtoClient>> clients;
    std::vector<std::string> floods;
    std::size_t answerSize = 0;
    int requests = 0;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<e2e::ProtoClient>());
        e2e::ProtoClient& c = *clients.back();
        if (!s.enter(c, 50000 + i)) return;
        // Measured once, on the first client. The others are new players made the same way and
        // reuse its size and request count.
        if (!answerSize) {
            c.send(kMsgC2GGetAllCharacter);
            const std::optional<e2e::Frame> one = c.waitFor(kMsgG2CGetAllCharacter, kWaitMs);
            if (!one) return;
            answerSize = one->body.size() + 10;  // with its frame header
            // Rounds down, so the answers together never exceed 15 MiB: at 2048 bytes each,
            // 15728640 / 2048 gives 7680 requests.
            requests = static_cast<int>(kAskedFor / answerSize);
        }
        std::string flood;
        for (int k = 0; k < requests; ++k) flood += c.frameBytes(kMsgC2GGetAllCharacter, "");
        floods.push_back(std::move(flood));
    }
    // Read after all clients are in the world and the floods are built, so that the rise up to the
    // second reading comes from the requests alone.
    const long before = s.process->peakMemoryKb();
    std::vector<std::thread> threads;
    // int and not bool: the threads write their own elements at the same time, and vector<bool>
    // packs neighbours into shared bytes, which would be a data race.
    std::vector<int> delivered(kClients);
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] { delivered[i] = clients[i]->sendRaw(floods[i]); });
    for (std::thread& t : threads) t.join();
    // Let the server work through what it was sent: until it has been idle for half a second (bounded).
    long lastCpu = -1;
    // At most 600 half-second steps, five minutes. If the process is gone, cpuTicks gives -1,
    // which equals the starting value and ends the loop at once.
    for (int k = 0; k < 600; ++k) {
        usleep(500000);
        const long cpu = cpuTicks(s.process->pid());
        if (cpu == lastCpu) break;
        lastCpu = cpu;
    }
    const long after = s.process->peakMemoryKb();
    // Only now read: a client the server closed sees the end of its stream.
    int dropped = 0;
    for (auto& c : clients) dropped += c->waitClosed(3000) ? 1 : 0;
    std::printf("%d clients each asked for %d answers of %zu bytes (%.1f MiB) without reading (sent by %d)\n",
                kClients, requests, answerSize, requests * static_cast<double>(answerSize) / (1 << 20),
                static_cast<int>(std::count(delivered.begin(), delivered.end(), 1)));
    std::printf(
        "server peak memory: %ld KiB before, %ld KiB after; clients closed by the total bound: %d of %d\n",
        before, after, dropped, kClients);
}

}  // namespace

// The scenarios run one after another, and the exit status is 0 even if one gave up early; only
// the printed figures tell.
int main() {
    idleConnections();
    fullMailBox();
    clientsThatDoNotRead();
    return 0;
}
