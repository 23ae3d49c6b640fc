// The connection against the real devserver: a second login of the same account kicks the first, whose
// kick box leads back to the login screen, from where it logs in again; a server in maintenance
// refuses at once; the server gone while in the hub or in a battle leads back to the login screen.

#include <gtest/gtest.h>

#include <string>

#include "DevAccounts.h"
#include "DevServerTest.h"
#include "Harness.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "ProtoClient.h"
#include "data/PlayerDataManager.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelTTF.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"
#include "view/fight/FightPrepare.h"
#include "view/game/FightScene.h"
#include "view/main/LoginAward.h"
#include "view/login/ServerManager.h"
#include "view/main/MainScene.h"

#ifndef NET_SCREENSHOT_DIR
#define NET_SCREENSHOT_DIR "."
#endif

namespace {

constexpr long kFrames = 60 * 120;
constexpr int kFirstQuest = 70324;

std::string text(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }

class ConnectionE2E : public testsupport::DevServerTest {
protected:
    void shot(const std::string& name) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(game->screenshot(std::string(NET_SCREENSHOT_DIR) + "/" + test + "-" + name + ".png"));
    }
    bool wait(const std::function<bool()>& condition, long frames = kFrames) {
        return game->waitFor(condition, frames);
    }
    int boxCount() { return static_cast<int>(game->findAll<GUIMessageBox>().size()); }
    // Empty unless exactly one box is open and its title is a plain label, so comparing it with a
    // text also fails when boxes have piled up.
    std::string boxTitle() {
        std::vector<GUIMessageBox*> boxes = game->findAll<GUIMessageBox>();
        if (boxes.size() != 1) return "";
        auto* label = dynamic_cast<engine::LabelTTF*>(boxes.front()->getTitle());
        return label != nullptr ? label->getString() : "";
    }
    // Refuses to tap when there is no box or more than one, since it would be unclear which one is
    // answered. The few frames afterwards let the button's action run.
    bool tapOk() {
        std::vector<GUIMessageBox*> boxes = game->findAll<GUIMessageBox>();
        if (boxes.size() != 1 || !game->tap(boxes.front()->getOkButton())) return false;
        game->step(5);
        return true;
    }
    static bool onLoginView() {
        // A scene count of 1 makes sure that the hub or the battle is not left on the stack below
        // the login scene.
        return running(CLoginScene::m_this) && CLoginScene::m_this->getCurrentView() == CLoginView::m_this &&
               engine::Director::getInstance()->getSceneCount() == 1;
    }
    // In the hub with the day's bonus taken.
    void enterHub(std::int64_t member) {
        // The role is made over the protocol first, so that the login leads straight to the hub.
        // The name comes from the last three digits: 41002 gives Net2.
        ASSERT_TRUE(e2e::giveRole(dev->gamePort(), member, "Net" + std::to_string(member % 1000)));
        logIn(
            std::to_string(member), [] { return running(CMainScene::m_this); }, kFrames);
        // A failed ASSERT inside logIn returns only from logIn. Without this check the lines below
        // would work on a hub that was never reached.
        if (HasFatalFailure()) return;
        game->step(30);
        // The bonus dialog is claimed if it is open and passed over if not, so the function does
        // not depend on whether the day's bonus is still due.
        if (CLoginAward::m_this != nullptr && game->find<CLoginAward>() != nullptr) {
            game->step(20);
            game->tap(CLoginAward::getHinstance()->getClaimButton());
            ASSERT_TRUE(wait([this] { return game->find<CLoginAward>() == nullptr && !busy(); }));
        }
        game->step(5);
    }
    // The box of a lost connection, one, with its text; its OK leads to the login screen.
    void expectLostBoxLeadingToLogin() {
        ASSERT_TRUE(wait([this] { return boxCount() > 0; }));
        // A second box could come a little later than the first; the extra frames give it time to
        // appear before the count.
        game->step(60);
        EXPECT_EQ(boxCount(), 1);
        EXPECT_EQ(boxTitle(), text("lianjieshibai"));
        shot("lost");
        ASSERT_TRUE(tapOk());
        // Only 60 frames are allowed, because going back to the login screen needs nothing from a
        // server, and here there is none.
        ASSERT_TRUE(wait([] { return onLoginView(); }, 60));
        game->step(10);
        EXPECT_EQ(CMainScene::m_this, nullptr);
        // The player's data must be cleared as well, all five team places back to -1, so that the
        // next login does not start with the old role's team.
        EXPECT_EQ(CPlayerDataManager::getHinstance()->getTeamInfo(), std::vector<int>(5, -1));
        EXPECT_EQ(boxCount(), 0);
        shot("back-at-login");
    }
};

TEST_F(ConnectionE2E, ASecondLoginKicksTheFirstWhoseOkLeadsToLoginAndInAgain) {
    constexpr std::int64_t kMember = 41001;
    enterHub(kMember);
    if (HasFatalFailure()) return;

    e2e::ProtoClient second;
    // The protocol client logs in to the same account and enters with the same role, read from the
    // game's own data, while the game is still in the hub.
    ASSERT_TRUE(e2e::loginAs(second, dev->gamePort(), kMember));
    net_protocol::C2PEnterGame enter;
    enter.set_role_id(CPlayerDataManager::getHinstance()->getRoleProfile().role_id());
    second.send(kMsgC2PEnterGame, enter);
    ASSERT_TRUE(second.waitFor(kMsgP2CEnterGame));

    ASSERT_TRUE(wait([this] { return boxCount() > 0; }));
    game->step(120);  // the server's close after the kick is no second box
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("systemError10002"));
    shot("kicked");
    ASSERT_TRUE(tapOk());
    ASSERT_TRUE(wait([] { return onLoginView() && !busy(); }, 60));
    EXPECT_EQ(CMainScene::m_this, nullptr);
    // The connection must be closed on the client's side too; the login that follows has to open a
    // new one.
    EXPECT_FALSE(NetServer::isConnected());
    shot("back-at-login");

    game->step(10);
    // The same client goes in again without a restart, which shows that the kick left nothing
    // behind that blocks a login.
    ASSERT_TRUE(game->tap(CLoginView::getHinstance()->getStartButton()));
    ASSERT_TRUE(wait([] { return running(CMainScene::m_this); }));
    game->step(30);
    EXPECT_EQ(CPlayerDataManager::getHinstance()->getRoleProfile().role_id(), enter.role_id());
    shot("in-again");
}

TEST_F(ConnectionE2E, TheServerGoneInTheHubLeadsBackToLogin) {
    enterHub(41002);
    if (HasFatalFailure()) return;
    // Stops the server while the client sits idle in the hub, so the loss must be noticed without
    // any request being made.
    dev.reset();
    expectLostBoxLeadingToLogin();
}

TEST_F(ConnectionE2E, TheServerGoneInABattleLeadsBackToLogin) {
    enterHub(41003);
    if (HasFatalFailure()) return;
    // The quest's entry supplies the battle scene id, so the prepare scene can be opened directly,
    // without the way over the map.
    const sTaskInfo* task = CTaskConfig::getHinstance()->getTaskById(kFirstQuest);
    ASSERT_NE(task, nullptr);
    CFightPrepare::open(kFirstQuest, task->Battle_Scenes_ID);
    ASSERT_TRUE(wait([] { return running(CFightPrepare::m_this); }));
    game->step(20);
    ASSERT_TRUE(game->tap(CFightPrepare::getHinstance()->getStartButton()));
    ASSERT_TRUE(wait([] {
        return dynamic_cast<CFightScene*>(engine::Director::getInstance()->getRunningScene()) != nullptr;
    }));
    // The running scene alone does not mean that the battle has begun. The log line does, and 60
    // more frames put the loss of the server in the middle of it.
    ASSERT_TRUE(wait([this] { return game->logContains("enter fight,actionSize:"); }));
    game->step(60);
    dev.reset();
    expectLostBoxLeadingToLogin();
}

class MaintenanceE2E : public ConnectionE2E {
protected:
    // The list replaces the fixture's arguments, so the finished tutorial has to be asked for
    // again beside the maintenance mode.
    std::vector<std::string> serverArgs() const override { return {"--guide-done", "--maintenance"}; }
};

// The refusal comes with the server's close: it shows at once, with its text, and the busy indicator goes.
TEST_F(MaintenanceE2E, TheRefusalShowsAtOnce) {
    // The client is set up by hand here, as enterHub expects to arrive in the hub and this login
    // must be refused.
    testsupport::ClientConfig client;
    dev->configure(client.host);
    client.host.memberId = "41004";
    game = std::make_unique<testsupport::HeadlessClient>(client);
    ASSERT_TRUE(game->start()) << game->error();
    ASSERT_TRUE(
        wait([] { return running(CLoginScene::m_this) && CLoginView::m_this != nullptr && !busy(); }));
    game->step(2);
    // The server in maintenance is listed as such; it is the one the test chooses all the same.
    ASSERT_GT(CServerManager::getHinstance()->getAllServers().size(), 0u);
    CLoginView::getHinstance()->setCurrentSelectServer(
        CServerManager::getHinstance()->getAllServers().front());
    ASSERT_TRUE(game->tap(CLoginView::getHinstance()->getStartButton()));
    // At most 180 frames instead of the usual 7200: a refusal that only showed after a long
    // timeout would fail here.
    ASSERT_TRUE(wait([this] { return boxCount() > 0; }, 60 * 3));
    game->step(2);
    EXPECT_EQ(boxCount(), 1);
    EXPECT_EQ(boxTitle(), text("systemError10001"));
    EXPECT_FALSE(busy());
    shot("maintenance");
    // The server's close must not add a second box for a lost connection on top of the refusal.
    game->step(120);
    EXPECT_EQ(boxCount(), 1);
    ASSERT_TRUE(tapOk());
    EXPECT_TRUE(onLoginView());
}

}  // namespace
