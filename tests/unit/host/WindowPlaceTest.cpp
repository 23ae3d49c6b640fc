// The window's place and size kept in the settings store across runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "host/desktop/Options.h"
#include "host/desktop/WindowPlace.h"

using host::desktop::loadWindowPlace;
using host::desktop::saveWindowPlace;
using host::desktop::WindowPlace;

namespace {

// The store and the writable path are process-wide singletons, so each test redirects them to a
// private temporary folder and puts the path back afterwards.
class WindowPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/window_place_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = std::string(tmpl) + "/";
        // Read before the path is replaced, since TearDown needs it to restore the setting for
        // other tests in the process.
        saved = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(folder);
        // An instance left by an earlier test would still hold that test's values; dropping it
        // makes the next getInstance start from the new folder.
        engine::UserDefault::destroyInstance();
    }
    void TearDown() override {
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(saved);
        std::string cmd = "rm -rf '" + folder + "'";
        (void)std::system(cmd.c_str());
    }
    // As the next run sees the store: read again from the file.
    engine::UserDefault& reopened() {
        // References obtained before this call must not be used afterwards, because the instance
        // behind them is gone.
        engine::UserDefault::destroyInstance();
        return *engine::UserDefault::getInstance();
    }
    std::string folder, saved;
};

TEST_F(WindowPlaceTest, ThePlaceComesBackInTheNextRun) {
    // A store that was never written gives no place at all, not one filled with zeros.
    EXPECT_FALSE(loadWindowPlace(*engine::UserDefault::getInstance()).has_value());
    WindowPlace place;
    place.x = 120;
    // A negative coordinate is legal, as a window may lie partly or wholly above or left of the
    // main screen's origin, and its sign must survive the file.
    place.y = -30;
    place.width = 1280;
    place.height = 720;
    saveWindowPlace(*engine::UserDefault::getInstance(), place);
    // Reading through a new instance proves that saving reached the file and not just memory.
    std::optional<WindowPlace> back = loadWindowPlace(reopened());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->x, 120);
    EXPECT_EQ(back->y, -30);
    EXPECT_EQ(back->width, 1280);
    EXPECT_EQ(back->height, 720);
}

TEST_F(WindowPlaceTest, APlaceNoWindowCanHaveReadsAsNone) {
    // Each row spoils one value and keeps the others usable, so a failure points at one limit.
    struct Case {
        const char* what;
        int x, y, width, height;
    } cases[] = {
        {"no width", 0, 0, 0, 640},
        {"too small", 0, 0, 63, 640},
        {"too high", 0, 0, 960, 16385},
        {"far off the desktop", 200000, 0, 960, 640},
    };
    for (const Case& c : cases) {
        engine::UserDefault& store = reopened();
        // The keys are written directly, bypassing saveWindowPlace, so they must stay the same as
        // the names loadWindowPlace reads.
        store.setIntegerForKey("desktopWindowX", c.x);
        store.setIntegerForKey("desktopWindowY", c.y);
        store.setIntegerForKey("desktopWindowWidth", c.width);
        store.setIntegerForKey("desktopWindowHeight", c.height);
        // The reopen below drops this instance, so the values have to be in the file first.
        store.flush();
        EXPECT_FALSE(loadWindowPlace(reopened()).has_value()) << c.what;
    }
    // One key missing: none either.
    reopened().removeKey("desktopWindowX");
    engine::UserDefault& store = reopened();
    store.setIntegerForKey("desktopWindowWidth", 800);
    EXPECT_FALSE(loadWindowPlace(store).has_value());
}

TEST(WindowSizeOption, AnExplicitSizeIsMarkedAsGiven) {
    auto plain = host::desktop::parseClientOptions(std::vector<std::string>{});
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_FALSE(plain.options.sizeGiven);
    auto sized = host::desktop::parseClientOptions(std::vector<std::string>{"--size", "800x600"});
    ASSERT_TRUE(sized.ok) << sized.error;
    // The flag is needed because the width alone cannot tell a default from a user who asked for
    // that very size.
    EXPECT_TRUE(sized.options.sizeGiven);
    EXPECT_EQ(sized.options.host.screenWidth, 800);
}

}  // namespace
