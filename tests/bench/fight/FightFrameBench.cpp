// One frame of a busy battle: ten fighters on the field (five heroes, five monsters), ten projectiles
// in flight with their animations, ten numbers rising and eight drops lying about, drawn headless by the
// software renderer at 960 x 640. Reports the median and the 99th percentile of the frame time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BattleBuilder.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "host/desktop/ClientApp.h"
#include "res/ResConfig.h"
#include "view/fight/DropSystem.h"
#include "view/fight/FightReplay.h"
#include "view/fight/fightSystem/EffectAnimation.h"
#include "view/fight/fightSystem/Strategy.h"
#include "view/fight/gameobject/AttackEffect.h"
#include "view/fight/gameobject/GameObject.h"
#include "view/game/FightScene.h"

namespace {

host::desktop::ClientApp* g_app = nullptr;  // one per process, never destroyed (see the fuzz target)

// Creates the client on the first call only; a later call reuses g_app and just plays the battle
// again. Returns null if the temporary folder can't be made, the client doesn't start, or the
// scene running at the end is not a CFightScene.
CFightScene* startBattle() {
    if (g_app == nullptr) {
        host::desktop::ClientApp::Setup setup;
        setup.options.headless = true;
        setup.quietConsole = true;
        char folder[] = "/tmp/bench-fight-XXXXXX";
        // mkdtemp writes the real name over the XXXXXX, so folder has to be a writable array and
        // not a pointer to a literal.
        if (mkdtemp(folder) == nullptr) return nullptr;
        setup.options.writable = folder;
        g_app = new host::desktop::ClientApp(setup);
        std::string error;
        if (!g_app->start(&error)) return nullptr;
        // Steps the client until the replay can take a battle; the bound of 3600 frames keeps a
        // client that never gets there from hanging the benchmark.
        for (int i = 0; i < 3600 && !CFightReplay::isReady(); ++i) g_app->step(1);
    }
    // Ten fighters and a long battle that keeps them busy.
    net_protocol::G2CQuest q;
    q.set_result(0);
    for (int pos = 0; pos < 5; ++pos) {
        battletest::addFighter(q, true, pos, 100000);
        battletest::addFighter(q, false, pos, 100000)->set_char_or_monster_template_id(50001 + pos);
    }
    net_protocol::G2CQuestBattle* b = q.mutable_battle();
    b->set_quest_id(battletest::kQuest);
    b->set_battle_id(0);
    b->set_result(net_protocol::kBattleResultWin);
    // Each turn has two actions per position, one with entries for positions 0 to 4 and one with a
    // single entry, so 30 turns give 300 actions.
    for (int t = 1; t <= 30; ++t) {
        net_protocol::G2CBattleTurn* turn = b->add_turn();
        turn->set_turn_id(t);
        for (int pos = 0; pos < 5; ++pos) {
            battletest::addAction(*turn, true, pos, false, {{{0, -7}, {1, -7}, {2, -7}, {3, -7}, {4, -7}}},
                                  battletest::kShot);
            battletest::addAction(*turn, false, pos, true, {{{pos, -5}}});
        }
    }
    CFightReplay::play(q);
    // The running scene is looked up only after these 90 frames, which give the replay time to
    // bring the fight up before anything is measured.
    g_app->step(90);
    return dynamic_cast<CFightScene*>(engine::Director::getInstance()->getRunningScene());
}

// Keeps the extra load on the field: projectiles flying to and fro, numbers, drops.
void keepBusy(CFightScene* scene, long frame) {
    const sEffectInfo* arrow = CEffectConfig::getHinstance()->getEffectById(11002);
    // The projectiles are added once, at frame 0, because their actions repeat forever. The caller
    // therefore has to count frames from 0 without a gap.
    if (frame == 0) {
        for (int i = 0; i < 10; ++i) {
            CBullet* bullet = CBullet::create();
            bullet->setPosition(200 + 50 * i, 200 + 20 * i);
            scene->addChild(bullet, IStrategy::kBulletZOrder);
            // A copy, so that changing repet leaves the effect info held by the config as it was.
            sEffectInfo looping = *arrow;
            looping.repet = "0";
            bullet->runAction(fightfx::animation(&looping, nullptr));
            // The two moves cancel out, so a projectile never drifts off: the first goes from
            // (200, 200) to (500, 240) and is back after 1.2 s.
            bullet->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::MoveBy::create(0.6f, engine::Vec2(300, 40)),
                                         engine::MoveBy::create(0.6f, engine::Vec2(-300, -40)))));
        }
    }
    // Ten new numbers at frames 0, 80, 160 and so on, which is 15 batches over 1200 frames.
    if (frame % 80 == 0) {
        for (int i = 0; i < 10; ++i) {
            CAttackEffect* number = CAttackEffect::create();
            number->setPosition(150 + 70 * i, 300);
            number->addToSceneOf(scene);
            number->ShowWithNumber(-1234 - i);
        }
    }
    if (frame % 240 == 0) {
        for (int i = 0; i < 8; ++i) {
            net_protocol::G2CBattleAction_Drop drop;
            // Ids stay distinct across batches because a batch has 8 drops and frames are
            // multiplied by 10: frame 240 gives 2400 to 2407. The type cycles through 1, 2 and 3.
            drop.set_random_id(static_cast<int>(frame) * 10 + i);
            drop.set_type(static_cast<net_protocol::EDropType>(1 + i % 3));
            drop.set_count(5);
            CDropSystem::getHinstance()->DropAtPosition(drop, engine::Vec2(400 + 40 * i, 150));
        }
    }
}

// Only the director's frame lies between the two clock readings; adding load and saving a
// screenshot are left out of the time.
void BM_BusyBattleFrame(benchmark::State& state) {
    CFightScene* scene = startBattle();
    if (scene == nullptr) {
        state.SkipWithError("the battle did not start");
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    std::vector<double> ms;
    long frame = 0;
    for (auto _ : state) {
        keepBusy(scene, frame++);
        const auto t0 = std::chrono::steady_clock::now();
        director->stepFrame(host::desktop::ClientApp::kHeadlessFrame);
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        // Kept beside the time given to the library, since the median and the percentile need each
        // single frame.
        ms.push_back(s * 1000);
        // FIGHT_BENCH_SHOT=FILE saves one of the measured frames, to see what was drawn.
        if (frame == 600 && std::getenv("FIGHT_BENCH_SHOT") != nullptr)
            g_app->saveScreenshot(std::getenv("FIGHT_BENCH_SHOT"));
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        // With 1200 sorted samples the median is index 600 and the 99th percentile index 1188.
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["nodes"] = static_cast<double>(scene->getChildrenCount());
    }
}

// UseManualTime makes the library take the time set in each iteration. The fixed count gives every
// run the same schedule of numbers and drops, and enough frames to reach the screenshot at 600.
BENCHMARK(BM_BusyBattleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();
