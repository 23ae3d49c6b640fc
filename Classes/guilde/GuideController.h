#pragma once
// The tutorial: the steps still to show, the overlay that darkens the running scene around the current
// step's highlight, and the player's progress, which the server keeps as the number of steps reported
// finished (6201401 each; 6201400 asks for the number back). Screens reach it only through CGuideGate.
//
// Built once per entry into the game from the player's guide step; the main scene starts it each time it
// enters the stage while the tutorial is not over. A step ends when its screen reports it through the
// gate; the controller then shows the next one, or stops when the preparation asked it to (it resumes
// at the next entry of the main scene). Resuming brings the screens into the state the step expects.

#include <deque>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"
#include "guilde/GuideGate.h"

class CGuideStep;
class GUIClippingLayer;
namespace engine {
class Node;
}

class CGuideController : public engine::Ref, public IGuideController, public CSingleton<CGuideController> {
public:
    static constexpr int kOverlayZOrder = 200;
    static constexpr unsigned char kDarkness = 130;
    // The preparation's item steps are reported with the fight's start.
    static constexpr int kFirstUnreportedStep = 22;
    static constexpr int kLastUnreportedStep = 23;
    static constexpr int kFightStep = 24;
    static constexpr int kCity = 1;
    static constexpr int kTaskPoint = 80001;

    // Loads the tables and queues the steps from the player's guide step on; installs itself in the gate.
    CGuideController();
    ~CGuideController() override;

    // IGuideController
    int getStepCount() const override { return m_stepCount; }
    int getCurrentStepId() const override { return m_currentStepId; }
    // A screen saw what the current step waits for. Ignored while the tutorial is not running.
    void onCurrentStepFinished(engine::Node* node) override;
    void startRun() override;
    void clearStopRequest() override { m_stopRequested = false; }
    void requestStop() override { m_stopRequested = true; }
    void removeTouchGate() override;

    void stop();
    // Brings the screens into the state step `id` expects when the tutorial resumes there.
    void moveToStep(int id);
    // Keeps the overlay on the running scene.
    void checkParent(float dt);

    bool isRunning() const { return m_running; }
    bool isStopRequested() const { return m_stopRequested; }
    // Steps reported to the server (the guide step it holds, as far as this controller knows).
    int getReportedSteps() const { return m_reported; }
    int getQueuedSteps() const { return static_cast<int>(m_queue.size()); }
    CGuideStep* getCurrentStep() const { return m_current; }
    GUIClippingLayer* getOverlay() const { return m_overlay; }

    void setEndCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getEndCallback() const { return m_endCallback; }

private:
    // `reported`: a screen saw the player do it (counted with the server); otherwise the controller
    // moves on by itself (a resume).
    void finishCurrent(engine::Node* node, bool reported);
    void reportUpTo(int stepId);
    void takeOverlayOff();
    void putOverlayOn();

    int m_currentStepId = 0;
    int m_stepCount = 0;
    int m_reported = 0;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_checking = false;
    bool m_touchPrepareSlot = false;        // a resume waits for the preparation to be on the stage
    std::deque<CGuideStep*> m_queue;        // retained
    CGuideStep* m_current = nullptr;        // retained: its button calls it
    GUIClippingLayer* m_overlay = nullptr;  // owned
    engine::CallFuncN* m_endCallback = nullptr;
};
