// The dispatch pass over many frames, and loopback throughput from a sender to the handlers versus a
// bare socket loop reading the same bytes.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../../unit/net/LoopbackPeer.h"
#include "NP_Client.pb.h"
#include "Net/MsgHandlerManager.h"
#include "Net/NetServer.h"

namespace {

struct Counter {
    // Registers its own address as handler and owner, so the object has to stay where it was built
    // until the destructor unregisters it.
    Counter() {
        CGameMsgHandlerManager::getHinstance()
            ->Register<Counter, kMsgG2CUpdateItem, net_protocol::G2CUpdateItem>(this, &Counter::on);
    }
    ~Counter() { CGameMsgHandlerManager::getHinstance()->UnregisterOwner(this); }
    // Plain counters without a lock: the handler has to run on the thread that reads them, the one
    // calling dispatchPass.
    void on(net_protocol::G2CUpdateItem& m) {
        ++frames;
        sum += m.count();
    }
    long frames = 0;
    long sum = 0;
};

// Ids start at 10^12, beyond 32 bits, and counts cycle through 0 to 98: item 100 gets id
// 1000000000100 and count 1.
net_protocol::G2CUpdateItem sampleItem(int i) {
    net_protocol::G2CUpdateItem item;
    item.set_item_id(1000000000000ull + static_cast<unsigned>(i));
    item.set_count(i % 99);
    return item;
}

// Polls for at most ten seconds, yielding between looks so that other threads can make the
// condition true.
bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// A real connection to a loopback peer; the dispatch pass is driven by hand.
struct Connected {
    // Shutdown runs in the destructor body, before the members go; then the counter unregisters
    // and the peer goes last. Keep this order, so that the network is down before its handler
    // disappears.
    nettest::LoopbackPeer peer;
    Counter counter;
    bool ok = false;
    Connected() {
        NetServer::InitServer();
        NetServer::ConnectServer("127.0.0.1", peer.port());
        // accept takes the connection begun just above; the client side reports it separately,
        // hence the second wait.
        ok = peer.accept() && waitFor([] { return NetServer::isConnected(); });
    }
    ~Connected() { NetServer::Shutdown(); }
};

// N complete frames already in the buffer, cut and handed to the handler in one pass.
void BM_DispatchPass(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Connected c;
    if (!c.ok) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        // Building, sending and receiving the frames are kept out of the timing, leaving the
        // dispatch pass alone.
        state.PauseTiming();
        std::string stream;
        for (int i = 0; i < n; ++i) stream += c.peer.frameMsg(kMsgG2CUpdateItem, sampleItem(i));
        c.peer.sendRaw(stream);
        // Equality works only because the buffer starts empty: the previous pass must have
        // consumed all its frames.
        if (!waitFor([&] { return NetServer::bufferedBytes() == stream.size(); }))
            state.SkipWithError("bytes lost");
        const long before = c.counter.frames;
        state.ResumeTiming();
        NetServer::dispatchPass();
        state.PauseTiming();
        if (c.counter.frames - before != n) state.SkipWithError("frames lost");
        state.ResumeTiming();
    }
    // Rate and invert together give time divided by frames, in seconds: 10 passes of 1000 frames
    // in 1 ms make 1e-7, shown as 100n.
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Shared by both throughput benchmarks, so that their items per second compare directly.
constexpr int kBatch = 20000;

std::string batchBytes(nettest::LoopbackPeer& peer) {
    std::string stream;
    for (int i = 0; i < kBatch; ++i) stream += peer.frameMsg(kMsgG2CUpdateItem, sampleItem(i));
    return stream;
}

// A sender thread writes a batch of frames; the main thread runs dispatch passes until every frame
// reached its handler.
void BM_LoopbackToDispatch(benchmark::State& state) {
    Connected c;
    if (!c.ok) {
        state.SkipWithError("no connection");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string stream = batchBytes(c.peer);
        bytes = stream.size();
        // The counter runs on across iterations, so the goal is set relative to its present value.
        const long target = c.counter.frames + kBatch;
        state.ResumeTiming();
        // Sending needs its own thread: a batch may exceed what the socket buffers hold, and a
        // blocking send would then wait for a reader. Starting and joining the thread is timed
        // here and in the bare loop alike.
        std::thread sender([&] { c.peer.sendRaw(stream); });
        while (c.counter.frames < target) {
            if (NetServer::bufferedBytes() == 0) std::this_thread::yield();
            NetServer::dispatchPass();
        }
        // The sender refers to stream, so it has to finish before the iteration's locals go.
        sender.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
// Work is spread over several threads, so wall-clock time is used; the main thread's CPU time
// would miss part of it.
BENCHMARK(BM_LoopbackToDispatch)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same bytes over a plain loopback connection, read by a bare receive loop.
void BM_LoopbackBareRecv(benchmark::State& state) {
    nettest::LoopbackPeer peer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(peer.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connecting before accepting works on one thread because the kernel completes the handshake
    // for a listening socket.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || !peer.accept()) {
        state.SkipWithError("no connection");
        return;
    }
    // Reads with the client's own chunk size, so the receive size does not tilt the comparison.
    std::vector<char> buf(NetServer::kRecvChunk);
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string stream = batchBytes(peer);
        bytes = stream.size();
        state.ResumeTiming();
        std::thread sender([&] { peer.sendRaw(stream); });
        std::size_t got = 0;
        // TCP keeps no message boundaries, so received bytes are added up until the batch is
        // complete; 0 or a negative result means the connection closed or failed.
        while (got < stream.size()) {
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        sender.join();
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LoopbackBareRecv)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
