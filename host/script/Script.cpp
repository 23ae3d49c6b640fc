/*
 * Turns script text into a checked list of commands and plays that list against a target. Parsing
 * checks every line before anything runs, and the first bad line discards the commands gathered so
 * far. Playing hands each command to the target in order and stops at the first failure, reporting
 * the source line stored by the parser. The wait commands are driven from here, by stepping the
 * target one frame at a time between checks.
 */
#include "Script.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {
struct VerbInfo {
    const char* name;
    Verb verb;
};
// Read both ways: word to verb when parsing, verb to word in messages. Words are compared whole,
// so "tap" and "tap-label" may stand in any order. A verb without a row cannot be written in a
// script, and verbName gives "?" for it.
constexpr VerbInfo kVerbs[] = {
    {"frames", Verb::Frames},
    {"tap-label", Verb::TapLabel},
    {"tap-picture", Verb::TapPicture},
    {"tap", Verb::Tap},
    {"drag", Verb::Drag},
    {"type", Verb::Type},
    {"back", Verb::Back},
    {"screenshot", Verb::Screenshot},
    {"wait-label", Verb::WaitLabel},
    {"wait-picture", Verb::WaitPicture},
    {"wait-log", Verb::WaitLog},
    {"expect-log", Verb::ExpectLog},
    {"scan-code", Verb::ScanCode},
};
// Upper bound for every count in a script: frames to run, wait limits and drag lengths.
constexpr long kMaxFrames = 10000000;

// '\r' counts as a blank because getline leaves it at the end of lines from files with CRLF
// endings.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool parseCount(const std::string& s, long& out) {
    if (s.empty()) return false;
    // strtol reports overflow only through errno and never resets it, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // `end` must reach the terminator, so "12x" is refused instead of read as 12. `out` is written
    // only on success.
    if (errno != 0 || *end != '\0' || v < 0 || v > kMaxFrames) return false;
    out = v;
    return true;
}

bool parseCoord(const std::string& s, float& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // along with infinities and huge values.
    if (errno != 0 || *end != '\0' || !(v > -100000.f && v < 100000.f)) return false;
    out = v;
    return true;
}

// A quoted text: "..." with \" and \\ escapes, and nothing after it but blanks. False on a bad quote.
bool unquote(const std::string& s, std::string& out, std::string& rest) {
    out.clear();
    // Starts past the opening quote, which the callers have already checked is at index 0.
    size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            out += s[++i];
        } else if (c == '"') {
            rest = trim(s.substr(i + 1));
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

// A file name for a screenshot: letters, digits, '-', '_' and '.', not starting with '.'.
bool safeShotName(const std::string& s) {
    // Path separators are outside the allowed set and a leading dot is refused, so the name stays
    // a single path component and cannot be "." or "..".
    if (s.empty() || s.size() > 100 || s[0] == '.') return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

const char* verbName(Verb v) {
    for (const VerbInfo& i : kVerbs)
        if (i.verb == v) return i.name;
    return "?";
}

ScriptParse parseScript(const std::string& text) {
    ScriptParse res;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Captures lineNo by reference, so the message names the line being parsed at the time of the
    // call. Clearing the commands means a failed parse never hands over a partial script.
    auto fail = [&](const std::string& why) {
        res.ok = false;
        res.error = "line " + std::to_string(lineNo) + ": " + why;
        res.commands.clear();
        return res;
    };
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so reported numbers match the script
        // file.
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        size_t sp = line.find_first_of(" \t");
        // Without a blank, `sp` is npos and substr takes the whole line as the word.
        std::string word = line.substr(0, sp);
        std::string args = sp == std::string::npos ? std::string() : trim(line.substr(sp));
        const VerbInfo* info = nullptr;
        for (const VerbInfo& v : kVerbs)
            if (word == v.name) info = &v;
        if (!info) return fail("unknown command \"" + word + "\"");

        ScriptCommand cmd;
        cmd.line = lineNo;
        cmd.verb = info->verb;
        // Splits "TEXT N": the text (quoted or not) and the trailing number.
        auto textAndCount = [&](std::string& t, long& n) -> bool {
            std::string rest;
            if (!args.empty() && args[0] == '"') {
                if (!unquote(args, t, rest)) return false;
            } else {
                // Splits at the last blank, so wait-label New game 300 gives "New game" and 300
                // without quotes. In the quoted form the count is whatever follows the closing
                // quote, and a missing one fails in parseCount.
                size_t last = args.find_last_of(" \t");
                if (last == std::string::npos) return false;
                t = trim(args.substr(0, last));
                rest = args.substr(last + 1);
            }
            return !t.empty() && parseCount(rest, n);
        };
        auto textOnly = [&](std::string& t) -> bool {
            std::string rest;
            // A leading quote commits to the quoted form: an unclosed quote, or words after the
            // closing one, is an error and not literal text. Quotes further inside an unquoted
            // text are ordinary characters.
            if (!args.empty() && args[0] == '"') return unquote(args, t, rest) && rest.empty() && !t.empty();
            t = args;
            return !t.empty();
        };
        switch (cmd.verb) {
            case Verb::Frames:
                if (!parseCount(args, cmd.count)) return fail("frames needs a number of frames");
                break;
            case Verb::Back:
                if (!args.empty()) return fail("back takes nothing");
                break;
            case Verb::Tap: {
                // Everything after the first word goes to the second parseCoord, so a third
                // number, as in "10 20 30", is refused because the conversion stops at the blank.
                size_t s = args.find_first_of(" \t");
                if (s == std::string::npos || !parseCoord(args.substr(0, s), cmd.x) ||
                    !parseCoord(trim(args.substr(s)), cmd.y))
                    return fail("tap needs X Y");
                break;
            }
            case Verb::Drag: {
                std::istringstream words(args);
                std::string w[5], extra;
                // Missing words leave their strings empty, which the parsers refuse; a sixth word
                // is caught by `extra`.
                for (std::string& part : w) words >> part;
                if (words >> extra || !parseCoord(w[0], cmd.x) || !parseCoord(w[1], cmd.y) ||
                    !parseCoord(w[2], cmd.x2) || !parseCoord(w[3], cmd.y2) || !parseCount(w[4], cmd.count) ||
                    cmd.count < 1)
                    return fail("drag needs X1 Y1 X2 Y2 FRAMES (FRAMES at least 1)");
                break;
            }
            case Verb::WaitLabel:
            case Verb::WaitPicture:
            case Verb::WaitLog:
                if (!textAndCount(cmd.text, cmd.count))
                    return fail(std::string(info->name) + " needs TEXT MAXFRAMES");
                break;
            case Verb::Screenshot:
                if (!textOnly(cmd.text)) return fail("screenshot needs a name");
                // Removed before the name is checked, so "menu.png" and "menu" give the same name
                // and the length limit excludes the extension. A bare ".png" is not shortened and
                // then fails on its leading dot.
                if (cmd.text.size() > 4 && cmd.text.compare(cmd.text.size() - 4, 4, ".png") == 0)
                    cmd.text.resize(cmd.text.size() - 4);
                if (!safeShotName(cmd.text))
                    return fail("screenshot name may hold only letters, digits, '-', '_' and '.'");
                break;
            default:
                if (!textOnly(cmd.text)) return fail(std::string(info->name) + " needs a text");
                break;
        }
        res.commands.push_back(std::move(cmd));
    }
    // A text with no commands, only blanks and comments, is a valid empty script.
    res.ok = true;
    return res;
}

ScriptParse loadScript(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        ScriptParse res;
        res.error = "cannot read " + path;
        return res;
    }
    // An empty file inserts nothing and sets a failure flag on the stream, but str() still gives
    // an empty text, which parses successfully.
    std::ostringstream ss;
    ss << f.rdbuf();
    return parseScript(ss.str());
}

ScriptRun playScript(const std::vector<ScriptCommand>& commands, ScriptTarget& target) {
    ScriptRun run;
    for (const ScriptCommand& c : commands) {
        std::string error;
        bool ok = true;
        // Checks before stepping, so something already present costs no frames and a bound of 0
        // means one check. With a bound of 3 there are up to four checks with three frames between
        // them. No frame runs after a success, so the next command starts from the state that
        // satisfied the wait.
        auto waitFor = [&](auto&& present, const char* what) {
            for (long n = 0;; ++n) {
                if (present()) return true;
                if (n >= c.count) {
                    error = std::string("no ") + what + " \"" + c.text + "\" within " +
                            std::to_string(c.count) + " frames";
                    return false;
                }
                target.step(1);
            }
        };
        switch (c.verb) {
            case Verb::Frames:
                target.step(c.count);
                break;
            case Verb::TapLabel:
                ok = target.tapLabel(c.text, error);
                break;
            case Verb::TapPicture:
                ok = target.tapPicture(c.text, error);
                break;
            case Verb::Tap:
                ok = target.tapAt(c.x, c.y, error);
                break;
            case Verb::Drag:
                ok = target.drag(c.x, c.y, c.x2, c.y2, c.count, error);
                break;
            case Verb::Type:
                ok = target.type(c.text, error);
                break;
            case Verb::Back:
                ok = target.back(error);
                break;
            case Verb::Screenshot:
                ok = target.screenshot(c.text, error);
                break;
            case Verb::ScanCode:
                ok = target.setScanCode(c.text, error);
                break;
            case Verb::WaitLabel:
                ok = waitFor([&] { return target.hasLabel(c.text); }, "label");
                break;
            case Verb::WaitPicture:
                ok = waitFor([&] { return target.hasPicture(c.text); }, "picture");
                break;
            case Verb::WaitLog:
                ok = waitFor([&] { return target.logContains(c.text); }, "log line with");
                break;
            // Checked once without running a frame, so a line that is logged later does not count;
            // wait-log is the form that gives it time.
            case Verb::ExpectLog:
                ok = target.logContains(c.text);
                if (!ok) error = "no log line contains \"" + c.text + "\"";
                break;
        }
        if (!ok) {
            run.ok = false;
            run.failedLine = c.line;
            run.error = "line " + std::to_string(c.line) + ": " + verbName(c.verb) + ": " + error;
            return run;
        }
        // Reached only on success, so after a failure the count is also the index of the failed
        // command in the list.
        ++run.executed;
    }
    return run;
}

}  // namespace testsupport
