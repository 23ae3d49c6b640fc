#pragma once
// The core's side of the host's native callbacks. installNativeBridge() gives the host bridge
// (host/bridge/NativeCallbacks.h) the core's handlers. The host may call any of them from any thread, so
// every handler only copies its arguments and posts the work to the engine's main-thread queue; the work runs
// when the director drains the queue at the start of the next frame, and only then touches an engine object,
// a node or the connection:
//
//   onLoginSuccess      member id and token into CGameSdk, then its login-success callback
//   onLoginError        nothing (a failed channel login reaches nothing)
//   onSwitchAccount     CGameSdk's switch-account callback
//   onPaymentSuccess    the text into CGameSdk, then its pay-success callback
//   onPaymentError      CGameSdk's pay-error callback
//   onError             the engine's message box with the message and an empty title
//   onGetLocationSuccess CLocationServer stores the position and delivers it one frame later
//   onGetLocationFaild  CLocationServer stores the message
//   onScanEnd           the scan result handler below (the scan view)

#include <functional>
#include <string>

// Installs the handlers (the application does, at start-up, before the host can call back).
void installNativeBridge();
// Removes them (tests).
void uninstallNativeBridge();

// Where a scan result goes once on the main thread. The scan view sets it (it stores the result and
// schedules its request); until one is set the result is logged and dropped. Main thread.
void setScanResultHandler(std::function<void(const std::string& result)> handler);
