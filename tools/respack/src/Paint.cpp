/*
 * Supplies the drawing tools: colour arithmetic, repeatable random numbers and noise, a cairo
 * canvas, path and gradient helpers, and text set with pango. Path helpers only add to the current
 * cairo path and gradient helpers only set the source; a later fill or stroke uses both.
 * Canvas::image turns the finished surface into an Image. Typesetters share one set of fonts,
 * g_fonts, built by the first and released with the last, while each keeps its own pango objects.
 * Randomness comes from seeds and text from a fixed list of font files, so equal input draws equal
 * pictures.
 */
#include "Paint.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Theme.h"

// fontconfig's caches are never finalised (see closeFonts), and whether the leak checker finds them at
// exit depends on how the drawing threads were scheduled. They are the library's own, not ours: the
// sanitizer builds ignore leaks allocated inside libfontconfig.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace respack {

// ---------------------------------------------------------------- colours

namespace {
// Rounds before clamping, so 254.6 becomes 255 and negative values become 0.
std::uint8_t clampByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }
}  // namespace

// The difference is taken in int, so it may be negative: from 200 to 100 at t = 0.25 gives 175. A
// t outside 0 to 1 runs past the end colours until it is clamped.
Rgba mix(Rgba a, Rgba b, double t) {
    auto m = [&](std::uint8_t x, std::uint8_t y) { return clampByte(x + (y - x) * t); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// The white carries the colour's own alpha, so mixing leaves transparency as it was; darker does
// the same with black.
Rgba lighter(Rgba c, double t) { return mix(c, Rgba{255, 255, 255, c.a}, t); }
Rgba darker(Rgba c, double t) { return mix(c, Rgba{0, 0, 0, c.a}, t); }
Rgba withAlpha(Rgba c, double alpha) { return {c.r, c.g, c.b, clampByte(alpha * 255)}; }

Rgba fromHsv(double h, double s, double v) {
    // Wraps any hue in degrees into 0 to 360 and then scales it to six sectors. fmod keeps the
    // sign, so -30 is lifted to 330 and becomes 5.5: sector 5, halfway through. The outer fmod
    // brings sums of 360 or more back, so i stays below 6.
    h = std::fmod(std::fmod(h, 360) + 360, 360) / 60;
    const int i = static_cast<int>(h);
    const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // These starting values serve sector 0; the switch replaces them for the others. Hue 120 at
    // full s and v falls in sector 2 with f = 0, which gives r = 0, g = 1, b = 0.
    double r = v, g = t, b = p;
    switch (i) {
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        case 5:
            r = v, g = p, b = q;
            break;
        default:
            break;
    }
    return {clampByte(r * 255), clampByte(g * 255), clampByte(b * 255), 255};
}

double luminance(Rgba c) { return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0; }

// ---------------------------------------------------------------- random numbers

std::uint64_t hashText(const std::string& text) {
    // Mixes in one byte at a time, so the order of the characters counts. Reading them as unsigned
    // char gives bytes above 127 the same hash whether or not the platform's char is signed.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
    return h;
}

std::uint64_t Rng::next() {
    // splitmix64
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    // The state itself moves on by a fixed step; these lines only scramble a copy of it. The
    // sequence therefore depends on the starting state alone, and unsigned overflow wraps by
    // design.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The shift keeps 53 bits, as many as a double holds exactly, and the divisor is 2 to the power
// 53. The result can be 0 but never reaches 1.
double Rng::real() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

// ---------------------------------------------------------------- noise

namespace {
// Gives each grid point a fixed value from 0 up to but not including 1, computed from its
// coordinates and the seed, so no table is kept. Negative coordinates wrap in the cast to
// unsigned, which is well defined.
double lattice(long long x, long long y, std::uint64_t seed) {
    std::uint64_t h = seed ^ (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
                      (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}
}  // namespace

double valueNoise(double x, double y, std::uint64_t seed, int periodX) {
    // floor rather than a plain cast, so that cells also line up left of zero: x = -0.25 belongs
    // to cell -1 at position 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    long long x0 = static_cast<long long>(fx), y0 = static_cast<long long>(fy);
    long long x1 = x0 + 1;
    // Wrapping the columns makes the noise tile: with periodX = 8, x = 7.5 blends column 7 with
    // column 0. The remainder of a negative number can be negative, hence the added period and
    // second remainder.
    if (periodX > 0) {
        x0 = ((x0 % periodX) + periodX) % periodX;
        x1 = ((x1 % periodX) + periodX) % periodX;
    }
    const double tx = x - fx, ty = y - fy;
    // This curve is flat at both ends, so the slope does not jump from one cell to the next and
    // the grid shows less.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
    const double c = lattice(x0, y0 + 1, seed), d = lattice(x1, y0 + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Adds layers of noise, each with twice the frequency and half the strength of the one before. The
// period grows with the frequency, so a period of 4 becomes 8 and then 16 and every layer still
// repeats over the same width. Dividing by the summed strengths, 1.75 for three layers, keeps the
// range of a single layer. octaves must be at least 1, or the division is 0 by 0.
double fractalNoise(double x, double y, std::uint64_t seed, int octaves, int periodX) {
    double sum = 0, amp = 1, norm = 0, f = 1;
    for (int i = 0; i < octaves; ++i) {
        sum +=
            amp * valueNoise(x * f, y * f, seed + i * 7919, periodX > 0 ? periodX * static_cast<int>(f) : 0);
        norm += amp;
        amp *= 0.5;
        f *= 2;
    }
    return sum / norm;
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas(int w, int h)
    : m_w(std::max(w, 1)),
      m_h(std::max(h, 1)),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_w, m_h)),
      m_cr(cairo_create(m_surface)) {
    // The initialisers above build on one another: the surface needs the size and the context
    // needs the surface. Members are initialised in the order the class declares them, so that
    // order must be kept.
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

Image Canvas::image() {
    // cairo may still hold drawing back; the flush completes it before the pixels are read
    // directly.
    cairo_surface_flush(m_surface);
    Image img(m_w, m_h);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_h; ++y) {
        // Rows are found by the stride, which may be larger than the width times four.
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        std::uint8_t* dst = img.row(y);
        for (int x = 0; x < m_w; ++x, dst += 4) {
            // Premultiplied ARGB in native order; straight RGBA out.
            const std::uint32_t p = src[x];
            const unsigned a = p >> 24;
            // Leaves fully transparent pixels at zero and avoids dividing by zero below.
            if (a == 0) {
                dst[0] = dst[1] = dst[2] = dst[3] = 0;
                continue;
            }
            const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Divides the alpha out again, with a / 2 added for rounding: r = 64 at a = 128 gives
            // (16320 + 64) / 128 = 128.
            dst[0] = static_cast<std::uint8_t>(std::min(255u, (r * 255 + a / 2) / a));
            dst[1] = static_cast<std::uint8_t>(std::min(255u, (g * 255 + a / 2) / a));
            dst[2] = static_cast<std::uint8_t>(std::min(255u, (b * 255 + a / 2) / a));
            dst[3] = static_cast<std::uint8_t>(a);
        }
    }
    return img;
}

// ---------------------------------------------------------------- paths and paint

void setSource(cairo_t* cr, Rgba c, double alpha) {
    // alpha scales the colour's own alpha and does not replace it.
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * alpha);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so that opposite corners cannot overlap: a 10 by
    // 40 box with r = 8 gets 5. A negative size or radius ends up as 0.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    // Without a new sub-path, cairo would draw a line from the previous current point to the first
    // arc. Between the arcs that joining line is wanted: it forms the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void roundTopRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Only the top corners are round, so the radius may use the full height and not just half of
    // it.
    r = std::max(0.0, std::min({r, w / 2, h}));
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y + h);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_line_to(cr, x + w, y + h);
    cairo_close_path(cr);
}

// Outer and inner corners alternate, so 5 points give 10 corners, 36 degrees apart. The first tip
// lies at the angle rotation; y grows downwards, so -kPi / 2 puts it at the top.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double a = rotation + i * kPi / points;
        const double r = i % 2 == 0 ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // Scaling by zero would put the cairo context into an error state that stops all later
    // drawing. Nothing is added to the path in this case.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // The points were transformed as they were added, so the path stays an ellipse after the
    // restore, and a later stroke has an even line width instead of a stretched one.
    cairo_restore(cr);
}

namespace {
// Takes over the caller's reference to p: cairo_set_source holds its own, so ours is released here
// and callers must not use the pattern again.
void setPattern(cairo_t* cr, cairo_pattern_t* p, Rgba a, Rgba b) {
    cairo_pattern_add_color_stop_rgba(p, 0, a.r / 255.0, a.g / 255.0, a.b / 255.0, a.a / 255.0);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r / 255.0, b.g / 255.0, b.b / 255.0, b.a / 255.0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}
}  // namespace

void linearV(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom) {
    setPattern(cr, cairo_pattern_create_linear(0, y0, 0, y1), top, bottom);
}

void linearV3(cairo_t* cr, double y0, double y1, Rgba top, Rgba middle, Rgba bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    const Rgba stops[] = {top, middle, bottom};
    for (int i = 0; i < 3; ++i)
        cairo_pattern_add_color_stop_rgba(p, i * 0.5, stops[i].r / 255.0, stops[i].g / 255.0,
                                          stops[i].b / 255.0, stops[i].a / 255.0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void linearH(cairo_t* cr, double x0, double x1, Rgba left, Rgba right) {
    setPattern(cr, cairo_pattern_create_linear(x0, 0, x1, 0), left, right);
}

void radial(cairo_t* cr, double cx, double cy, double r, Rgba inner, Rgba outer) {
    // The minimum radius keeps the gradient from shrinking to a point. Beyond r, cairo carries on
    // with the outer colour.
    setPattern(cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(r, 0.5)), inner, outer);
}

// Imitates a blur with three stacked boxes, each at a third of the shadow's alpha. They overlap
// most in the middle, so the shadow fades towards its edge. Each fill takes in the whole current
// path, so call this before starting a path of your own.
void dropShadow(cairo_t* cr, double x, double y, double w, double h, double r) {
    const int layers = 3;
    for (int i = layers; i >= 1; --i) {
        const double grow = theme::kShadowBlur * i / layers;
        roundRect(cr, x - grow / 2, y + theme::kShadowOffset - grow / 2, w + grow, h + grow, r + grow / 2);
        cairo_set_source_rgba(cr, 0, 0, 0, theme::kShadowAlpha / layers);
        cairo_fill(cr);
    }
}

// Uses up the current path in either case. The line is centred on the edge and drawn second, so
// its inner half covers the fill.
void fillStroke(cairo_t* cr, Rgba fill, Rgba line, double lineWidth) {
    setSource(cr, fill);
    if (lineWidth <= 0) {
        cairo_fill(cr);
        return;
    }
    cairo_fill_preserve(cr);
    setSource(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- text

struct Typesetter::Impl {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
};

namespace {

// The project's fonts by file, so that no other installed font can change the output.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
};

bool isFile(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// One private fontconfig set, made the current one, shared by every typesetter: it holds only the
// files above and no configuration rules. (Made current rather than handed to the font map, which
// would keep a reference to it past its end.)
struct FontSet {
    int users = 0;
    FcConfig* config = nullptr;
    std::vector<std::string> files;
};
FontSet g_fonts;

// Only the first user builds the set. The count is a plain int without a lock, so typesetters must
// be created and destroyed on one thread at a time. A file that is missing or cannot be added is
// left out of files, which is how ok() notices.
void openFonts() {
    if (g_fonts.users++ > 0) return;
    g_fonts.config = FcConfigCreate();
    g_fonts.files.clear();
    for (const char* f : kFontFiles)
        if (isFile(f) && FcConfigAppFontAddFile(g_fonts.config, reinterpret_cast<const FcChar8*>(f)))
            g_fonts.files.push_back(f);
    FcConfigSetCurrent(g_fonts.config);
}

void closeFonts() {
    if (--g_fonts.users > 0) return;
    FcConfigDestroy(g_fonts.config);
    g_fonts.config = nullptr;
    // cairo's static caches go with the last typesetter, so that leak checkers see a clean exit.
    // fontconfig's are left to the process's end: FcFini() asserts that no font cache is still in use,
    // and after drawing on several threads one sometimes is, which aborted the packer.
    cairo_debug_reset_static_data();
}

}  // namespace

Typesetter::Typesetter() : m(std::make_unique<Impl>()) {
    // Must come before the font map is made, because the map finds its fonts through the current
    // fontconfig set.
    openFonts();
    m->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    m->context = pango_font_map_create_context(m->map);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    // Hinting and rounding would snap glyphs to whole pixels. With both off, widths follow the
    // font size smoothly, which the shrinking in drawCentred relies on.
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(opts, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(m->context, opts);
    cairo_font_options_destroy(opts);
    pango_context_set_round_glyph_positions(m->context, FALSE);
}

Typesetter::~Typesetter() {
    // Taken down in reverse: the context, the font map's cached fonts, the map, and last the
    // shared font set they drew on.
    if (m->context) g_object_unref(m->context);
    if (m->map && PANGO_IS_FC_FONT_MAP(m->map)) pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(m->map));
    if (m->map) g_object_unref(m->map);
    closeFonts();
}

bool Typesetter::ok() const { return g_fonts.files.size() == std::size(kFontFiles); }

std::string Typesetter::fontFiles() const {
    std::string s;
    for (auto& f : g_fonts.files) s += (s.empty() ? "" : ", ") + f;
    return s;
}

namespace {

// The caller owns the layout and must unref it. The size is absolute, meaning pixels and not
// points, and the text's length is given in bytes. The CJK family comes last in the list, so it
// serves the characters the first font lacks.
PangoLayout* makeLayout(PangoContext* ctx, const std::string& text, const TextStyle& st) {
    PangoLayout* layout = pango_layout_new(ctx);
    PangoFontDescription* d = pango_font_description_new();
    const std::string families =
        std::string(st.face == Face::Title ? theme::kTitleFont : theme::kBodyFont) + "," + theme::kCjkFont;
    pango_font_description_set_family(d, families.c_str());
    pango_font_description_set_weight(d, st.face == Face::Body ? PANGO_WEIGHT_NORMAL : PANGO_WEIGHT_BOLD);
    pango_font_description_set_absolute_size(d, st.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

}  // namespace

void Typesetter::measure(const std::string& text, const TextStyle& style, double& w, double& h) {
    PangoLayout* layout = makeLayout(m->context, text, style);
    PangoRectangle logical;
    // The logical box follows the font's line height and advance widths, not the visible ink.
    // Outline and shadow are not part of it.
    pango_layout_get_extents(layout, nullptr, &logical);
    w = static_cast<double>(logical.width) / PANGO_SCALE;
    h = static_cast<double>(logical.height) / PANGO_SCALE;
    g_object_unref(layout);
}

// Shrinks the text until it fits, draws it centred on (cx, cy) and returns the size used. style is
// a copy, so the caller's style keeps its size.
double Typesetter::drawCentred(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                               TextStyle style, double maxHeight) {
    if (text.empty()) return style.size;
    // Measured and laid out under this drawing's transformation; afterwards the context goes back to
    // none, so that what is measured never depends on what was drawn before.
    pango_cairo_update_context(cr, m->context);
    double w = 0, h = 0;
    for (;;) {
        measure(text, style, w, h);
        // The outline sticks out on both sides, so its width is taken off twice.
        const double room = maxWidth - 2 * style.outlineWidth;
        const bool fits = w <= room && (maxHeight <= 0 || h * 0.8 <= maxHeight);
        // Stops at size 6 even if the text is still too wide, which also guarantees that the loop
        // ends.
        if (fits || style.size <= 6) break;
        // Jumps close to the fitting size but shrinks by at least 8 percent: at size 40, a width
        // of 200 in a room of 100 gives 20. If only the height is too large, the factor is 0.92.
        style.size = std::max(6.0, style.size * std::min(0.92, room / std::max(w, 1.0)));
    }
    PangoLayout* layout = makeLayout(m->context, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    // Horizontally by the logical box, vertically by the ink of capitals and digits, so that captions
    // sit in the middle whatever their descenders.
    const double x = cx - static_cast<double>(logical.width) / PANGO_SCALE / 2 -
                     static_cast<double>(logical.x) / PANGO_SCALE;
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    const double capHeight = style.size * 0.72;
    // pango places a layout by its top edge, so the baseline offset is taken off. At size 50 the
    // capitals count as 36 high; with cy = 100 the baseline lands at 118, and the capitals span 82
    // to 118.
    const double y = cy + capHeight / 2 - baseline;
    cairo_save(cr);
    if (style.shadow) {
        // The shadow's offset grows with the text but is never less than one pixel. Shadow,
        // outline and fill are painted in this order, each covering part of the one before.
        cairo_move_to(cr, x + std::max(1.0, style.size / 16), y + std::max(1.0, style.size / 14));
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_fill(cr);
    }
    if (style.outlineWidth > 0 && style.outline.a > 0) {
        cairo_move_to(cr, x, y);
        pango_cairo_layout_path(cr, layout);
        setSource(cr, style.outline);
        // Twice the width, because the fill painted afterwards hides the inner half of the stroke.
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // The position is set again because the fill or stroke before it cleared the path and its
    // current point.
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    // A visible fillBottom asks for a gradient, which runs from the top of the capitals to the
    // baseline and not over the whole line box.
    if (style.fillBottom.a > 0)
        linearV(cr, y + baseline - capHeight, y + baseline, style.fill, style.fillBottom);
    else
        setSource(cr, style.fill);
    cairo_fill(cr);
    cairo_restore(cr);
    g_object_unref(layout);
    pango_context_set_matrix(m->context, nullptr);
    (void)ink;
    return style.size;
}

}  // namespace respack
