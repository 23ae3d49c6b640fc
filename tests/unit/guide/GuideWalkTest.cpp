// The tutorial walked step by step on the screens: each step's highlight lies on the node its screen
// waits for, a tap there (through the real touch dispatch, past the gate) finishes it, and the server
// hears of every step once.

#include "GuideFixture.h"
#include "SceneQuery.h"
#include "guilde/GuideSteps.h"
#include "uicontroll/GUIButton.h"
#include "view/characters/ItemSelectListView.h"
#include "view/fight/FightPrepare.h"
#include "view/main/NavBar.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"
#include "view/map/TaskListView.h"
#include "view/scan/ScanView.h"
#include "view/team/RoleImageNode.h"
#include "view/team/TeamMemberInfo.h"
#include "view/team/TeamView.h"
#include "view/characters/IconContainer.h"

using guidetest::GuideTest;

namespace {
class GuideWalkTest : public GuideTest {
protected:
    // The navigation entry's frame (its picture fills the row).
    static engine::Node* navEntry(int index) {
        engine::TableViewCell* cell = CNavBar::m_this->getList()->getTableView()->cellAtIndex(index);
        return cell != nullptr ? cell->getChildByTag(CNavBar::kFrameTag) : nullptr;
    }
    // Checks that step `step` is shown with its highlight on `box`, then taps the box's centre.
    void expectStepOn(int step, const engine::Rect& box) {
        CGuideController* guide = CGuideController::m_this;
        ASSERT_NE(guide, nullptr);
        ASSERT_EQ(guide->getCurrentStepId(), step);
        ASSERT_TRUE(guide->isRunning());
        EXPECT_TRUE(liesOn(highlight(), box)) << "step " << step;
        client().tapAt(centre(box));
        client().step(2);
    }
    void expectStepOn(int step, engine::Node* node, engine::Size size = engine::Size()) {
        ASSERT_NE(node, nullptr) << "step " << step;
        expectStepOn(step, worldBox(node, size));
    }
    // The main scene back on top, as the end of a fight leaves it.
    void backToMainScene() {
        engine::Director* director = engine::Director::getInstance();
        while (director->getSceneCount() > 1) {
            director->popScene();
            client().step(2);
        }
        if (director->getRunningScene() != CMainScene::m_this) {
            director->replaceScene(CMainScene::m_this);
            client().step(2);
        }
        client().step(2);
    }
};
}  // namespace

TEST_F(GuideWalkTest, TheNavigationStepsAndTheScanPictureLieOnWhatTheyWaitFor) {
    openAt(0);
    expectStepOn(guidestep::kOpenScan, navEntry(kScanView));
    EXPECT_EQ(CMainScene::m_this->getCurrentIndex(), kScanView);
    EXPECT_EQ(CGuideController::m_this->getCurrentStepId(), guidestep::kScanButton);
    EXPECT_EQ(stepReports(), 1);
}

TEST_F(GuideWalkTest, TheScanPicturesButtonAndTheTeamEntry) {
    CGuideController* guide = openAt(2);
    ASSERT_NE(guide, nullptr);
    // Resumed at the third step: the scan view behind the step's own picture.
    EXPECT_EQ(CMainScene::m_this->getCurrentIndex(), kScanView);
    engine::Node* ok = nullptr;
    for (GUIButton* button : testsupport::findAll<GUIButton>(guide->getOverlay(), true)) ok = button;
    ASSERT_NE(ok, nullptr);
    const engine::Vec2 at = testsupport::centreOf(ok);
    expectStepOn(guidestep::kScanPictureOk, engine::Rect(at.x - 1, at.y - 1, 2, 2));
    EXPECT_EQ(guide->getOverlay()->getChildByTag(CGuideStep::kPictureTag), nullptr);
    // The bar has scrolled so that the team entry shows.
    expectStepOn(guidestep::kOpenTeam, navEntry(kTeamView));
    EXPECT_EQ(CMainScene::m_this->getCurrentIndex(), kTeamView);
    EXPECT_EQ(stepReports(), 2);
}

TEST_F(GuideWalkTest, FromTheHomeEntryThroughTheFirstQuestToTheChallengeEntry) {
    CGuideController* guide = openAt(16);
    ASSERT_NE(guide, nullptr);
    expectStepOn(guidestep::kOpenHome, navEntry(kHomeView));
    expectStepOn(guidestep::kOpenMap, navEntry(kMapView));
    CMapView* map = CMapView::m_this;
    ASSERT_NE(map, nullptr);
    client().step(30);  // the world map scrolls to the icon
    expectStepOn(guidestep::kChooseCity, map->getWorldMap()->getPointSprite(1));
    ASSERT_TRUE(map->getCityMap()->isVisible());
    expectStepOn(guidestep::kChoosePoint, map->getCityMap()->getPointSprite(CGuideController::kTaskPoint));
    CTaskListView* tasks = CTaskListView::m_this;
    ASSERT_NE(tasks, nullptr);
    expectStepOn(guidestep::kChooseTask, rowBox(tasks->getTable(), 0));
    client().step(4);
    CFightPrepare* prepare = CFightPrepare::m_this;
    ASSERT_NE(prepare, nullptr);
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), prepare);
    // The overlay followed the pushed scene.
    EXPECT_EQ(guide->getOverlay()->getParent(), prepare);
    // Behind the preparation the map is back on the world map.
    EXPECT_TRUE(map->getWorldMap()->isVisible());
    EXPECT_EQ(stepReports(), 5);

    expectStepOn(guidestep::kPrepareOpenSlot, rowBox(prepare->getItemList(), 0));
    CItemSelectListView* list = CItemSelectListView::m_this;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    expectStepOn(guidestep::kPrepareChooseItem, rowBox(list->getTable(), 0));
    EXPECT_EQ(prepare->m_items[0], kPotion);
    EXPECT_EQ(stepReports(), 5) << "the item steps count with the fight";
    EXPECT_TRUE(guide->isStopRequested());

    GUIButton* start = prepare->getStartButton();
    expectStepOn(guidestep::kPrepareStart, start);
    // Started with a real tap: the two item steps and the start are counted now, and the tutorial
    // stands still until the main scene is back.
    EXPECT_EQ(stepReports(), 8);
    EXPECT_FALSE(guide->isRunning());
    EXPECT_EQ(guide->getOverlay()->getParent(), nullptr);

    // The summary has fetched the quest progress again: no quest under way.
    setQuest(kFirstTask, 1, 0);
    backToMainScene();
    ASSERT_TRUE(guide->isRunning());
    EXPECT_EQ(stepReports(), 8) << "resuming after the fight reports nothing";
    expectStepOn(guidestep::kOpenChallenge, navEntry(kChallengeView));
    EXPECT_EQ(stepReports(), 9);
    EXPECT_EQ(guide->getReportedSteps(), guide->getStepCount());
    EXPECT_FALSE(guide->isRunning());
    EXPECT_FALSE(gate()->isActive());
    EXPECT_TRUE(CNavBar::m_this->isDragEnabled());
}

TEST_F(GuideWalkTest, TheScanViewsButtonFinishesTheScanStepWithoutScanning) {
    openAt(1);
    ASSERT_EQ(CMainScene::m_this->getCurrentIndex(), kScanView);
    CScanView* scan = CScanView::m_this;
    ASSERT_NE(scan, nullptr);
    expectStepOn(guidestep::kScanButton, scan->getStartButton());
    EXPECT_EQ(CGuideController::m_this->getCurrentStepId(), guidestep::kScanPictureOk);
    EXPECT_FALSE(client().logContains("starScanView"));
    EXPECT_EQ(stepReports(), 1);
}

TEST_F(GuideWalkTest, TheTeamStepsLieOnMembersOneToFourTheFigureAndTheChoicesFirstRow) {
    CGuideController* guide = openAt(4);
    ASSERT_NE(guide, nullptr);
    CTeamView* team = CTeamView::m_this;
    ASSERT_NE(team, nullptr);
    ASSERT_EQ(CMainScene::m_this->getCurrentIndex(), kTeamView);
    for (int member = 1; member <= 4; ++member) {
        SCOPED_TRACE(member);
        const int before = data->getTeamInfo()[static_cast<std::size_t>(member)];
        expectStepOn(guidestep::teamStep(guidestep::kTeamTouchMember1, member), team->getMemberIcon(member));
        EXPECT_EQ(team->getSelectedSlot(), member);
        expectStepOn(guidestep::teamStep(guidestep::kTeamOpenChoice1, member),
                     team->getMemberInfo()->getRoleImageNode()->getFrame());
        CItemSelectListView* list = CItemSelectListView::m_this;
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        ASSERT_GT(list->getRowCount(), 0u);
        expectStepOn(guidestep::teamStep(guidestep::kTeamChosen1, member), rowBox(list->getTable(), 0));
        EXPECT_NE(team->getTeamCopy(member), before) << "the first row's companion stands in the slot";
        // The server takes the new team (the busy indicator waits for its answer).
        ASSERT_TRUE(server().hasSent(kMsgC2GUpdateTeam));
        net_protocol::G2CUpdateTeam taken;
        taken.set_result(0);
        *taken.mutable_team() = server().lastSent<net_protocol::Team>(kMsgC2GUpdateTeam);
        deliver(kMsgG2CUpdateTeam, taken);
    }
    EXPECT_EQ(guide->getCurrentStepId(), guidestep::kOpenHome);
    EXPECT_EQ(stepReports(), 12);
    expectStepOn(guidestep::kOpenHome, navEntry(kHomeView));
}

TEST_F(GuideWalkTest, ResumedTeamStepsShowTheirMemberAndChoice) {
    struct Case {
        int progress;     // steps done
        int slot;         // the member selected on resuming
        bool choiceOpen;  // resumed at 8, 11 or 14 the previous member's choice is made again and closed
    };
    const Case cases[] = {{5, 1, false}, {6, 1, true}, {7, 1, false}, {11, 3, false}, {15, 4, true}};
    openAt(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        CGuideController* guide = reenterAt(c.progress);
        ASSERT_NE(guide, nullptr);
        client().step(2);
        ASSERT_EQ(guide->getCurrentStepId(), c.progress + 1);
        ASSERT_NE(CTeamView::m_this, nullptr);
        EXPECT_EQ(CMainScene::m_this->getCurrentIndex(), kTeamView);
        EXPECT_EQ(CTeamView::m_this->getSelectedSlot(), c.slot);
        CItemSelectListView* list = CItemSelectListView::m_this;
        EXPECT_EQ(list != nullptr && list->isVisible() && list->getParent() != nullptr, c.choiceOpen);
        if (list != nullptr && list->getParent() != nullptr) list->removeFromParent();
    }
}
