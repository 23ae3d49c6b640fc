/*
 * Passes the tutorial's commands on to the hub screens that exist at that moment. Methods read a
 * screen's m_this pointer and do nothing when it is null, so a step for an absent screen is
 * dropped without an error. The class keeps no state of its own, which lets one shared instance
 * serve every caller.
 */
#include "view/main/GuideScreens.h"

#include "engine/scene/Director.h"
#include "guilde/GuideScreens.h"
#include "uicontroll/TouchableSprite.h"
#include "view/characters/ItemSelectListView.h"
#include "view/fight/FightPrepare.h"
#include "view/main/MainScene.h"
#include "view/main/NavBar.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"
#include "view/map/TaskListView.h"
#include "view/team/TeamView.h"

namespace {
// Every screen is looked up when asked: none is made here except the one a step shows.
class CHubGuideScreens : public IGuideScreens {
public:
    void switchHub(int index) override {
        if (CMainScene* scene = CMainScene::m_this) scene->switchToView(index);
    }
    void moveNavBar(float y) override {
        if (CNavBar* bar = CNavBar::m_this) bar->moveByDistance(y, false);
    }
    float navBarDistance() const override {
        // A missing bar counts as distance 0.
        return CNavBar::m_this != nullptr ? CNavBar::m_this->getDistance() : 0;
    }
    void setNavBarDrag(bool enabled) override {
        if (CNavBar* bar = CNavBar::m_this) bar->setDragEnable(enabled);
    }

    void selectTeamMember(int slot) override {
        if (CTeamView* team = CTeamView::m_this) team->moveToMember(slot);
    }
    void openTeamChoice() override {
        // Calls the view's own selection handler directly, with null because no control was
        // touched.
        if (CTeamView* team = CTeamView::m_this) team->onSelectRole(nullptr);
    }
    void chooseFirstListEntry() override {
        if (CItemSelectListView* list = CItemSelectListView::m_this) list->toucheCell(0);
    }

    // Looks up the city's sprite on the world map and hands it to the map's own entry handler. A
    // city without a sprite is ignored.
    void enterCity(int city) override {
        CMapView* map = CMapView::m_this;
        if (map == nullptr) return;
        if (engine::Node* sprite = map->getWorldMap()->getPointSprite(city))
            map->onPlayerEnterWorldMap(sprite);
    }
    void enterTaskPoint(int point) override {
        CMapView* map = CMapView::m_this;
        if (map == nullptr) return;
        // Task points are looked up on the city map, not on the world map that enterCity uses.
        if (engine::Node* sprite = map->getCityMap()->getPointSprite(point))
            map->onPlayerEnterCityMap(sprite);
    }
    void chooseFirstTask() override {
        if (CTaskListView* list = CTaskListView::m_this) list->onTouchCell(0);
    }

    bool isPreparationShown() const override {
        CFightPrepare* prepare = CFightPrepare::m_this;
        // Existing is not enough: the screen must be running and also be the director's current
        // scene. While another scene is current, the answer stays false.
        return prepare != nullptr && prepare->isRunning() &&
               engine::Director::getInstance()->getRunningScene() == prepare;
    }
    void touchPreparationSlot(int slot) override {
        if (CFightPrepare* prepare = CFightPrepare::m_this) prepare->touchCellAtIndex(slot);
    }
};
}  // namespace

IGuideScreens* hubGuideScreens() {
    // Built at the first call and kept until the program ends; callers must not delete it.
    static CHubGuideScreens screens;
    return &screens;
}
