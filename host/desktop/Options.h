#pragma once
// Command-line options of the desktop client. Every option that names a server overrides the deployment
// setting of the same name for this run only.

#include <optional>
#include <string>
#include <vector>

#include "host/desktop/DesktopHost.h"

namespace host::desktop {

struct ClientOptions {
    bool headless = false;
    bool help = false;
    std::string script;       // input script played after start-up (empty: none)
    std::string replay;       // recorded quest answer played without a server (empty: none)
    std::string screenshots;  // folder for screenshots (empty: none are written)
    long frames = -1;         // frames to run before exiting (-1: until the game ends or the window closes)
    std::string writable;     // the engine's writable folder (empty: default under XDG_DATA_HOME)
    std::string resources;    // the installed resource package (empty: the build's package folder)
    bool sizeGiven = false;   // --size was given: it wins over the window size kept from the last run
    DesktopConfig host;       // stand-in settings and server overrides
};

struct OptionsResult {
    bool ok = false;
    std::string error;  // when !ok: what was wrong, naming the option
    ClientOptions options;
};

OptionsResult parseClientOptions(const std::vector<std::string>& args);
OptionsResult parseClientOptions(int argc, char** argv);

// The --help text.
std::string clientUsage(const std::string& program);

// ${XDG_DATA_HOME:-$HOME/.local/share}/cardgame/client (empty when there is no home).
std::string defaultWritableFolder();

}  // namespace host::desktop
