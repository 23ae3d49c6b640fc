#pragma once
// Scripts played against the running client (`client --script` and the harness).

#include <string>

#include "Script.h"
#include "host/desktop/ClientApp.h"
#include "host/desktop/ContactSheet.h"

namespace testsupport {

class GameScriptTarget : public ScriptTarget {
public:
    // `screenshotFolder` empty: screenshot commands are logged and skipped.
    GameScriptTarget(host::desktop::ClientApp& app, std::string screenshotFolder);

    void step(long frames) override;
    bool hasLabel(const std::string& text) override;
    bool hasPicture(const std::string& name) override;
    bool logContains(const std::string& text) override;
    // Taps, typing and the back key are dispatched by one frame, run before returning.
    bool tapLabel(const std::string& text, std::string& error) override;
    bool tapPicture(const std::string& name, std::string& error) override;
    bool tapAt(float x, float y, std::string& error) override;
    // Runs the drag's frames: one to touch down, FRAMES moves, one to lift.
    bool drag(float x1, float y1, float x2, float y2, long frames, std::string& error) override;
    bool type(const std::string& text, std::string& error) override;
    bool back(std::string& error) override;
    bool screenshot(const std::string& name, std::string& error) override;
    bool setScanCode(const std::string& code, std::string& error) override;

    // Every screenshot of the run in one grid, as "contact-sheet.png" in the screenshot folder
    // (nothing without screenshots). False when it cannot be written.
    static constexpr const char* kContactSheet = "contact-sheet";
    bool writeContactSheet(std::string& error) const;

private:
    bool ready(std::string& error);
    host::desktop::ClientApp& m_app;
    std::string m_shots;
    host::desktop::ContactSheet m_sheet;
};

}  // namespace testsupport
