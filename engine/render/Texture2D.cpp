#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

Texture2D* Texture2D::createWithImage(RawImage image) {
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return nullptr;
    Texture2D* t = new Texture2D();
    t->m_image = std::move(image);
    t->autorelease();
    return t;
}

namespace {

bool decodeWithSdlImage(const std::uint8_t* data, std::size_t size, const char* type, RawImage& out,
                        std::string* error) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, type);
    if (!s) {
        if (error) *error = IMG_GetError();
        return false;
    }
    bool ok = false;
    if (s->w > 0 && s->h > 0 && s->w <= kMaxTextureSide && s->h <= kMaxTextureSide) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        if (c) {
            out.width = c->w;
            out.height = c->h;
            out.rgba.resize(static_cast<std::size_t>(c->w) * c->h * 4);
            SDL_LockSurface(c);
            for (int y = 0; y < c->h; ++y)
                std::memcpy(&out.rgba[static_cast<std::size_t>(y) * c->w * 4],
                            static_cast<const std::uint8_t*>(c->pixels) + y * c->pitch,
                            static_cast<std::size_t>(c->w) * 4);
            SDL_UnlockSurface(c);
            SDL_FreeSurface(c);
            ok = true;
        }
    } else if (error) {
        *error = "bad picture size";
    }
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

Texture2D* Texture2D::createWithData(const std::uint8_t* data, std::size_t size, const std::string& nameHint,
                                     std::string* error) {
    if (!data || size < 4 || size > 0x7fffffff) {
        if (error) *error = "empty file";
        return nullptr;
    }
    RawImage img;
    bool ok = false;
    static const std::uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    if (std::memcmp(data, kPng, 4) == 0) {
        ok = decodeWithSdlImage(data, size, "PNG", img, error);
    } else if (data[0] == 0xff && data[1] == 0xd8) {
        ok = decodeWithSdlImage(data, size, "JPG", img, error);
    } else if (std::memcmp(data, "CCZ!", 4) == 0 || std::memcmp(data, "PVR\3", 4) == 0 ||
               (size >= 52 && std::memcmp(data + 44, "PVR!", 4) == 0)) {
        ok = decodePvrCcz(data, size, img, error);
    } else {
        if (error) *error = "unknown picture format";
    }
    if (!ok) return nullptr;
    Texture2D* t = createWithImage(std::move(img));
    if (t) t->m_path = nameHint;
    return t;
}

Texture2D::~Texture2D() {
    releaseBackend();
    if (m_grey) m_grey->release();
}

void Texture2D::releaseBackend() {
    if (m_slot.handle && m_slot.destroy) m_slot.destroy(m_slot.owner, m_slot.handle);
    m_slot = BackendSlot();
    if (m_grey) m_grey->releaseBackend();
}

Texture2D* Texture2D::getGreyCopy() {
    if (m_isGrey) return this;
    if (!m_grey) {
        RawImage g;
        g.width = m_image.width;
        g.height = m_image.height;
        g.rgba.resize(m_image.rgba.size());
        makeGrey(m_image.rgba.data(), m_image.rgba.size() / 4, g.rgba.data());
        m_grey = new Texture2D();
        m_grey->m_image = std::move(g);
        m_grey->m_isGrey = true;
        m_grey->m_path = m_path;
    }
    return m_grey;
}

std::uint8_t Texture2D::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) return 0;
    return m_image.rgba[(static_cast<std::size_t>(y) * m_image.width + x) * 4 + 3];
}

void Texture2D::setImage(RawImage image) {
    m_image = std::move(image);
    ++m_version;
    if (m_grey) {
        m_grey->release();
        m_grey = nullptr;
    }
}

}  // namespace engine
