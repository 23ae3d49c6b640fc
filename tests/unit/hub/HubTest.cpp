// The hub: view switching, the header, the login bonus, the action-point purchase answer, the mail
// indicator, the tutorial gate's navigation steps and the main scene's teardown.

#include <utility>
#include "PlayerDataAccess.h"

#include "HubFixture.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "guilde/GuideConfig.h"
#include "guilde/GuideGate.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"
#include "view/characters/IconContainer.h"
#include "view/main/ActionPurchase.h"
#include "view/main/LoginAward.h"
#include "view/main/MessageTip.h"
#include "view/main/NavBar.h"
#include "view/main/PlayerHeadInfo.h"
#include "view/map/MapView.h"
#include "view/scan/ScanView.h"
#include "view/social/SocialView.h"
#include "view/storehouse/LackMoneyDialog.h"

using hubtest::HubTest;

// An index outside 0 to 11 leaves the shown view alone, yet the navigation bar still records it as
// selected. Code that reads getCurrentSelect must therefore be ready for values that match no
// view.
TEST_F(HubTest, OnlyIndexesZeroToElevenSwitchTheView) {
    openHub();
    CMainScene* scene = CMainScene::getHinstance();
    ASSERT_EQ(scene->getCurrentView(), CHomeView::m_this);
    for (int bad : {12, -1, -100}) {
        scene->switchToView(bad);
        EXPECT_EQ(scene->getCurrentView(), CHomeView::m_this) << bad;
        EXPECT_EQ(scene->getNavBar()->getCurrentSelect(), bad);
    }
    scene->switchToView(kScanView);
    EXPECT_EQ(scene->getCurrentView(), CScanView::m_this);
    EXPECT_EQ(scene->getNavBar()->getCurrentSelect(), kScanView);
    scene->switchToView(kSocialView);
    EXPECT_EQ(scene->getCurrentView(), CSocialView::m_this);
    EXPECT_EQ(scene->getNavBar()->getCurrentSelect(), kSocialView);
}

TEST_F(HubTest, TouchingANavigationRowSwitchesToItsView) {
    openHub();
    // The row is found by its picture file, so renaming that image breaks this test even though
    // navigation still works.
    engine::Node* map = client().findPicture("renwu.png");
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(client().tap(map));
    client().step(1);
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentView(), CMapView::m_this);
    EXPECT_TRUE(client().logContains("Touched:3"));
}

TEST_F(HubTest, TheHeaderShowsThePlayerDataAndRefreshesOnChange) {
    openHub();
    CPlayerHeadInfo* head = CPlayerHeadInfo::getHinstance();
    EXPECT_EQ(head->getNameLabel()->getString(), "Tester");
    EXPECT_EQ(head->getGoldLabel()->getString(), "20000");
    EXPECT_EQ(head->getGemLabel()->getString(), "100");
    EXPECT_EQ(head->getActionLabel()->getString(), "40");
    EXPECT_NEAR(head->getActionBar()->getPercentage(), 100.0 * 40 / 120, 0.01);

    net_protocol::G2CUpdateAP ap;
    ap.set_ap(40);
    // The points stay at 40 and only the buff is new, so the change of the label to "40+10" must
    // come from the buff.
    ap.set_ap_buff(10);
    ap.set_remain_buy_count(3);
    deliver(kMsgG2CUpdateAP, ap);
    EXPECT_EQ(head->getActionLabel()->getString(), "40+10");
}

TEST_F(HubTest, HeaderPercentagesAreFractionalAndSurviveMissingDivisors) {
    // Integer division showed 0 until full; a zero maximum or a level the table lacks divided by zero.
    EXPECT_NEAR(CPlayerHeadInfo::percentOf(40, 120), 33.333, 0.01);
    EXPECT_EQ(CPlayerHeadInfo::percentOf(40, 0), 0.f);
    EXPECT_EQ(CPlayerHeadInfo::percentOf(40, -5), 0.f);
    // 300 of 120 would be 250 percent; the result is capped at 100.
    EXPECT_EQ(CPlayerHeadInfo::percentOf(300, 120), 100.f);
    openHub();
    // These writes go straight into the player data, past the server messages, which is why
    // updateShow is called by hand below.
    PlayerDataTestAccess::actionPointMax(data) = 0;
    PlayerDataTestAccess::baseData(data).set_level(999);
    PlayerDataTestAccess::baseData(data).set_exp(500);
    CPlayerHeadInfo::getHinstance()->updateShow();
    EXPECT_EQ(CPlayerHeadInfo::getHinstance()->getActionBar()->getPercentage(), 0.f);
    EXPECT_EQ(CPlayerHeadInfo::getHinstance()->getExpBar()->getPercentage(), 0.f);
}

TEST_F(HubTest, ActionPointTextFormatsTheIntegersItHas) {
    EXPECT_EQ(CPlayerHeadInfo::actionPointText(40, 0), "40");
    EXPECT_EQ(CPlayerHeadInfo::actionPointText(40, 10), "40+10");
    // The buff is appended only when it is above zero, so -1 vanishes, while negative points are
    // printed as they are.
    EXPECT_EQ(CPlayerHeadInfo::actionPointText(-3, -1), "-3");
}

TEST_F(HubTest, EnteringTheHubAsksForTheLoginBonusAndTheMailList) {
    openHub();
    // openHub has already answered this request, but the server keeps its record. SetUp cleared
    // that record before the hub opened, so a hit here comes from opening it.
    EXPECT_TRUE(server().hasSent(kMsgC2GGetLoginBonus));
    EXPECT_TRUE(server().hasSent(kMsgC2GGetAllMail));
}

TEST_F(HubTest, ARunningQuestSkipsTheLoginBonus) {
    // The third argument names the quest in progress; setting it is what makes the hub hold back
    // the bonus request.
    setQuest(70324, 0, 70324);
    openHub();
    EXPECT_FALSE(server().hasSent(kMsgC2GGetLoginBonus));
}

TEST_F(HubTest, TheLoginBonusMarksTheDaysTakenAndToday) {
    openHub();
    net_protocol::G2CLoginBonus bonus;
    bonus.set_count(1);
    bonus.set_received(true);
    // This message only confirms a bonus that was taken, so it must not open the award window.
    deliver(kMsgG2CLoginBonusReceived, bonus);
    EXPECT_EQ(client().find<CLoginAward>(), nullptr);

    struct Case {
        int count;
        int checks;
    };
    // The days before today are ticked and today is not, so count 3 gives two ticks and puts the
    // marker on slot index 2.
    for (const Case c : {Case{1, 0}, Case{3, 2}, Case{7, 6}}) {
        bonus.set_count(c.count);
        bonus.set_received(false);
        deliver(kMsgG2CLoginBonus, bonus);
        CLoginAward* award = client().find<CLoginAward>();
        ASSERT_NE(award, nullptr) << c.count;
        int shown = 0;
        for (std::size_t day = 0; day < award->getDayCount(); ++day)
            shown += award->getCheckMark(day)->isVisible();
        EXPECT_EQ(shown, c.checks) << c.count;
        EXPECT_EQ(award->getDayMarker()->getPositionX(), award->getSlot(c.count - 1)->getPositionX())
            << c.count;
        // Claiming closes the window, which each round needs: otherwise the next find could return
        // the window of the previous count.
        ASSERT_TRUE(client().tap(award->getClaimButton()));
        client().step(1);
        EXPECT_EQ(client().find<CLoginAward>(), nullptr);
    }
}

TEST_F(HubTest, ThePurchaseAnswerShowsItsResultOrTheLackOfGems) {
    openHub();
    net_protocol::G2CBuyAP answer;
    // Result 3 is the lack of gems and opens its own dialog; the other results used in these tests
    // show a plain box whose text key ends in the result number.
    answer.set_result(3);
    answer.set_remain_buy_count(5);
    deliver(kMsgG2CBuyAP, answer);
    EXPECT_NE(client().find<CLackMoneyDialog>(), nullptr);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("baoshibuzu")});
    // Closed by hand so that the box list after the next answer holds that answer's box alone.
    CLackMoneyDialog::getHinstance()->hide();

    answer.set_result(1);
    deliver(kMsgG2CBuyAP, answer);
    EXPECT_EQ(client().find<CLackMoneyDialog>(), nullptr);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("apBuyResult1")});
}

TEST_F(HubTest, ThePurchaseDialogFormatsItsCostAndSendsThePurchase) {
    openHub();
    CActionPurchase* dialog = CActionPurchase::getHinstance();
    dialog->show(nullptr);
    client().step(1);
    const std::string expected = formatFromTable("xingdonglitishi", "dd", 60, 80);
    // Guards the comparison below: if the lookup merely returned the key, both sides could agree
    // without any formatted text.
    EXPECT_NE(expected, "xingdonglitishi");
    EXPECT_EQ(dialog->getCostLabel()->getString(), expected);
    ASSERT_TRUE(client().tap(dialog->getBuyButton()));
    EXPECT_TRUE(server().hasSent(kMsgC2GBuyAP));
    // No answer has been delivered yet, so the dialog closes on sending the purchase and does not
    // wait for the result.
    EXPECT_EQ(client().find<CActionPurchase>(), nullptr);
}

TEST_F(HubTest, TheMailIndicatorShowsOnlyACount) {
    openHub();
    CHomeView* home = CHomeView::getHinstance();
    CMessageTip* tip = home->getMessageTip();
    home->setNewMessageCount(0);
    EXPECT_FALSE(tip->isVisible());
    home->setNewMessageCount(1);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->getCountLabel()->getString(), "1");
    // The gift box is shown first so that clearNewMsgState has something to hide; otherwise the
    // last check would prove nothing.
    home->setBoxVisible(true);
    home->clearNewMsgState();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(home->getGiftBox()->isVisible());
}

namespace {
// Stands in for the tutorial so a test can set the current step and see which steps get finished.
// The step count of 30 lies above every step used below, so none of them counts as past the end.
struct FakeGuide : IGuideController {
    int steps = 30;
    int current = 0;
    std::vector<int> finished;
    int getStepCount() const override { return steps; }
    int getCurrentStepId() const override { return current; }
    // Records the step and then moves on, so current has changed once a step is finished.
    void onCurrentStepFinished(engine::Node*) override { finished.push_back(current++); }
    void startRun() override {}
    void clearStopRequest() override {}
    void requestStop() override {}
    void removeTouchGate() override {}
};
}  // namespace

TEST_F(HubTest, NavigationFinishesOnlyTheTutorialStepsThatWaitForIt) {
    openHub();
    FakeGuide guide;
    CGuideGate::setController(&guide);
    CNavBar* bar = CNavBar::getHinstance();
    // Step 1 waits for the scan view, 4 for the team view and 18 for the map. Step 1 with the team
    // view and step 25 with the shop must finish nothing, so the expected list is 1, 4, 18.
    const std::pair<int, int> cases[] = {
        {1, kScanView}, {1, kTeamView}, {4, kTeamView}, {18, kMapView}, {25, kShopView}};
    std::vector<int> expected;
    for (const auto& [step, view] : cases) {
        // Set again each round because finishing a step advances it.
        guide.current = step;
        // The click handler takes the target view from the bar's selection, so this has to come
        // before the call.
        bar->setSelected(view);
        CMainScene::getHinstance()->onNavbarButtonClicked(bar);
        if ((step == 1 && view == kScanView) || (step == 4 && view == kTeamView) ||
            (step == 18 && view == kMapView))
            expected.push_back(step);
    }
    // The guide is a local object; the gate must drop its pointer before the test ends, or later
    // tests would reach a dead object.
    CGuideGate::setController(nullptr);
    EXPECT_EQ(guide.finished, expected);
    // Without a controller no step is current; whether the tutorial is over follows from the table.
    CGuideConfigManager::getHinstance()->Loading();
    const int steps = CGuideConfigManager::getHinstance()->getStepCount();
    ASSERT_GT(steps, 0);
    EXPECT_FALSE(CGuideGate::isTutorialOver(0));
    // The tutorial is over from the step equal to the count, one past the last zero-based step.
    EXPECT_TRUE(CGuideGate::isTutorialOver(steps));
    EXPECT_EQ(CGuideGate::getCurrentStepId(), -1);
}

TEST_F(HubTest, DestroyingTheMainSceneLetsGoOfItsViewsAndANewOneStartsClean) {
    openHub();
    // Visiting the map creates its view, so the teardown is tested with a view that is no longer
    // the one on show.
    CMainScene::getHinstance()->switchToView(kMapView);
    CMainScene::getHinstance()->switchToView(kHomeView);
    ASSERT_NE(CMapView::m_this, nullptr);
    // Back to another scene, and the singleton lets go of the main scene as the login does.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    client().step(2);
    CMainScene* old = CMainScene::m_this;
    // Cleared before the release, so that the next getHinstance builds a new scene and does not
    // hand back the one being destroyed.
    CMainScene::m_this = nullptr;
    old->release();
    client().step(1);
    // Each view has to reset its static pointer when it dies; a stale one would be returned as
    // live by the next getHinstance.
    for (const void* gone :
         {static_cast<const void*>(CNavBar::m_this), static_cast<const void*>(CPlayerHeadInfo::m_this),
          static_cast<const void*>(CHomeView::m_this), static_cast<const void*>(CMessageTip::m_this),
          static_cast<const void*>(CMapView::m_this)})
        EXPECT_EQ(gone, nullptr);
    openHub();
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentView(), CHomeView::m_this);
    EXPECT_EQ(CPlayerHeadInfo::getHinstance()->getNameLabel()->getString(), "Tester");
    net_protocol::G2CBuyAP answer;
    answer.set_result(0);
    answer.set_remain_buy_count(5);
    deliver(kMsgG2CBuyAP, answer);
    // Exactly one box is expected: a message handler left over from the old scene would react as
    // well and add a second.
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("apBuyResult0")});
}

TEST_F(HubTest, TheWelcomeSpeaksFromABubbleBesideTheFigure) {
    openHub();
    GUILabelFont* welcome = CHomeView::getHinstance()->getWelcome();
    engine::Node* bubble = CHomeView::getHinstance()->getWelcomeBubble();
    ASSERT_NE(welcome, nullptr);
    ASSERT_NE(bubble, nullptr);
    engine::Node* figure = welcome->getParent();
    ASSERT_NE(figure, nullptr);
    struct Box {
        float left, bottom, right, top;
    };
    // Converts two opposite corners to world space, so nodes with different parents can be
    // compared. It takes the nodes as unrotated and unflipped, with the first corner at the bottom
    // left.
    auto box = [](const engine::Node* n) {
        const engine::Vec2 a = n->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 b =
            n->convertToWorldSpace(engine::Vec2(n->getContentSize().width, n->getContentSize().height));
        return Box{a.x, a.y, b.x, b.y};
    };
    ASSERT_NE(welcome->getLabelNode(), nullptr);
    // The text is measured on the inner label node, not on the welcome control that holds it.
    const Box text = box(welcome->getLabelNode()), back = box(bubble), body = box(figure);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_GE(text.left, body.right) << "the text covers the figure";
    // The right-hand 110 units belong to the navigation bar; in a window 960 wide the text would
    // have to end by 850.
    EXPECT_LE(text.right, win.width - 110) << "the text runs under the navigation bar";
    EXPECT_GT(text.bottom, body.bottom);
    EXPECT_LT(text.top, body.top);
    // The bubble must enclose the text on all four sides; touching edges are allowed.
    EXPECT_LE(back.left, text.left);
    EXPECT_GE(back.right, text.right);
    EXPECT_LE(back.bottom, text.bottom);
    EXPECT_GE(back.top, text.top);
}
