// The window: SDL video with an accelerated renderer (SDL's software renderer when there is none, or
// when the only OpenGL is itself a software rasteriser, which costs more than SDL's own loops), the
// design area shown whole and letterboxed, mouse and touch turned into engine touches, Escape into
// the back key, text input into the input method. A hidden or minimised window draws nothing.
#include <SDL.h>

#include <cstring>

#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/base/Log.h"
#include "engine/base/MessageBox.h"
#include "engine/input/IMEDispatcher.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

// Fingers get ids from 1 upwards, so the mouse can't share an id with a finger.
constexpr int kMouseTouchId = 0;

// The OpenGL implementation behind an SDL renderer, when it is one ("" otherwise). Its context is
// current right after the renderer was made.
std::string glRendererName(SDL_Renderer* r) {
    // Comparing six characters accepts "opengl" as well as "opengles" and "opengles2"; with a
    // renderer such as "direct3d" or "software" the GL query is skipped.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return "";
    using GetString = const unsigned char* (*)(unsigned);
    // Asked for at run time through SDL, so the program needs no link against an OpenGL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return "";
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : "";
}

// The match is case-sensitive and may fall anywhere in the name, since drivers append versions and
// CPU details. An empty name, as a renderer that isn't OpenGL gives, matches nothing, so that
// renderer is kept.
bool isSoftwareGl(const std::string& name) {
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

// open() makes the window and both renderers and must succeed before anything else is called.
// afterInstall() then gives the Director its frame size and has it call pollEvents(), which turns
// SDL events into touches, keys and text. The scale factors from updateFrameSize() are what those
// conversions use, so each size change refreshes them.
class WindowBackend : public Backend {
public:
    explicit WindowBackend(const BackendOptions& o) : Backend(o) {}

    // Also runs after an open() that stopped halfway, hence the null checks. The order matters:
    // the message box hook holds the raw window pointer and goes first, SdlRenderer frees its
    // textures while the SDL renderer they belong to still exists, and the window goes after the
    // renderer drawing on it.
    ~WindowBackend() override {
        Director::getInstance()->getIMEDispatcher()->setKeyboardHook(nullptr);
        setMessageBoxHook(nullptr);
        uninstall();
        m_renderer.reset();
        if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // SDL shuts down completely only when no subsystem is still in use elsewhere in the
        // process.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    // On failure this returns false and leaves what it already made to the destructor.
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            log("window: cannot start video: %s", SDL_GetError());
            return false;
        }
        // Both hints come before the calls they influence: batching is read when a renderer is
        // created.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // Stops SDL from sending mouse events for touches; otherwise one finger would arrive both
        // as a finger and as the mouse.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        const int x = m_options.placed ? m_options.x : SDL_WINDOWPOS_CENTERED;
        const int y = m_options.placed ? m_options.y : SDL_WINDOWPOS_CENTERED;
        m_window = SDL_CreateWindow(m_options.title.c_str(), x, y, m_options.width, m_options.height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            log("window: cannot open a window: %s", SDL_GetError());
            return false;
        }
        Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (m_options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        m_sdlRenderer = SDL_CreateRenderer(m_window, -1, flags);
        const std::string gl = m_sdlRenderer ? glRendererName(m_sdlRenderer) : "";
        // A driver chosen through SDL's hint (or its environment variable) is respected, even when
        // it is a software OpenGL.
        if (m_sdlRenderer && isSoftwareGl(gl) && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
            log("window: the OpenGL here is a software one (%s): drawing with SDL's software renderer",
                gl.c_str());
            // SDL allows one renderer per window, so the first must go before the second is
            // created.
            SDL_DestroyRenderer(m_sdlRenderer);
            m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        }
        // Reached with null both when the accelerated renderer failed and when the software
        // replacement above did.
        if (!m_sdlRenderer) {
            log("window: no accelerated renderer (%s), drawing in software", SDL_GetError());
            m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!m_sdlRenderer) {
            log("window: cannot create a renderer: %s", SDL_GetError());
            return false;
        }
        m_renderer = std::make_unique<SdlRenderer>(m_sdlRenderer, true);
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(m_sdlRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
            // SDL's software renderer draws on the window's surface.
            SDL_Window* w = m_window;
            // The surface is fetched at each use and not stored, because SDL invalidates it when
            // the window is resized.
            m_renderer->setOutputSurface([w] { return SDL_GetWindowSurface(w); });
        }
        // SDL can start with text input already on; it stays off until the input method asks for
        // the keyboard. pollEvents() relies on this state to decide whether Backspace and Return
        // are text.
        SDL_StopTextInput();
        Director::getInstance()->getIMEDispatcher()->setKeyboardHook([](bool show) {
            if (show)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        });
        SDL_Window* w = m_window;
        setMessageBoxHook([w](const std::string& text, const std::string& title) {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), w);
        });
        return true;
    }

    // Position and size are in window units, the ones SDL_CreateWindow takes, not in pixels.
    // Without a window the arguments are left untouched.
    bool windowPlace(int& x, int& y, int& width, int& height) const override {
        if (!m_window) return false;
        SDL_GetWindowPosition(m_window, &x, &y);
        SDL_GetWindowSize(m_window, &width, &height);
        return true;
    }

    // The frame size is set before polling is hooked up, so the first events are already converted
    // with real scale factors.
    void afterInstall() override {
        updateFrameSize();
        Director::getInstance()->setEventPollHook([this]() { return pollEvents(); });
    }

    // Empties the whole queue on each call. A quit request doesn't cut the loop short: events
    // queued behind it are still delivered, and the result is false from then on.
    bool pollEvents() override {
        Director* d = Director::getInstance();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    m_open = false;
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            updateFrameSize();
                            // A frame with the same content would otherwise count as unchanged and
                            // not be presented at the new size.
                            m_renderer->invalidate();
                            break;
                        case SDL_WINDOWEVENT_HIDDEN:
                        case SDL_WINDOWEVENT_MINIMIZED:
                            m_renderer->setOutputShown(false);
                            break;
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                            m_renderer->setOutputShown(true);
                            break;
                        case SDL_WINDOWEVENT_EXPOSED:
                            // The system lost what was on the window: show the frame again.
                            m_renderer->setOutputShown(true);
                            m_renderer->invalidate();
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                    m_mouseDown = true;
                    d->injectTouchBegan(kMouseTouchId, toDesign(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    // Motion counts only while the left button is held, so hovering never produces
                    // a touch move without a began.
                    if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
                    d->injectTouchMoved(kMouseTouchId, toDesign(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    // A release whose press wasn't seen here is dropped, which keeps began and
                    // ended paired.
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                        !m_mouseDown)
                        break;
                    m_mouseDown = false;
                    d->injectTouchEnded(kMouseTouchId, toDesign(e.button.x, e.button.y));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // Finger ids are 64-bit; fold them into small positive ids distinct from the mouse.
                    const int id = 1 + static_cast<int>(static_cast<Uint64>(e.tfinger.fingerId) % 1000000);
                    // SDL gives finger positions as fractions of the window, so they are
                    // multiplied by the pixel size directly: 0.5 on an output 1920 wide is 960.
                    // The mouse's unit scale doesn't apply.
                    const Vec2 p =
                        d->convertFramePointToDesign(Vec2(e.tfinger.x * m_pixelW, e.tfinger.y * m_pixelH));
                    if (e.type == SDL_FINGERDOWN) d->injectTouchBegan(id, p);
                    if (e.type == SDL_FINGERMOTION) d->injectTouchMoved(id, p);
                    if (e.type == SDL_FINGERUP) d->injectTouchEnded(id, p);
                    break;
                }
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                        d->injectBackKey();
                    if (e.key.keysym.sym == SDLK_MENU || e.key.keysym.sym == SDLK_F1) d->injectMenuKey();
                    // SDL's text events carry no Backspace or Return, so these are taken from key
                    // presses, and only while text is being entered. Key repeats aren't filtered,
                    // so holding Backspace keeps deleting.
                    if (SDL_IsTextInputActive()) {
                        if (e.key.keysym.sym == SDLK_BACKSPACE) d->injectDeleteBackward();
                        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                            d->injectText("\n");
                    }
                    break;
                case SDL_TEXTINPUT:
                    d->injectText(e.text.text);
                    break;
                default:
                    break;
            }
        }
        return m_open;
    }

private:
    // Reads both sizes, since on high-density screens they differ: a window 800 units wide with a
    // 1600 pixel output gives a factor of 2, and a click at x = 100 lands on pixel 200. A zero
    // window size falls back to 1 to avoid dividing by zero.
    void updateFrameSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(m_window, &ww, &wh);
        m_pixelW = static_cast<float>(w);
        m_pixelH = static_cast<float>(h);
        // Mouse events come in window units; scale them to pixels on high-density screens.
        m_unitToPixelX = ww > 0 ? static_cast<float>(w) / ww : 1.f;
        m_unitToPixelY = wh > 0 ? static_cast<float>(h) / wh : 1.f;
        // With an empty output the Director keeps its previous frame size.
        if (w > 0 && h > 0)
            Director::getInstance()->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    }
    // Window units become pixels first, because the Director's conversion expects points in the
    // frame size it was given, which is in pixels.
    Vec2 toDesign(int x, int y) const {
        return Director::getInstance()->convertFramePointToDesign(
            Vec2(x * m_unitToPixelX, y * m_unitToPixelY));
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    bool m_open = true;
    bool m_mouseDown = false;
    float m_pixelW = 0, m_pixelH = 0;
    float m_unitToPixelX = 1, m_unitToPixelY = 1;
};

}  // namespace

// Returns null when the window or its renderer can't be made; what was opened until then is
// released as the backend is destroyed.
std::unique_ptr<Backend> createWindowBackend(const BackendOptions& options) {
    auto b = std::make_unique<WindowBackend>(options);
    if (!b->open()) return nullptr;
    return b;
}

}  // namespace engine
