/*
 * Checks scene switching, node trees and the notices nodes get as they come onto and leave the
 * stage. The director queues scene requests and applies them at the frame boundary, so tests make
 * a request, step, and then look; changes to a node tree take effect at once. Test nodes write
 * their notices into one global list, whose order is the main thing compared. Objects come from
 * factories that autorelease, so whatever must outlive a step without a parent or a place on the
 * scene stack is retained by hand.
 */
#include <functional>

#include "EngineFixture.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
// Shared by all noticing nodes, because the order between nodes matters as much as the order
// within one.
std::vector<std::string> g_notices;

// Adds recording to any node type. Each hook writes its line before calling Base, and since Base
// passes the notice on to the children, a parent appears in the list ahead of its subtree.
// Skipping the Base call would cut the children off.
template <class Base>
struct Noticing : Base {
    std::string name;
    // Optional; when set, the destructor turns it true, which lets a test see that a node is gone
    // without touching it.
    bool* destroyed = nullptr;
    ~Noticing() override {
        if (destroyed) *destroyed = true;
    }
    void onEnter() override {
        g_notices.push_back(name + ":enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_notices.push_back(name + ":entered");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_notices.push_back(name + ":exiting");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        g_notices.push_back(name + ":exit");
        Base::onExit();
    }
    void tick(float) { ++ticks; }
    int ticks = 0;
};

// The result belongs to the autorelease pool: unless a parent, the director or the test takes hold
// of it, the next frame destroys it.
template <class T>
T* make(const std::string& name, bool* destroyed = nullptr) {
    auto* n = new T();
    n->init();
    n->autorelease();
    n->name = name;
    n->destroyed = destroyed;
    return n;
}

using NScene = Noticing<Scene>;
using NNode = Noticing<Node>;

// A scene with a child and a grandchild, all noticing.
NScene* tree(const std::string& name, bool* destroyed = nullptr) {
    NScene* s = make<NScene>(name, destroyed);
    NNode* child = make<NNode>(name + ".child");
    child->addChild(make<NNode>(name + ".child.leaf"));
    s->addChild(child);
    return s;
}

// Builds the expected list for a scene made by `tree`. One kind runs through the whole subtree
// before the next begins: for "a" with enter and entered that is a:enter, a.child:enter,
// a.child.leaf:enter, then the same three with entered, six lines in all.
std::vector<std::string> notices(const std::string& scene, const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const auto& k : kinds)
        for (const char* part : {"", ".child", ".child.leaf"}) out.push_back(scene + part + ":" + k);
    return out;
}

// `a` is taken by value, so the caller's list stays as it was.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_notices.clear();
    }
};
}  // namespace

TEST_F(SceneTest, SceneSwitchesSendNoticesThroughWholeSubtrees) {
    bool aGone = false, bGone = false, cGone = false;
    // Made right before their request: an autoreleased scene nobody holds is gone after a frame.
    NScene *a = nullptr, *c = nullptr;

    // The steps build on each other: each request acts on the stack the one before it left, so the
    // rows cannot be reordered or run alone.
    struct Step {
        const char* name;
        std::function<void()> request;
        std::vector<std::string> expected;
    };
    // Both directions have two phases, and a switch sends both leaving phases of the old scene
    // before the first entering phase of the new one.
    const std::vector<std::string> in = {"enter", "entered"}, out = {"exiting", "exit"};
    const Step steps[] = {
        {"run", [&] { director()->runWithScene(a = tree("a", &aGone)); }, notices("a", in)},
        {"push", [&] { director()->pushScene(tree("b", &bGone)); },
         concat(notices("a", out), notices("b", in))},
        {"pop", [&] { director()->popScene(); }, concat(notices("b", out), notices("a", in))},
        {"replace", [&] { director()->replaceScene(c = tree("c", &cGone)); },
         concat(notices("a", out), notices("c", in))},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Emptied for each step, so the check after the request sees only notices sent too early,
        // and the one after the frame sees only this switch.
        g_notices.clear();
        s.request();
        EXPECT_TRUE(g_notices.empty()) << "applied before the frame boundary";
        step();
        EXPECT_EQ(g_notices, s.expected);
    }
    EXPECT_TRUE(bGone) << "popped scene released";
    EXPECT_TRUE(aGone) << "replaced scene released";
    EXPECT_FALSE(cGone);
    EXPECT_EQ(director()->getRunningScene(), c);
    // Push and pop cancel out and replace swaps the one scene left, so the stack ends with `c`
    // alone.
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(SceneTest, SeveralRequestsInOneFrameApplyInOrder) {
    bool aGone = false, bGone = false;
    NScene* a = tree("a", &aGone);
    NScene* b = tree("b", &bGone);
    NScene* c = tree("c");
    // Three requests before any frame. Applied in order, `b` takes the place of `a` and `c` goes
    // on top of `b`: `a` is released, `b` is covered but kept, and the count is 2.
    director()->runWithScene(a);
    director()->replaceScene(b);
    director()->pushScene(c);
    step();
    EXPECT_TRUE(aGone);
    EXPECT_FALSE(bGone);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // The first pop removes `c` and the second removes `b`. With the stack empty, the director
    // ends.
    director()->popScene();
    director()->popScene();
    step();
    EXPECT_TRUE(bGone);
    EXPECT_TRUE(director()->isEnded()) << "popping the last scene ends";
}

TEST_F(SceneTest, TimersAndActionsPauseOffStage) {
    NScene* a = tree("a");
    NScene* b = tree("b");
    // Both scenes exist for several frames before the director takes them, so the test holds its
    // own references.
    a->retain();
    b->retain();
    NNode* n = make<NNode>("n");
    // The timer and the action are set up before the node is on any stage. They are kept but stand
    // still: 0.75 seconds pass with no tick and no movement.
    n->schedule(ENGINE_SCHEDULE(NNode::tick));
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    a->addChild(n);
    step(3, 0.25f);  // not on the stage yet
    EXPECT_EQ(n->ticks, 0);
    EXPECT_EQ(n->getPositionX(), 0);

    director()->runWithScene(a);
    step(1, 0.25f);  // enters at the end of this frame
    // The scene entered after the timers of the previous frame had run, so this is the first frame
    // that counts: one tick and 100 * 0.25 = 25.
    step(1, 0.25f);
    EXPECT_EQ(n->ticks, 1);
    EXPECT_NEAR(n->getPositionX(), 25, 1e-3);

    director()->pushScene(b);
    // The push is applied at the end of this frame, so the node still gets a second tick and
    // reaches 50. The four frames after it add nothing.
    step(1, 0.25f);
    step(4, 0.25f);
    EXPECT_EQ(n->ticks, 2) << "paused while the pushed scene is shown";
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);

    director()->popScene();
    // Uncovered at the end of this frame, too late to tick in it; the next frame gives the third
    // tick, and x resumes from 50 to reach 75.
    step(1, 0.25f);
    step(1, 0.25f);
    EXPECT_EQ(n->ticks, 3);
    EXPECT_NEAR(n->getPositionX(), 75, 1e-3);

    // Removed without cleanup: paused; added back: runs on.
    n->retain();
    // The parent held the only lasting reference, so the node is retained around the move.
    n->removeFromParentAndCleanup(false);
    step(2, 0.25f);
    EXPECT_EQ(n->ticks, 3);
    a->addChild(n);
    n->release();
    // A node added to a running parent enters immediately, so this one frame already counts:
    // fourth tick, x = 100.
    step(1, 0.25f);
    EXPECT_EQ(n->ticks, 4);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);

    // Removed with cleanup: everything stops for good.
    n->runAction(RepeatForever::create(RotateBy::create(1, 10)));
    n->retain();
    // This form also cleans up: the timer and the endless rotation are dropped, not paused, so
    // adding the node back does not revive them.
    n->removeFromParent();
    a->addChild(n);
    n->release();
    step(2, 0.25f);
    EXPECT_EQ(n->ticks, 4);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    a->release();
    b->release();
}

TEST_F(SceneTest, AddingToARunningParentEntersAtOnce) {
    NScene* a = tree("a");
    director()->runWithScene(a);
    step();
    g_notices.clear();
    NNode* n = make<NNode>("late");
    n->addChild(make<NNode>("late.kid"));
    a->addChild(n);
    // No step is needed here. The whole added subtree gets enter before any of it gets entered,
    // and removal below keeps the same pattern with exiting before exit.
    EXPECT_EQ(g_notices,
              (std::vector<std::string>{"late:enter", "late.kid:enter", "late:entered", "late.kid:entered"}));
    EXPECT_TRUE(n->isRunning());
    g_notices.clear();
    a->removeChild(n);
    EXPECT_EQ(g_notices,
              (std::vector<std::string>{"late:exiting", "late.kid:exiting", "late:exit", "late.kid:exit"}));
}

TEST_F(SceneTest, ChildrenOrderByZThenArrival) {
    Node* p = Node::create();
    const std::pair<int, int> kids[] = {{1, 5}, {2, -1}, {3, 5}, {4, 0}, {5, -1}};  // tag, z
    for (auto [tag, z] : kids) {
        Node* c = Node::create();
        p->addChild(c, z, tag);
    }
    auto tags = [&] {
        std::vector<int> t;
        for (Node* c : p->getChildren()) t.push_back(c->getTag());
        return t;
    };
    // Sorted by z, ties by arrival: z -1 holds 2 and 5, z 0 holds 4, z 5 holds 1 and 3.
    EXPECT_EQ(tags(), (std::vector<int>{2, 5, 4, 1, 3}));
    p->getChildByTag(1)->setZOrder(5);  // reordering counts as a new arrival
    EXPECT_EQ(tags(), (std::vector<int>{2, 5, 4, 3, 1}));
    // From -1 to -2 puts 5 ahead of 2; the others keep their places.
    p->reorderChild(p->getChildByTag(5), -2);
    EXPECT_EQ(tags(), (std::vector<int>{5, 2, 4, 3, 1}));
    EXPECT_EQ(p->getChildByTag(99), nullptr);
    p->removeChildByTag(4);
    EXPECT_EQ(tags(), (std::vector<int>{5, 2, 3, 1}));
}

TEST_F(SceneTest, RefusesBadChildren) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    Node* c = Node::create();
    c->addChild(b);        // already has a parent
    b->addChild(a);        // would make a cycle
    a->addChild(nullptr);  // null
    // Each refused call leaves the tree as it was: `b` keeps its first parent, and neither `c` nor
    // `b` gains a child.
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(c->getChildrenCount(), 0u);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(asserts.size(), 6u);  // a source line and a text for each
}

TEST_F(SceneTest, OpacityAndColourCascadeWhenAsked) {
    Node* p = Node::create();
    Node* c = Node::create();
    p->addChild(c);
    p->setOpacity(128);
    p->setColor(Color3B(255, 0, 128));
    c->setOpacity(128);
    // Cascading is off at first, so the child shows its own values whatever the parent has.
    EXPECT_EQ(c->getDisplayedOpacity(), 128);
    EXPECT_EQ(c->getDisplayedColor(), Color3B(255, 255, 255));
    p->setCascadeOpacityEnabled(true);
    p->setCascadeColorEnabled(true);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.25, stored as 64. The
    // child's colour is white, so the product is simply the parent's colour. Switching cascading
    // on after the values were set must still reach the child.
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    EXPECT_EQ(c->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(SceneTest, UserObjectIsRetained) {
    Node* n = Node::create();
    Node* obj = Node::create();
    obj->retain();
    n->setUserObject(obj);
    EXPECT_EQ(obj->getReferenceCount(), 3u);  // creator, pool, node
    // Setting null gives back the node's reference. No frame has run, so the pool's is still
    // counted beside the creator's: 2.
    n->setUserObject(nullptr);
    EXPECT_EQ(obj->getReferenceCount(), 2u);
    obj->release();
}

TEST_F(SceneTest, EndReleasesEveryScene) {
    bool aGone = false, bGone = false;
    director()->runWithScene(tree("a", &aGone));
    director()->pushScene(tree("b", &bGone));
    step();
    // Like the other requests, ending is checked after the next step. It must release the covered
    // scene `a` as well as the running `b`.
    director()->end();
    step();
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
}

// Replacing the whole stack: the top scene leaves, the one below never comes back on the stage, both
// are released, and the new scene runs alone; a scene already below stays and enters once.
TEST_F(SceneTest, ReplaceAllScenesLeavesTheStackWithoutUncoveringIt) {
    bool aGone = false, bGone = false;
    director()->runWithScene(make<NScene>("a", &aGone));
    director()->pushScene(make<NScene>("b", &bGone));
    step();
    g_notices.clear();
    NScene* c = make<NScene>("c");
    director()->replaceAllScenes(c);
    step();
    // There is no line from `a`: removing `b` from above it must not bring it back on the stage,
    // even for a moment, before it is released.
    EXPECT_EQ(g_notices, (std::vector<std::string>{"b:exiting", "b:exit", "c:enter", "c:entered"}));
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(director()->getSceneCount(), 1u);

    bool cGone = false;
    // The flag is attached only now, because the second half asks whether `c` survives being both
    // part of the old stack and the scene that replaces it.
    c->destroyed = &cGone;
    director()->pushScene(make<NScene>("d"));
    step();
    g_notices.clear();
    director()->replaceAllScenes(c);
    step();
    // `c` was covered by `d`, so it enters again, once, and is neither released nor entered twice.
    EXPECT_EQ(g_notices, (std::vector<std::string>{"d:exiting", "d:exit", "c:enter", "c:entered"}));
    EXPECT_FALSE(cGone);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(director()->getSceneCount(), 1u);
}
