#pragma once
// The HTTP side of the development server, on cpp-httplib, each port on its own thread:
// - the update port: GET /version.txt and GET /package_<id>.zip from the update folder (as
//   `respack --update` writes them), and GET /pictures/<name> from the notice picture folder;
// - the payment notice port: POST of the payment channel's signed notices (devauth/PaymentNotice.h).
//   Each notice is handed to the game's thread (the poll loop, through `runOnGame`) and answered with
//   what the game made of it.
// Only plain file names are served (letters, digits, '.', '_', '-'; no leading '.'), from the top of
// the folder, never through a link.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Game.h"

namespace httplib {
class Server;
}

namespace devserver {

struct HttpOptions {
    std::string bind = "127.0.0.1";
    int payPort = 0;
    int updatePort = 0;
    std::string updatesDir;   // empty: no updates served
    std::string picturesDir;  // empty: no pictures served
    std::size_t maxRequestBytes = 16 * 1024;
    int readTimeoutSeconds = 10;
    int gameAnswerTimeoutMs = 5000;  // a notice the game thread does not take in time is answered 503

    // The update port is opened only when there is something to serve on it.
    bool servesUpdates() const { return !updatesDir.empty() || !picturesDir.empty(); }
};

class HttpService {
public:
    // Runs a task on the game's thread; false when it cannot be queued.
    using RunOnGame = std::function<bool(std::function<void()>)>;

    HttpService(HttpOptions options, RunOnGame runOnGame);
    ~HttpService();  // stop()
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // The game payment notices go to (through runOnGame); until then they are answered 503.
    void attach(Game* game) { m_game = game; }
    // Binds the ports (0: a free one) and starts serving. False with `error` when a port cannot be opened.
    bool start(std::string* error);
    // Stops both ports and joins their threads. Safe to call twice.
    void stop();

    int payPort() const { return m_payPort; }
    int updatePort() const { return m_updatePort; }  // 0 when not opened

    std::function<void(const std::string&)> log;

    // Whether `name` may be served from a folder.
    static bool isServableName(const std::string& name);

private:
    void note(const std::string& line) const;
    void setUpPayment();
    void setUpUpdates();

    HttpOptions m_options;
    std::atomic<Game*> m_game{nullptr};
    RunOnGame m_runOnGame;
    std::unique_ptr<httplib::Server> m_pay;
    std::unique_ptr<httplib::Server> m_update;
    std::thread m_payThread, m_updateThread;
    int m_payPort = 0, m_updatePort = 0;
    std::atomic<bool> m_stopping{false};
};

}  // namespace devserver
