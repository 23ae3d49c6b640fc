#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/bridge/Endpoints.h"
#include "host/bridge/HostMethods.h"
#include "host/bridge/NativeCallbacks.h"
#include "host/desktop/DesktopHost.h"

#include "deployment/Deployment.h"

namespace fs = std::filesystem;
using namespace host;
using namespace host::desktop;

namespace {

// A desktop host with a hand-drained "engine thread" queue and recording native handlers.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/host-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        fs::create_directories(base / "writable");
        config.writableRoot = (base / "writable").string();
        hooks.postToEngine = [this](std::function<void()> f) {
            std::lock_guard<std::mutex> lock(mutex);
            posted.push_back(std::move(f));
        };
        hooks.makeLoginToken = [this](const std::string& member) -> std::optional<std::string> {
            tokensFor.push_back(member);
            return "token-for-" + member;
        };
        hooks.log = [](const std::string&) {};

        NativeHandlers h;
        h.onLoginSuccess = [this](JniEnv*, jobject, const jstring& m, jint, jint, const jstring& t) {
            seen("login " + m + " " + t);
        };
        h.onLoginError = [this](JniEnv*, jobject) { seen("login error"); };
        h.onSwitchAccount = [this](JniEnv*, jobject) { seen("switch"); };
        h.onPaymentSuccess = [this](JniEnv*, jobject, const jstring& r) { seen("paid " + r); };
        h.onPaymentError = [this](JniEnv*, jobject) { seen("pay error"); };
        h.onGetLocationSuccess = [this](JniEnv*, jobject, jdouble a, jdouble b) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "at %.4f,%.4f", a, b);
            seen(buf);
        };
        h.onGetLocationFaild = [this](JniEnv*, jobject, const jstring& m) { seen("no location: " + m); };
        h.onScanEnd = [this](JniEnv*, jobject, const jstring& c) { seen("scan " + c); };
        setNativeHandlers(h);
    }
    void TearDown() override {
        m_host.reset();
        clearNativeHandlers();
        HostMethods::instance().clear();
        fs::remove_all(base);
    }

    DesktopHost& make() {
        m_host = std::make_unique<DesktopHost>(config, hooks);
        m_host->install();
        return *m_host;
    }
    void seen(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({what, std::this_thread::get_id()});
    }
    // Runs what was posted to the "engine thread" (this thread).
    void drain() {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard<std::mutex> lock(mutex);
            run.swap(posted);
        }
        for (auto& f : run) f();
    }
    std::vector<std::string> names() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (auto& e : events) out.push_back(e.first);
        return out;
    }
    bool callActivity(const char* name, const char* sig = "()V", JArgs args = {}) {
        return callObjectVoid(kActivityClass, kActivityGetter, name, sig, args);
    }

    fs::path base;
    DesktopConfig config;
    DesktopHooks hooks;
    std::unique_ptr<DesktopHost> m_host;
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::pair<std::string, std::thread::id>> events;
    std::vector<std::string> tokensFor;
};

TEST_F(DesktopHostTest, ScreenSizeAndStorage) {
    struct Case {
        const char* external;
        bool exists;
    } cases[] = {{"", false}, {"sdcard", true}};
    for (const Case& c : cases) {
        config.externalStorage = *c.external ? (base / c.external).string() + "/" : "";
        config.screenWidth = 1280;
        config.screenHeight = 720;
        DesktopHost& h = make();
        EXPECT_EQ(callStaticInt(kActivityClass, "getScreenWidth", "()I"), 1280);
        EXPECT_EQ(callStaticInt(kActivityClass, "getScreenHeight", "()I"), 720);
        h.setScreenSize(800, 600);
        EXPECT_EQ(callStaticInt(kActivityClass, "getScreenWidth", "()I"), 800);
        EXPECT_EQ(callStaticBoolean(kActivityClass, "ExistSDCard", "()Z"), c.exists) << c.external;
        auto path = callStaticString(kActivityClass, "getSDCardPath", "()Ljava/lang/String;");
        if (c.exists) {
            ASSERT_TRUE(path);
            EXPECT_EQ(*path,
                      (base / c.external).string());  // no trailing "/": the core appends "/.zqvGameqdz/"
            EXPECT_TRUE(fs::is_directory(*path));
        } else {
            EXPECT_FALSE(path);
        }
    }
}

TEST_F(DesktopHostTest, DeleteFilesStaysInsideTheDataRoots) {
    config.externalStorage = (base / "sdcard").string();
    make();
    fs::create_directories(base / "sdcard/.zqvGameqdz/x");
    fs::create_directories(base / "elsewhere");
    const char* sig = "(Ljava/lang/String;)V";
    EXPECT_TRUE(
        callStaticVoid(kActivityClass, "deleteFiles", sig, {(base / "sdcard/.zqvGameqdz/").string()}));
    EXPECT_FALSE(fs::exists(base / "sdcard/.zqvGameqdz"));
    EXPECT_TRUE(callStaticVoid(kActivityClass, "deleteFiles", sig, {(base / "elsewhere").string()}));
    EXPECT_TRUE(fs::exists(base / "elsewhere"));
    EXPECT_TRUE(callStaticVoid(kActivityClass, "deleteFiles", sig, {(base / "writable").string()}));
    EXPECT_TRUE(fs::exists(base / "writable"));
}

TEST_F(DesktopHostTest, LoginArrivesOnTheEngineThreadWithMemberAndToken) {
    config.memberId = "123456789012";
    make();
    EXPECT_TRUE(callActivity("showLoginDialog"));
    EXPECT_TRUE(names().empty());  // nothing before the engine thread runs the queue
    drain();
    EXPECT_EQ(names(), std::vector<std::string>{"login 123456789012 token-for-123456789012"});
    EXPECT_EQ(events[0].second, std::this_thread::get_id());
}

TEST_F(DesktopHostTest, LoginFailures) {
    struct Case {
        bool configuredToFail;
        bool tokenAvailable;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        events.clear();
        config.loginFails = c.configuredToFail;
        if (!c.tokenAvailable) hooks.makeLoginToken = [](const std::string&) { return std::nullopt; };
        make();
        callActivity("showLoginDialog");
        drain();
        EXPECT_EQ(names(), std::vector<std::string>{"login error"});
    }
}

TEST_F(DesktopHostTest, UserCentreSwitchesTheAccount) {
    config.memberId = "1";
    config.switchMemberId = "2";
    DesktopHost& h = make();
    callActivity("showUserCenter");
    drain();
    callActivity("showLoginDialog");
    drain();
    EXPECT_EQ(names(), (std::vector<std::string>{"switch", "login 2 token-for-2"}));
    EXPECT_EQ(h.currentMemberId(), "2");
}

TEST_F(DesktopHostTest, PaymentNotifiesTheServerBeforeTheGameHears) {
    struct Case {
        bool configuredOk;
        bool serverAccepts;
        bool expectNotice;
        const char* expected;
    } cases[] = {
        {true, true, true, "paid"},
        {true, false, true, "pay error"},
        {false, true, false, "pay error"},
    };
    for (const Case& c : cases) {
        events.clear();
        std::vector<PaymentNotice> notices;
        config.memberId = "77";
        config.paymentSucceeds = c.configuredOk;
        config.paymentNotice = NoticeEndpoint{"127.0.0.1", 9};
        hooks.notifyPayment = [&](const NoticeEndpoint&, const PaymentNotice& n, std::string* why) {
            notices.push_back(n);
            if (!c.serverAccepts) *why = "refused";
            return c.serverAccepts;
        };
        DesktopHost& h = make();
        EXPECT_TRUE(callActivity("paymentForItem", "(Ljava/lang/String;FLjava/lang/String;)V",
                                 {jstring("gem pack"), jfloat{6.0f}, jstring("extra")}));
        ASSERT_TRUE(h.waitIdle());
        drain();
        auto got = names();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].rfind(c.expected, 0), 0u) << got[0];
        ASSERT_EQ(notices.size(), c.expectNotice ? 1u : 0u);
        if (c.expectNotice) {
            EXPECT_EQ(notices[0].memberId, "77");
            EXPECT_EQ(notices[0].product, "gem pack");
            EXPECT_FLOAT_EQ(notices[0].price, 6.0f);
            EXPECT_EQ(notices[0].extra, "extra");
            if (c.serverAccepts) EXPECT_EQ(got[0], "paid " + notices[0].orderId);
        }
    }
}

TEST_F(DesktopHostTest, EveryOrderHasItsOwnId) {
    std::vector<std::string> ids;
    config.paymentNotice = NoticeEndpoint{"127.0.0.1", 9};
    hooks.notifyPayment = [&](const NoticeEndpoint&, const PaymentNotice& n, std::string*) {
        ids.push_back(n.orderId);
        return true;
    };
    DesktopHost& h = make();
    for (int i = 0; i < 3; ++i)
        callActivity("paymentForItem", "(Ljava/lang/String;FLjava/lang/String;)V",
                     {jstring("p"), jfloat{1}, jstring("")});
    ASSERT_TRUE(h.waitIdle());
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
}

TEST_F(DesktopHostTest, LocationAndScanAnswerFromAnotherThread) {
    config.latitude = 48.8566;
    config.longitude = 2.3522;
    config.scanCode = "CARD-7";
    DesktopHost& h = make();
    callActivity("requestLocation");
    callActivity("starScanView");
    ASSERT_TRUE(h.waitIdle());
    EXPECT_TRUE(posted.empty());  // not through the engine queue
    ASSERT_EQ(names(), (std::vector<std::string>{"at 48.8566,2.3522", "scan CARD-7"}));
    for (auto& e : events) EXPECT_NE(e.second, std::this_thread::get_id());

    events.clear();
    h.setLocationAvailable(false);
    h.setScanCode("");
    callActivity("requestLocation");
    callActivity("starScanView");  // no code and no prompt: the scan is cancelled, nothing comes back
    ASSERT_TRUE(h.waitIdle());
    EXPECT_EQ(names(), std::vector<std::string>{"no location: location service unavailable"});

    events.clear();
    h.setScanCode("NEXT");
    callActivity("starScanView");
    ASSERT_TRUE(h.waitIdle());
    EXPECT_EQ(names(), std::vector<std::string>{"scan NEXT"});
}

TEST_F(DesktopHostTest, ScannerAsksThePromptWithoutACode) {
    hooks.promptScanCode = [] { return std::optional<std::string>("TYPED"); };
    DesktopHost& h = make();
    callActivity("starScanView");
    ASSERT_TRUE(h.waitIdle());
    EXPECT_EQ(names(), std::vector<std::string>{"scan TYPED"});
}

TEST_F(DesktopHostTest, TheWebViewTakesOnlyWebPages) {
    DesktopHost& h = make();
    EXPECT_TRUE(callActivity("displayWebView", "(IIII)V", {jint{160}, jint{110}, jint{570}, jint{370}}));
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-e x", "http://a\nb", ""}) {
        EXPECT_TRUE(callActivity("updateURL", "(Ljava/lang/String;)V", {jstring(url)}));
        EXPECT_EQ(h.webView().url, "") << url;
    }
    EXPECT_TRUE(isWebPageUrl("https://example.org/a?b=c"));
    EXPECT_FALSE(isWebPageUrl("ftp://example.org/"));
}

TEST_F(DesktopHostTest, WebViewAlertAndUrlAreLoggedAndKeptForDrawing) {
    DesktopHost& h = make();
    EXPECT_TRUE(callActivity("displayWebView", "(IIII)V", {jint{160}, jint{110}, jint{570}, jint{370}}));
    EXPECT_TRUE(callActivity("updateURL", "(Ljava/lang/String;)V", {jstring("http://127.0.0.1/notice")}));
    WebViewState w = h.webView();
    EXPECT_TRUE(w.visible);
    EXPECT_EQ(w.x, 160);
    EXPECT_EQ(w.height, 370);
    EXPECT_EQ(w.url, "http://127.0.0.1/notice");
    EXPECT_TRUE(callActivity("removeWebView"));
    EXPECT_FALSE(h.webView().visible);

    EXPECT_TRUE(callActivity("showAlert", "(Ljava/lang/String;)V", {jstring("battle lost")}));
    EXPECT_TRUE(callActivity("openUrl"));
    ASSERT_EQ(h.toasts().size(), 1u);
    h.advance(DesktopHost::kToastSeconds - 0.5f);
    EXPECT_EQ(h.toasts().size(), 1u);
    h.advance(0.5f);
    EXPECT_TRUE(h.toasts().empty());

    auto log = h.logLines();
    auto has = [&](const std::string& s) {
        for (auto& l : log)
            if (l.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("web view at 160,110 size 570x370"));
    EXPECT_TRUE(has("alert: battle lost"));
    EXPECT_TRUE(has("openUrl"));
}

TEST_F(DesktopHostTest, TokensNeverReachTheLog) {
    DesktopHost& h = make();
    callActivity("showLoginDialog");
    drain();
    for (auto& l : h.logLines()) EXPECT_EQ(l.find("token-for"), std::string::npos) << l;
}

TEST_F(DesktopHostTest, ServerOverridesAndUninstall) {
    EXPECT_EQ(gateAddress(), deployment::kGlobalServerIp);
    EXPECT_EQ(gatePort(), deployment::kGatePort);
    EXPECT_EQ(updateUrl(), deployment::kUpdateUrl);
    config.gateAddress = "127.0.0.2";
    config.gatePort = 12345;
    config.updateUrl = "http://127.0.0.1:8000/pkg";
    DesktopHost& h = make();
    EXPECT_EQ(gateAddress(), "127.0.0.2");
    EXPECT_EQ(gatePort(), 12345);
    EXPECT_EQ(updateUrl(), "http://127.0.0.1:8000/pkg/");
    h.uninstall();
    EXPECT_EQ(gateAddress(), deployment::kGlobalServerIp);
    EXPECT_FALSE(callStaticInt(kActivityClass, "getScreenWidth", "()I"));
    EXPECT_FALSE(callActivity("showLoginDialog"));
}

}  // namespace
