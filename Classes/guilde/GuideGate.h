#pragma once
// How the screens talk to the tutorial. The tutorial's controller (CGuideController) is made when the
// main scene starts the tutorial and installs itself here; a test may install another. Without a
// controller every step question answers "none"; whether the tutorial is over follows from the step
// table's length either way.

namespace engine {
class Node;
}
class IGuideScreens;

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
    // The tutorial stops after the current step instead of showing the next one.
    virtual void requestStop() = 0;
    // Removes the tutorial's touch gate if it exists.
    virtual void removeTouchGate() = 0;
};

class CGuideGate {
public:
    // Installs a controller in place of the tutorial's own (not owned; null removes it).
    static void setController(IGuideController* controller);
    // The installed controller, else the tutorial's own if it exists (none is made).
    static IGuideController* getController();
    // The screens' side (not owned; null: the tutorial drives no screen).
    static void setScreens(IGuideScreens* screens);
    static IGuideScreens* getScreens();

    static bool isRunning() { return getController() != nullptr; }
    // Whether a player at `guideStep` has finished the tutorial (at least as many steps as the table has).
    static bool isTutorialOver(int guideStep);
    // The current step id; -1 without a controller.
    static int getCurrentStepId();
    // Finishes the current step when it is `stepId`; true when it did.
    static bool finishStepIf(int stepId, engine::Node* touched = nullptr);
    // Makes the tutorial's controller when there is none, then starts it.
    static void startRun();
    static void clearStopRequest();
    static void requestStop();
    static void removeTouchGate();
    // Lets go of the tutorial's own controller and its touch gate (a new entry into the game builds them
    // from the server's step again).
    static void destroyController();
};
