// The world map, city maps, task points, the task list and the checks before a quest.

#include "HubFixture.h"
#include "PlayerDataAccess.h"
#include "data/PublicDataManager.h"
#include "uicontroll/TouchableSprite.h"
#include "view/fight/FightPrepare.h"
#include "view/main/ActionPurchase.h"
#include "view/main/NavBar.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"
#include "view/map/TaskListView.h"
#include "view/map/TaskPosPanel.h"

using hubtest::HubTest;

namespace {
// Drives the map screens inside the running hub client and checks what they show, log and open.
// Most tests set the player's progress first, open the map, enter a city and then a task point, so
// each step builds on the view the previous one left. The handlers are called directly with a
// marker or a null sender, and frames are stepped afterwards so that the views can follow. The
// icon's walk, the clamping, the pips and the task check are tested on single objects without
// opening the map view.
class MapTest : public HubTest {
protected:
    CMapView* openMap() {
        openHub();
        CMainScene::getHinstance()->switchToView(kMapView);
        client().step(2);
        return CMapView::getHinstance();
    }
    // Walks the world map into a city by touching its marker (the icon stands on the open city).
    void enterCity(CMapView* view, int city) {
        // The marker goes straight to the handler, so no touch is injected and no walk has to be
        // waited for.
        view->onPlayerEnterWorldMap(view->getWorldMap()->getPointSprite(city));
        client().step(1);
    }
};

// The fourth field of a point is ignored, since all points get the same picture. updateShow runs
// once, after the last point has been added.
MapLayer* layerWithPoints(const std::vector<MapLayer::sPointAttribute>& points) {
    MapLayer* layer = MapLayer::create();
    for (const auto& p : points) layer->addPointInfo(p.id, p.x, p.y, "jinseanniu.png");
    layer->updateShow();
    return layer;
}
}  // namespace

TEST_F(MapTest, CitiesAndPointsOpenUpToTheQuestReached) {
    // The quest reached lies in the second city's second point (80006 holds 70339 to 70341).
    setQuest(70339, 1, 0);
    // The quest is set before the map opens, so the view is built with that progress already in
    // place.
    CMapView* view = openMap();
    MapLayer* world = view->getWorldMap();
    EXPECT_FALSE(world->getPointSprite(1)->isGray());
    EXPECT_FALSE(world->getPointSprite(2)->isGray());
    // City 3 lies beyond the quest, so its marker is both gray and disabled, and the icon waits on
    // the last open city, 2.
    EXPECT_TRUE(world->getPointSprite(3)->isGray());
    EXPECT_FALSE(world->getPointSprite(3)->isEnabled());
    EXPECT_EQ(world->getPlayerPosition(), world->getPointSprite(2)->getPosition());

    enterCity(view, 1);
    // Point 80006 is the second of city 2, so 80005 is its first and 80001 to 80004 belong to city
    // 1, which is wholly behind the player.
    for (int point = 80001; point <= 80004; ++point)
        EXPECT_FALSE(view->getCityMap()->getPointSprite(point)->isGray());
    view->_onReturnBtn(nullptr);
    enterCity(view, 2);
    EXPECT_FALSE(view->getCityMap()->getPointSprite(80006)->isGray());
    // 80007 comes right after the point that holds quest 70339, so it is the first one still
    // locked.
    EXPECT_TRUE(view->getCityMap()->getPointSprite(80007)->isGray());
    // Inside a city the return button takes the place of the navigation bar; going back to the
    // world map brings the bar back.
    EXPECT_FALSE(CNavBar::getHinstance()->isVisible());
    EXPECT_TRUE(view->getReturnButton()->isVisible());
    view->_onReturnBtn(nullptr);
    EXPECT_TRUE(CNavBar::getHinstance()->isVisible());
    EXPECT_TRUE(view->getWorldMap()->isVisible());
}

TEST_F(MapTest, TheIconWalksToANeighbourAndJumpsFarther) {
    openHub();
    MapLayer* layer =
        layerWithPoints({{1, 100, 100, ""}, {2, 400, 250, ""}, {3, 600, 300, ""}, {4, 700, 200, ""}});
    // The layer has to be on the stage, or the icon's walk would get no frames.
    CMainScene::getHinstance()->addChild(layer);
    layer->setOpenIndex(4);
    layer->setPlayerPos(1);
    std::vector<int> arrived, entered;
    // Both callbacks receive the point's sprite, whose tag is the point id. They write to locals
    // of this test by reference.
    layer->setPlayerMoveEndCallback(
        engine::CallFuncN::create([&](engine::Node* n) { arrived.push_back(n->getTag()); }));
    layer->setPlayerEnterCallback(
        engine::CallFuncN::create([&](engine::Node* n) { entered.push_back(n->getTag()); }));

    // A neighbour at (400, 250): 0.4 s of walking, touches ignored meanwhile.
    layer->onMapPointClick(layer->getPointSprite(2));
    EXPECT_FALSE(layer->isReady());
    // At 60 frames a second the walk of 0.4 s takes 24 frames. Twelve frames are half of it, and
    // the 14 that follow make 26, just past its end.
    client().step(12);
    // Point 4 would be reached by a jump at once, so an empty arrival list shows that this click
    // was dropped.
    layer->onMapPointClick(layer->getPointSprite(4));
    EXPECT_TRUE(arrived.empty());
    client().step(14);
    EXPECT_TRUE(layer->isReady());
    EXPECT_EQ(arrived, std::vector<int>{2});
    EXPECT_EQ(layer->getPlayerPosition(), engine::Vec2(400, 250));

    // Two points away: at once.
    layer->onMapPointClick(layer->getPointSprite(4));
    // No frame is stepped between the click and this check: the arrival callback runs within the
    // click itself.
    EXPECT_EQ(arrived, (std::vector<int>{2, 4}));
    EXPECT_EQ(layer->getPlayerPos(), 4);
    EXPECT_TRUE(layer->isReady());
    // A click on the point where the icon already stands enters it. The list holds only 4, so
    // neither the walk nor the jump counted as entering.
    layer->onMapPointClick(layer->getPointSprite(4));
    EXPECT_EQ(entered, std::vector<int>{4});

    // Locked points do nothing.
    layer->setOpenIndex(2);
    // Point 3 is a neighbour of the icon at 4 and differs from the case above only in being above
    // the open index 2.
    layer->onMapPointClick(layer->getPointSprite(3));
    EXPECT_EQ(layer->getPlayerPos(), 4);
    // The callbacks refer to locals of this body, so the layer leaves the stage before they go out
    // of scope.
    layer->removeFromParent();
}

TEST_F(MapTest, AnEmptyMapKeepsTheIconAndASmallMapStaysInPlace) {
    MapLayer* layer = MapLayer::create();
    // The layer has no points, yet position 3 is kept, and updateShow has to cope with a position
    // that no point matches.
    layer->setPlayerPos(3);
    EXPECT_EQ(layer->getPlayerPos(), 3);
    layer->updateShow();
    // A picture smaller than the screen: the interval [screen - content, 0] would be inverted.
    layer->setMapImage("wufachakan.png", false);
    const engine::Vec2 offset = layer->clampOffset(-500, -500);
    EXPECT_EQ(offset.x, 0);
    EXPECT_GE(offset.y, 0);
    // A picture larger than the screen clamps inside it.
    layer->setMapImage("ui/map/worldmap.jpg", false);
    const engine::Size picture = layer->getMapImage()->getContentSize();
    // The expected limit below is negative only for a picture wider than the 960 of the screen.
    ASSERT_GT(picture.width, 960);
    // The smallest x puts the picture's right edge on the screen's right edge: a width of 1200
    // would give -240. A y of 50 would bare the lower edge, so it is pulled back to 0.
    EXPECT_EQ(layer->clampOffset(-100000, 50).x, 960 - picture.width);
    EXPECT_EQ(layer->clampOffset(-100000, 50).y, 0);
}

TEST_F(MapTest, ThePointListsTheTasksReachedWithTheirPips) {
    // Old Mill holds 70324, 70325, 70326; the quest reached is 70325 with one run done.
    setQuest(70325, 1, 0);
    CMapView* view = openMap();
    enterCity(view, 1);
    view->onPlayerEnterCityMap(view->getCityMap()->getPointSprite(80001));
    client().step(2);
    CTaskListView* list = CTaskListView::getHinstance();
    // This asks the stage, not the singleton, whether the list is really shown.
    ASSERT_NE(client().find<CTaskListView>(), nullptr);
    // 70326 belongs to the point as well but lies past the quest reached, so it is left out.
    EXPECT_EQ(list->getTaskIds(), (std::vector<int>{70324, 70325}));
    std::vector<CTaskItemNode*> rows = client().findAll<CTaskItemNode>();
    ASSERT_EQ(rows.size(), 2u);
    // Rows are told apart by task id, so the test does not depend on the order in which findAll
    // returns them.
    for (CTaskItemNode* row : rows) {
        if (row->getTaskId() == 70324) {
            // A task already passed has all its pips filled, here one of one. The current task
            // shows one of two, the run given to setQuest.
            EXPECT_EQ(row->visibleRequiredPips(), 1);
            EXPECT_EQ(row->visibleDonePips(), 1);
        } else {
            EXPECT_EQ(row->visibleRequiredPips(), 2);
            EXPECT_EQ(row->visibleDonePips(), 1);
            EXPECT_EQ(row->getIcon()->getCountLabel()->getString(), "LV3");
        }
    }
    EXPECT_EQ(view->getPosPanel()->getPointLabel()->getString(), "Old Mill");
}

TEST_F(MapTest, PipCountsStayWithinThree) {
    CTaskItemNode* row = CTaskItemNode::create(engine::Size(370, 104));
    // The same row is used throughout, so the counts go from three pips to none and back to two.
    // Pips must therefore be hidden again as well as shown.
    for (const auto& [count, shown] : std::vector<std::pair<int, int>>{{5, 3}, {3, 3}, {-2, 0}, {2, 2}}) {
        row->setShouldFightTimes(count);
        row->setFightTimes(count);
        EXPECT_EQ(row->visibleRequiredPips(), shown) << count;
        EXPECT_EQ(row->visibleDonePips(), shown) << count;
    }
}

TEST_F(MapTest, ChoosingATaskChecksPointsLeaderAndTeam) {
    sTaskInfo task;
    task.Quest_ID = 70324;
    task.needAction = "5";
    struct Case {
        int ap, buff, leader, fifth;
        const char* cost;
        CMapView::TaskCheck expected;
    };
    // The first two rows differ only in the buff: 3 points do not pay a cost of 5, but 3 + 2 = 5
    // just does. A fifth member of -1 or 0 counts as an empty place. The cost is text: spaces
    // around the number are accepted, while letters or nothing at all give kBadCost.
    const Case cases[] = {
        {3, 0, 1, 5, "5", CMapView::TaskCheck::kNoActionPoints},
        {3, 2, 1, 5, "5", CMapView::TaskCheck::kOpen},
        {40, 0, 7, 5, "5", CMapView::TaskCheck::kBadLeader},
        {40, 0, 1, -1, "5", CMapView::TaskCheck::kTeamIncomplete},
        {40, 0, 1, 0, "5", CMapView::TaskCheck::kTeamIncomplete},
        {40, 0, 1, 5, "abc", CMapView::TaskCheck::kBadCost},
        {40, 0, 1, 5, "5x", CMapView::TaskCheck::kBadCost},
        {40, 0, 1, 5, "", CMapView::TaskCheck::kBadCost},
        {40, 0, 1, 5, " 6 ", CMapView::TaskCheck::kOpen},
    };
    for (const Case& c : cases) {
        // Every value is written anew for each row, so no row inherits the state of the one
        // before.
        PlayerDataTestAccess::actionPoint(data) = c.ap;
        PlayerDataTestAccess::actionPointBuff(data) = c.buff;
        PlayerDataTestAccess::team(data)[0] = c.leader;
        PlayerDataTestAccess::team(data)[4] = c.fifth;
        task.needAction = c.cost;
        EXPECT_EQ(CMapView::checkTask(task), c.expected)
            << c.ap << " " << c.leader << " " << c.fifth << " " << c.cost;
    }
}

TEST_F(MapTest, TheChosenTaskOpensThePurchaseOrTheTeamBoxOrThePreparation) {
    setQuest(70326, 0, 0);
    CMapView* view = openMap();
    enterCity(view, 1);
    CTaskListView* list = CTaskListView::getHinstance();
    // Each call enters the point afresh and touches the first cell. With quest 70326 reached that
    // cell holds 70324, the task the log names at the end.
    auto choose = [&] {
        view->onPlayerEnterCityMap(view->getCityMap()->getPointSprite(80001));
        client().step(1);
        list->onTouchCell(0);
        client().step(1);
    };
    // Three points are too few for this task, so the purchase opens instead of the preparation.
    PlayerDataTestAccess::actionPoint(data) = 3;
    choose();
    EXPECT_NE(client().find<CActionPurchase>(), nullptr);
    CActionPurchase::getHinstance()->hide();

    PlayerDataTestAccess::actionPoint(data) = 40;
    PlayerDataTestAccess::team(data)[0] = 7;
    choose();
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("leaderposerror")});
    // The next check compares the whole list of titles, so a box left open would make it fail.
    for (GUIMessageBox* box : client().findAll<GUIMessageBox>()) box->hide();

    // The leader is put right first, so the empty fifth place is the only thing left to complain
    // about.
    PlayerDataTestAccess::team(data)[0] = 1;
    PlayerDataTestAccess::team(data)[4] = -1;
    choose();
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("teamcounterror")});
    for (GUIMessageBox* box : client().findAll<GUIMessageBox>()) box->hide();

    PlayerDataTestAccess::team(data)[4] = 5;
    choose();
    EXPECT_TRUE(boxTitles().empty());
    EXPECT_TRUE(client().logContains("city:1,point:80001,task:70324"));
    EXPECT_TRUE(client().logContains("open fight prepare quest:70324"));
    // The preparation is a scene of its own, so frames are stepped before the director is asked
    // which scene runs.
    client().step(2);
    ASSERT_NE(CFightPrepare::m_this, nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), CFightPrepare::m_this);
    EXPECT_EQ(CFightPrepare::m_this->getRequest().questId, 70324);
}
