// The tutorial against the real devserver. A new account walks it from the story through every step
// (scan, team, home, the map, the first quest with its item and its fight, the challenge entry); a role
// part way through logs in again in the middle and resumes at the server's step. Each step is reported
// to the server once and the server's step is the table's length at the end.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "DevServerTest.h"
#include "FightE2E.h"
#include "Harness.h"
#include "ProtoClient.h"
#include "data/PlayerDataManager.h"
#include "engine/scene/Director.h"
#include "guilde/GUITouchFilter.h"
#include "guilde/GuideController.h"
#include "guilde/GuideSteps.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/GUIClippingLayer.h"
#include "view/characters/IconContainer.h"
#include "view/characters/ItemSelectListView.h"
#include "view/fight/FightPrepare.h"
#include "uicontroll/UIEditBox.h"
#include "view/login/RoleCreate.h"
#include "view/main/MainScene.h"
#include "view/main/NavBar.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"
#include "view/map/TaskListView.h"
#include "view/scan/ScanView.h"
#include "view/story/StoryPlayer.h"
#include "view/team/RoleImageNode.h"
#include "view/team/TeamMemberInfo.h"
#include "view/team/TeamView.h"
#include "SceneQuery.h"

#ifndef GUIDE_SCREENSHOT_DIR
#define GUIDE_SCREENSHOT_DIR "."
#endif

namespace {

constexpr long kFrames = 60 * 120;
// The log line of one step report; reports() counts its occurrences.
constexpr const char* kStepReport = "send code : 6201401";

CGuideController* guide() { return CGuideController::m_this; }
// False while there is no controller or the tutorial is not running, so it can be polled from the
// first frame of a login.
bool atStep(int step) {
    return guide() != nullptr && guide()->isRunning() && guide()->getCurrentStepId() == step;
}

class GuideE2E : public testsupport::DevServerTest {
protected:
    void shot(const std::string& name) {
        game->screenshot(std::string(GUIDE_SCREENSHOT_DIR) + "/" + name + ".png");
    }
    bool wait(const std::function<bool()>& condition, long frames = kFrames) {
        return game->waitFor(condition, frames);
    }
    // Counts in the log of the current client only. A test that replaces the client starts again
    // from zero.
    int reports() const {
        int n = 0;
        for (const std::string& line : game->log()) n += line.find(kStepReport) != std::string::npos ? 1 : 0;
        return n;
    }
    // The current step's highlight holds the node's centre; then the node is tapped there.
    void tapStep(int step, engine::Node* node, const std::string& name) {
        // The node argument was already evaluated by the caller, before this wait, so it must
        // exist when the previous step ends. A failed ASSERT leaves only this helper; the calling
        // test goes on to its next line.
        ASSERT_TRUE(wait([step] { return atStep(step); })) << "step " << step;
        game->step(20);
        shot(name);
        ASSERT_NE(node, nullptr) << "step " << step;
        // The filter lets touches through only inside its highlight. Checking that the first
        // rectangle holds the node's centre tells a misplaced highlight apart from a button that
        // does not react.
        ASSERT_NE(GUITouchFilter::m_this, nullptr);
        ASSERT_FALSE(GUITouchFilter::m_this->getTouchableRects().empty());
        EXPECT_TRUE(
            GUITouchFilter::m_this->getTouchableRects().front().containsPoint(testsupport::centreOf(node)))
            << "step " << step;
        ASSERT_TRUE(game->tap(node));
        // The step counts as left when the id changes, when the tutorial stops or when the
        // controller is gone. The last step has no successor, so waiting for a new id alone would
        // time out there.
        ASSERT_TRUE(wait([step] {
            return guide() == nullptr || guide()->getCurrentStepId() != step || !guide()->isRunning();
        })) << "step "
            << step;
        game->step(5);
    }
    // Null when the bar has no cell at that index; tapStep then fails with the step's number.
    static engine::Node* navEntry(int index) {
        engine::TableViewCell* cell = CNavBar::m_this->getList()->getTableView()->cellAtIndex(index);
        return cell != nullptr ? cell->getChildByTag(CNavBar::kFrameTag) : nullptr;
    }
    // The tap goes to the cell's first child, or to the cell itself if it has no children. Null
    // when the table has no first row.
    static engine::Node* firstRow(GUITableView* list) {
        engine::TableViewCell* cell = list->getTableView()->cellAtIndex(0);
        return cell != nullptr && !cell->getChildren().empty() ? cell->getChildren().front() : cell;
    }
    // Asks the server's database directly through the sqlite3 command, so the result does not
    // depend on what the client believes. The query has no condition and only the first line is
    // read, which suits a server with a single role. Gives -1 when the command cannot be started
    // or prints nothing.
    int serverStep() {
        char out[64] = {0};
        const std::string cmd = "sqlite3 '" + dev->databasePath() + "' 'SELECT guide_step FROM role'";
        FILE* pipe = popen(cmd.c_str(), "r");
        if (pipe == nullptr) return -1;
        // The outcome of the read is kept before the pipe is closed, as an empty output must give
        // -1 and not the 0 that atoi would make of it.
        const bool read = std::fgets(out, sizeof out, pipe) != nullptr;
        pclose(pipe);
        return read ? std::atoi(out) : -1;
    }
    // Steps 17 to 19: the home entry, the map entry, city 1.
    void walkToTheCity() {
        tapStep(guidestep::kOpenHome, navEntry(kHomeView), "17-open-home");
        tapStep(guidestep::kOpenMap, navEntry(kMapView), "18-open-map");
        ASSERT_NE(CMapView::m_this, nullptr);
        // Gives the map time to settle before the next line looks up the city's sprite, which
        // happens before tapStep does any waiting of its own.
        game->step(40);
        tapStep(guidestep::kChooseCity, CMapView::m_this->getWorldMap()->getPointSprite(1), "19-city");
    }
    // Steps 20 to 25: the task point, the first task, its potion, the fight, and after it the challenge
    // entry.
    void walkTheFirstQuest() {
        CMapView* map = CMapView::m_this;
        ASSERT_NE(map, nullptr);
        tapStep(guidestep::kChoosePoint, map->getCityMap()->getPointSprite(CGuideController::kTaskPoint),
                "20-task-point");
        tapStep(guidestep::kChooseTask, firstRow(CTaskListView::getHinstance()->getTable()), "21-task");
        // The prepare scene's pointer is taken only once that scene runs; the steps below all work
        // on it.
        ASSERT_TRUE(wait([] { return running(CFightPrepare::m_this); }));
        // The report of the quest brought the potions the next steps choose.
        ASSERT_TRUE(wait([] { return !CPlayerDataManager::m_this->getItems().empty(); }));
        CFightPrepare* prepare = CFightPrepare::m_this;
        tapStep(guidestep::kPrepareOpenSlot, firstRow(prepare->getItemList()), "22-item-slot");
        tapStep(guidestep::kPrepareChooseItem, firstRow(CItemSelectListView::getHinstance()->getTable()),
                "23-item");
        // 0 stands for an empty slot, so this shows that the tapped potion really went into the
        // first one.
        EXPECT_NE(prepare->m_items[0], 0);
        // Taken after the two item steps, so the difference of 3 below also proves that they were
        // not reported when they were tapped. For a new account the count goes from 21 to 24 here
        // and to 25 with the last step.
        const int beforeStart = reports();
        tapStep(guidestep::kPrepareStart, prepare->getStartButton(), "24-start");
        EXPECT_EQ(reports(), beforeStart + 3) << "the start counts the two item steps with its own";

        // The fight plays to its summary and back to the main scene, where the last step waits.
        long frame = 0;
        // The condition also plays the game: on every 20th frame it taps whichever of the two
        // pictures is on screen, which carries the fight through its summary. Between taps the
        // scene has time to react. The limit is 36000 frames, five times the usual wait.
        const bool back = game->stepUntil(
            [&] {
                if (++frame % 20 == 0) {
                    for (const char* picture : {"jiantou.png", "ok_normal.png"})
                        if (engine::Node* n = game->findPicture(picture)) game->tap(n);
                }
                return atStep(guidestep::kOpenChallenge) && running(CMainScene::m_this);
            },
            60 * 600);
        ASSERT_TRUE(back) << "the tutorial did not resume after the fight";
        tapStep(guidestep::kOpenChallenge, navEntry(kChallengeView), "25-challenge");
        EXPECT_FALSE(guide()->isRunning());
        // The client's own step must reach 25 before the database is asked, so that the query does
        // not run ahead of the last report.
        ASSERT_TRUE(wait([] { return CPlayerDataManager::m_this->getGuideStep() == 25; }));
        EXPECT_EQ(serverStep(), 25);
        // At the end the navigation bar must be draggable, so no restriction of the tutorial
        // outlives it.
        EXPECT_TRUE(CNavBar::m_this->isDragEnabled());
    }
    // Being in the main scene is not enough: the busy indicator must be gone too, as taps follow
    // directly.
    void enterGame(const std::string& member) {
        logIn(
            member, [] { return running(CMainScene::m_this) && !busy(); }, kFrames);
    }
};

class NewAccountGuideE2E : public GuideE2E {
protected:
    // The empty list replaces the fixture's usual arguments. Without a guide option the server
    // lets a new role begin the tutorial at its first step.
    std::vector<std::string> serverArgs() const override { return {}; }
};

class ResumedGuideE2E : public GuideE2E {
protected:
    // The scan and team steps done: the role resumes with the home entry.
    std::vector<std::string> serverArgs() const override { return {"--guide-step", "16"}; }
};

}  // namespace

TEST_F(NewAccountGuideE2E, FromTheStoryThroughEveryStepEachReportedOnce) {
    logIn(
        "41001",
        [] {
            // The name field must exist and the view must hang in a scene before the test may type
            // into it.
            return CRoleCreate::m_this != nullptr && CRoleCreate::m_this->getNameField() != nullptr &&
                   CRoleCreate::m_this->getParent() != nullptr;
        },
        kFrames);
    game->step(30);
    UIEditBox* field = CRoleCreate::getHinstance()->getNameField();
    ASSERT_TRUE(game->tap(field));
    ASSERT_TRUE(game->type("Guida"));
    ASSERT_TRUE(game->tap(CRoleCreate::getHinstance()->getCreateButton()));
    // The story player comes after the role is created, so it is waited for and not assumed to be
    // there right after the tap.
    ASSERT_TRUE(wait([] { return CRoleCreate::m_this->getStoryPlayer() != nullptr; }));
    game->step(60);
    ASSERT_TRUE(game->tap(CRoleCreate::getHinstance()->getStoryPlayer()->getSkipButton()));
    ASSERT_TRUE(wait([] { return atStep(guidestep::kOpenScan); }));
    EXPECT_EQ(guide()->getStepCount(), 25);
    // A touch outside the highlight is swallowed: the shop stays closed.
    ASSERT_TRUE(game->tap(navEntry(kShopView)));
    game->step(5);
    // The tap itself reports success even though the filter swallowed it; only the unchanged page
    // shows that it had no effect.
    EXPECT_NE(CMainScene::m_this->getCurrentIndex(), kShopView);
    EXPECT_FALSE(game->logContains("send code : 6201100")) << "no login bonus while the tutorial runs";
    tapStep(guidestep::kOpenScan, navEntry(kScanView), "01-open-scan");
    EXPECT_EQ(CMainScene::m_this->getCurrentIndex(), kScanView);
    ASSERT_NE(CScanView::m_this, nullptr);
    tapStep(guidestep::kScanButton, CScanView::m_this->getStartButton(), "02-scan-button");
    EXPECT_FALSE(game->logContains("starScanView")) << "the tutorial's scan only shows the scanner";
    GUIButton* ok = nullptr;
    // The button appears with the scanned picture, some time after the tap. If the overlay holds
    // several, the last one found is used.
    ASSERT_TRUE(wait([&] {
        for (GUIButton* b : testsupport::findAll<GUIButton>(guide()->getOverlay(), true)) ok = b;
        return ok != nullptr;
    }));
    tapStep(guidestep::kScanPictureOk, ok, "03-scan-picture");
    // The report of the scan brought a companion outside the team.
    ASSERT_TRUE(wait([] { return CPlayerDataManager::m_this->getCharacters().size() == 6; }));
    tapStep(guidestep::kOpenTeam, navEntry(kTeamView), "04-open-team");
    CTeamView* team = CTeamView::m_this;
    ASSERT_NE(team, nullptr);
    // Each member takes three steps: its icon, its figure, and the first row of the choice list.
    // Four members make 12 steps, which with the 4 before them give the 16 reports checked after
    // the loop.
    for (int member = 1; member <= 4; ++member) {
        const std::string n = std::to_string(member);
        tapStep(guidestep::teamStep(guidestep::kTeamTouchMember1, member), team->getMemberIcon(member),
                "05-member" + n);
        tapStep(guidestep::teamStep(guidestep::kTeamOpenChoice1, member),
                team->getMemberInfo()->getRoleImageNode()->getFrame(), "06-member" + n + "-figure");
        // Read before the choice and compared only after the busy indicator is gone, so that the
        // exchange has been answered by then.
        const int before = team->getTeamCopy(member);
        tapStep(guidestep::teamStep(guidestep::kTeamChosen1, member),
                firstRow(CItemSelectListView::getHinstance()->getTable()), "07-member" + n + "-choice");
        ASSERT_TRUE(wait([] { return !busy(); }));
        EXPECT_NE(team->getTeamCopy(member), before);
    }
    EXPECT_EQ(reports(), 16);
    walkToTheCity();
    walkTheFirstQuest();
    EXPECT_EQ(reports(), 25) << "every step reported once";
}

TEST_F(ResumedGuideE2E, TheRestOfTheTutorialWithALoginInTheMiddleEndsAtTheTablesLength) {
    {
        // The protocol client lives only in this block. It must be gone before the game logs in
        // with the same account, since a second login kicks the first.
        e2e::ProtoClient c;
        fighte2e::createRole(c, dev->gamePort(), 41002, "Resumer");
    }
    enterGame("41002");
    walkToTheCity();
    // Steps 17, 18 and 19, one report each.
    EXPECT_EQ(reports(), 3);
    // The progress must have arrived before the client is thrown away, otherwise the second login
    // could resume at an earlier step.
    ASSERT_TRUE(wait([] { return CPlayerDataManager::m_this->getGuideStep() == 19; }));

    // Log in again in the middle: the tutorial resumes at the server's step, on the city map.
    game.reset();
    // A new client with an empty log: the 6 reports at the end cover steps 20 to 25 only, and with
    // the 3 from before they make up the 9 steps this role had left.
    enterGame("41002");
    ASSERT_TRUE(wait([] { return atStep(guidestep::kChoosePoint); }));
    ASSERT_NE(CMapView::m_this, nullptr);
    EXPECT_TRUE(CMapView::m_this->getCityMap()->isVisible()) << "resumed with city 1 entered";
    walkTheFirstQuest();
    EXPECT_EQ(reports(), 6)
        << "after the login: the point, the task, the start with the item steps, the last";
}
