#pragma once
// Input scripts: one command per line, played by the test harness and by `client --script FILE`, so
// demos and tests share them. Blank lines and lines starting with "#" are skipped.
//
//   frames N                    run N frames
//   tap-label TEXT              tap (touch down and up at its centre) the visible label showing TEXT
//   tap-picture NAME            tap the visible sprite or button showing the picture NAME
//   tap X Y                     tap the design-resolution point (X, Y)
//   drag X1 Y1 X2 Y2 FRAMES     touch down at (X1, Y1), move to (X2, Y2) over FRAMES frames, lift there
//   type TEXT                   type TEXT into the attached text field
//   back                        press the back key
//   screenshot NAME             save the current frame as NAME.png in the screenshot folder
//   wait-label TEXT MAXFRAMES   run frames until a visible label shows TEXT; fail after MAXFRAMES
//   wait-picture NAME MAXFRAMES the same for a picture
//   wait-log TEXT MAXFRAMES     run frames until a log line contains TEXT
//   expect-log TEXT             some log line so far contains TEXT
//   scan-code CODE              the host's scanner returns CODE from now on
//
// TEXT is the rest of the line, or a double-quoted text (with \" and \\) when it has to keep leading or
// trailing blanks; for the wait commands, TEXT is everything before the last word.

#include <string>
#include <vector>

namespace testsupport {

enum class Verb {
    Frames,
    TapLabel,
    TapPicture,
    Tap,
    Drag,
    Type,
    Back,
    Screenshot,
    WaitLabel,
    WaitPicture,
    WaitLog,
    ExpectLog,
    ScanCode
};

const char* verbName(Verb v);

struct ScriptCommand {
    int line = 0;
    Verb verb = Verb::Frames;
    std::string text;      // label text, picture name, typed text, screenshot name, log text, code
    long count = 0;        // frames, or the wait bound, or the frames of a drag
    float x = 0, y = 0;    // tap point, or where a drag starts
    float x2 = 0, y2 = 0;  // where a drag ends
};

struct ScriptParse {
    bool ok = false;
    std::string error;  // "line N: ..." when !ok
    std::vector<ScriptCommand> commands;
};

ScriptParse parseScript(const std::string& text);
ScriptParse loadScript(const std::string& path);

// What a script drives: the running game. Each action returns false, with `error` set, when it cannot
// be done (no such label, nothing attached to type into ...).
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual void step(long frames) = 0;
    virtual bool hasLabel(const std::string& text) = 0;
    virtual bool hasPicture(const std::string& name) = 0;
    virtual bool logContains(const std::string& text) = 0;
    virtual bool tapLabel(const std::string& text, std::string& error) = 0;
    virtual bool tapPicture(const std::string& name, std::string& error) = 0;
    virtual bool tapAt(float x, float y, std::string& error) = 0;
    // One touch: down at `from`, moved in `frames` equal steps (one per frame) to `to`, up there.
    virtual bool drag(float x1, float y1, float x2, float y2, long frames, std::string& error) = 0;
    virtual bool type(const std::string& text, std::string& error) = 0;
    virtual bool back(std::string& error) = 0;
    virtual bool screenshot(const std::string& name, std::string& error) = 0;
    virtual bool setScanCode(const std::string& code, std::string& error) = 0;
};

struct ScriptRun {
    bool ok = true;
    int failedLine = 0;
    std::string error;    // "line N: <command>: why" when !ok
    size_t executed = 0;  // commands completed
};

// Plays the commands in order and stops at the first one that fails.
ScriptRun playScript(const std::vector<ScriptCommand>& commands, ScriptTarget& target);

}  // namespace testsupport
