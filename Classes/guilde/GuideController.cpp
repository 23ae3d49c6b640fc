#include "guilde/GuideController.h"

#include <algorithm>

#include "GameLog.h"
#include "Net/MsgCodes.h"
#include "Net/NetServer.h"
#include "data/PlayerDataManager.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "guilde/GUITouchFilter.h"
#include "guilde/GuideConfig.h"
#include "guilde/GuideStep.h"
#include "uicontroll/GUIClippingLayer.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/TouchableSprite.h"
#include "view/characters/ItemSelectListView.h"
#include "view/fight/FightPrepare.h"
#include "view/main/HubTable.h"
#include "view/main/MainScene.h"
#include "view/main/NavBar.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"
#include "view/map/TaskListView.h"

namespace {
CMainScene* mainScene() { return CMainScene::m_this; }

void switchHub(int index) {
    if (CMainScene* scene = mainScene()) scene->switchToView(index);
}

void setBarDrag(bool enabled) {
    if (CNavBar* bar = CNavBar::m_this) bar->setDragEnable(enabled);
}

// The map view shown with city 1 entered (and its task point when `point` is set).
void enterCity(bool point) {
    switchHub(kMapView);
    CMapView* map = CMapView::getHinstance();
    engine::Node* city = map->getWorldMap()->getPointSprite(CGuideController::kCity);
    if (city == nullptr) return;
    map->onPlayerEnterWorldMap(city);
    if (!point) return;
    if (engine::Node* taskPoint = map->getCityMap()->getPointSprite(CGuideController::kTaskPoint))
        map->onPlayerEnterCityMap(taskPoint);
}
}  // namespace

CGuideController::CGuideController() {
    CGuideConfigManager* config = CGuideConfigManager::getHinstance();
    config->Loading();
    m_stepCount = config->getStepCount();
    // The server's number only counts steps: anything outside the table is its nearest end.
    const int progress =
        CPlayerDataManager::m_this != nullptr ? CPlayerDataManager::m_this->getGuideStep() : 0;
    m_currentStepId = std::clamp(progress, 0, m_stepCount);
    m_reported = m_currentStepId;
    if (CNavBar* bar = CNavBar::m_this) bar->moveByDistance(CGuideStep::kBarTop, false);
    const std::vector<sGuideStepInfo>& steps = config->getSteps();
    for (int index = m_currentStepId; index < m_stepCount; ++index)
        m_queue.push_back(CGuideStep::create(steps[static_cast<std::size_t>(index)], index));
    m_overlay = GUIClippingLayer::createWithColor(engine::Color4B(0, 0, 0, kDarkness));
    CGameLog("guide: %d steps, resuming after %d", m_stepCount, m_currentStepId);
}

CGuideController::~CGuideController() {
    if (CSingleton<CGuideController>::m_this == this) CSingleton<CGuideController>::m_this = nullptr;
    if (m_checking) engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    if (m_overlay != nullptr) {
        m_overlay->removeFromParentAndCleanup(true);
        m_overlay->release();
    }
    for (CGuideStep* step : m_queue) step->release();
    if (m_current != nullptr) m_current->release();
    uictl::replaceCallback(m_endCallback, nullptr);
}

void CGuideController::setEndCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_endCallback, callback);
}

void CGuideController::startRun() {
    if (m_queue.empty()) {
        stop();
        return;
    }
    m_running = true;
    if (GUITouchFilter* gate = GUITouchFilter::getHinstance()) gate->setActive(true);
    finishCurrent(nullptr, false);
    if (!m_running) return;
    moveToStep(m_currentStepId);
    if (!m_checking) {
        m_checking = true;
        engine::Director::getInstance()->getScheduler()->schedule(
            ENGINE_SCHEDULE(CGuideController::checkParent), this, 0.f, false);
    }
}

void CGuideController::onCurrentStepFinished(engine::Node* node) {
    if (!m_running) {
        // A screen's report while the tutorial stands still must not start it again elsewhere.
        CGameLog("guide: step %d reported while stopped, ignored", m_currentStepId);
        return;
    }
    finishCurrent(node, true);
}

void CGuideController::finishCurrent(engine::Node*, bool reported) {
    if (reported) reportUpTo(m_currentStepId);
    if (m_queue.empty()) {
        stop();
    } else {
        takeOverlayOff();
        if (m_stopRequested) {
            stop();
        } else {
            ++m_currentStepId;
            putOverlayOn();
            if (m_current != nullptr) m_current->release();
            m_current = m_queue.front();
            m_queue.pop_front();
            m_current->runStep(m_overlay);
        }
    }
    NetServer::Send(kMsgC2GGetGuide);
}

void CGuideController::reportUpTo(int stepId) {
    // The preparation's item steps count when the fight starts; every step is counted once.
    if (stepId >= kFirstUnreportedStep && stepId <= kLastUnreportedStep) return;
    while (m_reported < stepId) {
        NetServer::Send(kMsgC2GGuideStepDone);
        ++m_reported;
    }
}

void CGuideController::stop() {
    m_running = false;
    m_touchPrepareSlot = false;
    if (m_checking) {
        m_checking = false;
        engine::Director::getInstance()->getScheduler()->unschedule(
            ENGINE_SCHEDULE(CGuideController::checkParent), this);
    }
    takeOverlayOff();
    if (GUITouchFilter* gate = GUITouchFilter::m_this) gate->setActive(false);
    setBarDrag(true);
}

void CGuideController::removeTouchGate() {
    if (GUITouchFilter::m_this == nullptr) return;
    GUITouchFilter* gate = GUITouchFilter::m_this;
    GUITouchFilter::m_this = nullptr;
    gate->release();
}

void CGuideController::takeOverlayOff() {
    if (m_overlay != nullptr && m_overlay->getParent() != nullptr)
        m_overlay->removeFromParentAndCleanup(false);
}

void CGuideController::putOverlayOn() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running == nullptr || m_overlay == nullptr) return;
    takeOverlayOff();
    running->addChild(m_overlay, kOverlayZOrder);
}

void CGuideController::checkParent(float) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (m_touchPrepareSlot && running != nullptr && running == CFightPrepare::m_this &&
        running->isRunning()) {
        m_touchPrepareSlot = false;
        CFightPrepare::m_this->touchCellAtIndex(0);
    }
    if (running == nullptr || m_overlay == nullptr || m_overlay->getParent() == running) return;
    putOverlayOn();
}

void CGuideController::moveToStep(int id) {
    switch (id) {
        case 2:
        case 3:
            switchHub(kScanView);
            break;
        case 5:
        case 17:
            switchHub(kTeamView);
            break;
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            switchHub(kTeamView);
            break;
        case 18:
            switchHub(kHomeView);
            break;
        case 19:
            switchHub(kMapView);
            break;
        case 20:
            enterCity(false);
            break;
        case 21:
            enterCity(true);
            break;
        case 22:
            enterCity(true);
            CTaskListView::getHinstance()->onTouchCell(0);
            break;
        case 23:
            enterCity(true);
            CTaskListView::getHinstance()->onTouchCell(0);
            // The preparation is pushed between frames: its slot is touched once it is on the stage.
            m_touchPrepareSlot = true;
            break;
        case kFightStep:
            // A fight cannot be resumed: the step counts as done with the next one the player finishes.
            finishCurrent(nullptr, false);
            break;
        default:
            break;
    }
}
