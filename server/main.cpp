// devserver: the gate, account and game server for development, in one process.

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "src/Game.h"
#include "src/Http.h"
#include "src/Options.h"
#include "src/Server.h"
#include "src/Store.h"
#include "src/Tables.h"

namespace {

// Lets the signal handler, which takes no context argument, reach the server. It is null until the
// server is set up and again once the loop has ended.
devserver::Server* gServer = nullptr;

void onSignal(int) {
    if (gServer) gServer->stop();
}

void logLine(const std::string& line) {
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(stderr, "%s devserver: %s\n", stamp, line.c_str());
}

void makeParents(const std::string& path) {
    // Starts at 1 to skip a leading slash and makes a folder for what stands before each later
    // slash: "/a/b/c.db" gives /a and /a/b. Results of mkdir are ignored since the folder often
    // exists; the later open or check reports a real failure.
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        mkdir(path.substr(0, pos).c_str(), 0700);
}

}  // namespace

int main(int argc, char** argv) {
    devserver::Options options;
    std::string error;
    if (!devserver::parseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "devserver: %s\n", error.c_str());
        // Bad options exit with 2, a failed start with 1.
        return 2;
    }
    if (options.help) {
        std::fputs(devserver::helpText().c_str(), stdout);
        return 0;
    }

    std::optional<devauth::Secret> secret = options.secretFile.empty()
                                                ? devauth::Secret::loadOrCreate(&error)
                                                : devauth::Secret::loadOrCreate(options.secretFile, &error);
    if (!secret) {
        logLine("no development secret: " + error);
        return 1;
    }

    devserver::Tables tables;
    std::vector<std::string> warnings;
    tables.load(options.configDir, &warnings);
    for (const std::string& w : warnings) logLine("config: " + w);
    if (tables.tasks().empty() || tables.roles().empty())
        logLine("config: no quests or characters in " + options.configDir +
                "; most requests will be refused");

    devserver::Store store;
    try {
        // The in-memory database has no file, so there are no folders to make.
        if (options.db != ":memory:") makeParents(options.db);
        store.open(options.db);
    } catch (const devserver::DbError& e) {
        logLine(e.what());
        return 1;
    }

    if (!options.game.recordQuestDir.empty()) {
        const std::string& dir = options.game.recordQuestDir;
        // The added slash makes makeParents create the folder itself and not just its parents.
        makeParents(dir + "/");
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK) != 0) {
            logLine("--record-quest: not a writable folder: " + dir);
            return 1;
        }
    }

    devserver::Server server(options.server);
    const bool quiet = options.quiet;
    // Just this log obeys quiet; start-up errors go straight to logLine and are still shown.
    server.log = [quiet](const std::string& line) {
        if (!quiet) logLine(line);
    };
    if (!server.listen(&error)) {
        logLine(error);
        return 1;
    }
    options.http.bind = options.server.bind;
    // The lambda keeps a reference to server, which is declared earlier and so outlives http.
    devserver::HttpService http(
        options.http, [&server](std::function<void()> task) { return server.post(std::move(task)); });
    http.log = server.log;
    if (!http.start(&error)) {
        logLine(error);
        return 1;
    }
    // Notice pictures named by a path are on this server's update port.
    std::string host = options.server.advertiseHost;
    // The wildcard address can be listened on but is no use as a destination, so the loopback
    // address replaces it.
    if (host.empty()) host = options.server.bind == "0.0.0.0" ? "127.0.0.1" : options.server.bind;
    // Needs the HTTP service started, for its port, and must come before Game receives the
    // options. Pictures with a full URL stay as they are.
    for (devserver::Notice& n : options.game.notices)
        if (!n.imageUrl.empty() && n.imageUrl[0] == '/')
            n.imageUrl = "http://" + host + ":" + std::to_string(http.updatePort()) + n.imageUrl;
    devserver::SystemClock clock;
    devserver::Game game(store, tables, clock, server, std::move(*secret), options.game);
    game.log = server.log;
    server.attach(&game);
    http.attach(&game);

    gServer = &server;
    // Writing to a connection the peer has closed then returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    const std::string ports =
        "gate=" + std::to_string(server.gatePort()) + " game=" + std::to_string(server.gamePort()) +
        " pay=" + std::to_string(http.payPort()) + " update=" + std::to_string(http.updatePort());
    if (!options.readyFile.empty()) {
        // A program waiting for the file sees it complete or not at all: the inner scope closes
        // the stream before the rename puts it in place.
        const std::string tmp = options.readyFile + ".tmp";
        {
            std::ofstream f(tmp, std::ios::trunc);
            f << ports << "\n";
        }
        std::rename(tmp.c_str(), options.readyFile.c_str());
    }
    logLine("listening on " + options.server.bind + " (" + ports + "), database " + options.db);
    std::printf("devserver: ready %s\n", ports.c_str());
    // Piped stdout is block-buffered, so without the flush a parent process might wait for the
    // ready line.
    std::fflush(stdout);

    server.run();
    gServer = nullptr;
    // Before the game goes: a notice still waiting for the loop is answered "not ready".
    http.stop();
    logLine("stopped");
    return 0;
}
