/*
 * Runs the tutorial from the player's saved progress to the end of the step table. The constructor
 * queues the steps still to do; startRun() starts the first one, brings up the screen it needs and
 * schedules a check for each frame. A finished step arrives through onCurrentStepFinished(), is
 * reported to the server and gives way to the next, until the queue is empty or a stop was
 * requested. All steps share one overlay, which follows the running scene.
 */
#include "guilde/GuideController.h"

#include <algorithm>

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "data/PlayerDataManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "guilde/GUITouchFilter.h"
#include "guilde/GuideConfig.h"
#include "guilde/GuideScreens.h"
#include "guilde/GuideStep.h"
#include "uicontroll/GUIClippingLayer.h"
#include "uicontroll/NodeCallback.h"

namespace {
// The hub's content views the resumed steps show (View_Enum).
constexpr int kHomeView = 0;
constexpr int kScanView = 1;
constexpr int kMapView = 3;
constexpr int kTeamView = 5;

IGuideScreens* screens() { return CGuideGate::getScreens(); }

void switchHub(int index) {
    if (IGuideScreens* s = screens()) s->switchHub(index);
}

void setBarDrag(bool enabled) {
    if (IGuideScreens* s = screens()) s->setNavBarDrag(enabled);
}

// The map view with city 1 entered, then its task point, then the first task chosen (`depth` 1 to 3).
void enterCity(int depth) {
    IGuideScreens* s = screens();
    if (s == nullptr) return;
    s->switchHub(kMapView);
    s->enterCity(CGuideController::kCity);
    if (depth >= 2) s->enterTaskPoint(CGuideController::kTaskPoint);
    if (depth >= 3) s->chooseFirstTask();
}

// The team view with member `slot` selected; its character choice opened (`open`); its first row
// chosen (`choose`).
void prepareTeam(int slot, bool open, bool choose) {
    IGuideScreens* s = screens();
    if (s == nullptr) return;
    s->switchHub(kTeamView);
    s->selectTeamMember(slot);
    if (open) s->openTeamChoice();
    if (choose) s->chooseFirstListEntry();
}
}  // namespace

CGuideController::CGuideController() {
    CGuideConfigManager* config = CGuideConfigManager::getHinstance();
    config->Loading();
    m_stepCount = config->getStepCount();
    // The server's number only counts steps: anything outside the table is its nearest end.
    const int progress =
        CPlayerDataManager::m_this != nullptr ? CPlayerDataManager::m_this->getGuideStep() : 0;
    // With 30 steps, a progress of 40 becomes 30: the queue stays empty and startRun() stops at
    // once.
    m_currentStepId = std::clamp(progress, 0, m_stepCount);
    // Steps up to here are already counted by the server, so they must not be reported again.
    m_reported = m_currentStepId;
    if (IGuideScreens* s = screens()) s->moveNavBar(CGuideStep::kBarTop);
    const std::vector<sGuideStepInfo>& steps = config->getSteps();
    // The progress is also the index of the first step to do: with 4 steps done, the queue starts
    // at index 4, which runs as step number 5.
    for (int index = m_currentStepId; index < m_stepCount; ++index)
        m_queue.push_back(CGuideStep::create(steps[static_cast<std::size_t>(index)], index));
    m_overlay = GUIClippingLayer::createWithColor(engine::Color4B(0, 0, 0, kDarkness));
    CGameLog("guide: %d steps, resuming after %d", m_stepCount, m_currentStepId);
}

CGuideController::~CGuideController() {
    if (CSingleton<CGuideController>::m_this == this) CSingleton<CGuideController>::m_this = nullptr;
    // A check left in the scheduler would be called on a destroyed controller.
    if (m_checking) engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    if (m_overlay != nullptr) {
        m_overlay->removeFromParentAndCleanup(true);
        m_overlay->release();
    }
    // Steps never started still hold their reference through the queue; the running one has left
    // it and is released separately.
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
    // Nothing was finished yet, so nothing is reported. The call only takes the first step from
    // the queue and raises the step number to match it.
    finishCurrent(nullptr, false);
    // A requested stop has ended the run inside that call, so no screen must be prepared.
    if (!m_running) return;
    moveToStep(m_currentStepId);
    // The flag keeps a second startRun() from scheduling the check twice.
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
    // This must come before the number is raised below, while it still names the step just
    // finished.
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
            // The queue's reference passes to m_current without a retain, so the previous step is
            // released first and this one when it is replaced or in the destructor.
            m_current = m_queue.front();
            m_queue.pop_front();
            m_current->runStep(m_overlay);
        }
    }
    // Sent on every path, also after a stop. The answer refreshes the step in the player data;
    // this controller goes on with its own count.
    NetServer::Send(kMsgC2GGetGuide);
}

void CGuideController::reportUpTo(int stepId) {
    // The preparation's item steps count when the fight starts; every step is counted once.
    if (stepId >= kFirstUnreportedStep && stepId <= kLastUnreportedStep) return;
    // The message carries no step number, so one goes out for each step. If 4 are reported and
    // step 7 finishes, three are sent; steps held back by the range above are caught up the same
    // way.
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
    // Reads the pointer directly, so that stopping does not create a gate just to switch it off.
    if (GUITouchFilter* gate = GUITouchFilter::m_this) gate->setActive(false);
    setBarDrag(true);
}

void CGuideController::removeTouchGate() {
    if (GUITouchFilter::m_this == nullptr) return;
    GUITouchFilter* gate = GUITouchFilter::m_this;
    // Emptied before the release, so that the old gate can no longer be found even if something
    // else keeps it alive.
    GUITouchFilter::m_this = nullptr;
    gate->release();
}

void CGuideController::takeOverlayOff() {
    // Without cleanup, because the same overlay is put on a scene again for the next step.
    if (m_overlay != nullptr && m_overlay->getParent() != nullptr)
        m_overlay->removeFromParentAndCleanup(false);
}

void CGuideController::putOverlayOn() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running == nullptr || m_overlay == nullptr) return;
    // A node can have only one parent, so the overlay must leave the old scene before it joins the
    // running one.
    takeOverlayOff();
    running->addChild(m_overlay, kOverlayZOrder);
}

void CGuideController::checkParent(float) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    // Waits over as many frames as the preparation needs to appear. The flag is cleared before the
    // touch, so the slot is touched once.
    if (m_touchPrepareSlot && screens() != nullptr && screens()->isPreparationShown()) {
        m_touchPrepareSlot = false;
        screens()->touchPreparationSlot(0);
    }
    // After a scene change the overlay's parent is no longer the running scene, and it is moved
    // over on the next check.
    if (running == nullptr || m_overlay == nullptr || m_overlay->getParent() == running) return;
    putOverlayOn();
}

// Used on resuming only: brings up the screen that the player would have reached by playing the
// earlier steps. `id` is the number of the step now running, counted from 1; numbers without a
// case need no preparation.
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
        // Steps 6 to 16 come in threes for each team member: select, open the choice, choose the
        // first row. Step 10 gives (10 - 6) / 3 + 1 = 2, so member 2 with the choice open; step 14
        // gives 8 / 3 + 1 = 3 with the row chosen.
        case 6:
        case 9:
        case 12:
        case 15:
            prepareTeam((id - 6) / 3 + 1, false, false);
            break;
        case 7:
        case 10:
        case 13:
        case 16:
            prepareTeam((id - 6) / 3 + 1, true, false);
            break;
        case 8:
        case 11:
        case 14:
            prepareTeam((id - 6) / 3 + 1, true, true);
            break;
        case 18:
            switchHub(kHomeView);
            break;
        case 19:
            switchHub(kMapView);
            break;
        case 20:
            enterCity(1);
            break;
        case 21:
            enterCity(2);
            break;
        case 22:
            enterCity(3);
            break;
        case 23:
            enterCity(3);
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
