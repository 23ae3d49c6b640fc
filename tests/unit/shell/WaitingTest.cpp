// The busy indicator: modal, spinning, and hidden by its reply or by its time-out.

#include "ShellFixture.h"
#include "engine/actions/InstantActions.h"
#include "engine/scene/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"

namespace {
using shelltest::ShellTest;

// Puts a scene on screen before each test, because show attaches the indicator to the running
// scene.
class WaitingTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        addFrame("zhuanquan.png", 200);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
    }
    // Advances the manual clock by `seconds` in frames of 0.5 s.
    void run(float seconds) {
        // Half seconds are exact in a float, so 121 s is exactly 242 steps; the small margin
        // prevents one step too many.
        for (float t = 0; t < seconds - 1e-3f; t += 0.5f) stepFrames(1, 0.5f);
    }
    engine::Scene* scene = nullptr;
};

// The first row hides at 30 s and then runs 170 s more, well past 120, to catch a time-out that
// was left armed.
TEST_F(WaitingTest, TimeOutCases) {
    struct Case {
        const char* what;
        float timeout;
        float hideAfter;  // < 0: never hidden by a reply
        float runFor;
        int callbacks;
        bool shownAtEnd;
    } cases[] = {
        {"reply in time: no late time-out", 120, 30, 200, 0, false},
        {"no reply: hidden at the time-out", 120, -1, 121, 1, false},
        {"just before the time-out", 120, -1, 119, 0, true},
        {"no time-out never hides", -1, -1, 500, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same object serves all rows, so each row has to leave it hidden and without a
        // callback.
        CWaiting* w = CWaiting::getHinstance();
        int calls = 0;
        engine::Node* arg = nullptr;
        w->setTimeoutCallback(engine::CallFuncN::create([&](engine::Node* n) {
            ++calls;
            arg = n;
        }));
        w->show(c.timeout);
        EXPECT_EQ(w->getParent(), scene);
        EXPECT_EQ(engine::Director::getInstance()->getTouchDispatcher()->getPriority(w),
                  CWaiting::kTouchPriority);
        if (c.hideAfter >= 0) {
            run(c.hideAfter);
            w->hide();
            run(c.runFor - c.hideAfter);
        } else {
            run(c.runFor);
        }
        EXPECT_EQ(calls, c.callbacks);
        if (calls > 0) EXPECT_EQ(arg, w);
        EXPECT_EQ(w->isShown(), c.shownAtEnd);
        // A hidden indicator must never have a time-out still waiting.
        EXPECT_FALSE(w->isTimeoutPending() && !w->isShown());
        // Some rows end with it shown. For the others this also tries hiding it twice.
        w->hide();
        // The callback refers to variables of this row, so it must go before they do.
        w->setTimeoutCallback(nullptr);
    }
}

TEST_F(WaitingTest, ShowingAgainRestartsTheTimeOutAndTheSpinnerTurnsOnce) {
    CWaiting* w = CWaiting::getHinstance();
    int calls = 0;
    w->setTimeoutCallback(engine::CallFunc::create([&] { ++calls; }));
    w->show(120);
    run(100);
    w->show(120);
    run(100);
    // 200 s have passed in all, but only 100 since the second show; the 21 s below bring that to
    // 121.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(w->isShown());
    ASSERT_NE(w->getSpinner(), nullptr);
    // A second show must not put another spin action on top of the first.
    EXPECT_EQ(w->getSpinner()->numberOfRunningActions(), 1u);
    run(21);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(w->isShown());
    // Not cleared on close: shown again, it spins again.
    w->show(-1);
    stepFrames(1);
    EXPECT_EQ(w->getSpinner()->numberOfRunningActions(), 1u);
}

TEST_F(WaitingTest, TheIndicatorSwallowsTouchesOfEverythingBelowIt) {
    // Claims every touch offered to it and counts them.
    struct Below : engine::TouchDelegate {
        bool touchBegan(engine::Touch*) override {
            ++began;
            return true;
        }
        int began = 0;
    } below;
    engine::Director* d = engine::Director::getInstance();
    // Registered as swallowing at -128, so a count of 0 means that the indicator was asked first
    // and kept the touch.
    d->getTouchDispatcher()->addTargetedDelegate(&below, -128, true);
    CWaiting::getHinstance()->show(120);
    stepFrames(1);
    d->injectTouchBegan(1, {100, 100});
    d->injectTouchEnded(1, {100, 100});
    stepFrames(1);
    EXPECT_EQ(below.began, 0);
    CWaiting::getHinstance()->hide();
    stepFrames(1);
    d->injectTouchBegan(2, {100, 100});
    d->injectTouchEnded(2, {100, 100});
    stepFrames(1);
    // Once hidden, the indicator no longer stands in the way and the second touch gets through.
    EXPECT_EQ(below.began, 1);
    // `below` is a local variable, so the dispatcher must forget it before the test returns.
    d->getTouchDispatcher()->removeDelegate(&below);
}

}  // namespace
