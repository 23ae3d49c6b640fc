// The desktop host's channel login dialog, driven through the window's event routing with SDL events
// built by hand (no display): what it shows, what typing and clicking do, what the game is told, what
// the game does not get while it is open; and on the login screen of a headless client, drawn over
// the game (saved as PNG) and answered into the real login request.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EntryScreenTest.h"
#include "engine/backend/Backend.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Director.h"
#include "host/bridge/Endpoints.h"
#include "host/bridge/HostMethods.h"
#include "host/bridge/NativeCallbacks.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/LoginDialog.h"
#include "host/desktop/LoginDialogInput.h"
#include "host/desktop/Options.h"

#ifndef LOGIN_DIALOG_SCREENSHOT_DIR
// The build can define another folder for the PNG files; without it they land in the working
// directory of the test run.
#define LOGIN_DIALOG_SCREENSHOT_DIR "."
#endif

namespace fs = std::filesystem;
using namespace host;
using namespace host::desktop;

namespace {

// Doubles as the flip between the two y axes: design points grow upward from the bottom edge, SDL
// window points grow downward from the top.
constexpr float kFrameHeight = 640;

// SDL events as the window sends them, at design points (the frame is the 960 x 640 design area).
SDL_Event mouse(Uint32 type, float x, float y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the position has to go into the member that matches the type. With
    // the flip, design point (100, 560) becomes window point (100, 80).
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(kFrameHeight - y);
    } else {
        e.button.button = button;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(kFrameHeight - y);
    }
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL reports touches as fractions of the window, not as pixels, so both axes are divided by
    // the frame size. Design point (480, 160) becomes (0.5, 0.75).
    e.tfinger.x = x / 960;
    e.tfinger.y = (kFrameHeight - y) / kFrameHeight;
    return e;
}
SDL_Event key(SDL_Keycode k, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}
SDL_Event text(const char* utf8, Uint32 type = SDL_TEXTINPUT) {
    SDL_Event e{};
    e.type = type;
    // The event was zeroed, so copying one byte less than the buffer keeps the terminator. SDL's
    // buffer has 32 bytes, and the longest text used here is 30 digits. The same write serves
    // SDL_TEXTEDITING, whose text sits at the same place in the union.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}
SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

std::vector<SDL_Event> click(const DialogRect& r) {
    // There is no motion event before the press, so the dialog has to find the button from the
    // press and release positions alone.
    return {mouse(SDL_MOUSEBUTTONDOWN, r.midX(), r.midY()), mouse(SDL_MOUSEBUTTONUP, r.midX(), r.midY())};
}
std::vector<SDL_Event> tapWithFinger(const DialogRect& r) {
    // Both events carry the same finger id; with different ids the release would belong to another
    // touch and the tap would not be complete.
    return {finger(SDL_FINGERDOWN, 7, r.midX(), r.midY()), finger(SDL_FINGERUP, 7, r.midX(), r.midY())};
}
// The default account 10001 has five digits, so five of these empty the field.
std::vector<SDL_Event> backspaces(int n) { return std::vector<SDL_Event>(n, key(SDLK_BACKSPACE)); }

// Read from a dialog of its own, so the case tables can use the button positions before a host
// exists. It relies on the host's dialog having the same layout.
const LoginDialog::Layout kLayout = LoginDialog().layout();

// A desktop host asking for the account, its dialog's router, recording native handlers and a hand-drained
// "engine thread" queue.
class LoginDialogRouting : public ::testing::Test {
protected:
    // Fills in the configuration and hooks but builds no host. That is left to make() or the first
    // ask(), so a test can still change config or write the account file first.
    void SetUp() override {
        char tmpl[] = "/tmp/login-dialog-XXXXXX";
        // mkdtemp replaces the X characters in place, which is why the template is a writable
        // array and not a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        fs::create_directories(base / "writable");
        config.writableRoot = (base / "writable").string();
        config.loginDialog = true;
        // The folders of this path are not created here, so a login that saves the account has to
        // create them itself.
        config.lastAccountFile = (base / "config" / "cardgame" / "last-account").string();
        // Work for the engine thread is collected, not run. This lets a test tell the moment the
        // dialog is answered from the moment the game hears of it, which is when answers() runs
        // the queue.
        hooks.postToEngine = [this](std::function<void()> f) { posted.push_back(std::move(f)); };
        // The token contains the member id, so a line such as "login 777 token-for-777" shows that
        // the id told to the game and the id used for the token agree. tokensFor also shows when
        // no token was asked for.
        hooks.makeLoginToken = [this](const std::string& member) -> std::optional<std::string> {
            tokensFor.push_back(member);
            return "token-for-" + member;
        };
        hooks.log = [](const std::string&) {};
        NativeHandlers h;
        h.onLoginSuccess = [this](JniEnv*, jobject, const jstring& m, jint, jint, const jstring& t) {
            told.push_back("login " + m + " " + t);
        };
        h.onLoginError = [this](JniEnv*, jobject) { told.push_back("login error"); };
        setNativeHandlers(h);
        // The frame gets the size of the design area, so one window pixel is one design unit and
        // the hand-built positions hit what they aim at.
        engine::Director::getInstance()->setFrameSize(960, kFrameHeight);
    }
    void TearDown() override {
        // The router was built on the dialog inside the host, so it has to go before the host
        // does.
        input.reset();
        m_host.reset();
        // The handlers are registered outside the fixture and capture this; left in place they
        // would point to a destroyed test object.
        clearNativeHandlers();
        HostMethods::instance().clear();
        fs::remove_all(base);
    }

    // A fresh host and router, with nothing told yet.
    void make() {
        // The old router refers to the old host's dialog, so it is dropped before the host is
        // replaced.
        input.reset();
        m_host = std::make_unique<DesktopHost>(config, hooks);
        m_host->install();
        input = std::make_unique<LoginDialogInput>(m_host->loginDialog());
        // Drops whatever the previous host queued and whatever installing the new one posted, so
        // that answers() reports just what happens from here on.
        posted.clear();
        told.clear();
        tokensFor.clear();
    }
    // The game asks for the channel login.
    LoginDialog& ask() {
        // Builds a host only if the test has not done so. A second call in the same test therefore
        // reuses the host and shows what it remembers from the login before.
        if (!m_host) make();
        EXPECT_TRUE(callObjectVoid(kActivityClass, kActivityGetter, "showLoginDialog", "()V", {}));
        return dialog();
    }
    LoginDialog& dialog() { return m_host->loginDialog(); }
    // Routes the events; true when every one of them reached the game.
    bool send(const std::vector<SDL_Event>& events) {
        bool all = true;
        // route() stands on the left of && so that it runs for each event. The other way round,
        // the first held event would stop the rest from being routed.
        for (const SDL_Event& e : events) all = input->route(e) && all;
        return all;
    }
    // True when none of them reached the game.
    bool held(const std::vector<SDL_Event>& events) {
        // This is not the opposite of send(): for a mixed list, where some events reach the game
        // and some do not, both return false.
        bool none = true;
        for (const SDL_Event& e : events) none = !input->route(e) && none;
        return none;
    }
    // What the game was told once its queue ran.
    std::vector<std::string> answers() {
        std::vector<std::function<void()>> run;
        // The queue is swapped out before it runs, so a function that posts more work does not
        // change the vector being walked. Such work waits for the next call. The result is
        // everything told since make(), not just what this call added.
        run.swap(posted);
        for (auto& f : run) f();
        return told;
    }
    void writeLastAccount(const std::string& content) {
        // The fixture leaves this folder out, and an output stream does not create missing
        // folders.
        fs::create_directories(fs::path(config.lastAccountFile).parent_path());
        std::ofstream(config.lastAccountFile, std::ios::binary) << content;
    }

    fs::path base;
    DesktopConfig config;
    DesktopHooks hooks;
    std::unique_ptr<DesktopHost> m_host;
    // Declared after m_host, so it is destroyed first even without the resets in TearDown.
    std::unique_ptr<LoginDialogInput> input;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> told;
    std::vector<std::string> tokensFor;
};

TEST_F(LoginDialogRouting, OpensWithTheLastAccountUsedOnThisMachineAndTellsTheGameNothingYet) {
    // A file that does not hold one valid id falls back to 10001 as a whole; 12ab is not cut down
    // to 12. The largest id is that of a signed 64-bit number, 9223372036854775807.
    struct Case {
        const char* file;  // null: no file
        const char* shown;
    } cases[] = {
        {nullptr, "10001"},
        {"4242\n", "4242"},
        {"4242", "4242"},
        {"", "10001"},
        {"12ab\n", "10001"},
        {"99999999999999999999\n", "10001"},  // 20 digits
        {"9223372036854775808\n", "10001"},   // one past the largest id
        {"9223372036854775807\n", "9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        fs::remove(config.lastAccountFile);
        if (c.file) writeLastAccount(c.file);
        // The file is in place before the host is built, so the test does not depend on whether it
        // is read then or when the dialog opens.
        make();
        LoginDialog& d = ask();
        EXPECT_TRUE(d.isOpen());
        EXPECT_EQ(d.account(), c.shown);
        EXPECT_TRUE(answers().empty());
        EXPECT_TRUE(tokensFor.empty());
    }
}

TEST_F(LoginDialogRouting, TypingKeepsDigitsOnlyUpToNineteenAndBackspaceDeletes) {
    // Typing continues the offered account 10001, so the expected values start with it. At the
    // cap, 14 of the 30 typed digits fit after the first five. After one backspace there is room
    // for one digit, so the first 9 of "99" is kept and the second dropped.
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        const char* account;
    } cases[] = {
        {"digits", {text("2"), text("3")}, "1000123"},
        {"letters and signs dropped", {text("4a5-6 7+")}, "100014567"},
        {"a full-width digit is no digit", {text("\xef\xbc\x95")}, "10001"},
        {"backspace", backspaces(2), "100"},
        {"backspace past the start", backspaces(7), ""},
        {"a new id",
         [] {
             auto v = backspaces(5);
             v.push_back(text("8"));
             return v;
         }(),
         "8"},
        {"capped at 19", {text("123456789012345678901234567890")}, "1000112345678901234"},
        {"room again after a backspace",
         {text("123456789012345678901234567890"), key(SDLK_BACKSPACE), text("99")},
         "1000112345678901239"},
        {"other keys type nothing", {key(SDLK_a), key(SDLK_5), key(SDLK_TAB)}, "10001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        LoginDialog& d = ask();
        // Events that change nothing, such as a letter or a backspace in an empty field, must be
        // held too, or the game would react to them behind the dialog.
        EXPECT_TRUE(held(c.events));
        EXPECT_EQ(d.account(), c.account);
        EXPECT_LE(d.account().size(), LoginDialog::kMaxDigits);
        EXPECT_TRUE(d.isOpen());
        EXPECT_TRUE(answers().empty());
    }
}

TEST_F(LoginDialogRouting, LoggingInTellsTheGameTheTypedAccountAndRemembersIt) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
    } cases[] = {
        {"Enter", {key(SDLK_RETURN)}},
        {"keypad Enter", {key(SDLK_KP_ENTER)}},
        {"click on Log in", click(kLayout.logIn)},
        {"finger on Log in", tapWithFinger(kLayout.logIn)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case saved, so each way of logging in has to write the file
        // itself and the dialog starts from 10001 again, which the five backspaces rely on.
        fs::remove(config.lastAccountFile);
        make();
        LoginDialog& d = ask();
        EXPECT_TRUE(held(backspaces(5)));
        EXPECT_TRUE(held({text("777")}));
        EXPECT_TRUE(held(c.events));
        EXPECT_FALSE(d.isOpen());
        // Comparing the whole list also shows that the game was told once, not once for the press
        // and again for the release.
        EXPECT_EQ(answers(), std::vector<std::string>{"login 777 token-for-777"});
        EXPECT_EQ(tokensFor, std::vector<std::string>{"777"});
        EXPECT_EQ(loadLastAccount(config.lastAccountFile), std::optional<std::string>("777"));
        EXPECT_EQ(m_host->currentMemberId(), "777");

        // The next login offers it again, in this process and in the next one.
        EXPECT_EQ(ask().account(), "777");
        // A new host stands for a restart of the client; the account it offers comes from the file
        // saved above.
        make();
        EXPECT_EQ(ask().account(), "777");
    }
}

TEST_F(LoginDialogRouting, CancellingTellsTheGameTheLoginFailed) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
    } cases[] = {
        {"Escape", {key(SDLK_ESCAPE)}},
        {"the phone's back key", {key(SDLK_AC_BACK)}},
        {"click on Cancel", click(kLayout.cancel)},
        {"finger on Cancel", tapWithFinger(kLayout.cancel)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLastAccount("4242\n");
        make();
        LoginDialog& d = ask();
        // Turns the offered 4242 into 42425, so the checks below can tell whether a cancelled edit
        // leaks into the file or into the next dialog.
        EXPECT_TRUE(held({text("5")}));
        EXPECT_TRUE(held(c.events));
        EXPECT_FALSE(d.isOpen());
        EXPECT_EQ(answers(), std::vector<std::string>{"login error"});
        EXPECT_TRUE(tokensFor.empty());
        EXPECT_EQ(loadLastAccount(config.lastAccountFile), std::optional<std::string>("4242"));
        // Asked again, the person starts from the same account.
        EXPECT_EQ(ask().account(), "4242");
    }
}

TEST_F(LoginDialogRouting, LogInWaitsForAnIdTheGameAccepts) {
    // The two long ids have 19 digits and so pass the digit limit; they are refused for their
    // value. Nineteen nines would still fit an unsigned 64-bit number, so a check made with the
    // wrong type would let it through.
    struct Case {
        const char* name;
        std::vector<SDL_Event> typed;
    } refused[] = {
        {"empty", backspaces(5)},
        {"one past the largest id",
         [] {
             // The field has to be emptied first: after 10001 there is room for 14 digits, and the
             // id would be cut short.
             auto v = backspaces(5);
             v.push_back(text("9223372036854775808"));
             return v;
         }()},
        {"nineteen nines",
         [] {
             auto v = backspaces(5);
             v.push_back(text("9999999999999999999"));
             return v;
         }()},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        make();
        LoginDialog& d = ask();
        EXPECT_TRUE(held(c.typed));
        EXPECT_FALSE(d.canLogIn());
        // A refused Enter or click is still held, and leaves the dialog open with nothing queued
        // for the game.
        EXPECT_TRUE(held({key(SDLK_RETURN)}));
        EXPECT_TRUE(held(click(kLayout.logIn)));
        EXPECT_TRUE(d.isOpen());
        EXPECT_TRUE(answers().empty());
        EXPECT_TRUE(tokensFor.empty());
    }
    // The largest id itself is accepted, which fixes the limit exactly between ...807 and ...808.
    make();
    ask();
    held(backspaces(5));
    held({text("9223372036854775807"), key(SDLK_RETURN)});
    EXPECT_EQ(answers(), std::vector<std::string>{"login 9223372036854775807 token-for-9223372036854775807"});
}

TEST_F(LoginDialogRouting, AButtonHighlightsUnderThePointerAndActsOnlyWhenPressedAndReleasedOverIt) {
    using B = LoginDialog::Button;
    make();
    LoginDialog& d = ask();
    // The last point lies one unit inside a corner of the button, so the hit area is checked near
    // its edge and not just at its centre.
    struct Hover {
        float x, y;
        B button;
    } hovers[] = {
        {kLayout.logIn.midX(), kLayout.logIn.midY(), B::LogIn},
        {kLayout.cancel.midX(), kLayout.cancel.midY(), B::Cancel},
        {kLayout.field.midX(), kLayout.field.midY(), B::None},
        {20, 20, B::None},
        {kLayout.logIn.x0 + 1, kLayout.logIn.y1 - 1, B::LogIn},
    };
    for (const Hover& h : hovers) {
        EXPECT_TRUE(held({mouse(SDL_MOUSEMOTION, h.x, h.y)}));
        EXPECT_EQ(d.hovered(), h.button) << h.x << "," << h.y;
        EXPECT_EQ(d.pressed(), B::None);
    }

    const DialogRect outside{20, 20, 40, 40};
    // The cases share one dialog, so each must also leave no pressed button behind; otherwise the
    // next release could complete a press from the case before.
    struct Press {
        const char* name;
        DialogRect down, up;
    } noAction[] = {
        {"from Log in to Cancel", kLayout.logIn, kLayout.cancel},
        {"from Cancel to Log in", kLayout.cancel, kLayout.logIn},
        {"from outside to Log in", outside, kLayout.logIn},
        {"from Log in to outside", kLayout.logIn, outside},
        {"on the field", kLayout.field, kLayout.field},
    };
    for (const Press& p : noAction) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(held({mouse(SDL_MOUSEBUTTONDOWN, p.down.midX(), p.down.midY())}));
        EXPECT_TRUE(held({mouse(SDL_MOUSEMOTION, p.up.midX(), p.up.midY())}));
        EXPECT_TRUE(held({mouse(SDL_MOUSEBUTTONUP, p.up.midX(), p.up.midY())}));
        EXPECT_TRUE(d.isOpen());
        EXPECT_EQ(d.pressed(), B::None);
    }
    // Pressed and held: the button shows it while the pointer stays on it.
    EXPECT_TRUE(held({mouse(SDL_MOUSEBUTTONDOWN, kLayout.logIn.midX(), kLayout.logIn.midY())}));
    EXPECT_EQ(d.pressed(), B::LogIn);
    EXPECT_EQ(d.hovered(), B::LogIn);
    // Other buttons than the left one do nothing.
    EXPECT_TRUE(
        held({mouse(SDL_MOUSEBUTTONUP, kLayout.logIn.midX(), kLayout.logIn.midY(), SDL_BUTTON_RIGHT)}));
    EXPECT_TRUE(d.isOpen());
    EXPECT_TRUE(answers().empty());
    // The right button's release must not have ended the left button's press: this left release
    // still completes the click and logs in.
    EXPECT_TRUE(held({mouse(SDL_MOUSEBUTTONUP, kLayout.logIn.midX(), kLayout.logIn.midY())}));
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(answers(), std::vector<std::string>{"login 10001 token-for-10001"});
}

TEST_F(LoginDialogRouting, WhileOpenTheGameGetsNoInputAndOnceClosedItGetsAllAgain) {
    struct Case {
        const char* name;
        SDL_Event event;
    } cases[] = {
        {"mouse down", mouse(SDL_MOUSEBUTTONDOWN, 100, 100)},
        {"right button down", mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT)},
        {"mouse up", mouse(SDL_MOUSEBUTTONUP, 100, 100)},
        {"mouse motion", mouse(SDL_MOUSEMOTION, 100, 100)},
        {"wheel", plain(SDL_MOUSEWHEEL)},
        {"finger down", finger(SDL_FINGERDOWN, 3, 100, 100)},
        {"finger motion", finger(SDL_FINGERMOTION, 3, 100, 100)},
        {"finger up", finger(SDL_FINGERUP, 3, 100, 100)},
        {"key down", key(SDLK_a)},
        {"back key", key(SDLK_ESCAPE)},
        {"menu key", key(SDLK_F1)},
        {"key up", key(SDLK_a, SDL_KEYUP)},
        {"text", text("5")},
        {"text being composed", text("5", SDL_TEXTEDITING)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a fresh host that has not been asked, the dialog is closed and the event must pass.
        make();
        EXPECT_TRUE(send({c.event})) << "closed";
        // A new router is needed here. The one above has given a press to the game, and a press
        // the game started stays the game's even once a dialog opens.
        make();
        ask();
        EXPECT_TRUE(held({c.event})) << "open";
    }
    // The window's own events are never held.
    make();
    ask();
    SDL_Event resized = plain(SDL_WINDOWEVENT);
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // Sent while the dialog is still open: holding these would keep the client from quitting or
    // from following a resize.
    EXPECT_TRUE(send({plain(SDL_QUIT), resized}));
    // Closed again, the game gets everything.
    held({key(SDLK_ESCAPE)});
    EXPECT_TRUE(
        send({mouse(SDL_MOUSEBUTTONDOWN, 100, 100), mouse(SDL_MOUSEBUTTONUP, 100, 100), key(SDLK_ESCAPE),
              text("5"), finger(SDL_FINGERDOWN, 3, 100, 100), finger(SDL_FINGERUP, 3, 100, 100)}));
}

TEST_F(LoginDialogRouting, APressOrTouchBelongsToWhoGotItsStart) {
    const DialogRect& logIn = kLayout.logIn;
    make();
    // The game's press goes on over the dialog: the game sees it move and end; the dialog does not act.
    EXPECT_TRUE(
        send({mouse(SDL_MOUSEBUTTONDOWN, logIn.midX(), logIn.midY()), finger(SDL_FINGERDOWN, 4, 10, 10)}));
    LoginDialog& d = ask();
    EXPECT_TRUE(
        send({mouse(SDL_MOUSEMOTION, logIn.midX() + 2, logIn.midY()), finger(SDL_FINGERMOTION, 4, 12, 12)}));
    // The release falls on Log in and would count as a click if the dialog looked at the release
    // alone, without asking who got the press.
    EXPECT_TRUE(
        send({mouse(SDL_MOUSEBUTTONUP, logIn.midX(), logIn.midY()), finger(SDL_FINGERUP, 4, 12, 12)}));
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(d.pressed(), LoginDialog::Button::None);
    EXPECT_TRUE(answers().empty());
    // A touch that began on the dialog stays away from the game after the dialog closed.
    EXPECT_TRUE(held({finger(SDL_FINGERDOWN, 5, kLayout.field.midX(), kLayout.field.midY()),
                      mouse(SDL_MOUSEBUTTONDOWN, 10, 10)}));
    // Enter closes the dialog while the finger and the mouse button are still down, so their ends
    // arrive after it has gone.
    EXPECT_TRUE(held({key(SDLK_RETURN)}));
    EXPECT_FALSE(d.isOpen());
    EXPECT_TRUE(held({finger(SDL_FINGERMOTION, 5, 30, 30), finger(SDL_FINGERUP, 5, 30, 30),
                      mouse(SDL_MOUSEMOTION, 30, 30), mouse(SDL_MOUSEBUTTONUP, 30, 30)}));
    // New ones are the game's again.
    EXPECT_TRUE(send({finger(SDL_FINGERDOWN, 5, 30, 30), finger(SDL_FINGERUP, 5, 30, 30),
                      mouse(SDL_MOUSEBUTTONDOWN, 30, 30), mouse(SDL_MOUSEBUTTONUP, 30, 30)}));
    EXPECT_EQ(answers(), std::vector<std::string>{"login 10001 token-for-10001"});
}

TEST_F(LoginDialogRouting, AttachedAsTheWindowsFilterItKeepsHeldEventsOutOfTheQueue) {
    // Ends the test as skipped where SDL cannot start its event system; the matching shutdown is
    // at the end of the test.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << "no SDL events: " << SDL_GetError();
    make();
    // From here SDL passes pushed events through the router before they enter the queue, so the
    // test no longer calls route() itself.
    input->attach();
    LoginDialog& d = ask();
    // Empties the queue and reports just the kinds of events the test pushes, since SDL may queue
    // others of its own.
    auto queued = [] {
        std::vector<Uint32> types;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT)
                types.push_back(e.type);
        return types;
    };
    queued();
    SDL_Event down = mouse(SDL_MOUSEBUTTONDOWN, 100, 100), typed = text("3"), enter = key(SDLK_RETURN);
    SDL_PushEvent(&down);
    SDL_PushEvent(&typed);
    EXPECT_TRUE(queued().empty());
    // The typed digit reached the dialog although it never showed up in the queue; the mouse press
    // at (100, 100) hit no button and changed nothing.
    EXPECT_EQ(d.account(), "100013");
    SDL_PushEvent(&enter);
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(answers(), std::vector<std::string>{"login 100013 token-for-100013"});
    // The same event that was held a moment ago now passes, because the dialog has closed.
    SDL_PushEvent(&typed);
    EXPECT_EQ(queued(), std::vector<Uint32>{SDL_TEXTINPUT});

    // Detached (the client is closing), nothing is filtered any more.
    ask();
    input.reset();
    SDL_PushEvent(&typed);
    EXPECT_EQ(queued(), std::vector<Uint32>{SDL_TEXTINPUT});
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(LoginDialogRouting, WithAnAccountGivenTheLoginEntersItWithoutADialog) {
    struct Case {
        std::vector<std::string> args;
        bool asks;
    } cases[] = {
        {{}, true},
        {{"--login-fails"}, true},
        {{"--account", "77"}, false},
        {{"--account=77"}, false},
        {{"--headless"}, false},
        {{"--script", "play.script"}, false},
        {{"--replay", "quest.bin"}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        OptionsResult parsed = parseClientOptions(c.args);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.options.host.loginDialog, c.asks);
        // The path of the account file is set just when a dialog will ask, so the other runs are
        // not given one.
        EXPECT_EQ(parsed.options.host.lastAccountFile, c.asks ? lastAccountPath() : "");
    }

    OptionsResult parsed = parseClientOptions({"--account", "77"});
    config = parsed.options.host;
    // Taking over the parsed options replaced the whole fixture config, so the writable folder has
    // to be pointed back into the temporary one.
    config.writableRoot = (base / "writable").string();
    config.paymentNotice = NoticeEndpoint{};
    make();
    // The game makes the same call as before, but the host answers it with the given account and
    // opens nothing.
    EXPECT_FALSE(ask().isOpen());
    EXPECT_EQ(answers(), std::vector<std::string>{"login 77 token-for-77"});
    EXPECT_FALSE(fs::exists(base / "config"));
}

TEST(LastAccountFile, IsReplacedWholeInAPrivateFolderAndHoldsOnlyAcceptedIds) {
    char tmpl[] = "/tmp/last-account-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path base = tmpl;
    // Neither a nor b exists yet, so saving has to create both levels.
    const std::string path = (base / "a" / "b" / "last-account").string();
    std::string why;
    ASSERT_TRUE(saveLastAccount(path, "123456", &why)) << why;
    struct stat st {};
    ASSERT_EQ(::stat((base / "a" / "b").c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type; 0700 gives access to the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(loadLastAccount(path), std::optional<std::string>("123456"));
    // A shorter id follows a longer one on purpose: overwriting in place without cutting the file
    // would leave 723456.
    ASSERT_TRUE(saveLastAccount(path, "7"));
    EXPECT_EQ(loadLastAccount(path), std::optional<std::string>("7"));
    for (const char* refused : {"", "12a", "-5", "9223372036854775808"}) {
        EXPECT_FALSE(saveLastAccount(path, refused)) << refused;
        // A refused save must leave the earlier account readable, not an emptied or missing file.
        EXPECT_EQ(loadLastAccount(path), std::optional<std::string>("7")) << refused;
    }
    EXPECT_FALSE(saveLastAccount("relative/last-account", "7", &why));
    EXPECT_FALSE(loadLastAccount((base / "none").string()));
    // Nothing but the file itself is left behind.
    int entries = 0;
    // A temporary file left over from one of the saves would be counted here and make it more than
    // one.
    for (const auto& e : fs::directory_iterator(base / "a" / "b")) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
    fs::remove_all(base);
}

// The dialog on the real login screen of a headless client, fed by the router the window uses: events it
// lets through are delivered to the engine as the window backend would.
class LoginDialogScreen : public entrytest::EntryScreenTest {
protected:
    testsupport::ClientConfig clientConfig() override {
        char tmpl[] = "/tmp/login-dialog-screen-XXXXXX";
        // If no folder can be made, /tmp itself is used; TearDown checks for that value so that it
        // does not delete /tmp.
        m_folder = mkdtemp(tmpl) ? tmpl : "/tmp";
        testsupport::ClientConfig c;
        c.host.loginDialog = true;
        c.host.lastAccountFile = m_folder + "/last-account";
        return c;
    }
    void TearDown() override {
        // The router refers to the dialog of the client's host, so it goes before the base class
        // takes the client down.
        m_input.reset();
        EntryScreenTest::TearDown();
        if (m_folder != "/tmp") fs::remove_all(m_folder);
    }
    LoginDialog& dialog() { return client().host().loginDialog(); }
    void deliver(const std::vector<SDL_Event>& events) {
        // Made on first use, because the dialog is reached through the running client.
        if (!m_input) m_input = std::make_unique<LoginDialogInput>(dialog());
        engine::Director* d = engine::Director::getInstance();
        for (const SDL_Event& e : events) {
            // A held event stops here, as it would in the window. What passes is turned into
            // engine input: left or right presses alike become touch 0, and Escape becomes the
            // back key.
            if (!m_input->route(e)) continue;
            auto at = [&](int x, int y) { return d->convertFramePointToDesign(engine::Vec2(x, y)); };
            if (e.type == SDL_MOUSEBUTTONDOWN) d->injectTouchBegan(0, at(e.button.x, e.button.y));
            if (e.type == SDL_MOUSEBUTTONUP) d->injectTouchEnded(0, at(e.button.x, e.button.y));
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) d->injectBackKey();
        }
        // Runs one frame, so that pixels read afterwards show the effect of the events.
        client().step(1);
    }
    // Opens the dialog the way a person does: the start button.
    bool openByStart() {
        if (!reachLogin()) return false;
        engine::Node* start = CLoginView::getHinstance()->getStartButton();
        // Remembered so that a test can later click the same spot while the dialog lies over it.
        m_startAt = testsupport::centreOf(start);
        return client().tap(start) && client().stepUntil([&] { return dialog().isOpen(); }, 10);
    }
    std::vector<SDL_Event> clickAt(engine::Vec2 p) {
        return {mouse(SDL_MOUSEBUTTONDOWN, p.x, p.y), mouse(SDL_MOUSEBUTTONUP, p.x, p.y)};
    }
    // The colour of the last frame at a design point.
    std::array<int, 3> pixel(float x, float y) {
        engine::RawImage frame;
        // No real channel is negative, so a frame that cannot be read fails the colour comparisons
        // for equality.
        if (!client().app().backend()->readFrame(frame)) return {-1, -1, -1};
        const int px = static_cast<int>(x), py = static_cast<int>(kFrameHeight - y);
        // Four bytes per pixel, rows from the top, assuming a frame pixel per design unit. In a
        // frame 960 wide, design point (100, 560) is row 80 and starts at byte (80 * 960 + 100) *
        // 4 = 307600.
        const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(frame.width) + px) * 4;
        return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
    }
    bool shot(const std::string& name) {
        return client().screenshot(std::string(LOGIN_DIALOG_SCREENSHOT_DIR) + "/" + name + ".png");
    }

    std::string m_folder;
    std::unique_ptr<LoginDialogInput> m_input;
    engine::Vec2 m_startAt;
};

TEST_F(LoginDialogScreen, APersonTypesTheAccountOverTheLoginScreenAndTheGameLogsInWithIt) {
    ASSERT_TRUE(reachLogin());
    client().step(2);
    const DialogRect& panel = kLayout.panel;
    EXPECT_TRUE(shot("login-screen"));
    const std::array<int, 3> sky = pixel(100, 560);
    // A nearly black sample would make the dimming check below pass without a dialog, so the point
    // must be bright enough first.
    ASSERT_GT(sky[0] + sky[1] + sky[2], 100);
    client().tap(CLoginView::getHinstance()->getStartButton());
    ASSERT_TRUE(client().stepUntil([&] { return dialog().isOpen(); }, 10));
    EXPECT_FALSE(server().hasSent(kMsgC2PLoginVostrik));
    EXPECT_EQ(dialog().account(), "10001");
    client().step(1);
    EXPECT_TRUE(shot("login-dialog"));

    // Drawn over the game: the game dimmed around a light panel, the Log in button blue.
    const std::array<int, 3> dimmed = pixel(100, 560);
    // At most half the earlier brightness, with 2 to spare for rounding: a channel of 200 may now
    // be 102 at most.
    for (int c = 0; c < 3; ++c) EXPECT_LE(dimmed[c], sky[c] / 2 + 2) << "channel " << c;
    // An exact colour, so the panel has to be opaque: if the game showed through, the value would
    // shift.
    EXPECT_EQ(pixel(panel.x0 + 8, panel.midY()), (std::array<int, 3>{247, 247, 250}));
    // Sampled near the left edge of the button, away from the centre where its caption could cover
    // the point.
    const float buttonX = kLayout.logIn.x0 + 8, buttonY = kLayout.logIn.midY();
    const std::array<int, 3> logIn = pixel(buttonX, buttonY);
    EXPECT_GT(logIn[2], logIn[0] + 100) << "blue";

    // Under the mouse it lights up.
    deliver({mouse(SDL_MOUSEMOTION, kLayout.logIn.midX(), buttonY)});
    EXPECT_EQ(dialog().hovered(), LoginDialog::Button::LogIn);
    const std::array<int, 3> lit = pixel(buttonX, buttonY);
    EXPECT_GT(lit[0] + lit[1] + lit[2], logIn[0] + logIn[1] + logIn[2] + 40);
    EXPECT_TRUE(shot("login-dialog-hover"));

    deliver(backspaces(5));
    deliver({text("4321"), key(SDLK_RETURN)});
    EXPECT_FALSE(dialog().isOpen());
    // The request goes out some frames after the dialog closes, since the answer first has to pass
    // through the engine's queue and the game's own login steps.
    ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PLoginVostrik); }, 60));
    EXPECT_EQ(server().lastSent<net_protocol::C2PLoginVostrik>(kMsgC2PLoginVostrik).member_id(), 4321);
    EXPECT_EQ(loadLastAccount(m_folder + "/last-account"), std::optional<std::string>("4321"));
    // The same point no longer has the panel's colour, so the dialog is gone from the picture too,
    // not just marked as closed.
    EXPECT_NE(pixel(panel.x0 + 8, panel.midY()), (std::array<int, 3>{247, 247, 250}));
}

TEST_F(LoginDialogScreen, WhileOpenTheLoginScreenDoesNotAnswerAndCancelLeavesItAsItWas) {
    ASSERT_TRUE(openByStart());
    // Counted once the dialog is open, so that any connection made by the cancelled login would
    // show as a difference.
    const int connects = server().connectCount();
    // A click on the start button does not reach it.
    deliver(clickAt(m_startAt));
    // This line in the log would mean that the click went through to the start button and the game
    // asked for a second login.
    EXPECT_FALSE(client().logContains("host: login dialog already open"));
    EXPECT_TRUE(dialog().isOpen());

    // Escape cancels the dialog; the game hears of it only as the failed login.
    deliver({key(SDLK_ESCAPE)});
    EXPECT_FALSE(dialog().isOpen());
    // Gives the queued failure time to reach the game before the checks that nothing else changed.
    client().step(5);
    EXPECT_TRUE(client().logContains("host: channel login cancelled"));
    EXPECT_FALSE(server().hasSent(kMsgC2PLoginVostrik));
    EXPECT_EQ(server().connectCount(), connects);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), CLoginScene::m_this);
    EXPECT_TRUE(client().findAll<GUIMessageBox>().empty());
    EXPECT_FALSE(fs::exists(m_folder + "/last-account"));

    // Closed, the same click reaches the start button and asks again.
    deliver(clickAt(m_startAt));
    ASSERT_TRUE(client().stepUntil([&] { return dialog().isOpen(); }, 10));
    deliver(click(kLayout.logIn));
    ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2PLoginVostrik); }, 60));
    // Nothing was typed and the cancelled login saved nothing, so the request carries the default
    // account.
    EXPECT_EQ(server().lastSent<net_protocol::C2PLoginVostrik>(kMsgC2PLoginVostrik).member_id(), 10001);
}

}  // namespace
