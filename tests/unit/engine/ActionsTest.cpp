/*
 * Drives the action classes against a node on a running scene and checks what they did after a
 * known number of frames. The fixture puts a scene on the stage and adds a recording node; each
 * test hands actions to a node and steps the engine by hand, so elapsed time is frames times dt.
 * Nearly all of the arithmetic uses a dt of 0.25, four frames to the second. Results are read back
 * from the node's own properties, from counters bumped by callbacks, or from the lists the
 * recorder fills.
 */
#include <cmath>
#include <functional>

#include "EngineFixture.h"
#include "engine/actions/Animation.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
// A node that records what the frame and progress hooks receive.
struct Recorder : Node {
    // Construction, init and autorelease are separate steps. After autorelease the creator holds
    // no reference of its own, so a recorder must be added to a parent or retained before the next
    // frame drains the pool.
    static Recorder* create() {
        auto* r = new Recorder();
        r->init();
        r->autorelease();
        return r;
    }
    void setDisplayFrame(SpriteFrame* f) override {
        shown.push_back(f);
        current = f;
    }
    SpriteFrame* getDisplayFrame() const override { return current; }
    // Reported apart from `current`: setDisplayFrame does not touch currentHolder, so a test that
    // wants both getters to agree has to set both fields.
    Ref* getDisplayFrameObject() const override { return currentHolder; }
    void setPercentage(float p) override { percent = p; }
    float getPercentage() const override { return percent; }
    void called() { calls.push_back("called"); }
    void calledWith(Node* n) { nodes.push_back(n); }

    std::vector<SpriteFrame*> shown;
    SpriteFrame* current = nullptr;
    Ref* currentHolder = nullptr;
    float percent = 0;
    std::vector<std::string> calls;
    std::vector<Node*> nodes;
};

class ActionsTest : public EngineTest {
protected:
    // Scene requests wait for the frame boundary, so the step comes before addChild. By the time
    // the node is added its parent is already running, and the node enters at once instead of
    // leaving its actions paused.
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
        step();
        node = Recorder::create();
        scene->addChild(node);
    }
    // Runs `action` on the node and steps `frames` frames of dt.
    void run(Action* action, int frames, float dt = 0.25f) {
        // runAction by itself moves nothing; the change comes from the frames stepped after it.
        // With the default dt, frames = 2 means half a second.
        node->runAction(action);
        step(frames, dt);
    }
    Scene* scene = nullptr;
    Recorder* node = nullptr;
};

// One row of the interpolation table. `before` sets the starting state, `make` builds the action,
// `frames` says how far to run it and `check` reads the node. `make` is a function so that the
// action is built when its row runs, with no frame passing between its creation and runAction.
struct IntervalCase {
    const char* name;
    std::function<Action*()> make;
    std::function<void(Node*)> before;
    int frames;  // dt 0.25; the actions last 1 second
    std::function<void(Recorder*)> check;
};
}  // namespace

TEST_F(ActionsTest, IntervalActionsInterpolate) {
    const float e = 1e-3f;
    const IntervalCase cases[] = {
        {"move to, half way", [] { return MoveTo::create(1, Vec2(100, 50)); },
         [](Node* n) { n->setPosition(0, 0); }, 2,
         [&](Recorder* n) {
             // Two frames of 0.25 are half of the one second: 100 * 0.5 = 50 and 50 * 0.5 = 25.
             EXPECT_NEAR(n->getPositionX(), 50, e);
             EXPECT_NEAR(n->getPositionY(), 25, e);
         }},
        {"move by, done", [] { return MoveBy::create(1, Vec2(10, -10)); },
         [](Node* n) { n->setPosition(5, 5); }, 4,
         [&](Recorder* n) {
             // The delta is added to the starting point: 5 + 10 = 15 and 5 - 10 = -5. Having
             // reached its full duration, the action must also have left the node.
             EXPECT_NEAR(n->getPositionX(), 15, e);
             EXPECT_NEAR(n->getPositionY(), -5, e);
             EXPECT_EQ(n->numberOfRunningActions(), 0u);
         }},
        {"rotate to takes the short way", [] { return RotateTo::create(1, 350); },
         [](Node* n) { n->setRotation(10); }, 2,
         [&](Recorder* n) { EXPECT_NEAR(n->getRotation(), -0.f, e); }},
        {"rotate to lands on the angle", [] { return RotateTo::create(1, 350); },
         [](Node* n) { n->setRotation(10); }, 4, [&](Recorder* n) { EXPECT_NEAR(n->getRotation(), 350, e); }},
        {"rotate by", [] { return RotateBy::create(1, 360); }, [](Node* n) { n->setRotation(0); }, 1,
         [&](Recorder* n) { EXPECT_NEAR(n->getRotation(), 90, e); }},
        {"scale to", [] { return ScaleTo::create(1, 0.5f); }, [](Node* n) { n->setScale(1.5f); }, 4,
         [&](Recorder* n) { EXPECT_NEAR(n->getScaleX(), 0.5f, e); }},
        {"scale by multiplies", [] { return ScaleBy::create(1, 2, 3); }, [](Node* n) { n->setScale(2); }, 4,
         [&](Recorder* n) {
             // Factors apply to the current scale on each axis: 2 * 2 = 4 and 2 * 3 = 6. ScaleTo
             // in the row above takes its argument as the final value instead.
             EXPECT_NEAR(n->getScaleX(), 4, e);
             EXPECT_NEAR(n->getScaleY(), 6, e);
         }},
        {"fade out", [] { return FadeOut::create(1); }, [](Node* n) { n->setOpacity(255); }, 4,
         [&](Recorder* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"fade in from current", [] { return FadeIn::create(1); }, [](Node* n) { n->setOpacity(55); }, 2,
         [&](Recorder* n) { EXPECT_EQ(n->getOpacity(), 155); }},
        {"fade to", [] { return FadeTo::create(1, 100); }, [](Node* n) { n->setOpacity(200); }, 4,
         [&](Recorder* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"progress to", [] { return ProgressTo::create(1, 100); }, [](Node* n) { n->setPercentage(20); }, 2,
         [&](Recorder* n) { EXPECT_NEAR(n->getPercentage(), 60, e); }},
        {"progress from to", [] { return ProgressFromTo::create(1, 100, 0); }, [](Node*) {}, 3,
         [&](Recorder* n) { EXPECT_NEAR(n->getPercentage(), 25, e); }},
        {"spawn runs together",
         [] { return Spawn::create(MoveBy::create(1, Vec2(8, 0)), FadeTo::create(0.5f, 0)); },
         [](Node* n) {
             n->setPosition(0, 0);
             n->setOpacity(255);
         },
         2,
         [&](Recorder* n) {
             // The two parts have different lengths. After 0.5 seconds the one-second move is half
             // done, 8 * 0.5 = 4, while the half-second fade has already reached 0.
             EXPECT_NEAR(n->getPositionX(), 4, e);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {"repeat restarts relative actions",
         [] { return Repeat::create(MoveBy::create(0.25f, Vec2(1, 0)), 3); },
         [](Node* n) { n->setPosition(0, 0); }, 4,
         [&](Recorder* n) { EXPECT_NEAR(n->getPositionX(), 3, e); }},
        {"sequence of moves",
         [] {
             return Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 10)));
         },
         [](Node* n) { n->setPosition(0, 0); }, 3,
         [&](Recorder* n) {
             // At 0.75 seconds the first move has finished, x = 10, and the second is half way
             // through its own 0.5 seconds, y = 5.
             EXPECT_NEAR(n->getPositionX(), 10, e);
             EXPECT_NEAR(n->getPositionY(), 5, e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one node, and several stop before their action is done; "move to, half way"
        // still has half a second left. Leftovers must go before `before` sets the start state, or
        // they would go on changing the node during the next row.
        node->stopAllActions();
        c.before(node);
        run(c.make(), c.frames);
        c.check(node);
    }
}

TEST_F(ActionsTest, AnActionStartsSteppingTheFrameAfterItRuns) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    // Adding an action does not apply its first step; the position changes with the next frame, by
    // 100 * 0.25 = 25.
    EXPECT_EQ(node->getPositionX(), 0);
    step(1, 0.25f);
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    step(3, 0.25f);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceCallsInOrderAndOnlyOnce) {
    std::vector<std::string> order;
    // `s` is captured by value because the callback runs long after mark has returned; it points
    // at a string literal, so it stays valid. `order` is shared by reference so that all marks
    // land in one list.
    auto mark = [&](const char* s) { return CallFunc::create([&order, s] { order.push_back(s); }); };
    run(Sequence::create(mark("start"), DelayTime::create(0.5f), mark("middle"), mark("middle2"),
                         DelayTime::create(0.5f), mark("end")),
        1);
    // The first call has no duration and runs in the first frame; the delay after it has used 0.25
    // of its 0.5 seconds.
    EXPECT_EQ(order, (std::vector<std::string>{"start"}));
    step(1, 0.25f);
    // At 0.5 seconds the delay ends, and both instant actions behind it run in that same frame, in
    // the order given.
    EXPECT_EQ(order, (std::vector<std::string>{"start", "middle", "middle2"}));
    // The sequence ends at 1.0 seconds, two frames into these five. The other three show that
    // "end" is not called again.
    step(5, 0.25f);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "middle", "middle2", "end"}));
}

TEST_F(ActionsTest, OneLongFrameRunsEverythingItCovers) {
    int calls = 0;
    // A single frame of 5 seconds passes the whole 0.2-second sequence. Calls that fall inside the
    // frame must still run, both of them, rather than being skipped on the way to the end.
    run(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }), DelayTime::create(0.1f),
                         CallFunc::create([&] { ++calls; })),
        1, 5.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatCountsAndRepeatForever) {
    int calls = 0;
    // Three rounds of 0.25 seconds are over after three frames; the other seven would expose a
    // fourth call.
    run(Repeat::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; })), 3),
        10);
    EXPECT_EQ(calls, 3);

    int forever = 0;
    // The returned pointer is kept because this action does not end by itself and stopAction needs
    // it.
    Action* a = node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++forever; }))));
    // Eight frames are 2 seconds, which hold four rounds of 0.5.
    step(8, 0.25f);
    EXPECT_EQ(forever, 4);
    node->stopAction(a);
    // One more second would have added two calls had the action still been running.
    step(4, 0.25f);
    EXPECT_EQ(forever, 4);
}

TEST_F(ActionsTest, RepeatOfInstantActionRunsItTheGivenTimes) {
    int calls = 0;
    // The repeated action has no duration, so rounds cannot be counted by elapsed time. All four
    // calls must still happen within the two frames; which frame each falls in is left open.
    run(Repeat::create(CallFunc::create([&] { ++calls; }), 4), 2);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionsTest, CallObjectsAndTheActionTargetSlot) {
    Recorder* other = Recorder::create();
    // execute() makes the call directly: no runAction and no frame are involved.
    CallFunc* plain = CallFunc::create(node, ENGINE_CALLFUNC(Recorder::called));
    plain->execute();
    EXPECT_EQ(node->calls.size(), 1u);

    // Executed directly by a holder: the node argument is whatever the holder put in the slot.
    CallFuncN* withNode = CallFuncN::create(node, ENGINE_CALLFUNC_N(Recorder::calledWith));
    // Balanced by the release at the end of the test. A frame is stepped in between, and that
    // drains the pool, so without this reference the pointer could be stale by then.
    withNode->retain();
    withNode->setTarget(other);
    withNode->execute();
    ASSERT_EQ(node->nodes.size(), 1u);
    EXPECT_EQ(node->nodes[0], other);

    // Run as an action: the node running it.
    other->runAction(Sequence::create(DelayTime::create(0.1f),
                                      CallFuncN::create(node, ENGINE_CALLFUNC_N(Recorder::calledWith))));
    // Added after runAction but before the first step. The scene has to take hold of `other`
    // before the frame drains the pool, and a node off the stage would not have its actions
    // advanced.
    scene->addChild(other);
    step(2, 0.25f);
    ASSERT_EQ(node->nodes.size(), 2u);
    // The object that receives the call and the node passed to it differ: the method is called on
    // `node`, while the argument is `other`, which ran the sequence.
    EXPECT_EQ(node->nodes[1], other);
    withNode->release();
}

TEST_F(ActionsTest, StoppingFromInsideASequenceIsSafe) {
    int after = 0;
    // The first callback stops the very sequence that is executing it. The second call is due in
    // the same frame with no delay before it, so the sequence has to notice that it was stopped
    // before moving on.
    run(Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                         CallFunc::create([&] { ++after; })),
        3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemoveSelfInTheMiddleOfASequenceDestroysTheNodeSafely) {
    int after = 0;
    bool* destroyed = new bool(false);
    // Reports its own destruction through a flag kept outside the node, since the node cannot be
    // asked once it is gone. The destructor writes without a null check, so the flag must be set
    // before the node can die.
    struct Watched : Node {
        bool* flag = nullptr;
        ~Watched() override { *flag = true; }
    };
    auto* w = new Watched();
    w->flag = destroyed;
    w->autorelease();
    scene->addChild(w);
    w->runAction(
        Sequence::create(DelayTime::create(0.25f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    // A second, endless action on the same node: when RemoveSelf fires, the node goes away with
    // this one still unfinished.
    w->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    step(3, 0.25f);
    EXPECT_TRUE(*destroyed);
    EXPECT_EQ(after, 0);  // removal with cleanup stopped the rest of the sequence
    delete destroyed;
}

TEST_F(ActionsTest, ShowHideAndPlace) {
    node->setVisible(false);
    // Both actions are instant, so one frame is enough for the whole sequence.
    run(Sequence::create(Show::create(), Place::create(Vec2(7, 8))), 1);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    run(Hide::create(), 1);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, TaggedActions) {
    Action* a = MoveBy::create(1, Vec2(1, 1));
    a->setTag(7);
    node->runAction(a);
    node->runAction(FadeOut::create(1));
    // Tag lookup and stopping work on the node's list at once; no frame is stepped in this test.
    // After the tagged move is stopped, only the untagged fade is left.
    EXPECT_EQ(node->getActionByTag(7), a);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, AnimateShowsFramesInTurnAndCanRestore) {
    RawImage img;
    img.width = img.height = 1;
    // One pixel, four bytes: the smallest image that makes a texture. The sprite frames built from
    // it look alike, so the test tells them apart by pointer.
    img.rgba = {255, 255, 255, 255};
    Texture2D* tex = Texture2D::createWithImage(img);
    ASSERT_NE(tex, nullptr);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(SpriteFrame::createWithTexture(tex));
    SpriteFrame* original = SpriteFrame::createWithTexture(tex);
    // Keeps `original` alive across eight frames that drain the pool; released at the end.
    original->retain();
    node->current = original;
    node->currentHolder = original;

    Animation* anim = Animation::createWithSpriteFrames(frames, 0.25f, 2);
    anim->setRestoreOriginalFrame(true);
    EXPECT_EQ(anim->getFrameCount(), 4u);
    // The reported duration covers one pass, 4 * 0.25 = 1 second. With 2 loops the Animate lasts 2
    // seconds, the eight frames stepped below.
    EXPECT_FLOAT_EQ(anim->getDuration(), 1.0f);
    node->runAction(Animate::create(anim));
    step(8, 0.25f);
    // The first step already stands at 0.25 seconds, where frames[0] has had its time, so the list
    // begins with frames[1]. frames[0] turns up at 1.0 seconds, when the second loop begins. At
    // 2.0 seconds the animation ends, and the original frame is put back instead of another one
    // from the list.
    const std::vector<SpriteFrame*> expected = {frames[1], frames[2], frames[3], frames[0],
                                                frames[1], frames[2], frames[3], original};
    EXPECT_EQ(node->shown, expected);
    original->release();
}
