// The settings view, the exit prompt, the web view, the notice ticker on the home view and the file
// download behind it, on the hub fixture (pictures from an HTTP server on loopback).

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "HubFixture.h"
#include "UpdateSupport.h"
#include "data/LocalSettings.h"
#include "deployment/Deployment.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/ControlSlider.h"
#include "platform/GameSdk.h"
#include "update/FileDownload.h"
#include "view/login/LoginScene.h"
#include "view/main/SystemNotice.h"
#include "view/settings/ExitShow.h"
#include "view/settings/Setting.h"
#include "view/settings/WebView.h"

namespace updatetest {
namespace {

// A plain PNG: a picture of the package with the resource mask taken off.
std::string plainPicture() {
    std::string bytes = readFile(std::string(GAME_PACKAGE_DIR) + "/ui/loading/npc.png");
    // XOR with the same mask undoes itself, so one pass turns the stored bytes into the plain
    // file. The cast to unsigned char keeps a high byte from being sign-extended first.
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ deployment::kResourceMask);
    return bytes;
}

// Runs the settings tests on the hub client with a local picture server. The route handlers run on
// the server's threads beside the test body, so they take mutex before touching served and
// released. Through wake a test can hold back the answer for slow.png until it wants it.
class SettingsTest : public hubtest::HubTest {
protected:
    void SetUp() override {
        CSetting::resetRemembered();
        hubtest::HubTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this check keeps
        // the rest from running on a client that did not start.
        if (HasFatalFailure()) return;
        picture = plainPicture();
        // With an empty source picture the later comparisons of downloaded bytes would prove
        // nothing.
        ASSERT_GT(picture.size(), 8u);
        // The name in the path picks the behaviour: missing answers 404, slow waits, and any other
        // word gets the picture. For /pic/one.png the match is "one". The count goes up before the
        // branches, so a request that ends in 404 is counted too.
        http.server().Get(R"(/pic/(\w+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex);
            ++served[req.matches[1]];
            if (req.matches[1] == "missing") {
                res.status = 404;
                return;
            }
            // The wait gives up mutex while it sleeps, so other pictures are still served
            // meanwhile. The predicate also covers released having been set before the wait began.
            if (req.matches[1] == "slow")
                wake.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
            res.set_content(picture, "image/png");
        });
        ASSERT_TRUE(http.start());
    }
    // A handler may still be waiting on wake. Setting released and notifying before the base
    // teardown lets it finish at once instead of after its five seconds.
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        wake.notify_all();
        hubtest::HubTest::TearDown();
    }

    void openSettings() {
        openHub();
        CMainScene::getHinstance()->switchToView(kSettingView);
        client().step(2);
        // Checked here so that the tests can go on to use CSetting::m_this directly.
        ASSERT_TRUE(CSetting::m_this != nullptr && CSetting::m_this->isEntered());
    }

    // Each pair is an image address and a content address, added to one message in the given
    // order.
    void deliverNotices(const std::vector<std::pair<std::string, std::string>>& notices) {
        net_protocol::G2CNotice msg;
        for (const auto& [image, content] : notices) {
            net_protocol::G2CNotice::Notice* n = msg.add_notice();
            n->set_image_url(image);
            n->set_content_url(content);
        }
        deliver(kMsgG2CNotice, msg);
    }
    // Waits until the ticker is visible with exactly that many pictures. The downloads take real
    // time, so the wait is bounded by 15 seconds as well as by a frame count.
    bool waitTicker(std::size_t pictures) {
        return client().waitFor(
            [&] {
                CSystemNotice* n = CSystemNotice::m_this;
                return n != nullptr && n->isVisible() && n->getSprites().size() == pictures;
            },
            100000, std::chrono::seconds(15));
    }

    TestHttp http;
    std::string picture;
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::map<std::string, int> served;
};

struct SoundCase {
    const char* name;
    bool music;
};

// Muting has to change the shown slider, the closed flag and the engine volume while the stored
// value stays at 70, because unmuting takes the slider position from there. Both channels go
// through the same steps and leave the loop unmuted at 70, which the restart checks below build
// on.
TEST_F(SettingsTest, MutingRemembersTheValueShowsZeroAndUnmutingRestoresIt) {
    openSettings();
    CSetting* view = CSetting::m_this;
    for (SoundCase c : {SoundCase{"music", true}, SoundCase{"effects", false}}) {
        SCOPED_TRACE(c.name);
        engine::ControlSlider* slider = c.music ? view->getMusicSlider() : view->getEffectSlider();
        GUICheckBox* box = c.music ? view->getMusicBox() : view->getEffectBox();
        auto stored = [&] { return c.music ? settings::getMusicValue() : settings::getEffectValue(); };
        auto closed = [&] { return c.music ? settings::isMusicClosed() : settings::isEffectClosed(); };
        auto volume = [&] {
            engine::AudioEngine* audio = engine::AudioEngine::getInstance();
            return c.music ? audio->getBackgroundMusicVolume() : audio->getEffectsVolume();
        };
        // The slider counts in hundredths of the engine's volume, so 70 becomes 0.7.
        slider->setValue(70);
        EXPECT_EQ(stored(), 70);
        EXPECT_NEAR(volume(), 0.7f, 1e-4);

        ASSERT_TRUE(client().tap(box->getBox()));
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(slider->getValue(), 0.f);
        EXPECT_FALSE(slider->isEnabled());
        EXPECT_EQ(stored(), 70) << "the value stays what it was";
        EXPECT_TRUE(closed());
        EXPECT_EQ(volume(), 0.f);

        // Moved while muted (by code: the slider takes no touch then): the stored value does not change.
        slider->setValue(30);
        EXPECT_EQ(stored(), 70);
        // Back to the muted position, so the 70 expected after unmuting can come only from the
        // stored value.
        slider->setValue(0);

        ASSERT_TRUE(client().tap(box->getBox()));
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(slider->getValue(), 70.f);
        EXPECT_TRUE(slider->isEnabled());
        EXPECT_FALSE(closed());
        EXPECT_EQ(stored(), 70);
    }
    // Kept across a restart: the store reads its file again.
    ASSERT_TRUE(client().tap(view->getMusicBox()->getBox()));
    // Only the music is muted now, and both stored values are 70. Dropping the instance makes the
    // next settings call build a new one, so the checks show that the values reached the file and
    // were not just held in memory.
    engine::UserDefault::destroyInstance();
    EXPECT_TRUE(settings::isMusicClosed());
    EXPECT_EQ(settings::getMusicValue(), 70);
    EXPECT_EQ(settings::getEffectValue(), 70);
    EXPECT_FALSE(settings::isEffectClosed());
    // Shown again as stored.
    CMainScene::getHinstance()->switchToView(kHomeView);
    client().step(1);
    CMainScene::getHinstance()->switchToView(kSettingView);
    client().step(1);
    // The muted music slider shows 0 although 70 is stored; the effects slider, not muted, shows
    // its 70.
    EXPECT_EQ(view->getMusicSlider()->getValue(), 0.f);
    EXPECT_TRUE(view->getMusicBox()->isChecked());
    EXPECT_EQ(view->getEffectSlider()->getValue(), 70.f);
}

// The back key works as a toggle here: show, hide, show. Cancel then hides the prompt with the
// game still running, and one more back brings it up for OK.
TEST_F(SettingsTest, TheBackKeyShowsThenHidesTheExitPromptAndOkEndsTheGame) {
    openHub();
    client().back();
    client().step(1);
    ASSERT_NE(CExitShow::m_this, nullptr);
    EXPECT_TRUE(CExitShow::m_this->isShown());
    EXPECT_NE(client().findLabel(text("quedingtuichu")), nullptr);
    client().back();
    client().step(1);
    EXPECT_FALSE(CExitShow::m_this->isShown());
    client().back();
    client().step(1);
    EXPECT_TRUE(CExitShow::m_this->isShown());
    ASSERT_TRUE(client().tap(CExitShow::m_this->getBox()->getCancelBtn()));
    EXPECT_FALSE(CExitShow::m_this->isShown());
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    client().back();
    client().step(1);
    ASSERT_TRUE(client().tap(CExitShow::m_this->getBox()->getOkButton()));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(SettingsTest, TheWebViewOpensOnlyWebPagesAndTheBackKeyClosesIt) {
    openHub();
    CWebView* web = CWebView::getHinstance();
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "intent://x", "HTTP//x", "http://a\nb", ""}) {
        EXPECT_FALSE(web->showWebView(url)) << url;
        EXPECT_FALSE(web->isWebViewVisible());
        EXPECT_FALSE(client().host().webView().visible) << url;
    }
    ASSERT_TRUE(web->showWebView("https://example.org/news"));
    EXPECT_TRUE(web->isWebViewVisible());
    const host::desktop::WebViewState state = client().host().webView();
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.url, "https://example.org/news");
    // This works out to x = 160 and y = 110, the corner of a 640 x 420 area centred on 960 x 640.
    // The page itself is 70 narrower and 50 lower than that area.
    EXPECT_EQ(state.x, (960 - 640) / 2);
    EXPECT_EQ(state.y, (640 - 420) / 2);
    EXPECT_EQ(state.width, 570);
    EXPECT_EQ(state.height, 370);
    client().back();
    client().step(1);
    EXPECT_FALSE(web->isWebViewVisible());
    EXPECT_FALSE(client().host().webView().visible);
    // The prompt may not have been created yet in this test, so a null pointer counts as hidden.
    EXPECT_TRUE(CExitShow::m_this == nullptr || !CExitShow::m_this->isShown())
        << "the back key closed the page only";
}

// Stands in for the tutorial's touch gate: a delegate the settings do not own.
struct OtherDelegate : engine::TouchDelegate {};

// The gate is registered beside the settings' own delegates, so a switch that simply emptied the
// dispatcher would fail this test.
TEST_F(SettingsTest, AnAccountSwitchReturnsToLoginAndRemovesOnlyTheSettingsOwnTouchDelegates) {
    openSettings();
    OtherDelegate gate;
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    touches->addTargetedDelegate(&gate, -500, true);
    client().step(1);
    ASSERT_TRUE(touches->isRegistered(&gate));
    ASSERT_TRUE(client().tap(CSetting::m_this->getUserCenterButton()));
    // The desktop host's user centre reports a switch; half a second later the game is back at login.
    ASSERT_TRUE(client().waitFor(
        [] {
            // The second operand keeps a null running scene and a null login scene from counting
            // as a match.
            return engine::Director::getInstance()->getRunningScene() == CLoginScene::m_this &&
                   CLoginScene::m_this;
        },
        200));
    EXPECT_TRUE(touches->isRegistered(&gate)) << "the tutorial's gate stays";
    EXPECT_TRUE(client().logContains("switch account: back to login"));
    // The gate lives on this function's stack, so it has to leave the dispatcher before the test
    // returns; teardown would otherwise meet a dangling pointer.
    touches->removeDelegate(&gate);
    client().step(1);
}

TEST_F(SettingsTest, NoticePicturesAreDownloadedIntoTheirOwnCacheUnderHashedNamesAndShown) {
    openHub();
    // The three notices are a good picture, one that answers 404, and a good picture whose content
    // address is a single character. The ticker must end with the first and the third, in that
    // order.
    deliverNotices({{http.url("pic/one.png"), "https://example.org/one"},
                    {http.url("pic/missing.png"), "https://example.org/missing"},
                    {http.url("pic/two.png"), "x"}});
    ASSERT_TRUE(waitTicker(2)) << "the failed picture is skipped, the others shown";
    CSystemNotice* notice = CSystemNotice::m_this;
    const std::string cache = client().writableFolder() + CSystemNotice::kCacheFolderName + "/";
    EXPECT_EQ(notice->getCacheFolder(), cache);
    for (const auto& ready : notice->getReadyList()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(ready.imagePath.rfind(cache, 0), 0u) << ready.imagePath;
        EXPECT_EQ(ready.imagePath.size(), cache.size() + 16 + 4) << "a hash and the extension";
        // Stored masked like every resource: the file loader reads it back plain.
        EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(ready.imagePath), picture);
        EXPECT_FALSE(exists(ready.imagePath + ".part"));
    }
    // Touching the picture in the window opens its page; a content URL under 4 characters opens nothing.
    ASSERT_TRUE(client().tap(notice->getSprites().front()));
    EXPECT_TRUE(client().logContains("URL:https://example.org/one"));
    EXPECT_EQ(client().host().webView().url, "https://example.org/one");
    // The page is closed first, so the visibility check below speaks only for the touch on the
    // second picture.
    CWebView::getHinstance()->removeWebView(nullptr);
    // Called directly because the second picture is not the one in the window, where a tap would
    // land.
    notice->_onImageTouched(notice->getSprites().back());
    EXPECT_FALSE(CWebView::m_this->isWebViewVisible());

    // The pictures move up one at a time: after the show time and the move the order turns.
    TouchableSprite* first = notice->getSprites().front();
    // Show time plus one second for the move, at 60 frames a second, with 5 frames to spare: a
    // show time of 3 would give 245 frames. With two pictures, one turn puts the first at the
    // back.
    client().step(static_cast<long>((notice->getShowTime() + 1.0f) * 60) + 5);
    EXPECT_EQ(notice->getSprites().back(), first);

    // A second list replaces the first; cached pictures are used again without a download.
    const int before = served["one"];
    deliverNotices({{http.url("pic/one.png"), "https://example.org/again"}});
    ASSERT_TRUE(waitTicker(1));
    EXPECT_EQ(notice->getReadyList().front().contentUrl, "https://example.org/again");
    EXPECT_EQ(served["one"], before);
    EXPECT_TRUE(client().logContains("use cache image"));
    // Addresses cannot name a path: only the hash does.
    EXPECT_EQ(notice->cachePathFor("http://h/../../UserSettings.json").rfind(cache, 0), 0u);
    // The search begins after the folder prefix, so it finds a slash only in the file name part.
    EXPECT_EQ(notice->cachePathFor("http://h/a/").find("/", cache.size()), std::string::npos);
}

TEST_F(SettingsTest, ANewNoticeListDropsTheResultsStillComingForTheOldOne) {
    openHub();
    deliverNotices({{http.url("pic/slow.png"), "https://example.org/old"}});
    // The server is still holding back the slow picture when the second list arrives, so the first
    // list has a result outstanding while the generation moves on by one.
    const unsigned first = CSystemNotice::m_this->getGeneration();
    deliverNotices({{http.url("pic/two.png"), "https://example.org/new"}});
    EXPECT_EQ(CSystemNotice::m_this->getGeneration(), first + 1);
    ASSERT_TRUE(waitTicker(1));
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    wake.notify_all();
    // The old picture arrives after all: nothing changes.
    client().waitFor([&] { return false; }, 60, std::chrono::milliseconds(500));
    // The predicate above is never true, so the wait runs to its limit and leaves the late answer
    // time to arrive. A single entry, still the new one, shows that it was dropped.
    ASSERT_EQ(CSystemNotice::m_this->getReadyList().size(), 1u);
    EXPECT_EQ(CSystemNotice::m_this->getReadyList().front().contentUrl, "https://example.org/new");
}

// The file download on its own: one report through the main-thread queue, whatever happens.
struct Outcome : engine::Ref {
    int finished = 0, failed = 0;
    // When set, the callback gives up the owner's reference while the download is still reporting,
    // so the download has to stay alive through the call without its owner's help.
    bool releaseInCallback = false;
    CFileDownload* held = nullptr;
    void onFinished(engine::Node*) {
        ++finished;
        letGo();
    }
    void onError(engine::Node*) {
        ++failed;
        letGo();
    }
    // Clearing held after the release keeps a second report from releasing the same object twice;
    // the counters would still show that report.
    void letGo() {
        if (releaseInCallback && held != nullptr) {
            held->release();  // the last reference its owner had
            held = nullptr;
        }
    }
};

TEST_F(SettingsTest, AFileDownloadReportsOnceAndOnlyACompleteFileAppears) {
    http.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        // Nothing sets released during this test, so the answer comes after the full five seconds
        // unless teardown lets the handler go earlier.
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
        res.set_content("late", "text/plain");
    });
    const std::string folder = client().writableFolder() + "dl/";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* what;
        std::string url, path;
        // True expects one finished report and the file in place; false expects one error report
        // and no file.
        bool ok;
        // Handed to setTimeout. The stall case uses 1, so that the download gives up before the
        // handler answers.
        long timeout;
    };
    const Case cases[] = {
        {"a picture", http.url("pic/one.png"), folder + "one.png", true, 60},
        {"404", http.url("pic/missing.png"), folder + "missing.png", false, 60},
        {"the file cannot be created", http.url("pic/one.png"), folder + "no/such/folder/x.png", false, 60},
        {"not a web address", "file:///etc/hostname", folder + "file.png", false, 60},
        {"a server that never answers (time-out)", http.url("stall"), folder + "stall.png", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome* outcome = new Outcome();
        outcome->releaseInCallback = true;
        CFileDownload* download = CFileDownload::create();
        // This is the reference that letGo() drops from inside the callback, so the loop must not
        // touch download after the wait.
        download->retain();
        outcome->held = download;
        download->setFinishedCallback(
            engine::CallFuncN::create(outcome, ENGINE_CALLFUNC_N(Outcome::onFinished)));
        download->setErrorCallback(engine::CallFuncN::create(outcome, ENGINE_CALLFUNC_N(Outcome::onError)));
        download->setTimeout(c.timeout);
        download->download(c.url, c.path, true);
        ASSERT_TRUE(client().waitFor([&] { return outcome->finished + outcome->failed > 0; }, 100000,
                                     std::chrono::seconds(15)));
        // A few more frames give a second report the chance to arrive; the exact counts below
        // would then fail.
        client().step(3);
        EXPECT_EQ(outcome->finished, c.ok ? 1 : 0);
        EXPECT_EQ(outcome->failed, c.ok ? 0 : 1);
        EXPECT_EQ(exists(c.path), c.ok);
        EXPECT_FALSE(exists(c.path + ".part"));
        outcome->release();
    }
}

}  // namespace
}  // namespace updatetest
