// The login view on the fake server: preselection, the channel login, the connection it opens and the
// login answer with and without a role.

#include <gtest/gtest.h>
#include "PlayerDataAccess.h"

#include "EntryScreenTest.h"
#include "Tools.h"
#include "data/LocalSettings.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "platform/GameSdk.h"
#include "uicontroll/GUILabelFont.h"
#include "view/Waiting.h"
#include "view/loading/LoadingScene.h"
#include "view/login/ServerManager.h"
#include "view/main/HomeView.h"
#include "view/main/MainScene.h"
#include "view/main/NavBar.h"

namespace {

using entrytest::EntryScreenTest;
using entrytest::text;
using testsupport::makeServer;

// Follows a login from the gate's server list to the answer of the game server, with a fake server
// that records each frame sent and the endpoint it went to. Most tests first wait for the login
// view with its list, then press start or call the view's handlers, and some answer with a role or
// without one. The waits must keep this order, because the target server is known only after the
// list has been handled. The stored settings, the channel SDK and the view singletons are shared
// state, so the tests set what they rely on before the step that reads it.
class LoginViewTest : public EntryScreenTest {
protected:
    CLoginView* view() { return CLoginView::getHinstance(); }
    std::string plate() { return view()->getServerNameLabel()->getString(); }
    // The endpoint is compared too, because a login sent to the gate carries the same code as one
    // sent to the game server.
    int loginsSentTo(const std::string& endpoint) {
        int n = 0;
        for (const auto& frame : server().sent())
            if (frame.code == kMsgC2PLoginVostrik && frame.endpoint == endpoint) ++n;
        return n;
    }
};

TEST_F(LoginViewTest, TheLoadingScreensLabelsKeepTheirOwnSize) {
    // The default label size is 30 while the loading screen builds its two small labels.
    ASSERT_NE(CLoadingScene::m_this, nullptr);
    for (GUILabelFont* label :
         {CLoadingScene::m_this->getVersionLabel(), CLoadingScene::m_this->getMakerLabel()}) {
        ASSERT_NE(label->getTextLabel(), nullptr);
        EXPECT_EQ(label->getTextLabel()->getFontSize(), 12.f) << label->getString();
    }
}

TEST_F(LoginViewTest, ThePlatePreselectsTheStoredServerOrTheFirstOneTakingPlayers) {
    ASSERT_TRUE(reachLogin());
    // The plate is put together from the server id, the word stored under "qu", a colon and the
    // server name.
    EXPECT_EQ(plate(), "1" + text("qu") + ":Test");

    struct Case {
        const char* what;
        settings::LastServer stored;
        std::vector<ServerInfo> list;
        int id;
        std::string plate;
    };
    const settings::LastServer none;
    const settings::LastServer old{"Old", "10.0.0.9", 9300, 7};
    const settings::LastServer noId{"Old", "10.0.0.9", 9300, -1};
    // A stored server wins even when the list lacks it, so id 7 stays. An id of -1 means nothing
    // is stored, and the stored name is ignored with it. Otherwise the list is searched in order:
    // server 1 with count -1 is skipped and server 2 with count 5 is taken. If none qualifies, the
    // target stays an empty entry, with id 0 and no name.
    const std::vector<Case> cases = {
        {"stored, not in the list",
         old,
         {makeServer(1, "Test", "127.0.0.1", 9100, 1, 100)},
         7,
         "7" + text("qu") + ":Old"},
        {"stored without an id",
         noId,
         {makeServer(3, "Third", "127.0.0.1", 9100, 1, 100)},
         3,
         "3" + text("qu") + ":Third"},
        {"first with a count that is not negative",
         none,
         {makeServer(1, "Shut", "127.0.0.1", 9101, -1, 100), makeServer(2, "Open", "127.0.0.1", 9102, 5, -1)},
         2,
         "2" + text("qu") + ":Open"},
        {"every count negative",
         none,
         {makeServer(1, "Shut", "127.0.0.1", 9101, -1, 100)},
         0,
         "0" + text("qu") + ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored server has to be written before the list is fetched, since the choice is made
        // when the list is handled.
        settings::setLastServer(c.stored);
        // The fake gate's list persists between rows, so the servers of the previous row are
        // removed first.
        gateServers().clear_info();
        for (const ServerInfo& info : c.list) *gateServers().add_info() = info;
        ASSERT_TRUE(refetchServerList());
        EXPECT_EQ(view()->getTargetServerInfo().id(), c.id);
        EXPECT_EQ(plate(), c.plate);
    }
}

TEST_F(LoginViewTest, StartSendsTheChannelMemberAndTokenToTheChosenServer) {
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(pressStart());
    const auto login = server().lastSent<net_protocol::C2PLoginVostrik>(kMsgC2PLoginVostrik);
    EXPECT_EQ(login.member_id(), 10001);
    EXPECT_FALSE(login.token().empty());
    // The token is compared with the SDK's own, as its value is not fixed by the test.
    EXPECT_EQ(login.token(), CGameSdk::getHinstance()->getToken());
    EXPECT_EQ(server().sent().back().endpoint, "127.0.0.1:9100");
    // Nothing has been answered yet, so the waiting cover must still be up.
    EXPECT_TRUE(CWaiting::getHinstance()->isShown());
}

TEST_F(LoginViewTest, AGateConnectionStillOpenGivesWayToTheTargetServer) {
    ASSERT_TRUE(reachLogin());
    // A refetch whose list has not come yet: the open connection is the gate's.
    setGateAnswers(false);
    CServerManager::getHinstance()->reauestServerList();
    ASSERT_TRUE(client().stepUntil([] { return NetServer::isConnected(); }, 30));
    // Being connected is not enough: the open connection must be the gate's, or the case below
    // would not be tested.
    ASSERT_EQ(server().endpoint(), "127.0.0.1:9999");

    view()->_onStartGame(nullptr);
    ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PLoginVostrik); }, 60));
    EXPECT_EQ(server().endpoint(), "127.0.0.1:9100");
    // The login must wait for the new connection: one sent over the open one would be counted for
    // port 9999.
    EXPECT_EQ(loginsSentTo("127.0.0.1:9100"), 1);
    EXPECT_EQ(loginsSentTo("127.0.0.1:9999"), 0);

    // A later gate connection does not send the login again either.
    CServerManager::getHinstance()->reauestServerList();
    ASSERT_TRUE(client().stepUntil([&] { return server().endpoint() == "127.0.0.1:9999"; }, 30));
    // The gate still does not answer. The extra frames give the new connection time to send a
    // leftover login, which would raise the count to 2.
    client().step(5);
    EXPECT_EQ(server().countSent(kMsgC2PLoginVostrik), 1);
}

TEST_F(LoginViewTest, StartWhileConnectedSendsTheLoginAgainOverTheOpenConnection) {
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(pressStart());
    // The count is taken after the first login, so an unchanged value later means the second login
    // opened no connection.
    const int connects = server().connectCount();
    view()->_onStartGame(nullptr);
    ASSERT_TRUE(client().stepUntil([&] { return server().countSent(kMsgC2PLoginVostrik) == 2; }, 60));
    EXPECT_EQ(server().connectCount(), connects);
    EXPECT_EQ(loginsSentTo("127.0.0.1:9100"), 2);
}

TEST_F(LoginViewTest, OnlyAMemberIdOfDigitsThatFitsIsSent) {
    ASSERT_TRUE(reachLogin());
    CGameSdk* sdk = CGameSdk::getHinstance();
    // With a token in place the member id is the only thing that can stop the login.
    sdk->setToken("token");
    // Signs and spaces are refused although many number parsers accept them. The last entry is one
    // more than the largest signed 64-bit value, and the one before it exceeds even the unsigned
    // range.
    for (const char* refused :
         {"", "12a", "-5", " 5", "5 ", "+5", "99999999999999999999", "9223372036854775808"}) {
        SCOPED_TRACE(std::string("member id \"") + refused + "\"");
        const int connects = server().connectCount();
        sdk->setMemberId(refused);
        view()->_onSdkLoginSuccess(nullptr);
        client().step(3);
        EXPECT_EQ(server().connectCount(), connects);
        EXPECT_FALSE(server().hasSent(kMsgC2PLoginVostrik));
        // A cover shown here would wait for an answer to a login that was never sent.
        EXPECT_FALSE(CWaiting::getHinstance()->isShown());
    }
    // The largest signed 64-bit value still fits and must arrive unchanged.
    sdk->setMemberId("9223372036854775807");
    view()->_onSdkLoginSuccess(nullptr);
    ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PLoginVostrik); }, 30));
    EXPECT_EQ(server().lastSent<net_protocol::C2PLoginVostrik>(kMsgC2PLoginVostrik).member_id(), INT64_MAX);
}

TEST_F(LoginViewTest, ALoginWithARoleEntersTheGameAndRemembersTheServer) {
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(pressStart());
    // The flag is raised beforehand, so finding it down later proves that the login cleared it.
    CPublicDataManager::getHinstance()->setExpectedDisconnect(true);
    net_protocol::P2CLogin login;
    *login.mutable_role() = entrytest::profile(42, "Ann", 3);
    server().reply(kMsgP2CLogin, login);
    ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PEnterGame); }, 10));
    EXPECT_EQ(server().lastSent<net_protocol::C2PEnterGame>(kMsgC2PEnterGame).role_id(), 42u);
    EXPECT_EQ(PlayerDataTestAccess::roleProfile(CPlayerDataManager::getHinstance()).name(), "Ann");
    EXPECT_FALSE(CPublicDataManager::getHinstance()->isExpectedDisconnect());
    // The server remembered is the one logged in to, in all four fields that a later preselection
    // reads.
    const settings::LastServer last = settings::getLastServer();
    EXPECT_EQ(last.name, "Test");
    EXPECT_EQ(last.ip, "127.0.0.1");
    EXPECT_EQ(last.port, 9100);
    EXPECT_EQ(last.id, 1);
    // Five more frames give a wrong switch to role creation the time to happen.
    client().step(5);
    EXPECT_NE(CLoginScene::getHinstance()->getCurrentView(), CRoleCreate::m_this);
}

TEST_F(LoginViewTest, ALoginWithoutARoleGoesToRoleCreationOnly) {
    ASSERT_TRUE(reachRoleCreation());
    EXPECT_EQ(CLoginScene::getHinstance()->getCurrentView(), CRoleCreate::m_this);
    // The login view has left the stage: the hub's bar waits with its first entry chosen.
    ASSERT_NE(CNavBar::m_this, nullptr);
    EXPECT_EQ(CNavBar::m_this->getCurrentSelect(), kHomeView);
    // Without a role there is nobody to enter with, so even after ten frames no entry request may
    // have gone out.
    client().step(10);
    EXPECT_FALSE(server().hasSent(kMsgC2PEnterGame));
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), CLoginScene::m_this);
    EXPECT_FALSE(CWaiting::getHinstance()->isShown());
}

TEST_F(LoginViewTest, ARememberedAccountIsRestoredOnlyWithAHashLongerThan30) {
    ASSERT_TRUE(reachLogin());
    struct Case {
        std::string name, hash;
        bool restored;
    };
    // The first row has a good hash but no name, the second a hash of exactly 30, which is one too
    // short. The restored row comes last, so the refused ones cannot show values it left behind.
    const std::vector<Case> cases = {
        {"", std::string(32, 'h'), false},
        {"ann", std::string(30, 'h'), false},
        {"ann", std::string(32, 'h'), true},
    };
    CLoginScene* scene = CLoginScene::getHinstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.hash.size()));
        settings::setUsername(c.name);
        ASSERT_TRUE(settings::setPassword(c.hash));
        // Leaving and entering again: the restore runs each time the view is shown.
        scene->switchToView(CRoleCreate::getHinstance());
        client().step(2);
        scene->switchToView(view());
        client().step(2);
        // Name and hash come back together or not at all.
        EXPECT_EQ(view()->getAccountName(), c.restored ? c.name : "");
        EXPECT_EQ(view()->getPasswordHash(), c.restored ? c.hash : "");
    }
}

TEST_F(LoginViewTest, BackFromTheMainSceneTheLoginSceneLetsGoOfItThroughItsOwnDestructor) {
    ASSERT_TRUE(reachLogin());
    CMainScene* main = CMainScene::getHinstance();
    main->switchToView(kHomeView);
    engine::Director::getInstance()->replaceScene(main);
    client().step(3);
    // The home view must exist first, or finding it gone at the end would prove nothing.
    ASSERT_NE(CHomeView::m_this, nullptr);

    // The log-off path: the login scene replaces the main scene.
    engine::Director::getInstance()->replaceScene(CLoginScene::getHinstance());
    client().step(3);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), CLoginScene::m_this);
    EXPECT_EQ(CMainScene::m_this, nullptr);
    // The main scene's destructor ran: the views it showed are let go with it, none is left dangling.
    EXPECT_EQ(CHomeView::m_this, nullptr);
    // After its destruction the main scene can be built again on demand.
    EXPECT_NE(CMainScene::getHinstance(), nullptr);
}

}  // namespace
