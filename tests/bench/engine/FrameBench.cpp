// Frames drawn headless (software renderer on a 960 x 640 surface): scheduler tick, armature
// update, drawing, clipping. Two scenes: the render tests' reference scene and a heavier one shaped
// like a battle frame. Each iteration is one frame, timed on its own; the counters give the median
// and the 99th percentile of the frame times. BM_BattleSceneEngineVsDirect draws the battle-like
// scene through the engine and, in turn with it, the same frame's draw list issued straight to SDL
// (DrawList.h); its `ratio` is the engine's median over the direct list's, `ratio_sdl_fill` the same
// with the dimmed layer drawn by SDL's own blended fill in the direct list. Run by hand; the figures
// go in the notes:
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
#include "DrawList.h"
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
    std::function<void(double ms)> afterFrame = nullptr;  // with the frame's time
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
            if (run.afterFrame) run.afterFrame(took * 1000);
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

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_BattleSceneEngineVsDirect(benchmark::State& state) {
    std::shared_ptr<benchscene::BattleScene> scene;
    std::vector<drawlist::Op> ops;
    std::vector<double> engineMs, directMs, sdlFillMs;
    bool warmedUp = false, sameImage = false;
    runFrames(state, benchscene::writeBattleAssets, [&] {
        scene = std::make_shared<benchscene::BattleScene>();
        return SceneRun{[&] { return scene->scene(); },
                        [&] {
                            if (!warmedUp) {
                                // One frame caught as it goes to SDL (the pictures are uploaded by now).
                                warmedUp = true;
                                scene->scroll();
                                drawlist::beginCapture();
                                engine::Director::getInstance()->stepFrame(1.f / 60);
                                ops = drawlist::endCapture();
                                // The list alone draws the same pixels.
                                auto* r = static_cast<engine::SdlRenderer*>(
                                    engine::Director::getInstance()->getRenderer());
                                engine::RawImage viaEngine, direct;
                                r->readFrame(viaEngine);
                                drawlist::issue(ops, false);
                                r->readFrame(direct);
                                sameImage = viaEngine.rgba == direct.rgba && !direct.rgba.empty();
                            }
                            // The direct list, in turn with the engine's frames.
                            for (int fill = 0; fill < 2; ++fill) {
                                const auto t0 = std::chrono::steady_clock::now();
                                drawlist::issue(ops, fill == 1);
                                const auto t1 = std::chrono::steady_clock::now();
                                (fill ? sdlFillMs : directMs)
                                    .push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                            }
                            scene->scroll();
                        },
                        [&](double ms) { engineMs.push_back(ms); }};
    });
    scene.reset();
    if (drawlist::count(ops, drawlist::Op::Kind::BlendFill) == 0 ||
        drawlist::count(ops, drawlist::Op::Kind::Geometry) == 0) {
        state.SkipWithError("the frame's draw list was not caught (is the engine linked with --wrap?)");
        return;
    }
    if (!sameImage) {
        state.SkipWithError("the caught draw list does not draw the engine's frame");
        return;
    }
    const double e = median(engineMs), d = median(directMs), f = median(sdlFillMs);
    state.counters["engine_ms"] = e;
    state.counters["direct_ms"] = d;
    state.counters["direct_sdl_fill_ms"] = f;
    state.counters["ratio"] = d > 0 ? e / d : 0;
    state.counters["ratio_sdl_fill"] = f > 0 ? e / f : 0;
    state.counters["list_ops"] = static_cast<double>(ops.size());
}

}  // namespace

BENCHMARK(BM_BattleSceneEngineVsDirect)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_ReferenceSceneFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_ReferenceSceneFrameAnimated)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_BattleSceneFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK_MAIN();
