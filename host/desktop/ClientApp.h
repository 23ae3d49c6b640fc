#pragma once
// The desktop client: sets up the engine (window or headless backend, writable folder, the installed
// package, the protected settings key), installs the desktop host's stand-ins and starts the game as
// the phone would (library load, then the first drawing surface), then drives frames. Used by the
// `client` program and by the test harness. One per process at a time (the engine is process-wide).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/Options.h"

namespace engine {
class Backend;
}

namespace host::desktop {

class LoginDialogInput;
class Overlay;

class ClientApp {
public:
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;
    // A replay waits this long for the loading screen and plays at most this long (frames).
    static constexpr long kReplayStartFrames = 60 * 60;
    static constexpr long kReplayMaxFrames = 60 * 60 * 30;

    struct Setup {
        ClientOptions options;
        std::string resourceRoot;   // the installed package (empty: the build's package folder)
        bool quietConsole = false;  // capture the log without echoing it (tests)
        // Shut the message library down when the game object goes (only once per process: the program
        // does, tests running several clients in one process do not).
        bool shutdownLibraries = true;
        // Replaces single hooks of the desktop host (tests); postToEngine is always the engine's queue.
        DesktopHooks hooks;
    };

    explicit ClientApp(Setup setup);
    ~ClientApp();  // leaves the engine as a fresh process would find it (tests make several in a row)
    ClientApp(const ClientApp&) = delete;
    ClientApp& operator=(const ClientApp&) = delete;

    // Engine, host and game start-up. False with `error` when the display or the folders cannot be set up.
    bool start(std::string* error);

    // Runs `frames` frames: headless each advances the manual clock by 1/60 s; in a window they are paced
    // in real time. Stops early when the game ended (or the window closed) or the frame limit is reached.
    void step(long frames);
    bool finished() const;  // the game ended, the window closed or the frame limit was reached
    bool frameLimitReached() const { return m_limitReached; }
    std::uint64_t framesRun() const { return m_framesRun; }

    // Runs frames until the frame limit, the game's end or the window's closing. Returns the exit status.
    int runFrames();
    // Plays the replay file of the options: 0 once its end animation ran, 1 when it could not be read
    // or did not end within the frame limit. With a screenshot folder, one picture a second of battle
    // ("replay-NNN.png"). In a window the game goes on running until the window is closed.
    int runReplay();

    // Saves the last frame as PNG at `path`.
    bool saveScreenshot(const std::string& path);
    // The last finished frame's pixels (false without a renderer).
    bool readFrame(engine::RawImage& out);

    // Captured engine log (console lines, the game log's lines among them), oldest first.
    std::vector<std::string> logLines() const;
    bool logContains(const std::string& text) const;

    DesktopHost& host() { return *m_host; }
    engine::Backend* backend() { return m_backend.get(); }
    const ClientOptions& options() const { return m_setup.options; }
    const std::string& writableFolder() const { return m_writable; }

private:
    void captureLog(const std::string& line);

    Setup m_setup;
    std::string m_writable;
    std::unique_ptr<DesktopHost> m_host;
    std::unique_ptr<engine::Backend> m_backend;
    std::unique_ptr<Overlay> m_overlay;
    std::unique_ptr<LoginDialogInput> m_dialogInput;  // window only: the login dialog's share of the input
    std::shared_ptr<std::atomic<bool>> m_stopPrompt;
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_log;
    std::uint64_t m_framesRun = 0;
    double m_nextFrame = 0, m_lastFrame = 0;  // real-time pacing (window)
    bool m_limitReached = false;
    bool m_windowClosed = false;
    bool m_started = false;
};

}  // namespace host::desktop
