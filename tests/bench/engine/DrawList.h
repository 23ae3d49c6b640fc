#pragma once
// A frame's draw list as the engine hands it to SDL: every SDL drawing call the renderer makes (and
// its one-pass blended fill), caught at link time while a capture is open, and issued again
// straight to SDL with nothing of the engine in between. The difference between a frame through
// the engine and its list issued directly is the engine's own cost.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace drawlist {

struct Op {
    enum class Kind : std::uint8_t {
        Geometry,
        FillRect,
        Clear,
        DrawColour,
        DrawBlend,
        TextureBlend,
        Clip,
        Target,
        ReadPixels,
        UpdateTexture,
        Copy,
        BlendFill,
    };
    Kind kind = Kind::Geometry;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;
    bool hasRect = false, hasRect2 = false;
    SDL_Rect rect{}, rect2{};
    int mode = 0;
    SDL_Color colour{};
    std::uint32_t format = 0;
    int pitch = 0;
    int vertices = 0, indexCount = 0, indexSize = 0;
    std::vector<float> xy, uv;
    std::vector<SDL_Color> colours;
    std::vector<std::uint8_t> bytes;  // indices, or the pixels of a texture update
};

// Starts catching the calls (into an empty list); stops and hands over what was caught.
void beginCapture();
std::vector<Op> endCapture();

// Issues the list straight to SDL. `sdlFill`: blended fills through SDL's own blended fill instead
// of the engine's one-pass loop.
void issue(const std::vector<Op>& ops, bool sdlFill);

// How many ops of a kind the list holds.
std::size_t count(const std::vector<Op>& ops, Op::Kind kind);

}  // namespace drawlist
