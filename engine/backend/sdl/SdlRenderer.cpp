#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

struct SdlRenderer::Upload {
    SDL_Texture* texture = nullptr;
    SdlRenderer* renderer = nullptr;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool present) : m_renderer(renderer), m_present(present) {}

SdlRenderer::~SdlRenderer() {
    releaseTextures();
    for (SDL_Texture* t : m_freeTargets) SDL_DestroyTexture(t);
    for (auto& s : m_stencils) {
        SDL_DestroyTexture(s.mask);
        SDL_DestroyTexture(s.content);
    }
    if (m_composite) SDL_DestroyTexture(m_composite);
    if (m_frame) SDL_DestroyTexture(m_frame);
}

void SdlRenderer::releaseTextures() {
    // Each release calls destroyUpload, which erases the entry.
    while (!m_uploads.empty()) {
        Texture2D* t = m_uploads.begin()->second;
        Upload* u = m_uploads.begin()->first;
        if (t->backendSlot().handle == u) {
            t->releaseBackend();
        } else {
            // The grey copy's slot.
            destroyUpload(this, u);
        }
    }
}

void SdlRenderer::destroyUpload(void* owner, void* handle) {
    auto* self = static_cast<SdlRenderer*>(owner);
    auto* u = static_cast<Upload*>(handle);
    if (u->texture) SDL_DestroyTexture(u->texture);
    self->m_uploads.erase(u);
    delete u;
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture, bool grey) {
    if (!texture) return nullptr;
    Texture2D* src = grey ? texture->getGreyCopy() : texture;
    Texture2D::BackendSlot& slot = src->backendSlot();
    if (slot.handle && (slot.owner != this || slot.version != src->getVersion())) src->releaseBackend();
    if (!slot.handle) {
        const RawImage& img = src->getImage();
        if (img.empty()) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           img.width, img.height);
        if (!t) {
            log("renderer: cannot upload a %dx%d texture: %s", img.width, img.height, SDL_GetError());
            return nullptr;
        }
        SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        auto* u = new Upload{t, this};
        slot.owner = this;
        slot.handle = u;
        slot.version = src->getVersion();
        slot.destroy = &SdlRenderer::destroyUpload;
        m_uploads[u] = src;
    }
    return static_cast<Upload*>(slot.handle)->texture;
}

void SdlRenderer::toPixels(const Vec2& d, float& x, float& y) const {
    x = m_view.offset.x + d.x * m_view.scale;
    y = static_cast<float>(m_outH) - (m_view.offset.y + d.y * m_view.scale);
}

SDL_Texture* SdlRenderer::takeTarget() {
    if (!m_freeTargets.empty()) {
        SDL_Texture* t = m_freeTargets.back();
        m_freeTargets.pop_back();
        return t;
    }
    SDL_Texture* t =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, m_outW, m_outH);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void SdlRenderer::giveTarget(SDL_Texture* t) {
    if (t) m_freeTargets.push_back(t);
}

void SdlRenderer::setTarget(SDL_Texture* t) {
    SDL_SetRenderTarget(m_renderer, t);
    m_currentTarget = t;
    applyClip();
}

void SdlRenderer::applyClip() {
    if (m_clipStack.empty()) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const PixelRect& c = m_clipStack.back();
    SDL_Rect r{c.x, c.y, std::max(c.w, 0), std::max(c.h, 0)};
    if (r.w == 0 || r.h == 0) {
        // An empty clip must hide everything; SDL treats an empty rectangle as "no clip".
        r = SDL_Rect{-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlRenderer::beginFrame(const ViewInfo& view, const Color4F& clearColor) {
    m_view = view;
    int w = 0, h = 0;
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    if (w != m_outW || h != m_outH) {
        // Size changed: every off-screen target must be remade.
        for (SDL_Texture* t : m_freeTargets) SDL_DestroyTexture(t);
        m_freeTargets.clear();
        if (m_composite) SDL_DestroyTexture(m_composite);
        m_composite = nullptr;
        if (m_frame) SDL_DestroyTexture(m_frame);
        m_frame = nullptr;
        m_outW = w;
        m_outH = h;
    }
    if (m_present && m_useFrameTarget && !m_frame) {
        m_frame = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!m_frame) m_useFrameTarget = false;
    }
    m_clipStack.clear();
    m_stencils.clear();
    m_drawCalls = 0;
    setTarget(m_present ? m_frame : nullptr);
    // Letterbox bars black, the design area in the clear colour.
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    SDL_SetRenderDrawColor(m_renderer, byte(clearColor.r), byte(clearColor.g), byte(clearColor.b),
                           byte(clearColor.a));
    SDL_Rect area{static_cast<int>(std::lround(view.offset.x)),
                  static_cast<int>(std::lround(h - view.offset.y - view.designSize.height * view.scale)),
                  static_cast<int>(std::lround(view.designSize.width * view.scale)),
                  static_cast<int>(std::lround(view.designSize.height * view.scale))};
    SDL_RenderFillRect(m_renderer, &area);
}

void SdlRenderer::endFrame() {
    // Unbalanced stencils (a node that threw its pairing off) are closed so the frame still shows.
    while (!m_stencils.empty()) {
        if (m_stencils.back().drawingMask) beginStencilContent();
        endStencil();
    }
    m_clipStack.clear();
    m_haveFrame = true;
    if (!m_present) return;
    if (m_frame) {
        SDL_SetRenderTarget(m_renderer, nullptr);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_SetTextureBlendMode(m_frame, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m_renderer, m_frame, nullptr, nullptr);
        m_currentTarget = nullptr;
    }
    SDL_RenderPresent(m_renderer);
}

void SdlRenderer::touch(float x, float y) {
    if (m_stencils.empty()) return;
    Stencil& s = m_stencils.back();
    s.minX = std::min(s.minX, static_cast<int>(std::floor(x)));
    s.minY = std::min(s.minY, static_cast<int>(std::floor(y)));
    s.maxX = std::max(s.maxX, static_cast<int>(std::ceil(x)));
    s.maxY = std::max(s.maxY, static_cast<int>(std::ceil(y)));
}

void SdlRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                const uint16_t* indices, std::size_t indexCount, const DrawState& state) {
    if (!vertices || vertexCount == 0 || !indices || indexCount < 3) return;
    bool solidMask = false;
    if (!m_stencils.empty() && m_stencils.back().drawingMask && m_stencils.back().threshold >= 1.f) {
        // Without alpha testing every covered pixel counts, transparent texels included.
        solidMask = true;
    }
    SDL_Texture* tex = solidMask ? nullptr : textureFor(texture, state.grey);
    if (texture && !tex && !solidMask) return;
    m_xy.resize(vertexCount * 2);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        toPixels(vertices[i].position, m_xy[2 * i], m_xy[2 * i + 1]);
        // Whole pixels: SDL copies axis-aligned quads as integer rectangles, truncating each on its
        // own, so neighbours sharing a fractional edge (nine-slice pieces) would leave a gap.
        m_xy[2 * i] = std::round(m_xy[2 * i]);
        m_xy[2 * i + 1] = std::round(m_xy[2 * i + 1]);
        touch(m_xy[2 * i], m_xy[2 * i + 1]);
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (state.blend == BlendMode::Additive) mode = SDL_BLENDMODE_ADD;
    if (state.blend == BlendMode::None) mode = SDL_BLENDMODE_NONE;
    if (tex) {
        SDL_SetTextureBlendMode(tex, mode);
    } else {
        SDL_SetRenderDrawBlendMode(m_renderer, mode);
    }
    const std::size_t n = indexCount - indexCount % 3;
    if (tex && vertexCount == 4 && n == 6 && transposedQuad(vertices, indices)) {
        // A quad whose picture is turned a quarter (rotated sheet frames): drawn as a fan around
        // its centre, because SDL's software renderer takes two-triangle rectangles for plain
        // copies and would lose the turn.
        Vertex fan[5];
        for (int i = 0; i < 4; ++i) fan[i] = vertices[i];
        fan[4].position =
            (vertices[0].position + vertices[1].position + vertices[2].position + vertices[3].position) *
            0.25f;
        fan[4].texCoord =
            (vertices[0].texCoord + vertices[1].texCoord + vertices[2].texCoord + vertices[3].texCoord) *
            0.25f;
        fan[4].color = vertices[0].color;
        // Corners bl, br, tl, tr go round as bl, br, tr, tl.
        static const uint16_t kFan[12] = {4, 0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0};
        drawTriangles(texture, fan, 5, kFan, 12, state);
        return;
    }
    if (solidMask) {
        std::vector<SDL_Color> white(vertexCount, SDL_Color{255, 255, 255, 255});
        SDL_RenderGeometryRaw(m_renderer, nullptr, m_xy.data(), sizeof(float) * 2, white.data(),
                              sizeof(SDL_Color), nullptr, 0, static_cast<int>(vertexCount), indices,
                              static_cast<int>(n), 2);
    } else {
        static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours are passed as they are");
        SDL_RenderGeometryRaw(m_renderer, tex, m_xy.data(), sizeof(float) * 2,
                              reinterpret_cast<const SDL_Color*>(&vertices[0].color), sizeof(Vertex),
                              tex ? &vertices[0].texCoord.x : nullptr, tex ? sizeof(Vertex) : 0,
                              static_cast<int>(vertexCount), indices, static_cast<int>(n), 2);
    }
    ++m_drawCalls;
}

bool SdlRenderer::transposedQuad(const Vertex* v, const uint16_t* idx) {
    // Along the first edge the texture coordinate moves mostly in v while the position moves
    // mostly in x (or the other way round).
    const Vertex& a = v[idx[0]];
    const Vertex& b = v[idx[1]];
    const float dx = std::fabs(b.position.x - a.position.x), dy = std::fabs(b.position.y - a.position.y);
    const float du = std::fabs(b.texCoord.x - a.texCoord.x), dv = std::fabs(b.texCoord.y - a.texCoord.y);
    return (dx > dy) != (du > dv) && (dx != dy) && (du != dv);
}

void SdlRenderer::pushClipRect(const Rect& r) {
    float x0, y0, x1, y1;
    toPixels(Vec2(r.getMinX(), r.getMaxY()), x0, y0);
    toPixels(Vec2(r.getMaxX(), r.getMinY()), x1, y1);
    PixelRect p{static_cast<int>(std::lround(std::min(x0, x1))),
                static_cast<int>(std::lround(std::min(y0, y1))), 0, 0};
    p.w = static_cast<int>(std::lround(std::max(x0, x1))) - p.x;
    p.h = static_cast<int>(std::lround(std::max(y0, y1))) - p.y;
    if (!m_clipStack.empty()) {
        const PixelRect& o = m_clipStack.back();
        const int nx0 = std::max(p.x, o.x), ny0 = std::max(p.y, o.y);
        const int nx1 = std::min(p.x + p.w, o.x + o.w), ny1 = std::min(p.y + p.h, o.y + o.h);
        p = PixelRect{nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0)};
    }
    m_clipStack.push_back(p);
    applyClip();
}

void SdlRenderer::popClipRect() {
    if (!m_clipStack.empty()) m_clipStack.pop_back();
    applyClip();
}

void SdlRenderer::beginStencilMask(bool inverted, float alphaThreshold) {
    Stencil s{};
    s.previous = m_currentTarget;
    s.mask = takeTarget();
    s.content = takeTarget();
    s.inverted = inverted;
    s.threshold = alphaThreshold;
    s.drawingMask = true;
    s.minX = s.minY = 1 << 30;
    s.maxX = s.maxY = -(1 << 30);
    m_stencils.push_back(s);
    if (!s.mask || !s.content) return;  // drawing goes on unclipped
    setTarget(s.mask);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
}

void SdlRenderer::beginStencilContent() {
    if (m_stencils.empty()) return;
    Stencil& s = m_stencils.back();
    if (!s.drawingMask) return;
    s.drawingMask = false;
    s.maskMinX = s.minX;
    s.maskMinY = s.minY;
    s.maskMaxX = s.maxX;
    s.maskMaxY = s.maxY;
    s.minX = s.minY = 1 << 30;
    s.maxX = s.maxY = -(1 << 30);
    if (!s.mask || !s.content) return;
    setTarget(s.content);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
}

bool SdlRenderer::readTarget(SDL_Texture* target, int x, int y, int w, int h,
                             std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(w) * h * 4);
    SDL_SetRenderTarget(m_renderer, target);
    SDL_Rect r{x, y, w, h};
    const bool ok = SDL_RenderReadPixels(m_renderer, &r, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) == 0;
    SDL_SetRenderTarget(m_renderer, m_currentTarget);
    applyClip();  // switching targets resets the clip
    return ok;
}

void SdlRenderer::endStencil() {
    if (m_stencils.empty()) return;
    if (m_stencils.back().drawingMask) beginStencilContent();
    Stencil s = m_stencils.back();
    m_stencils.pop_back();
    if (!s.mask || !s.content) {
        giveTarget(s.mask);
        giveTarget(s.content);
        return;
    }
    // Only the content's footprint can show; without inversion only where the mask was drawn too.
    int x0 = std::max(s.minX, 0), y0 = std::max(s.minY, 0);
    int x1 = std::min(s.maxX, m_outW), y1 = std::min(s.maxY, m_outH);
    if (!s.inverted) {
        x0 = std::max(x0, s.maskMinX);
        y0 = std::max(y0, s.maskMinY);
        x1 = std::min(x1, s.maskMaxX);
        y1 = std::min(y1, s.maskMaxY);
    }
    setTarget(s.previous);
    // The parent's phase saw this region drawn.
    if (x1 > x0 && y1 > y0) {
        touch(static_cast<float>(x0), static_cast<float>(y0));
        touch(static_cast<float>(x1), static_cast<float>(y1));
    }
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        std::vector<std::uint8_t> mask, content;
        if (readTarget(s.mask, x0, y0, w, h, mask) && readTarget(s.content, x0, y0, w, h, content)) {
            const unsigned limit =
                s.threshold >= 1.f ? 0u : static_cast<unsigned>(std::max(0.f, s.threshold) * 255);
            for (std::size_t i = 0; i < content.size(); i += 4) {
                const bool inMask = mask[i + 3] > limit;
                std::uint8_t* p = &content[i];
                if (inMask == s.inverted) {
                    p[0] = p[1] = p[2] = p[3] = 0;
                } else if (p[3] > 0 && p[3] < 255) {
                    // Targets hold premultiplied colour after blending; drawing expects straight.
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<std::uint8_t>(std::min(255, p[c] * 255 / p[3]));
                }
            }
            if (!m_composite) {
                m_composite = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32,
                                                SDL_TEXTUREACCESS_STREAMING, m_outW, m_outH);
                if (m_composite) SDL_SetTextureBlendMode(m_composite, SDL_BLENDMODE_BLEND);
            }
            if (m_composite) {
                SDL_Rect r{x0, y0, w, h};
                SDL_UpdateTexture(m_composite, &r, content.data(), w * 4);
                SDL_RenderCopy(m_renderer, m_composite, &r, &r);
                ++m_drawCalls;
            }
        }
    }
    giveTarget(s.mask);
    giveTarget(s.content);
}

bool SdlRenderer::readFrame(RawImage& out) {
    if (!m_haveFrame || m_outW <= 0 || m_outH <= 0) return false;
    std::vector<std::uint8_t> px;
    SDL_Texture* saved = m_currentTarget;
    m_currentTarget = m_present ? m_frame : nullptr;
    const bool ok = (!m_present || m_frame) && readTarget(m_currentTarget, 0, 0, m_outW, m_outH, px);
    m_currentTarget = saved;
    SDL_SetRenderTarget(m_renderer, saved);
    if (!ok) return false;
    out.width = m_outW;
    out.height = m_outH;
    out.rgba = std::move(px);
    return true;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    RawImage img;
    if (!readFrame(img)) {
        log("screenshot: no frame to save");
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32,
                                                        img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) log("screenshot: cannot write %s: %s", path.c_str(), IMG_GetError());
    return ok;
}

}  // namespace engine
