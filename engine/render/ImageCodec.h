// Decoding of the texture containers the resource packer writes, kept free of any drawing state
// so the fuzz targets and the texture cache share one reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// An allocator whose resize() leaves new bytes uninitialised: pixel buffers are written whole right
// after they are sized, and clearing megabytes first only costs page faults twice.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
using PixelBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Pixels in straight (not premultiplied) alpha, 4 bytes R,G,B,A per pixel, rows top to bottom.
// `rgba.resize()` does not clear: write every byte (or use assign(n, 0)).
struct RawImage {
    int width = 0;
    int height = 0;
    PixelBuffer rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Largest side accepted from a file; anything bigger is treated as corrupt.
constexpr int kMaxTextureSide = 8192;

// "CCZ!" container: 16-byte big-endian header (magic, compression 0 = zlib, version, reserved,
// uncompressed length) followed by one zlib stream. False on any inconsistency.
bool inflateCcz(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out,
                std::string* error = nullptr);

// PVR version 3 (and the older version 2 layout) with uncompressed RGBA8888 or RGBA4444 pixels.
// Premultiplied colours (flag 0x02 in v3, always assumed in v2) are turned back into straight alpha.
bool decodePvr(const std::uint8_t* data, std::size_t len, RawImage& out, std::string* error = nullptr);

// A ".pvr.ccz" file: CCZ-wrapped PVR; a bare PVR is accepted too. A CCZ file is inflated straight
// into the picture's pixels (no copy of the whole PVR file is made).
bool decodePvrCcz(const std::uint8_t* data, std::size_t len, RawImage& out, std::string* error = nullptr);

// The same, inflated straight into `rgba` (width x height x 4 bytes, rows top to bottom), for a CCZ file
// whose picture has that size; false (what was written undefined) otherwise.
bool decodePvrCczInto(const std::uint8_t* data, std::size_t len, int width, int height, std::uint8_t* rgba,
                      std::string* error = nullptr);

// The same, one row at a time: `row(y, rgba)` gets each row (width x 4 bytes, straight alpha) top to
// bottom as it is inflated, so no buffer of the whole picture is needed. The whole stream is checked
// as decodePvrCcz checks it; on false the rows already given are not to be used. With `rows` below
// the height, inflating stops after that many rows and what follows is not checked (for a file
// already checked whole).
using RowSink = void (*)(void* context, int y, const std::uint8_t* rgba);
bool decodePvrCczRows(const std::uint8_t* data, std::size_t len, int width, int height, RowSink row,
                      void* context, std::string* error = nullptr, int rows = -1);

// The picture size of a ".pvr.ccz" (or bare PVR) file from its header alone (only the header is
// inflated); false when the header is not one decodePvrCcz accepts.
bool readPvrCczSize(const std::uint8_t* data, std::size_t len, int& width, int& height,
                    std::string* error = nullptr);

// Sets the colour of every pixel, alpha kept (text drawn in white, recoloured).
void paintKeepingAlpha(std::uint8_t* rgba, std::size_t pixelCount, std::uint8_t r, std::uint8_t g,
                       std::uint8_t b);

// Luminance copy used by grey mode: g = 0.299 r + 0.587 g + 0.114 b, alpha kept.
void makeGrey(const std::uint8_t* rgba, std::size_t pixelCount, std::uint8_t* out);

}  // namespace engine
