// Views of a scene and the back key.

#include "ShellFixture.h"
#include "engine/actions/IntervalActions.h"
#include "engine/input/KeypadDispatcher.h"
#include "view/SceneBase.h"

namespace {
using shelltest::ShellTest;

// Adds nothing of its own, so the tests exercise the behaviour of the base class alone.
class TestScene : public CSceneBase {};

engine::Node* makeView(int tag) {
    engine::Node* n = engine::Node::create();
    n->setTag(tag);
    return n;
}

TEST_F(ShellTest, SwitchToViewCases) {
    auto* scene = new TestScene;
    engine::Director::getInstance()->runWithScene(scene);
    stepFrames(1);
    engine::Node* a = makeView(1);
    engine::Node* b = makeView(2);
    engine::Node* other = engine::Node::create();
    scene->addChild(other);

    // The steps run in order on the same scene, and each starts from the state the previous one
    // left; they cannot be reordered or run singly. `what` names the step in a failure message.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    // Set in one lambda and read in another, so it has to live outside both.
    int aActionsBefore = 0;
    std::vector<Step> steps = {
        {"first view", [&] { scene->switchToView(a); },
         [&] {
             EXPECT_EQ(scene->getCurrentView(), a);
             EXPECT_EQ(a->getParent(), scene);
         }},
        {"same view again changes nothing",
         [&] {
             // The running action serves as a probe: removing the view with cleanup would stop it,
             // so an unchanged count shows that the view was not taken out and added again.
             a->runAction(engine::RotateBy::create(10.f, 90.f));
             aActionsBefore = static_cast<int>(a->numberOfRunningActions());
             scene->switchToView(a);
         },
         [&] {
             EXPECT_EQ(scene->getCurrentView(), a);
             EXPECT_EQ(a->numberOfRunningActions(), static_cast<size_t>(aActionsBefore));
         }},
        {"a view inside another node is moved",
         [&] {
             a->retain();  // kept by its owner, as views are
             other->addChild(b);
             // This action must survive the change of parent, while the one started earlier on `a`
             // must be gone because `a` is removed with cleanup.
             b->runAction(engine::RotateBy::create(10.f, 90.f));
             scene->switchToView(b);
         },
         [&] {
             EXPECT_EQ(scene->getCurrentView(), b);
             EXPECT_EQ(b->getParent(), scene);
             EXPECT_EQ(other->getChildrenCount(), 0u);
             EXPECT_EQ(b->numberOfRunningActions(), 1u);  // not cleaned up by the move
             EXPECT_EQ(a->getParent(), nullptr);          // the old view is removed with cleanup
             EXPECT_EQ(a->numberOfRunningActions(), 0u);
         }},
        {"a null view is reported", [&] { scene->switchToView(nullptr); },
         [&] {
             EXPECT_EQ(scene->getCurrentView(), b);
             // A null view produces two messages, the place and then the failed condition. The
             // count also shows that the steps before reported nothing.
             ASSERT_EQ(asserts.size(), 2u);
             EXPECT_EQ(asserts[0], "Classes/view/SceneBase function:switchToView line:26");
             EXPECT_EQ(asserts[1], "Assert failed: view==NULL");
         }},
        {"runWithView keeps the previous view",
         [&] {
             // Empties the list so that the count in the check covers this step alone.
             asserts.clear();
             // Unlike switchToView, this leaves the old view attached: `b` stays a child of the
             // scene while `a` becomes the current one. The null call after it is reported and
             // changes nothing.
             scene->runWithView(a);
             scene->runWithView(nullptr);
         },
         [&] {
             EXPECT_EQ(scene->getCurrentView(), a);
             EXPECT_EQ(b->getParent(), scene);
             EXPECT_EQ(a->getParent(), scene);
             ASSERT_EQ(asserts.size(), 2u);
             EXPECT_EQ(asserts[0], "Classes/view/SceneBase function:runWithView line:18");
         }},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        s.check();
    }
    // Balances the retain made in the step that moved `b`.
    a->release();
}

TEST_F(ShellTest, BackKeyClosesTheWebViewFirstThenShowsTheExitPrompt) {
    bool webOpen = true;
    int closes = 0, prompts = 0;
    CSceneBase::BackKeyHooks hooks;
    hooks.isWebViewOpen = [&] { return webOpen; };
    // Closing clears the flag that isWebViewOpen reads, so the second key press finds no web view
    // and takes the other branch.
    hooks.closeWebView = [&] {
        ++closes;
        webOpen = false;
    };
    hooks.showExitPrompt = [&] { ++prompts; };
    CSceneBase::setBackKeyHooks(hooks);

    auto* scene = new TestScene;
    engine::Director* d = engine::Director::getInstance();
    d->runWithScene(scene);
    // Gives up the reference from `new`; the scene now lives only as long as the director holds
    // it.
    scene->release();
    stepFrames(1);
    EXPECT_TRUE(d->getKeypadDispatcher()->isRegistered(scene));
    d->injectBackKey();
    stepFrames(1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(prompts, 0);
    d->injectBackKey();
    stepFrames(1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(prompts, 1);

    // Only the visible scene hears the key.
    auto* next = new TestScene;
    // The first scene stays on the director's stack below this one, so its pointer can still be
    // used for the checks. It must lose its key registration while covered, or one press would
    // raise the prompt twice.
    d->pushScene(next);
    next->release();
    stepFrames(1);
    EXPECT_FALSE(d->getKeypadDispatcher()->isRegistered(scene));
    EXPECT_TRUE(d->getKeypadDispatcher()->isRegistered(next));
    d->injectBackKey();
    stepFrames(1);
    EXPECT_EQ(prompts, 2);
    // Afterwards `next` must not be touched, because the director held its last reference.
    d->popScene();
    stepFrames(1);
    EXPECT_TRUE(d->getKeypadDispatcher()->isRegistered(scene));
}

}  // namespace
