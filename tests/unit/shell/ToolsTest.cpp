// Resource decoding, "ver.txt" fields, the string-table format check and the small helpers of CTools.

#include "ShellFixture.h"
#include "TextFormat.h"
#include "VersionFile.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/MessageBox.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "res/ResConfig.h"

namespace {
using shelltest::ShellTest;

TEST_F(ShellTest, MaskedFilesReadBackPlainAndVerTxtSurvivesTheSecondMasking) {
    // The new FileUtils from SetUp needs the hook set by hand, since no application is launched
    // here.
    engine::FileUtils::getInstance()->setDecodeHook(uncryptoFile);
    putPackage("config/a.xml", "<root a=\"1\"/>");
    putPackage("ver.txt", "1.0.2#5");
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile("config/a.xml"), "<root a=\"1\"/>");
    // The loader masks the plain file; its reader masks it once more.
    std::string raw = engine::FileUtils::getInstance()->getStringFromFile("ver.txt");
    // Shows that the hook ran on "ver.txt" too, although it is stored plain.
    EXPECT_NE(raw, "1.0.2#5");
    std::string ver;
    ASSERT_TRUE(readVersionFile("ver.txt", ver));
    EXPECT_EQ(ver, "1.0.2#5");
    EXPECT_FALSE(readVersionFile("missing.txt", ver));
}

// The version text ends at the first "#", the number starts after the last: "1.0#2#9" gives "1.0"
// and 9. Without a "#" the whole text serves as both, as with "12". A field that isn't a number
// gives 0, a trailing line break does no harm, and a minus sign is kept.
TEST(VersionFields, FirstAndLastFieldOfVerTxt) {
    struct Case {
        const char* text;
        const char* code;
        long downloaded;
    } cases[] = {
        {"1.0.2#5", "1.0.2", 5},   {"1.0.3#7", "1.0.3", 7}, {"1.0#2#9", "1.0", 9}, {"12", "12", 12},
        {"1.0.1#3\n", "1.0.1", 3}, {"1.0#x", "1.0", 0},     {"", "", 0},           {"1.0#-4", "1.0", -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(versionCodeOf(c.text), c.code) << c.text;
        EXPECT_EQ(downloadedVersionOf(c.text), c.downloaded) << c.text;
    }
}

// The string table texts used by the cases below.
class FormatTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Must be set before the table is loaded, because putPackage stores it masked.
        engine::FileUtils::getInstance()->setDecodeHook(uncryptoFile);
        // The first five texts are usable. The others each break one rule: wrong type, too many
        // conversions, "%n", a length modifier, a "*" width and a lone "%" at the end.
        putPackage("config/string.xml",
                   "<root>"
                   "<string key=\"one\" value=\"Result %d\"/>"
                   "<string key=\"two\" value=\"%d of %d done (100%%)\"/>"
                   "<string key=\"name\" value=\"Hello %s!\"/>"
                   "<string key=\"real\" value=\"x%.1f\"/>"
                   "<string key=\"plain\" value=\"No conversions\"/>"
                   "<string key=\"wrongType\" value=\"Name %s\"/>"
                   "<string key=\"extra\" value=\"%d %d %d\"/>"
                   "<string key=\"evil\" value=\"%n%s%s%s\"/>"
                   "<string key=\"long\" value=\"%ld\"/>"
                   "<string key=\"star\" value=\"%*d\"/>"
                   "<string key=\"tail\" value=\"50%\"/>"
                   "</root>");
        // dropShellSingletons doesn't touch this shared table, so every test loads it anew. The
        // file name has to be set before Loading.
        CStringConfig* table = CStringConfig::getHinstance();
        table->setLoadingFile("config/string.xml");
        table->Loading();
    }
};

// The second argument holds one letter for each expected conversion: "d" for an integer, "s" for a
// string, "f" for a floating-point value.
TEST_F(FormatTest, ATableTextIsAFormatOnlyWithExactlyTheExpectedConversions) {
    EXPECT_EQ(formatFromTable("one", "d", 3), "Result 3");
    // "%%" prints one percent sign and takes no argument, so two letters are enough.
    EXPECT_EQ(formatFromTable("two", "dd", 2, 5), "2 of 5 done (100%)");
    EXPECT_EQ(formatFromTable("name", "s", std::string("Ann")), "Hello Ann!");
    EXPECT_EQ(formatFromTable("name", "s", "%s%n"), "Hello %s%n!");  // an argument is never a format
    // 2.25 is exact in binary, so one decimal is a true tie; it goes to the even digit, giving 2.2
    // and not 2.3.
    EXPECT_EQ(formatFromTable("real", "f", 2.25), "x2.2");
    EXPECT_EQ(formatFromTable("plain", ""), "No conversions");
    // Texts that do not fit: the key is shown.
    EXPECT_EQ(formatFromTable("wrongType", "d", 1), "wrongType");
    // Three conversions for two arguments; the third would read one that was never passed.
    EXPECT_EQ(formatFromTable("extra", "dd", 1, 2), "extra");
    // "%n" would make the formatter write to memory through an argument.
    EXPECT_EQ(formatFromTable("evil", "s", "x"), "evil");
    // "%ld" expects a long, while the letter stands for a plain int.
    EXPECT_EQ(formatFromTable("long", "d", 1), "long");
    // "*" would take an extra integer argument for the width.
    EXPECT_EQ(formatFromTable("star", "d", 1), "star");
    EXPECT_EQ(formatFromTable("tail", ""), "tail");
    // A key missing from the table comes back as it is, with its own "%d" not interpreted.
    EXPECT_EQ(formatFromTable("absent%d", "d", 1), "absent%d");
    // Bad table text is a fault in the data, so it raises no assertion; wrong arguments in the
    // calling code do, as the next test shows.
    EXPECT_TRUE(asserts.empty());
}

TEST_F(FormatTest, ArgumentsThatDoNotMatchTheLettersAreAProgrammingError) {
    // The table texts fit their letters here, but the call doesn't: a string for "d", then no
    // argument at all, then a number for "s".
    EXPECT_EQ(formatFromTable("one", "d", "text"), "one");
    EXPECT_EQ(formatFromTable("one", "d"), "one");
    EXPECT_EQ(formatFromTable("name", "s", 7), "name");
    // One assertion line for each of the three calls, besides the key returned as the text.
    EXPECT_EQ(asserts.size(), 3u);
}

// The name is whatever follows the last "/", so a URL ending in "/" gives an empty one. Names that
// are empty, "." or "..", or that contain a backslash are refused. Backslashes don't split, so
// "x\..\y" arrives at the check whole.
TEST(Tools, FileNameByUrlAndSafeNames) {
    struct Case {
        const char* url;
        const char* name;
        bool safe;
    } cases[] = {
        {"http://a/b/pic.png", "pic.png", true},
        {"pic.png", "pic.png", true},
        {"http://a/b/", "", false},
        {"http://a/..", "..", false},
        {"http://a/.", ".", false},
        {"http://a/x\\..\\y", "x\\..\\y", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFileNameByUrl(c.url), c.name) << c.url;
        EXPECT_EQ(isSafeDownloadName(getFileNameByUrl(c.url)), c.safe) << c.url;
    }
}

TEST(Tools, FontStateCaseAndAngle) {
    // The font settings are static and outlive the test, so the size is saved here and put back
    // below.
    const float size = CTools::getFontSize();
    CTools::setFontSize(13.7f);
    // The fraction is cut off, not rounded: 13.7 becomes 13.
    EXPECT_EQ(CTools::getFontSize(), 13.f);
    CTools::setFontInfo(25, engine::Color3B(0, 255, 255), "x");
    EXPECT_EQ(CTools::getFontSize(), 25.f);
    EXPECT_EQ(CTools::getFontColor(), engine::Color3B(0, 255, 255));
    EXPECT_EQ(CTools::getFontName(), "x");
    // Restores the saved size; with an empty name the system font is reported as in use.
    CTools::setFontInfo(size, engine::Color3B(0, 0, 0), "");
    EXPECT_TRUE(CTools::isUsingSystemFont());

    std::string s = "AbC-1z";
    ToLower(s);
    // Changed in place; digits and the hyphen stay as they are.
    EXPECT_EQ(s, "abc-1z");
    ToUpper(s);
    EXPECT_EQ(s, "ABC-1Z");

    EXPECT_NEAR(CTools::getAngle({0, 0}, {1, 1}), 45.f, 1e-3);
    // Only the ratio of the differences counts: 1 / -1 gives -45, where the full direction would
    // be 135.
    EXPECT_NEAR(CTools::getAngle({0, 0}, {-1, 1}), -45.f, 1e-3);  // quadrant not resolved
    // No horizontal difference, so a plain division would have a zero divisor; the result must
    // still be 90.
    EXPECT_NEAR(CTools::getAngle({2, 2}, {2, 5}), 90.f, 1e-3);
}

TEST_F(ShellTest, ScreenSizeAndStorageComeFromTheHostOrAreEmpty) {
    // SetUp left the host registry empty, so each call has to fall back to its default.
    EXPECT_EQ(CTools::getScreenWidth(), 0);
    EXPECT_EQ(CTools::getScreenHeight(), 0);
    EXPECT_EQ(CTools::getWritePath(), "");
    host::HostMethods::instance().addStatic(
        host::kActivityClass, "getScreenWidth", "()I",
        [](const host::JObject*, const host::JArgs&) { return host::JValue{1280}; });
    EXPECT_EQ(CTools::getScreenWidth(), 1280);
    installStorageHost("");
    // The methods exist now, but "ExistSDCard" answers false.
    EXPECT_EQ(CTools::getWritePath(), "");
    host::HostMethods::instance().clear();
    installStorageHost(sdcard);
    // The host's path is returned unchanged, with no slash added.
    EXPECT_EQ(CTools::getWritePath(), sdcard);
    // "getSDCardPath" is not asked without external storage.
    host::HostMethods::instance().clearCalls();
    host::HostMethods::instance().clear();
    installStorageHost("");
    // The result doesn't matter here, only which host methods get called.
    CTools::getWritePath();
    EXPECT_TRUE(host::HostMethods::instance().callsOf("getSDCardPath").empty());
}

// Pictures for the animation and sprite cases: four frames P1..P4 and the fallback picture.
class PictureTest : public ShellTest {};

TEST_F(PictureTest, CreateSpriteFallsBackAndLogsTheMissingPicture) {
    FILE* log = std::tmpfile();
    // Sends the game log to a temporary file for the length of this test.
    setGameLogFileProvider([log] { return log; });
    addFrame("have.png", 10);
    addFrame("fallback.png", 20);
    // The last resort, shown when both the wanted picture and its fallback are missing, as in the
    // third row.
    addFrame("wufachakan.png", 30);
    auto* fc = engine::SpriteFrameCache::getInstance();
    struct Case {
        const char* name;
        const char* fallback;
        const char* shown;
        bool logged;
    } cases[] = {
        {"have.png", "fallback.png", "have.png", false},
        {"nothere.png", "fallback.png", "fallback.png", true},
        {"nothere.png", "nothere2.png", "wufachakan.png", true},
        {"", "fallback.png", "fallback.png", false},
    };
    for (const Case& c : cases) {
        // Two rows ask for the same missing name, so a line left from one would satisfy the other.
        console.clear();
        engine::Sprite* s = CTools::createSprite(c.name, c.fallback);
        ASSERT_NE(s, nullptr) << c.name;
        // Frames are compared by address: the sprite must show the very object held in the cache.
        EXPECT_EQ(s->getDisplayFrame(), fc->getSpriteFrameByName(c.shown)) << c.name;
        // An empty name goes straight to the fallback and logs nothing.
        EXPECT_EQ(consoleHas(std::string(c.name) + " not found"), c.logged) << c.name;
    }
    EXPECT_EQ(CTools::getSpriteFrame("have.png"), fc->getSpriteFrameByName("have.png"));
    // Unset before the file is closed, so that no later log line goes to a closed file.
    setGameLogFileProvider(nullptr);
    std::fclose(log);
}

TEST_F(PictureTest, GetAniPlaysFramesPrefix1To4ThenRunsTheCallbackOnceOrLoopsForEver) {
    for (int i = 1; i <= 4; ++i) addFrame("P" + std::to_string(i) + ".png", static_cast<unsigned char>(i));
    addFrame("wufachakan.png", 99);
    auto* fc = engine::SpriteFrameCache::getInstance();

    // 1 plays the frames once and then runs the callback; 0 loops without end.
    for (int repeat : {1, 0}) {
        // Each round needs its own scene, so the director is reset before runWithScene.
        engine::Director::getInstance()->reset();
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        engine::Sprite* sprite = CTools::createSprite("wufachakan.png");
        scene->addChild(sprite);
        stepFrames(1);
        int calls = 0;
        engine::CallFunc* cb = engine::CallFunc::create([&] { ++calls; });
        sprite->runAction(CTools::GetAni("P", 1, 4, 0.1f, cb, repeat));
        std::vector<engine::SpriteFrame*> seen;
        // 60 steps of 0.05 s make 3 s, while one pass takes 4 x 0.1 = 0.4 s. That is room for
        // about seven passes. A step is half a frame's time, so no picture is jumped over.
        for (int f = 0; f < 60; ++f) {
            stepFrames(1, 0.05f);
            engine::SpriteFrame* shown = sprite->getDisplayFrame();
            // Notes only changes, since each picture stays up for about two steps.
            if (seen.empty() || seen.back() != shown) seen.push_back(shown);
        }
        ASSERT_GE(seen.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen[i], fc->getSpriteFrameByName("P" + std::to_string(i + 1) + ".png")) << repeat;
        if (repeat == 1) {
            EXPECT_EQ(calls, 1);
        } else {
            EXPECT_EQ(calls, 0);
            // Two passes give 8 entries, so a ninth means that a third pass has begun.
            EXPECT_GT(seen.size(), 8u);  // still turning after several passes
        }
    }
    EXPECT_TRUE(engine::getMessageBoxes().empty());
}

TEST_F(PictureTest, AMissingSheetFrameIsReportedAndLeftOut) {
    // Message boxes are collected for the whole process, so earlier ones are cleared to make the
    // count exact.
    engine::clearMessageBoxes();
    // "Q2.png" is left out on purpose. Neither sheet file exists in the package, so the other two
    // frames come from the cache.
    addFrame("Q1.png", 1);
    addFrame("Q3.png", 3);
    engine::ActionInterval* a =
        CTools::GetAniFromPlist("none.plist", "none.pvr.ccz", "Q", 1, 3, 0.1f, nullptr, 1);
    // One missing frame doesn't cost the whole animation.
    EXPECT_NE(a, nullptr);
    // Fatal on a wrong count, because element 0 is read next.
    ASSERT_EQ(engine::getMessageBoxes().size(), 1u);
    EXPECT_EQ(engine::getMessageBoxes()[0].text, "Q2.png");
    EXPECT_EQ(engine::getMessageBoxes()[0].title, "LoadError");
    engine::clearMessageBoxes();
}

}  // namespace
