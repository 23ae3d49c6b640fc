// The desktop client: the game in a window, or headless with an off-screen renderer (tests, demos).
#include <cstdio>
#include <filesystem>

#include "GameScriptTarget.h"
#include "Script.h"
#include "host/desktop/ClientApp.h"
#include "host/desktop/Options.h"

// Checks the options, the script and the screenshot folder before starting the app, then runs one
// of three ways: a script if given, else a replay, else plain frames. Wrong input found before the
// start returns 2; a failed start, script or contact sheet returns 1; otherwise a replay or frame
// run supplies the status.
int main(int argc, char** argv) {
    using host::desktop::ClientApp;
    auto parsed = host::desktop::parseClientOptions(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "client: %s\n", parsed.error.c_str());
        return 2;
    }
    const host::desktop::ClientOptions& o = parsed.options;
    if (o.help) {
        std::fputs(host::desktop::clientUsage(argc > 0 ? argv[0] : "client").c_str(), stdout);
        return 0;
    }

    // The script is read first, so a mistake in it is reported before anything starts.
    testsupport::ScriptParse script;
    if (!o.script.empty()) {
        script = testsupport::loadScript(o.script);
        if (!script.ok) {
            std::fprintf(stderr, "client: %s: %s\n", o.script.c_str(), script.error.c_str());
            return 2;
        }
    }
    if (!o.screenshots.empty()) {
        std::error_code ec;
        // The error code only keeps this call from throwing. The folder test below decides, so a
        // folder that already exists is accepted.
        std::filesystem::create_directories(o.screenshots, ec);
        if (!std::filesystem::is_directory(o.screenshots)) {
            std::fprintf(stderr, "client: cannot create the screenshot folder %s\n", o.screenshots.c_str());
            return 2;
        }
    }

    ClientApp::Setup setup;
    // Copies the options, since `o` is a const reference; they are still needed after `setup` has
    // been moved into the app.
    setup.options = o;
    setup.resourceRoot = o.resources;
    ClientApp app(std::move(setup));
    std::string error;
    if (!app.start(&error)) {
        std::fprintf(stderr, "client: %s\n", error.c_str());
        return 1;
    }

    int status = 0;
    if (!o.script.empty()) {
        testsupport::GameScriptTarget target(app, o.screenshots);
        testsupport::ScriptRun run = testsupport::playScript(script.commands, target);
        if (!run.ok) {
            std::fprintf(stderr, "script: %s\n", run.error.c_str());
            status = 1;
        } else {
            std::fprintf(stderr, "script: %zu commands played\n", run.executed);
        }
        // Also after a failed script: the sheet shows how far it came.
        std::string sheetError;
        if (!target.writeContactSheet(sheetError)) {
            std::fprintf(stderr, "client: %s\n", sheetError.c_str());
            status = 1;
        }
    } else if (!o.replay.empty()) {
        status = app.runReplay();
    } else {
        status = app.runFrames();
    }
    if (!o.screenshots.empty()) {
        const std::string path = o.screenshots + "/final.png";
        // A final picture that cannot be saved is only reported; the exit status stays that of the
        // run.
        if (!app.saveScreenshot(path)) std::fprintf(stderr, "client: cannot save %s\n", path.c_str());
    }
    return status;
}
