// The harness and the client together: a real headless client, with a probe scene of our own so the
// checks do not depend on what the game shows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameApp.h"
#include "Harness.h"
#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/text/LabelTTF.h"
#include "engine/text/TextFieldTTF.h"
#include "engine/input/Touch.h"
#include "engine/platform/UserDefault.h"
#include "host/bridge/HostMethods.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Claims touches inside any of its children and records which child and the back key.
class ProbeLayer : public engine::Layer {
public:
    // Sets up one-touch-at-a-time delivery and the back key, both of which the overrides below
    // rely on. The result is autoreleased, so the caller has to hand it to a parent, as
    // showProbe() does.
    static ProbeLayer* create() {
        auto* p = new ProbeLayer();
        p->init();
        p->autorelease();
        p->setTouchMode(engine::TouchMode::OneByOne);
        p->setTouchPriority(-100000);
        p->setTouchEnabled(true);
        p->setKeypadEnabled(true);
        return p;
    }
    // Takes the first visible child, in child order, whose box holds the touch. The point is
    // converted to this layer's space because a child's bounding box is expressed in its parent's
    // space. A touch outside every child is not claimed and leaves no record.
    bool touchBegan(engine::Touch* t) override {
        for (engine::Node* c : getChildren())
            if (c->isVisible() && c->boundingBox().containsPoint(convertTouchToNodeSpace(t))) {
                began = c;
                return true;
            }
        return false;
    }
    // Counts a tap only when the touch also ends inside the child it began on. `began` is reset
    // either way, so a drag off the child does not leak into the next touch.
    void touchEnded(engine::Touch* t) override {
        if (began && began->boundingBox().containsPoint(convertTouchToNodeSpace(t))) tapped.push_back(began);
        began = nullptr;
    }
    void keyBackClicked() override { ++backs; }

    engine::Node* began = nullptr;
    std::vector<engine::Node*> tapped;
    int backs = 0;
};

// Starts a separate headless client for each test. The node pointers stay null until showProbe()
// has built the probe scene.
class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.start()) << client.error();
        client.step(2);
    }
    // Replaces the game's scene by a probe scene with a label, a picture, a hidden label and a text field.
    void showProbe() {
        auto* scene = engine::Scene::create();
        probe = ProbeLayer::create();
        scene->addChild(probe);
        label = engine::LabelTTF::create("Tap me", "", 30);
        label->setPosition(200, 500);
        probe->addChild(label);
        hidden = engine::LabelTTF::create("Hidden", "", 30);
        hidden->setPosition(600, 500);
        // It has its own position, clear of the other label, so a lookup or tap that misses it
        // does so because of visibility.
        hidden->setVisible(false);
        probe->addChild(hidden);
        picture = engine::Sprite::create("ui/jpgBackground/beijing.jpg");
        ASSERT_NE(picture, nullptr);
        picture->setScale(0.2f);
        picture->setPosition(700, 200);
        probe->addChild(picture);
        field = engine::TextFieldTTF::create("name", "", 24);
        field->setPosition(300, 150);
        probe->addChild(field);
        engine::Director::getInstance()->replaceScene(scene);
        // The frame lets the director carry out the replacement before the scene pointer is
        // compared.
        client.step(1);
        ASSERT_EQ(client.scene(), scene);
    }

    HeadlessClient client;
    // Plain pointers into the probe scene, valid only while that scene is alive.
    ProbeLayer* probe = nullptr;
    engine::LabelTTF* label = nullptr;
    engine::LabelTTF* hidden = nullptr;
    engine::Sprite* picture = nullptr;
    engine::TextFieldTTF* field = nullptr;
};

TEST_F(HarnessTest, TheGameStartsHeadlessWithTheHost) {
    // With the two frames from SetUp() this makes 120.
    client.step(118);
    EXPECT_NE(CGameApp::getInstance(), nullptr);
    EXPECT_NE(client.scene(), nullptr);
    EXPECT_EQ(host::callStaticInt(host::kActivityClass, "getScreenWidth", "()I"), 960);
    EXPECT_EQ(host::callStaticBoolean(host::kActivityClass, "ExistSDCard", "()Z"), false);
    EXPECT_FALSE(client.log().empty());
    EXPECT_TRUE(fs::exists(client.writableFolder() + "gamelog.txt"));
    // The game's data folder is the writable folder without external storage.
    EXPECT_EQ(CGameApp::getInstance()->getDataFolder(), client.writableFolder());
}

TEST_F(HarnessTest, FindsNodesByClassPictureAndLabel) {
    showProbe();
    EXPECT_EQ(client.find<ProbeLayer>(), probe);
    EXPECT_EQ(client.findLabel("Tap me"), label);
    EXPECT_EQ(client.findLabel("Hidden"), nullptr);  // not shown
    // A picture is found by its bare file name or by its full path, so both calls must give the
    // same sprite.
    EXPECT_EQ(client.findPicture("beijing.jpg"), picture);
    EXPECT_EQ(client.findPicture("ui/jpgBackground/beijing.jpg"), picture);
    EXPECT_EQ(client.findPicture("jing.jpg"), nullptr);        // a name, not any suffix
    // One match is `label`; the other is the text field, which counts as a label too.
    EXPECT_EQ(client.findAll<engine::LabelTTF>().size(), 2u);  // the hidden one is not shown
}

TEST_F(HarnessTest, TapsGoThroughTheDispatcher) {
    showProbe();
    EXPECT_TRUE(client.tap(label));
    EXPECT_TRUE(client.tap(picture));
    // Neither a hidden node nor a null one is tapped; the call reports false and `tapped` stays at
    // two entries.
    EXPECT_FALSE(client.tap(hidden));
    EXPECT_FALSE(client.tap(nullptr));
    ASSERT_EQ(probe->tapped.size(), 2u);
    EXPECT_EQ(probe->tapped[0], label);
    EXPECT_EQ(probe->tapped[1], picture);
}

TEST_F(HarnessTest, ScriptDrivesTheClient) {
    showProbe();
    std::string shots = client.writableFolder() + "shots";
    fs::create_directories(shots);
    // The "type" command sends its text to the attached field, so a field must be attached before
    // the script runs.
    ASSERT_TRUE(field->attachWithIME());
    ScriptRun run = client.play(
        "wait-label Tap me 5\n"
        "tap-label Tap me\n"
        "tap-picture beijing.jpg\n"
        "tap 10 10\n"
        "type hello\n"
        "back\n"
        "frames 3\n"
        "screenshot probe\n",
        shots);
    ASSERT_TRUE(run.ok) << run.error;
    // "tap 10 10" lands on no child, so the list holds just the two named taps, in script order.
    EXPECT_EQ(probe->tapped, (std::vector<engine::Node*>{label, picture}));
    EXPECT_EQ(field->getString(), "hello");
    EXPECT_EQ(probe->backs, 1);
    ASSERT_TRUE(fs::exists(shots + "/probe.png"));
    EXPECT_GT(fs::file_size(shots + "/probe.png"), 100u);

    // The same command must now fail with a message, not drop the text silently.
    field->detachWithIME();
    run = client.play("type more\n");
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.error.find("no text field is attached"), std::string::npos) << run.error;
    run = client.play("tap-label Nowhere\n");
    EXPECT_NE(run.error.find("\"Tap me\""), std::string::npos) << run.error;  // says what is shown
}

TEST_F(HarnessTest, OverlayShowsTheWebViewAndAlerts) {
    showProbe();
    // With every probe node hidden, the sampled pixel shows only the background or the overlay.
    label->setVisible(false);
    picture->setVisible(false);
    field->setVisible(false);
    // Returns the red, green and blue bytes added up, from 0 for black to 765 for white. Pixels
    // are four bytes each, with rows counted from the top: in a frame 960 wide, (480, 300) starts
    // at byte (300 * 960 + 480) * 4 = 1153920.
    auto pixel = [&](int x, int yFromTop) {
        engine::RawImage img;
        EXPECT_TRUE(client.app().backend()->readFrame(img));
        const std::uint8_t* p = &img.rgba[(static_cast<size_t>(yFromTop) * img.width + x) * 4];
        return int(p[0]) + p[1] + p[2];
    };
    client.step(1);
    EXPECT_LT(pixel(480, 300), 60);  // empty scene: dark

    // The panel must cover the sampled point (480, 300), or the brightness check below would see
    // the background.
    ASSERT_TRUE(host::callObjectVoid(host::kActivityClass, host::kActivityGetter, "displayWebView", "(IIII)V",
                                     {host::jint{160}, host::jint{110}, host::jint{570}, host::jint{370}}));
    // Changes to the overlay show up in the frame that is read back only after another step, here
    // and after the removal.
    client.step(1);
    EXPECT_GT(pixel(480, 300), 600);  // the light panel
    host::callObjectVoid(host::kActivityClass, host::kActivityGetter, "removeWebView");
    client.step(1);
    EXPECT_LT(pixel(480, 300), 60);

    ASSERT_TRUE(host::callObjectVoid(host::kActivityClass, host::kActivityGetter, "showAlert",
                                     "(Ljava/lang/String;)V", {host::jstring("Battle over")}));
    client.step(1);
    ASSERT_EQ(client.host().toasts().size(), 1u);
    EXPECT_TRUE(client.logContains("alert: Battle over"));
    // Converts the toast's lifetime to frames at 60 per second and adds two for margin; a lifetime
    // of 3 seconds would give 182.
    client.step(static_cast<long>(host::desktop::DesktopHost::kToastSeconds * 60) + 2);
    EXPECT_TRUE(client.host().toasts().empty());
}

TEST_F(HarnessTest, ProtectedSettingsUseThePrivateKeyFile) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    ASSERT_TRUE(settings->setSecret("correct horse battery"));
    // The check at the end reads the settings from disk, so they have to be written out first.
    ASSERT_TRUE(settings->flush());
    EXPECT_EQ(settings->getSecret(), "correct horse battery");
    const char* keyFile = std::getenv("CARDGAME_SETTINGS_KEY_FILE");
    ASSERT_NE(keyFile, nullptr);  // the harness keeps the key out of the user's own config folder
    struct stat st {};
    ASSERT_EQ(stat(keyFile, &st), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream f(settings->getFilePath());
    std::string stored((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Checked before the search, because an empty string would also not contain the secret.
    EXPECT_FALSE(stored.empty());
    // Looks for only part of the secret, so a partly readable copy would be caught as well.
    EXPECT_EQ(stored.find("correct horse"), std::string::npos);
}

// Asks for 100 frames under a limit of 10: the client stops at 10 and reports the limit as the
// cause. A script played afterwards fails with that reason instead of waiting for frames that
// never come.
TEST(HarnessLimitTest, FrameLimitStopsTheClient) {
    ClientConfig config;
    config.frameLimit = 10;
    HeadlessClient client(config);
    ASSERT_TRUE(client.start()) << client.error();
    client.step(100);
    EXPECT_TRUE(client.app().finished());
    EXPECT_TRUE(client.app().frameLimitReached());
    EXPECT_EQ(client.app().framesRun(), 10u);
    ScriptRun run = client.play("back\n");
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.error.find("frame limit"), std::string::npos) << run.error;
}

// A limit of 0 means no frames at all, not an unlimited run. Start-up still succeeds, and the
// client is finished before its first frame.
TEST(HarnessLimitTest, ZeroFramesEndsRightAfterStartUp) {
    ClientConfig config;
    config.frameLimit = 0;
    HeadlessClient client(config);
    ASSERT_TRUE(client.start()) << client.error();
    ASSERT_TRUE(client.app().finished());  // otherwise runFrames() would never return
    EXPECT_TRUE(client.app().frameLimitReached());
    EXPECT_EQ(client.app().runFrames(), 0);
    EXPECT_EQ(client.app().framesRun(), 0u);
}

// The counterpart of the run without external storage, where the data folder is the writable
// folder itself. The getter's path ends in a slash, while the directory check uses the path
// without it.
TEST(HarnessStorageTest, ExternalStorageHoldsTheDataFolder) {
    ClientConfig config;
    config.withExternalStorage = true;
    HeadlessClient client(config);
    ASSERT_TRUE(client.start()) << client.error();
    client.step(1);
    EXPECT_EQ(CGameApp::getInstance()->getDataFolder(), client.externalFolder() + "/.zqvGameqdz/");
    EXPECT_TRUE(fs::is_directory(client.externalFolder() + "/.zqvGameqdz"));
}

}  // namespace

namespace {

TEST(HarnessDevServerTest, ClientGetsTheServerListFromTheGate) {
    // There are three outcomes: a server, a reason to skip, or an error. The skip reason is tested
    // first, so a machine that cannot run the server does not count as a failure.
    DevServerStart started = startDevServer();
    if (!started.server) {
        if (!started.skipReason.empty()) GTEST_SKIP() << started.skipReason;
        FAIL() << started.error;
    }
    // Refers into `started`, which must therefore stay in scope for the rest of the test.
    DevServer& server = *started.server;
    EXPECT_TRUE(server.running());
    EXPECT_NE(server.gatePort(), 0);
    EXPECT_NE(server.payPort(), 0);

    ClientConfig config;
    // Has to come before the client is constructed, because it puts the server's connection
    // settings into the config the client is built from.
    server.configure(config.host);
    HeadlessClient client(config);
    ASSERT_TRUE(client.start()) << client.error();
    // The streamed text, including the lambda that joins the log lines, is evaluated only if the
    // wait fails.
    EXPECT_TRUE(client.waitFor([&] { return client.logContains("recv code : 5000001"); }, 3000))
        << "server output:\n"
        << server.output() << "client log:\n"
        << [&] {
               std::string s;
               for (auto& l : client.log()) s += l + "\n";
               return s;
           }();
}

}  // namespace
