/*
 * Checks who receives a touch, in which order, and what happens when the receivers change while a
 * touch is being handed out. The first group feeds Touch objects straight into a dispatcher owned
 * by the fixture, with Handler delegates that log their calls in g_seen. The second group puts
 * TouchLayer nodes on the stage and injects touches through the director, so they pass through its
 * own dispatcher and arrive in the next frame. The answer of touchBegan() is the claim that
 * decides whether a targeted delegate sees the later phases.
 */
#include <functional>
#include <memory>

#include "EngineFixture.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
std::vector<std::string> g_seen;

// Implements both sets of callbacks, so the way it is registered decides which are called: a
// targeted delegate logs "began", a standard one "begans".
struct Handler : TouchDelegate {
    explicit Handler(std::string n, bool claims = false) : name(std::move(n)), claims(claims) {}
    bool touchBegan(Touch* t) override {
        g_seen.push_back(name + ":began" + suffix(t));
        if (auto f = onBegan) f(t);
        // Read after the hook, so a hook can still change the answer for this touch.
        return claims;
    }
    void touchMoved(Touch* t) override { g_seen.push_back(name + ":moved" + suffix(t)); }
    void touchEnded(Touch* t) override { g_seen.push_back(name + ":ended" + suffix(t)); }
    void touchCancelled(Touch* t) override { g_seen.push_back(name + ":cancelled" + suffix(t)); }
    void touchesBegan(const std::vector<Touch*>& ts) override { all("began", ts); }
    void touchesMoved(const std::vector<Touch*>& ts) override { all("moved", ts); }
    void touchesEnded(const std::vector<Touch*>& ts) override { all("ended", ts); }
    void touchesCancelled(const std::vector<Touch*>& ts) override { all("cancelled", ts); }

    // Logs one entry per call, not per touch: with multi set, a batch of touches 1 and 2 would
    // read S:begans#1#2.
    void all(const char* what, const std::vector<Touch*>& ts) {
        std::string s = name + ":" + what + "s";
        for (Touch* t : ts) s += suffix(t);
        g_seen.push_back(s);
    }
    std::string suffix(Touch* t) const { return multi ? "#" + std::to_string(t->getId()) : ""; }

    std::string name;
    bool claims;
    bool multi = false;
    std::function<void(Touch*)> onBegan;
};

class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_seen.clear();
    }
    // The fixture owns the handler. The unique_ptr keeps its address fixed when the vector grows,
    // so raw pointers given to the dispatcher stay good.
    Handler* handler(const std::string& name, bool claims = false) {
        handlers.push_back(std::make_unique<Handler>(name, claims));
        return handlers.back().get();
    }
    // A Began makes a new Touch for the id and later phases reuse that object, so Moved and Ended
    // need an earlier Began with the same id.
    void touch(TouchPhase phase, int id = 1) {
        if (phase == TouchPhase::Began) touches[id] = RefPtr<Touch>(Touch::create(id, Vec2(1, 1)));
        dispatcher.dispatch(phase, {touches[id].get()});
    }
    // Declared before handlers, so it is destroyed after them.
    TouchDispatcher dispatcher;
    std::vector<std::unique_ptr<Handler>> handlers;
    std::map<int, RefPtr<Touch>> touches;
};
}  // namespace

// Lower numbers go first and, among equals, the newest: T3 before T1, S3 before S1. Targeted
// delegates precede the standard ones whatever the numbers, so S2 at -5 still follows T4 at 10.
TEST_F(TouchTest, TargetedByPriorityNewestFirstThenStandard) {
    dispatcher.addTargetedDelegate(handler("T1"), 0, false);
    dispatcher.addTargetedDelegate(handler("T2"), -10, false);
    dispatcher.addTargetedDelegate(handler("T3"), 0, false);
    dispatcher.addStandardDelegate(handler("S1"), 5);
    dispatcher.addStandardDelegate(handler("S2"), -5);
    dispatcher.addTargetedDelegate(handler("T4"), 10, false);
    dispatcher.addStandardDelegate(handler("S3"), 5);
    touch(TouchPhase::Began);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"T2:began", "T3:began", "T1:began", "T4:began", "S2:begans",
                                                "S3:begans", "S1:begans"}));
}

struct ClaimCase {
    const char* name;
    bool firstClaims, firstSwallows, secondClaims;
    std::vector<std::string> expected;  // began, moved, ended of one touch
};

TEST_F(TouchTest, ClaimsRouteTheTouchAndSwallowingHidesIt) {
    // A targeted delegate that does not claim gets the began and nothing more. A claim with
    // swallowing hides the touch from everyone behind, starting with the began; without
    // swallowing, B and S are still served.
    const ClaimCase cases[] = {
        {"nobody claims", false, false, false, {"A:began", "B:began", "S:begans", "S:moveds", "S:endeds"}},
        {"claim and swallow", true, true, false, {"A:began", "A:moved", "A:ended"}},
        {"claim without swallow",
         true,
         false,
         false,
         {"A:began", "B:began", "S:begans", "A:moved", "S:moveds", "A:ended", "S:endeds"}},
        {"two claimers",
         true,
         false,
         true,
         {"A:began", "B:began", "S:begans", "A:moved", "B:moved", "S:moveds", "A:ended", "B:ended",
          "S:endeds"}},
        {"swallowing flag without a claim does nothing",
         false,
         true,
         true,
         {"A:began", "B:began", "S:begans", "B:moved", "S:moveds", "B:ended", "S:endeds"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher.removeAllDelegates();
        g_seen.clear();
        // B goes in first but sorts second by its priority. It is registered without swallowing in
        // all cases, so just A's flag varies.
        dispatcher.addTargetedDelegate(handler("B", c.secondClaims), 1, false);
        dispatcher.addTargetedDelegate(handler("A", c.firstClaims), 0, c.firstSwallows);
        dispatcher.addStandardDelegate(handler("S"), 0);
        touch(TouchPhase::Began);
        touch(TouchPhase::Moved);
        touch(TouchPhase::Ended);
        EXPECT_EQ(g_seen, c.expected);
    }
}

TEST_F(TouchTest, ClaimsAreKeptPerTouch) {
    Handler* a = handler("A");
    a->multi = true;
    // Claims touch 1 alone; with swallowing on, S must see touch 2 and nothing of touch 1.
    a->onBegan = [&](Touch* t) { a->claims = t->getId() == 1; };
    Handler* s = handler("S");
    s->multi = true;
    dispatcher.addTargetedDelegate(a, 0, true);
    dispatcher.addStandardDelegate(s, 0);
    touch(TouchPhase::Began, 1);
    touch(TouchPhase::Began, 2);
    // The moves arrive in the opposite order to the begans, so a claim has to be found by its
    // touch, not by which came last.
    touch(TouchPhase::Moved, 2);
    touch(TouchPhase::Moved, 1);
    touch(TouchPhase::Ended, 1);
    touch(TouchPhase::Ended, 2);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"A:began#1", "A:began#2", "S:begans#2", "S:moveds#2",
                                                "A:moved#1", "A:ended#1", "S:endeds#2"}));
}

TEST_F(TouchTest, ChangesDuringADispatchApplyAfterIt) {
    Handler* first = handler("first");
    Handler* later = handler("later", true);
    Handler* added = handler("added");
    first->onBegan = [&](Touch*) {
        dispatcher.addTargetedDelegate(added, -100, false);  // ahead of everyone, from the next event
        dispatcher.removeDelegate(later);                    // gets nothing more from this event
        dispatcher.setPriority(50, first);                   // moves after this event
    };
    dispatcher.addTargetedDelegate(first, 0, false);
    dispatcher.addTargetedDelegate(later, 10, false);
    touch(TouchPhase::Began);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"first:began"}));
    EXPECT_TRUE(dispatcher.isRegistered(added));
    EXPECT_FALSE(dispatcher.isRegistered(later));
    EXPECT_EQ(dispatcher.getPriority(first), 50);
    g_seen.clear();
    // Without this, the second touch would make the same three changes again.
    first->onBegan = nullptr;
    touch(TouchPhase::Began, 2);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"added:began", "first:began"}));
}

TEST_F(TouchTest, AddedAndRemovedInTheSameDispatchStaysOut) {
    Handler* a = handler("a");
    Handler* b = handler("b");
    a->onBegan = [&](Touch*) {
        dispatcher.addStandardDelegate(b, 0);
        // Has to cancel the addition that is still waiting; applying that addition after the
        // dispatch would leave b registered.
        dispatcher.removeDelegate(b);
    };
    dispatcher.addTargetedDelegate(a, 0, false);
    touch(TouchPhase::Began);
    EXPECT_FALSE(dispatcher.isRegistered(b));
}

TEST_F(TouchTest, DelegateDestroyedDuringADispatchIsNeverCalledAgain) {
    // Not made with handler(), since the hook deletes it and the fixture would then delete it a
    // second time.
    auto* doomed = new Handler("doomed", true);
    Handler* killer = handler("killer");
    Handler* pending = nullptr;
    killer->onBegan = [&](Touch*) {
        pending = new Handler("pending");
        dispatcher.addStandardDelegate(pending, 0);
        delete pending;  // registered during the dispatch, destroyed before it ends
        delete doomed;
        doomed = nullptr;
    };
    dispatcher.addTargetedDelegate(killer, 0, false);
    // doomed would claim and swallow, so S getting both phases also shows that doomed was not
    // asked.
    dispatcher.addTargetedDelegate(doomed, 1, true);
    dispatcher.addStandardDelegate(handler("S"), 0);
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"killer:began", "S:begans", "S:endeds"}));
}

TEST_F(TouchTest, RemoveAllDuringADispatch) {
    Handler* a = handler("a");
    // Empties the lists while the first of three receivers is being called; b and s must get
    // nothing from this event.
    a->onBegan = [&](Touch*) { dispatcher.removeAllDelegates(); };
    dispatcher.addTargetedDelegate(a, 0, false);
    dispatcher.addTargetedDelegate(handler("b"), 1, false);
    dispatcher.addStandardDelegate(handler("s"), 0);
    touch(TouchPhase::Began);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"a:began"}));
    EXPECT_FALSE(dispatcher.isRegistered(a));
}

namespace {
// Registers with the director's dispatcher instead of the fixture's, and keeps the values it
// worked out so that a test can check them after the frame.
struct TouchLayer : Layer {
    static TouchLayer* create(const std::string& name, int priority, bool claims) {
        auto* l = new TouchLayer();
        l->init();
        l->autorelease();
        l->name = name;
        l->claims = claims;
        l->setTouchMode(TouchMode::OneByOne);
        l->setTouchPriority(priority);
        l->setTouchEnabled(true);
        return l;
    }
    bool touchBegan(Touch* t) override {
        g_seen.push_back(name + ":began");
        where = convertTouchToNodeSpace(t);
        return claims;
    }
    void touchMoved(Touch* t) override {
        g_seen.push_back(name + ":moved");
        // Overwritten by each move but left alone by touchEnded(), so the value checked after the
        // end is still (160,125) - (150,120) = (10,5).
        delta = t->getDelta();
        start = t->getStartLocation();
    }
    void touchEnded(Touch*) override { g_seen.push_back(name + ":ended"); }
    void touchCancelled(Touch*) override { g_seen.push_back(name + ":cancelled"); }
    std::string name;
    bool claims = false;
    Vec2 where, delta, start;
};
}  // namespace

TEST_F(TouchTest, LayersRegisterOnStageAndGetInjectedTouches) {
    Scene* scene = Scene::create();
    TouchLayer* back = TouchLayer::create("back", 0, true);
    // front does not claim, so back is asked next, claims, and alone gets the moved and the ended.
    TouchLayer* front = TouchLayer::create("front", 0, false);
    front->setPosition(100, 100);
    scene->addChild(back);
    back->addChild(front);  // registered after its parent: first at equal priority
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(back)) << "not on the stage yet";
    director()->runWithScene(scene);
    step();
    EXPECT_TRUE(director()->getTouchDispatcher()->isRegistered(back));

    director()->injectTouchBegan(7, Vec2(150, 120));
    director()->injectTouchMoved(7, Vec2(160, 125));
    EXPECT_TRUE(g_seen.empty()) << "delivered in the next frame";
    step();
    director()->injectTouchEnded(7, Vec2(170, 130));
    step();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"front:began", "back:began", "back:moved", "back:ended"}));
    // front sits at (100,100), so (150,120) on the stage is (50,20) in its own space.
    EXPECT_EQ(front->where, Vec2(50, 20));
    EXPECT_EQ(back->delta, Vec2(10, 5));
    EXPECT_EQ(back->start, Vec2(150, 120));

    // Off the stage: unregistered.
    scene->removeChild(back);
    // Removing back takes its child off the stage too, so both registrations have to go.
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(back));
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(front));
}

TEST_F(TouchTest, ANewTouchDownWithALiveIdCancelsTheOldOne) {
    Scene* scene = Scene::create();
    scene->addChild(TouchLayer::create("l", 0, true));
    director()->runWithScene(scene);
    step();
    director()->injectTouchBegan(1, Vec2(1, 1));
    // The old touch has to be closed before the new one starts: the layer sees a cancelled, then a
    // second began.
    director()->injectTouchBegan(1, Vec2(2, 2));
    director()->injectTouchEnded(1, Vec2(2, 2));
    director()->injectTouchEnded(1, Vec2(2, 2));  // no live touch: ignored
    director()->injectTouchMoved(3, Vec2(2, 2));  // never began: ignored
    step();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"l:began", "l:cancelled", "l:began", "l:ended"}));
}

TEST_F(TouchTest, LayerPriorityChangeWhileRegisteredMovesIt) {
    Scene* scene = Scene::create();
    TouchLayer* a = TouchLayer::create("a", 0, false);
    TouchLayer* b = TouchLayer::create("b", 5, false);
    scene->addChild(a);
    scene->addChild(b);
    director()->runWithScene(scene);
    step();
    // Goes from 5 to -5 while on the stage, so b now precedes a. Neither claims, so both log.
    b->setTouchPriority(-5);
    director()->injectTouchBegan(1, Vec2(1, 1));
    step();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"b:began", "a:began"}));
}
