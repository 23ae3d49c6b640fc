// Frames drawn headless (software renderer on a 960 x 640 surface): scheduler tick, armature
// update, drawing, clipping. Two scenes: the render tests' reference scene and a heavier one shaped
// like a battle frame. Each iteration is one frame, timed on its own; the counters give the median
// and the 99th percentile of the frame times. Run by hand; the figures go in the notes:
//   bench_engine_frame --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BattleScene.h"
#include "TestScene.h"
#include "engine/armature/Armature.h"
#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// What a benchmark runs: assets written into the folder, then a scene built from them; `beforeFrame`
// runs ahead of every frame (outside the timing it does not need).
struct SceneRun {
    std::function<engine::Scene*()> build;
    std::function<void()> beforeFrame;
};

void runFrames(benchmark::State& state, const std::function<bool(const std::string&)>& writeAssets,
               const std::function<SceneRun()>& makeScene) {
    engine::setLogCapture([](engine::LogKind, const std::string&) {}, true);
    engine::Clock::setManual(true);
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_frame_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const std::string dir = std::string(mkdtemp(buf.data())) + "/";
    engine::FileUtils::getInstance()->setSearchPaths({dir});
    writeAssets(dir);
    {
        auto backend = engine::Backend::create(engine::BackendOptions());
        SceneRun run = makeScene();
        d->runWithScene(run.build());
        d->stepFrame(1.f / 60);
        std::vector<double> ms;
        for (auto _ : state) {
            if (run.beforeFrame) run.beforeFrame();
            const auto t0 = std::chrono::steady_clock::now();
            d->stepFrame(1.f / 60);
            const auto t1 = std::chrono::steady_clock::now();
            const double took = std::chrono::duration<double>(t1 - t0).count();
            state.SetIterationTime(took);
            ms.push_back(took * 1000);
        }
        std::sort(ms.begin(), ms.end());
        if (!ms.empty()) {
            state.counters["median_ms"] = ms[ms.size() / 2];
            state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        }
        state.counters["draw_calls"] = static_cast<double>(backend->getRenderer()->getDrawCallCount());
        const engine::Texture2D::Memory mem = engine::Texture2D::memoryInUse();
        state.counters["texture_MB"] = static_cast<double>(mem.uploadBytes) / (1024.0 * 1024.0);
        state.counters["pixels_MB"] = static_cast<double>(mem.pixelBytes) / (1024.0 * 1024.0);
        state.counters["frames_drawn"] = static_cast<double>(backend->getRenderer()->getFramesDrawn());
        d->reset();
    }
    engine::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::ArmatureDataManager::getInstance()->removeAll();
    engine::AutoreleasePool::getInstance()->drain();
    std::filesystem::remove_all(dir);
    engine::setLogCapture(nullptr);
}

void referenceScene(benchmark::State& state, bool animate) {
    std::shared_ptr<rendertest::TestScene> scene;
    runFrames(state, rendertest::writeSceneAssets, [&] {
        scene = std::make_shared<rendertest::TestScene>();
        if (animate && scene->armature) scene->armature->getAnimation()->play("daiji");
        return SceneRun{[&] { return scene->scene(); }, nullptr};
    });
    scene.reset();
}

void BM_ReferenceSceneFrame(benchmark::State& state) { referenceScene(state, false); }
void BM_ReferenceSceneFrameAnimated(benchmark::State& state) { referenceScene(state, true); }

void BM_BattleSceneFrame(benchmark::State& state) {
    std::shared_ptr<benchscene::BattleScene> scene;
    runFrames(state, benchscene::writeBattleAssets, [&] {
        scene = std::make_shared<benchscene::BattleScene>();
        return SceneRun{[&] { return scene->scene(); }, [&] { scene->scroll(); }};
    });
    scene.reset();
}

}  // namespace

BENCHMARK(BM_ReferenceSceneFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_ReferenceSceneFrameAnimated)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_BattleSceneFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK_MAIN();
