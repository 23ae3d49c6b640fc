/*
 * Holds the process-wide table of callbacks through which the network code reaches the rest of the
 * client. The table is built with defaults on first use, and start-up code then overwrites single
 * slots through netHooks(). The wrappers test a slot before calling it, because calling an empty
 * std::function throws.
 */
#include "Net/NetHooks.h"

#include "engine/base/Log.h"

namespace {
NetHooks makeDefaults() {
    // frameHandled and dispatchPassDone are not assigned below and stay empty, so their wrappers
    // do nothing until a slot is filled.
    NetHooks h;
    h.showConnectionLostBox = [](ENetMessageBox kind) {
        engine::log("lianjieshibai (%s)", kind == ENetMessageBox::kConnectFailed ? "connect" : "lost");
    };
    h.showWaiting = [](float) {};
    h.hideWaiting = [] {};
    h.isWaitingShown = [] { return false; };
    h.isDisconnectExpected = [] { return false; };
    h.destroyGuideController = [] {};
    h.logOff = [] {};
    return h;
}
}  // namespace

NetHooks& netHooks() {
    static NetHooks hooks = makeDefaults();
    return hooks;
}

// Assigns into the same object: references obtained from netHooks() stay valid, but installed
// hooks are lost.
void resetNetHooks() { netHooks() = makeDefaults(); }

namespace nethooks {
void showConnectionLostBox(ENetMessageBox kind) {
    if (netHooks().showConnectionLostBox) netHooks().showConnectionLostBox(kind);
}
void showWaiting(float timeout) {
    if (netHooks().showWaiting) netHooks().showWaiting(timeout);
}
void dispatchPassDone() {
    if (netHooks().dispatchPassDone) netHooks().dispatchPassDone();
}
bool isWaitingShown() { return netHooks().isWaitingShown ? netHooks().isWaitingShown() : false; }
void hideWaiting() {
    if (netHooks().hideWaiting) netHooks().hideWaiting();
}
bool isDisconnectExpected() {
    return netHooks().isDisconnectExpected ? netHooks().isDisconnectExpected() : false;
}
void destroyGuideController() {
    if (netHooks().destroyGuideController) netHooks().destroyGuideController();
}
void logOff() {
    if (netHooks().logOff) netHooks().logOff();
}
void frameHandled(std::int32_t code) {
    if (netHooks().frameHandled) netHooks().frameHandled(code);
}
}  // namespace nethooks
