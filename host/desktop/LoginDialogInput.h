#pragma once
// Routes the window's input events between the host's login dialog and the game. The window backend
// turns the SDL events it polls into engine input; this router sees each event first (as an SDL event
// filter, attached while the client runs in a window) and keeps from the game what belongs to the
// dialog: while it is open, every key, text, wheel, mouse and finger event, except the rest of a
// press or a touch the game already had when the dialog opened (the game sees it end). Presses that
// began on the dialog stay the dialog's until released, even when it closed in between.

#include <cstdint>
#include <set>
#include <utility>

union SDL_Event;

namespace host::desktop {

class LoginDialog;

class LoginDialogInput {
public:
    explicit LoginDialogInput(LoginDialog& dialog);
    ~LoginDialogInput();  // detaches
    LoginDialogInput(const LoginDialogInput&) = delete;
    LoginDialogInput& operator=(const LoginDialogInput&) = delete;

    // True when the game gets `e`; the dialog has its part of it either way.
    bool route(const SDL_Event& e);

    // Installs route() as the SDL event filter (one router at a time), or removes it.
    void attach();
    void detach();

    // Text input is on while the dialog is open (so typed digits arrive as text in any keyboard layout);
    // when the dialog started it, it stops it again on closing. Called once a frame, before the events
    // are polled, never from inside the filter.
    void syncTextInput();

private:
    LoginDialog& m_dialog;
    bool m_attached = false;
    bool m_startedTextInput = false;
    // Presses and touches in progress (kind: mouse or finger; the finger's id), by who got their start.
    using Press = std::pair<std::int64_t, std::int64_t>;
    std::set<Press> m_game, m_dialogs;
};

}  // namespace host::desktop
