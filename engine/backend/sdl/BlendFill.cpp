// The one-pass blended fill, in a source of its own: the frame benchmark counts it among the pixel work
// a frame's draw list asks for (it intercepts the call at link time), apart from the engine's overhead.
#include <SDL.h>

#include <cstdint>

#include "engine/backend/sdl/SdlRenderer.h"

namespace engine {

bool SdlRenderer::blendFill(SDL_Surface* surface, const SDL_Rect& rect, Color4B colour) {
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel != 4 || f->Rmask != 0x00FF0000 || f->Gmask != 0x0000FF00 || f->Bmask != 0x000000FF ||
        (f->Amask != 0 && f->Amask != 0xFF000000))
        return false;
    SDL_Rect r;
    const SDL_Rect all{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&rect, &all, &r)) return true;
    // SDL: colour premultiplied by alpha (c * a / 255), then every channel s -> s * (255 - a) / 255 + c,
    // alpha included; a surface without alpha gets 0 in its unused byte. Two channels per 32-bit lane
    // pair, x / 255 exactly as (x + 1 + (x >> 8)) >> 8 for x <= 255 * 255.
    const std::uint32_t a = colour.a, inva = 255 - a;
    const std::uint32_t pr = colour.r * a / 255, pg = colour.g * a / 255, pb = colour.b * a / 255;
    const std::uint32_t addRB = (pr << 16) | pb;  // lanes at bits 16 and 0
    const std::uint32_t addAG = (a << 16) | pg;   // alpha (bits 24..31) and green (8..15), shifted down
    const std::uint32_t keep = f->Amask ? 0xFFFFFFFFu : 0x00FFFFFFu;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     static_cast<std::size_t>(y) * surface->pitch) +
                    r.x;
        for (int x = 0; x < r.w; ++x) {
            const std::uint32_t p = row[x];
            std::uint32_t rb = (p & 0x00FF00FFu) * inva;
            std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * inva;
            rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            ag = ((ag + 0x00010001u + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            row[x] = ((rb + addRB) | ((ag + addAG) << 8)) & keep;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

}  // namespace engine
