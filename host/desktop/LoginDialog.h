#pragma once
// The channel login dialog of the desktop stand-in: a member id field, "Log in" and "Cancel", as a
// person at a window sees it. Only the state and the layout live here (design points, y up, centred on
// the design area); the overlay draws it and the window's event routing feeds it. Engine thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace host::desktop {

// A member id the game accepts: 1 to 19 decimal digits whose value fits a signed 64-bit number.
bool isAcceptedMemberId(const std::string& id);

struct DialogRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    float midX() const { return (x0 + x1) / 2; }
    float midY() const { return (y0 + y1) / 2; }
};

class LoginDialog {
public:
    static constexpr std::size_t kMaxDigits = 19;
    enum class Button { None, LogIn, Cancel };
    struct Layout {
        DialogRect area;  // the whole design area (dimmed behind the panel)
        DialogRect panel;
        DialogRect field;
        DialogRect logIn;
        DialogRect cancel;
    };
    // The account to log in with, or std::nullopt when the person cancelled.
    using Done = std::function<void(const std::optional<std::string>& account)>;

    explicit LoginDialog(float areaWidth = 960, float areaHeight = 640);

    // Opens with the digits of `account` in the field. False (nothing changes) when already open.
    bool open(const std::string& account, Done done);
    bool isOpen() const { return m_open; }
    const std::string& account() const { return m_account; }
    bool canLogIn() const { return isAcceptedMemberId(m_account); }

    // Keys: only digits are kept, up to kMaxDigits.
    void typeText(const std::string& utf8);
    void backspace();
    void submit();  // Enter and the "Log in" button; does nothing while the id is not accepted
    void cancel();  // Escape and the "Cancel" button

    // The pointer in design points. A button acts when pressed and released over it.
    void pointerMoved(float x, float y);
    void pointerDown(float x, float y);
    void pointerUp(float x, float y);
    Button hovered() const { return m_hovered; }
    Button pressed() const { return m_pressed; }

    const Layout& layout() const { return m_layout; }

private:
    Button buttonAt(float x, float y) const;
    void close(const std::optional<std::string>& result);

    Layout m_layout;
    bool m_open = false;
    std::string m_account;
    Done m_done;
    Button m_hovered = Button::None;
    Button m_pressed = Button::None;
};

// ${XDG_CONFIG_HOME:-$HOME/.config}/cardgame/last-account (empty without a home folder).
std::string lastAccountPath();
// The account kept at `path`; std::nullopt when there is none or it is not an accepted id.
std::optional<std::string> loadLastAccount(const std::string& path);
// Keeps `account` at `path`: the folder is made (0700) when missing, the file is replaced whole.
bool saveLastAccount(const std::string& path, const std::string& account, std::string* error = nullptr);

}  // namespace host::desktop
