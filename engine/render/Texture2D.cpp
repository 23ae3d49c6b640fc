/*
 * Builds pictures from raw pixels or file bytes and moves their pixels between three places: the
 * kept file bytes, the memory buffer and the renderer's slot. A picture whose buffer is empty but
 * whose width and height are set is normal: getImage(), decodeInto() or decodeRows() produce the
 * pixels on demand. Once the renderer has filled the slot it calls uploaded(), which notes the
 * opacity and lets reloadable pixels go. A grey copy belongs to its original and takes its pixels
 * from it, so changed() on the original discards the copy. The live list and the id counter are
 * plain globals without locking, so textures must be made, changed and destroyed on one thread.
 */
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {
// Incremented before use, so the first id handed out is 1. The constructor and changed() draw from
// the same counter, which is what keeps ids unique across textures.
std::uint64_t g_lastContentId = 0;
Texture2D* g_live = nullptr;  // head of the list of textures alive
}  // namespace

// Links itself in at the head of the live list, which needs no search; the destructor unlinks it.
Texture2D::Texture2D() : m_contentId(++g_lastContentId) {
    m_nextLive = g_live;
    if (g_live) g_live->m_prevLive = this;
    g_live = this;
}

// Walks the live list on each call, so nothing has to be kept up to date elsewhere. Grey copies
// are textures of their own and count as separate pictures.
Texture2D::Memory Texture2D::memoryInUse() {
    Memory m;
    for (const Texture2D* t = g_live; t; t = t->m_nextLive) {
        ++m.pictures;
        if (t->m_slot.handle) {
            ++m.uploads;
            m.uploadBytes += t->m_slot.bytes;
        }
        // Capacity rather than size, since reserved bytes occupy memory too.
        m.pixelBytes += t->m_image.rgba.capacity();
        m.fileBytes += t->m_encoded.capacity();
    }
    return m;
}

std::string Texture2D::describeMemory() {
    const Memory m = memoryInUse();
    auto mb = [](std::size_t b) { return static_cast<double>(b) / (1024.0 * 1024.0); };
    char line[160];
    std::snprintf(line, sizeof line,
                  "textures: %zu uploaded %.1f MB, pixels %.1f MB, files %.1f MB (%zu pictures)", m.uploads,
                  mb(m.uploadBytes), mb(m.pixelBytes), mb(m.fileBytes), m.pictures);
    return line;
}

// The buffer must match the size exactly: 3 x 2 pixels need 24 bytes, anything else gives null. A
// picture with a size but no pixels is therefore refused here, and createFromFileBytes() builds
// those itself.
Texture2D* Texture2D::createWithImage(RawImage image) {
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return nullptr;
    Texture2D* t = new Texture2D();
    t->m_image = std::move(image);
    t->autorelease();
    return t;
}

namespace {

// Colour-keyed and palette pictures go through SDL's surface conversion; the rest is converted
// straight into `rgba` (s->w x s->h x 4 bytes).
bool convertSurface(SDL_Surface* s, std::uint8_t* rgba) {
    // SDL_ConvertPixels sees only a format and raw bytes, so a palette or colour key held by the
    // surface would be lost. If it fails, the surface conversion below is tried as well.
    if (!SDL_ISPIXELFORMAT_INDEXED(s->format->format) && !SDL_HasColorKey(s)) {
        SDL_LockSurface(s);
        const bool ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                                          SDL_PIXELFORMAT_RGBA32, rgba, s->w * 4) == 0;
        SDL_UnlockSurface(s);
        if (ok) return true;
    }
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return false;
    SDL_LockSurface(c);
    // Copied row by row because a surface's pitch may be larger than width x 4, while the target
    // is tightly packed.
    for (int y = 0; y < c->h; ++y)
        std::memcpy(rgba + static_cast<std::size_t>(y) * c->w * 4,
                    static_cast<const std::uint8_t*>(c->pixels) + y * c->pitch,
                    static_cast<std::size_t>(c->w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return true;
}

// Pictures this large are only checked and sized when read from a file; their pixels are decoded when
// first drawn, straight into the texture.
constexpr std::size_t kDeferredBytes = 1024 * 1024;

// Into a picture of its own, or (`into` given) into width x height x 4 bytes when the picture has
// that size. With `sizeOnlyFrom`, a picture of that many bytes or more gets its size alone.
bool decodeWithSdlImage(const std::uint8_t* data, std::size_t size, const char* type, RawImage& out,
                        std::string* error, std::uint8_t* into = nullptr, int width = 0, int height = 0,
                        std::size_t sizeOnlyFrom = SIZE_MAX) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    // The 1 makes SDL_image close the stream whether or not loading succeeds, so it must not be
    // closed again here.
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, type);
    if (!s) {
        if (error) *error = IMG_GetError();
        return false;
    }
    bool ok = false;
    // The size limits come first; the branches below multiply the sides or write through `into`,
    // where a picture of another size would overrun the caller's buffer.
    if (s->w <= 0 || s->h <= 0 || s->w > kMaxTextureSide || s->h > kMaxTextureSide) {
        if (error) *error = "bad picture size";
    } else if (into && (s->w != width || s->h != height)) {
        if (error) *error = "its pixels do not have the size its header gives";
    } else if (into) {
        ok = convertSurface(s, into);
    } else if (static_cast<std::size_t>(s->w) * s->h * 4 >= sizeOnlyFrom) {
        // With the 1 MB limit, 512 x 512 x 4 = 1048576 bytes lands here, while 512 x 511 is
        // converted below. A set size with empty pixels is what getImage() later recognises as
        // still to be decoded.
        out.width = s->w;
        out.height = s->h;
        ok = true;
    } else {
        out.width = s->w;
        out.height = s->h;
        out.rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
        ok = convertSurface(s, out.rgba.data());
    }
    SDL_FreeSurface(s);
    return ok;
}

// PNG or JPEG bytes.
const char* sdlImageType(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() < 4) return nullptr;
    if (std::memcmp(bytes.data(), kPng, 4) == 0) return "PNG";
    if (bytes[0] == 0xff && bytes[1] == 0xd8) return "JPG";
    return nullptr;
}

// Chooses the decoder by the leading bytes, not by file name. The lower bound of 4 keeps the
// signature comparisons inside the data; the upper bound keeps the size within the int that SDL
// takes.
bool decodeImage(const std::uint8_t* data, std::size_t size, RawImage& img, std::string* error) {
    if (!data || size < 4 || size > 0x7fffffff) {
        if (error) *error = "empty file";
        return false;
    }
    static const std::uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    if (std::memcmp(data, kPng, 4) == 0) return decodeWithSdlImage(data, size, "PNG", img, error);
    if (data[0] == 0xff && data[1] == 0xd8) return decodeWithSdlImage(data, size, "JPG", img, error);
    // The third form has its mark at offset 44, so the size is checked first and shorter data
    // never reaches that comparison.
    if (std::memcmp(data, "CCZ!", 4) == 0 || std::memcmp(data, "PVR\3", 4) == 0 ||
        (size >= 52 && std::memcmp(data + 44, "PVR!", 4) == 0))
        return decodePvrCcz(data, size, img, error);
    if (error) *error = "unknown picture format";
    return false;
}

}  // namespace

// Keeps the pixels but not the bytes, so unless createFromFileBytes() adds them afterwards the
// picture cannot be reloaded and uploaded() leaves its pixels alone.
Texture2D* Texture2D::createWithData(const std::uint8_t* data, std::size_t size, const std::string& nameHint,
                                     std::string* error) {
    RawImage img;
    if (!decodeImage(data, size, img, error)) return nullptr;
    Texture2D* t = createWithImage(std::move(img));
    if (t) t->m_path = nameHint;
    return t;
}

Texture2D* Texture2D::createFromFileBytes(std::vector<std::uint8_t> bytes, const std::string& nameHint,
                                          std::string* error) {
    const std::uint8_t* d = bytes.data();
    const std::size_t n = bytes.size();
    Texture2D* t = nullptr;
    if (n >= 4 && (std::memcmp(d, "CCZ!", 4) == 0 || std::memcmp(d, "PVR\3", 4) == 0)) {
        // Sheets: tens of megabytes once decoded, most not drawn for a while after they are loaded.
        RawImage sized;
        if (!readPvrCczSize(d, n, sized.width, sized.height, error)) return nullptr;
        t = new Texture2D();
        t->m_image = std::move(sized);
        t->autorelease();
    } else if (const char* type = sdlImageType(bytes)) {
        // Decoded now to check it (and learn its size); a large one keeps no pixels until it is drawn.
        RawImage img;
        if (!decodeWithSdlImage(d, n, type, img, error, nullptr, 0, 0, kDeferredBytes)) return nullptr;
        t = new Texture2D();
        t->m_image = std::move(img);
        t->autorelease();
    } else {
        // Whatever the two branches above do not recognise, such as data with "PVR!" at offset 44,
        // is decoded in full at once.
        t = createWithData(d, n, nameHint, error);
        if (!t) return nullptr;
    }
    t->m_path = nameHint;
    // Moved last, because `d` points into these bytes while decoding. Having them here is what
    // makes the picture reloadable.
    t->m_encoded = std::move(bytes);
    return t;
}

// The handles go first, while the grey copy is still there to give up its own. The head of the
// live list moves on only when this texture was the head.
Texture2D::~Texture2D() {
    releaseBackend();
    if (m_grey) m_grey->release();
    if (m_prevLive) m_prevLive->m_nextLive = m_nextLive;
    if (m_nextLive) m_nextLive->m_prevLive = m_prevLive;
    if (g_live == this) g_live = m_nextLive;
}

// Clearing the slot after destroying the handle makes a second call harmless. The grey copy's
// handle goes too, but both pictures keep their pixels and file bytes.
void Texture2D::releaseBackend() {
    if (m_slot.handle && m_slot.destroy) m_slot.destroy(m_slot.owner, m_slot.handle);
    m_slot = BackendSlot();
    if (m_grey) m_grey->releaseBackend();
}

const RawImage& Texture2D::getImage() {
    // A failed reload is remembered until changed(), so a broken file is not decoded and logged
    // again on each draw or hit test. The caller gets the size with empty pixels.
    if (m_image.rgba.empty() && !m_image.empty() && !m_reloadFailed && !reloadPixels()) m_reloadFailed = true;
    return m_image;
}

// Works in a local picture and moves the pixels over only at the end, so a failure leaves m_image
// as it was.
bool Texture2D::reloadPixels() {
    RawImage img;
    if (m_isGrey) {
        if (!m_greySource) return false;
        const RawImage& src = m_greySource->getImage();
        if (src.rgba.empty()) return false;
        img.width = src.width;
        img.height = src.height;
        img.rgba.resize(src.rgba.size());
        makeGrey(src.rgba.data(), src.rgba.size() / 4, img.rgba.data());
        // Asking for the original's pixels may have decoded them again just for this; they go at
        // once if the renderer already holds them.
        m_greySource->dropPixelsIfUploaded();
    } else {
        if (m_encoded.empty()) return false;
        std::string why;
        if (!decodeImage(m_encoded.data(), m_encoded.size(), img, &why)) {
            log("texture: cannot decode %s: %s", m_path.c_str(), why.c_str());
            return false;
        }
        // Callers have already laid out buffers and textures by the size known so far, so
        // different pixels are refused rather than adopted.
        if (img.width != m_image.width || img.height != m_image.height) {
            log("texture: cannot decode %s: its pixels do not have the size its header gives",
                m_path.c_str());
            return false;
        }
    }
    m_image.rgba = std::move(img.rgba);
    return true;
}

bool Texture2D::isOpaque() {
    // Grey keeps alpha: a copy not made yet is as opaque as its original.
    if (m_opacity == Opacity::Unknown && m_image.rgba.empty() && m_greySource)
        return m_greySource->isOpaque();
    // Scans the pixels once and keeps the answer. Without pixels the state stays Unknown and the
    // result is false, so a later call can still find out.
    if (m_opacity == Opacity::Unknown && !m_image.rgba.empty()) {
        m_opacity = Opacity::Opaque;
        const std::uint8_t* p = m_image.rgba.data();
        const std::uint8_t* end = p + m_image.rgba.size();
        // Alpha is the fourth byte of each pixel: offsets 3, 7, 11 and so on.
        for (p += 3; p < end; p += 4) {
            if (*p != 255) {
                m_opacity = Opacity::Translucent;
                break;
            }
        }
    }
    return m_opacity == Opacity::Opaque;
}

// The same scan for pixels written to a caller's buffer, since m_image stays empty there and
// isOpaque() would have nothing to look at.
void Texture2D::learnOpacity(const std::uint8_t* rgba) {
    if (m_opacity != Opacity::Unknown) return;
    m_opacity = Opacity::Opaque;
    const std::uint8_t* end = rgba + static_cast<std::size_t>(m_image.width) * m_image.height * 4;
    for (const std::uint8_t* p = rgba + 3; p < end; p += 4)
        if (*p != 255) {
            m_opacity = Opacity::Translucent;
            break;
        }
}

bool Texture2D::decodeInto(std::uint8_t* rgba) {
    // Refuses when the pixels are already in memory; the caller takes them from getImage() without
    // decoding.
    if (!rgba || m_image.empty() || !m_image.rgba.empty() || m_reloadFailed) return false;
    const std::size_t count = static_cast<std::size_t>(m_image.width) * m_image.height;
    if (m_isGrey) {
        if (!m_greySource) return false;
        if (m_greySource->hasPixels()) {
            makeGrey(m_greySource->m_image.rgba.data(), count, rgba);
        } else {
            // The original decodes its colours into the same buffer, learning its own opacity on
            // the way, and they are then turned grey there.
            if (!m_greySource->decodeInto(rgba)) return false;
            makeGrey(rgba, count, rgba);  // pixel by pixel: in place is safe
        }
    } else {
        std::string why;
        bool ok;
        if (const char* type = sdlImageType(m_encoded)) {
            // Converted from the decoder's surface straight into `rgba`: no picture-sized copy between.
            RawImage unused;
            ok = decodeWithSdlImage(m_encoded.data(), m_encoded.size(), type, unused, &why, rgba,
                                    m_image.width, m_image.height);
        } else if (m_encoded.size() >= 4 && std::memcmp(m_encoded.data(), "CCZ!", 4) == 0) {
            ok = decodePvrCczInto(m_encoded.data(), m_encoded.size(), m_image.width, m_image.height, rgba,
                                  &why);
        } else {
            // Other formats have no direct path. This is not marked as a failure, so getImage()
            // can still decode them.
            return false;
        }
        if (!ok) {
            log("texture: cannot decode %s: %s", m_path.c_str(), why.c_str());
            // Stops further attempts, and so further log lines, until the pixels are replaced.
            m_reloadFailed = true;
            return false;
        }
    }
    learnOpacity(rgba);
    return true;
}

namespace {
// Passes rows on and notes whether any pixel is translucent.
struct RowScan {
    // The decoder takes a plain function and a context pointer, so this struct travels as the
    // context and carries the real receiver inside. After the first translucent pixel the scan
    // stops but rows are still passed on.
    RowSink row;
    void* context;
    int width;
    bool translucent = false;
    static void sink(void* self, int y, const std::uint8_t* rgba) {
        auto* s = static_cast<RowScan*>(self);
        if (!s->translucent)
            for (const std::uint8_t *p = rgba + 3, *end = rgba + std::size_t(s->width) * 4; p < end; p += 4)
                if (*p != 255) {
                    s->translucent = true;
                    break;
                }
        s->row(s->context, y, rgba);
    }
};
}  // namespace

bool Texture2D::isSheet() const {
    return m_encoded.size() >= 4 && std::memcmp(m_encoded.data(), "CCZ!", 4) == 0;
}

bool Texture2D::decodeRows(RowSink row, void* context, int rows) {
    if (!row || m_isGrey || m_image.empty() || m_reloadFailed) return false;
    RowScan scan{row, context, m_image.width};
    const std::size_t rowBytes = static_cast<std::size_t>(m_image.width) * 4;
    if (m_image.rgba.empty() && m_encoded.size() >= 4 && std::memcmp(m_encoded.data(), "CCZ!", 4) == 0) {
        std::string why;
        // The first pass checks the whole stream (and learns the opacity); later ones stop early.
        if (!decodePvrCczRows(m_encoded.data(), m_encoded.size(), m_image.width, m_image.height,
                              &RowScan::sink, &scan, &why, m_streamChecked ? rows : -1)) {
            log("texture: cannot decode %s: %s", m_path.c_str(), why.c_str());
            m_reloadFailed = true;
            return false;
        }
        // A later pass may have stopped after `rows`, so what it saw must not decide the opacity.
        // The full first pass has settled that already.
        if (m_streamChecked) return true;
        m_streamChecked = true;
    } else {
        // For other pictures the whole image is brought into memory first and handed out from
        // there.
        const RawImage& img = getImage();
        if (img.rgba.empty()) return false;
        for (int y = 0; y < img.height; ++y) RowScan::sink(&scan, y, img.rgba.data() + rowBytes * y);
    }
    if (m_opacity == Opacity::Unknown) m_opacity = scan.translucent ? Opacity::Translucent : Opacity::Opaque;
    return true;
}

void Texture2D::uploaded() {
    // Generated pictures have no source to decode from, so their pixels must stay.
    if (m_encoded.empty() && !m_greySource) return;
    isOpaque();  // known before the pixels go
    dropPixelsIfUploaded();
}

void Texture2D::dropPixelsIfUploaded() {
    if (m_encoded.empty() && !m_greySource) return;
    // Pixels go only when the renderer holds this very version. The slot must therefore be filled,
    // version included, before uploaded() is called.
    if (!m_slot.handle || m_slot.version != m_version) return;
    // Swapping with an empty temporary gives up the storage itself. Width and height stay, so the
    // picture can be decoded again.
    PixelBuffer().swap(m_image.rgba);
}

// The copy stays owned by this texture and is released by changed() and the destructor, so a
// pointer to it should be fetched again after the pixels change. Asking a grey copy returns
// itself.
Texture2D* Texture2D::getGreyCopy() {
    if (m_isGrey) return this;
    if (!m_grey) {
        m_grey = new Texture2D();
        m_grey->m_image.width = m_image.width;
        m_grey->m_image.height = m_image.height;
        m_grey->m_isGrey = true;
        m_grey->m_greySource = this;
        m_grey->m_path = m_path;
        // Made from the pixels now when they are here; otherwise when it is first drawn.
        if (!m_image.rgba.empty()) m_grey->reloadPixels();
    }
    return m_grey;
}

// The bounds are tested before getImage(), so a point outside costs no decoding. In a picture 10
// wide, pixel (2, 1) has its alpha at byte (1 x 10 + 2) x 4 + 3 = 51.
std::uint8_t Texture2D::alphaAt(int x, int y) {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) return 0;
    const RawImage& img = getImage();
    if (img.rgba.empty()) return 0;
    return img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3];
}

// Must follow each replacement of the pixels. The new version marks the uploaded copy as stale,
// and the grey copy is dropped because it shows the old pixels; the next getGreyCopy() makes a new
// one.
void Texture2D::changed() {
    ++m_version;
    m_contentId = ++g_lastContentId;
    m_opacity = Opacity::Unknown;
    m_reloadFailed = false;
    if (m_grey) {
        m_grey->release();
        m_grey = nullptr;
    }
}

void Texture2D::setImage(RawImage image) {
    m_image = std::move(image);
    changed();
}

void Texture2D::setColourKeepingAlpha(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Brings dropped pixels back before painting them in place; if that fails, nothing changes and
    // no new version is announced.
    if (getImage().rgba.empty()) return;
    paintKeepingAlpha(m_image.rgba.data(), m_image.rgba.size() / 4, r, g, b);
    changed();
}

}  // namespace engine
