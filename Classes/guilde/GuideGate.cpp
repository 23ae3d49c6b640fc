/*
 * Forwards the screens' tutorial calls to whichever controller is in force: an installed one
 * first, else the tutorial's own singleton. Questions and requests cope with there being none;
 * startRun alone creates one. The two static slots hold borrowed pointers, so whoever installs an
 * object must clear its slot before destroying it.
 */
#include "guilde/GuideGate.h"

#include "guilde/GUITouchFilter.h"
#include "guilde/GuideConfig.h"
#include "guilde/GuideController.h"

namespace {
IGuideScreens*& screensSlot() {
    static IGuideScreens* screens = nullptr;
    return screens;
}

IGuideController*& slot() {
    static IGuideController* controller = nullptr;
    return controller;
}

// Loads the tables on demand, so isTutorialOver can answer before a controller exists.
int tableLength() {
    CGuideConfigManager* config = CGuideConfigManager::getHinstance();
    if (!config->isLoaded()) config->Loading();
    return config->getStepCount();
}
}  // namespace

void CGuideGate::setScreens(IGuideScreens* screens) { screensSlot() = screens; }

IGuideScreens* CGuideGate::getScreens() { return screensSlot(); }

void CGuideGate::setController(IGuideController* controller) { slot() = controller; }

IGuideController* CGuideGate::getController() {
    if (slot() != nullptr) return slot();
    return CGuideController::m_this;
}

// `guideStep` counts finished steps: with 25 in the table, 24 is still inside the tutorial and 25
// is over.
bool CGuideGate::isTutorialOver(int guideStep) {
    IGuideController* c = getController();
    return guideStep >= (c != nullptr ? c->getStepCount() : tableLength());
}

int CGuideGate::getCurrentStepId() {
    IGuideController* c = getController();
    return c == nullptr ? -1 : c->getCurrentStepId();
}

// A report for a step other than the current one returns false and changes nothing, so screens may
// call this without checking first.
bool CGuideGate::finishStepIf(int stepId, engine::Node* touched) {
    IGuideController* c = getController();
    if (c == nullptr || c->getCurrentStepId() != stepId) return false;
    c->onCurrentStepFinished(touched);
    return true;
}

void CGuideGate::startRun() {
    IGuideController* c = getController();
    if (c == nullptr) c = CGuideController::getHinstance();
    c->startRun();
}

void CGuideGate::clearStopRequest() {
    if (IGuideController* c = getController()) c->clearStopRequest();
}

void CGuideGate::requestStop() {
    if (IGuideController* c = getController()) c->requestStop();
}

void CGuideGate::removeTouchGate() {
    if (IGuideController* c = getController()) {
        c->removeTouchGate();
        return;
    }
    if (GUITouchFilter* gate = GUITouchFilter::m_this) {
        GUITouchFilter::m_this = nullptr;
        gate->release();
    }
}

void CGuideGate::destroyController() {
    if (CGuideController* own = CGuideController::m_this) {
        CGuideController::m_this = nullptr;
        own->release();
    }
    // Read only after the controller's release: if its destruction already removed the gate,
    // nothing is released twice.
    if (GUITouchFilter* gate = GUITouchFilter::m_this) {
        GUITouchFilter::m_this = nullptr;
        gate->release();
    }
}
