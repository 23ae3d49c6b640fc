/*
 * Converts images and tones to and from the byte formats the package ships, working wholly in
 * memory. A packed texture goes through encodePvr3Rgba8888 and then wrapCcz; unwrapCcz followed by
 * decodePvr3Rgba8888 reads it back. Pixels enter as RGBA with straight alpha; PNG keeps them so,
 * JPEG flattens them onto black, and PVR stores them premultiplied. Functions that can fail return
 * false, and the byte order helpers at the top fix the layout whatever the host machine is.
 */
#include "Codecs.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

namespace respack {

namespace {
void pngWrite(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
void pngFlush(png_structp) {}

struct PngReadState {
    const Bytes* in;
    size_t pos;
};
// Hands libpng the next len bytes of the buffer. Running short calls png_error, which does not
// return: it jumps back to the setjmp in decodePng, so the copy below never reads past the end.
void pngRead(png_structp png, png_bytep data, png_size_t len) {
    auto* st = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (st->pos + len > st->in->size()) png_error(png, "truncated");
    std::memcpy(data, st->in->data() + st->pos, len);
    st->pos += len;
}

void putBe16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void putBe32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void putLe32(Bytes& b, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void putLe16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
std::uint32_t getLe32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t getBe32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
}  // namespace

// Writes 8-bit RGBA rows with straight alpha. On failure out may hold a partial file, so callers
// should use it only when the result is true.
bool encodePng(const Image& img, Bytes& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a non-zero value, so this branch is the
    // shared cleanup for the calls below as well as for a failed info struct.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, img.width(), img.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height(); ++y) png_write_row(png, const_cast<png_bytep>(img.row(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Accepts the various PNG colour types and brings them to four 8-bit channels. The output image is
// replaced only after the whole file has been read, so a failed decode leaves it as it was.
bool decodePng(const Bytes& in, Image& out) {
    if (in.size() < 8 || png_sig_cmp(in.data(), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Reading starts at 0 although the signature was checked above, because libpng has not been
    // told to skip those bytes and expects to read them itself.
    PngReadState st{&in, 0};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &st, pngRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    // Checked before the image is allocated, so a header with huge dimensions cannot trigger a
    // huge allocation.
    if (w > 8192 || h > 8192) png_error(png, "too large");
    // These four settings make every row exactly width * 4 bytes, the size of an image row:
    // palettes and low bit depths are expanded, 16-bit samples cut to 8, grey widened to RGB, and
    // opaque alpha added where there is none. They must come before png_read_update_info, which
    // puts them into effect.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    Image img(static_cast<int>(w), static_cast<int>(h));
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, img.row(static_cast<int>(y)), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(img);
    return true;
}

void prepareEncoders() { IMG_Init(IMG_INIT_JPG); }

bool encodeJpeg(const Image& img, int quality, Bytes& out) {
    out.clear();
    // Opaque copy: JPEG has no alpha.
    Image flat(img.width(), img.height(), {0, 0, 0, 255});
    // Colours are multiplied by alpha, which is the same as laying the picture over black. The
    // +127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
    for (int y = 0; y < img.height(); ++y) {
        const std::uint8_t* src = img.row(y);
        std::uint8_t* dst = flat.row(y);
        for (int i = 0; i < img.width() * 4; i += 4)
            for (int c = 0; c < 3; ++c)
                dst[i + c] = static_cast<std::uint8_t>((src[i + c] * src[i + 3] + 127) / 255);
    }
    // The surface borrows the pixels of flat and does not copy them, so flat has to outlive it. On
    // a little-endian machine ABGR8888 means the bytes lie in memory as R, G, B, A.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(flat.pixels().data()), flat.width(),
                                           flat.height(), 32, flat.width() * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    // The memory stream cannot grow, so room is reserved up front: the raw pixel size plus 64 KiB,
    // which covers the headers of very small pictures.
    const size_t cap = static_cast<size_t>(img.width()) * img.height() * 4 + 65536;
    Bytes buf(cap);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(cap));
    // The 0 tells SDL_image not to close the stream, because its position is still needed below to
    // learn how many bytes were written.
    bool ok = rw && IMG_SaveJPG_RW(s, rw, 0, quality) == 0;
    if (ok) {
        const Sint64 n = SDL_RWtell(rw);
        ok = n > 0;
        if (ok) out.assign(buf.begin(), buf.begin() + n);
    }
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return ok;
}

// Produces the 52-byte header and then the rows, premultiplying each colour with the same rounding
// as encodeJpeg. Height comes before width in this format.
Bytes encodePvr3Rgba8888(const Image& img) {
    Bytes b;
    b.reserve(52 + img.pixels().size());
    putLe32(b, 0x03525650u);
    putLe32(b, 0x02u);
    const std::uint8_t fmt[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    b.insert(b.end(), fmt, fmt + 8);
    putLe32(b, 0);  // colour space
    putLe32(b, 0);  // channel type
    putLe32(b, static_cast<std::uint32_t>(img.height()));
    putLe32(b, static_cast<std::uint32_t>(img.width()));
    putLe32(b, 1);  // depth
    putLe32(b, 1);  // surfaces
    putLe32(b, 1);  // faces
    putLe32(b, 1);  // mip-map levels
    putLe32(b, 0);  // metadata size
    for (int y = 0; y < img.height(); ++y) {
        const std::uint8_t* p = img.row(y);
        for (int x = 0; x < img.width(); ++x, p += 4) {
            const unsigned a = p[3];
            b.push_back(static_cast<std::uint8_t>((p[0] * a + 127) / 255));
            b.push_back(static_cast<std::uint8_t>((p[1] * a + 127) / 255));
            b.push_back(static_cast<std::uint8_t>((p[2] * a + 127) / 255));
            b.push_back(static_cast<std::uint8_t>(a));
        }
    }
    return b;
}

// Reads the single layout the encoder above writes, and tolerates a metadata block by skipping its
// length. The pixels come out still premultiplied, so encoding the result again would darken
// translucent areas a second time.
bool decodePvr3Rgba8888(const Bytes& in, Image& out) {
    if (in.size() < 52 || getLe32(in.data()) != 0x03525650u) return false;
    const std::uint8_t fmt[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    if (std::memcmp(in.data() + 8, fmt, 8) != 0) return false;
    const std::uint32_t h = getLe32(in.data() + 24), w = getLe32(in.data() + 28);
    const std::uint32_t meta = getLe32(in.data() + 48);
    if (w == 0 || h == 0 || w > 8192 || h > 8192) return false;
    // The sum starts from an unsigned long long, so a large metadata size cannot wrap it round and
    // slip past the length test.
    const size_t need = 52ull + meta + static_cast<size_t>(w) * h * 4;
    if (in.size() < need) return false;
    Image img(static_cast<int>(w), static_cast<int>(h));
    std::memcpy(img.row(0), in.data() + 52 + meta, static_cast<size_t>(w) * h * 4);
    out = std::move(img);
    return true;
}

bool wrapCcz(const Bytes& payload, Bytes& out) {
    // bound goes into compress2 as the buffer's capacity and comes back as the number of bytes
    // used, hence the resize afterwards.
    uLongf bound = compressBound(static_cast<uLong>(payload.size()));
    Bytes z(bound);
    if (compress2(z.data(), &bound, payload.data(), static_cast<uLong>(payload.size()), 6) != Z_OK)
        return false;
    z.resize(bound);
    out.clear();
    const char magic[4] = {'C', 'C', 'Z', '!'};
    out.insert(out.end(), magic, magic + 4);
    putBe16(out, 0);
    putBe16(out, 2);
    putBe32(out, 0);
    putBe32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), z.begin(), z.end());
    return true;
}

bool unwrapCcz(const Bytes& in, Bytes& out) {
    if (in.size() < 16 || std::memcmp(in.data(), "CCZ!", 4) != 0) return false;
    if (in[4] != 0 || in[5] != 0) return false;  // zlib only
    const std::uint32_t len = getBe32(in.data() + 12);
    // The length comes from the file and sizes the allocation below, so it is capped at 256 MiB
    // first.
    if (len > (256u << 20)) return false;
    out.assign(len, 0);
    uLongf got = len;
    // The stream must unpack to exactly the length in the header; a longer, shorter or damaged one
    // fails. By then out has already been overwritten.
    if (uncompress(out.data(), &got, in.data() + 16, static_cast<uLong>(in.size() - 16)) != Z_OK ||
        got != len)
        return false;
    return true;
}

// Builds the samples first, because both size fields in the header depend on them. One second
// gives 22050 samples, or 44100 data bytes. Very short or zero lengths still give one sample, and
// volume has to stay within 0..1 for the result to fit 16 bits.
Bytes synthWav(const ToneSpec& tone) {
    const int rate = 22050;
    const int n = std::max(1, static_cast<int>(tone.seconds * rate));
    Bytes pcm;
    pcm.reserve(static_cast<size_t>(n) * 2);
    double phase = 0;
    static const double kNotes[4] = {1.0, 1.25, 1.5, 2.0};  // a major arpeggio
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        double f = tone.freqStart + (tone.freqEnd - tone.freqStart) * t;
        // Each note lasts 22050 / 4 = 5512 samples, about a quarter of a second, and the four
        // repeat until the sound ends. Starting from 660 Hz they are 660, 825, 990 and 1320 Hz;
        // freqEnd plays no part.
        if (tone.melody) f = tone.freqStart * kNotes[(i / (rate / 4)) % 4];
        // Phase is accumulated rather than computed from t, so the wave stays continuous while the
        // frequency changes.
        phase += 2 * M_PI * f / rate;
        // Short fade in and out so the sound does not click.
        const double edge = std::min(1.0, std::min(i, n - i) / (0.01 * rate));
        const double v = std::sin(phase) * tone.volume * edge;
        putLe16(pcm, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
    }
    Bytes b;
    const char* riff = "RIFF";
    b.insert(b.end(), riff, riff + 4);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36, plus the
    // samples.
    putLe32(b, static_cast<std::uint32_t>(36 + pcm.size()));
    const char* wavefmt = "WAVEfmt ";
    b.insert(b.end(), wavefmt, wavefmt + 8);
    putLe32(b, 16);
    putLe16(b, 1);  // PCM
    putLe16(b, 1);  // mono
    putLe32(b, rate);
    putLe32(b, rate * 2);
    putLe16(b, 2);
    putLe16(b, 16);
    const char* data = "data";
    b.insert(b.end(), data, data + 4);
    putLe32(b, static_cast<std::uint32_t>(pcm.size()));
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

}  // namespace respack
