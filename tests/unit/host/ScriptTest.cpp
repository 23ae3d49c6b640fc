/*
 * Tests the small script language that drives the client. parseScript turns text into commands
 * carrying a verb, arguments and a line number, or into a single error; playScript then runs those
 * commands against a ScriptTarget. The play tests use a fake target that counts frames and records
 * actions, and they get their commands from parseScript, so a parser fault shows up there too.
 */
#include <gtest/gtest.h>

#include <map>

#include "Script.h"

using namespace testsupport;

namespace {

TEST(ScriptParseTest, ReadsEveryCommand) {
    auto p = parseScript(
        "# demo\n"
        "\n"
        "frames 10\n"
        "  wait-label Start game 300  \n"
        "wait-label \" padded \" 5\n"
        "tap-label Start game\n"
        "tap-picture ui/start.png\n"
        "tap 480 320.5\n"
        "type hello world\n"
        "back\n"
        "screenshot login.png\n"
        "wait-picture kaishi.png 20\n"
        "wait-log recv code : 5000001 600\n"
        "expect-log send code : 6200601\n"
        "scan-code CARD-1\n"
        "drag 880 100 880 500.5 30\n");
    ASSERT_TRUE(p.ok) << p.error;
    // The script has 16 lines; the comment and the blank line yield no command, which leaves 14.
    ASSERT_EQ(p.commands.size(), 14u);
    const auto& c = p.commands;
    EXPECT_EQ(c[0].verb, Verb::Frames);
    EXPECT_EQ(c[0].count, 10);
    EXPECT_EQ(c[0].line, 3);
    // The last word is the frame limit and everything before it is the label, so labels may
    // contain spaces unquoted.
    EXPECT_EQ(c[1].text, "Start game");
    EXPECT_EQ(c[1].count, 300);
    // Quotes keep the outer spaces, which are otherwise trimmed.
    EXPECT_EQ(c[2].text, " padded ");
    EXPECT_EQ(c[3].text, "Start game");
    EXPECT_EQ(c[4].text, "ui/start.png");
    EXPECT_FLOAT_EQ(c[5].x, 480);
    EXPECT_FLOAT_EQ(c[5].y, 320.5f);
    EXPECT_EQ(c[6].text, "hello world");
    EXPECT_EQ(c[7].verb, Verb::Back);
    // The .png ending is dropped from the stored name.
    EXPECT_EQ(c[8].text, "login");
    // Just the final number is split off; the code 5000001 stays part of the text to look for.
    EXPECT_EQ(c[10].text, "recv code : 5000001");
    EXPECT_EQ(c[10].count, 600);
    EXPECT_EQ(c[12].verb, Verb::ScanCode);
    EXPECT_EQ(c[13].verb, Verb::Drag);
    EXPECT_FLOAT_EQ(c[13].x, 880);
    EXPECT_FLOAT_EQ(c[13].y, 100);
    EXPECT_FLOAT_EQ(c[13].x2, 880);
    EXPECT_FLOAT_EQ(c[13].y2, 500.5f);
    EXPECT_EQ(c[13].count, 30);
}

TEST(ScriptParseTest, ErrorsNameTheLine) {
    // The drag rows show that its frame count must be at least 1 and that exactly five numbers are
    // taken. Screenshot names with a slash or a leading dot are refused, so a script cannot write
    // outside the screenshot folder through the name.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"frames 1\njump 3\n", "line 2: unknown command \"jump\""},
        {"frames\n", "line 1: frames needs"},
        {"frames -3\n", "line 1: frames needs"},
        {"frames 99999999999\n", "line 1: frames needs"},
        {"wait-label Start\n", "line 1: wait-label needs"},
        {"wait-label Start x\n", "line 1: wait-label needs"},
        {"tap 1\n", "line 1: tap needs"},
        {"back now\n", "line 1: back takes"},
        {"drag 1 2 3 4\n", "line 1: drag needs"},
        {"drag 1 2 3 4 0\n", "line 1: drag needs"},
        {"drag 1 2 3 4 5 6\n", "line 1: drag needs"},
        {"drag 1 2 x 4 5\n", "line 1: drag needs"},
        {"tap-label\n", "line 1: tap-label needs"},
        {"type \"open\n", "line 1: type needs"},
        {"screenshot ../../etc/x\n", "line 1: screenshot name"},
        {"screenshot .hidden\n", "line 1: screenshot name"},
        {"screenshot a/b\n", "line 1: screenshot name"},
    };
    for (const Case& c : cases) {
        auto p = parseScript(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        // rfind with position 0 is a prefix test: the expected text must open the message, and the
        // rest is free.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
        // A failed parse hands out no commands at all, even when earlier lines were good, as
        // "frames 1" is in the first row.
        EXPECT_TRUE(p.commands.empty());
    }
}

// A fake game: labels appear at given frames; taps and keys are recorded.
struct FakeTarget : ScriptTarget {
    // Moves only through step, so its final value is exactly the number of frames the player asked
    // for.
    long frame = 0;
    std::map<std::string, long> labelAt;  // label -> first frame it is shown
    std::vector<std::string> done;
    void step(long n) override { frame += n; }
    // count comes first because operator[] would insert an unknown label with frame 0 and so make
    // it visible at once.
    bool hasLabel(const std::string& t) override { return labelAt.count(t) && frame >= labelAt[t]; }
    bool hasPicture(const std::string& n) override { return n == "pic.png"; }
    bool logContains(const std::string& t) override { return frame >= 5 && t == "connected"; }
    // The one action here that can fail; the text put in e must reappear in the player's error
    // after the line number and verb.
    bool tapLabel(const std::string& t, std::string& e) override {
        if (!hasLabel(t)) {
            e = "no label \"" + t + "\"";
            return false;
        }
        done.push_back("tap " + t);
        return true;
    }
    // push_back returns nothing, so the comma operator supplies the true that reports success.
    bool tapPicture(const std::string& n, std::string&) override { return done.push_back("pic " + n), true; }
    bool tapAt(float x, float y, std::string&) override {
        return done.push_back("at " + std::to_string(int(x)) + "," + std::to_string(int(y))), true;
    }
    bool type(const std::string& t, std::string&) override { return done.push_back("type " + t), true; }
    bool back(std::string&) override { return done.push_back("back"), true; }
    bool drag(float x1, float y1, float x2, float y2, long n, std::string&) override {
        char buf[96];
        std::snprintf(buf, sizeof buf, "drag %g %g %g %g %ld", x1, y1, x2, y2, n);
        return done.push_back(buf), true;
    }
    bool screenshot(const std::string& n, std::string&) override { return done.push_back("shot " + n), true; }
    bool setScanCode(const std::string& c, std::string&) override {
        return done.push_back("code " + c), true;
    }
};

TEST(ScriptPlayTest, WaitsStepFramesUntilTheConditionHolds) {
    FakeTarget t;
    t.labelAt["Start"] = 42;
    auto p = parseScript("wait-label Start 100\ntap-label Start\nwait-log connected 10\nframes 3\nback\n");
    ASSERT_TRUE(p.ok);
    auto run = playScript(p.commands, t);
    ASSERT_TRUE(run.ok) << run.error;
    // All five commands count, waits included. The log wait costs no frames: "connected" is there
    // from frame 5 and the script is already at 42, so the total is 42 + 0 + 3 = 45.
    EXPECT_EQ(run.executed, 5u);
    EXPECT_EQ(t.frame, 45);  // waited exactly until frame 42, then 3 more
    EXPECT_EQ(t.done, (std::vector<std::string>{"tap Start", "back"}));
}

TEST(ScriptPlayTest, StopsAtTheFirstFailureWithItsLine) {
    struct Case {
        const char* script;
        int line;
        // Frames spent before the failure. In the first row that is 2 + 30 = 32, as the wait uses
        // its whole limit; expect-log and a limit of 0 check once without stepping.
        long framesRun;
        const char* error;
    } cases[] = {
        {"frames 2\nwait-label Never 30\nback\n", 2, 32,
         "line 2: wait-label: no label \"Never\" within 30 frames"},
        {"tap-label Start\n", 1, 0, "line 1: tap-label: no label \"Start\""},
        {"expect-log connected\n", 1, 0, "line 1: expect-log: no log line contains \"connected\""},
        {"wait-label Start 0\n", 1, 0, "line 1: wait-label: no label"},
    };
    for (const Case& c : cases) {
        FakeTarget t;
        t.labelAt["Start"] = 42;
        auto p = parseScript(c.script);
        ASSERT_TRUE(p.ok) << p.error;
        auto run = playScript(p.commands, t);
        EXPECT_FALSE(run.ok) << c.script;
        EXPECT_EQ(run.failedLine, c.line) << c.script;
        EXPECT_EQ(t.frame, c.framesRun) << c.script;
        EXPECT_EQ(run.error.rfind(c.error, 0), 0u) << run.error;
        // Nothing was recorded, so neither the failing command nor the "back" after it reached the
        // target.
        EXPECT_TRUE(t.done.empty()) << c.script;
    }
}

}  // namespace
