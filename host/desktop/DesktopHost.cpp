#include "host/desktop/DesktopHost.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "host/bridge/Endpoints.h"
#include "host/bridge/HostMethods.h"
#include "host/bridge/NativeCallbacks.h"

namespace host::desktop {

namespace {
// These strings are part of a method's key in the registry, so adding and removing must use
// exactly the same text.
constexpr const char* kVoid = "()V";
constexpr const char* kStringToVoid = "(Ljava/lang/String;)V";
// When full, the older 1000 lines go in one step.
constexpr size_t kLogKept = 2000;

// The activity and environment live for the whole process: callbacks posted to the engine thread may run
// after the host object is gone.
JObject gActivity{kActivityClass, 1};
JniEnv gEnv{kJniVersion1_4};

// Throws if the argument is not a string, but the registry has checked the arguments against the
// signature before the method runs.
std::string str(const JArgs& a, size_t i) { return std::get<jstring>(a[i]); }
}  // namespace

// Points to a process-wide object, so callers must not delete it and may keep it.
JObject* DesktopHost::activity() { return &gActivity; }
JniEnv* DesktopHost::env() { return &gEnv; }

DesktopHost::DesktopHost(DesktopConfig config, DesktopHooks hooks)
    : m_config(std::move(config)),
      m_hooks(std::move(hooks)),
      m_screenWidth(m_config.screenWidth),
      m_screenHeight(m_config.screenHeight),
      m_memberId(m_config.memberId),
      m_scanCode(m_config.scanCode),
      m_paymentSucceeds(m_config.paymentSucceeds),
      m_latitude(m_config.latitude),
      m_longitude(m_config.longitude),
      m_locationAvailable(m_config.locationAvailable),
      m_worker(std::make_unique<Worker>()) {
    if (!m_hooks.notifyPayment) m_hooks.notifyPayment = sendPaymentNotice;
    if (!m_hooks.makeLoginToken) m_hooks.makeLoginToken = makeDevLoginToken;
    if (m_config.loginDialog) {
        if (auto last = loadLastAccount(m_config.lastAccountFile)) m_memberId = *last;
    }
    if (!m_config.externalStorage.empty()) {
        // The phone's storage root always exists; the core makes its own folder below it.
        std::error_code ec;
        std::filesystem::create_directories(m_config.externalStorage, ec);
    }
}

DesktopHost::~DesktopHost() {
    uninstall();
    m_worker.reset();
}

void DesktopHost::logLine(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_log.size() >= kLogKept) m_log.erase(m_log.begin(), m_log.begin() + kLogKept / 2);
        m_log.push_back(line);
    }
    if (m_hooks.log) {
        m_hooks.log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::vector<std::string> DesktopHost::logLines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

bool DesktopHost::waitIdle(std::chrono::milliseconds limit) { return m_worker->waitIdle(limit); }

std::string DesktopHost::currentMemberId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memberId;
}

void DesktopHost::setScreenSize(int width, int height) {
    m_screenWidth = width;
    m_screenHeight = height;
}

void DesktopHost::setScanCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scanCode = code;
}

void DesktopHost::setPaymentSucceeds(bool ok) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paymentSucceeds = ok;
}

void DesktopHost::setLocation(double latitude, double longitude) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latitude = latitude;
    m_longitude = longitude;
    m_locationAvailable = true;
}

void DesktopHost::setLocationAvailable(bool available) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_locationAvailable = available;
}

WebViewState DesktopHost::webView() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_webView;
}

std::vector<Toast> DesktopHost::toasts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_toasts;
}

void DesktopHost::advance(float dt) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Toast& t : m_toasts) t.remaining -= dt;
    m_toasts.erase(
        std::remove_if(m_toasts.begin(), m_toasts.end(), [](const Toast& t) { return t.remaining <= 0; }),
        m_toasts.end());
}

void DesktopHost::install() {
    registerAll();
    m_installed = true;
}

void DesktopHost::uninstall() {
    if (!m_installed) return;
    m_installed = false;
    // Every key this host registers goes, a replacement a test put under the same key included.
    HostMethods& r = HostMethods::instance();
    for (const char* m : {"getScreenWidth", "getScreenHeight"})
        r.remove(MethodKind::Static, kActivityClass, m, "()I");
    r.remove(MethodKind::Static, kActivityClass, "ExistSDCard", "()Z");
    r.remove(MethodKind::Static, kActivityClass, "getSDCardPath", "()Ljava/lang/String;");
    r.remove(MethodKind::Static, kActivityClass, "deleteFiles", kStringToVoid);
    r.remove(MethodKind::Static, kActivityClass, kActivityGetter, kObjectGetterSignature);
    for (const char* m :
         {"showLoginDialog", "showUserCenter", "requestLocation", "starScanView", "openUrl", "removeWebView"})
        r.remove(MethodKind::Instance, kActivityClass, m, kVoid);
    r.remove(MethodKind::Instance, kActivityClass, "paymentForItem",
             "(Ljava/lang/String;FLjava/lang/String;)V");
    r.remove(MethodKind::Instance, kActivityClass, "showAlert", kStringToVoid);
    r.remove(MethodKind::Instance, kActivityClass, "updateURL", kStringToVoid);
    r.remove(MethodKind::Instance, kActivityClass, "displayWebView", "(IIII)V");
    r.remove(MethodKind::Static, kDevSettingsClass, "gateAddress", "()Ljava/lang/String;");
    r.remove(MethodKind::Static, kDevSettingsClass, "gatePort", "()I");
    r.remove(MethodKind::Static, kDevSettingsClass, "updateUrl", "()Ljava/lang/String;");
}

void DesktopHost::registerAll() {
    HostMethods& r = HostMethods::instance();
    const std::string cls = kActivityClass;
    auto none = JValue{};

    // Static methods.
    r.addStatic(cls, kActivityGetter, kObjectGetterSignature,
                [](const JObject*, const JArgs&) { return JValue{gActivity}; });
    r.addStatic(cls, "getScreenWidth", "()I",
                [this](const JObject*, const JArgs&) { return JValue{jint{m_screenWidth.load()}}; });
    r.addStatic(cls, "getScreenHeight", "()I",
                [this](const JObject*, const JArgs&) { return JValue{jint{m_screenHeight.load()}}; });
    r.addStatic(cls, "ExistSDCard", "()Z", [this](const JObject*, const JArgs&) {
        return JValue{jboolean{!m_config.externalStorage.empty()}};
    });
    if (!m_config.externalStorage.empty()) {
        // Without external storage the path is not there at all, as on a phone without a card.
        r.addStatic(cls, "getSDCardPath", "()Ljava/lang/String;", [this](const JObject*, const JArgs&) {
            std::string p = m_config.externalStorage;
            while (p.size() > 1 && p.back() == '/') p.pop_back();
            return JValue{p};
        });
    }
    r.addStatic(cls, "deleteFiles", kStringToVoid, [this, none](const JObject*, const JArgs& a) {
        deleteFiles(str(a, 0));
        return none;
    });

    // Instance methods of the activity.
    auto addVoid = [&](const char* name, void (DesktopHost::*fn)()) {
        r.addInstance(cls, name, kVoid, [this, fn, none](const JObject*, const JArgs&) {
            (this->*fn)();
            return none;
        });
    };
    addVoid("showLoginDialog", &DesktopHost::showLoginDialog);
    addVoid("showUserCenter", &DesktopHost::showUserCenter);
    addVoid("requestLocation", &DesktopHost::requestLocation);
    addVoid("starScanView", &DesktopHost::starScanView);
    addVoid("openUrl", &DesktopHost::openUrl);
    addVoid("removeWebView", &DesktopHost::removeWebView);
    r.addInstance(cls, "paymentForItem", "(Ljava/lang/String;FLjava/lang/String;)V",
                  [this, none](const JObject*, const JArgs& a) {
                      paymentForItem(str(a, 0), std::get<jfloat>(a[1]), str(a, 2));
                      return none;
                  });
    r.addInstance(cls, "showAlert", kStringToVoid, [this, none](const JObject*, const JArgs& a) {
        showAlert(str(a, 0));
        return none;
    });
    r.addInstance(cls, "updateURL", kStringToVoid, [this, none](const JObject*, const JArgs& a) {
        updateURL(str(a, 0));
        return none;
    });
    r.addInstance(cls, "displayWebView", "(IIII)V", [this, none](const JObject*, const JArgs& a) {
        displayWebView(std::get<jint>(a[0]), std::get<jint>(a[1]), std::get<jint>(a[2]),
                       std::get<jint>(a[3]));
        return none;
    });

    // Development overrides of the deployment settings.
    if (!m_config.gateAddress.empty())
        r.addStatic(kDevSettingsClass, "gateAddress", "()Ljava/lang/String;",
                    [this](const JObject*, const JArgs&) { return JValue{m_config.gateAddress}; });
    if (m_config.gatePort > 0)
        r.addStatic(kDevSettingsClass, "gatePort", "()I",
                    [this](const JObject*, const JArgs&) { return JValue{jint{m_config.gatePort}}; });
    if (!m_config.updateUrl.empty())
        r.addStatic(kDevSettingsClass, "updateUrl", "()Ljava/lang/String;",
                    [this](const JObject*, const JArgs&) { return JValue{m_config.updateUrl}; });
}

void DesktopHost::deleteFiles(const std::string& path) {
    std::vector<std::string> roots;
    if (!m_config.writableRoot.empty()) roots.push_back(m_config.writableRoot);
    if (!m_config.externalStorage.empty()) roots.push_back(m_config.externalStorage);
    std::string why;
    DeleteResult r = deleteInsideRoots(path, roots, &why);
    if (r == DeleteResult::Refused || r == DeleteResult::Failed) {
        logLine("host: deleteFiles " + path + ": " + toString(r) + " (" + why + ")");
    } else {
        logLine("host: deleteFiles " + path + ": " + toString(r));
    }
}

void DesktopHost::showLoginDialog() {
    if (!m_config.loginDialog) {
        enterAccount(currentMemberId());
        return;
    }
    // The game waits for one answer: a second request while the dialog is up gets the same one.
    if (!m_loginDialog.open(currentMemberId(), [this](const std::optional<std::string>& account) {
            loginDialogClosed(account);
        })) {
        logLine("host: login dialog already open");
        return;
    }
    logLine("host: login dialog shown");
}

void DesktopHost::loginDialogClosed(const std::optional<std::string>& account) {
    if (!account) {
        logLine("host: channel login cancelled");
        m_hooks.postToEngine([] { Java_com_varnok_qdz_TestGame_onLoginError(&gEnv, &gActivity); });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_memberId = *account;
    }
    std::string why;
    if (!m_config.lastAccountFile.empty() && !saveLastAccount(m_config.lastAccountFile, *account, &why))
        logLine("host: the account is not remembered: " + why);
    enterAccount(*account);
}

void DesktopHost::enterAccount(const std::string& member) {
    bool fails;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fails = m_config.loginFails;
    }
    std::optional<std::string> token;
    if (!fails && !member.empty() && m_hooks.makeLoginToken) token = m_hooks.makeLoginToken(member);
    if (!token) {
        logLine(fails ? "host: channel login failed (configured)" : "host: channel login failed (no token)");
        m_hooks.postToEngine([] { Java_com_varnok_qdz_TestGame_onLoginError(&gEnv, &gActivity); });
        return;
    }
    logLine("host: channel login as member " + member);
    m_hooks.postToEngine([member, t = *token] {
        Java_com_varnok_qdz_TestGame_onLoginSuccess(&gEnv, &gActivity, member, 0, 0, t);
    });
}

void DesktopHost::showUserCenter() {
    if (!m_config.userCenterSwitches) {
        logLine("host: user centre shown");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_config.switchMemberId.empty()) m_memberId = m_config.switchMemberId;
    }
    logLine("host: user centre: account switched");
    m_hooks.postToEngine([] { Java_com_varnok_qdz_TestGame_onSwitchAccount(&gEnv, &gActivity); });
}

void DesktopHost::paymentForItem(const std::string& name, float price, const std::string& extra) {
    PaymentNotice notice;
    bool succeeds;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        succeeds = m_paymentSucceeds;
        notice.memberId = m_memberId;
        ++m_orderSeq;
        notice.orderId = "dev-" + m_memberId + "-" +
                         std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                         std::to_string(m_orderSeq);
    }
    notice.product = name;
    notice.price = price;
    notice.extra = extra;
    char priceText[32];
    std::snprintf(priceText, sizeof priceText, "%.2f", static_cast<double>(price));
    logLine("host: payment for \"" + name + "\" at " + priceText);
    if (!succeeds) {
        logLine("host: payment failed (configured)");
        m_hooks.postToEngine([] { Java_com_varnok_qdz_TestGame_onPaymentError(&gEnv, &gActivity); });
        return;
    }
    // The server hears of the purchase before the game does, so the game's following request finds the
    // gems already credited. The notice waits on the network: the worker sends it.
    m_worker->post([this, notice] {
        bool ok = true;
        std::string why;
        if (m_config.paymentNotice.port != 0)
            ok = m_hooks.notifyPayment(m_config.paymentNotice, notice, &why);
        if (!ok) {
            logLine("host: payment " + notice.orderId + " not confirmed by the server: " + why);
            m_hooks.postToEngine([] { Java_com_varnok_qdz_TestGame_onPaymentError(&gEnv, &gActivity); });
            return;
        }
        logLine("host: payment " + notice.orderId + " completed");
        m_hooks.postToEngine(
            [id = notice.orderId] { Java_com_varnok_qdz_TestGame_onPaymentSuccess(&gEnv, &gActivity, id); });
    });
}

void DesktopHost::requestLocation() {
    logLine("host: location requested");
    m_worker->post([this] {
        double lat, lon;
        bool available;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            lat = m_latitude;
            lon = m_longitude;
            available = m_locationAvailable;
        }
        if (available) {
            Java_com_varnok_qdz_TestGame_onGetLocationSuccess(&gEnv, &gActivity, lat, lon);
        } else {
            Java_com_varnok_qdz_TestGame_onGetLocationFaild(&gEnv, &gActivity, m_config.locationError);
        }
    });
}

void DesktopHost::starScanView() {
    logLine("host: scanner opened");
    m_worker->post([this] {
        std::optional<std::string> code;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_scanCode.empty()) code = m_scanCode;
        }
        if (!code && m_hooks.promptScanCode) code = m_hooks.promptScanCode();
        if (!code) {
            logLine("host: scan cancelled (no code)");
            return;
        }
        logLine("host: scanned \"" + *code + "\"");
        Java_com_varnok_qdz_TestGame_onScanEnd(&gEnv, &gActivity, *code);
    });
}

void DesktopHost::showAlert(const std::string& text) {
    logLine("host: alert: " + text);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_toasts.push_back(Toast{text, kToastSeconds});
}

// Opens nothing on the desktop, only records that the game asked.
void DesktopHost::openUrl() { logLine("host: openUrl (the installer download page)"); }

void DesktopHost::displayWebView(int x, int y, int w, int h) {
    logLine("host: web view at " + std::to_string(x) + "," + std::to_string(y) + " size " +
            std::to_string(w) + "x" + std::to_string(h));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_webView.visible = true;
    m_webView.x = x;
    m_webView.y = y;
    m_webView.width = w;
    m_webView.height = h;
}

bool isWebPageUrl(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

void DesktopHost::updateURL(const std::string& url) {
    if (!isWebPageUrl(url)) {
        logLine("host: web view refused a page that is not http or https");
        return;
    }
    logLine("host: web view url " + url);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_webView.url = url;
    }
    if (m_config.openPagesInBrowser) openInBrowser(url);
}

void DesktopHost::openInBrowser(const std::string& url) {
    // No shell: the address is one argument of xdg-open, whatever it holds. Reaped on the worker.
    m_worker->post([this, url] {
        std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = -1;
        if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
            logLine("host: cannot start xdg-open");
            return;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
}

void DesktopHost::removeWebView() {
    logLine("host: web view removed");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_webView = WebViewState{};
}

}  // namespace host::desktop
