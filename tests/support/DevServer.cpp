/*
 * Runs the development server as a child process for end-to-end tests. startDevServer makes a
 * temporary folder, forks and execs the binary with port 0 for its listeners, then polls a ready
 * file until it names the real ports. The DevServer object takes over the folder and the process
 * as soon as each exists, so every early return cleans up through its destructor. The process id
 * is the shared state: startDevServer and running set it to -1 once the child is reaped, and the
 * destructor then sends no signal.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Harness.h"

#ifndef GAME_DEVSERVER_PATH
// With no path from the build, only CARDGAME_DEVSERVER can name a binary; otherwise startDevServer
// reports a skip reason.
#define GAME_DEVSERVER_PATH ""
#endif
#ifndef GAME_SOURCE_DIR
#define GAME_SOURCE_DIR ""
#endif

namespace fs = std::filesystem;

namespace testsupport {

namespace {
constexpr auto kStartLimit = std::chrono::seconds(20);
// The destructor may spend this twice, once after SIGTERM and once after SIGKILL, so stopping
// takes about ten seconds at worst.
constexpr auto kStopLimit = std::chrono::seconds(5);
constexpr auto kPollEvery = std::chrono::milliseconds(5);

// Reads "gate=N game=N pay=N update=N" (update may be 0 or missing: not opened).
bool readPorts(const std::string& text, std::uint16_t& gate, std::uint16_t& game, std::uint16_t& pay,
               std::uint16_t& update) {
    std::istringstream in(text);
    std::string word;
    int found = 0;
    while (in >> word) {
        size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        long v = std::strtol(word.c_str() + eq + 1, nullptr, 10);
        std::string key = word.substr(0, eq);
        // Handled before the general range check because 0 is valid here only. An update value out
        // of range, such as 70000, falls through and fails the whole line.
        if (key == "update" && v >= 0 && v <= 65535) {
            update = static_cast<std::uint16_t>(v);
            continue;
        }
        // strtol gives 0 for text that is not a number, so such a value is refused here too, even
        // under an unknown key.
        if (v <= 0 || v > 65535) return false;
        // One bit per required port; the comma keeps both assignments under the if. With gate and
        // game but no pay, found is 1 + 2 = 3, not 7, and the caller polls again.
        if (key == "gate") gate = static_cast<std::uint16_t>(v), found |= 1;
        if (key == "game") game = static_cast<std::uint16_t>(v), found |= 2;
        if (key == "pay") pay = static_cast<std::uint16_t>(v), found |= 4;
    }
    return found == 7;
}

// Waits (bounded) for the child to exit; true when it did.
bool reap(int pid, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child still runs. ECHILD means there is no such child left to
        // wait for, which counts as exited.
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(kPollEvery);
    }
}
}  // namespace

std::string findDevServerBinary() {
    // A non-empty environment value settles the matter: if it is not executable the result is
    // empty, with no fallback to the built binary.
    if (const char* e = std::getenv("CARDGAME_DEVSERVER"); e && *e) return ::access(e, X_OK) == 0 ? e : "";
    const char* built = GAME_DEVSERVER_PATH;
    return *built && ::access(built, X_OK) == 0 ? built : "";
}

DevServerStart startDevServer(const DevServerConfig& config) {
    DevServerStart res;
    const std::string binary = findDevServerBinary();
    if (binary.empty()) {
        res.skipReason = std::string("devserver is not built (looked for ") +
                         (*GAME_DEVSERVER_PATH ? GAME_DEVSERVER_PATH : "nothing") +
                         "; set CARDGAME_DEVSERVER to use another)";
        return res;
    }
    isolateUserFiles();  // the server reads the same development secret as the client's host

    // The constructor is private and open to this friend function only, so std::make_unique could
    // not call it.
    std::unique_ptr<DevServer> s(new DevServer());
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/cardgame-devserver-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data())) {
        res.error = "cannot make a temporary folder";
        return res;
    }
    s->m_folder = pattern;
    s->m_db = s->m_folder + "/devserver.sqlite";
    s->m_outputFile = s->m_folder + "/output.log";
    const std::string ready = s->m_folder + "/ready";
    const std::string configFolder = config.configFolder.empty()
                                         ? std::string(GAME_SOURCE_DIR) + "/Resources/config"
                                         : config.configFolder;

    std::vector<std::string> args = {binary,
                                     "--db",
                                     s->m_db,
                                     "--config",
                                     configFolder,
                                     "--gate-port",
                                     "0",
                                     "--game-port",
                                     "0",
                                     "--pay-port",
                                     "0",
                                     "--update-port",
                                     "0",
                                     "--seed",
                                     std::to_string(config.seed),
                                     "--ready-file",
                                     ready};
    args.insert(args.end(), config.extraArgs.begin(), config.extraArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on. Both are built
    // before the fork, since allocating memory in the child is not async-signal-safe.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = s->m_outputFile;

    pid_t pid = ::fork();
    if (pid < 0) {
        res.error = "cannot start devserver";
        return res;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The duplicates on stdout and stderr stay open across exec, while O_CLOEXEC closes the
        // original descriptor.
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // From here the destructor stops the process on every return path.
    s->m_pid = pid;

    auto until = std::chrono::steady_clock::now() + kStartLimit;
    for (;;) {
        std::ifstream f(ready);
        std::string line;
        // An absent or incomplete ready file just means another round. Ports stored by a failed
        // readPorts are overwritten by the next successful one.
        if (f && std::getline(f, line) &&
            readPorts(line, s->m_gatePort, s->m_gamePort, s->m_payPort, s->m_updatePort))
            break;
        int status = 0;
        // Also catches a failed execv, where the child exits with 127. The id is cleared because a
        // reaped id may be reused by the system, and the destructor must not signal a stranger.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            s->m_pid = -1;
            res.error = "devserver exited before it was ready: " + s->output();
            return res;
        }
        if (std::chrono::steady_clock::now() >= until) {
            res.error = "devserver was not ready in time: " + s->output();
            return res;  // the destructor stops it
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    res.server = std::move(s);
    return res;
}

DevServer::~DevServer() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // SIGTERM gives the server a chance to end by itself; SIGKILL follows only when it has not
        // exited within the limit.
        if (!reap(m_pid, kStopLimit)) {
            ::kill(m_pid, SIGKILL);
            reap(m_pid, kStopLimit);
        }
    }
    // Comes after the process has been stopped, since the database and the output file are in this
    // folder.
    if (!m_folder.empty()) {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
}

bool DevServer::running() const {
    if (m_pid <= 0) return false;
    int status = 0;
    // Zero means still running. Any other result ends the tracking for good: an exited child is
    // reaped by this very call, so m_pid has to change even in a const method.
    if (::waitpid(m_pid, &status, WNOHANG) == 0) return true;
    m_pid = -1;
    return false;
}

std::string DevServer::output() const {
    // Reads the file afresh on each call, so it also works after the server has exited; a file
    // that cannot be opened gives an empty string.
    std::ifstream f(m_outputFile);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void DevServer::configure(host::desktop::DesktopConfig& host) const {
    host.gateAddress = "127.0.0.1";
    host.gatePort = m_gatePort;
    host.paymentNotice = host::desktop::NoticeEndpoint{"127.0.0.1", m_payPort};
    // The update server: this one's when it serves updates, else a port nobody listens on (no update).
    host.updateUrl = "http://127.0.0.1:" + std::to_string(m_updatePort != 0 ? m_updatePort : 9) + "/";
}

}  // namespace testsupport
