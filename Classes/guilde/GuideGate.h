#pragma once
// How the screens talk to the tutorial: one controller may be installed (the tutorial's own code does
// that); without one no tutorial is running, every step question answers "none" and the tutorial counts
// as over, so maps and lists are free to use.

namespace engine {
class Node;
}

class IGuideController {
public:
    virtual ~IGuideController() = default;
    // Number of steps the tutorial has; the tutorial is over once the player's guide step reaches it.
    virtual int getStepCount() const = 0;
    // The id of the step being shown (1-based), 0 before the first.
    virtual int getCurrentStepId() const = 0;
    // The screen saw what the current step waits for; `touched` is the node the player used, if any.
    virtual void onCurrentStepFinished(engine::Node* touched) = 0;
    virtual void startRun() = 0;
    virtual void clearStopRequest() = 0;
    // Removes the tutorial's touch gate if it exists.
    virtual void removeTouchGate() = 0;
};

class CGuideGate {
public:
    // Not owned; null removes it. The controller uninstalls itself before it goes away.
    static void setController(IGuideController* controller);
    static IGuideController* getController();

    static bool isRunning() { return getController() != nullptr; }
    // Whether a player at `guideStep` has finished the tutorial (always, without a controller).
    static bool isTutorialOver(int guideStep);
    // The current step id; -1 without a controller.
    static int getCurrentStepId();
    // Finishes the current step when it is `stepId`; true when it did.
    static bool finishStepIf(int stepId, engine::Node* touched = nullptr);
    static void startRun();
    static void clearStopRequest();
    static void removeTouchGate();
};
