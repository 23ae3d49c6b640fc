// The opening story: its timed end after the scroll and the hold, and the move-end callback running
// once whether the player skips, skips twice or skips after the timed end.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "engine/actions/InstantActions.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/ScrollView.h"
#include "uicontroll/GUIButton.h"
#include "view/story/StoryPlayer.h"

namespace {

// The stories play on the scene that is running once loading has finished, and the callback counts
// into a member so that the tests can read it at any time.
class StoryPlayerTest : public testsupport::ScreenTest {
protected:
    // A story on the running scene whose callback counts its calls.
    CStoryPlayer* play() {
        // If loading fails there is no scene to play on, so null is returned and the caller's
        // assertion ends the test.
        if (!finishLoading()) return nullptr;
        CStoryPlayer* story = CStoryPlayer::create();
        story->setMoveEndCallback(engine::CallFuncN::create([this](engine::Node*) { ++calls; }));
        engine::Director::getInstance()->getRunningScene()->addChild(story, 50);
        client().step(1);
        return story;
    }
    int calls = 0;
};

// The text scrolls 20 points a second and then stands for 3 s. A text 400 points high would need
// 20 s and 3 s, so 23 s in all.
TEST_F(StoryPlayerTest, TheWholeTextScrollsInAndTheCallbackComesThreeSecondsLater) {
    CStoryPlayer* story = play();
    ASSERT_NE(story, nullptr);
    const float height = story->getTextLabel()->getContentSize().height;
    ASSERT_GT(height, 0);
    EXPECT_FLOAT_EQ(story->getPlaySeconds(), height / 20 + 3);
    // The offset starts at minus the height and rises to 0. One frame moves it by a third of a
    // point, which the tolerance of 1 allows for.
    EXPECT_NEAR(story->getScrollView()->getContentOffset().y, -height, 1.f);  // one frame of scrolling done
    EXPECT_NE(story->getTextLabel()->getString().find("Your story begins now."), std::string::npos);

    // At 60 frames a second the example of 400 points takes 1200 frames. The 10 added below make
    // sure that the scroll is over.
    const long scrollFrames = static_cast<long>(height / 20 * 60);
    client().step(scrollFrames + 10);
    EXPECT_NEAR(story->getScrollView()->getContentOffset().y, 0, 0.5);
    EXPECT_EQ(calls, 0);
    // About 160 of the 180 frames of the hold have passed after this step, so the callback is
    // still due. The next 40 frames take it past the end.
    client().step(3 * 60 - 30);
    EXPECT_EQ(calls, 0);
    client().step(40);
    EXPECT_EQ(calls, 1);
    client().step(600);
    EXPECT_EQ(calls, 1);
}

// The timed end and the skip button lead to the same callback, and whichever comes first must shut
// out the other.
TEST_F(StoryPlayerTest, TheCallbackRunsOnceHoweverTheStoryEnds) {
    struct Case {
        const char* what;
        long framesBeforeSkip;
        int skips;
    };
    for (const Case& c : std::vector<Case>{
             {"one skip", 30, 1}, {"two skips", 30, 2}, {"a skip after the timed end", -1, 1}}) {
        SCOPED_TRACE(c.what);
        // The counter belongs to the fixture and would carry over from the case before.
        calls = 0;
        CStoryPlayer* story = play();
        ASSERT_NE(story, nullptr);
        // A negative value stands for waiting until half a second after the timed end.
        client().step(c.framesBeforeSkip >= 0 ? c.framesBeforeSkip
                                              : static_cast<long>(story->getPlaySeconds() * 60) + 30);
        // The handler is called directly, as the button would call it, and the count is checked
        // without another frame.
        for (int i = 0; i < c.skips; ++i) story->onEndBtn(story->getSkipButton());
        EXPECT_EQ(calls, 1);
        // Runs for longer than the whole story, so a timer left running by the skip would show as
        // a second call.
        client().step(static_cast<long>(story->getPlaySeconds() * 60) + 60);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(story->hasEnded());
        story->removeFromParent();
        client().step(1);
    }
}

}  // namespace
