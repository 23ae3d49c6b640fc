/*
 * Decides for each SDL event whether the game gets it. attach() installs a filter that passes
 * events to route(), and a false result there drops the event before the backend can poll it.
 * Presses are remembered in two sets by who received their start, so that the moves and the
 * release follow the same owner although the dialog opens or closes in between. syncTextInput()
 * runs apart from this, once a frame, and follows the dialog's open state.
 */
#include "host/desktop/LoginDialogInput.h"

#include <SDL.h>

#include "engine/scene/Director.h"
#include "host/desktop/LoginDialog.h"

namespace host::desktop {

namespace {
// The kind keeps the mouse press {0, 0} apart from a finger whose id is 0, {1, 0}.
constexpr std::int64_t kMouseKind = 0, kFingerKind = 1;

LoginDialogInput* gAttached = nullptr;

// Events from other threads (device hot-plugging) come here too: only input events, which SDL sends
// on the thread that polls, ever touch the dialog.
int filterEvent(void* router, SDL_Event* e) {
    return static_cast<LoginDialogInput*>(router)->route(*e) ? 1 : 0;
}

// Window units to design points, scaled to pixels on high-density screens as the backend does.
engine::Vec2 mousePoint(Uint32 windowId, int x, int y) {
    // A window of 960 x 640 with a 1920 x 1280 renderer gives a scale of 2, so a click at (100,
    // 50) is converted from (200, 100). Without a window or a renderer the scale stays 1.
    float sx = 1, sy = 1;
    if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_Renderer* r = SDL_GetRenderer(w);
        if (r && SDL_GetRendererOutputSize(r, &pw, &ph) == 0 && ww > 0 && wh > 0) {
            sx = static_cast<float>(pw) / static_cast<float>(ww);
            sy = static_cast<float>(ph) / static_cast<float>(wh);
        }
    }
    return engine::Director::getInstance()->convertFramePointToDesign(
        engine::Vec2(static_cast<float>(x) * sx, static_cast<float>(y) * sy));
}

// Fingers come as fractions of the window.
engine::Vec2 fingerPoint(float x, float y) {
    engine::Director* d = engine::Director::getInstance();
    const engine::Size frame = d->getFrameSize();
    return d->convertFramePointToDesign(engine::Vec2(x * frame.width, y * frame.height));
}

enum class Phase { Down, Move, Up };
}  // namespace

LoginDialogInput::LoginDialogInput(LoginDialog& dialog) : m_dialog(dialog) {}

LoginDialogInput::~LoginDialogInput() { detach(); }

void LoginDialogInput::attach() {
    if (m_attached) return;
    if (gAttached) gAttached->detach();
    SDL_SetEventFilter(&filterEvent, this);
    gAttached = this;
    m_attached = true;
}

void LoginDialogInput::detach() {
    if (!m_attached) return;
    SDL_EventFilter f = nullptr;
    void* data = nullptr;
    // Another filter may have been installed since attach(); it is left in place, and only this
    // router's own one is removed.
    if (SDL_GetEventFilter(&f, &data) == SDL_TRUE && f == &filterEvent && data == this)
        SDL_SetEventFilter(nullptr, nullptr);
    if (gAttached == this) gAttached = nullptr;
    m_attached = false;
}

void LoginDialogInput::syncTextInput() {
    // Text input that was already on is not marked as started here, and so it is not stopped when
    // the dialog closes.
    if (m_dialog.isOpen() && !m_startedTextInput && !SDL_IsTextInputActive()) {
        SDL_StartTextInput();
        m_startedTextInput = true;
    } else if (!m_dialog.isOpen() && m_startedTextInput) {
        SDL_StopTextInput();
        m_startedTextInput = false;
    }
}

bool LoginDialogInput::route(const SDL_Event& e) {
    // Taken before the dialog acts: an Enter that closes the dialog still returns false, so that
    // event does not reach the game as well.
    const bool open = m_dialog.isOpen();
    auto pointer = [&](Press key, Phase phase, const engine::Vec2& p) {
        switch (phase) {
            case Phase::Down:
                // A press whose release was lost (the window lost the mouse) starts over.
                m_game.erase(key);
                m_dialogs.erase(key);
                if (!open) {
                    m_game.insert(key);
                    return true;
                }
                m_dialogs.insert(key);
                m_dialog.pointerDown(p.x, p.y);
                return false;
            case Phase::Move:
                // A press the game already had is not shown to the dialog at all, not even as
                // hover.
                if (m_game.count(key)) return true;
                if (open) m_dialog.pointerMoved(p.x, p.y);  // a press on the dialog, or the hover
                // When Escape closes the dialog while a press on it is held, the moves stay hidden
                // from the game until the release.
                return !open && !m_dialogs.count(key);
            case Phase::Up:
                if (m_game.erase(key)) return true;
                if (m_dialogs.erase(key)) {
                    // If the dialog closed meanwhile, the release is swallowed without acting on
                    // anything.
                    if (open) m_dialog.pointerUp(p.x, p.y);
                    return false;
                }
                // No start was recorded for this release, so the open state alone decides.
                return !open;
        }
        return true;
    };

    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The backend makes touches of the left button alone; fingers come as finger events.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return !open;
            return pointer(Press{kMouseKind, 0}, e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up,
                           mousePoint(e.button.windowID, e.button.x, e.button.y));
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return !open;
            return pointer(Press{kMouseKind, 0}, Phase::Move,
                           mousePoint(e.motion.windowID, e.motion.x, e.motion.y));
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Phase phase = e.type == SDL_FINGERDOWN ? Phase::Down
                                : e.type == SDL_FINGERUP ? Phase::Up
                                                         : Phase::Move;
            return pointer(Press{kFingerKind, static_cast<std::int64_t>(e.tfinger.fingerId)}, phase,
                           fingerPoint(e.tfinger.x, e.tfinger.y));
        }
        case SDL_KEYDOWN:
            if (!open) return true;
            switch (e.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    m_dialog.submit();
                    break;
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    m_dialog.cancel();
                    break;
                case SDLK_BACKSPACE:
                    m_dialog.backspace();
                    break;
                default:
                    break;  // digits arrive as text
            }
            return false;
        case SDL_TEXTINPUT:
            if (open) m_dialog.typeText(e.text.text);
            return !open;
        case SDL_KEYUP:
        case SDL_TEXTEDITING:
        case SDL_MOUSEWHEEL:
            // Keys have no recorded owner as presses do; the open state at this moment decides.
            return !open;
        default:
            // Other events, such as those of the window or a quit request, pass even while the
            // dialog is open.
            return true;
    }
}

}  // namespace host::desktop
