#include "host/desktop/ClientApp.h"

#include <cstdlib>

#include "Singleton.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/GameApp.h"
#include "Singleton.h"
#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlRenderer.h"  // Backend.h holds it by unique_ptr
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/UserDefault.h"
#include "host/desktop/WindowPlace.h"
#include "engine/scene/Director.h"
#include "host/bridge/NativeEntry.h"
#include "host/desktop/KeyFile.h"
#include "host/desktop/LoginDialogInput.h"
#include "host/desktop/Overlay.h"
#include "view/fight/FightReplay.h"

#ifndef GAME_DEFAULT_PACKAGE_DIR
#define GAME_DEFAULT_PACKAGE_DIR ""
#endif

namespace fs = std::filesystem;

namespace host::desktop {

namespace {
constexpr size_t kLogKept = 200000;

// An empty path stays empty, since adding a slash would turn it into the root folder.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// Reads one line from the terminal on the worker thread, giving up when `stop` is set (the program is
// closing), so the worker can always be joined.
std::optional<std::string> promptOnTerminal(const std::shared_ptr<std::atomic<bool>>& stop) {
    std::fprintf(stderr, "scanner: type the scanned code and press Enter (empty line cancels): ");
    std::fflush(stderr);
    std::string line;
    while (!*stop) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // Waits at most 200 ms at a time so that the stop flag is looked at again; a plain
        // blocking read would hold the worker until someone typed.
        int r = ::poll(&p, 1, 200);
        if (r < 0) return std::nullopt;
        if (r == 0) continue;
        char c;
        // Reads single bytes past stdio's buffer: buffered input would be invisible to poll(), and
        // nothing after the newline is consumed.
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        // End of input or a read error drops the partly typed line.
        if (n <= 0) return std::nullopt;
        if (c == '\n') break;
        if (c != '\r') line += c;
        if (line.size() > 4096) return std::nullopt;
    }
    if (*stop || line.empty()) return std::nullopt;
    return line;
}
}  // namespace

ClientApp::ClientApp(Setup setup)
    : m_setup(std::move(setup)), m_stopPrompt(std::make_shared<std::atomic<bool>>(false)) {}

ClientApp::~ClientApp() {
    *m_stopPrompt = true;
    // The place is read while the backend still has its window and stored while UserDefault still
    // exists; both are destroyed further down.
    WindowPlace place;
    if (m_started && m_backend && m_backend->windowPlace(place.x, place.y, place.width, place.height))
        saveWindowPlace(*engine::UserDefault::getInstance(), place);
    engine::Director* d = engine::Director::getInstance();
    m_dialogInput.reset();  // routes into the host's dialog
    // The host goes first: its worker is joined, so nothing posts to the engine afterwards.
    m_host.reset();
    if (m_started) {
        d->reset();
        // The game's singletons go too, newest first, so the next client starts as a fresh process would.
        singleton_detail::resetAll();
        // Looked up only after the director and singletons are reset. The library flag is set
        // before the delete so that it is in force when the destructor runs.
        if (CGameApp* app = CGameApp::getInstance()) {
            CGameApp::setShutdownLibrariesOnDestroy(m_setup.shutdownLibraries);
            delete app;
        }
    }
    // Detached first because the director's renderer is the overlay, which in turn was given the
    // backend's renderer. For the same reason the overlay goes before the backend.
    d->setRenderer(nullptr);
    m_overlay.reset();
    m_backend.reset();
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setSecretKeyProvider(nullptr);
    engine::FileUtils::destroyInstance();
    // Work that was posted but has not run is dropped here, as what it refers to may already be
    // gone.
    engine::clearMainThreadQueue();
    // The capture function holds a pointer to this object, so it must be removed before the log
    // members are destroyed.
    engine::setLogCapture(nullptr);
    engine::Clock::setManual(false);
}

void ClientApp::captureLog(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_logMutex);
    // At 200000 lines the oldest 100000 go in one erase, so the vector is shifted once per 100000
    // new lines and not for each one.
    if (m_log.size() >= kLogKept) m_log.erase(m_log.begin(), m_log.begin() + kLogKept / 2);
    m_log.push_back(line);
}

// Returns a copy, so the caller can walk the lines without the lock while other threads keep
// logging.
std::vector<std::string> ClientApp::logLines() const {
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log;
}

bool ClientApp::logContains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_logMutex);
    for (const std::string& l : m_log)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

bool ClientApp::start(std::string* error) {
    // Lets each failing step store its reason and return in one statement; the caller may pass a
    // null error.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (m_started) return fail("already started");
    ClientOptions& o = m_setup.options;
    std::error_code ec;

    // Folders: the writable folder is the host's first data root; external storage the second.
    std::string writable = o.writable.empty() ? defaultWritableFolder() : o.writable;
    if (writable.empty()) return fail("no writable folder (set --writable or HOME)");
    writable = fs::absolute(writable, ec).lexically_normal().string();
    // The error code is not read: the folder test below decides, and it also accepts a folder that
    // already existed.
    fs::create_directories(writable, ec);
    if (!fs::is_directory(writable)) return fail("cannot create the writable folder " + writable);
    m_writable = withSlash(writable);
    DesktopConfig config = o.host;
    config.writableRoot = m_writable;
    // Made absolute so that a later change of the working directory does not move it. An empty
    // setting stays empty.
    if (!config.externalStorage.empty())
        config.externalStorage = fs::absolute(config.externalStorage, ec).lexically_normal().string();

    // The compiled-in default may be an empty string; then Setup must name a folder or the start
    // fails here.
    std::string package =
        m_setup.resourceRoot.empty() ? std::string(GAME_DEFAULT_PACKAGE_DIR) : m_setup.resourceRoot;
    if (package.empty() || !fs::is_directory(package))
        return fail("the installed resource package is not at \"" + package +
                    "\" (build the `package` target)");

    // Engine basics.
    engine::Clock::setManual(o.headless);
    engine::setLogCapture([this](engine::LogKind, const std::string& line) { captureLog(line); },
                          m_setup.quietConsole);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(withSlash(package));
    files->setWritablePath(m_writable);
    const std::string keyPath = settingsKeyPath();
    // The path is captured by value because the provider is kept and can be called after start()
    // has returned. Returning false reports that there is no key, with the reason in the log.
    engine::UserDefault::setSecretKeyProvider([keyPath](std::vector<unsigned char>& key) {
        std::string why;
        auto k = loadOrCreateKey(keyPath, &why);
        if (!k) {
            engine::log("host: no key for the protected settings: %s", why.c_str());
            return false;
        }
        key = std::move(*k);
        return true;
    });

    // A window opens where it was when the game last ended, at that size, unless --size says otherwise.
    std::optional<WindowPlace> place;
    // start() first uses UserDefault here, so the writable path and the key provider have to be
    // set above this point.
    if (!o.headless && !o.sizeGiven) place = loadWindowPlace(*engine::UserDefault::getInstance());
    if (place) {
        // The saved size goes into the host's config, from which the window options are filled
        // below, so both agree.
        config.screenWidth = place->width;
        config.screenHeight = place->height;
    }

    // The host's stand-ins.
    DesktopHooks hooks = m_setup.hooks;
    // Replaces whatever Setup supplied, since host work has to reach the engine through the
    // main-thread queue; the log and scan hooks below keep the caller's version.
    hooks.postToEngine = [](std::function<void()> f) { engine::postToMainThread(std::move(f)); };
    if (!hooks.log) hooks.log = [](const std::string& line) { engine::log("%s", line.c_str()); };
    // With standard input redirected there is nobody to ask, so the hook stays empty.
    if (!hooks.promptScanCode && !o.headless && ::isatty(STDIN_FILENO)) {
        // The hook shares ownership of the flag, so it can still read it whatever happens to this
        // object.
        auto stop = m_stopPrompt;
        hooks.promptScanCode = [stop] { return promptOnTerminal(stop); };
    }
    // Web pages go to the system browser when a person sits at a display; headless they are only logged.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    config.openPagesInBrowser =
        !o.headless && ((display != nullptr && *display) || (wayland != nullptr && *wayland));
    m_host = std::make_unique<DesktopHost>(config, std::move(hooks));
    m_host->install();

    // Display.
    engine::BackendOptions bo;
    bo.headless = o.headless;
    bo.width = config.screenWidth;
    bo.height = config.screenHeight;
    if (place) {
        bo.placed = true;
        bo.x = place->x;
        bo.y = place->y;
    }
    bo.title = "card game";
    bo.audio = !o.headless;
    m_backend = engine::Backend::create(bo);
    if (!m_backend)
        return fail(o.headless ? "cannot set up the off-screen renderer"
                               : "cannot open a window (try --headless)");
    engine::Director* director = engine::Director::getInstance();
    if (director->getRenderer()) {
        // The overlay receives the renderer the director already has and then takes its place.
        m_overlay = std::make_unique<Overlay>(director->getRenderer(), *m_host);
        director->setRenderer(m_overlay.get());
    }
    if (!o.headless && config.loginDialog) {
        m_dialogInput = std::make_unique<LoginDialogInput>(m_host->loginDialog());
        m_dialogInput->attach();
    }
    // Set before the game is entered, so that the destructor also takes down a game that failed
    // part-way. After such a failure another start() reports "already started".
    m_started = true;

    // The game starts as on the phone: the library is loaded, then the first surface arrives.
    static JavaVm vm;
    // The machine is static because the core keeps its pointer for later host calls, long after
    // this function returns.
    vm.env = DesktopHost::env();
    JNI_OnLoad(&vm, nullptr);
    // The surface size comes from the director's frame and not from the requested config, and is
    // cut to whole pixels.
    engine::Size frame = director->getFrameSize();
    Java_com_varnok_qdz_TestGame_onSurfaceCreated(DesktopHost::env(), DesktopHost::activity(),
                                                  static_cast<jint>(frame.width),
                                                  static_cast<jint>(frame.height));
    if (!CGameApp::getInstance()) return fail("the game did not start");
    // Frame timing starts after loading, so the first frame's delta does not include the load.
    m_nextFrame = engine::Clock::monotonicSeconds();
    m_lastFrame = m_nextFrame;
    m_limitReached = m_setup.options.frames == 0;  // zero frames: done once started
    return true;
}

bool ClientApp::finished() const {
    return !m_started || m_limitReached || m_windowClosed || engine::Director::getInstance()->isEnded();
}

void ClientApp::step(long frames) {
    engine::Director* d = engine::Director::getInstance();
    const long limit = m_setup.options.frames;
    for (long i = 0; i < frames && !finished(); ++i) {
        // A negative limit means no limit. With a limit of 3, step(3) runs three frames and leaves
        // the flag unset; the next call sets it here before running a fourth.
        if (limit >= 0 && m_framesRun >= static_cast<std::uint64_t>(limit)) {
            m_limitReached = true;
            break;
        }
        if (m_setup.options.headless) {
            d->stepFrame(kHeadlessFrame);
        } else {
            // Real time: events first, then wait for the frame's turn. A long stall does not jump the game.
            if (m_dialogInput) m_dialogInput->syncTextInput();
            if (m_backend && !m_backend->pollEvents()) {
                m_windowClosed = true;
                break;
            }
            double now = engine::Clock::monotonicSeconds();
            if (now < m_nextFrame) {
                // The clock is read again after sleeping, since a sleep may last longer than
                // asked.
                std::this_thread::sleep_for(std::chrono::duration<double>(m_nextFrame - now));
                now = engine::Clock::monotonicSeconds();
            }
            const double interval = d->getAnimationInterval();
            // Adding the interval to the planned time keeps small delays from piling up: planned
            // 10.000, interval 0.020, now 10.005 gives 10.020. After a stall until 10.500 the
            // result is 10.500, so missed frames are not replayed in a burst.
            m_nextFrame = std::max(m_nextFrame + interval, now);
            if (d->isAnimating()) {
                // A two-second stall advances the game by 0.25 seconds only.
                d->stepFrame(static_cast<float>(std::min(now - m_lastFrame, 0.25)));
            } else {
                engine::drainMainThreadQueue();  // in the background: no frames, but posted work still runs
            }
            m_lastFrame = now;
        }
        // Passes made in the background count towards the frame limit too.
        ++m_framesRun;
    }
}

// step() can return before the end is flagged, hence the loop. Without a limit it runs in batches
// of 1048576 frames.
int ClientApp::runFrames() {
    while (!finished()) step(m_setup.options.frames >= 0 ? m_setup.options.frames : 1 << 20);
    return 0;
}

int ClientApp::runReplay() {
    net_protocol::G2CQuest answer;
    std::string error;
    // Loaded before any frame runs, so an unreadable replay ends the run at once.
    if (!CFightReplay::load(m_setup.options.replay, answer, &error)) {
        std::fprintf(stderr, "client: --replay: %s\n", error.c_str());
        return 1;
    }
    // Steps singly so that readiness is tested after each frame; the guard ends the wait if
    // loading never completes.
    for (long guard = 0; !CFightReplay::isReady() && !finished() && guard < kReplayStartFrames; ++guard)
        step(1);
    if (!CFightReplay::isReady()) {
        std::fprintf(stderr, "client: --replay: the game did not finish loading\n");
        return 1;
    }
    CFightReplay::play(answer);
    const std::string& shots = m_setup.options.screenshots;
    for (long frame = 0; !CFightReplay::isOver() && !finished() && frame < kReplayMaxFrames; ++frame) {
        step(1);
        // One picture per 60 frames, taken mid-way: frames 30, 90 and 150 give replay-000,
        // replay-001 and replay-002.
        if (!shots.empty() && frame % 60 == 30) {
            char name[32];
            std::snprintf(name, sizeof name, "/replay-%03ld.png", frame / 60);
            saveScreenshot(shots + name);
        }
    }
    // Noted before the window is left running, so what happens afterwards cannot change the exit
    // code.
    const bool over = CFightReplay::isOver();
    if (!over) std::fprintf(stderr, "client: --replay: the battle did not end\n");
    if (!m_setup.options.headless) runFrames();
    return over ? 0 : 1;
}

bool ClientApp::saveScreenshot(const std::string& path) {
    return m_backend && m_backend->saveScreenshot(path);
}
bool ClientApp::readFrame(engine::RawImage& out) { return m_backend && m_backend->readFrame(out); }

}  // namespace host::desktop
