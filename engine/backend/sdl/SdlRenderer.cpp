#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

struct SdlRenderer::Region {
    SDL_Texture* texture = nullptr;
    PixelBox texels;  // the part of the picture it holds; sides powers of two
    std::uint64_t lastFrame = 0;
};

struct SdlRenderer::Upload {
    SDL_Texture* texture = nullptr;  // the whole picture; null for a sheet kept in regions
    SdlRenderer* renderer = nullptr;
    std::uint64_t lastFrame = 0;  // the drawn frame that last used it
    std::vector<Region> regions;
};

struct SdlRenderer::RegionNeed {
    PixelBox texels;
    bool grey = false;
};

namespace {
// RGBA bytes to ARGB8888 words on a little-endian machine (bytes B, G, R, A) in place: what
// SDL_ConvertPixels does between the two, without a second buffer.
void toTextureOrder(std::uint8_t* p, std::size_t count) {
    for (std::uint8_t* end = p + count * 4; p != end; p += 4) std::swap(p[0], p[2]);
}

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

int powerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

constexpr int kDefaultBandRows = 32;

// Sheets at least this large are kept in regions; smaller pictures cost little whole.
constexpr long kRegionMinPixels = 512L * 512;

// New pictures of at least this many bytes in one frame make it let go of what it does not draw.
constexpr std::size_t kLargeArrival = 1024 * 1024;

// Where the region for `texels` lies in a w x h picture: sides the powers of two that hold them, placed
// at the texels unless that passes the picture's edge (then against the edge, so it holds only the
// picture's own pixels and clamps where the picture clamps).
void regionPlace(int x0, int x1, int size, int& at, int& side) {
    side = powerOfTwoAtLeast(x1 - x0);
    at = std::min(x0, size - side);
}

long regionArea(int x0, int y0, int x1, int y1, int w, int h) {
    int ax, sx, ay, sy;
    regionPlace(x0, x1, w, ax, sx);
    regionPlace(y0, y1, h, ay, sy);
    return static_cast<long>(sx) * sy;
}
}  // namespace

// Grows this box to cover b as well. Boxes are half-open (x1 and y1 lie just outside): {2,2,5,5}
// with {4,0,9,3} added becomes {2,0,9,5}. An empty b is skipped so that its corners cannot stretch
// the result.
void SdlRenderer::PixelBox::add(const PixelBox& b) {
    if (b.empty()) return;
    x0 = std::min(x0, b.x0);
    y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1);
    y1 = std::max(y1, b.y1);
}

// Boxes that do not meet give x1 <= x0 or y1 <= y0, so test empty() before using a width or height
// from the result.
SdlRenderer::PixelBox SdlRenderer::PixelBox::intersect(const PixelBox& b) const {
    PixelBox r;
    r.x0 = std::max(x0, b.x0);
    r.y0 = std::max(y0, b.y0);
    r.x1 = std::min(x1, b.x1);
    r.y1 = std::min(y1, b.y1);
    return r;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool present)
    : m_renderer(renderer),
      m_present(present),
      m_format(SDL_PIXELFORMAT_RGBA32),
      m_bandRows(kDefaultBandRows) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // SDL's software loops are fastest on ARGB8888 (the headless surface's format), and pictures
    // in the surface's own format copy without conversion.
    if (m_software) m_format = SDL_PIXELFORMAT_ARGB8888;
    // A software renderer's output is memory that keeps the frame after it was presented: no frame
    // target (and no copy of the whole frame each frame) is needed to read it back.
    if (m_software) m_useFrameTarget = false;
}

SdlRenderer::~SdlRenderer() {
    releaseRecorded(m_recording);
    releaseTextures();
    for (const Target& t : m_freeTargets) SDL_DestroyTexture(t.texture);
    for (auto& s : m_stencils) {
        if (s.mask.texture) SDL_DestroyTexture(s.mask.texture);
        if (s.content.texture) SDL_DestroyTexture(s.content.texture);
        for (MaskDraw& d : s.recorded)
            if (d.texture) d.texture->release();
    }
    if (m_composite) SDL_DestroyTexture(m_composite);
    if (m_frame) SDL_DestroyTexture(m_frame);
}

void SdlRenderer::releaseTextures() {
    m_forceDraw = true;  // what is on the output no longer says which pictures it shows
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
    // A picture of the frame shown lost its copy: the next frame is drawn, so that it is uploaded
    // again (and a picture from a file lets its pixels go again) even if nothing else changed.
    if (u->lastFrame == self->m_framesDrawn) self->m_forceDraw = true;
    if (u->texture) SDL_DestroyTexture(u->texture);
    for (const Region& r : u->regions) SDL_DestroyTexture(r.texture);
    self->m_uploads.erase(u);
    delete u;
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture, bool grey) {
    if (!texture) return nullptr;
    Texture2D* src = grey ? texture->getGreyCopy() : texture;
    Texture2D::BackendSlot& slot = src->backendSlot();
    if (slot.handle && (slot.owner != this || slot.version != src->getVersion())) src->releaseBackend();
    if (!slot.handle) {
        const int w = src->getPixelsWide(), h = src->getPixelsHigh();
        if (w <= 0 || h <= 0) return nullptr;
        SDL_Texture* t = nullptr;
        if (m_format == SDL_PIXELFORMAT_RGBA32) {
            const RawImage& img = src->getImage();
            if (img.rgba.empty()) return nullptr;
            t = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_STATIC, w, h);
            if (t) SDL_UpdateTexture(t, nullptr, img.rgba.data(), w * 4);
        } else {
            // The software renderer lends its own buffer: a picture whose pixels were let go is decoded
            // straight into it (no copy of the whole picture beside it); others are converted into it.
            t = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_STREAMING, w, h);
            void* pixels = nullptr;
            int pitch = 0;
            if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
                auto* out = static_cast<std::uint8_t*>(pixels);
                bool done = false;
                if (pitch == w * 4 && !src->hasPixels() && src->decodeInto(out)) {
                    toTextureOrder(out, static_cast<std::size_t>(w) * h);
                    done = true;
                } else {
                    const RawImage& img = src->getImage();
                    if (!img.rgba.empty()) {
                        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4, m_format,
                                          pixels, pitch);
                        done = true;
                    }
                }
                SDL_UnlockTexture(t);
                if (!done) {
                    SDL_DestroyTexture(t);
                    return nullptr;
                }
            }
        }
        if (!t) {
            log("renderer: cannot upload a %dx%d texture: %s", w, h, SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Software scaling stays nearest whatever the blend mode (SDL filters only unblended copies,
        // so pictures would look different depending on their transparency).
        SDL_SetTextureScaleMode(t, m_software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        auto* u = new Upload{t, this, m_framesDrawn, {}};
        slot.owner = this;
        slot.handle = u;
        slot.version = src->getVersion();
        slot.destroy = &SdlRenderer::destroyUpload;
        slot.bytes = static_cast<std::size_t>(w) * h * 4;
        m_uploads[u] = src;
        src->uploaded();
    }
    auto* u = static_cast<Upload*>(slot.handle);
    u->lastFrame = m_framesDrawn;
    return u->texture;
}

void SdlRenderer::setStencilBandRows(int rows) {
    rows = std::clamp(rows, 1, 1 << 14);
    if (rows == m_bandRows) return;
    m_bandRows = rows;
    if (m_composite) SDL_DestroyTexture(m_composite);
    m_composite = nullptr;
    m_forceDraw = true;
}

void SdlRenderer::setSheetRegions(bool on) {
    if (on == m_regions) return;
    releaseTextures();
    m_regions = on;
}

std::size_t SdlRenderer::getRegionCount() const {
    std::size_t n = 0;
    for (const auto& [u, t] : m_uploads) n += u->regions.size();
    return n;
}

bool SdlRenderer::drawsInRegions(Texture2D* t) const {
    // Only the software renderer's sampling is known to stay the same; the picture must be a sheet
    // from a file (inflated row by row for each cut; other pictures would be decoded whole each time)
    // with sides that are powers of two.
    if (!m_software || !m_regions || !t || t->isGreyCopy() || !t->isSheet()) return false;
    const int w = t->getPixelsWide(), h = t->getPixelsHigh();
    return isPowerOfTwo(w) && isPowerOfTwo(h) && static_cast<long>(w) * h >= kRegionMinPixels;
}

SdlRenderer::PixelBox SdlRenderer::texelsOf(Texture2D* t, const Vertex* v, std::size_t n,
                                            const DrawState& state) const {
    // The texels SDL can sample: it takes each vertex's coordinate times the picture's size and
    // interpolates between them; one texel more on each side for its rounding.
    const int w = t->getPixelsWide(), h = t->getPixelsHigh();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const PixelBox whole{0, 0, w, h};
    float minX = fw + 1, minY = fh + 1, maxX = -1, maxY = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = v[i].texCoord.x * fw, y = v[i].texCoord.y * fh;
        if (!std::isfinite(x) || !std::isfinite(y)) return whole;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    auto texel = [](float c, float size) {
        return static_cast<int>(std::floor(std::clamp(c, -1.f, size + 1)));
    };
    PixelBox b{texel(minX, fw) - 1, texel(minY, fh) - 1, texel(maxX, fw) + 2, texel(maxY, fh) + 2};
    // The whole picture the draw shows a share of: one region then serves all its draws.
    const Rect& s = state.source;
    if (s.size.width > 0 && s.size.height > 0)
        b.add(PixelBox{texel(s.getMinX(), fw), texel(s.getMinY(), fh),
                       static_cast<int>(std::ceil(std::clamp(s.getMaxX(), -1.f, fw + 1))),
                       static_cast<int>(std::ceil(std::clamp(s.getMaxY(), -1.f, fh + 1)))});
    b = b.intersect(whole);
    return b.empty() ? whole : b;
}

SdlRenderer::Upload* SdlRenderer::regionUpload(Texture2D* picture, bool create) {
    Texture2D::BackendSlot& slot = picture->backendSlot();
    if (slot.handle && (slot.owner != this || slot.version != picture->getVersion()))
        picture->releaseBackend();
    if (!slot.handle) {
        if (!create) return nullptr;
        auto* u = new Upload{nullptr, this, m_framesDrawn, {}};
        slot.owner = this;
        slot.handle = u;
        slot.version = picture->getVersion();
        slot.destroy = &SdlRenderer::destroyUpload;
        slot.bytes = 0;
        m_uploads[u] = picture;
    }
    return static_cast<Upload*>(slot.handle);
}

SdlRenderer::Region* SdlRenderer::findRegion(Upload* u, const PixelBox& b) {
    if (!u) return nullptr;
    for (Region& r : u->regions)
        if (r.texels.x0 <= b.x0 && r.texels.y0 <= b.y0 && b.x1 <= r.texels.x1 && b.y1 <= r.texels.y1)
            return &r;
    return nullptr;
}

void SdlRenderer::dropRegion(Upload* u, std::size_t i) {
    const Region& r = u->regions[i];
    m_uploads[u]->backendSlot().bytes -=
        static_cast<std::size_t>(r.texels.x1 - r.texels.x0) * (r.texels.y1 - r.texels.y0) * 4;
    SDL_DestroyTexture(r.texture);
    u->regions.erase(u->regions.begin() + static_cast<std::ptrdiff_t>(i));
}

void SdlRenderer::buildRegions(Texture2D* sheet, std::vector<RegionNeed>& needs) {
    const int w = sheet->getPixelsWide(), h = sheet->getPixelsHigh();
    // Needs that share a region at no more cost than two of their own take one (the pieces of a
    // nine-slice picture, neighbouring frames).
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < needs.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < needs.size() && !merged; ++j) {
                if (needs[i].grey != needs[j].grey) continue;
                const PixelBox &a = needs[i].texels, &b = needs[j].texels;
                PixelBox both = a;
                both.add(b);
                if (regionArea(both.x0, both.y0, both.x1, both.y1, w, h) >
                    regionArea(a.x0, a.y0, a.x1, a.y1, w, h) + regionArea(b.x0, b.y0, b.x1, b.y1, w, h))
                    continue;
                needs[i].texels = both;
                needs.erase(needs.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
    }
    struct Fill {
        Upload* upload;
        Texture2D* picture;
        Region region;
        std::uint8_t* pixels;
        int pitch;
        bool grey;
    };
    std::vector<Fill> fills;
    for (const RegionNeed& n : needs) {
        Texture2D* picture = n.grey ? sheet->getGreyCopy() : sheet;
        Upload* u = regionUpload(picture, true);
        if (u->texture || findRegion(u, n.texels)) continue;
        Region r;
        int x, y, rw, rh;
        regionPlace(n.texels.x0, n.texels.x1, w, x, rw);
        regionPlace(n.texels.y0, n.texels.y1, h, y, rh);
        r.texels = PixelBox{x, y, x + rw, y + rh};
        r.texture = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_STREAMING, rw, rh);
        void* pixels = nullptr;
        int pitch = 0;
        if (!r.texture || SDL_LockTexture(r.texture, nullptr, &pixels, &pitch) != 0) {
            log("renderer: cannot upload a %dx%d region of %s: %s", rw, rh, sheet->getPath().c_str(),
                SDL_GetError());
            if (r.texture) SDL_DestroyTexture(r.texture);
            continue;
        }
        fills.push_back(Fill{u, picture, r, static_cast<std::uint8_t*>(pixels), pitch, n.grey});
    }
    if (fills.empty()) return;
    ++m_regionDecodes;
    auto copyRow = [](void* context, int y, const std::uint8_t* rgba) {
        for (Fill& f : *static_cast<std::vector<Fill>*>(context)) {
            const PixelBox& t = f.region.texels;
            if (y < t.y0 || y >= t.y1) continue;
            std::uint8_t* out = f.pixels + static_cast<std::size_t>(y - t.y0) * f.pitch;
            const std::uint8_t* in = rgba + static_cast<std::size_t>(t.x0) * 4;
            const std::size_t count = static_cast<std::size_t>(t.x1 - t.x0);
            if (f.grey) {
                makeGrey(in, count, out);  // the same bytes in either channel order
            } else {
                std::memcpy(out, in, count * 4);
                toTextureOrder(out, count);
            }
        }
    };
    int rows = 0;  // the sheet's rows the regions reach
    for (const Fill& f : fills) rows = std::max(rows, f.region.texels.y1);
    const bool ok = sheet->decodeRows(copyRow, &fills, rows);
    for (Fill& f : fills) {
        SDL_UnlockTexture(f.region.texture);
        if (!ok) {
            SDL_DestroyTexture(f.region.texture);
            continue;
        }
        SDL_SetTextureBlendMode(f.region.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(f.region.texture, SDL_ScaleModeNearest);
        f.region.lastFrame = m_framesDrawn;
        const PixelBox& t = f.region.texels;
        f.picture->backendSlot().bytes += static_cast<std::size_t>(t.x1 - t.x0) * (t.y1 - t.y0) * 4;
        f.upload->regions.push_back(f.region);
    }
    // A picture that was decoded whole for it (not a sheet) lets its pixels go again.
    if (ok && sheet->backendSlot().handle) sheet->uploaded();
}

SDL_Texture* SdlRenderer::sourceFor(Texture2D* texture, const DrawState& state, const Vertex* vertices,
                                    std::size_t count, const Region** region) {
    *region = nullptr;
    if (!drawsInRegions(texture)) return textureFor(texture, state.grey);
    Texture2D* picture = state.grey ? texture->getGreyCopy() : texture;
    Upload* u = regionUpload(picture, true);
    u->lastFrame = m_framesDrawn;
    if (u->texture) return u->texture;
    const PixelBox texels = texelsOf(texture, vertices, count, state);
    Region* r = findRegion(u, texels);
    if (!r) {
        // Not prepared with the frame (a draw made outside one): its own decode.
        std::vector<RegionNeed> need{RegionNeed{texels, state.grey}};
        buildRegions(texture, need);
        u = regionUpload(picture, true);
        r = findRegion(u, texels);
        if (!r) return nullptr;
    }
    r->lastFrame = m_framesDrawn;
    *region = r;
    return r->texture;
}

void SdlRenderer::prepareUploads(const FrameRecord& f, bool sceneChanged) {
    // The regions this frame draws are marked; what is missing is cut from one decode of each sheet.
    std::vector<std::pair<Texture2D*, std::vector<RegionNeed>>> missing;
    std::vector<Texture2D*> wholeArriving;
    std::size_t arriving = 0;  // bytes of pictures and regions the frame uploads
    for (const Command& c : f.commands) {
        if (c.kind != Command::Kind::Draw || !c.texture) continue;
        Texture2D* picture = c.state.grey ? c.texture->getGreyCopy() : c.texture;
        const Texture2D::BackendSlot& slot = picture->backendSlot();
        const bool held = slot.handle && slot.owner == this && slot.version == picture->getVersion();
        Upload* u = held ? static_cast<Upload*>(slot.handle) : nullptr;
        if (!drawsInRegions(c.texture) || (u && u->texture)) {
            if (!held &&
                std::find(wholeArriving.begin(), wholeArriving.end(), picture) == wholeArriving.end()) {
                wholeArriving.push_back(picture);
                arriving += static_cast<std::size_t>(picture->getPixelsWide()) * picture->getPixelsHigh() * 4;
            }
            continue;
        }
        const PixelBox texels = texelsOf(c.texture, &f.vertices[c.firstVertex], c.vertexCount, c.state);
        if (Region* r = findRegion(u, texels)) {
            r->lastFrame = m_framesDrawn;
            u->lastFrame = m_framesDrawn;
            continue;
        }
        auto it =
            std::find_if(missing.begin(), missing.end(), [&](const auto& m) { return m.first == c.texture; });
        if (it == missing.end()) it = missing.insert(missing.end(), {c.texture, {}});
        it->second.push_back(RegionNeed{texels, c.state.grey});
        arriving +=
            static_cast<std::size_t>(regionArea(texels.x0, texels.y0, texels.x1, texels.y1,
                                                c.texture->getPixelsWide(), c.texture->getPixelsHigh())) *
            4;
    }
    // A new scene, or large new pictures within one (another view of the same scene): what the
    // frame does not draw goes first, so the old and the new pictures never add up.
    if (sceneChanged || arriving >= kLargeArrival) {
        if (!sceneChanged) ++m_arrivalDrops;
        dropUploadsNotIn(f);
        for (const auto& [u, t] : m_uploads)
            for (std::size_t i = u->regions.size(); i-- > 0;)
                if (u->regions[i].lastFrame != m_framesDrawn) dropRegion(u, i);
    }
    for (auto& [sheet, needs] : missing) buildRegions(sheet, needs);
}

// Design coordinates grow upwards, pixels downwards. With offset (10, 20), scale 2 and an output
// height of 640, the point (100, 50) becomes x = 10 + 200 = 210 and y = 640 - (20 + 100) = 520.
void SdlRenderer::toPixels(const Vec2& d, float& x, float& y) const {
    x = m_view.offset.x + d.x * m_view.scale;
    y = static_cast<float>(m_outH) - (m_view.offset.y + d.y * m_view.scale);
}

// Hands out an output-sized target, reusing a pooled one if possible. A pooled target still holds
// its last picture, with its extent in drawn, so the caller must make it current and call
// clearTarget before use. The texture is null if SDL cannot create one.
SdlRenderer::Target SdlRenderer::takeTarget() {
    if (!m_freeTargets.empty()) {
        Target t = m_freeTargets.back();
        m_freeTargets.pop_back();
        return t;
    }
    Target t;
    t.texture = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_TARGET, m_outW, m_outH);
    if (!t.texture) return t;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    // Software targets start cleared; others hold whatever the driver gives.
    if (!m_software) t.drawn = PixelBox{0, 0, m_outW, m_outH};
    return t;
}

void SdlRenderer::giveTarget(const Target& t) {
    // endStencil returns both targets whatever the stencil's kind, so those that were never taken
    // arrive here with a null texture.
    if (t.texture) m_freeTargets.push_back(t);
}

void SdlRenderer::clearTarget(Target& t) {
    // Only what the last use drew needs clearing (the current target must be t).
    if (t.drawn.empty()) return;
    const PixelBox b = t.drawn.intersect(PixelBox{0, 0, m_outW, m_outH});
    t.drawn = PixelBox();
    if (b.empty()) return;
    // The active clip could cover only part of the old picture, so it is lifted for the fill and
    // put back by applyClip. Blending must be off too: blending a colour with alpha 0 would leave
    // the old pixels as they are.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    const SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    SDL_RenderFillRect(m_renderer, &r);
    applyClip();
}

// Use this for changes of target during drawing: m_currentTarget is what readTarget returns to,
// and the clip has to be set again for the new target.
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

// Each entry is already cut down to the one below it, so applyClip needs only the top. An empty
// result is pushed as a zero-sized rectangle rather than skipped, which keeps pushes and pops
// paired and hides everything.
void SdlRenderer::pushPixelClip(PixelBox b) {
    if (!m_clipStack.empty()) {
        const PixelRect& o = m_clipStack.back();
        b = b.intersect(PixelBox{o.x, o.y, o.x + o.w, o.y + o.h});
    }
    PixelRect p{0, 0, 0, 0};
    if (!b.empty()) p = PixelRect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    m_clipStack.push_back(p);
    applyClip();
}

void SdlRenderer::runBeginFrame(const ViewInfo& view, const Color4F& clearColor) {
    m_view = view;
    int w = 0, h = 0;
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    if (w != m_outW || h != m_outH) {
        // Size changed: every off-screen target must be remade.
        for (const Target& t : m_freeTargets) SDL_DestroyTexture(t.texture);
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
    SDL_Rect area{static_cast<int>(std::lround(view.offset.x)),
                  static_cast<int>(std::lround(h - view.offset.y - view.designSize.height * view.scale)),
                  static_cast<int>(std::lround(view.designSize.width * view.scale)),
                  static_cast<int>(std::lround(view.designSize.height * view.scale))};
    if (area.x > 0 || area.y > 0 || area.x + area.w < w || area.y + area.h < h) {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
    }
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    SDL_SetRenderDrawColor(m_renderer, byte(clearColor.r), byte(clearColor.g), byte(clearColor.b),
                           byte(clearColor.a));
    SDL_RenderFillRect(m_renderer, &area);
}

void SdlRenderer::runEndFrame() {
    // Unbalanced stencils (a node that threw its pairing off) are closed so the frame still shows.
    while (!m_stencils.empty()) {
        if (m_stencils.back().drawingMask) runBeginStencilContent();
        runEndStencil();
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

SdlRenderer::Target* SdlRenderer::drawingTarget() {
    // The innermost stencil drawing into targets; clip and pass-through stencils draw into their
    // parent's target.
    for (auto it = m_stencils.rbegin(); it != m_stencils.rend(); ++it)
        if (it->kind == Stencil::Kind::Targets) return it->drawingMask ? &it->mask : &it->content;
    return nullptr;
}

// Notes which part of the current stencil target a draw can change. composite reads only this
// footprint and clearTarget wipes only this footprint, so a draw that skipped this call would be
// missing on screen and could show up in the target's next use. Outside target stencils there is
// nothing to note.
void SdlRenderer::touched(PixelBox box) {
    Target* t = drawingTarget();
    if (!t) return;
    box = box.intersect(PixelBox{0, 0, m_outW, m_outH});
    if (!m_clipStack.empty()) {
        const PixelRect& c = m_clipStack.back();
        box = box.intersect(PixelBox{c.x, c.y, c.x + c.w, c.y + c.h});
    }
    t->drawn.add(box);
}

// Decides what happens to a draw made while a mask is being defined. True means it is dealt with,
// recorded or dropped; false means the caller must draw it. The first draw of a mask is held back
// because it may prove to be a single rectangle, which needs a clip and no off-screen targets.
bool SdlRenderer::recordMaskDraw(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                 const uint16_t* indices, std::size_t indexCount, const DrawState& state) {
    if (m_stencils.empty()) return false;
    Stencil& s = m_stencils.back();
    if (!s.drawingMask) return false;
    if (s.kind == Stencil::Kind::PassThrough) return true;  // no targets: the mask is not drawn
    if (s.kind != Stencil::Kind::Recording) return false;
    // startMaskTargets replays the first draw into the mask target, and the false result lets the
    // second follow it in order.
    if (!s.recorded.empty()) {
        // A second draw: not one rectangle.
        startMaskTargets(s);
        return false;
    }
    // The draw may be replayed after the caller has moved on, so the texture is retained and the
    // vertices and indices are copied.
    if (texture) texture->retain();
    s.recorded.push_back(MaskDraw{texture, std::vector<Vertex>(vertices, vertices + vertexCount),
                                  std::vector<uint16_t>(indices, indices + indexCount), state});
    return true;
}

void SdlRenderer::startMaskTargets(Stencil& s) {
    std::vector<MaskDraw> draws = std::move(s.recorded);
    s.recorded.clear();
    s.mask = takeTarget();
    s.content = takeTarget();
    if (!s.mask.texture || !s.content.texture) {
        // Drawing goes on unclipped.
        s.kind = Stencil::Kind::PassThrough;
    } else {
        s.kind = Stencil::Kind::Targets;
        setTarget(s.mask.texture);
        clearTarget(s.mask);
        for (const MaskDraw& d : draws)
            runDrawTriangles(d.texture, d.vertices.data(), d.vertices.size(), d.indices.data(),
                             d.indices.size(), d.state);
    }
    for (MaskDraw& d : draws)
        if (d.texture) d.texture->release();
}

// Called before a clip changes or another stencil starts. A recorded draw does not store its clip,
// so replaying it later would cut it with the wrong one.
void SdlRenderer::finishRecording() {
    if (!m_stencils.empty() && m_stencils.back().kind == Stencil::Kind::Recording &&
        m_stencils.back().drawingMask)
        startMaskTargets(m_stencils.back());
}

bool SdlRenderer::maskIsOneRectangle(const Stencil& s, PixelBox& box) {
    if (s.recorded.size() != 1) return false;
    const MaskDraw& d = s.recorded[0];
    m_xy.resize(d.vertices.size() * 2);
    for (std::size_t i = 0; i < d.vertices.size(); ++i) {
        toPixels(d.vertices[i].position, m_xy[2 * i], m_xy[2 * i + 1]);
        m_xy[2 * i] = std::round(m_xy[2 * i]);
        m_xy[2 * i + 1] = std::round(m_xy[2 * i + 1]);
    }
    if (!rectangleOf(d.vertices.size(), d.indices.data(), d.indices.size() - d.indices.size() % 3, box))
        return false;
    if (s.threshold >= 1.f) return true;  // every covered pixel counts
    // Otherwise every pixel's alpha must pass: a plain colour, or an opaque picture, above it.
    const unsigned limit = static_cast<unsigned>(std::max(0.f, s.threshold) * 255);
    for (const Vertex& v : d.vertices)
        if (v.color.a <= limit) return false;
    if (!d.texture) return true;
    const Region* region = nullptr;
    if (!sourceFor(d.texture, d.state, d.vertices.data(), d.vertices.size(), &region)) return false;
    return (d.state.grey ? d.texture->getGreyCopy() : d.texture)->isOpaque();
}

bool SdlRenderer::rectangleOf(std::size_t vertexCount, const uint16_t* idx, std::size_t indexCount,
                              PixelBox& box) const {
    // Four corners of an axis-aligned rectangle (pixel positions in m_xy), split along a diagonal.
    if (vertexCount != 4 || indexCount != 6) return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (idx[i] >= 4) return false;
    const float x0 = std::min({m_xy[0], m_xy[2], m_xy[4], m_xy[6]});
    const float x1 = std::max({m_xy[0], m_xy[2], m_xy[4], m_xy[6]});
    const float y0 = std::min({m_xy[1], m_xy[3], m_xy[5], m_xy[7]});
    const float y1 = std::max({m_xy[1], m_xy[3], m_xy[5], m_xy[7]});
    int corners = 0;  // one bit per corner seen
    for (int i = 0; i < 4; ++i) {
        const float x = m_xy[2 * i], y = m_xy[2 * i + 1];
        // Exact comparison of floats works because the callers have rounded the positions to whole
        // pixels.
        if ((x != x0 && x != x1) || (y != y0 && y != y1)) return false;
        // For corners (10,10), (20,10), (10,30), (20,30) the bits are 1, 2, 4 and 8, together 15.
        // Two vertices on the same corner leave a bit unset and fail below.
        corners |= 1 << ((x == x1 ? 1 : 0) + (y == y1 ? 2 : 0));
    }
    if (corners != 15 || x0 == x1 || y0 == y1) return false;
    // Each triangle has three different corners and the two share a diagonal.
    int shared = 0, sharedCount = 0;
    for (int a = 0; a < 3; ++a) {
        if (idx[a] == idx[(a + 1) % 3] || idx[3 + a] == idx[3 + (a + 1) % 3]) return false;
        for (int b = 3; b < 6; ++b)
            if (idx[a] == idx[b]) {
                shared |= 1 << idx[a];
                ++sharedCount;
            }
    }
    // With indices 0,1,2 and 1,3,2 the shared vertices are 1 and 2, so the count is 2. A count of
    // 3 would be the same triangle twice, covering only half of the rectangle.
    if (sharedCount != 2) return false;
    int p = -1, q = -1;
    for (int i = 0; i < 4; ++i)
        if (shared & (1 << i)) (p < 0 ? p : q) = i;
    // The shared pair must differ in both x and y. (20,10) and (10,30) do, so they form a
    // diagonal; if the pair were one side of the rectangle, the triangles would overlap and leave
    // a part uncovered.
    if (m_xy[2 * p] == m_xy[2 * q] || m_xy[2 * p + 1] == m_xy[2 * q + 1]) return false;
    box = PixelBox{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
    return true;
}

void SdlRenderer::runDrawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                   const uint16_t* indices, std::size_t indexCount, const DrawState& state) {
    if (!vertices || vertexCount == 0 || !indices || indexCount < 3) return;
    if (recordMaskDraw(texture, vertices, vertexCount, indices, indexCount, state)) return;
    bool solidMask = false;
    if (!m_stencils.empty() && m_stencils.back().kind == Stencil::Kind::Targets &&
        m_stencils.back().drawingMask && m_stencils.back().threshold >= 1.f) {
        // Without alpha testing every covered pixel counts, transparent texels included.
        solidMask = true;
    }
    const Region* region = nullptr;
    SDL_Texture* tex = solidMask ? nullptr : sourceFor(texture, state, vertices, vertexCount, &region);
    if (texture && !tex && !solidMask) return;
    m_xy.resize(vertexCount * 2);
    PixelBox box;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        toPixels(vertices[i].position, m_xy[2 * i], m_xy[2 * i + 1]);
        // Whole pixels: SDL copies axis-aligned quads as integer rectangles, truncating each on its
        // own, so neighbours sharing a fractional edge (nine-slice pieces) would leave a gap.
        m_xy[2 * i] = std::round(m_xy[2 * i]);
        m_xy[2 * i + 1] = std::round(m_xy[2 * i + 1]);
        box.add(PixelBox{static_cast<int>(m_xy[2 * i]), static_cast<int>(m_xy[2 * i + 1]),
                         static_cast<int>(m_xy[2 * i]) + 1, static_cast<int>(m_xy[2 * i + 1]) + 1});
    }
    touched(box);
    // Blending only where something can show through: a translucent vertex or picture.
    bool opaque = true;
    bool oneColour = true;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        if (vertices[i].color.a != 255) opaque = false;
        if (!(vertices[i].color == vertices[0].color)) oneColour = false;
    }
    if (tex && opaque) opaque = (state.grey ? texture->getGreyCopy() : texture)->isOpaque();
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (state.blend == BlendMode::Additive)
        mode = SDL_BLENDMODE_ADD;
    else if (state.blend == BlendMode::None || solidMask || opaque)
        mode = SDL_BLENDMODE_NONE;
    if (tex) {
        SDL_SetTextureBlendMode(tex, mode);
    } else {
        SDL_SetRenderDrawBlendMode(m_renderer, mode);
    }
    const std::size_t n = indexCount - indexCount % 3;
    PixelBox rect;
    if (!tex && (oneColour || solidMask) && rectangleOf(vertexCount, indices, n, rect)) {
        // A single-colour rectangle is a fill.
        const Color4B c = solidMask ? Color4B(255, 255, 255, 255) : vertices[0].color;
        if (mode == SDL_BLENDMODE_BLEND && fastFill(rect, c)) {
            ++m_drawCalls;
            return;
        }
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
        const SDL_Rect r{rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0};
        SDL_RenderFillRect(m_renderer, &r);
        ++m_drawCalls;
        return;
    }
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
        runDrawTriangles(texture, fan, 5, kFan, 12, state);
        return;
    }
    if (solidMask) {
        std::vector<SDL_Color> white(vertexCount, SDL_Color{255, 255, 255, 255});
        SDL_RenderGeometryRaw(m_renderer, nullptr, m_xy.data(), sizeof(float) * 2, white.data(),
                              sizeof(SDL_Color), nullptr, 0, static_cast<int>(vertexCount), indices,
                              static_cast<int>(n), 2);
    } else {
        static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours are passed as they are");
        const float* uv = tex ? &vertices[0].texCoord.x : nullptr;
        int uvStride = tex ? sizeof(Vertex) : 0;
        if (region) {
            // Onto the region: (u * W - x) / w. W and w are powers of two and x a whole texel, so each
            // step is exact and SDL's u' * w lands on the texel u * W did, less x.
            const float fw = static_cast<float>(texture->getPixelsWide());
            const float fh = static_cast<float>(texture->getPixelsHigh());
            const PixelBox& t = region->texels;
            const float x0 = static_cast<float>(t.x0), y0 = static_cast<float>(t.y0);
            const float rw = static_cast<float>(t.x1 - t.x0), rh = static_cast<float>(t.y1 - t.y0);
            m_uv.resize(vertexCount * 2);
            for (std::size_t i = 0; i < vertexCount; ++i) {
                m_uv[2 * i] = (vertices[i].texCoord.x * fw - x0) / rw;
                m_uv[2 * i + 1] = (vertices[i].texCoord.y * fh - y0) / rh;
            }
            uv = m_uv.data();
            uvStride = sizeof(float) * 2;
        }
        SDL_RenderGeometryRaw(m_renderer, tex, m_xy.data(), sizeof(float) * 2,
                              reinterpret_cast<const SDL_Color*>(&vertices[0].color), sizeof(Vertex), uv,
                              uvStride, static_cast<int>(vertexCount), indices, static_cast<int>(n), 2);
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
    // An edge with dx = 40, dy = 0, du = 0 and dv = 0.5 runs along x on screen but along v in the
    // picture, so the quad counts as turned. Equal lengths in either pair have no main direction
    // and give false.
    return (dx > dy) != (du > dv) && (dx != dy) && (du != dv);
}

void SdlRenderer::runPushClipRect(const Rect& r) {
    finishRecording();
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

void SdlRenderer::runPopClipRect() {
    finishRecording();
    if (!m_clipStack.empty()) m_clipStack.pop_back();
    applyClip();
}

void SdlRenderer::runBeginStencilMask(bool inverted, float alphaThreshold) {
    // A stencil inside a mask still being recorded: that mask is drawn for real first.
    finishRecording();
    Stencil s;
    s.previous = m_currentTarget;
    s.inverted = inverted;
    s.threshold = alphaThreshold;
    m_stencils.push_back(std::move(s));
}

void SdlRenderer::runBeginStencilContent() {
    if (m_stencils.empty()) return;
    Stencil& s = m_stencils.back();
    if (!s.drawingMask) return;
    PixelBox box;
    if (s.kind == Stencil::Kind::Recording) {
        if (s.recorded.empty()) {
            // Nothing drawn: a plain stencil hides everything, an inverted one nothing.
            s.kind = s.inverted ? Stencil::Kind::PassThrough : Stencil::Kind::Clip;
        } else if (!s.inverted && maskIsOneRectangle(s, box)) {
            s.kind = Stencil::Kind::Clip;
            for (MaskDraw& d : s.recorded)
                if (d.texture) d.texture->release();
            s.recorded.clear();
        } else {
            startMaskTargets(s);
        }
    }
    s.drawingMask = false;
    if (s.kind == Stencil::Kind::Clip) {
        pushPixelClip(box);
        s.contentClipped = true;
    } else if (s.kind == Stencil::Kind::Targets) {
        s.maskBox = s.mask.drawn;
        setTarget(s.content.texture);
        clearTarget(s.content);
        if (!s.inverted) {
            // Nothing outside the mask can show.
            pushPixelClip(s.maskBox);
            s.contentClipped = true;
        }
    }
}

// Copies a rectangle of a target into tightly packed 4-byte pixels, then makes m_currentTarget
// current again. The rectangle must lie inside the target, and out is of use only if the result is
// true.
bool SdlRenderer::readTarget(SDL_Texture* target, Uint32 format, int x, int y, int w, int h,
                             PixelBuffer& out) {
    out.resize(static_cast<std::size_t>(w) * h * 4);
    SDL_SetRenderTarget(m_renderer, target);
    SDL_Rect r{x, y, w, h};
    const bool ok = SDL_RenderReadPixels(m_renderer, &r, format, out.data(), w * 4) == 0;
    SDL_SetRenderTarget(m_renderer, m_currentTarget);
    applyClip();  // switching targets resets the clip
    return ok;
}

void SdlRenderer::runEndStencil() {
    if (m_stencils.empty()) return;
    if (m_stencils.back().drawingMask) runBeginStencilContent();
    Stencil s = std::move(m_stencils.back());
    m_stencils.pop_back();
    if (s.contentClipped) {
        if (!m_clipStack.empty()) m_clipStack.pop_back();
        applyClip();
    }
    if (s.kind == Stencil::Kind::Targets) composite(s);
    giveTarget(s.mask);
    giveTarget(s.content);
}

void SdlRenderer::composite(Stencil& s) {
    // Only the content's footprint can show; without inversion only where the mask was drawn too.
    PixelBox region = s.content.drawn.intersect(PixelBox{0, 0, m_outW, m_outH});
    if (!s.inverted) region = region.intersect(s.maskBox);
    setTarget(s.previous);
    if (region.empty()) return;
    touched(region);  // the parent's phase saw this region drawn
    const int x0 = region.x0, w = region.x1 - region.x0;
    if (!m_composite) {
        m_composite =
            SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_STREAMING, m_outW, m_bandRows);
        if (!m_composite) return;
        SDL_SetTextureBlendMode(m_composite, SDL_BLENDMODE_BLEND);
    }
    // A band of rows at a time: the buffers and the texture they go through stay small (each pixel
    // is combined and blended on its own, so bands give the same bytes as one pass).
    const unsigned limit = s.threshold >= 1.f ? 0u : static_cast<unsigned>(std::max(0.f, s.threshold) * 255);
    for (int y = region.y0; y < region.y1; y += m_bandRows) {
        const int h = std::min(m_bandRows, region.y1 - y);
        if (!readTarget(s.mask.texture, m_format, x0, y, w, h, m_maskRows) ||
            !readTarget(s.content.texture, m_format, x0, y, w, h, m_contentRows))
            return;
        // Alpha is the fourth byte in both formats used here.
        for (std::size_t i = 0; i < m_contentRows.size(); i += 4) {
            const bool inMask = m_maskRows[i + 3] > limit;
            std::uint8_t* p = &m_contentRows[i];
            if (inMask == s.inverted) {
                p[0] = p[1] = p[2] = p[3] = 0;
            } else if (p[3] > 0 && p[3] < 255) {
                // Targets hold premultiplied colour after blending; drawing expects straight.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(std::min(255, p[c] * 255 / p[3]));
            }
        }
        const SDL_Rect band{0, 0, w, h}, to{x0, y, w, h};
        SDL_UpdateTexture(m_composite, &band, m_contentRows.data(), w * 4);
        SDL_RenderCopy(m_renderer, m_composite, &band, &to);
    }
    ++m_drawCalls;
}

bool SdlRenderer::readFrame(RawImage& out) {
    if (!m_haveFrame || m_outW <= 0 || m_outH <= 0) return false;
    PixelBuffer px;
    SDL_Texture* saved = m_currentTarget;
    m_currentTarget = m_present ? m_frame : nullptr;
    // A presented GPU back buffer is undefined; a software output keeps its pixels.
    const bool ok = (!m_present || m_frame || m_software) &&
                    readTarget(m_currentTarget, SDL_PIXELFORMAT_RGBA32, 0, 0, m_outW, m_outH, px);
    m_currentTarget = saved;
    SDL_SetRenderTarget(m_renderer, saved);
    if (!ok) return false;
    out.width = m_outW;
    out.height = m_outH;
    out.rgba = std::move(px);
    return true;
}

bool writePngFile(const RawImage& img, const std::string& path) {
    if (img.empty() || img.rgba.size() < static_cast<size_t>(img.width) * img.height * 4) return false;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.rgba.data()), img.width, img.height,
                                           32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) log("png: cannot write %s: %s", path.c_str(), IMG_GetError());
    return ok;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    RawImage img;
    if (!readFrame(img)) {
        log("screenshot: no frame to save");
        return false;
    }
    return writePngFile(img, path);
}

// --- recording: a frame is drawn only when it differs from the one shown ---

void SdlRenderer::beginFrame(const ViewInfo& view, const Color4F& clearColor) {
    releaseRecorded(m_recording);
    m_inFrame = m_shown;
    if (!m_inFrame) return;
    m_recording.view = view;
    m_recording.clear = clearColor;
    m_recording.valid = true;
}

void SdlRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                const uint16_t* indices, std::size_t indexCount, const DrawState& state) {
    if (!m_inFrame || !vertices || vertexCount == 0 || !indices || indexCount < 3) return;
    Command c;
    c.kind = Command::Kind::Draw;
    c.state = state;
    c.texture = texture;
    if (texture) {
        texture->retain();
        c.contentId = texture->getContentId();
    }
    c.firstVertex = static_cast<std::uint32_t>(m_recording.vertices.size());
    c.vertexCount = static_cast<std::uint32_t>(vertexCount);
    c.firstIndex = static_cast<std::uint32_t>(m_recording.indices.size());
    c.indexCount = static_cast<std::uint32_t>(indexCount);
    m_recording.vertices.insert(m_recording.vertices.end(), vertices, vertices + vertexCount);
    m_recording.indices.insert(m_recording.indices.end(), indices, indices + indexCount);
    m_recording.commands.push_back(c);
}

void SdlRenderer::pushClipRect(const Rect& designRect) {
    if (!m_inFrame) return;
    Command c;
    c.kind = Command::Kind::PushClip;
    c.clip = designRect;
    m_recording.commands.push_back(c);
}

void SdlRenderer::popClipRect() {
    if (!m_inFrame) return;
    Command c;
    c.kind = Command::Kind::PopClip;
    m_recording.commands.push_back(c);
}

void SdlRenderer::beginStencilMask(bool inverted, float alphaThreshold) {
    if (!m_inFrame) return;
    Command c;
    c.kind = Command::Kind::StencilMask;
    c.inverted = inverted;
    c.threshold = alphaThreshold;
    m_recording.commands.push_back(c);
}

void SdlRenderer::beginStencilContent() {
    if (!m_inFrame) return;
    Command c;
    c.kind = Command::Kind::StencilContent;
    m_recording.commands.push_back(c);
}

void SdlRenderer::endStencil() {
    if (!m_inFrame) return;
    Command c;
    c.kind = Command::Kind::StencilEnd;
    m_recording.commands.push_back(c);
}

void SdlRenderer::endFrame() {
    if (!m_inFrame) return;
    m_inFrame = false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    const bool same =
        !m_forceDraw && m_haveFrame && w == m_outW && h == m_outH && sameFrame(m_recording, m_last);
    if (same) {
        ++m_framesUnchanged;
    } else {
        m_forceDraw = false;
        ++m_framesDrawn;
        const bool sceneChanged = m_dropUnusedAfterNextFrame;
        m_dropUnusedAfterNextFrame = false;
        // The old scene's pictures go before the new scene's are uploaded, so the two never add up.
        prepareUploads(m_recording, sceneChanged);
        drawRecorded(m_recording);
        if (sceneChanged)
            log("scene change: %s, %zu sheet regions (%llu sheet decodes so far)",
                Texture2D::describeMemory().c_str(), getRegionCount(),
                static_cast<unsigned long long>(m_regionDecodes));
    }
    // The frame shown is kept to compare with (by content id: no reference to its pictures).
    releasePictures(m_recording);
    if (!same) std::swap(m_recording, m_last);
    releaseRecorded(m_recording);
}

void SdlRenderer::setOutputShown(bool shown) {
    if (shown && !m_shown) m_forceDraw = true;
    m_shown = shown;
}

void SdlRenderer::sceneChanged() { m_dropUnusedAfterNextFrame = true; }

void SdlRenderer::releasePictures(FrameRecord& f) {
    for (Command& c : f.commands)
        if (c.texture) {
            c.texture->release();
            c.texture = nullptr;
        }
}

void SdlRenderer::releaseRecorded(FrameRecord& f) {
    releasePictures(f);
    f.commands.clear();
    f.vertices.clear();
    f.indices.clear();
    f.valid = false;
}

bool SdlRenderer::sameFrame(const FrameRecord& a, const FrameRecord& b) {
    if (!a.valid || !b.valid) return false;
    const ViewInfo &va = a.view, &vb = b.view;
    if (va.frameSize.width != vb.frameSize.width || va.frameSize.height != vb.frameSize.height ||
        va.designSize.width != vb.designSize.width || va.designSize.height != vb.designSize.height ||
        va.scale != vb.scale || va.offset.x != vb.offset.x || va.offset.y != vb.offset.y)
        return false;
    if (a.clear.r != b.clear.r || a.clear.g != b.clear.g || a.clear.b != b.clear.b || a.clear.a != b.clear.a)
        return false;
    if (a.commands.size() != b.commands.size() || a.vertices.size() != b.vertices.size() ||
        a.indices.size() != b.indices.size())
        return false;
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        const Command &x = a.commands[i], &y = b.commands[i];
        if (x.kind != y.kind) return false;
        switch (x.kind) {
            case Command::Kind::Draw:
                if (x.contentId != y.contentId || x.state.blend != y.state.blend ||
                    x.state.grey != y.state.grey || x.vertexCount != y.vertexCount ||
                    x.indexCount != y.indexCount)
                    return false;
                break;
            case Command::Kind::PushClip:
                if (x.clip.origin.x != y.clip.origin.x || x.clip.origin.y != y.clip.origin.y ||
                    x.clip.size.width != y.clip.size.width || x.clip.size.height != y.clip.size.height)
                    return false;
                break;
            case Command::Kind::StencilMask:
                if (x.inverted != y.inverted || x.threshold != y.threshold) return false;
                break;
            default:
                break;
        }
    }
    static_assert(sizeof(Vertex) == 5 * sizeof(float), "vertices compare as bytes");
    // (An empty frame has no buffers to compare: memcmp must not see their null data.)
    return (a.vertices.empty() ||
            std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vertex)) == 0) &&
           (a.indices.empty() ||
            std::memcmp(a.indices.data(), b.indices.data(), a.indices.size() * sizeof(uint16_t)) == 0);
}

void SdlRenderer::drawRecorded(const FrameRecord& f) {
    runBeginFrame(f.view, f.clear);
    for (const Command& c : f.commands) {
        switch (c.kind) {
            case Command::Kind::Draw:
                runDrawTriangles(c.texture, &f.vertices[c.firstVertex], c.vertexCount,
                                 &f.indices[c.firstIndex], c.indexCount, c.state);
                break;
            case Command::Kind::PushClip:
                runPushClipRect(c.clip);
                break;
            case Command::Kind::PopClip:
                runPopClipRect();
                break;
            case Command::Kind::StencilMask:
                runBeginStencilMask(c.inverted, c.threshold);
                break;
            case Command::Kind::StencilContent:
                runBeginStencilContent();
                break;
            case Command::Kind::StencilEnd:
                runEndStencil();
                break;
        }
    }
    runEndFrame();
}

void SdlRenderer::dropUploadsNotIn(const FrameRecord& f) {
    // Everything the new scene's first frame does not draw: the renderer's copies go; the pictures
    // decode (or copy their kept pixels) again if they are drawn later.
    std::vector<Texture2D*> used;
    for (const Command& c : f.commands)
        if (c.kind == Command::Kind::Draw && c.texture)
            used.push_back(c.state.grey ? c.texture->getGreyCopy() : c.texture);
    std::sort(used.begin(), used.end());
    std::vector<Texture2D*> unused;
    for (const auto& [u, t] : m_uploads)
        if (!std::binary_search(used.begin(), used.end(), t)) unused.push_back(t);
    for (Texture2D* t : unused) {
        auto still =
            std::find_if(m_uploads.begin(), m_uploads.end(), [t](const auto& kv) { return kv.second == t; });
        if (still == m_uploads.end()) continue;
        if (t->backendSlot().handle == still->first)
            t->releaseBackend();
        else
            destroyUpload(this, still->first);
    }
}

// --- blended fills ---

bool SdlRenderer::fastFill(const PixelBox& rect, Color4B colour) {
    // Only worth it for large fills on our own output: smaller ones stay in SDL's queue.
    if (!m_software || m_currentTarget || !m_outputSurface) return false;
    PixelBox b = rect.intersect(PixelBox{0, 0, m_outW, m_outH});
    if (!m_clipStack.empty()) {
        const PixelRect& c = m_clipStack.back();
        b = b.intersect(PixelBox{c.x, c.y, c.x + std::max(c.w, 0), c.y + std::max(c.h, 0)});
    }
    if (b.empty()) return true;
    if (static_cast<long>(b.x1 - b.x0) * (b.y1 - b.y0) < 4096) return false;
    SDL_RenderFlush(m_renderer);  // what was queued before lies under the fill
    SDL_Surface* surface = m_outputSurface();
    if (!surface || surface->w != m_outW || surface->h != m_outH) return false;
    const SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    return blendFill(surface, r, colour);
}

}  // namespace engine
