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
constexpr const char* kVoid = "()V";
constexpr const char* kStringToVoid = "(Ljava/lang/String;)V";
constexpr size_t kLogKept = 2000;

// The activity and environment live for the whole process: callbacks posted to the engine thread may run
// after the host object is gone.
JObject gActivity{kActivityClass, 1};
JniEnv gEnv{kJniVersion1_4};

std::string str(const JArgs& a, size_t i) { return std::get<jstring>(a[i]); }
}  // namespace

JObject* DesktopHost::activity() { return &gActivity; }
JniEnv* DesktopHost::env() { return &gEnv; }

DesktopHost::DesktopHost(DesktopConfig config, DesktopHooks hooks)
    : config_(std::move(config)),
      hooks_(std::move(hooks)),
      screenWidth_(config_.screenWidth),
      screenHeight_(config_.screenHeight),
      memberId_(config_.memberId),
      scanCode_(config_.scanCode),
      paymentSucceeds_(config_.paymentSucceeds),
      latitude_(config_.latitude),
      longitude_(config_.longitude),
      locationAvailable_(config_.locationAvailable),
      worker_(std::make_unique<Worker>()) {
    if (!hooks_.notifyPayment) hooks_.notifyPayment = sendPaymentNotice;
    if (!hooks_.makeLoginToken) hooks_.makeLoginToken = makeDevLoginToken;
    if (config_.loginDialog) {
        if (auto last = loadLastAccount(config_.lastAccountFile)) memberId_ = *last;
    }
    if (!config_.externalStorage.empty()) {
        // The phone's storage root always exists; the core makes its own folder below it.
        std::error_code ec;
        std::filesystem::create_directories(config_.externalStorage, ec);
    }
}

DesktopHost::~DesktopHost() {
    uninstall();
    worker_.reset();
}

void DesktopHost::logLine(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (log_.size() >= kLogKept) log_.erase(log_.begin(), log_.begin() + kLogKept / 2);
        log_.push_back(line);
    }
    if (hooks_.log) {
        hooks_.log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::vector<std::string> DesktopHost::logLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

bool DesktopHost::waitIdle(std::chrono::milliseconds limit) { return worker_->waitIdle(limit); }

std::string DesktopHost::currentMemberId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memberId_;
}

void DesktopHost::setScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

void DesktopHost::setScanCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    scanCode_ = code;
}

void DesktopHost::setPaymentSucceeds(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    paymentSucceeds_ = ok;
}

void DesktopHost::setLocation(double latitude, double longitude) {
    std::lock_guard<std::mutex> lock(mutex_);
    latitude_ = latitude;
    longitude_ = longitude;
    locationAvailable_ = true;
}

void DesktopHost::setLocationAvailable(bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    locationAvailable_ = available;
}

WebViewState DesktopHost::webView() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return webView_;
}

std::vector<Toast> DesktopHost::toasts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return toasts_;
}

void DesktopHost::advance(float dt) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Toast& t : toasts_) t.remaining -= dt;
    toasts_.erase(
        std::remove_if(toasts_.begin(), toasts_.end(), [](const Toast& t) { return t.remaining <= 0; }),
        toasts_.end());
}

void DesktopHost::install() {
    registerAll();
    installed_ = true;
}

void DesktopHost::uninstall() {
    if (!installed_) return;
    installed_ = false;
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
                [this](const JObject*, const JArgs&) { return JValue{jint{screenWidth_.load()}}; });
    r.addStatic(cls, "getScreenHeight", "()I",
                [this](const JObject*, const JArgs&) { return JValue{jint{screenHeight_.load()}}; });
    r.addStatic(cls, "ExistSDCard", "()Z", [this](const JObject*, const JArgs&) {
        return JValue{jboolean{!config_.externalStorage.empty()}};
    });
    if (!config_.externalStorage.empty()) {
        // Without external storage the path is not there at all, as on a phone without a card.
        r.addStatic(cls, "getSDCardPath", "()Ljava/lang/String;", [this](const JObject*, const JArgs&) {
            std::string p = config_.externalStorage;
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
    if (!config_.gateAddress.empty())
        r.addStatic(kDevSettingsClass, "gateAddress", "()Ljava/lang/String;",
                    [this](const JObject*, const JArgs&) { return JValue{config_.gateAddress}; });
    if (config_.gatePort > 0)
        r.addStatic(kDevSettingsClass, "gatePort", "()I",
                    [this](const JObject*, const JArgs&) { return JValue{jint{config_.gatePort}}; });
    if (!config_.updateUrl.empty())
        r.addStatic(kDevSettingsClass, "updateUrl", "()Ljava/lang/String;",
                    [this](const JObject*, const JArgs&) { return JValue{config_.updateUrl}; });
}

void DesktopHost::deleteFiles(const std::string& path) {
    std::vector<std::string> roots;
    if (!config_.writableRoot.empty()) roots.push_back(config_.writableRoot);
    if (!config_.externalStorage.empty()) roots.push_back(config_.externalStorage);
    std::string why;
    DeleteResult r = deleteInsideRoots(path, roots, &why);
    if (r == DeleteResult::Refused || r == DeleteResult::Failed) {
        logLine("host: deleteFiles " + path + ": " + toString(r) + " (" + why + ")");
    } else {
        logLine("host: deleteFiles " + path + ": " + toString(r));
    }
}

void DesktopHost::showLoginDialog() {
    if (!config_.loginDialog) {
        enterAccount(currentMemberId());
        return;
    }
    // The game waits for one answer: a second request while the dialog is up gets the same one.
    if (!loginDialog_.open(currentMemberId(), [this](const std::optional<std::string>& account) {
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
        hooks_.postToEngine([] { Java_com_varnok_qdz_TestGame_onLoginError(&gEnv, &gActivity); });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        memberId_ = *account;
    }
    std::string why;
    if (!config_.lastAccountFile.empty() && !saveLastAccount(config_.lastAccountFile, *account, &why))
        logLine("host: the account is not remembered: " + why);
    enterAccount(*account);
}

void DesktopHost::enterAccount(const std::string& member) {
    bool fails;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fails = config_.loginFails;
    }
    std::optional<std::string> token;
    if (!fails && !member.empty() && hooks_.makeLoginToken) token = hooks_.makeLoginToken(member);
    if (!token) {
        logLine(fails ? "host: channel login failed (configured)" : "host: channel login failed (no token)");
        hooks_.postToEngine([] { Java_com_varnok_qdz_TestGame_onLoginError(&gEnv, &gActivity); });
        return;
    }
    logLine("host: channel login as member " + member);
    hooks_.postToEngine([member, t = *token] {
        Java_com_varnok_qdz_TestGame_onLoginSuccess(&gEnv, &gActivity, member, 0, 0, t);
    });
}

void DesktopHost::showUserCenter() {
    if (!config_.userCenterSwitches) {
        logLine("host: user centre shown");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!config_.switchMemberId.empty()) memberId_ = config_.switchMemberId;
    }
    logLine("host: user centre: account switched");
    hooks_.postToEngine([] { Java_com_varnok_qdz_TestGame_onSwitchAccount(&gEnv, &gActivity); });
}

void DesktopHost::paymentForItem(const std::string& name, float price, const std::string& extra) {
    PaymentNotice notice;
    bool succeeds;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        succeeds = paymentSucceeds_;
        notice.memberId = memberId_;
        ++orderSeq_;
        notice.orderId = "dev-" + memberId_ + "-" +
                         std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                         std::to_string(orderSeq_);
    }
    notice.product = name;
    notice.price = price;
    notice.extra = extra;
    char priceText[32];
    std::snprintf(priceText, sizeof priceText, "%.2f", static_cast<double>(price));
    logLine("host: payment for \"" + name + "\" at " + priceText);
    if (!succeeds) {
        logLine("host: payment failed (configured)");
        hooks_.postToEngine([] { Java_com_varnok_qdz_TestGame_onPaymentError(&gEnv, &gActivity); });
        return;
    }
    // The server hears of the purchase before the game does, so the game's following request finds the
    // gems already credited. The notice waits on the network: the worker sends it.
    worker_->post([this, notice] {
        bool ok = true;
        std::string why;
        if (config_.paymentNotice.port != 0) ok = hooks_.notifyPayment(config_.paymentNotice, notice, &why);
        if (!ok) {
            logLine("host: payment " + notice.orderId + " not confirmed by the server: " + why);
            hooks_.postToEngine([] { Java_com_varnok_qdz_TestGame_onPaymentError(&gEnv, &gActivity); });
            return;
        }
        logLine("host: payment " + notice.orderId + " completed");
        hooks_.postToEngine(
            [id = notice.orderId] { Java_com_varnok_qdz_TestGame_onPaymentSuccess(&gEnv, &gActivity, id); });
    });
}

void DesktopHost::requestLocation() {
    logLine("host: location requested");
    worker_->post([this] {
        double lat, lon;
        bool available;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lat = latitude_;
            lon = longitude_;
            available = locationAvailable_;
        }
        if (available) {
            Java_com_varnok_qdz_TestGame_onGetLocationSuccess(&gEnv, &gActivity, lat, lon);
        } else {
            Java_com_varnok_qdz_TestGame_onGetLocationFaild(&gEnv, &gActivity, config_.locationError);
        }
    });
}

void DesktopHost::starScanView() {
    logLine("host: scanner opened");
    worker_->post([this] {
        std::optional<std::string> code;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!scanCode_.empty()) code = scanCode_;
        }
        if (!code && hooks_.promptScanCode) code = hooks_.promptScanCode();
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
    std::lock_guard<std::mutex> lock(mutex_);
    toasts_.push_back(Toast{text, kToastSeconds});
}

void DesktopHost::openUrl() { logLine("host: openUrl (the installer download page)"); }

void DesktopHost::displayWebView(int x, int y, int w, int h) {
    logLine("host: web view at " + std::to_string(x) + "," + std::to_string(y) + " size " +
            std::to_string(w) + "x" + std::to_string(h));
    std::lock_guard<std::mutex> lock(mutex_);
    webView_.visible = true;
    webView_.x = x;
    webView_.y = y;
    webView_.width = w;
    webView_.height = h;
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
        std::lock_guard<std::mutex> lock(mutex_);
        webView_.url = url;
    }
    if (config_.openPagesInBrowser) openInBrowser(url);
}

void DesktopHost::openInBrowser(const std::string& url) {
    // No shell: the address is one argument of xdg-open, whatever it holds. Reaped on the worker.
    worker_->post([this, url] {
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
    std::lock_guard<std::mutex> lock(mutex_);
    webView_ = WebViewState{};
}

}  // namespace host::desktop
