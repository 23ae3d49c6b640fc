// One frame of the reference scene drawn headless (software renderer on a 960 x 640 surface):
// scheduler tick, armature update, drawing, clipping. Run by hand; the median goes in the notes:
//   bench_engine_frame --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/armature/Armature.h"
#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace {

void frameOfTheReferenceScene(benchmark::State& state, bool animate) {
    engine::setLogCapture([](engine::LogKind, const std::string&) {}, true);
    engine::Clock::setManual(true);
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_frame_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const std::string dir = std::string(mkdtemp(buf.data())) + "/";
    engine::FileUtils::getInstance()->setSearchPaths({dir});
    rendertest::writeSceneAssets(dir);
    {
        auto backend = engine::Backend::create(engine::BackendOptions());
        rendertest::TestScene scene;
        if (animate && scene.armature) scene.armature->getAnimation()->play("daiji");
        d->runWithScene(scene.scene());
        d->stepFrame(1.f / 60);
        for (auto _ : state) d->stepFrame(1.f / 60);
        state.counters["draw_calls"] = static_cast<double>(backend->getRenderer()->getDrawCallCount());
        d->reset();
    }
    engine::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::ArmatureDataManager::getInstance()->removeAll();
    engine::AutoreleasePool::getInstance()->drain();
    std::filesystem::remove_all(dir);
    engine::setLogCapture(nullptr);
}

void BM_ReferenceSceneFrame(benchmark::State& state) { frameOfTheReferenceScene(state, false); }
void BM_ReferenceSceneFrameAnimated(benchmark::State& state) { frameOfTheReferenceScene(state, true); }

}  // namespace

BENCHMARK(BM_ReferenceSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReferenceSceneFrameAnimated)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
