// The way back to the login screen from the hub and from a battle: the lost connection's box and the
// kick's box both lead there with the player data cleared, and the player can log in again.

#include <gtest/gtest.h>

#include "HubFixture.h"
#include "data/PublicDataManager.h"
#include "view/Waiting.h"
#include "view/game/FightScene.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"

namespace {

class LogOff : public hubtest::HubTest {
protected:
    void SetUp() override {
        hubtest::HubTest::SetUp();
        // Logged in: from now on a lost connection is an error (the login answer clears the flag).
        CPublicDataManager::getHinstance()->setExpectedDisconnect(false);
    }
    bool tapOk() {
        std::vector<GUIMessageBox*> boxes = client().findAll<GUIMessageBox>();
        if (boxes.size() != 1) return false;
        const bool tapped = client().tap(boxes.front()->getOkButton());
        client().step(5);
        return tapped;
    }
    // The login scene alone on the stage with the login view, the hub gone, the player data cleared.
    void expectBackAtLogin() {
        engine::Director* director = engine::Director::getInstance();
        ASSERT_NE(CLoginScene::m_this, nullptr);
        EXPECT_EQ(director->getRunningScene(), CLoginScene::m_this);
        EXPECT_EQ(director->getSceneCount(), 1u);
        EXPECT_EQ(CLoginScene::m_this->getCurrentView(), CLoginView::m_this);
        EXPECT_EQ(CMainScene::m_this, nullptr);
        EXPECT_FALSE(NetServer::isConnected());
        EXPECT_FALSE(CWaiting::m_this != nullptr && CWaiting::m_this->isShown());
        EXPECT_TRUE(client().findAll<GUIMessageBox>().empty());
        CPlayerDataManager* player = CPlayerDataManager::getHinstance();
        EXPECT_EQ(player->getGold(), 0);
        EXPECT_TRUE(player->getCharacters().empty());
        EXPECT_EQ(player->getTeamInfo(), std::vector<int>(5, -1));
    }
    // Start on the login screen reaches the game server again.
    void expectLoginAgain() {
        server().clearSent();
        ASSERT_TRUE(client().tap(CLoginView::getHinstance()->getStartButton()));
        EXPECT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PLoginVostrik); }, 60));
    }
};

TEST_F(LogOff, TheConnectionLostInTheHubLeadsBackToLogin) {
    openHub();
    client().step(5);
    server().dropConnection();
    client().step(3);
    ASSERT_EQ(boxTitles(), std::vector<std::string>{text("lianjieshibai")});
    ASSERT_TRUE(tapOk());
    expectBackAtLogin();
    expectLoginAgain();
}

TEST_F(LogOff, AKickInTheHubShowsItsTextAloneAndLeadsBackToLogin) {
    openHub();
    client().step(5);
    net_protocol::P2CKick kick;
    kick.mutable_notice()->set_type(10002);
    kick.mutable_notice()->add_text("signed in elsewhere");
    ASSERT_TRUE(server().reply(kMsgP2CKick, kick));
    server().dropConnection();
    client().step(60);
    ASSERT_EQ(boxTitles(), std::vector<std::string>{text("systemError10002")});
    ASSERT_TRUE(tapOk());
    expectBackAtLogin();
    expectLoginAgain();
}

// A battle pushed over the hub: OK leaves both, the hub never coming back on the stage on the way (it
// would send its requests into the closed connection), and the battle's scene is let go.
TEST_F(LogOff, TheConnectionLostInABattleLeadsBackToLogin) {
    openHub();
    client().step(5);
    CFightScene* fight = CPublicDataManager::getHinstance()->getFightScene();
    engine::Director::getInstance()->pushScene(fight);
    ASSERT_TRUE(client().stepUntil([fight] { return fight->isRunning(); }, 10));
    fight->retain();  // to see it let go
    server().clearSent();
    server().dropConnection();
    client().step(3);
    ASSERT_EQ(boxTitles(), std::vector<std::string>{text("lianjieshibai")});
    ASSERT_TRUE(tapOk());
    expectBackAtLogin();
    EXPECT_EQ(server().countSent(kMsgC2GGetLoginBonus), 0);
    EXPECT_EQ(server().countSent(kMsgC2GGetAllMail), 0);
    EXPECT_FALSE(fight->isRunning());
    EXPECT_EQ(fight->getReferenceCount(), 1u);  // ours alone: the stage and the public data let it go
    fight->release();
    expectLoginAgain();
}

}  // namespace
