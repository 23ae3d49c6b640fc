/*
 * Connects the host's callbacks to the game objects that act on them. installNativeBridge fills
 * one table of lambdas and hands it to the host bridge; each lambda posts a second one through
 * onMainThread, and that inner one does the work. Scan results take a further step through a
 * replaceable handler, which setScanResultHandler stores and onScanEnd looks up when the posted
 * work runs.
 */
#include "platform/NativeBridge.h"

#include <utility>

#include "GameLog.h"
#include "engine/base/MessageBox.h"
#include "engine/platform/MainThread.h"
#include "host/bridge/NativeCallbacks.h"
#include "platform/GameSdk.h"
#include "platform/LocationServer.h"

namespace {
// The static inside the function is built on first use, and the returned reference lets the setter
// assign to the same object the scan callback reads. There is no lock, so both sides have to stay
// on the main thread.
std::function<void(const std::string&)>& scanResultHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

void onMainThread(std::function<void()> work) { engine::postToMainThread(std::move(work)); }
}  // namespace

void setScanResultHandler(std::function<void(const std::string& result)> handler) {
    // An empty function is accepted and brings back the log-and-drop behaviour.
    scanResultHandler() = std::move(handler);
}

void installNativeBridge() {
    host::NativeHandlers h;
    h.onLoginSuccess = [](host::JniEnv*, host::jobject, const host::jstring& memberId, host::jint, host::jint,
                          const host::jstring& token) {
        // Captured by value: the parameters are references that need not outlive the host's call,
        // while the work runs later.
        onMainThread([memberId, token] {
            CGameSdk* sdk = CGameSdk::getHinstance();
            // Id and token are stored before the callback runs, so it already finds the new
            // account.
            sdk->setMemberId(memberId);
            sdk->setToken(token);
            CGameLog("CGameSdk: channel login succeeded");
            sdk->_onLoginSuccess();
        });
    };
    h.onLoginError = [](host::JniEnv*, host::jobject) {
        onMainThread([] { CGameLog("CGameSdk: channel login failed"); });
    };
    h.onSwitchAccount = [](host::JniEnv*, host::jobject) {
        onMainThread([] { CGameSdk::getHinstance()->_onSwitchAccount(); });
    };
    h.onPaymentSuccess = [](host::JniEnv*, host::jobject, const host::jstring& result) {
        onMainThread([result] { CGameSdk::getHinstance()->_onPaySuccess(result); });
    };
    h.onPaymentError = [](host::JniEnv*, host::jobject) {
        onMainThread([] { CGameSdk::getHinstance()->_onPayError(); });
    };
    h.onError = [](host::JniEnv*, host::jobject, const host::jstring& message) {
        onMainThread([message] { engine::messageBox(message, ""); });
    };
    h.onGetLocationSuccess = [](host::JniEnv*, host::jobject, host::jdouble latitude,
                                host::jdouble longitude) {
        onMainThread(
            [latitude, longitude] { CLocationServer::getHinstance()->deliverLocation(latitude, longitude); });
    };
    h.onGetLocationFaild = [](host::JniEnv*, host::jobject, const host::jstring& message) {
        onMainThread([message] {
            CLocationServer* location = CLocationServer::getHinstance();
            location->setErrorMessage(message);
            location->onGetLocationFaild();
        });
    };
    h.onScanEnd = [](host::JniEnv*, host::jobject, const host::jstring& result) {
        onMainThread([result] {
            // A copy: the handler may replace itself.
            std::function<void(const std::string&)> handler = scanResultHandler();
            // Calling an empty std::function would throw, hence the test.
            if (handler) {
                handler(result);
            } else {
                CGameLog("onScanEnd: no scan view to take the result");
            }
        });
    };
    host::setNativeHandlers(std::move(h));
}

void uninstallNativeBridge() { host::clearNativeHandlers(); }
