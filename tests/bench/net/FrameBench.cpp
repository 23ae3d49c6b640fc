// Frame overhead on a realistic quest answer, and the reader's pass over many frames in one buffer.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"
#include "QuestSample.h"
#include "deployment/Deployment.h"

namespace {

const net_protocol::G2CQuest& quest() {
    static const net_protocol::G2CQuest q = netbench::makeQuest();
    return q;
}

// Server side writes, client side reads: matching state on both ends across iterations.
struct Pair {
    CExternalWriter w;
    CExternalReader r;
    Pair() {
        w.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
        r.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
    }
};

void BM_Quest_ParseFromArray(benchmark::State& state) {
    const std::string body = quest().SerializeAsString();
    net_protocol::G2CQuest msg;
    for (auto _ : state) {
        benchmark::DoNotOptimize(msg.ParseFromArray(body.data(), static_cast<int>(body.size())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
    state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_Quest_ParseFromArray);

// The received frame appended, its header read and its body decoded in place.
void BM_Quest_ReaderDecode(benchmark::State& state) {
    Pair p;
    std::vector<std::string> frames;
    // Frames prepared ahead (the writer's state moves on with each), replayed in order.
    for (int i = 0; i < 4096; ++i) {
        p.w.Write(6300601, quest());
        frames.emplace_back(p.w.GetBuffer(), p.w.GetSize());
    }
    net_protocol::G2CQuest msg;
    std::size_t i = 0;
    for (auto _ : state) {
        if (i == frames.size()) {
            state.PauseTiming();
            p.r.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
            i = 0;
            state.ResumeTiming();
        }
        const std::string& f = frames[i++];
        p.r.AppendBuffer(f.data(), f.size());
        if (!p.r.ReadHead() || !p.r.ReadBody(msg)) state.SkipWithError("frame refused");
    }
}
BENCHMARK(BM_Quest_ReaderDecode);

void BM_Quest_SerializeToArray(benchmark::State& state) {
    std::string out(quest().ByteSizeLong(), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(quest().SerializeToArray(&out[0], static_cast<int>(out.size())));
    }
}
BENCHMARK(BM_Quest_SerializeToArray);

void BM_Quest_WriterEncode(benchmark::State& state) {
    Pair p;
    for (auto _ : state) {
        p.w.Write(6300601, quest());
        benchmark::DoNotOptimize(p.w.GetBuffer());
    }
}
BENCHMARK(BM_Quest_WriterEncode);

// Writer encode, then reader append, header and body decode: the whole frame path of one message.
void BM_Quest_FrameRoundTrip(benchmark::State& state) {
    Pair p;
    net_protocol::G2CQuest msg;
    for (auto _ : state) {
        p.w.Write(6300601, quest());
        p.r.AppendBuffer(p.w.GetBuffer(), p.w.GetSize());
        if (!p.r.ReadHead() || !p.r.ReadBody(msg)) state.SkipWithError("frame refused");
    }
}
BENCHMARK(BM_Quest_FrameRoundTrip);

// The same without framing: serialize and parse.
void BM_Quest_ProtoRoundTrip(benchmark::State& state) {
    std::string out(quest().ByteSizeLong(), '\0');
    net_protocol::G2CQuest msg;
    for (auto _ : state) {
        quest().SerializeToArray(&out[0], static_cast<int>(out.size()));
        benchmark::DoNotOptimize(msg.ParseFromArray(out.data(), static_cast<int>(out.size())));
    }
}
BENCHMARK(BM_Quest_ProtoRoundTrip);

// N complete small frames in one buffer, read and decoded in one pass; time per frame is reported.
void BM_ReaderPass(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Pair p;
    net_protocol::G2CUpdateItem item;
    item.set_item_id(1234567890123ull);
    item.set_count(17);
    std::vector<std::string> streams;
    for (int s = 0; s < 8; ++s) {
        std::string stream;
        for (int i = 0; i < n; ++i) {
            p.w.Write(6300303, item);
            stream.append(p.w.GetBuffer(), p.w.GetSize());
        }
        streams.push_back(std::move(stream));
    }
    net_protocol::G2CUpdateItem msg;
    std::size_t s = 0;
    for (auto _ : state) {
        if (s == streams.size()) {
            state.PauseTiming();
            p.r.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
            s = 0;
            state.ResumeTiming();
        }
        const std::string& stream = streams[s++];
        p.r.AppendBuffer(stream.data(), stream.size());
        int got = 0;
        while (p.r.GetBufferSize() > 0 && p.r.ReadHead()) {
            p.r.ReadBody(msg);
            ++got;
        }
        if (got != n) state.SkipWithError("frames lost");
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReaderPass)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
