#include "Harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "GameScriptTarget.h"
#include "devauth/DevAuth.h"
#include "engine/input/IMEDispatcher.h"
#include "engine/scene/Director.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {
std::mutex gUserMutex;
std::string gUserFolder;

std::string makeTempFolder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

struct UserFolderCleanup {
    ~UserFolderCleanup() {
        if (!gUserFolder.empty()) {
            std::error_code ec;
            fs::remove_all(gUserFolder, ec);
        }
    }
} gUserFolderCleanup;
}  // namespace

void isolateUserFiles() {
    std::lock_guard<std::mutex> lock(gUserMutex);
    if (!gUserFolder.empty()) return;
    gUserFolder = makeTempFolder("cardgame-user");
    if (gUserFolder.empty()) return;
    if (!std::getenv("CARDGAME_SETTINGS_KEY_FILE"))
        ::setenv("CARDGAME_SETTINGS_KEY_FILE", (gUserFolder + "/settings-key").c_str(), 1);
    if (!std::getenv(devauth::kSecretFileEnv))
        ::setenv(devauth::kSecretFileEnv, (gUserFolder + "/dev-secret").c_str(), 1);
}

std::string isolatedUserFolder() {
    std::lock_guard<std::mutex> lock(gUserMutex);
    return gUserFolder;
}

HeadlessClient::HeadlessClient(ClientConfig config) : config_(std::move(config)) {}

HeadlessClient::~HeadlessClient() {
    app_.reset();
    if (!base_.empty()) {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
}

bool HeadlessClient::start() {
    if (app_) {
        error_ = "already started";
        return false;
    }
    isolateUserFiles();
    base_ = makeTempFolder("cardgame-client");
    if (base_.empty()) {
        error_ = "cannot make a temporary folder";
        return false;
    }
    writable_ = base_ + "/writable/";
    if (!config_.writableFolder.empty()) {
        writable_ = config_.writableFolder;
        if (writable_.back() != '/') writable_ += "/";
    }
    fs::create_directories(writable_);
    host::desktop::ClientApp::Setup setup;
    setup.options.headless = true;
    setup.options.frames = config_.frameLimit;
    setup.options.writable = writable_;
    setup.options.host = config_.host;
    if (setup.options.host.updateUrl.empty()) setup.options.host.updateUrl = "http://127.0.0.1:9/";
    if (config_.withExternalStorage) {
        external_ = base_ + "/sdcard";
        setup.options.host.externalStorage = external_;
    }
    setup.resourceRoot = config_.resources;
    setup.quietConsole = !config_.echoLog;
    setup.shutdownLibraries = false;  // more clients may follow in this process
    app_ = std::make_unique<host::desktop::ClientApp>(std::move(setup));
    if (!app_->start(&error_)) return false;
    return true;
}

void HeadlessClient::step(long frames) {
    if (app_) app_->step(frames);
}

bool HeadlessClient::stepUntil(const std::function<bool()>& condition, long maxFrames) {
    for (long n = 0;; ++n) {
        if (condition()) return true;
        if (n >= maxFrames || !app_ || app_->finished()) return false;
        app_->step(1);
    }
}

bool HeadlessClient::waitFor(const std::function<bool()>& condition, long maxFrames,
                             std::chrono::milliseconds wall) {
    const auto until = std::chrono::steady_clock::now() + wall;
    for (long n = 0;; ++n) {
        if (condition()) return true;
        if (n >= maxFrames || !app_ || app_->finished() || std::chrono::steady_clock::now() >= until)
            return false;
        app_->step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool HeadlessClient::tap(engine::Node* node) {
    if (!node || !isShown(node)) return false;
    tapAt(centreOf(node));
    return true;
}

void HeadlessClient::tapAt(const engine::Vec2& point) {
    injectTap(point);
    step(1);
}

bool HeadlessClient::type(const std::string& text) {
    if (!engine::IMEDispatcher::getInstance()->getAttached()) return false;
    engine::Director::getInstance()->injectText(text);
    step(1);
    return true;
}

void HeadlessClient::back() {
    engine::Director::getInstance()->injectBackKey();
    step(1);
}

ScriptRun HeadlessClient::play(const std::string& script, const std::string& screenshotFolder) {
    ScriptParse p = parseScript(script);
    if (!p.ok) {
        ScriptRun r;
        r.ok = false;
        r.error = p.error;
        return r;
    }
    GameScriptTarget target(*app_, screenshotFolder);
    return playScript(p.commands, target);
}

}  // namespace testsupport
