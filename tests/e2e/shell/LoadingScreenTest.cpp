// The loading screen as a headless client shows it: the screenshot at the first frame and at 100 %,
// checked at known places, and the twenty tables loaded one per frame. expected/ holds the two frames
// as they were looked at (loading_start.png, loading_done.png); the run writes its own beside the
// test binary (screenshots/).

#include <gtest/gtest.h>

#include <cstdlib>

#include "ShellLaunch.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"

namespace {

struct Rgb {
    int r, g, b;
};

// The pixel at design point (x, y) (origin bottom left) of a 960 x 640 frame.
Rgb pixelAt(const engine::RawImage& img, int x, int y) {
    const int row = img.height - 1 - y;
    const size_t i = (static_cast<size_t>(row) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
}

::testing::AssertionResult near(const Rgb& got, const Rgb& want, int tolerance = 12) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

bool isBackground(const Rgb& p) { return static_cast<bool>(near(p, {38, 38, 50}, 2)); }

TEST(LoadingScreen, ShowsTheBarFillingUpAndReachesOneHundredPercentOnce) {
    shelllaunch::ShellLaunch game(GAME_PACKAGE_DIR);
    ASSERT_TRUE(game.ok());
    game.start();
    game.frame();
    ASSERT_NE(CLoadingScene::m_this, nullptr);
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), CLoadingScene::m_this);

    const std::string shots = SHELL_SCREENSHOT_DIR;
    ASSERT_TRUE(game.backend()->saveScreenshot(shots + "/loading_start.png"));
    engine::RawImage start;
    ASSERT_TRUE(game.backend()->readFrame(start));
    ASSERT_EQ(start.width, 960);
    ASSERT_EQ(start.height, 640);

    // The dark blue-grey background in the corners, away from every picture and label.
    for (auto p : {std::pair<int, int>{10, 630}, {950, 630}, {480, 600}, {10, 100}})
        EXPECT_TRUE(near(pixelAt(start, p.first, p.second), {38, 38, 50}, 2)) << p.first << "," << p.second;
    // The tip picture (400 x 80, centred 50 above the middle) covers its centre.
    EXPECT_FALSE(isBackground(pixelAt(start, 480 - 150, 370)));
    // The empty bar (600 x 30, centred 100 below the middle): the background picture's dark grey.
    const Rgb emptyBar = pixelAt(start, 480 - 250, 220);
    EXPECT_TRUE(near(emptyBar, {0x30, 0x30, 0x30}, 24));
    // Nothing between the tip and the bar.
    EXPECT_TRUE(isBackground(pixelAt(start, 480, 285)));

    const int frames = game.runUntilLoaded();
    ASSERT_GT(frames, 0);
    EXPECT_EQ(frames, 20);  // one table per frame
    game.frame();
    ASSERT_TRUE(game.backend()->saveScreenshot(shots + "/loading_done.png"));
    engine::RawImage done;
    ASSERT_TRUE(game.backend()->readFrame(done));
    // The full bar is the bar picture's green, left and right of the label.
    EXPECT_TRUE(near(pixelAt(done, 480 - 250, 220), {0x30, 0xc0, 0x30}, 24));
    EXPECT_TRUE(near(pixelAt(done, 480 + 250, 220), {0x30, 0xc0, 0x30}, 24));
    EXPECT_EQ(CLoadingScene::m_this->getProgressBar()->getLabel()->getString(), "100%");
    EXPECT_EQ(CLoadingScene::m_this->getVersionLabel()->getString(), "v1.0.0");

    for (int i = 0; i < 30; ++i) game.frame();
    EXPECT_EQ(game.serverListRequests(), 1);
    EXPECT_EQ(game.loginHandOffs(), 1);
    EXPECT_TRUE(CStringConfig::getHinstance()->has("lianjieshibai"));
    EXPECT_GT(CMonsterConfig::getHinstance()->size(), 0u);
}

}  // namespace
