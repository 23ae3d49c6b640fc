/*
 * Forwards the screens' tutorial calls to the one installed controller, held as a plain pointer in
 * a function-local static; each call checks it for null first and then does nothing or gives a
 * fixed answer.
 */
#include "guilde/GuideGate.h"

namespace {
IGuideController*& slot() {
    static IGuideController* controller = nullptr;
    return controller;
}
}  // namespace

void CGuideGate::setController(IGuideController* controller) { slot() = controller; }

IGuideController* CGuideGate::getController() { return slot(); }

bool CGuideGate::isTutorialOver(int guideStep) {
    IGuideController* c = slot();
    // With 10 steps, guide step 9 is still in the tutorial and 10 is past it.
    return c == nullptr || guideStep >= c->getStepCount();
}

int CGuideGate::getCurrentStepId() {
    IGuideController* c = slot();
    return c == nullptr ? -1 : c->getCurrentStepId();
}

bool CGuideGate::finishStepIf(int stepId, engine::Node* touched) {
    IGuideController* c = slot();
    // Null is tested first, so stepId -1 does not match a missing controller.
    if (c == nullptr || c->getCurrentStepId() != stepId) return false;
    c->onCurrentStepFinished(touched);
    return true;
}

void CGuideGate::startRun() {
    if (IGuideController* c = slot()) c->startRun();
}

void CGuideGate::clearStopRequest() {
    if (IGuideController* c = slot()) c->clearStopRequest();
}

void CGuideGate::removeTouchGate() {
    if (IGuideController* c = slot()) c->removeTouchGate();
}
