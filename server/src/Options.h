#pragma once
// Command line of devserver.

#include <string>
#include <vector>

#include "Game.h"
#include "Http.h"
#include "Server.h"

namespace devserver {

struct Options {
    std::string db;
    std::string configDir;
    std::string secretFile;
    std::string readyFile;
    bool quiet = false;
    bool help = false;
    ServerOptions server;
    HttpOptions http;
    GameOptions game;
};

// Parses argv. False with `error` for an unknown option or a bad value.
bool parseOptions(int argc, const char* const* argv, Options* out, std::string* error);
std::string helpText();
// ${XDG_STATE_HOME:-~/.local/state}/cardgame/devserver.sqlite
std::string defaultDatabasePath();

}  // namespace devserver
