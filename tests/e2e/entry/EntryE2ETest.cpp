// From the loading screen into the game against the real devserver: a new account through role
// creation and the story, a returning account, the refusals of role creation, a kick by a second login,
// a failed channel login, a lost connection and a server in maintenance. Each screen is saved as PNG.

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "Harness.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "NP_Client.pb.h"
#include "DevAccounts.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelTTF.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/MainCardSel.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIEditBox.h"
#include "view/Waiting.h"
#include "view/login/LevelPointShow.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/login/RoleCreate.h"
#include "view/login/ServerCellItem.h"
#include "view/login/ServerListView.h"
#include "view/main/MainScene.h"
#include "view/story/StoryPlayer.h"

#ifndef ENTRY_SCREENSHOT_DIR
// Without a directory from the build the pictures land in the working directory.
#define ENTRY_SCREENSHOT_DIR "."
#endif

namespace {

using testsupport::ClientConfig;
using testsupport::DevServer;
using testsupport::HeadlessClient;

// Upper bound of a single wait, in frames; a condition that comes true ends the wait sooner.
constexpr long kFrames = 3600;

// Looks a text up in the client's own string table, so the tests compare boxes and labels with
// what the client would show and not with copied wording.
std::string text(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }

// Gives each test its own devserver and headless client. The helpers build on each other: start()
// first, then reachLogin(), then pressStart(), after which the account decides whether role
// creation or the main scene follows.
class EntryE2E : public ::testing::Test {
protected:
    // The devserver with `args`, then a client logging in as `member`.
    void start(const std::string& member, std::vector<std::string> args = {}, bool loginFails = false) {
        testsupport::DevServerConfig config;
        config.extraArgs = std::move(args);
        testsupport::DevServerStart started = testsupport::startDevServer(config);
        if (!started.skipReason.empty()) GTEST_SKIP() << started.skipReason;
        ASSERT_TRUE(started.server) << started.error;
        dev = std::move(started.server);
        ClientConfig client;
        dev->configure(client.host);
        client.host.memberId = member;
        client.host.loginFails = loginFails;
        game = std::make_unique<HeadlessClient>(client);
        ASSERT_TRUE(game->start()) << game->error();
    }
    void TearDown() override {
        // The client goes before the server, so it doesn't see the connection drop while it is
        // being taken down. Resetting a server that a test has already dropped does nothing.
        game.reset();
        dev.reset();
    }

    void shot(const std::string& name) {
        // The test's name goes into the file name, so equal shot names such as main-scene can't
        // overwrite each other across tests.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(game->screenshot(std::string(ENTRY_SCREENSHOT_DIR) + "/" + test + "-" + name + ".png"));
    }
    bool wait(const std::function<bool()>& condition) { return game->waitFor(condition, kFrames); }
    static bool running(engine::Scene* scene) {
        // The null check matters: without it a scene that was never created would count as running
        // whenever the director has none.
        return scene != nullptr && engine::Director::getInstance()->getRunningScene() == scene;
    }
    bool boxShown() { return !game->findAll<GUIMessageBox>().empty(); }
    int boxCount() { return static_cast<int>(game->findAll<GUIMessageBox>().size()); }
    std::string boxTitle() {
        std::vector<GUIMessageBox*> boxes = game->findAll<GUIMessageBox>();
        // Only a single box has a title to report. The tests therefore check boxCount() as well,
        // so that none or several boxes show up as such.
        if (boxes.size() != 1) return "";
        auto* label = dynamic_cast<engine::LabelTTF*>(boxes.front()->getTitle());
        return label != nullptr ? label->getString() : "";
    }
    void closeBoxes() {
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>()) game->tap(box->getOkButton());
        // The taps take effect while frames run. Tests that wait for a further box need the old
        // one gone, since boxShown() would otherwise be true at once.
        game->step(2);
    }

    // The login view ready for a tap: the list arrived, the gate's connection closed.
    void reachLogin() {
        // The view pointer is tested before it is used because the scene may exist earlier than
        // its view. Target server 1 shows that the list has been applied, and the closed
        // connection and hidden waiting layer show that nothing is still under way.
        ASSERT_TRUE(wait([] {
            return running(CLoginScene::m_this) && CLoginView::m_this != nullptr &&
                   CLoginView::m_this->getTargetServerInfo().id() == 1 && !NetServer::isConnected() &&
                   !(CWaiting::m_this != nullptr && CWaiting::m_this->isShown());
        }));
        game->step(2);
    }
    void pressStart() { ASSERT_TRUE(game->tap(CLoginView::getHinstance()->getStartButton())); }
    void reachRoleCreation() {
        reachLogin();
        pressStart();
        // Works only for an account without a role. The view has to be attached to a parent, not
        // merely created, before its field can be tapped; the frames after that let it settle.
        ASSERT_TRUE(wait([] {
            return CRoleCreate::m_this != nullptr && CRoleCreate::m_this->getNameField() != nullptr &&
                   CRoleCreate::m_this->getParent() != nullptr;
        }));
        game->step(30);
    }
    void typeName(const std::string& name) {
        UIEditBox* field = CRoleCreate::getHinstance()->getNameField();
        // Removes what the field already holds. A second attempt would otherwise append, turning
        // "abc" and "Taken" into "abcTaken".
        field->clearAllString();
        ASSERT_TRUE(game->tap(field));
        ASSERT_TRUE(game->type(name));
    }
    void pressCreate() { ASSERT_TRUE(game->tap(CRoleCreate::getHinstance()->getCreateButton())); }
    void reachMainScene() {
        ASSERT_TRUE(wait([] { return running(CMainScene::m_this); }));
        game->step(30);
    }

    // Makes the role over a separate connection that ends with the call. Call it before
    // pressStart(), because the entry depends on whether the account has a role by then. On
    // failure it records an error and returns 0.
    std::uint64_t protoCreateRole(std::int64_t member, const std::string& name) {
        std::uint64_t role = 0;
        EXPECT_TRUE(e2e::giveRole(dev->gamePort(), member, name, &role));
        return role;
    }

    // Declared before the client so that, as in TearDown, the client is destroyed first.
    std::unique_ptr<DevServer> dev;
    std::unique_ptr<HeadlessClient> game;
};

TEST_F(EntryE2E, ANewAccountCreatesItsHeroWatchesTheStoryAndEntersTheMainScene) {
    start("30001");
    game->step(2);
    shot("1-loading");
    reachLogin();
    shot("2-login");
    ASSERT_TRUE(game->tap(CLoginView::getHinstance()->getServerPlate()));
    ASSERT_TRUE(wait([] {
        return CServerListView::m_this && CServerListView::m_this->getList()->getNumOfCells() > 0 &&
               !CWaiting::getHinstance()->isShown();
    }));
    game->step(10);
    shot("3-server-list");
    ASSERT_TRUE(game->tap(game->find<CServerCellItem>()));
    game->step(5);
    // The pointer stays valid after the choice; a missing parent is what tells that the list was
    // closed.
    EXPECT_EQ(CServerListView::m_this->getParent(), nullptr);

    pressStart();
    ASSERT_TRUE(
        wait([] { return CRoleCreate::m_this != nullptr && CRoleCreate::m_this->getParent() != nullptr; }));
    game->step(30);
    shot("4-role-creation");

    // Drag the carousel one card to the left: hero 1 comes to the middle.
    engine::Director* director = engine::Director::getInstance();
    // The finger goes down at x 640, moves in seven steps from 610 to 430 and lifts at 420, 220 to
    // the left in all. A frame runs after each move so that the carousel follows a drag and
    // doesn't see one jump.
    director->injectTouchBegan(1, engine::Vec2(640, 380));
    game->step(1);
    for (float x = 610; x >= 430; x -= 30) {
        director->injectTouchMoved(1, engine::Vec2(x, 380));
        game->step(1);
    }
    director->injectTouchEnded(1, engine::Vec2(420, 380));
    // Gives the carousel time to come to rest before the page index is read.
    game->step(60);
    ASSERT_EQ(CRoleCreate::getHinstance()->getPageDots()->getShowIndex(), 1);
    typeName("Sera");
    game->step(20);
    shot("5-role-chosen");
    pressCreate();

    ASSERT_TRUE(wait([] { return CRoleCreate::m_this->getStoryPlayer() != nullptr; }));
    // Lets the story play for a while so that the shot shows it running; the skip button then ends
    // it.
    game->step(240);
    shot("6-story");
    ASSERT_TRUE(game->tap(CRoleCreate::getHinstance()->getStoryPlayer()->getSkipButton()));
    reachMainScene();
    shot("7-main-scene");
    EXPECT_EQ(boxCount(), 0);
    EXPECT_TRUE(game->logContains("_onEnterGame"));
}

TEST_F(EntryE2E, AReturningAccountGoesStraightToTheMainScene) {
    start("30002");
    // The client is already running here, but it hasn't logged in to the account yet, so it will
    // find this role when the start button is pressed.
    protoCreateRole(30002, "Maren");
    reachLogin();
    pressStart();
    reachMainScene();
    shot("main-scene");
    // No instance at all, so the entry didn't pass through role creation.
    EXPECT_EQ(CRoleCreate::m_this, nullptr);
    EXPECT_EQ(boxCount(), 0);
}

TEST_F(EntryE2E, ANameTooShortAndANameTakenAreRefusedWithTheirTexts) {
    start("30003");
    // A different account owns the name, which leaves 30003 without a role and able to reach the
    // creation screen.
    protoCreateRole(30004, "Taken");
    reachRoleCreation();

    typeName("abc");
    pressCreate();
    // Ten frames have to be enough for this refusal, while the taken name below gets the long
    // wait.
    game->step(10);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("chuangjianshibai"));
    shot("name-too-short");
    closeBoxes();

    typeName("Taken");
    pressCreate();
    ASSERT_TRUE(wait([&] { return boxShown(); }));
    game->step(10);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("nichengzhanyong"));
    shot("name-taken");
    closeBoxes();
    // The form is still there after both refusals, so the player can try another name.
    EXPECT_NE(CRoleCreate::getHinstance()->getNameField(), nullptr);
}

TEST_F(EntryE2E, ASecondLoginOfTheSameAccountKicksTheFirstWithOneBox) {
    start("30005");
    // The id is kept because the second session has to enter the game with the same role.
    const std::uint64_t role = protoCreateRole(30005, "Borin");
    reachLogin();
    pressStart();
    reachMainScene();

    e2e::ProtoClient second;
    ASSERT_TRUE(e2e::loginAs(second, dev->gamePort(), 30005));
    net_protocol::C2PEnterGame enter;
    enter.set_role_id(role);
    second.send(kMsgC2PEnterGame, enter);
    // Makes sure the second session is in before the first one is examined.
    ASSERT_TRUE(second.waitFor(kMsgP2CEnterGame));

    ASSERT_TRUE(wait([&] { return boxShown(); }));
    game->step(120);  // the server closes after the kick: no second box follows
    EXPECT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("systemError10002"));  // the kick itself, not a lost connection
    shot("kicked");
}

TEST_F(EntryE2E, AFailedChannelLoginLeavesTheLoginScreenAsItWas) {
    start("30006", {}, true);
    reachLogin();
    pressStart();
    // Nothing is expected to happen, so there is no condition to wait for: the test runs 120
    // frames and then checks that the screen, the connection and the boxes are unchanged.
    game->step(120);
    EXPECT_TRUE(running(CLoginScene::m_this));
    EXPECT_EQ(CLoginScene::getHinstance()->getCurrentView(), CLoginView::m_this);
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_FALSE(CWaiting::getHinstance()->isShown());
    EXPECT_EQ(boxCount(), 0);
    EXPECT_FALSE(game->logContains("send code : 6000100"));
    shot("login-unchanged");
}

TEST_F(EntryE2E, TheConnectionLostDuringTheEntryShowsOneBox) {
    start("30007");
    protoCreateRole(30007, "Liana");
    reachLogin();
    pressStart();
    // The server goes away as soon as the entry has begun: the chain of requests cannot finish.
    ASSERT_TRUE(wait([&] { return game->logContains("send code : 6000004"); }));
    // Ends the server process while the client is still waiting for answers. The frames run after
    // the box appears would bring out a second one.
    dev.reset();
    ASSERT_TRUE(wait([&] { return boxShown(); }));
    game->step(120);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("lianjieshibai"));
    EXPECT_FALSE(running(CMainScene::m_this));
    shot("connection-lost");
}

TEST_F(EntryE2E, AServerInMaintenanceIsListedButCannotBeChosen) {
    // Adds a second entry named Closed to the list next to server 1, which is why two cells are
    // awaited below.
    start("30008", {"--list-server", "2,Closed,127.0.0.1,9,-1"});
    reachLogin();
    ASSERT_TRUE(game->tap(CLoginView::getHinstance()->getServerPlate()));
    ASSERT_TRUE(wait([] {
        return CServerListView::m_this && CServerListView::m_this->getList()->getNumOfCells() == 2 &&
               !CWaiting::getHinstance()->isShown();
    }));
    game->step(10);
    shot("server-list");
    CServerCellItem* closed = nullptr;
    // Searches by name, so the test doesn't depend on the order of the cells.
    for (CServerCellItem* item : game->findAll<CServerCellItem>())
        if (item->getNameLabel()->getString().find("Closed") != std::string::npos) closed = item;
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->getStateLabel()->getString(), text("weihu"));
    ASSERT_TRUE(game->tap(closed));
    game->step(5);
    // The tap closes the list like a normal choice, but the target must still be server 1.
    EXPECT_EQ(CServerListView::m_this->getParent(), nullptr);
    EXPECT_EQ(CLoginView::getHinstance()->getTargetServerInfo().id(), 1);
}

}  // namespace
