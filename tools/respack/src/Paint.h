// Drawing with cairo and laying text out with pango: a canvas per picture, colour and path helpers,
// deterministic pseudo-random numbers and a typesetter whose fonts are pinned by file.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Image.h"

namespace respack {

constexpr double kPi = 3.14159265358979323846;

// ---- colours

Rgba mix(Rgba a, Rgba b, double t);  // t = 0 gives a, 1 gives b (alpha too)
Rgba lighter(Rgba c, double t);      // towards white by t
Rgba darker(Rgba c, double t);       // towards black by t
Rgba withAlpha(Rgba c, double alpha);
Rgba fromHsv(double hueDegrees, double saturation, double value);
double luminance(Rgba c);  // 0..1

// ---- pseudo-random numbers (the same seed gives the same numbers everywhere)

std::uint64_t hashText(const std::string& text);

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    explicit Rng(const std::string& seed) : Rng(hashText(seed)) {}
    std::uint64_t next();
    double real();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * real(); }
    int pick(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t m_state;
};

// ---- canvas

// A transparent cairo surface the size of one picture.
class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    cairo_t* cr() const { return m_cr; }
    int width() const { return m_w; }
    int height() const { return m_h; }
    // The pixels as straight (not premultiplied) RGBA.
    Image image();
    // Sets every pixel from fn(x, y) (straight RGBA), replacing what was drawn; for textures.
    template <class Fn>
    void fillPixels(Fn fn) {
        cairo_surface_flush(m_surface);
        unsigned char* data = cairo_image_surface_get_data(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        for (int y = 0; y < m_h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < m_w; ++x) row[x] = premultiplied(fn(x, y));
        }
        cairo_surface_mark_dirty(m_surface);
    }

private:
    static std::uint32_t premultiplied(Rgba c) {
        const unsigned a = c.a;
        return (a << 24) | ((c.r * a + 127) / 255 << 16) | ((c.g * a + 127) / 255 << 8) |
               ((c.b * a + 127) / 255);
    }
    int m_w, m_h;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// ---- noise

// Smooth value noise in [0, 1] on a lattice of cell-sized squares; with period > 0 (in cells) it
// repeats along x, so textures can tile side by side.
double valueNoise(double x, double y, std::uint64_t seed, int periodX = 0);
// Several octaves of it, each half the size of the last.
double fractalNoise(double x, double y, std::uint64_t seed, int octaves, int periodX = 0);

// ---- paths and paint

void setSource(cairo_t* cr, Rgba c, double alpha = 1);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Rounded top corners, square bottom ones (tabs).
void roundTopRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5,
              double rotation = -kPi / 2);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
// Vertical and radial gradients as the current source.
void linearV(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom);
// Top to bottom through `middle` at half way: the declared colour shows at the middle of a bar.
void linearV3(cairo_t* cr, double y0, double y1, Rgba top, Rgba middle, Rgba bottom);
void linearH(cairo_t* cr, double x0, double x1, Rgba left, Rgba right);
void radial(cairo_t* cr, double cx, double cy, double r, Rgba inner, Rgba outer);
// A soft shadow of a rounded rectangle (a few widening translucent layers), offset down.
void dropShadow(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path and strokes it (width <= 0: no stroke); the path is consumed.
void fillStroke(cairo_t* cr, Rgba fill, Rgba line, double lineWidth);

// ---- text

enum class Face { Title, Body, BodyBold };

struct TextStyle {
    Face face = Face::Body;
    double size = 16;  // pixels
    Rgba fill{255, 255, 255, 255};
    Rgba fillBottom{0, 0, 0,
                    0};  // when opaque, the fill runs from `fill` at the cap line to this at the baseline
    Rgba outline{0, 0, 0, 0};
    double outlineWidth = 0;
    bool shadow = false;  // a dark copy one pixel down
};

// Pango over a private fontconfig set holding only the project's font files, with hinting off and
// grey antialiasing: the same text gives the same pixels on every machine.
class Typesetter {
public:
    Typesetter();
    ~Typesetter();
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;
    bool ok() const;
    // Font files it found, for messages.
    std::string fontFiles() const;

    // Draws one line centred on (cx, cy), shrinking the size until it fits maxWidth (and maxHeight
    // when above 0), down to 6 pixels. Returns the size used.
    double drawCentred(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                       TextStyle style, double maxHeight = 0);
    // Logical width and height of one line.
    void measure(const std::string& text, const TextStyle& style, double& w, double& h);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace respack
