/*
 * Runs up to two HTTP servers, each with a listening thread of its own: one takes payment notices,
 * the other hands out update packages and pictures. start() sets up the routes, binds the ports
 * and then starts the loops; stop(), which the destructor also calls, ends and joins them. A
 * payment notice is decoded in its HTTP handler, passed to the game through m_runOnGame and
 * answered with the status that comes back through a future. File requests do not involve the
 * game: the name is checked and the file read whole from a configured folder.
 */
#include "Http.h"

#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include "devauth/PaymentNotice.h"

namespace devserver {

namespace {

// The longest that stopAndJoin waits for a server loop to come up.
constexpr auto kStartWait = std::chrono::seconds(2);
// How often a waiting payment handler looks for a stop or its time limit, so it reacts to either
// within about 20 ms.
constexpr auto kPollStep = std::chrono::milliseconds(20);

// Goes by the ending of the name alone and minds upper and lower case: "a.PNG" is sent as
// application/octet-stream.
const char* contentTypeOf(const std::string& name) {
    auto ends = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    if (ends(".txt")) return "text/plain";
    if (ends(".zip")) return "application/zip";
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    return "application/octet-stream";
}

// The whole regular file (never a link, never a folder); false when there is none.
bool readPlainFile(const std::string& path, std::string* out) {
    // lstat describes a link itself where stat would follow it, so a link fails the regular-file
    // test.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

// Always leaves a body, by which the error handler of the payment server knows that the answer is
// already complete.
void fail(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_content("fail: " + why, "text/plain");
}

// Binds `server` to `port` (0: a free one); the port bound, or -1.
int bindTo(httplib::Server& server, const std::string& address, int port) {
    // Port 0 lets the system choose, so the returned port can differ from the one asked for and
    // callers must keep the result.
    if (port == 0) return server.bind_to_any_port(address.c_str());
    return server.bind_to_port(address.c_str(), port) ? port : -1;
}

void stopAndJoin(httplib::Server* server, std::thread& thread) {
    // A server that was never created or started has nothing to join. After a join the thread is
    // no longer joinable, so a second stop() does nothing.
    if (server == nullptr || !thread.joinable()) return;
    // A stop before the loop runs would be lost: wait (bounded) until it does.
    const auto until = std::chrono::steady_clock::now() + kStartWait;
    while (!server->is_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server->stop();
    thread.join();
}

}  // namespace

HttpService::HttpService(HttpOptions options, RunOnGame runOnGame)
    : m_options(std::move(options)), m_runOnGame(std::move(runOnGame)) {}

HttpService::~HttpService() { stop(); }

void HttpService::note(const std::string& line) const {
    if (log) log(line);
}

// Letters, digits, dot, underscore and hyphen only, up to 128 characters. Without a slash the name
// cannot point into another folder, and refusing a leading dot rules out "." and ".." as well as
// hidden files. The loop uses unsigned char because isalnum is undefined for negative values.
bool HttpService::isServableName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

void HttpService::setUpPayment() {
    httplib::Server& s = *m_pay;
    s.set_payload_max_length(m_options.maxRequestBytes);
    s.set_read_timeout(m_options.readTimeoutSeconds, 0);
    // One request per connection, so an idle sender does not hold a worker between notices.
    s.set_keep_alive_max_count(1);
    s.Post(devauth::kPaymentNoticePath, [this](const httplib::Request& req, httplib::Response& res) {
        devauth::PaymentNotice notice;
        std::string sign, why;
        if (!devauth::decodePaymentNotice(req.body, &notice, &sign, &why)) return fail(res, 400, why);
        // The game pointer is atomic and may still be null while the server already listens; such
        // a notice gets 503.
        Game* game = m_game.load();
        if (game == nullptr || !m_runOnGame) return fail(res, 503, "not ready");
        // The promise is shared and the other captures are copies, because the task may run after
        // this handler has given up and returned. It must not refer to anything on the handler's
        // stack.
        auto answer = std::make_shared<std::promise<Game::PayStatus>>();
        std::future<Game::PayStatus> result = answer->get_future();
        if (!m_runOnGame(
                [answer, game, notice, sign] { answer->set_value(game->onPaymentNotice(notice, sign)); }))
            return fail(res, 503, "not ready");
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.gameAnswerTimeoutMs);
        // Giving up does not withdraw the task: the game may still credit the payment after a 503.
        // A repeated notice then meets kAlreadyCredited, which is answered with success like the
        // first.
        while (result.wait_for(kPollStep) != std::future_status::ready) {
            if (m_stopping.load() || std::chrono::steady_clock::now() >= until)
                return fail(res, 503, "not ready");
        }
        switch (result.get()) {
            case Game::PayStatus::kCredited:
            case Game::PayStatus::kAlreadyCredited:
                res.status = 200;
                res.set_content("success", "text/plain");
                return;
            case Game::PayStatus::kBadSignature:
                return fail(res, 403, "bad signature");
            case Game::PayStatus::kExpired:
                return fail(res, 403, "notice too old");
            case Game::PayStatus::kUnknownProduct:
                return fail(res, 400, "unknown product or price");
            case Game::PayStatus::kNoRole:
                return fail(res, 404, "the member has no role");
            case Game::PayStatus::kFailed:
                return fail(res, 500, "not stored");
        }
        // Reached only for a status that none of the cases names.
        fail(res, 500, "not stored");
    });
    // httplib also calls this for error answers set by the route, so a body that is already there
    // is kept. What remains are the errors of the library itself, such as an unknown path or a
    // body over the limit.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 404)
            fail(res, 404, std::string("only POST ") + devauth::kPaymentNoticePath);
        else if (res.status == 413)
            fail(res, 413, "request too large");
        else
            fail(res, res.status, "bad request");
    });
}

void HttpService::setUpUpdates() {
    httplib::Server& s = *m_update;
    s.set_read_timeout(m_options.readTimeoutSeconds, 0);
    s.set_payload_max_length(m_options.maxRequestBytes);
    // The routes below hold their own copies of this lambda, since they run long after
    // setUpUpdates has returned.
    auto serveFrom = [this](const std::string& folder, const std::string& name, httplib::Response& res) {
        std::string body;
        // An empty folder setting turns the route off. The name is checked before the path is put
        // together, and every failure gives the same 404.
        if (folder.empty() || !isServableName(name) || !readPlainFile(folder + "/" + name, &body)) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.status = 200;
        res.set_content(std::move(body), contentTypeOf(name));
        note("served " + name);
    };
    s.Get(R"(/([^/]+))", [this, serveFrom](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        // Only what the update check and the packages need.
        const bool update = name == "version.txt" || (name.rfind("package_", 0) == 0 && name.size() > 12 &&
                                                      name.compare(name.size() - 4, 4, ".zip") == 0);
        // "package_" and ".zip" take 12 characters, so a longer name has at least one between
        // them: "package_1.zip" has 13 and passes, "package_.zip" does not.
        if (!update) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        serveFrom(m_options.updatesDir, name, res);
    });
    s.Get(R"(/pictures/([^/]+))", [this, serveFrom](const httplib::Request& req, httplib::Response& res) {
        serveFrom(m_options.picturesDir, req.matches[1], res);
    });
}

// Binds on the calling thread, so a port that is taken is reported through `error` and not lost in
// a thread. No loop starts before every port needed is bound, so a false return leaves no thread
// running.
bool HttpService::start(std::string* error) {
    m_stopping = false;
    m_pay = std::make_unique<httplib::Server>();
    setUpPayment();
    m_payPort = bindTo(*m_pay, m_options.bind, m_options.payPort);
    if (m_payPort < 0) {
        *error = "cannot listen on " + m_options.bind + ":" + std::to_string(m_options.payPort) +
                 " (payment notices)";
        m_payPort = 0;
        return false;
    }
    if (m_options.servesUpdates()) {
        m_update = std::make_unique<httplib::Server>();
        setUpUpdates();
        m_updatePort = bindTo(*m_update, m_options.bind, m_options.updatePort);
        if (m_updatePort < 0) {
            *error = "cannot listen on " + m_options.bind + ":" + std::to_string(m_options.updatePort) +
                     " (updates)";
            m_updatePort = 0;
            return false;
        }
        // listen_after_bind blocks until the server is stopped, hence a thread for each server.
        m_updateThread = std::thread([this] { m_update->listen_after_bind(); });
    }
    m_payThread = std::thread([this] { m_pay->listen_after_bind(); });
    return true;
}

void HttpService::stop() {
    // Set before the servers are stopped, so that a handler waiting for the game returns at its
    // next poll and does not hold up the join for its whole time limit.
    m_stopping = true;
    stopAndJoin(m_pay.get(), m_payThread);
    stopAndJoin(m_update.get(), m_updateThread);
}

}  // namespace devserver
