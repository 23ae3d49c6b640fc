/*
 * Drives the game client without a window, for tests. start prepares temporary folders, fills in
 * the setup and starts a ClientApp, which the other methods then advance frame by frame. Input is
 * injected first and followed by one frame that lets the game handle it. Two folders have
 * different lifetimes: the per-user one is made once and kept until the process exits, while each
 * client's own goes with that client.
 */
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
// Guards gUserFolder in isolateUserFiles and isolatedUserFolder.
std::mutex gUserMutex;
std::string gUserFolder;

// Returns an empty string on failure, which callers must check. TMPDIR is used only when it is an
// absolute path.
std::string makeTempFolder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// Declared after gUserFolder, so it is destroyed first and can still read the string at process
// exit.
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
    // Makes repeated calls harmless: startDevServer and each client's start both call this, and
    // they must share one folder. After a failure the name stays empty, so the next call tries
    // again.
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

HeadlessClient::HeadlessClient(ClientConfig config) : m_config(std::move(config)) {}

HeadlessClient::~HeadlessClient() {
    // The game must end before its folder is deleted. Only m_base is removed, so a writable folder
    // given in the config is left alone.
    m_app.reset();
    if (!m_base.empty()) {
        std::error_code ec;
        fs::remove_all(m_base, ec);
    }
}

bool HeadlessClient::start() {
    // m_app stays set even when its start failed, so a client object gets one attempt only.
    if (m_app) {
        m_error = "already started";
        return false;
    }
    isolateUserFiles();
    m_base = makeTempFolder("cardgame-client");
    if (m_base.empty()) {
        m_error = "cannot make a temporary folder";
        return false;
    }
    m_writable = m_base + "/writable/";
    if (!m_config.writableFolder.empty()) {
        m_writable = m_config.writableFolder;
        // Keeps the writable path ending in a slash, as the default does: "/tmp/w" becomes
        // "/tmp/w/".
        if (m_writable.back() != '/') m_writable += "/";
    }
    fs::create_directories(m_writable);
    host::desktop::ClientApp::Setup setup;
    setup.options.headless = true;
    setup.options.frames = m_config.frameLimit;
    setup.options.writable = m_writable;
    setup.options.host = m_config.host;
    if (setup.options.host.updateUrl.empty()) setup.options.host.updateUrl = "http://127.0.0.1:9/";
    if (m_config.withExternalStorage) {
        m_external = m_base + "/sdcard";
        setup.options.host.externalStorage = m_external;
    }
    setup.resourceRoot = m_config.resources;
    setup.quietConsole = !m_config.echoLog;
    setup.shutdownLibraries = false;  // more clients may follow in this process
    m_app = std::make_unique<host::desktop::ClientApp>(std::move(setup));
    if (!m_app->start(&m_error)) return false;
    return true;
}

void HeadlessClient::step(long frames) {
    if (m_app) m_app->step(frames);
}

bool HeadlessClient::stepUntil(const std::function<bool()>& condition, long maxFrames) {
    // The condition is also checked after the last frame: with maxFrames 2 it is tested up to
    // three times around two steps, and with 0 once without stepping.
    for (long n = 0;; ++n) {
        if (condition()) return true;
        if (n >= maxFrames || !m_app || m_app->finished()) return false;
        m_app->step(1);
    }
}

bool HeadlessClient::waitFor(const std::function<bool()>& condition, long maxFrames,
                             std::chrono::milliseconds wall) {
    const auto until = std::chrono::steady_clock::now() + wall;
    for (long n = 0;; ++n) {
        if (condition()) return true;
        if (n >= maxFrames || !m_app || m_app->finished() || std::chrono::steady_clock::now() >= until)
            return false;
        m_app->step(1);
        // Gives the network threads real time, so 600 frames take at least 600 ms here. The wall
        // limit is tested between frames and cannot interrupt a long one.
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
    // Without an attached field nothing is injected and no frame runs.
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
    // The whole script is parsed before anything is played, so a syntax error leaves the game
    // untouched.
    ScriptParse p = parseScript(script);
    if (!p.ok) {
        ScriptRun r;
        r.ok = false;
        r.error = p.error;
        return r;
    }
    // Dereferences m_app, so start must have been called before.
    GameScriptTarget target(*m_app, screenshotFolder);
    return playScript(p.commands, target);
}

}  // namespace testsupport
