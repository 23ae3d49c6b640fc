#pragma once
// The hub's quest view: the world map with one marker per city, and, once a city is entered, its city map
// with the task points. Entering a point opens its task list; choosing a task checks action points and the
// team and opens the fight preparation.

#include <string>

#include "Singleton.h"
#include "engine/scene/Layer.h"
#include "uicontroll/TouchPriority.h"

class CTaskPosPanel;
class GUIButton;
class MapLayer;
struct sTaskInfo;

class CMapView : public engine::Layer, public CSingleton<CMapView> {
public:
    static constexpr int kTaskListPriority = touchprio::kTaskListDialog;
    // The player's own heroes have character ids up to this; only one of them may lead.
    static constexpr int kLastLeaderId = 5;

    CMapView();
    ~CMapView() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void onPlayerEnterWorldMap(engine::Node* city);
    void _onPlayerMoveToCity(engine::Node* city);
    void onPlayerEnterCityMap(engine::Node* point);
    void _onPlayerMoveToPoint(engine::Node* point);
    void onTaskListItemTouched(engine::Node* task);
    void _onReturnBtn(engine::Node* button);
    // A node tagged 1 opens the action-point purchase.
    void _onGoByAction(engine::Node* node);

    // What choosing `task` leads to, checked in this order.
    enum class TaskCheck { kOpen, kBadCost, kNoActionPoints, kBadLeader, kTeamIncomplete };
    static TaskCheck checkTask(const sTaskInfo& task);
    // The action cost of a task: a whole number of at least 0, or -1 when the text is not one.
    static int parseActionCost(const std::string& text);

    MapLayer* getWorldMap() const { return m_worldMap; }
    MapLayer* getCityMap() const { return m_cityMap; }
    CTaskPosPanel* getPosPanel() const { return m_posPanel; }
    GUIButton* getReturnButton() const { return m_returnButton; }
    int getCurrentCity() const { return m_currentCity; }
    int getCurrentPoint() const { return m_currentPoint; }

private:
    void openFightPrepare(const sTaskInfo& task);
    static int openCity();
    void centreWorldMapOnIcon();

    MapLayer* m_worldMap = nullptr;  // children
    MapLayer* m_cityMap = nullptr;
    CTaskPosPanel* m_posPanel = nullptr;
    GUIButton* m_returnButton = nullptr;
    int m_currentCity = -1;
    int m_currentPoint = -1;
};
