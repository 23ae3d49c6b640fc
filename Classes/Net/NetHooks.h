#pragma once
// What the connection needs from subsystems built elsewhere (message boxes, the busy indicator, the
// public data, the guide, the settings). They fill these slots at start-up; every slot has a safe
// default so the network runs on its own (tests, tools).

#include <cstdint>
#include <functional>

enum class ENetMessageBox {
    kConnectFailed,   // the button only closes the box
    kConnectionLost,  // the button runs CMessageDispatch::_onNetError (the log-off path)
};

struct NetHooks {
    // One-button box from "dakuangkuangbeijing.png" at 550 x 350, titled with the string-table text of
    // "lianjieshibai". Default: a console line.
    std::function<void(ENetMessageBox)> showConnectionLostBox;
    // Shows the busy indicator with a time-out in seconds. Default: nothing.
    std::function<void(float timeout)> showWaiting;
    // Hides the busy indicator. Default: nothing.
    std::function<void()> hideWaiting;
    // Whether the busy indicator is up. Default: false.
    std::function<bool()> isWaitingShown;
    // The public data's expected-disconnect flag. Default: false.
    std::function<bool()> isDisconnectExpected;
    // Destroys the guide controller if it exists. Default: nothing.
    std::function<void()> destroyGuideController;
    // The settings' log-off (hands over to the channel's user centre). Default: nothing.
    std::function<void()> logOff;
    // After the handler of a received frame returned (the request helper hides the busy indicator
    // here). Default: nothing.
    std::function<void(std::int32_t code)> frameHandled;
    // After every dispatch pass (the player data announces its changes here). Default: nothing.
    std::function<void()> dispatchPassDone;
};

// The process-wide slots (main thread only).
NetHooks& netHooks();
// Back to the defaults (tests).
void resetNetHooks();

// Calls through the slots, tolerating empty ones.
namespace nethooks {
void showConnectionLostBox(ENetMessageBox kind);
void showWaiting(float timeout);
void hideWaiting();
bool isWaitingShown();
bool isDisconnectExpected();
void destroyGuideController();
void logOff();
void frameHandled(std::int32_t code);
void dispatchPassDone();
}  // namespace nethooks
