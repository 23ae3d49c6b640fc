// Load of the development server: 200 simulated clients log in, create a role, run the entry chain and
// fight one whole quest each, all at once over loopback against a real devserver process, while 500
// connections sit idle without logging in. Reports logins per second and the server's peak memory; a
// client that does not finish is an error and the program exits with 1. Plus the cost of resolving one
// battle.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "Battle.h"
#include "protocol/MsgCodes.h"
#include "NP_Client.pb.h"
#include "ProtoClient.h"
#include "Tables.h"
#include "devauth/DevAuth.h"

namespace {

using namespace net_protocol;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 200;
constexpr int kWaitMs = 30000;  // every wait of a client is bounded
constexpr int kIdle = 500;      // connections held open without a login during the run

// Set by any benchmark that could not measure what it claims: the program then exits with 1.
bool g_failed = false;

int openIdle(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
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

// What one client reached. Each thread fills only its own element and the main thread reads after
// the joins, so no lock is needed. A client that gave up keeps the defaults for the stages it did
// not reach.
struct ClientResult {
    bool entered = false;
    bool quested = false;
    double enteredAt = 0;  // seconds after the start
    double doneAt = 0;
};

void runClient(int port, const devauth::Secret& secret, int index, Clock::time_point start,
               ClientResult* out) {
    e2e::ProtoClient c;
    if (!c.connect(port, kWaitMs)) return;
    const std::int64_t member = 500000 + index;
    C2PLoginVostrik login;
    login.set_member_id(member);
    login.set_token(devauth::makeLoginToken(secret, std::to_string(member), std::time(nullptr)));
    c.send(kMsgC2PLoginVostrik, login);
    P2CLogin logged;
    if (!c.expect(kMsgP2CLogin, &logged, kWaitMs)) return;
    std::uint64_t roleId = logged.has_role() ? logged.role().role_id() : 0;
    if (!roleId) {
        C2PCreateRole create;
        create.set_name("Load" + std::to_string(index));
        create.set_type(static_cast<ERoleType>(index % 6));
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        if (!c.expect(kMsgP2CCreateRole, &made, kWaitMs) || made.result() != 0) return;
        roleId = made.role().role_id();
    }
    C2PEnterGame enter;
    enter.set_role_id(roleId);
    c.send(kMsgC2PEnterGame, enter);
    if (!c.waitFor(kMsgP2CEnterGame, kWaitMs)) return;
    c.send(kMsgC2GEnterWorld);
    if (!c.waitFor(kMsgG2CEnterWorld, kWaitMs)) return;
    c.send(kMsgC2GGetAllCharacter);
    c.send(kMsgC2GGetGuide);
    if (!c.waitFor(kMsgG2CGetAllCharacter, kWaitMs)) return;
    for (std::int32_t code : {kMsgC2GGetAllItem, kMsgC2GGetAllEquip, kMsgC2GGetTeam, kMsgC2GGetQuest})
        c.send(code);
    G2CGetQuest progress;
    if (!c.waitFor(kMsgG2CTeam, kWaitMs) || !c.expect(kMsgG2CGetQuest, &progress, kWaitMs)) return;
    out->entered = true;
    out->enteredAt = std::chrono::duration<double>(Clock::now() - start).count();

    int battles = 0;
    if (!e2e::playWholeQuest(c, progress.quest_id(), kQuestStateBattle1Start, kWaitMs, &battles).empty())
        return;
    out->quested = true;
    out->doneAt = std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_TwoHundredClientsLogInAndQuest(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = "/tmp/devserver-bench-XXXXXX";
        if (!mkdtemp(dir.data())) {
            g_failed = true;
            state.SkipWithError("no temporary folder");
            return;
        }
        e2e::DevServerProcess server(dir, {"--max-sessions", "1000"});
        std::string error;
        if (!server.start(&error)) {
            g_failed = true;
            state.SkipWithError(error.c_str());
            return;
        }
        std::optional<devauth::Secret> secret = devauth::Secret::loadOrCreate(server.secretFile(), &error);
        if (!secret) {
            g_failed = true;
            state.SkipWithError(error.c_str());
            return;
        }
        // Connections that never log in sit beside the players all along: they must not keep them out.
        std::vector<int> idle;
        for (int i = 0; i < kIdle; ++i)
            if (const int fd = openIdle(server.gamePort()); fd >= 0) idle.push_back(fd);
        state.counters["idle_connections"] = static_cast<double>(idle.size());
        std::vector<ClientResult> results(kClients);
        std::vector<std::thread> threads;
        state.ResumeTiming();

        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kClients; ++i)
            threads.emplace_back(runClient, server.gamePort(), std::cref(*secret), i, start, &results[i]);
        for (std::thread& t : threads) t.join();
        const double total = std::chrono::duration<double>(Clock::now() - start).count();

        state.PauseTiming();
        int entered = 0, quested = 0;
        double lastEntry = 0;
        for (const ClientResult& r : results) {
            entered += r.entered;
            quested += r.quested;
            if (r.entered) lastEntry = std::max(lastEntry, r.enteredAt);
        }
        state.counters["clients"] = kClients;
        state.counters["entered"] = entered;
        state.counters["quests_done"] = quested;
        state.counters["logins_per_s"] = lastEntry > 0 ? entered / lastEntry : 0;
        state.counters["quests_per_s"] = total > 0 ? quested / total : 0;
        state.counters["server_peak_rss_kb"] = static_cast<double>(server.peakMemoryKb());
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        for (int fd : idle) ::close(fd);
        if (entered != kClients || quested != kClients) {
            // An error, not a figure: no timing resumes after it, and the program's status says so.
            g_failed = true;
            state.SkipWithError("not every client finished");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwoHundredClientsLogInAndQuest)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Calls the battle code directly, with no server or network. Tables and fighters are prepared
// once, outside the timed loop.
void BM_ResolveBattle(benchmark::State& state) {
    devserver::Tables tables;
    std::vector<std::string> warnings;
    tables.load(DEVSERVER_TEST_CONFIG, &warnings);
    std::vector<devserver::Fighter> mine, theirs;
    for (int pos = 0; pos < 5; ++pos) {
        devserver::Fighter f;
        f.pos = pos;
        f.hp = 3000;
        f.atk = 200;
        f.def = 100;
        f.dodge = 800;
        f.crit = 800;
        f.attackId = 40001;
        f.skillIds = {40003, 40008};
        // Copied before mySide is changed, so both sides get the same five fighters and differ
        // only in that flag.
        mine.push_back(f);
        f.mySide = false;
        theirs.push_back(f);
    }
    // A new seed for each battle averages over many courses of the fight; starting at 1 gives
    // every run the same sequence of seeds.
    std::uint64_t seed = 1;
    for (auto _ : state) {
        devserver::BattleOutcome o = devserver::resolveBattle(tables, mine, theirs, {}, seed++, 70324, 0);
        benchmark::DoNotOptimize(o.won);
    }
}
BENCHMARK(BM_ResolveBattle);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
