// The resource update and the notices against the real development server: a package made by
// `respack --update` from a changed copy of the installed package, served by `devserver --updates`, is
// asked for, downloaded with the bar moving and installed; the next start uses the new table text without
// a question. Notices sent at entry show their pictures from `devserver --pictures`.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DevServerTest.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "ProtoClient.h"
#include "host/desktop/PaymentNotice.h"
#include "TextFormat.h"
#include "data/PublicDataManager.h"
#include "deployment/Deployment.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUIProgressBar.h"
#include "view/login/LoginScene.h"
#include "view/main/LoginAward.h"
#include "view/main/MainScene.h"
#include "view/main/SystemNotice.h"
#include "view/update/UpdateScene.h"

namespace fs = std::filesystem;

namespace {

// Each test starts from a scratch folder that holds a changed copy of the installed data, the
// update package made from it and a plain picture, all written before the base fixture's SetUp()
// is called. Derived fixtures change only the published version, whether the package file exists
// and whether updates are served. The tests then run a headless game against that server, find
// message boxes by their table text, tap them, and check the files left in the writable folder.
// That folder carries state from one start of the game to the next, so the order of starts
// matters.
constexpr const char* kNewText = "Really leave the game now?";

// A file that can't be opened gives an empty string instead of an error, so a missing file shows
// up as a failed comparison in the caller.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// XOR with one fixed byte undoes itself, so the same call turns packaged bytes into plain ones and
// back, in place.
void mask(std::string& bytes) {
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ deployment::kResourceMask);
}

std::string shot(const std::string& name) { return std::string(UPDATE_SCREENSHOT_DIR) + "/" + name + ".png"; }

class UpdateE2E : public testsupport::DevServerTest {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; remove_all clears
        // what an earlier run with the same id may have left.
        folder = ::testing::TempDir() + "update-e2e-" + std::to_string(::getpid()) + "/";
        fs::remove_all(folder);
        fs::create_directories(folder + "updates");
        fs::create_directories(folder + "pictures");
        // The new data: the installed package with one table text changed.
        const std::string package = GAME_PACKAGE_DIR;
        fs::copy(package, folder + "new", fs::copy_options::recursive);
        std::string table = readAll(package + "/config/string.xml");
        // The table lies masked in the package, so the search below works only on the unmasked
        // text. It is masked again before writing, to keep the form of the file it replaces.
        mask(table);
        const std::string key = "key=\"quedingtuichu\" value=\"";
        const std::size_t at = table.find(key);
        ASSERT_NE(at, std::string::npos);
        // The search starts at the first character of the value, so it finds the closing quote.
        // The key is 27 characters long: found at 100, the value starts at 127, and with the
        // closing quote at 137 exactly 10 characters are replaced.
        const std::size_t end = table.find('"', at + key.size());
        table.replace(at + key.size(), end - at - key.size(), kNewText);
        mask(table);
        writeAll(folder + "new/config/string.xml", table);
        const std::string command = std::string(RESPACK_PATH) + " --update --old " + package + " --new " +
                                    folder + "new --version " + publishedVersion() + " --id 1 --out " +
                                    folder + "updates 2>" + folder + "respack.log";
        ASSERT_EQ(std::system(command.c_str()), 0) << readAll(folder + "respack.log");
        // Only the archive goes, after respack has succeeded; the rest of its output stays, so the
        // game is still offered the update and fails later, at the download.
        if (!withPackage()) fs::remove(folder + "updates/package_1.zip");
        // A notice picture: one of the package's, plain.
        std::string picture = readAll(package + "/notice/banner1.png");
        // The package keeps its pictures masked, while the server has to hand out a plain PNG.
        mask(picture);
        writeAll(folder + "pictures/welcome.png", picture);
        testsupport::DevServerTest::SetUp();
    }
    void TearDown() override {
        // The base fixture is torn down first, so the folder is still there while it finishes.
        testsupport::DevServerTest::TearDown();
        fs::remove_all(folder);
    }
    std::vector<std::string> serverArgs() const override {
        // The --notice option is followed by two values, the picture's path and a link. The path
        // has to match the file SetUp() writes into the pictures folder.
        std::vector<std::string> args = {"--guide-done",          "--pictures",
                                         folder + "pictures",     "--notice",
                                         "/pictures/welcome.png", "https://example.org/news"};
        if (publishes()) args.insert(args.end(), {"--updates", folder + "updates"});
        return args;
    }
    // These hooks are called from SetUp() and later, not from a constructor, so the overrides of
    // derived fixtures take effect.
    virtual std::string publishedVersion() const { return "1.0.1"; }
    virtual bool withPackage() const { return true; }
    virtual bool publishes() const { return true; }

    // The caller owns the client. Passing the same writable folder again makes a second start see
    // what the first one installed.
    std::unique_ptr<testsupport::HeadlessClient> startGame(const std::string& writable) {
        testsupport::ClientConfig config;
        dev->configure(config.host);
        config.writableFolder = writable;
        auto client = std::make_unique<testsupport::HeadlessClient>(config);
        EXPECT_TRUE(client->start()) << client->error();
        return client;
    }
    static GUIMessageBox* boxTitled(const std::string& key) {
        const std::string text = tableString(key);
        for (GUIMessageBox* box : testsupport::findAll<GUIMessageBox>(nullptr, true)) {
            std::string title;
            if (box->getTitle() != nullptr) testsupport::labelTextOf(box->getTitle(), title);
            if (title == text) return box;
        }
        return nullptr;
    }
    static GUIMessageBox* waitBox(testsupport::HeadlessClient& client, const std::string& key) {
        GUIMessageBox* box = nullptr;
        // Each poll stores its result in box, so after a timeout it is nullptr, which callers must
        // check before tapping.
        client.waitFor([&] { return (box = boxTitled(key)) != nullptr; }, 100000, std::chrono::seconds(20));
        return box;
    }

    std::string folder;
};

TEST_F(UpdateE2E, APublishedPackageIsInstalledAndTheNextStartUsesItWithoutAQuestion) {
    const std::string writable = folder + "writable/";
    {
        // The block destroys this client before another one starts on the same folder.
        auto client = startGame(writable);
        GUIMessageBox* ask = waitBox(*client, "xinshuju");
        ASSERT_NE(ask, nullptr);
        client->step(2);
        client->screenshot(shot("update-question"));
        ASSERT_TRUE(client->tap(ask->getOkButton()));
        float seen = 0;
        GUIMessageBox* done = nullptr;
        client->waitFor(
            [&] {
                // The scene may not exist at a given poll. The bar is sampled before looking for
                // the box, so the poll that finds the box still counts, and max keeps the highest
                // value seen.
                if (CUpdateScene::m_this != nullptr)
                    seen = std::max(seen, CUpdateScene::m_this->getProgressBar()->getPercentage());
                return (done = boxTitled("gengxinchenggong")) != nullptr;
            },
            100000, std::chrono::seconds(20));
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(seen, 100.f) << "the bar moved to the end";
        client->step(2);
        client->screenshot(shot("update-installed"));
        ASSERT_TRUE(client->tap(done->getOkButton()));
        EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    }
    EXPECT_EQ(readAll(writable + "ver.txt"), "1.0.1#2");
    EXPECT_TRUE(fs::exists(writable + "config/string.xml"));
    EXPECT_FALSE(fs::exists(writable + "package.zip"));

    auto again = startGame(writable);
    ASSERT_TRUE(again->waitFor([] { return running(CLoginScene::m_this); }, 2000));
    // The condition never holds, so this just lets the game run on, giving a late question time to
    // appear before its absence is checked.
    again->waitFor([] { return false; }, 60, std::chrono::milliseconds(500));
    EXPECT_TRUE(running(CLoginScene::m_this)) << "no question the second time";
    EXPECT_EQ(boxTitled("xinshuju"), nullptr);
    EXPECT_EQ(tableString("quedingtuichu"), kNewText);
    EXPECT_EQ(CPublicDataManager::getHinstance()->getVersionCode(), "1.0.1");
}

// Nothing published: the login screen stays and the game is entered.
class UpdateE2ENotice : public UpdateE2E {
    bool publishes() const override { return false; }
};

TEST_F(UpdateE2ENotice, ANoticeSentAtEntryShowsItsPictureOnTheHomeView) {
    using namespace net_protocol;
    {
        // The account's role, made by a protocol client before the game logs in.
        e2e::ProtoClient c;
        ASSERT_TRUE(c.connect(dev->gamePort()));
        C2PLoginVostrik msg;
        // The same account logs in through the game below; with its role already made, it gets to
        // the main scene.
        msg.set_member_id(10001);
        msg.set_token(host::desktop::makeDevLoginToken("10001").value_or(""));
        c.send(kMsgC2PLoginVostrik, msg);
        P2CLogin answer;
        ASSERT_TRUE(c.expect(kMsgP2CLogin, &answer));
        C2PCreateRole create;
        create.set_name("Notty");
        create.set_type(kRoleTypeDefMale);
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        ASSERT_TRUE(c.expect(kMsgP2CCreateRole, &made));
        ASSERT_EQ(made.result(), 0);
    }
    logIn(
        "10001", [] { return running(CMainScene::m_this); }, 3600);
    ASSERT_TRUE(game->waitFor(
        [] {
            // One notice is configured in serverArgs(), hence exactly one sprite.
            return CSystemNotice::m_this != nullptr && CSystemNotice::m_this->isVisible() &&
                   CSystemNotice::m_this->getSprites().size() == 1;
        },
        100000, std::chrono::seconds(20)));
    // The day's bonus first, over the home view.
    if (game->waitFor([] { return CLoginAward::m_this != nullptr && CLoginAward::m_this->getParent(); },
                      600)) {
        // The bonus window is optional: if it doesn't come up, the test goes on without it.
        game->step(20);
        ASSERT_TRUE(game->tap(CLoginAward::getHinstance()->getClaimButton()));
        game->waitFor([] { return CLoginAward::m_this == nullptr || !CLoginAward::m_this->getParent(); },
                      600);
    }
    game->step(30);
    game->screenshot(shot("home-notice"));
    EXPECT_TRUE(game->logContains("download new image http://127.0.0.1:" + std::to_string(dev->updatePort()) +
                                  "/pictures/welcome.png"));
}

class UpdateE2EMajor : public UpdateE2E {
    // A change from 1.0.1 to 2.0 leads to a different box, the one checked below.
    std::string publishedVersion() const override { return "2.0"; }
};

TEST_F(UpdateE2EMajor, ANewMajorVersionAsksForTheNewInstaller) {
    auto client = startGame(folder + "writable/");
    GUIMessageBox* ask = waitBox(*client, "xiazaiapk");
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(client->tap(ask->getOkButton()));
    // Accepting opens a page through the host and ends the game.
    EXPECT_TRUE(client->logContains("host: openUrl"));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

class UpdateE2EMissing : public UpdateE2E {
    bool withPackage() const override { return false; }
};

TEST_F(UpdateE2EMissing, AMissingPackageShowsTheRetryBoxAndInstallsNothing) {
    const std::string writable = folder + "writable/";
    auto client = startGame(writable);
    GUIMessageBox* ask = waitBox(*client, "xinshuju");
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(client->tap(ask->getOkButton()));
    ASSERT_NE(waitBox(*client, "gengxinshibai"), nullptr);
    // Checked only once the failure box is up, when the download has already been tried.
    EXPECT_FALSE(fs::exists(writable + "ver.txt"));
    EXPECT_FALSE(fs::exists(writable + "config/string.xml"));
}

}  // namespace
