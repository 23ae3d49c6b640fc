// The hub against the real devserver: arriving with the server's state in the header, the first daily
// entry's bonus, buying action points (and the prompt without gems), the mail list request, and the way
// from the world map to a city, a point and its tasks, with the checks before a quest.

#include <gtest/gtest.h>
#include "PlayerDataAccess.h"

#include <memory>
#include <string>

#include "DevServerTest.h"
#include "Harness.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "ProtoClient.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelTTF.h"
#include "host/desktop/PaymentNotice.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/TouchableSprite.h"
#include "view/Waiting.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/characters/IconContainer.h"
#include "view/fight/FightPrepare.h"
#include "view/main/ActionPurchase.h"
#include "view/main/LoginAward.h"
#include "view/main/MainScene.h"
#include "view/main/NavBar.h"
#include "view/main/PlayerHeadInfo.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"
#include "view/map/TaskListView.h"
#include "view/storehouse/LackMoneyDialog.h"

#ifndef HUB_SCREENSHOT_DIR
#define HUB_SCREENSHOT_DIR "."
#endif

namespace {

using namespace net_protocol;
constexpr long kFrames = 3600;
constexpr int kFirstQuest = 70324;

// Looks up the expected texts in the same string table as the game, so the tests compare by key
// and survive a change of wording.
std::string text(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }

class HubE2E : public testsupport::DevServerTest {
protected:
    // ---- the role's history, played by a protocol client before the game logs in
    void protoLogin(e2e::ProtoClient& c) {
        // Creates the role and enters the world once, as the game would, and stores the server's
        // first data in initial, against which the header is checked later. The steps depend on
        // each other: the role id for entering comes from the creation's answer.
        ASSERT_TRUE(c.connect(dev->gamePort()));
        C2PLoginVostrik msg;
        msg.set_member_id(member);
        msg.set_token(host::desktop::makeDevLoginToken(std::to_string(member)).value_or(""));
        c.send(kMsgC2PLoginVostrik, msg);
        P2CLogin answer;
        ASSERT_TRUE(c.expect(kMsgP2CLogin, &answer));
        C2PCreateRole create;
        create.set_name("Hubbe");
        create.set_type(kRoleTypeDefMale);
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        ASSERT_TRUE(c.expect(kMsgP2CCreateRole, &made));
        ASSERT_EQ(made.result(), 0);
        C2PEnterGame enter;
        enter.set_role_id(made.role().role_id());
        c.send(kMsgC2PEnterGame, enter);
        ASSERT_TRUE(c.waitFor(kMsgP2CEnterGame));
        c.send(kMsgC2GEnterWorld);
        ASSERT_TRUE(c.expect(kMsgG2CInitData, &initial));
        ASSERT_TRUE(c.waitFor(kMsgG2CEnterWorld));
        // Drops whatever else arrived on entering, so that a later expect does not pick up an old
        // message.
        c.clearPending();
    }
    // Plays the first quest until the action points are below its cost.
    void drainActionPoints(e2e::ProtoClient& c) {
        // The bound turns a server that never refuses into a failure instead of an endless loop.
        // An empty outcome means the quest was played through and the next round starts.
        for (int guard = 0; guard < 40; ++guard) {
            c.clearPending();
            c.send(kMsgC2GGetQuest);
            G2CGetQuest progress;
            ASSERT_TRUE(c.expect(kMsgG2CGetQuest, &progress));
            int battles = 0;
            const std::string outcome =
                e2e::playWholeQuest(c, kFirstQuest, kQuestStateBattle1Start, 10000, &battles);
            if (!outcome.empty()) return;  // refused for lack of points: drained
        }
        FAIL() << "the action points never ran out";
    }
    void buyActionPoints(e2e::ProtoClient& c) {
        c.clearPending();
        c.send(kMsgC2GBuyAP);
        G2CBuyAP answer;
        ASSERT_TRUE(c.expect(kMsgG2CBuyAP, &answer));
        // A refused purchase fails here, so the tests that build on it do not start with the wrong
        // amount of points or gems.
        ASSERT_EQ(answer.result(), 0);
    }

    // ---- the game
    void startGame() {
        // Waits for the main scene only. The bonus dialog may still lie over it, which is why the
        // tests call claimBonus before they tap anything else.
        logIn(
            std::to_string(member), [] { return running(CMainScene::m_this); }, kFrames);
    }
    void claimBonus() { claimLoginBonus(kFrames); }
    void openWorldMap() {
        ASSERT_TRUE(game->tap(game->findPicture("renwu.png")));
        // The tap only starts the change of page. The map's instance is used right after this, so
        // its page must be the current one first.
        ASSERT_TRUE(wait([] { return CMainScene::getHinstance()->getCurrentView() == CMapView::m_this; }));
        game->step(40);
    }
    void openFirstPoint() {
        // Goes down two levels: point 1 of the world map opens the city map, and point 80001 there
        // opens the task list. The sprite of the second tap can be hit only once the city map is
        // visible.
        CMapView* view = CMapView::getHinstance();
        ASSERT_TRUE(game->tap(view->getWorldMap()->getPointSprite(1)));
        ASSERT_TRUE(wait([view] { return view->getCityMap()->isVisible(); }));
        game->step(20);
        shot("city");
        ASSERT_TRUE(game->tap(view->getCityMap()->getPointSprite(80001)));
        ASSERT_TRUE(wait([this] { return game->find<CTaskListView>() != nullptr; }));
        game->step(20);
    }
    void chooseFirstTask() {
        ASSERT_TRUE(wait([this] { return game->find<CTaskListView>() != nullptr; }));
        std::vector<CTaskItemNode*> rows = game->findAll<CTaskItemNode>();
        ASSERT_FALSE(rows.empty());
        // Prefers the row of the first quest wherever it stands in the list, and falls back to the
        // first row if it is not there.
        CTaskItemNode* first = rows.front();
        for (CTaskItemNode* row : rows)
            if (row->getTaskId() == kFirstQuest) first = row;
        ASSERT_TRUE(game->tap(first));
        game->step(3);
    }
    // Unlike openFirstPoint this starts on the city map, where the view still is after a refused
    // task, and only opens the list again.
    void reopenPoint() {
        CMapView* view = CMapView::getHinstance();
        ASSERT_TRUE(game->tap(view->getCityMap()->getPointSprite(80001)));
        ASSERT_TRUE(wait([this] { return game->find<CTaskListView>() != nullptr; }));
        game->step(10);
    }

    bool wait(const std::function<bool()>& condition) { return game->waitFor(condition, kFrames); }
    // One entry for each open box, in the order found. A box without a title adds an empty string,
    // so comparing with a list of one title also proves that no second box is open.
    std::vector<std::string> boxTitles() {
        std::vector<std::string> titles;
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>()) {
            std::string t;
            if (box->getTitle() != nullptr) testsupport::labelTextOf(box->getTitle(), t);
            titles.push_back(t);
        }
        return titles;
    }
    void closeBoxes() {
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>()) game->tap(box->getOkButton());
        // The boxes need a few frames to go; the next tap would otherwise meet them.
        game->step(2);
    }
    void shot(const std::string& name) {
        // The test's name goes into the file name, because several tests use the same picture
        // names.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(game->screenshot(std::string(HUB_SCREENSHOT_DIR) + "/" + test + "-" + name + ".png"));
    }

    // Used both by the protocol client and by the game, so the game logs in to the role whose
    // history was just played.
    std::int64_t member = 41001;
    G2CInitData initial;
};

TEST_F(HubE2E, ArrivingShowsTheServersStateAndTheFirstDailyEntryTheBonus) {
    {
        // The block ends the protocol client before the game logs in with the same account; two
        // sessions at once would get one of them kicked.
        e2e::ProtoClient c;
        protoLogin(c);
    }
    startGame();
    ASSERT_TRUE(wait([this] { return game->find<CLoginAward>() != nullptr; }));
    game->step(20);
    shot("1-bonus");
    CLoginAward* award = CLoginAward::getHinstance();
    // Before the claim no day may be ticked, and the marker below must stand at the first slot.
    for (std::size_t day = 0; day < award->getDayCount(); ++day)
        EXPECT_FALSE(award->getCheckMark(day)->isVisible());
    EXPECT_EQ(award->getDayMarker()->getPositionX(), award->getSlot(0)->getPositionX());
    claimBonus();
    shot("2-home");

    CPlayerHeadInfo* head = CPlayerHeadInfo::getHinstance();
    EXPECT_EQ(head->getNameLabel()->getString(), "Hubbe");
    EXPECT_EQ(head->getLevelLabel()->getValueLabel()->getString(), std::to_string(initial.level()));
    EXPECT_EQ(head->getActionLabel()->getString(), std::to_string(initial.ap()));
    // The question marks match no number, so a resource missing from the server's data fails the
    // comparison below. Every type other than gold is taken as gems.
    std::string gold = "?", gems = "?";
    for (const G2CRes& r : initial.res())
        (r.type() == kResTypeGold ? gold : gems) = std::to_string(r.value());
    EXPECT_EQ(head->getGoldLabel()->getString(), gold);
    EXPECT_EQ(head->getGemLabel()->getString(), gems);
    // The bar is a percentage of the maximum: 30 points of 120 would be 25. The tolerance covers
    // rounding in floating point.
    EXPECT_NEAR(head->getActionBar()->getPercentage(), 100.0 * initial.ap() / initial.ap_max(), 0.01);

    // Each visit of the home page asks for the mail list; the answer comes back.
    EXPECT_TRUE(game->logContains("send code : 6200800"));
    // The answer takes a round trip, so it is waited for, while the request must already be in the
    // log.
    EXPECT_TRUE(wait([this] { return game->logContains("recv code : 6300800"); }));
    EXPECT_TRUE(boxTitles().empty());
}

TEST_F(HubE2E, TooFewActionPointsOpenThePurchaseWhichRefillsThem) {
    {
        e2e::ProtoClient c;
        protoLogin(c);
        drainActionPoints(c);
    }
    startGame();
    claimBonus();
    const int before = PlayerDataTestAccess::actionPoint(CPlayerDataManager::getHinstance());
    // The condition for the rest of the test: the purchase only opens because the points no longer
    // cover the quest.
    ASSERT_LT(before, 5);
    openWorldMap();
    shot("1-world-map");
    openFirstPoint();
    chooseFirstTask();
    ASSERT_TRUE(wait([this] { return game->find<CActionPurchase>() != nullptr; }));
    game->step(10);
    shot("2-purchase");
    ASSERT_TRUE(game->tap(CActionPurchase::getHinstance()->getBuyButton()));
    // The result box and the end of the busy state may come in different frames; both are needed
    // before the picture is taken.
    ASSERT_TRUE(wait([this] { return !boxTitles().empty() && !busy(); }));
    game->step(10);
    shot("3-bought");
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("apBuyResult0")});
    // Polled, since the new points may reach the client's data later than the box. The header is
    // read after that and must show the same 120.
    EXPECT_TRUE(
        wait([] { return PlayerDataTestAccess::actionPoint(CPlayerDataManager::getHinstance()) == 120; }));
    EXPECT_EQ(CPlayerHeadInfo::getHinstance()->getActionLabel()->getString(), "120");
    EXPECT_EQ(CPlayerHeadInfo::getHinstance()->getGemLabel()->getString(), "40");
}

TEST_F(HubE2E, WithoutGemsThePurchaseLeadsToTheShopPrompt) {
    {
        e2e::ProtoClient c;
        protoLogin(c);
        // The first refill spends gems and fills the points up again, so they must be drained a
        // second time before the quest is refused. One purchase leaves 40 gems, as the test above
        // shows, and that is too little for another.
        drainActionPoints(c);
        buyActionPoints(c);
        drainActionPoints(c);
    }
    startGame();
    claimBonus();
    openWorldMap();
    openFirstPoint();
    chooseFirstTask();
    ASSERT_TRUE(wait([this] { return game->find<CActionPurchase>() != nullptr; }));
    ASSERT_TRUE(game->tap(CActionPurchase::getHinstance()->getBuyButton()));
    // The same button as in the test above now brings up the prompt for gems instead of a result
    // box.
    ASSERT_TRUE(wait([this] { return game->find<CLackMoneyDialog>() != nullptr && !busy(); }));
    game->step(10);
    shot("no-gems");
    // The prompt is itself found as a message box, so its title is the only one in the list.
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("baoshibuzu")});
    // OK leads to the shop.
    ASSERT_TRUE(game->tap(CLackMoneyDialog::getHinstance()->getOkButton()));
    game->step(3);
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentIndex(), kShopView);
}

TEST_F(HubE2E, TheWorldMapLeadsToATaskListAndTheTeamIsCheckedBeforeTheQuest) {
    {
        e2e::ProtoClient c;
        protoLogin(c);
    }
    startGame();
    claimBonus();
    openWorldMap();
    shot("1-world-map");
    CMapView* view = CMapView::getHinstance();
    // A grey point is one the player has not reached yet: a new role has the first city open and
    // the second closed.
    EXPECT_FALSE(view->getWorldMap()->getPointSprite(1)->isGray());
    EXPECT_TRUE(view->getWorldMap()->getPointSprite(2)->isGray());
    openFirstPoint();
    shot("2-task-list");
    EXPECT_EQ(CTaskListView::getHinstance()->getTaskIds(), std::vector<int>{kFirstQuest});

    // The server never lets a team get into these states: the client's copy is put there.
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    // Both values are kept because the two faults are tested one at a time. Each is put right
    // before the next is made, so that every refusal has exactly one cause.
    const int leader = PlayerDataTestAccess::team(data)[0], fifth = PlayerDataTestAccess::team(data)[4];
    PlayerDataTestAccess::team(data)[0] = 7;
    chooseFirstTask();
    // Checked without a wait: the client finds the fault by itself within the few frames that
    // chooseFirstTask steps, with no answer from the server needed.
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("leaderposerror")});
    shot("3-leader");
    closeBoxes();
    PlayerDataTestAccess::team(data)[0] = leader;
    // -1 marks an empty place, so the team is one short while its leader is right again.
    PlayerDataTestAccess::team(data)[4] = -1;
    // The refused tap used up the task list, so it is opened again from its point before each new
    // try.
    reopenPoint();
    chooseFirstTask();
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("teamcounterror")});
    closeBoxes();
    PlayerDataTestAccess::team(data)[4] = fifth;
    reopenPoint();
    chooseFirstTask();
    // With the team restored the same tap passes both checks, and the prepare scene opens for the
    // quest chosen.
    EXPECT_TRUE(boxTitles().empty());
    EXPECT_TRUE(game->logContains("open fight prepare quest:70324"));
    ASSERT_TRUE(wait([] { return running(CFightPrepare::m_this); }));
    EXPECT_EQ(CFightPrepare::m_this->getRequest().questId, kFirstQuest);
    game->step(30);
    shot("4-fight-prepare");
}

}  // namespace
