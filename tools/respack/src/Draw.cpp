/*
 * Draws a picture from its spec by looking up its kind in a table of drawing functions and running
 * the match on a fresh canvas. The table is filled once from the groups of kinds, and the kind
 * queries read the same table, so they agree with what drawPicture can draw. The draw namespace
 * holds helpers for those functions: reading options, deriving numbers and seeds from names,
 * choosing state and tier colours, and painting captions and framed tiles.
 */
#include "Draw.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "DrawKinds.h"
#include "Theme.h"

namespace respack {

namespace draw {

Rgba colourOr(const PicSpec& pic, Rgba fallback) { return pic.hasColour ? pic.colour : fallback; }

std::string stateOf(const PicSpec& pic) { return pic.opt("state", "normal"); }

// Accepts digits with an optional leading minus and returns the fallback for anything else,
// including a lone "-" or "+5". The nine-character limit keeps the value within int.
int intOpt(const PicSpec& pic, const std::string& key, int fallback) {
    const std::string v = pic.opt(key);
    if (v.empty() || v.size() > 9) return fallback;
    for (size_t i = 0; i < v.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(v[i])) && !(i == 0 && v[i] == '-' && v.size() > 1))
            return fallback;
    return std::atoi(v.c_str());
}

// Finds the run of digits at position index, counted from 0, in the name without folder and
// extension. For "head/00012_5_80x80.png" index 0 gives 12, 1 gives 5, and 2 and 3 both give 80.
int numberInName(const std::string& name, int index, int fallback) {
    const std::string base = shortName(name);
    int found = 0;
    for (size_t i = 0; i < base.size();) {
        if (!std::isdigit(static_cast<unsigned char>(base[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < base.size() && std::isdigit(static_cast<unsigned char>(base[j])) && j - i < 9) ++j;
        // At most nine digits are converted, so the value fits an int. The loop after this eats
        // the rest of a longer run, which therefore still counts as one number.
        if (found++ == index) return std::atoi(base.substr(i, j - i).c_str());
        while (j < base.size() && std::isdigit(static_cast<unsigned char>(base[j]))) ++j;
        i = j;
    }
    return fallback;
}

// Looks for the most explicit source first: seed, then id, then the first number in the name, then
// the whole name. A picture with id=12 and one named "00012_5.png" both hash "id:12", so they
// share a seed and can be drawn alike.
std::uint64_t seedOf(const PicSpec& pic) {
    if (!pic.opt("seed").empty()) return hashText(pic.opt("seed"));
    if (!pic.opt("id").empty()) return hashText("id:" + pic.opt("id"));
    const int n = numberInName(pic.name, 0, -1);
    if (n >= 0) return hashText("id:" + std::to_string(n));
    return hashText(pic.name);
}

// Tiers run from 1 to 5, and values outside are pulled to the nearest end, so the index stays
// inside the table.
Rgba tierMetal(int tier) {
    static const Rgba m[] = {{140, 112, 80, 255},
                             {150, 154, 160, 255},
                             {200, 208, 220, 255},
                             {110, 150, 220, 255},
                             {210, 70, 50, 255}};
    return m[std::clamp(tier, 1, 5) - 1];
}

// Disabled replaces the hue with a grey that follows the colour's brightness, lifted by 60 so dark
// colours stay visible and slightly blue through the +6. Pressed darkens. Other state names return
// the colour unchanged, and alpha is kept for disabled.
Rgba forState(Rgba c, const std::string& state) {
    if (state == "disabled") {
        const double l = luminance(c);
        const auto g = static_cast<std::uint8_t>(std::clamp(60 + l * 110, 0.0, 255.0));
        return {g, g, static_cast<std::uint8_t>(std::min(255, g + 6)), c.a};
    }
    if (state == "pressed") return darker(c, 0.28);
    return c;
}

// Text size follows the height allowed, and the outline follows the text: for maxH 40 the size is
// 31.2 and the outline about 2.8. The clamp keeps the outline between 1 and 3 at the extremes.
void captionText(Canvas& canvas, Typesetter& text, const std::string& label, double cx, double cy,
                 double maxW, double maxH, Rgba top, Rgba bottom, Rgba outline) {
    TextStyle st;
    st.face = Face::Title;
    st.size = maxH * 0.78;
    st.fill = top;
    st.fillBottom = bottom;
    st.outline = outline;
    st.outlineWidth = std::clamp(st.size / 11, 1.0, 3.0);
    st.shadow = true;
    text.drawCentred(canvas.cr(), label, cx, cy, maxW, st, maxH);
}

// Returns how far contents should be inset from the edge. Unframed tiles draw nothing and return
// 0; a framed 80x80 one has a rim of 4, cut down from 5 by the clamp, and returns 5.
double qualityTile(Canvas& canvas, int quality, bool framed) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    if (!framed) return 0;
    const Rgba q = theme::kQuality[std::clamp(quality, 0, 5)];
    const double r = std::min(theme::kIconRadius, std::min(w, h) / 5);
    const double rim = std::clamp(std::min(w, h) / 16, 1.5, 4.0);
    // The whole tile is filled in the quality colour first, then the dark panel is painted over
    // its middle; what stays uncovered is the rim.
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, r);
    linearV(cr, 0, h, lighter(q, 0.35), darker(q, 0.35));
    cairo_fill(cr);
    roundRect(cr, rim, rim, w - 2 * rim, h - 2 * rim, std::max(1.0, r - rim / 2));
    radial(cr, w / 2, h * 0.4, std::max(w, h) * 0.7, mix(theme::kInk, q, 0.35), darker(theme::kInk, 0.3));
    cairo_fill(cr);
    // A thin light line inside the rim reads as a bevel.
    roundRect(cr, rim + 0.5, rim + 0.5, w - 2 * rim - 1, h - 2 * rim - 1, std::max(1.0, r - rim / 2));
    setSource(cr, lighter(q, 0.5), 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return rim + 1;
}

}  // namespace draw

namespace {

// Built on first use and shared afterwards. C++ guarantees that a local static is initialised once
// even when several threads arrive together.
const draw::KindTable& kinds() {
    static const draw::KindTable table = [] {
        draw::KindTable t;
        draw::addUiKinds(t);
        draw::addIconKinds(t);
        draw::addPeopleKinds(t);
        draw::addSceneKinds(t);
        draw::addEffectKinds(t);
        draw::addHubKinds(t);
        return t;
    }();
    return table;
}

bool endsWith(const std::string& s, const std::string& suf) {
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// Debug mode: the short name on a dark strip along the foot of the picture.
void labelName(Canvas& canvas, const PicSpec& pic, Typesetter& text) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    const double strip = std::clamp(h / 4, 8.0, 18.0);
    cairo_rectangle(cr, 0, h - strip, w, strip);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_fill(cr);
    TextStyle st;
    st.size = strip * 0.8;
    st.fill = {255, 255, 160, 255};
    text.drawCentred(cr, shortName(pic.name), w / 2, h - strip / 2, w - 2, st);
}

}  // namespace

std::string shortName(const std::string& name) {
    std::string s = name;
    const auto slash = s.rfind('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    // At most one extension is removed, and ".pvr.ccz" goes as a unit. Names with other endings,
    // such as ".plist", keep them.
    for (const char* ext : {".pvr.ccz", ".png", ".jpg", ".jpeg"}) {
        if (endsWith(s, ext)) {
            s.resize(s.size() - std::string(ext).size());
            break;
        }
    }
    return s;
}

std::vector<std::string> drawableKinds() {
    std::vector<std::string> out;
    for (auto& [k, fn] : kinds()) out.push_back(k);
    return out;
}

bool drawableKind(const std::string& kind) { return kinds().count(kind) != 0; }

// An unknown kind is not an error here: the canvas is returned without a drawing, so callers who
// care should ask drawableKind first. The debug label goes on last so that the picture cannot
// cover it.
Image drawPicture(const PicSpec& pic, Typesetter& text, const DrawOptions& options) {
    Canvas canvas(pic.w, pic.h);
    auto it = kinds().find(pic.kind);
    if (it != kinds().end()) it->second(canvas, pic, text);
    if (options.labelNames) labelName(canvas, pic, text);
    return canvas.image();
}

}  // namespace respack
