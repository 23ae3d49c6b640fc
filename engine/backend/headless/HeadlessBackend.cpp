// Headless: a software renderer drawing on a surface in memory. No SDL subsystem is started, so
// nothing stays behind that a leak checker would see.
#include <SDL.h>

#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(const BackendOptions& o) : Backend(o) {}
    ~HeadlessBackend() override {
        uninstall();
        m_renderer.reset();
        if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
        if (m_surface) SDL_FreeSurface(m_surface);
    }
    bool open() {
        // ARGB8888: the format SDL's software blending loops are fastest on. Screenshots and frame
        // reads convert to RGBA.
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, m_options.width, m_options.height, 32,
                                                   SDL_PIXELFORMAT_ARGB8888);
        if (!m_surface) {
            log("headless: cannot create a %dx%d surface: %s", m_options.width, m_options.height,
                SDL_GetError());
            return false;
        }
        m_sdlRenderer = SDL_CreateSoftwareRenderer(m_surface);
        if (!m_sdlRenderer) {
            log("headless: cannot create the software renderer: %s", SDL_GetError());
            return false;
        }
        m_renderer = std::make_unique<SdlRenderer>(m_sdlRenderer, false);
        SDL_Surface* surface = m_surface;
        m_renderer->setOutputSurface([surface] { return surface; });
        return true;
    }

private:
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend(const BackendOptions& options) {
    auto b = std::make_unique<HeadlessBackend>(options);
    if (!b->open()) return nullptr;
    return b;
}

}  // namespace engine
