#pragma once
// The test harness: a headless client with a temporary writable folder and the manual clock, and the
// development server on free loopback ports with a temporary database.
//
//   testsupport::HeadlessClient client;          // quiet log, temporary folders
//   ASSERT_TRUE(client.start()) << client.error();
//   client.stepUntil([&] { return client.findLabel("OK"); }, 600);
//   client.tap(client.findLabel("OK"));
//
// Only one client exists at a time in a process (the engine is process-wide). When a client ends, the
// game's singletons are reset with it (singleton_detail::resetAll), so the next client in the same
// process starts as a fresh process would. Screen tests use ScreenTest (ScreenFixture.h), which puts a
// FakeServer under the network instead of the real devserver.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneQuery.h"
#include "Script.h"
#include "host/desktop/ClientApp.h"

namespace testsupport {

// Points the per-user files (settings key, development secret) at a temporary folder of this process,
// unless the environment already names them, so tests never touch the user's own config folder. The
// development server started by startDevServer inherits the same environment, hence the same secret.
void isolateUserFiles();
// The folder isolateUserFiles() made (empty before).
std::string isolatedUserFolder();

struct ClientConfig {
    // Stand-in settings; the writable root is filled in, and an empty update URL becomes a loopback port
    // nobody listens on, so a test never asks whatever runs on the machine's port 9080.
    host::desktop::DesktopConfig host;
    long frameLimit = -1;              // -1: none
    std::string resources;             // empty: the build's package folder
    bool echoLog = false;              // also print the log to the console
    bool withExternalStorage = false;  // give the host a temporary external-storage folder
    // The writable folder to use (kept when the client ends), so that a second client starts where the
    // first left off; empty: a temporary one.
    std::string writableFolder;
};

class HeadlessClient {
public:
    explicit HeadlessClient(ClientConfig config = {});
    ~HeadlessClient();  // ends the game and removes the temporary folders
    HeadlessClient(const HeadlessClient&) = delete;
    HeadlessClient& operator=(const HeadlessClient&) = delete;

    // Starts the engine, the host and the game. False with error() when it cannot.
    bool start();
    const std::string& error() const { return m_error; }

    // Frames of 1/60 s on the manual clock.
    void step(long frames = 1);
    // Steps until `condition` holds (checked before each frame); false when maxFrames ran out first.
    bool stepUntil(const std::function<bool()>& condition, long maxFrames);
    // The same for a condition another thread brings about (the network): between frames it yields a
    // little real time, and gives up after maxFrames frames or `wall` of real time, whichever comes first.
    bool waitFor(const std::function<bool()>& condition, long maxFrames,
                 std::chrono::milliseconds wall = std::chrono::milliseconds(10000));

    engine::Scene* scene() const { return runningScene(); }
    template <class T>
    T* find() const {
        return findFirst<T>(nullptr, true);
    }
    template <class T>
    std::vector<T*> findAll() const {
        return testsupport::findAll<T>(nullptr, true);
    }
    engine::Node* findLabel(const std::string& text) const { return testsupport::findLabel(text); }
    engine::Node* findPicture(const std::string& name) const { return testsupport::findPicture(name); }

    // Touch down and up at the node's centre through the real dispatcher, then one frame. False for a
    // null or hidden node.
    bool tap(engine::Node* node);
    void tapAt(const engine::Vec2& point);
    // Types into the attached text field, then one frame. False when none is attached.
    bool type(const std::string& text);
    void back();

    std::vector<std::string> log() const { return m_app->logLines(); }
    bool logContains(const std::string& text) const { return m_app->logContains(text); }
    bool screenshot(const std::string& path) { return m_app->saveScreenshot(path); }

    // Plays script text; screenshots go to `screenshotFolder` (empty: skipped).
    ScriptRun play(const std::string& script, const std::string& screenshotFolder = "");

    host::desktop::DesktopHost& host() { return m_app->host(); }
    host::desktop::ClientApp& app() { return *m_app; }
    const std::string& writableFolder() const { return m_writable; }
    const std::string& externalFolder() const { return m_external; }

private:
    ClientConfig m_config;
    std::string m_base, m_writable, m_external;
    std::unique_ptr<host::desktop::ClientApp> m_app;
    std::string m_error;
};

// The development server, run from its built binary.
struct DevServerConfig {
    std::uint32_t seed = 1;
    std::string configFolder;  // the XML tables (empty: Resources/config of the source tree)
    std::vector<std::string> extraArgs;
};

class DevServer {
public:
    ~DevServer();  // stops the process (bounded wait) and removes its database
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    std::uint16_t gatePort() const { return m_gatePort; }
    std::uint16_t gamePort() const { return m_gamePort; }
    std::uint16_t payPort() const { return m_payPort; }
    // 0 unless started with --updates or --pictures.
    std::uint16_t updatePort() const { return m_updatePort; }
    const std::string& databasePath() const { return m_db; }
    bool running() const;
    // What the server printed so far.
    std::string output() const;
    // Client stand-in settings pointing at this server (gate, payment notice and update server).
    void configure(host::desktop::DesktopConfig& host) const;

private:
    friend struct DevServerStart startDevServer(const DevServerConfig& config);
    DevServer() = default;
    mutable int m_pid = -1;  // -1 once it has exited and was reaped
    std::uint16_t m_gatePort = 0, m_gamePort = 0, m_payPort = 0, m_updatePort = 0;
    std::string m_folder, m_db, m_outputFile;
};

struct DevServerStart {
    std::unique_ptr<DevServer> server;  // null when not started
    std::string skipReason;             // set when the binary is not built: the test should skip
    std::string error;                  // set when it is built but did not come up: the test should fail
};

// The built devserver: $CARDGAME_DEVSERVER, else the binary of this build tree; "" when there is none.
std::string findDevServerBinary();
DevServerStart startDevServer(const DevServerConfig& config = {});

}  // namespace testsupport
