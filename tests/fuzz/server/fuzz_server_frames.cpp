// Client bytes on the game port, cut the way the server's poll loop cuts them: each session's bytes
// go through its own frame reader (the client writer's constants) and every whole frame into the
// game, in arbitrary splits interleaved between sessions, with the clock moving and ticks between.
// Raw mode sends any bytes; framed mode sends well-formed frames of known or arbitrary codes with
// arbitrary bodies, optionally after a real login and entry so the in-world handlers are reached.
// Each input runs on a fresh in-memory database with the real tables.
// Checked: no crash or sanitizer report, the reader never holds more than its cap, the answers to
// one piece stay bounded, and after every disconnect the game holds no session.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "FuzzServerCommon.h"
#include "Game.h"
#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"
#include "protocol/FrameLog.h"
#include "protocol/MsgCodes.h"
#include "NP_Client.pb.h"
#include "Store.h"
#include "Tables.h"
#include "deployment/Deployment.h"
#include "devauth/DevAuth.h"

namespace {

using devserver::SessionId;

void quietLine(const char*, const char*, int) {}
void quietText(const char*) {}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

class CountingTransport : public devserver::Transport {
public:
    void send(SessionId, std::int32_t, const std::string& body) override {
        ++frames;
        bytes += body.size();
    }
    void close(SessionId s) override { closed.insert(s); }
    std::size_t frames = 0;
    std::size_t bytes = 0;
    std::set<SessionId> closed;
};

using fuzzsrv::ManualClock;
using fuzzsrv::secret;
using fuzzsrv::tables;

// A client's frames, written as the client's writer writes them.
class ClientStream {
public:
    ClientStream() { m_writer.Init(deployment::kC2SKey, 0, deployment::kC2SSerial); }
    void frame(std::int32_t code, const std::string& body) {
        m_writer.Write(code, body);
        bytes.append(m_writer.GetBuffer(), m_writer.GetSize());
    }
    void frame(std::int32_t code, const google::protobuf::MessageLite& msg) {
        frame(code, msg.SerializeAsString());
    }
    std::string bytes;

private:
    CExternalWriter m_writer;
};

// The requests a client sends to reach the world: login, role creation, entry.
void entryFrames(ClientStream& out, std::int64_t member, std::uint64_t roleId, std::int64_t now,
                 int roleType) {
    net_protocol::C2PLoginVostrik login;
    login.set_member_id(member);
    login.set_token(devauth::makeLoginToken(secret(), std::to_string(member), now));
    out.frame(kMsgC2PLoginVostrik, login);
    net_protocol::C2PCreateRole create;
    create.set_name("Fuzzer" + std::to_string(member));
    create.set_type(static_cast<net_protocol::ERoleType>(roleType));
    out.frame(kMsgC2PCreateRole, create);
    // Role ids count from 1 in a fresh database; a wrong guess is refused like any other request.
    net_protocol::C2PEnterGame enter;
    enter.set_role_id(roleId);
    out.frame(kMsgC2PEnterGame, enter);
    out.frame(kMsgC2GEnterWorld, std::string());
}

std::int32_t pickCode(FuzzedDataProvider& fdp) {
    constexpr std::size_t n = sizeof kMsgC2SBodies / sizeof kMsgC2SBodies[0];
    if (fdp.ConsumeIntegralInRange<int>(0, 15) == 0) return fdp.ConsumeIntegral<std::int32_t>();
    return kMsgC2SBodies[fdp.ConsumeIntegralInRange<std::size_t>(0, n - 1)].code;
}

struct Conn {
    SessionId id = 0;
    CExternalReader reader;
    std::string stream;
    std::size_t sent = 0;
    bool gone = false;  // dropped by the server or closed by the game
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    netframe::setAssertLog(&quietLine, &quietText);
    tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    ManualClock clock;
    CountingTransport net;
    devserver::Store store;
    store.open(":memory:");
    devserver::GameOptions options;
    options.seed = fdp.ConsumeIntegral<std::uint8_t>();
    options.maxSessions = fdp.ConsumeIntegralInRange<int>(0, 3);
    options.maintenance = fdp.ConsumeIntegralInRange<int>(0, 31) == 0;
    devserver::Game game(store, tables(), clock, net, secret(), options);

    // What the server's read loop does with one received piece of a game connection.
    const auto deliver = [&](Conn& c, const char* bytes, std::size_t n) {
        const std::size_t framesBefore = net.frames;
        if (!c.reader.AppendBuffer(bytes, n)) {
            c.gone = true;
        } else {
            check(c.reader.GetBufferSize() <= CExternalReader::kMaxBufferedBytes);
            while (!net.closed.count(c.id) && c.reader.ReadHead()) {
                check(c.reader.GetBodyLength() <= CExternalReader::kMaxBodyLength);
                const std::int32_t code = c.reader.GetMsgCode();
                std::string body;
                c.reader.ReadBody(body);
                game.onFrame(c.id, code, body);
            }
            if (net.closed.count(c.id) || c.reader.IsBroken()) c.gone = true;
        }
        // A bounded piece never earns an unbounded pile of answers.
        check(net.frames - framesBefore <= 4096);
        if (c.gone) game.onDisconnect(c.id);
        check(game.sessionCount() <= 3);
    };

    const bool raw = fdp.ConsumeBool();
    const int sessions = fdp.ConsumeIntegralInRange<int>(1, 3);
    std::vector<Conn> conns(static_cast<std::size_t>(sessions));
    std::uint64_t roles = 0;
    for (int i = 0; i < sessions; ++i) {
        Conn& c = conns[static_cast<std::size_t>(i)];
        c.id = static_cast<SessionId>(i + 1);
        c.reader.Init(deployment::kC2SKey, deployment::kC2SSerial, deployment::kC2SChain);
        game.onConnect(c.id);
        if (!raw && fdp.ConsumeBool()) {
            ClientStream out;
            entryFrames(out, 1001 + i, ++roles, clock.t, fdp.ConsumeIntegralInRange<int>(0, 2));
            deliver(c, out.bytes.data(), out.bytes.size());
        }
    }
    if (raw) {
        for (Conn& c : conns) c.stream = fdp.ConsumeRandomLengthString(64 * 1024);
    } else {
        const int count = fdp.ConsumeIntegralInRange<int>(0, 48);
        std::vector<ClientStream> outs(conns.size());
        for (int i = 0; i < count && fdp.remaining_bytes() > 0; ++i) {
            const std::size_t who = fdp.ConsumeIntegralInRange<std::size_t>(0, conns.size() - 1);
            const std::int32_t code = pickCode(fdp);
            outs[who].frame(code, fdp.ConsumeRandomLengthString(512));
        }
        for (std::size_t i = 0; i < conns.size(); ++i) conns[i].stream = outs[i].bytes;
    }

    // Pieces as recv would return them, a session at a time, until every stream is spent.
    for (int rounds = 0; rounds < 4096; ++rounds) {
        bool pending = false;
        for (const Conn& c : conns) pending |= !c.gone && c.sent < c.stream.size();
        if (!pending) break;
        Conn& c = conns[fdp.ConsumeIntegralInRange<std::size_t>(0, conns.size() - 1)];
        if (c.gone || c.sent >= c.stream.size()) continue;
        std::size_t piece = fdp.remaining_bytes() ? fdp.ConsumeIntegralInRange<std::size_t>(1, 2048)
                                                  : c.stream.size() - c.sent;
        if (piece > c.stream.size() - c.sent) piece = c.stream.size() - c.sent;
        const std::size_t at = c.sent;
        c.sent += piece;
        deliver(c, c.stream.data() + at, piece);
        if (fdp.ConsumeIntegralInRange<int>(0, 7) == 0) {
            clock.t += fdp.ConsumeIntegralInRange<std::int64_t>(0, 2 * 86400);
            game.tick();
        }
    }
    for (Conn& c : conns)
        if (!c.gone) game.onDisconnect(c.id);
    check(game.sessionCount() == 0);
    return 0;
}
