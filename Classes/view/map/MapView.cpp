/*
 * Leads the player from a city to a task point, to a task and on to the fight preparation. Two
 * MapLayers share the screen: the world map is filled once in the constructor, the city map again
 * for each city entered, and one is hidden when the other is shown. The quest id reached decides
 * through CPublicDataManager which city and point are open. Touches come back as callbacks whose
 * node carries the city or point id as its tag. The task list is a shared singleton that this view
 * fills, shows and listens to.
 */
#include "view/map/MapView.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "GameLog.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "guilde/GuideGate.h"
#include "guilde/GuideSteps.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/TouchableSprite.h"
#include "view/fight/FightPrepare.h"
#include "view/fight/FightUI.h"
#include "view/game/FightScene.h"
#include "view/main/ActionPurchase.h"
#include "view/main/MainScene.h"
#include "view/main/NavBar.h"
#include "view/map/MapLayer.h"
#include "view/map/TaskListView.h"
#include "view/map/TaskPosPanel.h"

namespace {
constexpr const char* kPointPicture = "jinseanniu.png";

int questReached() { return CPlayerDataManager::getHinstance()->getQuestState().quest_id(); }

void showNavBar(bool visible) {
    // The bar may not exist when the map changes, so it is reached through its static pointer and
    // skipped when that is null.
    if (CNavBar::m_this != nullptr) CNavBar::m_this->setVisible(visible);
}

void showTeamBox(const char* key) { uictl::showResultBox(key); }
}  // namespace

CMapView::CMapView() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    m_worldMap = MapLayer::create();
    for (const auto& [id, city] : CCityMapConfig::getHinstance()->getMap())
        m_worldMap->addPointInfo(id, static_cast<float>(city->mapPosX), static_cast<float>(city->mapPosY),
                                 city->icon);
    // The points must be added before this call builds their sprites, and before setPlayerPos,
    // which leaves the icon where it is while there are no points.
    m_worldMap->updateShow();
    const int open = openCity();
    m_worldMap->setOpenIndex(static_cast<unsigned int>(open));
    m_worldMap->setPlayerPos(open);
    // Entering the city the icon stands on and arriving at another one are separate callbacks of
    // the layer; both end in onPlayerEnterWorldMap.
    m_worldMap->setPlayerEnterCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CMapView::onPlayerEnterWorldMap)));
    m_worldMap->setPlayerMoveEndCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CMapView::_onPlayerMoveToCity)));
    addChild(m_worldMap, 0);

    m_cityMap = MapLayer::create();
    m_cityMap->setPlayerEnterCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CMapView::onPlayerEnterCityMap)));
    m_cityMap->setPlayerMoveEndCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CMapView::_onPlayerMoveToPoint)));
    m_cityMap->setVisible(false);
    addChild(m_cityMap, 0);

    m_posPanel = CTaskPosPanel::create();
    m_posPanel->setPosition(win.width / 2, win.height - 40);
    if (const sCityMapInfo* city = CCityMapConfig::getHinstance()->getCityMapById(open))
        m_posPanel->setEarthPos(city->pos);
    addChild(m_posPanel, 2);

    // The list is not a child of this view. Its callback targets this view, and setting it
    // replaces the one held before.
    CTaskListView* list = CTaskListView::getHinstance();
    list->setTouchPriority(kTaskListPriority);
    list->setItemTouchCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CMapView::onTaskListItemTouched)));

    m_returnButton =
        GUIButton::create("green_normal_min.png", "green_down_min.png", "fanhui1.png", "fanhui1.png");
    m_returnButton->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CMapView::_onReturnBtn)));
    m_returnButton->setPosition(win.width - 100, 50);
    m_returnButton->setVisible(false);
    addChild(m_returnButton, 2);
}

CMapView::~CMapView() {}

int CMapView::openCity() {
    const int city = CPublicDataManager::openCityFor(questReached());
    // A negative answer means no city was found for the quest; city 1 then serves as the start.
    return city < 0 ? 1 : city;
}

// Quest progress may have changed while the view was off the stage, so the open indexes, the
// icons' role picture and the drag permission are taken afresh each time.
void CMapView::onEnter() {
    engine::Layer::onEnter();
    m_worldMap->setUpdatePlayerIcon();
    m_cityMap->setUpdatePlayerIcon();
    CPublicDataManager* publicData = CPublicDataManager::getHinstance();
    if (CFightScene* fight = publicData->getFightScene()) fight->setIsMonsterAsEnemy(true);
    const int open = openCity();
    m_worldMap->setOpenIndex(static_cast<unsigned int>(open));
    const int point = CPublicDataManager::openPointFor(open, questReached());
    // A negative point must not reach the cast: -1 would become the largest unsigned number and
    // open every point. With 0, the points with ids above 0 are locked.
    m_cityMap->setOpenIndex(point < 0 ? 0u : static_cast<unsigned int>(point));
    centreWorldMapOnIcon();
    m_worldMap->setDragEnable(CGuideGate::isTutorialOver(CPlayerDataManager::getHinstance()->getGuideStep()));
}

void CMapView::centreWorldMapOnIcon() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 icon = m_worldMap->getPlayerPosition();
    // The offset that brings the icon to the middle is the negated distance from the window's
    // centre. In a 960 x 640 window an icon at (1200, 300) gives (-720, 20); setMapOffset then
    // clamps this, so 20 becomes 0 on a map at least as high as the window.
    m_worldMap->setMapOffset(static_cast<int>(-(icon.x - win.width / 2)),
                             static_cast<int>(-(icon.y - win.height / 2)));
}

void CMapView::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // If the view returns while a city is open, the icon's city is left alone and the navigation
    // bar is hidden again, as it was on entering that city.
    if (m_worldMap->isVisible())
        m_worldMap->setPlayerPos(openCity());
    else
        showNavBar(false);
}

// An unknown city returns before anything is changed, so the world map stays usable. After that
// the order matters: the old points go first, then the new ones are added, and only then are
// sprites, open index and icon set.
void CMapView::onPlayerEnterWorldMap(engine::Node* cityNode) {
    if (cityNode == nullptr) return;
    const sCityMapInfo* city = CCityMapConfig::getHinstance()->getCityMapById(cityNode->getTag());
    if (city == nullptr) return;
    m_currentCity = city->id;
    showNavBar(false);
    m_returnButton->setVisible(true);
    // Hiding also ends a walk still under way on the world map, so no arrival is reported behind
    // the city map.
    m_worldMap->setVisible(false);
    m_cityMap->setVisible(true);
    m_cityMap->clear();
    m_cityMap->setUpdatePlayerIcon();

    m_cityMap->setMapImage(city->mapBackground, false);
    m_posPanel->setEarthPos(city->pos);
    m_posPanel->setCityName(city->name);
    for (int pointId : {city->taskPoint1, city->taskPoint2, city->taskPoint3, city->taskPoint4}) {
        const sTaskPointInfo* point = CTaskPointConfig::getHinstance()->getTaskPointById(pointId);
        // A slot whose id is not in the table is skipped, so a city may show fewer than four
        // points.
        if (point == nullptr) continue;
        m_cityMap->addPointInfo(point->id, static_cast<float>(point->taskPosX),
                                static_cast<float>(point->taskPosY), kPointPicture);
    }
    m_cityMap->updateShow();
    const int open = CPublicDataManager::openPointFor(city->id, questReached());
    m_cityMap->setOpenIndex(open < 0 ? 0u : static_cast<unsigned int>(open));
    // The raw value is passed on: when it is negative no point matches and the icon stands on the
    // city's lowest point.
    m_cityMap->setPlayerPos(open);
    CGuideGate::finishStepIf(guidestep::kChooseCity, cityNode);
}

void CMapView::_onPlayerMoveToCity(engine::Node* city) { onPlayerEnterWorldMap(city); }

void CMapView::onPlayerEnterCityMap(engine::Node* pointNode) {
    if (pointNode == nullptr) return;
    const sTaskPointInfo* point = CTaskPointConfig::getHinstance()->getTaskPointById(pointNode->getTag());
    if (point == nullptr) return;
    m_currentPoint = point->id;
    CTaskListView* list = CTaskListView::getHinstance();
    list->setTitle(point->name);
    const sStoryInfo* story = CStoryConfig::getHinstance()->getStoryById(point->storyId);
    // The list is shared by all points, so a missing story sets an empty text; otherwise the
    // previous point's story would remain.
    list->setStory(story != nullptr ? story->desc : std::string());
    m_posPanel->setPointName(point->name);
    // All three ids are handed over; loadTask itself leaves out those beyond the quest reached.
    // The list is filled before it is shown.
    list->loadTask({point->task1, point->task2, point->task3});
    list->show(nullptr);
    CGuideGate::finishStepIf(guidestep::kChoosePoint, pointNode);
}

void CMapView::_onPlayerMoveToPoint(engine::Node* pointNode) {
    if (pointNode == nullptr) return;
    if (const sTaskPointInfo* point = CTaskPointConfig::getHinstance()->getTaskPointById(pointNode->getTag()))
        m_posPanel->setPointName(point->name);
    onPlayerEnterCityMap(pointNode);
}

// Only spaces may surround the digits: " 12 " gives 12 and "0" gives 0, while "", "-3" and "12a"
// give -1.
int CMapView::parseActionCost(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    // strtol alone would accept a sign or a leading tab and return 0 for an empty text, so the
    // first character has to be a digit.
    if (*begin < '0' || *begin > '9') return -1;
    // strtol sets errno on overflow but does not clear it after success, so an old ERANGE would
    // otherwise be taken for a new one.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    while (*end == ' ') ++end;
    // The limit of 1000000 also guarantees that the value fits the int it is cast to.
    if (*end != '\0' || errno == ERANGE || value > 1000000) return -1;
    return static_cast<int>(value);
}

CMapView::TaskCheck CMapView::checkTask(const sTaskInfo& task) {
    const CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const int cost = parseActionCost(task.needAction);
    if (cost < 0) return TaskCheck::kBadCost;
    // The buff counts like ordinary points: 8 points and a buff of 5 pay for a cost of 13. The sum
    // is made in long long so that it cannot overflow int.
    if (static_cast<long long>(data->getActionPoint()) + data->getActionPointBuff() < cost)
        return TaskCheck::kNoActionPoints;
    // Slot 0 is the leader's. Ids up to kLastLeaderId pass; the team counts as complete once its
    // last slot holds an id above 0.
    if (data->getTeamSlot(0) > kLastLeaderId) return TaskCheck::kBadLeader;
    if (data->getTeamSlot(CPlayerDataManager::kTeamSize - 1) <= 0) return TaskCheck::kTeamIncomplete;
    return TaskCheck::kOpen;
}

void CMapView::onTaskListItemTouched(engine::Node* taskNode) {
    // The list stores its selection before it runs this callback, so the task is read from there
    // and the node serves only the guide.
    const sTaskInfo* task = CTaskListView::getHinstance()->getSelectTaskInfo();
    if (task == nullptr) return;
    CGameLog("city:%d,point:%d,task:%d", m_currentCity, m_currentPoint, task->Quest_ID);
    if (CFightScene* fight = CPublicDataManager::getHinstance()->getFightScene())
        if (CFightUI* bar = fight->getFightUI()) bar->setTaskName(task->taskName);
    switch (checkTask(*task)) {
        case TaskCheck::kBadCost:
            // The table's cost is not a number: the task cannot be weighed against the points.
            engine::assertFailed(
                ("needAction of task " + std::to_string(task->Quest_ID) + " is not a number").c_str());
            return;
        case TaskCheck::kNoActionPoints:
            CActionPurchase::getHinstance()->show(nullptr);
            return;
        case TaskCheck::kBadLeader:
            showTeamBox("leaderposerror");
            return;
        case TaskCheck::kTeamIncomplete:
            showTeamBox("teamcounterror");
            return;
        case TaskCheck::kOpen:
            break;
    }
    openFightPrepare(*task);
    CGuideGate::finishStepIf(guidestep::kChooseTask, taskNode);
    // While the tutorial lasts, the view goes back to the world map behind the fight preparation.
    // _onReturnBtn does not use its argument, so null will do.
    if (!CGuideGate::isTutorialOver(CPlayerDataManager::getHinstance()->getGuideStep()))
        _onReturnBtn(nullptr);
}

void CMapView::openFightPrepare(const sTaskInfo& task) {
    CGameLog("open fight prepare quest:%d scene:%s", task.Quest_ID, task.Battle_Scenes_ID.c_str());
    CFightPrepare::open(task.Quest_ID, task.Battle_Scenes_ID);
}

// Undoes onPlayerEnterWorldMap: the maps swap back and the panel loses its city and point names.
// Hiding the city map also ends a walk there; its points stay until the next city is entered.
void CMapView::_onReturnBtn(engine::Node*) {
    m_returnButton->setVisible(false);
    m_worldMap->setVisible(true);
    m_cityMap->setVisible(false);
    m_posPanel->setPointName("");
    m_posPanel->setCityName("");
    showNavBar(true);
    // The player comes back to where his head stands, not to wherever the map was dragged.
    centreWorldMapOnIcon();
}

void CMapView::_onGoByAction(engine::Node* node) {
    if (node != nullptr && node->getTag() == 1) CActionPurchase::getHinstance()->show(nullptr);
}
