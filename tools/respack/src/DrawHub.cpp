// Pictures of the hub and the entry screens that carry a layout of their own: places on a city map,
// the player's header plate, the speech bubble, hero cards and the plate above them.
#include <algorithm>
#include <cmath>

#include "DrawKinds.h"
#include "Theme.h"

namespace respack::draw {

namespace {

using namespace theme;

// ---- place: a camp on a city map. A ring of light around it stays visible when the player's head
// (80 px) stands on it, and so does the banner; the game greys a locked place, which keeps the drawing.
void place(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double s = std::min(c.width(), c.height());
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    const Rgba cloth = colourOr(p, kEmber);
    // The ring: a soft glow and a gold line just outside the head's circle.
    ellipsePath(cr, cx, cy, s * 0.5, s * 0.5);
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, s * 0.3, cx, cy, s * 0.5);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.86, 0.45, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0.6, 1, 0.86, 0.45, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.86, 0.45, 0);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    ellipsePath(cr, cx, cy, s * 0.41, s * 0.41);
    setSource(cr, kGold, 0.9);
    cairo_set_line_width(cr, std::max(1.5, s * 0.025));
    cairo_stroke(cr);
    // Trodden ground.
    const double groundY = cy + s * 0.2;
    ellipsePath(cr, cx, groundY + s * 0.02, s * 0.36, s * 0.11);
    setSource(cr, kInk, 0.35);
    cairo_fill(cr);
    ellipsePath(cr, cx, groundY, s * 0.34, s * 0.1);
    linearV(cr, groundY - s * 0.1, groundY + s * 0.1, {196, 170, 112, 255}, {132, 104, 62, 255});
    cairo_fill_preserve(cr);
    setSource(cr, kWoodDark, 0.8);
    cairo_set_line_width(cr, std::max(1.0, s * 0.012));
    cairo_stroke(cr);
    // The tent: striped cloth, a dark door.
    const double half = s * 0.22, top = cy - s * 0.2;
    cairo_move_to(cr, cx - half, groundY);
    cairo_line_to(cr, cx, top);
    cairo_line_to(cr, cx + half, groundY);
    cairo_close_path(cr);
    linearH(cr, cx - half, cx + half, lighter(cloth, 0.2), darker(cloth, 0.25));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    setSource(cr, kSnow, 0.85);
    for (int i = -1; i <= 1; i += 2) {
        cairo_move_to(cr, cx, top);
        cairo_line_to(cr, cx + i * half * 0.45, groundY);
        cairo_line_to(cr, cx + i * half * 0.7, groundY);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    setSource(cr, darker(cloth, 0.6));
    cairo_set_line_width(cr, std::max(1.2, s * 0.02));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - half * 0.3, groundY);
    cairo_line_to(cr, cx, groundY - s * 0.17);
    cairo_line_to(cr, cx + half * 0.3, groundY);
    cairo_close_path(cr);
    setSource(cr, darker(kWoodDark, 0.3));
    cairo_fill(cr);
    // The banner on its pole, up at the top right where the head leaves it in sight.
    const double poleX = cx + s * 0.3, poleTop = cy - s * 0.46;
    cairo_move_to(cr, poleX, groundY);
    cairo_line_to(cr, poleX, poleTop);
    setSource(cr, kWoodDark);
    cairo_set_line_width(cr, std::max(1.5, s * 0.03));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, poleX, poleTop + s * 0.01);
    cairo_curve_to(cr, poleX + s * 0.08, poleTop - s * 0.02, poleX + s * 0.12, poleTop + s * 0.06,
                   poleX + s * 0.19, poleTop + s * 0.04);
    cairo_line_to(cr, poleX + s * 0.14, poleTop + s * 0.1);
    cairo_line_to(cr, poleX + s * 0.19, poleTop + s * 0.17);
    cairo_curve_to(cr, poleX + s * 0.12, poleTop + s * 0.19, poleX + s * 0.08, poleTop + s * 0.12, poleX,
                   poleTop + s * 0.15);
    cairo_close_path(cr);
    linearV(cr, poleTop, poleTop + s * 0.19, lighter(kGold, 0.2), kGoldDark);
    cairo_fill_preserve(cr);
    setSource(cr, darker(kGoldDark, 0.4));
    cairo_set_line_width(cr, std::max(1.0, s * 0.015));
    cairo_stroke(cr);
    ellipsePath(cr, poleX, poleTop, s * 0.025, s * 0.025);
    setSource(cr, kGold);
    cairo_fill(cr);
}

// Reads "x,y" (pixels from the picture's centre, y up) into cairo's coordinates; false when absent.
bool pointOpt(const PicSpec& p, const std::string& key, double w, double h, double& x, double& y) {
    const std::string v = p.opt(key);
    const auto comma = v.find(',');
    if (v.empty() || comma == std::string::npos) return false;
    x = w / 2 + std::atof(v.substr(0, comma).c_str());
    y = h / 2 - std::atof(v.substr(comma + 1).c_str());
    return true;
}

// A recessed groove that a bar of the given size lies in, centred on (x, y).
void groove(cairo_t* cr, double x, double y, double w, double h) {
    roundRect(cr, x - w / 2 - 2, y - h / 2 - 2, w + 4, h + 4, h / 2 + 2);
    linearV(cr, y - h / 2, y + h / 2, darker(kInk, 0.5), mix(kInk, kSteel, 0.25));
    cairo_fill_preserve(cr);
    setSource(cr, kGoldDark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// A small tag text (AP, EXP) in the body font.
void tagText(cairo_t* cr, Typesetter& text, const std::string& s, double x, double y, Rgba colour) {
    TextStyle st;
    st.face = Face::BodyBold;
    st.size = 13;
    st.fill = colour;
    st.outline = darker(kInk, 0.4);
    st.outlineWidth = 1;
    text.drawCentred(cr, s, x, y, 40, st, 16);
}

// ---- hud: the player's header plate. Positions are the header's own (from the picture's centre, y
// up): portrait= the head's socket; coin= and gem= the currency signs, each at the end of a pocket
// that the number beside it sits in; ap= and exp= the centres of the two bars (WxH from bar=).
void hud(Canvas& c, const PicSpec& p, Typesetter& text) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba fill = colourOr(p, {42, 42, 58, 255});
    // The plate leaves the top strip to the currency pockets.
    const double top = 14, left = 16;
    cairo_save(cr);
    cairo_translate(cr, left, top);
    panelBody(cr, w - left - 4, h - top - 8, fill);
    cairo_restore(cr);

    const double barW = intOpt(p, "barw", 200), barH = intOpt(p, "barh", 16);
    double x, y;
    if (pointOpt(p, "ap", w, h, x, y)) {
        groove(cr, x, y, barW, barH);
        tagText(cr, text, "AP", x - barW / 2 - 18, y, lighter(kGold, 0.3));
    }
    if (pointOpt(p, "exp", w, h, x, y)) {
        groove(cr, x, y, barW, barH);
        tagText(cr, text, "EXP", x - barW / 2 - 20, y, {140, 200, 240, 255});
    }
    // Currency pockets: a dark pill the number sits in, the sign at its right end.
    const double pocketH = 28, pocketW = intOpt(p, "pocket", 130);
    for (const char* key : {"coin", "gem"}) {
        if (!pointOpt(p, key, w, h, x, y)) continue;
        roundRect(cr, x + pocketH / 2 - pocketW, y - pocketH / 2, pocketW, pocketH, pocketH / 2);
        setSource(cr, darker(kInk, 0.2), 0.92);
        cairo_fill_preserve(cr);
        setSource(cr, kGoldDark);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        glyphAt(cr, std::string(key) == "coin" ? "coin" : "diamond", x, y, pocketH + 4);
    }
    // The portrait's socket: a gold ring with a dark well, over the plate's left end.
    if (pointOpt(p, "portrait", w, h, x, y)) {
        const double r = std::min(43.0, x - 1);
        ellipsePath(cr, x, y + 1.5, r, r);
        setSource(cr, kInk, 0.4);
        cairo_fill(cr);
        ellipsePath(cr, x, y, r, r);
        radial(cr, x - r * 0.3, y - r * 0.3, r * 1.4, lighter(kGold, 0.4), kGoldDark);
        cairo_fill(cr);
        ellipsePath(cr, x, y, r - 4, r - 4);
        radial(cr, x, y - r * 0.2, r, mix(kInk, kSky, 0.4), darker(kInk, 0.4));
        cairo_fill(cr);
    }
}

// ---- bubble: a speech bubble for nine-slice stretching, its tail in the lower left corner (inside
// the third of each side that the default insets keep), pointing at whoever speaks.
void bubble(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba fill = colourOr(p, kInk);
    const double tail = std::floor(std::min(w, h) / 3 * 0.45);
    const double r = std::min(12.0, std::floor(std::min(w, h) / 3) - 2);
    const double bodyX = tail, line = 2;
    {
        const double x0 = bodyX + line / 2, y0 = line / 2;
        const double x1 = w - line / 2, y1 = h - line / 2 - 1;
        cairo_new_path(cr);
        cairo_arc(cr, x0 + r, y0 + r, r, kPi, 1.5 * kPi);
        cairo_arc(cr, x1 - r, y0 + r, r, 1.5 * kPi, 2 * kPi);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, 0.5 * kPi);
        // Along the bottom to the tail's root, out to its tip, back up the left side.
        cairo_line_to(cr, x0 + r * 1.6, y1);
        cairo_line_to(cr, 1, h - 2);
        cairo_line_to(cr, x0, y1 - r * 1.4);
        cairo_close_path(cr);
    }
    setSource(cr, fill, 0.88);
    cairo_fill_preserve(cr);
    setSource(cr, kGold);
    cairo_set_line_width(cr, line);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// ---- card: a hero card, the panel look inset by inset=L,T,R,B so what is placed at the picture's
// edges (the rank plate over its top) stays clear of the frame.
void card(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    double l = 0, t = 0, r = 0, b = 0;
    const std::string v = p.opt("inset");
    if (!v.empty()) std::sscanf(v.c_str(), "%lf,%lf,%lf,%lf", &l, &t, &r, &b);
    const double w = c.width() - l - r, h = c.height() - t - b;
    if (w < 8 || h < 8) return;
    cairo_save(cr);
    cairo_translate(cr, l, t);
    roundRect(cr, 0, 2, w, h - 1, kPanelRadius);
    setSource(cr, kInk, 0.35);
    cairo_fill(cr);
    panelBody(cr, w, h - 2, colourOr(p, kViolet));
    cairo_restore(cr);
}

// ---- plate: a small name plate with a thin gold rim; what it carries is placed on it by the game.
void plate(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba fill = colourOr(p, kSky);
    const double r = std::min(12.0, h / 3);
    roundRect(cr, 1, 2.5, w - 2, h - 3, r);
    setSource(cr, kInk, 0.4);
    cairo_fill(cr);
    roundRect(cr, 0.5, 0.5, w - 1, h - 3, r);
    linearV(cr, 0, h, lighter(fill, 0.15), darker(fill, 0.45));
    cairo_fill_preserve(cr);
    setSource(cr, kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundRect(cr, 4.5, 4.5, w - 9, h - 11, std::max(1.0, r - 4));
    setSource(cr, lighter(kGold, 0.3), 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

}  // namespace

void addHubKinds(KindTable& t) {
    t["place"] = place;
    t["hud"] = hud;
    t["bubble"] = bubble;
    t["card"] = card;
    t["plate"] = plate;
}

}  // namespace respack::draw
