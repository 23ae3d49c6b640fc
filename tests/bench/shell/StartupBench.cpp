// Headless start-up: from the library load to the first drawn frame, and to the end of loading (the
// twenty tables, one per frame). Wall time per launch; the frame count is reported as a counter.

#include <benchmark/benchmark.h>

#include "../../e2e/shell/ShellLaunch.h"

namespace {

void BM_LaunchToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<shelllaunch::ShellLaunch>(GAME_PACKAGE_DIR);
        state.ResumeTiming();
        game->start();
        game->frame();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = 1;
}

void BM_LaunchToEndOfLoading(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<shelllaunch::ShellLaunch>(GAME_PACKAGE_DIR);
        state.ResumeTiming();
        game->start();
        frames = game->runUntilLoaded();
        state.PauseTiming();
        if (frames < 0) state.SkipWithError("loading did not finish");
        game.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}

BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(7);
BENCHMARK(BM_LaunchToEndOfLoading)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(7);

}  // namespace

BENCHMARK_MAIN();
