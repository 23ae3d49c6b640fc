#pragma once
// The desktop host: stand-ins for everything the phone's Java activity supplies (screen size, external
// storage, folder deletion, channel login, user centre, payment, location, scanner, web view, alerts,
// openUrl). install() registers them as host methods on "com/varnok/qdz/TestGame" in the bridge's
// registry; the stand-ins answer through the native callbacks:
//  - login, switch account and payment callbacks on the engine thread (through `postToEngine`);
//  - location and scan callbacks from the host's own worker thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/bridge/JniTypes.h"
#include "host/desktop/LoginDialog.h"
#include "host/desktop/PaymentNotice.h"
#include "host/desktop/SafeDelete.h"
#include "host/desktop/Worker.h"

namespace host::desktop {

struct DesktopConfig {
    int screenWidth = 960;
    int screenHeight = 640;
    // Data roots: deletion happens only inside these.
    std::string writableRoot;
    std::string externalStorage;  // empty: the device has no external storage

    // Channel login: the account the login dialog "enters".
    std::string memberId = "10001";
    bool loginFails = false;
    // A person at a window types the account into the host's login dialog (pre-filled with the account
    // kept in `lastAccountFile`, else `memberId`) instead of the dialog entering `memberId` at once.
    bool loginDialog = false;
    std::string lastAccountFile;  // empty: the account used is not remembered
    // The user centre reports an account switch; afterwards the login dialog enters `switchMemberId`
    // (empty: the same account again).
    bool userCenterSwitches = true;
    std::string switchMemberId;

    bool paymentSucceeds = true;
    NoticeEndpoint paymentNotice;  // port 0: no server to notify (the payment still succeeds)

    bool locationAvailable = true;
    double latitude = 31.2304;
    double longitude = 121.4737;
    std::string locationError = "location service unavailable";

    // The scanner returns this code; when empty it asks `promptScanCode` (if set), else it returns nothing.
    std::string scanCode;

    // Development overrides of the deployment settings, offered through host::gateAddress() & co.
    std::string gateAddress;  // empty: deployment value
    int gatePort = 0;         // 0: deployment value
    std::string updateUrl;    // empty: deployment value

    // The web view's page opens in the system browser (xdg-open); otherwise its address is only logged.
    // Only http and https addresses are ever opened.
    bool openPagesInBrowser = false;
};

struct DesktopHooks {
    // Runs a function on the engine thread (the engine's main-thread post queue). Required.
    std::function<void(std::function<void()>)> postToEngine;
    // A login token for the member; std::nullopt when none can be made. Default: makeDevLoginToken.
    std::function<std::optional<std::string>(const std::string& memberId)> makeLoginToken;
    // Reports a completed purchase to the server; default: sendPaymentNotice.
    std::function<bool(const NoticeEndpoint&, const PaymentNotice&, std::string* error)> notifyPayment;
    // Host log lines (default: standard error). Never given a token or a key.
    std::function<void(const std::string&)> log;
    // Asks the user for a scanned code (called on the worker thread); std::nullopt: cancelled.
    std::function<std::optional<std::string>()> promptScanCode;
};

// Whether the web view may show `url`: http or https, no control characters.
bool isWebPageUrl(const std::string& url);

struct WebViewState {
    bool visible = false;
    int x = 0, y = 0, width = 0, height = 0;
    std::string url;
};

struct Toast {
    std::string text;
    float remaining = 0;  // seconds left on screen
};

class DesktopHost {
public:
    static constexpr float kToastSeconds = 3.0f;

    DesktopHost(DesktopConfig config, DesktopHooks hooks);
    ~DesktopHost();  // uninstalls and joins the worker
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Registers every stand-in in host::HostMethods::instance() (replacing what is there).
    void install();
    void uninstall();

    // The window size the host reports as the screen size.
    void setScreenSize(int width, int height);
    // Changes the code the next scan returns (scripts and tests).
    void setScanCode(const std::string& code);
    void setPaymentSucceeds(bool ok);
    void setLocation(double latitude, double longitude);
    void setLocationAvailable(bool available);

    WebViewState webView() const;
    std::vector<Toast> toasts() const;
    // Ages the toasts by `dt` seconds (the overlay calls it each frame); expired ones go.
    void advance(float dt);

    // Every line the host logged, oldest first.
    std::vector<std::string> logLines() const;
    // Waits until the worker has nothing queued or running (bounded).
    bool waitIdle(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

    const DesktopConfig& config() const { return m_config; }
    std::string currentMemberId() const;
    // Open while a person is asked for the account (engine thread only).
    LoginDialog& loginDialog() { return m_loginDialog; }

    // The running activity object and the environment handed to the native callbacks.
    static JObject* activity();
    static JniEnv* env();

private:
    void logLine(const std::string& line);
    void registerAll();
    void loginDialogClosed(const std::optional<std::string>& account);
    void enterAccount(const std::string& member);

    // Host methods.
    void showLoginDialog();
    void showUserCenter();
    void paymentForItem(const std::string& name, float price, const std::string& extra);
    void requestLocation();
    void starScanView();
    void showAlert(const std::string& text);
    void openUrl();
    void displayWebView(int x, int y, int w, int h);
    void updateURL(const std::string& url);
    void removeWebView();
    void deleteFiles(const std::string& path);
    void openInBrowser(const std::string& url);

    DesktopConfig m_config;
    DesktopHooks m_hooks;
    std::atomic<int> m_screenWidth, m_screenHeight;
    mutable std::mutex m_mutex;
    std::string m_memberId;
    std::string m_scanCode;
    bool m_paymentSucceeds;
    double m_latitude, m_longitude;
    bool m_locationAvailable;
    WebViewState m_webView;
    std::vector<Toast> m_toasts;
    std::vector<std::string> m_log;
    std::uint64_t m_orderSeq = 0;
    bool m_installed = false;
    LoginDialog m_loginDialog;
    // Destroyed first (declared last): its pending tasks still see the members above.
    std::unique_ptr<Worker> m_worker;
};

}  // namespace host::desktop
