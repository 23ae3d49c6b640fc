// Armatures: bones by name, skins replaced or cleared, movements with their own duration and
// loop flag, and events delivered from the per-frame update even when handlers change things.
#include "RenderFixture.h"
#include "TestScene.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace rendertest;

namespace {

// Each test starts with one "hero" armature on a running scene, and a callback that writes every
// movement event into a string such as "start daiji". A test plays a movement, advances time with
// step(), then compares the recorded strings in order. Drawing checks go through redraw() and
// pixel() instead, around the armature's position of (480, 320).
class ArmatureTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(writeSceneAssets(dir()));
        // A failed ASSERT in SetUp keeps the test body from running, so the bodies can use arm
        // without checking it for null.
        ASSERT_TRUE(
            ArmatureDataManager::getInstance()->addArmatureFileInfo("hero.png", "hero.plist", "hero.json"));
        scene = Scene::create();
        director()->runWithScene(scene);
        arm = Armature::create("hero");
        ASSERT_NE(arm, nullptr);
        arm->setPosition(480, 320);
        scene->addChild(arm);
        arm->getAnimation()->setMovementEventCallback(
            [this](Armature* a, MovementEventType t, const std::string& m) {
                // The kind is a chain of two tests: whatever is neither START nor COMPLETE is
                // written as "loop ". A new event type would therefore show up here as a loop.
                events.push_back(std::string(t == MovementEventType::START      ? "start "
                                             : t == MovementEventType::COMPLETE ? "complete "
                                                                                : "loop ") +
                                 m);
                if (onEvent) onEvent(a, t, m);
            });
        // Nothing has been played yet, so this first update leaves events empty, which the
        // duration test relies on.
        step();
    }
    Scene* scene = nullptr;
    Armature* arm = nullptr;
    // Kept in order of arrival. A test that plays a second movement clears it first if it wants to
    // compare the whole list.
    std::vector<std::string> events;
    std::function<void(Armature*, MovementEventType, const std::string&)> onEvent;
};

// The probes lie 10 to 20 points above the armature's position, where arm and body overlap. The
// colour found there tells which skin of bone "2" is on top, or that the body shows through.
TEST_F(ArmatureTest, BonesAreFoundByNameAndSkinsCanBeReplacedOrCleared) {
    ASSERT_NE(arm->getBone("1"), nullptr);
    ASSERT_NE(arm->getBone("2"), nullptr);
    EXPECT_EQ(arm->getBone("3"), nullptr);
    EXPECT_EQ(arm->getBone("2")->getParentBone(), arm->getBone("1"));
    redraw();
    EXPECT_TRUE(near(pixel(480, 330), Rgba{128, 0, 255, 255}));  // the arm over the body

    Bone* arm2 = arm->getBone("2");
    // Storing a skin at index 1 and selecting it are separate calls; the red picture is expected
    // after both.
    arm2->addDisplay(Sprite::create("red.png"), 1);
    arm2->changeDisplayByIndex(1);
    redraw();
    EXPECT_TRUE(near(pixel(480, 340), Rgba{255, 0, 0, 255}));

    // This overwrites the slot that is being shown. No further changeDisplayByIndex follows, so
    // the bone must notice the change itself, and it must not fall back to the skin at index 0.
    arm2->addDisplay(nullptr, 1);  // an empty skin
    redraw();
    EXPECT_TRUE(near(pixel(480, 335), Rgba{255, 128, 0, 255}));  // only the body is left
    EXPECT_EQ(arm2->getDisplayRenderNode(), nullptr);
}

// Updates are counted to catch a movement that ends early or late. Both movements come from the
// same armature, so a duration or loop flag shared between them would fail one half of the test.
TEST_F(ArmatureTest, MovementsUseTheirOwnDurationAndLoopFlag) {
    ASSERT_TRUE(arm->getAnimation()->play("kanren"));  // 10 frames, once
    EXPECT_TRUE(events.empty()) << "events come from the update";
    step();
    ASSERT_EQ(events, std::vector<std::string>{"start kanren"});
    // With the step above this makes 9 updates, one short of the 10 frames, so there is no second
    // event yet. The two updates after it bring the total to 11 and must include the end.
    step(8);
    EXPECT_EQ(events.size(), 1u);
    step(2);
    EXPECT_EQ(events.back(), "complete kanren");
    EXPECT_FALSE(arm->getAnimation()->isPlaying());
    EXPECT_FLOAT_EQ(arm->getBone("1")->getAnimationPose().x, 30) << "the last pose stays";

    events.clear();
    ASSERT_TRUE(arm->getAnimation()->play("daiji"));  // 40 frames, looping
    // The start takes one event and the wrap after 40 frames the other. Another 40 updates bring
    // exactly one more loop event and no second start.
    step(41);
    EXPECT_EQ(events, (std::vector<std::string>{"start daiji", "loop daiji"}));
    step(40);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_TRUE(arm->getAnimation()->isPlaying());
    // Halfway through the first half the arm has turned 45 degrees back.
    arm->getAnimation()->play("daiji");
    // Ten of the 40 frames, which is half of the first 20.
    step(10);
    EXPECT_NEAR(arm->getBone("2")->getAnimationPose().rotation, -45, 0.01);
    EXPECT_FALSE(arm->getAnimation()->play("nothing"));
}

// The handlers change the armature from inside its own event, while the update that delivers the
// event is still running. Each case gets a fresh armature and lists the full sequence expected
// over 100 updates.
TEST_F(ArmatureTest, HandlersMayPlayStopOrRemoveTheArmature) {
    struct Case {
        const char* what;
        std::function<void(Armature*, MovementEventType, const std::string&)> handler;
        std::vector<std::string> expect;
    } cases[] = {
        {"play another on loop",
         [](Armature* a, MovementEventType t, const std::string&) {
             // The switch must end "daiji" for good: if it went on, a second loop would come at
             // about 80 updates, well within the 100.
             if (t == MovementEventType::LOOP_COMPLETE) a->getAnimation()->play("kanren");
         },
         {"start daiji", "loop daiji", "start kanren", "complete kanren"}},
        {"stop on start",
         [](Armature* a, MovementEventType t, const std::string&) {
             if (t == MovementEventType::START) a->getAnimation()->stop();
         },
         {"start daiji"}},
        {"remove on loop",
         [](Armature* a, MovementEventType t, const std::string&) {
             // Once off the scene the armature gets no more updates, so the second loop is not
             // reported.
             if (t == MovementEventType::LOOP_COMPLETE) a->removeFromParent();
         },
         {"start daiji", "loop daiji"}},
        {"drop the handler on start",
         [](Armature* a, MovementEventType t, const std::string&) {
             // The callback replaces itself while it is being run. The event was recorded before
             // this call, so "start daiji" is still expected, and nothing after it.
             if (t == MovementEventType::START) a->getAnimation()->setMovementEventCallback(nullptr);
         },
         {"start daiji"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Armature* a = Armature::create("hero");
        // The test's own reference keeps the armature alive when a handler removes it from the
        // scene, so the getParent() call further down is still valid. The release at the end of
        // the loop balances it.
        a->retain();
        scene->addChild(a);
        std::vector<std::string> got;
        auto handler = c.handler;
        // got is captured by reference, so the armature is taken off the scene and released before
        // got goes out of scope. The handler is captured by value.
        a->getAnimation()->setMovementEventCallback(
            [&got, handler](Armature* x, MovementEventType t, const std::string& m) {
                got.push_back(std::string(t == MovementEventType::START      ? "start "
                                          : t == MovementEventType::COMPLETE ? "complete "
                                                                             : "loop ") +
                              m);
                handler(x, t, m);
            });
        a->getAnimation()->play("daiji");
        // Long enough for two loops of "daiji", or for one loop followed by the whole of "kanren".
        step(100);
        EXPECT_EQ(got, c.expect);
        // The "remove on loop" case has already detached the armature.
        if (a->getParent()) a->removeFromParent();
        a->release();
    }
}

TEST_F(ArmatureTest, MemberHandlersGetTheArmatureAndMovement) {
    struct Listener : Ref {
        void onMovement(Armature* a, MovementEventType t, const std::string& m) {
            seen = a;
            last = m;
            ++count;
        }
        Armature* seen = nullptr;
        std::string last;
        int count = 0;
    };
    Listener* l = new Listener();
    // Registers an object and a member function instead of a std::function; the events must arrive
    // with the same arguments.
    arm->getAnimation()->setMovementEventCallFunc(l, ENGINE_MOVEMENT_EVENT(Listener::onMovement));
    arm->getAnimation()->play("kanren");
    // Two updates more than the 10 frames of "kanren", so both its start and its completion
    // arrive, which makes the count 2.
    step(12);
    EXPECT_EQ(l->seen, arm);
    EXPECT_EQ(l->last, "kanren");
    EXPECT_EQ(l->count, 2);
    // Unhooked before the release, so that arm has no handler pointing at the listener once the
    // test lets go of it.
    arm->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
    l->release();
}

}  // namespace
