/*
 * Holds the state of a modal login form and keeps the last id on disk. open() arms the form with a
 * callback, keys and pointer events change the field and the button states, and submit() and
 * cancel() both end in close(), which hands the callback the id or nothing. While the form is
 * closed, input calls do nothing. isAcceptedMemberId() is the one gate for ids: submitting,
 * loading and saving pass through it.
 */
#include "host/desktop/LoginDialog.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "host/desktop/KeyFile.h"

namespace host::desktop {

namespace {
// Panel and controls around the area's centre, in design points.
constexpr float kPanelHalfWidth = 230, kPanelHalfHeight = 150;
constexpr float kFieldHalfWidth = 190, kFieldBottom = -20, kFieldTop = 30;
// Offsets from the centre with y up, so bottom is the smaller number: in a 960 x 640 area Cancel
// covers x 290 to 470 and Log in x 490 to 670, both y 195 to 245.
constexpr float kButtonWidth = 180, kButtonGap = 20, kButtonBottom = -125, kButtonTop = -75;

constexpr std::size_t kFileBytesRead = 64;
}  // namespace

bool isAcceptedMemberId(const std::string& id) {
    if (id.empty() || id.size() > LoginDialog::kMaxDigits) return false;
    std::uint64_t value = 0;
    for (char c : id) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');  // 19 digits fit 64 unsigned bits
    }
    // Nineteen digits can still exceed the signed range: 9223372036854775807 passes,
    // 9223372036854775808 does not. Leading zeros are accepted.
    return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

LoginDialog::LoginDialog(float areaWidth, float areaHeight) {
    const float cx = areaWidth / 2, cy = areaHeight / 2;
    m_layout.area = {0, 0, areaWidth, areaHeight};
    m_layout.panel = {cx - kPanelHalfWidth, cy - kPanelHalfHeight, cx + kPanelHalfWidth,
                      cy + kPanelHalfHeight};
    m_layout.field = {cx - kFieldHalfWidth, cy + kFieldBottom, cx + kFieldHalfWidth, cy + kFieldTop};
    // The usual order of a desktop dialog: Cancel on the left, the action on the right.
    m_layout.cancel = {cx - kButtonGap / 2 - kButtonWidth, cy + kButtonBottom, cx - kButtonGap / 2,
                       cy + kButtonTop};
    m_layout.logIn = {cx + kButtonGap / 2, cy + kButtonBottom, cx + kButtonGap / 2 + kButtonWidth,
                      cy + kButtonTop};
}

bool LoginDialog::open(const std::string& account, Done done) {
    if (m_open) return false;
    m_open = true;
    m_done = std::move(done);
    m_account.clear();
    m_hovered = m_pressed = Button::None;
    // Goes through the same digit filter as typing, so "12a3" fills in 123. m_open must be set
    // already, or typeText() would ignore the call.
    typeText(account);
    return true;
}

void LoginDialog::typeText(const std::string& utf8) {
    if (!m_open) return;
    // Bytes of other characters are never ASCII digits, so a byte filter keeps exactly the digits.
    for (char c : utf8)
        if (c >= '0' && c <= '9' && m_account.size() < kMaxDigits) m_account += c;
}

void LoginDialog::backspace() {
    if (m_open && !m_account.empty()) m_account.pop_back();
}

void LoginDialog::submit() {
    // The id is copied into a temporary optional, so a callback that reopens the form and clears
    // m_account does not change the result it was given.
    if (m_open && canLogIn()) close(m_account);
}

void LoginDialog::cancel() {
    if (m_open) close(std::nullopt);
}

LoginDialog::Button LoginDialog::buttonAt(float x, float y) const {
    if (m_layout.logIn.contains(x, y)) return Button::LogIn;
    if (m_layout.cancel.contains(x, y)) return Button::Cancel;
    return Button::None;
}

void LoginDialog::pointerMoved(float x, float y) {
    if (m_open) m_hovered = buttonAt(x, y);
}

void LoginDialog::pointerDown(float x, float y) {
    if (!m_open) return;
    m_hovered = m_pressed = buttonAt(x, y);
}

void LoginDialog::pointerUp(float x, float y) {
    if (!m_open) return;
    const Button was = m_pressed;
    m_pressed = Button::None;
    m_hovered = buttonAt(x, y);
    // Pressing Log in and releasing over Cancel, or the reverse, does nothing, and neither does a
    // press that began outside both buttons.
    if (was == Button::None || was != m_hovered) return;
    if (was == Button::LogIn) submit();
    if (was == Button::Cancel) cancel();
}

void LoginDialog::close(const std::optional<std::string>& result) {
    m_open = false;
    m_hovered = m_pressed = Button::None;
    // Taken out first: the callback may open the dialog again.
    Done done = std::move(m_done);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    m_done = nullptr;
    if (done) done(result);
}

std::string lastAccountPath() {
    const std::string folder = userConfigFolder();
    return folder.empty() ? std::string() : folder + "/last-account";
}

std::optional<std::string> loadLastAccount(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(kFileBytesRead, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cut to the bytes really read: a file with 12345 and a newline gives 6, then 5 after the trim
    // below. From a longer file only the first 64 bytes count.
    text.resize(static_cast<std::size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (!isAcceptedMemberId(text)) return std::nullopt;
    return text;
}

bool saveLastAccount(const std::string& path, const std::string& account, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (path.empty() || path[0] != '/') return fail("no config folder for the last account");
    if (!isAcceptedMemberId(account)) return fail("not a member id");
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!folder.empty() && !makePrivateFolders(folder)) return fail("cannot create " + folder);
    // A temporary file renamed into place: a crash never leaves half an id behind.
    std::string tmp = path + ".XXXXXX";
    // mkstemp() writes the chosen name into tmp. The file lies in the target's own folder, so the
    // rename stays within one file system.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(std::string("cannot write ") + path + ": " + std::strerror(errno));
    const std::string text = account + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close() stands first so that the descriptor is released even after a failed write; its own
    // failure counts too.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return fail("cannot write " + path + ": " + why);
    }
    return true;
}

}  // namespace host::desktop
