/*
 * Drives the engine's scheduler through whole frames and checks what runs, in which order and with
 * what time step. Probe targets write to the shared g_events log from their callbacks, and the
 * tests compare that log or the probes' counters once step() has advanced the frames. Hooks on a
 * probe let a test change the schedule from inside a running callback. The fixture empties the log
 * before a test and releases its probes afterwards, ahead of the base tear-down.
 */
#include <functional>

#include "EngineFixture.h"
#include "engine/actions/Action.h"
#include "engine/platform/MainThread.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
std::vector<std::string> g_events;

// update() serves scheduleUpdate() and tick() serves selector timers, so the two kinds of call
// leave different entries in the log.
struct Probe : Ref {
    explicit Probe(std::string n) : name(std::move(n)) {}
    void update(float dt) override {
        g_events.push_back(name + ":update");
        if (auto f = onUpdate) f(dt);  // a copy: the call may replace it
    }
    void tick(float dt) {
        g_events.push_back(name + ":timer");
        lastDt = dt;
        ++ticks;
        if (auto f = onTick) f(dt);
    }
    void other(float) { g_events.push_back(name + ":other"); }
    std::string name;
    std::function<void(float)> onUpdate, onTick;
    float lastDt = 0;
    int ticks = 0;
};

// Records each step of the action manager.
struct StepProbe : ActionInterval {
    static StepProbe* create() {
        auto* a = new StepProbe();
        a->initWithDuration(100);
        a->autorelease();
        return a;
    }
    void update(float) override { g_events.push_back("action"); }
};

class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
    void TearDown() override {
        // new gave the fixture one reference per probe; it is dropped while the base fixture is
        // still set up, so the base TearDown has to come last.
        for (Probe* p : probes) p->release();
        probes.clear();
        EngineTest::TearDown();
    }
    // The fixture keeps the reference, so callers must not release the result. A probe lives until
    // TearDown, even when a loop makes new ones for each case.
    Probe* probe(const std::string& name) {
        probes.push_back(new Probe(name));
        return probes.back();
    }
    Scheduler* sched() { return director()->getScheduler(); }
    std::vector<Probe*> probes;
};
}  // namespace

TEST_F(SchedulerTest, UpdatesRunByPriorityThenArrival) {
    const std::pair<const char*, int> order[] = {{"ten", 10},   {"zeroA", 0},
                                                 {"sys", -999}, {"zeroB", 0},
                                                 {"five", 5},   {"min", Scheduler::kPrioritySystem}};
    for (const auto& [name, prio] : order) sched()->scheduleUpdate(probe(name), prio, false);
    step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"min:update", "sys:update", "zeroA:update", "zeroB:update",
                                                  "five:update", "ten:update"}));
}

TEST_F(SchedulerTest, FrameOrderIsActionsThenUpdatesThenTimers) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    step();
    Probe* p = probe("p");
    // Timer first, then update, then action: the reverse of the expected log, so the result cannot
    // come from the order of registration.
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), p, 0, Scheduler::kRepeatForever, 0, false);
    sched()->scheduleUpdate(p, 0, false);
    scene->runAction(StepProbe::create());
    step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"action", "p:update", "p:timer"}));
}

// Where a zero-delay one-shot is scheduled from; it must run in the following frame, once.
enum class From { BetweenFrames, PostedWork, AnUpdate, ATouch };

TEST_F(SchedulerTest, ZeroDelayOneShotRunsNextFrameOnce) {
    for (From from : {From::BetweenFrames, From::PostedWork, From::AnUpdate, From::ATouch}) {
        SCOPED_TRACE(static_cast<int>(from));
        director()->reset();
        g_events.clear();
        Probe* p = probe("once");
        Probe* driver = probe("driver");
        uint64_t scheduledIn = 0, firedIn = 0;
        int fired = 0;
        p->onTick = [&](float) {
            ++fired;
            firedIn = director()->getFrameCount();
        };
        auto arm = [&] {
            scheduledIn = director()->getFrameCount();
            sched()->scheduleOnce(ENGINE_SCHEDULE(Probe::tick), p, 0.f);
        };
        Layer* layer = nullptr;
        switch (from) {
            case From::BetweenFrames:
                break;
            case From::PostedWork:
                postToMainThread(arm);
                break;
            case From::AnUpdate:
                driver->onUpdate = [&](float) {
                    if (scheduledIn == 0 && fired == 0) arm();
                    // Clearing the hook from inside itself works because Probe::update() calls a
                    // copy. The driver's update stays scheduled, but from now on it just logs.
                    driver->onUpdate = nullptr;
                };
                sched()->scheduleUpdate(driver, 0, false);
                break;
            case From::ATouch: {
                struct TouchArm : Layer {
                    std::function<void()> fn;
                    bool touchBegan(Touch*) override {
                        fn();
                        return true;
                    }
                };
                auto* l = new TouchArm();
                l->init();
                l->autorelease();
                l->fn = arm;
                l->setTouchMode(TouchMode::OneByOne);
                l->setTouchEnabled(true);
                Scene* s = Scene::create();
                s->addChild(l);
                director()->runWithScene(s);
                // Puts the layer on the stage first. The injected touch then waits for the next
                // frame, so arm() runs inside the first frame of step(5).
                step();
                layer = l;
                director()->injectTouchBegan(1, Vec2(10, 10));
                break;
            }
        }
        if (from == From::BetweenFrames) arm();
        step(5);
        EXPECT_EQ(fired, 1);
        // Say 7 frames are finished. Arming between frames reads 7, and the count is still 7 while
        // the next frame runs. Arming inside a frame also reads 7, but the following frame reads
        // 8.
        if (from == From::BetweenFrames)
            EXPECT_EQ(firedIn, scheduledIn);  // the frame counter counts finished frames
        else
            EXPECT_EQ(firedIn, scheduledIn + 1);
        (void)layer;
    }
}

struct TimerCase {
    const char* name;
    float interval;
    // Runs after the first one: 2 gives three runs, 0 gives one.
    unsigned int repeat;
    float delay;
    std::vector<int> frames;  // 1-based frames (dt 0.25) in which it ran
};

TEST_F(SchedulerTest, IntervalRepeatAndDelay) {
    const unsigned int F = Scheduler::kRepeatForever;
    // A delay takes the place of the first interval: at 0.25 a frame, a delay of 1.0 gives the
    // first run in frame 4, and the 0.5 interval the second in frame 6. Without a delay, an
    // interval of 0.5 has to pass first, so the first run is in frame 2.
    const TimerCase cases[] = {
        {"every frame", 0, F, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"every half second", 0.5f, F, 0, {2, 4, 6, 8}},
        {"three runs", 0.5f, 2, 0, {2, 4, 6}},
        {"delay then interval", 0.5f, 1, 1.0f, {4, 6}},
        {"one shot after delay", 0, 0, 0.75f, {3}},
        {"one run at once", 0, 0, 0, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director()->reset();
        Probe* p = probe(c.name);
        std::vector<int> frames;
        int frame = 0;
        p->onTick = [&](float) { frames.push_back(frame); };
        sched()->schedule(ENGINE_SCHEDULE(Probe::tick), p, c.interval, c.repeat, c.delay, false);
        // The hook reads this same variable, so it records the frame being stepped. 0.25 is exact
        // in binary, so the sums meet the limits without rounding.
        for (frame = 1; frame <= 8; ++frame) step(1, 0.25f);
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(SchedulerTest, TimerGetsTimeSinceItsLastRun) {
    Probe* p = probe("p");
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), p, 0.5f, false);
    // The timer runs in the second frame and is given 0.25 + 0.25, not that frame's own step.
    step(2, 0.25f);
    EXPECT_FLOAT_EQ(p->lastDt, 0.5f);
}

TEST_F(SchedulerTest, ChangesInsideCallbacksAreSafe) {
    Probe* self = probe("self");
    Probe* later = probe("later");
    Probe* survivor = probe("survivor");
    // Removes the entry that is being run. survivor, next in line, must still get its turn in this
    // tick, which its count of 3 shows.
    self->onTick = [&](float) { sched()->unschedule(ENGINE_SCHEDULE(Probe::tick), self); };
    survivor->onTick = [&](float) {
        // Unschedules a timer that comes later in this same tick: it must not run.
        sched()->unschedule(ENGINE_SCHEDULE(Probe::tick), later);
        // later has no update scheduled, and after the first frame no timer either, so these calls
        // also cover removing what is not there.
        sched()->unscheduleUpdate(later);
    };
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), self, 0, false);
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), survivor, 0, false);
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), later, 0, false);
    step(3);
    EXPECT_EQ(self->ticks, 1);
    EXPECT_EQ(survivor->ticks, 3);
    EXPECT_EQ(later->ticks, 0);
    EXPECT_FALSE(sched()->isScheduled(ENGINE_SCHEDULE(Probe::tick), self));
}

TEST_F(SchedulerTest, ReschedulingInsideItsCallbackKeepsTheNewSettings) {
    Probe* p = probe("p");
    p->onTick = [&](float) {
        // Replaces the one-shot while it is finishing: its clean-up must not take away the new
        // one-second, single-run timer of the same target and selector.
        if (p->ticks == 1) sched()->schedule(ENGINE_SCHEDULE(Probe::tick), p, 1.0f, 0, 0, false);
    };
    sched()->scheduleOnce(ENGINE_SCHEDULE(Probe::tick), p, 0);
    step(1, 0.25f);
    EXPECT_EQ(p->ticks, 1);
    EXPECT_TRUE(sched()->isScheduled(ENGINE_SCHEDULE(Probe::tick), p));
    step(3, 0.25f);  // new interval 1.0 counts from the next frame
    EXPECT_EQ(p->ticks, 1);
    // The last three frames gave 0.75; this one reaches 1.0, and with repeat 0 the timer is gone
    // afterwards.
    step(1, 0.25f);
    EXPECT_EQ(p->ticks, 2);
    EXPECT_FALSE(sched()->isScheduled(ENGINE_SCHEDULE(Probe::tick), p));
}

TEST_F(SchedulerTest, UpdatesAddedDuringATickStartNextTick) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    // b sorts ahead of the update now running, so it has to wait for the next tick and then go
    // first.
    a->onUpdate = [&](float) { sched()->scheduleUpdate(b, -5, false); };
    sched()->scheduleUpdate(a, 0, false);
    step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:update"}));
    g_events.clear();
    a->onUpdate = nullptr;
    step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"b:update", "a:update"}));
}

TEST_F(SchedulerTest, PausedTargetsStandStill) {
    Probe* p = probe("p");
    sched()->scheduleUpdate(p, 0, false);
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), p, 0.5f, false);
    sched()->pauseTarget(p);
    EXPECT_TRUE(sched()->isTargetPaused(p));
    step(4, 0.25f);
    EXPECT_TRUE(g_events.empty());
    sched()->resumeTarget(p);
    step(1, 0.25f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p:update"}));  // paused time did not count
    step(1, 0.25f);
    EXPECT_EQ(p->ticks, 1);
}

TEST_F(SchedulerTest, TimeScaleScalesEverything) {
    Probe* p = probe("p");
    float seen = 0;
    p->onUpdate = [&](float dt) { seen = dt; };
    sched()->scheduleUpdate(p, 0, false);
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), p, 0.5f, false);
    sched()->setTimeScale(2);
    // A 0.25 frame counts as 0.5, a whole interval, so the timer runs in both frames instead of
    // once.
    step(2, 0.25f);
    EXPECT_FLOAT_EQ(seen, 0.5f);
    EXPECT_EQ(p->ticks, 2);
}

TEST_F(SchedulerTest, DestroyedTargetsLoseTheirSchedules) {
    // Made with new instead of probe(), so release() drops the last reference here and TearDown
    // does not release it again. The scheduler must therefore not keep its targets alive.
    auto* gone = new Probe("gone");
    sched()->scheduleUpdate(gone, 10, false);
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), gone, 0, false);
    gone->release();
    step(2);
    EXPECT_TRUE(g_events.empty());

    // Destroyed during the tick by an earlier callback.
    auto* victim = new Probe("victim");
    Probe* killer = probe("killer");
    killer->onUpdate = [&](float) {
        // The killer runs in both frames, so the pointer is cleared to release the victim once.
        // Priority 0 comes before 1, and timers after updates, so neither of the victim's entries
        // is reached.
        if (victim) {
            victim->release();
            victim = nullptr;
        }
    };
    sched()->scheduleUpdate(killer, 0, false);
    sched()->scheduleUpdate(victim, 1, false);
    sched()->schedule(ENGINE_SCHEDULE(Probe::tick), victim, 0, false);
    step(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"killer:update", "killer:update"}));
}

TEST_F(SchedulerTest, FunctionTimersByKey) {
    int a = 0, b = 0;
    // Just an address to tell targets apart; key and address together name a timer.
    int target = 0;
    sched()->schedule([&](float) { ++a; }, &target, "a", 0, Scheduler::kRepeatForever, 0, false);
    sched()->schedule([&](float) { ++b; }, &target, "b", 0, Scheduler::kRepeatForever, 0, false);
    step();
    sched()->unschedule("a", &target);
    step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    sched()->unscheduleAllForTarget(&target);
    step();
    EXPECT_EQ(b, 2);
}
