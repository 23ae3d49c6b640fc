// The engine library is linked with --wrap for each call below: the engine's calls come here and go
// on to SDL (__real_...); calls made inside SDL are not caught.
#include "DrawList.h"

#include <algorithm>
#include <cstring>

#include "engine/backend/sdl/SdlRenderer.h"

using drawlist::Op;

namespace {
// Checked by the wrappers before they record anything; with it off they only forward the call.
// Neither this flag nor g_ops is guarded by a lock, so capturing and drawing belong on the same
// thread.
bool g_capturing = false;
std::vector<Op> g_ops;

// Appends an op and returns it for the caller to fill in. The reference holds only until the next
// add, which may move the vector's storage. Calls that receive no renderer pass null for r.
Op& add(Op::Kind kind, SDL_Renderer* r) {
    g_ops.emplace_back();
    g_ops.back().kind = kind;
    g_ops.back().renderer = r;
    return g_ops.back();
}

// Copies the rectangle, because the caller's may be gone by the time the list is issued. A null
// pointer is kept as has = false, so that issue can pass null again, which SDL treats differently
// from an empty rectangle.
void setRect(bool& has, SDL_Rect& out, const SDL_Rect* in) {
    has = in != nullptr;
    if (in) out = *in;
}
}  // namespace

// The linker's --wrap works on symbol names, so a C++ function has to be given by its mangled
// name, here engine::SdlRenderer::blendFill(SDL_Surface*, const SDL_Rect&, engine::Color4B). A
// change to its name, scope or parameters changes the symbol, and both macros must follow. The
// return type is not part of the name, so it has to be matched by hand.
#define REAL_BLEND_FILL __real__ZN6engine11SdlRenderer9blendFillEP11SDL_SurfaceRK8SDL_RectNS_7Color4BE
#define WRAP_BLEND_FILL __wrap__ZN6engine11SdlRenderer9blendFillEP11SDL_SurfaceRK8SDL_RectNS_7Color4BE

extern "C" {
// The linker binds the __real_ names to the wrapped functions themselves. They need C linkage to
// keep these exact names, and nothing checks the signatures against the originals, so they must be
// kept equal by hand.
int __real_SDL_RenderGeometryRaw(SDL_Renderer*, SDL_Texture*, const float*, int, const SDL_Color*, int,
                                 const float*, int, int, const void*, int, int);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode);
int __real_SDL_SetTextureBlendMode(SDL_Texture*, SDL_BlendMode);
int __real_SDL_RenderSetClipRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
int __real_SDL_RenderReadPixels(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int);
int __real_SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int);
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
bool REAL_BLEND_FILL(SDL_Surface*, const SDL_Rect&, engine::Color4B);

// Copies the geometry out of the caller's arrays, since those may be reused before the list is
// issued. Positions, colours and texture coordinates have their own strides in bytes, so they are
// stepped through as char pointers: with a stride of 20, vertex 3 starts at byte 60. The copies
// are packed tightly, and issue passes matching strides.
int __wrap_SDL_RenderGeometryRaw(SDL_Renderer* r, SDL_Texture* t, const float* xy, int xyStride,
                                 const SDL_Color* colour, int colourStride, const float* uv, int uvStride,
                                 int vertices, const void* indices, int indexCount, int indexSize) {
    if (g_capturing) {
        Op& op = add(Op::Kind::Geometry, r);
        op.texture = t;
        op.vertices = vertices;
        op.indexCount = indexCount;
        op.indexSize = indexSize;
        for (int i = 0; i < vertices; ++i) {
            const auto* p = reinterpret_cast<const float*>(reinterpret_cast<const char*>(xy) + i * xyStride);
            op.xy.push_back(p[0]);
            op.xy.push_back(p[1]);
            op.colours.push_back(*reinterpret_cast<const SDL_Color*>(reinterpret_cast<const char*>(colour) +
                                                                     i * colourStride));
            // Untextured geometry may come without coordinates; op.uv then stays empty, which
            // issue turns back into a null pointer.
            if (uv) {
                const auto* q =
                    reinterpret_cast<const float*>(reinterpret_cast<const char*>(uv) + i * uvStride);
                op.uv.push_back(q[0]);
                op.uv.push_back(q[1]);
            }
        }
        const auto* b = static_cast<const std::uint8_t*>(indices);
        // Indices are kept as raw bytes, so any index size works: 6 indices of 2 bytes make 12
        // bytes.
        if (b) op.bytes.assign(b, b + static_cast<std::size_t>(indexCount) * indexSize);
    }
    return __real_SDL_RenderGeometryRaw(r, t, xy, xyStride, colour, colourStride, uv, uvStride, vertices,
                                        indices, indexCount, indexSize);
}

int __wrap_SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* rect) {
    if (g_capturing) {
        Op& op = add(Op::Kind::FillRect, r);
        setRect(op.hasRect, op.rect, rect);
    }
    return __real_SDL_RenderFillRect(r, rect);
}

int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    if (g_capturing) add(Op::Kind::Clear, r);
    return __real_SDL_RenderClear(r);
}

int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha) {
    if (g_capturing) add(Op::Kind::DrawColour, r).colour = SDL_Color{red, green, blue, alpha};
    return __real_SDL_SetRenderDrawColor(r, red, green, blue, alpha);
}

int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode mode) {
    if (g_capturing) add(Op::Kind::DrawBlend, r).mode = mode;
    return __real_SDL_SetRenderDrawBlendMode(r, mode);
}

int __wrap_SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode mode) {
    if (g_capturing) {
        // SDL passes no renderer to this call, so the op carries null and issue works from the
        // texture alone.
        Op& op = add(Op::Kind::TextureBlend, nullptr);
        op.texture = t;
        op.mode = mode;
    }
    return __real_SDL_SetTextureBlendMode(t, mode);
}

int __wrap_SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
    if (g_capturing) {
        Op& op = add(Op::Kind::Clip, r);
        setRect(op.hasRect, op.rect, rect);
    }
    return __real_SDL_RenderSetClipRect(r, rect);
}

int __wrap_SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
    // A null texture means the renderer's default target; it is stored as it is and issued the
    // same way.
    if (g_capturing) add(Op::Kind::Target, r).texture = t;
    return __real_SDL_SetRenderTarget(r, t);
}

int __wrap_SDL_RenderReadPixels(SDL_Renderer* r, const SDL_Rect* rect, Uint32 format, void* pixels,
                                int pitch) {
    if (g_capturing) {
        // Only the shape of the request is recorded, not the destination pointer: issue reads into
        // a buffer of its own, so the cost of the read stays in the replay without touching the
        // caller's memory.
        Op& op = add(Op::Kind::ReadPixels, r);
        setRect(op.hasRect, op.rect, rect);
        op.format = format;
        op.pitch = pitch;
    }
    return __real_SDL_RenderReadPixels(r, rect, format, pixels, pitch);
}

int __wrap_SDL_UpdateTexture(SDL_Texture* t, const SDL_Rect* rect, const void* pixels, int pitch) {
    const int result = __real_SDL_UpdateTexture(t, rect, pixels, pitch);
    // Updates of a whole texture, with a null rectangle, are forwarded but not recorded, as the
    // number of rows cannot be told from the arguments. A replay therefore counts on such textures
    // already holding their pictures.
    if (g_capturing && rect) {
        Op& op = add(Op::Kind::UpdateTexture, nullptr);
        op.texture = t;
        setRect(op.hasRect, op.rect, rect);
        op.pitch = pitch;
        const auto* b = static_cast<const std::uint8_t*>(pixels);
        // Copies pitch bytes for every row, the last included, so the source must hold that much:
        // a pitch of 256 and a height of 10 take 2560 bytes. The same pitch then fits the copy on
        // replay.
        op.bytes.assign(b, b + static_cast<std::size_t>(pitch) * rect->h);
    }
    return result;
}

int __wrap_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst) {
    if (g_capturing) {
        Op& op = add(Op::Kind::Copy, r);
        op.texture = t;
        // The first rectangle is the source and the second the destination; issue relies on this
        // order, and either may be null.
        setRect(op.hasRect, op.rect, src);
        setRect(op.hasRect2, op.rect2, dst);
    }
    return __real_SDL_RenderCopy(r, t, src, dst);
}

bool WRAP_BLEND_FILL(SDL_Surface* s, const SDL_Rect& rect, engine::Color4B c) {
    if (g_capturing) {
        // This fill writes to a surface and has no renderer, so issue has to take one from the
        // other ops when SDL is to do the filling.
        Op& op = add(Op::Kind::BlendFill, nullptr);
        op.surface = s;
        op.hasRect = true;
        op.rect = rect;
        op.colour = SDL_Color{c.r, c.g, c.b, c.a};
    }
    return REAL_BLEND_FILL(s, rect, c);
}
}

namespace drawlist {

// Clearing first also puts g_ops back into a known state after endCapture has moved its contents
// away.
void beginCapture() {
    g_ops.clear();
    g_capturing = true;
}

std::vector<Op> endCapture() {
    g_capturing = false;
    // g_ops is a global, so without std::move the return would copy the whole list with its vertex
    // and pixel data.
    return std::move(g_ops);
}

std::size_t count(const std::vector<Op>& ops, Op::Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(ops.begin(), ops.end(), [kind](const Op& o) { return o.kind == kind; }));
}

// Calls the __real_ functions directly, so a replay is not recorded even while a capture is open.
// The ops hold plain pointers to renderers, textures and surfaces and own none of them, so these
// must still exist when the list is issued.
void issue(const std::vector<Op>& ops, bool sdlFill) {
    // Static so that its memory is reused from one replay to the next; otherwise a timed replay
    // would include the allocation.
    static std::vector<std::uint8_t> scratch;
    SDL_Renderer* renderer = nullptr;  // the one the fills went to, for SDL's own blended fill
    // Looks through the whole list beforehand, because a blended fill may come before the first op
    // that names a renderer. With several renderers in the list, the last one is used.
    for (const Op& op : ops)
        if (op.renderer) renderer = op.renderer;
    for (const Op& op : ops) {
        const SDL_Rect* rect = op.hasRect ? &op.rect : nullptr;
        switch (op.kind) {
            // The strides describe the packed copies made during capture: two floats per position
            // or coordinate and one SDL_Color per vertex, whatever layout the engine used.
            case Op::Kind::Geometry:
                __real_SDL_RenderGeometryRaw(op.renderer, op.texture, op.xy.data(), sizeof(float) * 2,
                                             op.colours.data(), sizeof(SDL_Color),
                                             op.uv.empty() ? nullptr : op.uv.data(), sizeof(float) * 2,
                                             op.vertices, op.bytes.data(), op.indexCount, op.indexSize);
                break;
            case Op::Kind::FillRect:
                __real_SDL_RenderFillRect(op.renderer, rect);
                break;
            case Op::Kind::Clear:
                __real_SDL_RenderClear(op.renderer);
                break;
            case Op::Kind::DrawColour:
                __real_SDL_SetRenderDrawColor(op.renderer, op.colour.r, op.colour.g, op.colour.b,
                                              op.colour.a);
                break;
            case Op::Kind::DrawBlend:
                __real_SDL_SetRenderDrawBlendMode(op.renderer, static_cast<SDL_BlendMode>(op.mode));
                break;
            case Op::Kind::TextureBlend:
                __real_SDL_SetTextureBlendMode(op.texture, static_cast<SDL_BlendMode>(op.mode));
                break;
            case Op::Kind::Clip:
                __real_SDL_RenderSetClipRect(op.renderer, rect);
                break;
            case Op::Kind::Target:
                __real_SDL_SetRenderTarget(op.renderer, op.texture);
                break;
            case Op::Kind::ReadPixels:
                scratch.resize(static_cast<std::size_t>(op.pitch) * (rect ? rect->h : 1));
                __real_SDL_RenderReadPixels(op.renderer, rect, op.format, scratch.data(), op.pitch);
                break;
            case Op::Kind::UpdateTexture:
                __real_SDL_UpdateTexture(op.texture, rect, op.bytes.data(), op.pitch);
                break;
            case Op::Kind::Copy:
                __real_SDL_RenderCopy(op.renderer, op.texture, rect, op.hasRect2 ? &op.rect2 : nullptr);
                break;
            case Op::Kind::BlendFill:
                // SDL's fill needs blending and the colour set on the renderer first, so one op
                // becomes three calls. If no op named a renderer, the engine's own loop is used
                // even when sdlFill is set.
                if (sdlFill && renderer) {
                    __real_SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                    __real_SDL_SetRenderDrawColor(renderer, op.colour.r, op.colour.g, op.colour.b,
                                                  op.colour.a);
                    __real_SDL_RenderFillRect(renderer, &op.rect);
                } else {
                    REAL_BLEND_FILL(op.surface, op.rect,
                                    engine::Color4B(op.colour.r, op.colour.g, op.colour.b, op.colour.a));
                }
                break;
        }
    }
}

}  // namespace drawlist
