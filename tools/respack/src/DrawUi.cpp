// Interface pieces: panels, frames, buttons, captions, titles, tabs, check boxes, sliders, bars,
// arrows, markers, badges, stars, ticks, dots, spinners, tiles, shadows, character atlases.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DrawKinds.h"
#include "Theme.h"

namespace respack::draw {

namespace {

using namespace theme;

// The border band of a nine-slice picture: at most kPanelBorder, and inside a third of the shorter
// side, where the engine's default insets put the corners.
double borderBand(double w, double h) {
    // The floor of 2 wins on tiny pictures and kPanelBorder on large ones. A 30 by 90 picture
    // gives 30 / 3 - 1 = 9 before the clamp; a shorter side of 6 gives 1, which is raised to 2.
    // std::clamp needs its lower bound not to exceed the upper, so kPanelBorder must stay at 2 or
    // more.
    return std::clamp(std::floor(std::min(w, h) / 3) - 1, 2.0, kPanelBorder);
}

// ---- panel: plain centre, framed border, corner studs; nothing along an edge varies along its length.
void panel(Canvas& c, const PicSpec& p, Typesetter&) {
    panelBody(c.cr(), c.width(), c.height(), colourOr(p, kParchment));
}

}  // namespace

// Paints from the outside in: wood over the whole rectangle, then gold, then the centre, each
// smaller shape covering the middle of the one before. What stays visible of a layer is its
// border, so the order of the fills matters. It sits outside the unnamed namespaces and takes a
// bare cairo context and a size, so it can be called without a PicSpec.
void panelBody(cairo_t* cr, double w, double h, Rgba fill) {
    using namespace theme;
    const double b = borderBand(w, h);
    const Rgba rim = mix(kWood, fill, 0.2);
    // Capping the radius at the band width keeps the rounding inside the corner squares that a
    // nine-slice leaves unstretched.
    const double r = std::min(kPanelRadius, b);
    // Wood band with a dark outer line and a light bevel.
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, r);
    setSource(cr, rim);
    cairo_fill_preserve(cr);
    setSource(cr, kWoodDark);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The centre begins at about 70% of the band, so its edge also falls within the fixed border.
    // A band of 9 gives 6; a band of 2 would give 1 and is held at 2.
    const double inner = std::max(2.0, std::round(b * 0.7));
    roundRect(cr, 2, 2, w - 4, h - 4, std::max(1.0, r - 1.5));
    setSource(cr, lighter(rim, 0.35), 0.8);
    cairo_set_line_width(cr, std::max(1.0, b * 0.12));
    cairo_stroke(cr);
    // Gold line, then the plain centre.
    roundRect(cr, inner - kPanelInnerLine, inner - kPanelInnerLine, w - 2 * (inner - kPanelInnerLine),
              h - 2 * (inner - kPanelInnerLine), std::max(1.0, r * 0.6));
    // The gold is a full fill, not a stroke. The centre painted next is smaller by kPanelInnerLine
    // on each side, and that difference is the line that remains.
    setSource(cr, kGold);
    cairo_fill(cr);
    roundRect(cr, inner, inner, w - 2 * inner, h - 2 * inner, std::max(1.0, r * 0.45));
    setSource(cr, fill);
    cairo_fill_preserve(cr);
    setSource(cr, kWoodDark, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A soft shade inside the top edge keeps the centre from looking flat.
    cairo_rectangle(cr, inner, inner, w - 2 * inner, std::max(1.0, b * 0.3));
    // The gradient ends where the rectangle ends, so the shade reaches zero alpha at its lower
    // edge and leaves no visible step. It varies only downwards, which lets the top edge stretch
    // sideways.
    linearV(cr, inner, inner + std::max(1.0, b * 0.3), withAlpha(kInk, 0.2), withAlpha(kInk, 0));
    cairo_fill(cr);
    // Corner studs inside the corner squares.
    const double at = (inner - kPanelInnerLine) / 2 + 0.5, stud = std::max(1.0, at * 0.72);
    // Pairing each offset with its mirror, w - at or h - at, places the four studs symmetrically,
    // about midway across the wood between the outer edge and the gold line.
    for (double sx : {at, w - at})
        for (double sy : {at, h - at}) {
            ellipsePath(cr, sx, sy, stud, stud);
            // The highlight centre is shifted up and left by 0.3 of the stud radius, so the four
            // studs look lit from the same side.
            radial(cr, sx - stud * 0.3, sy - stud * 0.3, stud * 1.3, lighter(kGold, 0.55), kGoldDark);
            cairo_fill_preserve(cr);
            setSource(cr, kWoodDark, 0.8);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
}

namespace {

// ---- frame: border alone, transparent centre, corner brackets.
void frame(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height(), b = borderBand(w, h);
    const Rgba line = colourOr(p, kGold);
    // Line thickness follows the shorter side: 42 gives 3, 20 gives about 1.4 and is raised to 2,
    // 140 gives 10 and is cut to 5.
    const double t = std::clamp(std::min(w, h) / 14, 2.0, 5.0);
    const double r = std::min(kPanelRadius, b);
    // One path serves three strokes: a dark one 2 wider than the line, the line itself, then a
    // thin light one. The preserving calls keep the path alive between them; the last stroke
    // consumes it. Nothing is filled, so the centre stays transparent.
    roundRect(cr, t / 2 + 0.5, t / 2 + 0.5, w - t - 1, h - t - 1, r);
    setSource(cr, darker(line, 0.6), 0.8);
    cairo_set_line_width(cr, t + 2);
    cairo_stroke_preserve(cr);
    setSource(cr, line);
    cairo_set_line_width(cr, t);
    cairo_stroke_preserve(cr);
    // A light line along the middle of the band reads as a bevel.
    setSource(cr, lighter(line, 0.45));
    cairo_set_line_width(cr, std::max(1.0, t / 3));
    cairo_stroke(cr);
    // Brackets at the corners, each within the corner square (a third of the shorter side).
    const double lw = std::max(1.5, t * 0.6);
    // The arm is measured from the picture edge, not from the bracket corner, which is why o is
    // subtracted when the legs are drawn. Taking off lw and 2 more leaves room for the round cap,
    // so a leg ends before the third where stretching starts. For a 60 by 60 picture t is about
    // 4.3 and lw about 2.6, so the second limit is 20 - 2 - 2.6 = 15.4.
    const double arm = std::min(b * 1.6, std::floor(std::min(w, h) / 3) - 2 - lw);
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setSource(cr, lighter(line, 0.55));
    const double o = t + 1.5;
    // The low bit of i picks left or right and the next bit top or bottom; dx and dy point inwards
    // from that corner. For i = 1 the corner is top right, with dx = -1 and dy = 1.
    for (int i = 0; i < 4; ++i) {
        const double sx = i % 2 ? w - o : o, sy = i / 2 ? h - o : o;
        const double dx = i % 2 ? -1 : 1, dy = i / 2 ? -1 : 1;
        cairo_move_to(cr, sx, sy + dy * (arm - o));
        cairo_line_to(cr, sx, sy);
        cairo_line_to(cr, sx + dx * (arm - o), sy);
        cairo_stroke(cr);
    }
}

// The body of buttons and tabs: gradient, rim, gloss, and how the state changes them.
void buttonBody(cairo_t* cr, double x, double y, double w, double h, double r, Rgba base,
                const std::string& state, bool topOnly) {
    // The "on" state borrows the pushed-in gradient and shade of "pressed" but takes its base
    // colour as "normal", so a selected tab is not recoloured as a pressed button would be.
    const bool pressed = state == "pressed" || state == "on";
    const Rgba c = forState(base, state == "on" ? "normal" : state);
    auto path = [&](double inset) {
        if (topOnly)
            roundTopRect(cr, x + inset, y + inset, w - 2 * inset, h - inset, std::max(1.0, r - inset));
        else
            roundRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(1.0, r - inset));
    };
    // The rim is made by filling the full shape dark and covering it with an inset one. With
    // topOnly the inset shape loses height at the top alone: y + inset plus h - inset is still y +
    // h, so a tab has no dark rim along its bottom edge.
    path(0);
    setSource(cr, darker(c, 0.55));
    cairo_fill(cr);
    // A height of 44 gives a rim of 2; 22 gives 1 and is raised to 1.5; 66 gives 3 and is cut to
    // 2.5.
    const double rim = std::clamp(h / 22, 1.5, 2.5);
    path(rim);
    if (pressed)
        linearV(cr, y, y + h, darker(c, 0.25), lighter(c, 0.05));
    else
        linearV(cr, y, y + h, lighter(c, 0.32), darker(c, 0.18));
    cairo_fill(cr);
    // A disabled body falls through both branches and gets neither gloss nor inner shade, which
    // leaves it flat.
    if (!pressed && state != "disabled") {
        // Gloss on the upper half.
        cairo_save(cr);
        // The clip holds the gloss inside the rounded body. A cairo clip can only shrink, so the
        // save and restore around it are needed for later drawing to reach the rim again.
        path(rim);
        cairo_clip(cr);
        roundRect(cr, x + rim + 1, y + rim + 0.5, w - 2 * rim - 2, (h - 2 * rim) * 0.48,
                  std::max(1.0, r - rim - 1));
        linearV(cr, y, y + h * 0.5, withAlpha(Rgba{255, 255, 255, 255}, 0.38),
                withAlpha(Rgba{255, 255, 255, 255}, 0.06));
        cairo_fill(cr);
        cairo_restore(cr);
    } else if (pressed) {
        // Inner shade at the top: pushed in.
        cairo_save(cr);
        path(rim);
        cairo_clip(cr);
        cairo_rectangle(cr, x, y, w, h * 0.3);
        linearV(cr, y, y + h * 0.3, withAlpha(kInk, 0.4), withAlpha(kInk, 0));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // A thin gold edge on the selected tab or a checked state.
    if (state == "on") {
        // A path half a rim in, stroked one rim wide, covers the band from 0 to rim, so the gold
        // lands on the dark rim rather than beside it.
        path(rim * 0.5);
        setSource(cr, kGold);
        cairo_set_line_width(cr, rim);
        cairo_stroke(cr);
    }
}

// Shared by buttons and tabs. The caller gives the centre and the largest space the text may take,
// and an empty label draws nothing. The state is read from the PicSpec again, so a selected tab
// counts as "pressed" here although its body was drawn as "on".
void buttonLabel(Canvas& c, Typesetter& text, const PicSpec& p, double cx, double cy, double maxW,
                 double maxH) {
    if (p.label.empty()) return;
    const std::string state = stateOf(p);
    const Rgba top = state == "disabled" ? Rgba{220, 220, 220, 255} : kSnow;
    const Rgba bottom = state == "disabled" ? Rgba{170, 170, 170, 255} : lighter(kGold, 0.45);
    captionText(c, text, p.label, cx, cy, maxW, maxH, top, bottom, darker(colourOr(p, kLeaf), 0.7));
}

// ---- button: shadow below, body, optional caption.
void button(Canvas& c, const PicSpec& p, Typesetter& text) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string state = stateOf(p);
    // Shadow depth doubles as the press distance. At h = 32 it is 2 and the body is 32 - 2 - 1 =
    // 29 high. Released, the body starts at 0.5; pressed, it starts at 2.5 and ends at 31.5, still
    // inside the picture. The body keeps its size in both states, so swapping the pictures reads
    // as movement.
    const double shadow = std::clamp(h / 16, 1.0, 3.0);
    const double press = state == "pressed" ? shadow : 0;
    const double r = std::min(kButtonRadiusMax, (h - shadow) / 2);
    const double bodyH = h - shadow - 1;
    // A pressed button sits where its shadow would be, so the shadow is left out.
    if (state != "pressed") {
        roundRect(cr, 1, 1 + shadow, w - 2, bodyH, r);
        setSource(cr, kInk, 0.45);
        cairo_fill(cr);
    }
    buttonBody(cr, 0.5, 0.5 + press, w - 1, bodyH, r, colourOr(p, kLeaf), state, false);
    // The label centre includes the press offset and moves with the body. The width limit leaves
    // out both rounded ends and 4 pixels more.
    buttonLabel(c, text, p, w / 2, press + bodyH / 2, w - 2 * r - 4, bodyH * 0.55);
}

// ---- caption: the label alone in the title font.
void caption(Canvas& c, const PicSpec& p, Typesetter& text) {
    const double w = c.width(), h = c.height();
    const std::string state = stateOf(p);
    Rgba top = colourOr(p, kSnow), bottom = kGold, outline = kWoodDark;
    double dy = 0;
    // Pressing darkens the text and drops it by one pixel. The disabled branch replaces the three
    // colours with greys, so a colour set in the PicSpec has no effect there.
    if (state == "pressed") {
        top = darker(top, 0.12);
        bottom = kGoldDark;
        dy = 1;
    } else if (state == "disabled") {
        top = {210, 210, 210, 255};
        bottom = {150, 150, 150, 255};
        outline = {70, 70, 70, 255};
    }
    // The limits, 4 pixels off the width and 80% of the height, leave a margin around the text for
    // the outline and the one-pixel drop.
    captionText(c, text, p.label, w / 2, h / 2 + dy, w - 4, h * 0.8, top, bottom, outline);
}

// ---- title: a ribbon banner with folded ends.
void title(Canvas& c, const PicSpec& p, Typesetter& text) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba base = colourOr(p, kEmber);
    // On wide banners the height sets the tail, on narrow ones the width does: 300 by 40 gives
    // min(24, 36) = 24, with a fold of 7.2. The fold is how far the tails hang below the band.
    const double tail = std::min(h * 0.6, w * 0.12), fold = h * 0.18;
    // Tails.
    for (int side = 0; side < 2; ++side) {
        // Both tails use one outline, mirrored by dir. Each runs in to 1.4 times the tail length
        // while the band starts at 1.0, so the band, painted afterwards, hides the inner ends and
        // no gap shows. The point at 0.55 cuts the notch.
        const double x0 = side ? w : 0, dir = side ? -1 : 1;
        cairo_move_to(cr, x0, fold + 2);
        cairo_line_to(cr, x0 + dir * tail * 1.4, fold + 2);
        cairo_line_to(cr, x0 + dir * tail * 1.4, h - 2);
        cairo_line_to(cr, x0, h - 2);
        cairo_line_to(cr, x0 + dir * tail * 0.55, (fold + h) / 2);
        cairo_close_path(cr);
        fillStroke(cr, darker(base, 0.35), darker(base, 0.7), 1);
    }
    // Band.
    cairo_rectangle(cr, tail, 1, w - 2 * tail, h - fold - 3);
    linearV(cr, 0, h, lighter(base, 0.25), darker(base, 0.2));
    cairo_fill_preserve(cr);
    setSource(cr, darker(base, 0.65));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, tail + 3, 4, w - 2 * tail - 6, h - fold - 9);
    setSource(cr, kGold, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The text is centred on the band, not on the whole picture, since the band stops about one
    // fold above the bottom.
    captionText(c, text, p.label, w / 2, (h - fold - 2) / 2, w - 2 * tail - 10, (h - fold) * 0.62, kSnow,
                lighter(kGold, 0.4), darker(base, 0.75));
}

// ---- tab: rounded top corners; the selected one (state=pressed) is bright with a gold edge.
void tab(Canvas& c, const PicSpec& p, Typesetter& text) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    std::string state = stateOf(p);
    const Rgba base = colourOr(p, kSky);
    const bool selected = state == "pressed";
    // The chosen tab stands full height, bright, gold-rimmed and lit from above; the others sit lower,
    // dim and flat, so the one in force reads at a glance whatever caption lies on it.
    if (selected) {
        const Rgba body = lighter(base, 0.22);
        buttonBody(cr, 0.5, 0.5, w - 1, h - 1, kTabRadius, body, "on", true);
        cairo_save(cr);
        roundTopRect(cr, 3, 3, w - 6, h - 3, kTabRadius - 2);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 0, w, h * 0.55);
        linearV(cr, 0, h * 0.55, withAlpha(lighter(kGold, 0.3), 0.55), withAlpha(kGold, 0));
        cairo_fill(cr);
        cairo_restore(cr);
        roundTopRect(cr, 1.75, 1.75, w - 3.5, h - 1.75, kTabRadius - 1);
        setSource(cr, kGold);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    } else {
        const double top = h * 0.16;
        const Rgba body = mix(darker(base, 0.55), kSteel, 0.2);
        buttonBody(cr, 2.5, top, w - 5, h - top, kTabRadius, body, state == "disabled" ? state : "pressed",
                   true);
        cairo_save(cr);
        roundTopRect(cr, 2.5, top, w - 5, h - top, kTabRadius);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        setSource(cr, withAlpha(kInk, 0.25));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    buttonLabel(c, text, p, w / 2, h / 2 + (selected ? 0 : h * 0.08), w - 2 * kTabRadius, h * 0.5);
}

// ---- check box: a bevelled box, the tick when on.
void tickPath(cairo_t* cr, double x, double y, double s) {
    // Coordinates are fractions of a square of side s with its corner at x, y. For s = 100 the
    // points are (12, 52), (40, 80) and (90, 18). This only adds to the path; the caller strokes
    // it.
    cairo_move_to(cr, x + s * 0.12, y + s * 0.52);
    cairo_line_to(cr, x + s * 0.40, y + s * 0.80);
    cairo_line_to(cr, x + s * 0.90, y + s * 0.18);
}

// Strokes the tick twice, first in ink and then in colour. The ink is 2 wider, which leaves a
// one-pixel outline on each side: for s = 50 the widths are 13 and 11. The path is built again for
// the second pass because cairo_stroke clears it.
void strokeTick(cairo_t* cr, double x, double y, double s, Rgba colour) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    tickPath(cr, x, y, s);
    setSource(cr, kInk);
    cairo_set_line_width(cr, s * 0.22 + 2);
    cairo_stroke(cr);
    tickPath(cr, x, y, s);
    linearV(cr, y, y + s, lighter(colour, 0.4), darker(colour, 0.2));
    cairo_set_line_width(cr, s * 0.22);
    cairo_stroke(cr);
}

void check(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height(), s = std::min(w, h);
    // The box is smaller than the picture and sits a little low to make room for the tick. With s
    // = 50 the box is 39 wide and starts at 5.5 + 3 = 8.5 in a square picture.
    const double box = s * 0.78, x = (w - box) / 2, y = (h - box) / 2 + s * 0.06;
    roundRect(cr, x, y, box, box, box * 0.18);
    linearV(cr, y, y + box, kSteel, darker(kSteel, 0.45));
    cairo_fill(cr);
    const double in = std::max(2.0, box * 0.1);
    roundRect(cr, x + in, y + in, box - 2 * in, box - 2 * in, box * 0.1);
    linearV(cr, y, y + box, darker(kParchment, 0.15), kParchment);
    cairo_fill(cr);
    // The tick square, 0.88 of s, is larger than the box, so the long arm runs out over the top
    // right corner. States other than "on" leave the box empty.
    if (stateOf(p) == "on") strokeTick(cr, (w - s) / 2 + s * 0.08, (h - s) / 2, s * 0.88, colourOr(p, kLeaf));
}

// ---- slider parts.
void slider(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // Only "thumb" and "fill" are tested; another value, like a missing one, draws the track.
    const std::string part = p.opt("part", "track");
    if (part == "thumb") {
        // The 1.5 margin makes room for the shadow, which is the same circle one pixel lower: in a
        // square picture its lowest point is h / 2 + 1 + r = h - 0.5.
        const double r = std::min(w, h) / 2 - 1.5;
        ellipsePath(cr, w / 2, h / 2 + 1, r, r);
        setSource(cr, kInk, 0.45);
        cairo_fill(cr);
        ellipsePath(cr, w / 2, h / 2, r, r);
        setSource(cr, kGoldDark);
        cairo_fill(cr);
        ellipsePath(cr, w / 2, h / 2, r * 0.82, r * 0.82);
        // Without a colour the knob runs from kSnow to kSteel; a set colour replaces both ends,
        // and the lighter and darker calls keep some contrast.
        radial(cr, w / 2 - r * 0.3, h / 2 - r * 0.35, r * 1.3, lighter(colourOr(p, kSnow), 0.3),
               darker(colourOr(p, kSteel), 0.15));
        cairo_fill(cr);
        ellipsePath(cr, w / 2, h / 2, r * 0.3, r * 0.3);
        setSource(cr, kGold);
        cairo_fill(cr);
        return;
    }
    const double r = h / 2;
    if (part == "fill") {
        // The inset lets the track show around a fill of the same size. A height of 12 gives 2,
        // and 30 gives 5, cut to 3. The radius r - in is half of the remaining height, so the ends
        // stay fully round.
        const double in = std::clamp(h / 6, 1.0, 3.0);
        const Rgba col = colourOr(p, kSky);
        roundRect(cr, in, in, w - 2 * in, h - 2 * in, r - in);
        linearV3(cr, in, h - in, lighter(col, 0.35), col, darker(col, 0.2));
        cairo_fill(cr);
        roundRect(cr, in + 1, in + 0.5, w - 2 * in - 2, (h - 2 * in) * 0.45, r - in);
        setSource(cr, {255, 255, 255, 255}, 0.28);
        cairo_fill(cr);
        return;
    }
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, r);
    linearV(cr, 0, h, darker(kInk, 0.2), mix(kInk, kSteel, 0.35));
    cairo_fill_preserve(cr);
    setSource(cr, kGoldDark);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// ---- bar: the frame is a dark groove with a rim; the fill sits inside the rim so the two overlay.
void bar(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // Frame and fill compute the same rim from the height, and the groove and the fill use the
    // same rectangle. Pictures of equal size therefore line up when overlaid; change this for one
    // part and the other must follow. A height of 20 gives 2, and 7 gives 0, raised to 1.
    const double rim = std::clamp(std::floor(h / 8), 1.0, 3.0);
    const double r = std::min(h / 2, 8.0);
    if (p.opt("part", "fill") == "frame") {
        roundRect(cr, 0.5, 0.5, w - 1, h - 1, r);
        linearV(cr, 0, h, mix(kGoldDark, kWoodDark, 0.4), kWoodDark);
        cairo_fill(cr);
        roundRect(cr, rim, rim, w - 2 * rim, h - 2 * rim, std::max(1.0, r - rim));
        linearV(cr, rim, h - rim, darker(colourOr(p, kInk), 0.3), colourOr(p, kInk));
        cairo_fill(cr);
        return;
    }
    const Rgba col = colourOr(p, kLeaf);
    roundRect(cr, rim, rim, w - 2 * rim, h - 2 * rim, std::max(1.0, r - rim));
    linearV3(cr, rim, h - rim, lighter(col, 0.3), col, darker(col, 0.25));
    cairo_fill(cr);
    // With less than 4 pixels inside the rim, a gloss strip would cover too much of the fill, so
    // it is left out.
    if (h - 2 * rim >= 4) {
        roundRect(cr, rim + 1, rim + 0.5, w - 2 * rim - 2, (h - 2 * rim) * 0.42, std::max(1.0, r - rim));
        setSource(cr, {255, 255, 255, 255}, 0.3);
        cairo_fill(cr);
    }
}

// ---- arrow.
void arrow(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string dir = p.opt("dir", "right");
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // The outline is built once, pointing right around the origin, and the context is turned for
    // other directions. Cairo's y axis runs down, so a negative angle points up. For up and down
    // the arrow's length lies along the picture's height, hence the swap.
    double len = w, thick = h;
    if (dir == "left") cairo_rotate(cr, kPi);
    if (dir == "up" || dir == "down") {
        cairo_rotate(cr, dir == "up" ? -kPi / 2 : kPi / 2);
        std::swap(len, thick);
    }
    // The head is 1.2 times the half thickness but at most 0.9 of the half length, so a shaft
    // remains. At 40 by 20 pointing right, L is 18, T is 8 and the head is min(16.2, 9.6) = 9.6.
    const double L = len / 2 - 2, T = thick / 2 - 2, head = std::min(L * 0.9, T * 1.2);
    cairo_move_to(cr, -L, -T * 0.42);
    cairo_line_to(cr, L - head, -T * 0.42);
    cairo_line_to(cr, L - head, -T);
    cairo_line_to(cr, L, 0);
    cairo_line_to(cr, L - head, T);
    cairo_line_to(cr, L - head, T * 0.42);
    cairo_line_to(cr, -L, T * 0.42);
    cairo_close_path(cr);
    const Rgba col = colourOr(p, kGold);
    linearV(cr, -T, T, lighter(col, 0.4), darker(col, 0.25));
    cairo_fill_preserve(cr);
    setSource(cr, darker(col, 0.65));
    cairo_set_line_width(cr, std::clamp(thick / 16, 1.0, 3.0));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---- marker: a map pin with an emblem; label= on a tag below.
void marker(Canvas& c, const PicSpec& p, Typesetter& text) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // Below 24 pixels a tag would be too small to read, so the label is dropped and the pin takes
    // the full height.
    const bool tagged = !p.label.empty() && h >= 24;
    const double pinH = tagged ? h * 0.72 : h - 2;
    // Whichever of width and pin height is tighter sets the head. At 40 by 50 with a tag the pin
    // is 36 high and r is min(16.8, 12.96) = 12.96.
    const double r = std::min(w * 0.42, pinH * 0.36);
    const double cx = w / 2, cy = r + 1.5;
    const Rgba col = colourOr(p, kEmber);
    ellipsePath(cr, cx, pinH - 1, r * 0.6, std::max(1.0, r * 0.18));
    setSource(cr, kInk, 0.35);
    cairo_fill(cr);
    cairo_move_to(cr, cx, pinH - 1);
    // The arc runs from the lower left over the top to the lower right, about 148 to 392 degrees.
    // Cairo joins the current point, the tip, to the start of the arc, and closing the path draws
    // the other side of the point.
    cairo_arc(cr, cx, cy, r, kPi * 0.82, kPi * 0.18 + 2 * kPi);
    cairo_close_path(cr);
    linearH(cr, cx - r, cx + r, lighter(col, 0.25), darker(col, 0.3));
    cairo_fill_preserve(cr);
    setSource(cr, darker(col, 0.6));
    cairo_set_line_width(cr, std::max(1.0, r / 10));
    cairo_stroke(cr);
    ellipsePath(cr, cx, cy, r * 0.55, r * 0.55);
    setSource(cr, kSnow);
    cairo_fill(cr);
    if (p.opt("glyph") == "city") {
        // A small keep: towers and a gate.
        const double s = r * 0.5;
        // The rectangles overlap but are filled as one path, so walls, towers and gate merge into
        // a single silhouette.
        cairo_rectangle(cr, cx - s * 0.75, cy - s * 0.2, s * 1.5, s * 0.75);
        cairo_rectangle(cr, cx - s * 0.75, cy - s * 0.6, s * 0.4, s * 0.5);
        cairo_rectangle(cr, cx + s * 0.35, cy - s * 0.6, s * 0.4, s * 0.5);
        cairo_rectangle(cr, cx - s * 0.2, cy - s * 0.45, s * 0.4, s * 0.3);
        setSource(cr, darker(col, 0.3));
        cairo_fill(cr);
    } else {
        ellipsePath(cr, cx, cy, r * 0.25, r * 0.25);
        setSource(cr, col);
        cairo_fill(cr);
    }
    if (tagged) {
        // The tag takes what is left under the pin: at h = 50 that is 50 - 36 - 1 = 13 pixels,
        // with text at 9.75.
        const double th = h - pinH - 1, tw = w - 2;
        roundRect(cr, 1, pinH, tw, th, th / 3);
        fillStroke(cr, kInk, kGoldDark, 1);
        TextStyle st;
        st.face = Face::BodyBold;
        st.size = th * 0.75;
        st.fill = kSnow;
        text.drawCentred(cr, p.label, w / 2, pinH + th / 2, tw - 4, st, th);
    }
}

// ---- badge: a rounded tag with a short text.
// With tag=N the tag is N pixels high at the top of a taller picture, pointing down at what the
// rest of the picture leaves clear (a marker placed on an icon then sits above it).
void badge(Canvas& c, const PicSpec& p, Typesetter& text) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    const int tag = intOpt(p, "tag", 0);
    // The tag height counts only when it is above 8 and leaves at least 6 pixels for the pointer.
    // In a picture 48 high, tag=20 gives h = 20; in one 24 high it is ignored and the badge fills
    // the picture. From here on, h is the height of the tag, not of the picture.
    const double h = tag > 8 && tag + 6 <= c.height() ? tag : c.height();
    const Rgba col = colourOr(p, kEmber);
    if (h < c.height()) {
        // The pointer under the tag, drawn first so the tag's rim runs over its root.
        cairo_move_to(cr, w / 2 - h * 0.3, h - 3);
        cairo_line_to(cr, w / 2 + h * 0.3, h - 3);
        // The point reaches 0.3 of the tag height below it, to 26 for a tag of 20, and is held one
        // pixel inside the picture.
        cairo_line_to(cr, w / 2, std::min(c.height() - 1.0, h + h * 0.3));
        cairo_close_path(cr);
        fillStroke(cr, darker(col, 0.15), lighter(kGold, 0.2), std::clamp(h / 14, 1.0, 2.0));
    }
    roundRect(cr, 1, 1.5, w - 2, h - 2.5, (h - 2) / 2);
    setSource(cr, kInk, 0.4);
    cairo_fill(cr);
    roundRect(cr, 0.5, 0.5, w - 1, h - 2, (h - 2) / 2);
    linearV(cr, 0, h, lighter(col, 0.25), darker(col, 0.2));
    cairo_fill_preserve(cr);
    setSource(cr, lighter(kGold, 0.2));
    cairo_set_line_width(cr, std::clamp(h / 14, 1.0, 2.0));
    cairo_stroke(cr);
    TextStyle st;
    st.face = Face::BodyBold;
    st.size = h * 0.55;
    st.fill = kSnow;
    st.outline = darker(col, 0.6);
    st.outlineWidth = std::clamp(h / 24, 0.8, 1.5);
    text.drawCentred(cr, p.label, w / 2, (h - 1.5) / 2, w - h * 0.6, st, h * 0.7);
}

// Draws one star for both star and stars: a soft dark copy slightly larger and lower, then the lit
// star on top. The radius r bounds the shadow copy's points, and the visible star uses 0.95 of it.
void starShape(cairo_t* cr, double cx, double cy, double r, Rgba col) {
    starPath(cr, cx, cy + r * 0.05, r, r * 0.45);
    setSource(cr, kInk, 0.35);
    cairo_fill(cr);
    starPath(cr, cx, cy, r * 0.95, r * 0.43);
    radial(cr, cx - r * 0.25, cy - r * 0.35, r * 1.4, lighter(col, 0.55), darker(col, 0.2));
    cairo_fill_preserve(cr);
    setSource(cr, darker(col, 0.6));
    cairo_set_line_width(cr, std::max(0.8, r / 10));
    cairo_stroke(cr);
}

void star(Canvas& c, const PicSpec& p, Typesetter&) {
    const double w = c.width(), h = c.height();
    starShape(c.cr(), w / 2, h / 2 + std::min(w, h) * 0.03, std::min(w, h) / 2 - 0.5, colourOr(p, kGold));
}

// ---- stars: a strip of star cells (the widget cuts it by count).
void stars(Canvas& c, const PicSpec& p, Typesetter&) {
    const double h = c.height();
    // The lower limit of 1 avoids dividing by zero; with no stars the loop does not run and the
    // strip stays empty. A width of 100 with 5 stars gives cells of 20, with centres at 10, 30 and
    // so on.
    const double cell = static_cast<double>(c.width()) / std::max(p.stars, 1);
    const Rgba col = colourOr(p, kGold);
    for (int i = 0; i < p.stars; ++i)
        starShape(c.cr(), i * cell + cell / 2, h / 2 + 0.5, std::min(cell, h) / 2 - 1, col);
}

void tick(Canvas& c, const PicSpec& p, Typesetter&) {
    // Taking 2 off the side keeps a one-pixel margin around the tick square, which is centred in
    // the picture.
    const double w = c.width(), h = c.height(), s = std::min(w, h) - 2;
    strokeTick(c.cr(), (w - s) / 2, (h - s) / 2, s, colourOr(p, kLeaf));
}

void dot(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height(), r = std::min(w, h) / 2 - 1;
    const Rgba col = colourOr(p, kSnow);
    ellipsePath(cr, w / 2, h / 2, r, r);
    radial(cr, w / 2 - r * 0.3, h / 2 - r * 0.3, r * 1.5, lighter(col, 0.5), darker(col, 0.3));
    cairo_fill_preserve(cr);
    setSource(cr, darker(col, 0.65));
    cairo_set_line_width(cr, std::max(0.8, r / 6));
    cairo_stroke(cr);
}

// ---- ring: a round frame laid over heads and portraits.
void ring(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // The radius is chosen so that the widest stroke just touches the picture edge. With a shorter
    // side of 70, t is 5 and r is 31.5; the dark stroke is 7 wide and reaches 31.5 + 3.5 = 35.
    // Making that stroke wider would cut it off.
    const double t = std::clamp(std::min(w, h) / 14, 2.0, 7.0), r = std::min(w, h) / 2 - t / 2 - 1;
    const Rgba col = colourOr(p, kGold);
    ellipsePath(cr, w / 2, h / 2, r, r);
    setSource(cr, kInk, 0.8);
    cairo_set_line_width(cr, t + 2);
    cairo_stroke_preserve(cr);
    linearV(cr, 0, h, lighter(col, 0.45), darker(col, 0.3));
    cairo_set_line_width(cr, t);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        // Quarter turns starting at the top place the small four-pointed stars at top, right,
        // bottom and left, on the middle of the band.
        const double a = -kPi / 2 + i * kPi / 2;
        starPath(cr, w / 2 + std::cos(a) * r, h / 2 + std::sin(a) * r, t * 0.9, t * 0.35, 4, 0);
        setSource(cr, lighter(col, 0.6));
        cairo_fill(cr);
    }
}

void spinner(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height(), R = std::min(w, h) / 2;
    const Rgba col = colourOr(p, kSky);
    for (int i = 0; i < 10; ++i) {
        // Ten dots go clockwise from the top, growing in size and opacity: radius 0.07 to 0.124 of
        // R, alpha 0.25 to 0.925. The strongest dot comes just before the top, next to the
        // faintest, which gives the trail its direction.
        const double a = -kPi / 2 + i * 2 * kPi / 10;
        const double r = R * (0.07 + 0.006 * i);
        // The orbit shrinks by the dot's own radius plus 1, so the outer edges of small and large
        // dots lie at the same distance from the centre.
        ellipsePath(cr, w / 2 + std::cos(a) * (R - r - 1), h / 2 + std::sin(a) * (R - r - 1), r, r);
        setSource(cr, lighter(col, 0.1 + 0.04 * i), 0.25 + 0.075 * i);
        cairo_fill(cr);
    }
}

// ---- small: a plain rounded tile with a glyph.
void small(Canvas& c, const PicSpec& p, Typesetter& text) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba col = colourOr(p, kSteel);
    const double r = std::min(w, h) / 5;
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, r);
    linearV(cr, 0, h, lighter(col, 0.2), darker(col, 0.25));
    cairo_fill_preserve(cr);
    setSource(cr, darker(col, 0.55));
    cairo_set_line_width(cr, std::clamp(std::min(w, h) / 20, 1.0, 2.5));
    cairo_stroke(cr);
    // Without a label the tile alone is the finished picture.
    if (p.label.empty()) return;
    TextStyle st;
    st.face = Face::Title;
    st.size = std::min(h * 0.6, w * 0.8);
    // Bright tiles get a dark glyph with a pale outline, darker ones a pale glyph with a dark
    // outline, so the glyph stays readable on either.
    st.fill = luminance(col) > 0.6 ? kInk : kSnow;
    st.outline = luminance(col) > 0.6 ? withAlpha(kSnow, 0.5) : darker(col, 0.6);
    st.outlineWidth = std::clamp(h / 30, 0.6, 2.0);
    text.drawCentred(cr, p.label, w / 2, h / 2, w - 4, st, h * 0.7);
}

void shadow(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba col = colourOr(p, Rgba{0, 0, 0, 120});
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Scaling a unit circle makes an ellipse of the picture's size, and the radial gradient is set
    // under the same scale, so it fades out at the edge in both directions. The restore undoes the
    // scale for whatever is drawn next.
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    radial(cr, 0, 0, 1, col, withAlpha(col, 0));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Dark along the bottom edge, fading upwards over reach= of the height (1 by default) and clear above:
// laid at a list's lower edge as it is, flipped at its upper edge.
void shade(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba col = colourOr(p, Rgba{0, 0, 0, 190});
    const double reach = std::clamp(std::atof(p.opt("reach", "1").c_str()), 0.05, 1.0);
    const double top = h * (1 - reach);
    cairo_rectangle(cr, 0, top, w, h - top);
    linearV(cr, top, h, withAlpha(col, 0), col);
    cairo_fill(cr);
}

// ---- digits: one glyph per cell on a common baseline.
// Battle numbers rise over sky, grass and scorched ground: a saturated fill in a thick near-black
// outline reads on all of them. The atlas cuts at cell edges, so every glyph's ink, outline included,
// stays a pixel inside its own cell: nothing of a neighbour shows beside a digit.
void digits(Canvas& c, const PicSpec& p, Typesetter& text) {
    const double h = c.height();
    const Rgba col = colourOr(p, kSnow);
    TextStyle st;
    st.face = Face::Title;
    st.size = h * 0.8;
    // Light at the top, the atlas colour at the foot: even a deep red keeps a body light enough to
    // read on dark ground, while the near-black outline carries it on light ground.
    st.fill = mix(col, Rgba{255, 250, 225, col.a}, 0.85);
    st.fillBottom = mix(col, Rgba{255, 240, 200, col.a}, 0.3);
    st.outline = darker(col, 0.88);
    st.outlineWidth = std::clamp(h / 11, 1.5, 4.0);
    const double cellW = p.digitsCellW;
    const double room = cellW - 2 - 2 * st.outlineWidth;  // ink width a glyph may take
    for (size_t i = 0; i < p.chars.size(); ++i) {
        const std::string glyph(1, p.chars[i]);
        double gw = 0, gh = 0;
        text.measure(glyph, st, gw, gh);
        // Widened towards the cell (a narrow "1" leaves no hole inside a number), never beyond it.
        const double stretch = gw > 0 ? std::clamp(room * 0.92 / gw, 0.5, 1.6) : 1.0;
        const double left = static_cast<double>(i) * cellW;
        const double cx = left + 0.5 * cellW;
        cairo_save(c.cr());
        cairo_rectangle(c.cr(), left + 1, 0, cellW - 2, h);
        cairo_clip(c.cr());
        cairo_translate(c.cr(), cx, 0);
        cairo_scale(c.cr(), stretch, 1);
        text.drawCentred(c.cr(), glyph, 0, h / 2, (cellW - 1) / stretch, st, h);
        cairo_restore(c.cr());
    }
}

// ---- band: the same in every row (it is stretched tall), lightest at its left edge (edge= its
// alpha there, 0 by default) and dark towards its right one, where its mirrored twin joins it.
void band(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba col = colourOr(p, Rgba{16, 18, 28, 225});
    const double edge = std::clamp(std::atof(p.opt("edge", "0").c_str()), 0.0, 255.0) / 255.0;
    cairo_rectangle(cr, 0, 0, w, h);
    linearH(cr, 0, w * 0.45, withAlpha(col, edge * col.a / 255.0), col);
    cairo_fill(cr);
}

// ---- board: the left half of a backdrop whose right half is this picture mirrored. A framed board
// (the panel look, color= its centre) fills it from margin= px off the outer edge to the inner one;
// warm light rays fan out from the inner edge near the top, behind a title laid there.
void board(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba fill = colourOr(p, Rgba{58, 40, 30, 255});
    const double margin = std::clamp(std::atof(p.opt("margin", "40").c_str()), 0.0, w / 2);
    // Dim the scene around the board a little so the board stands out.
    cairo_rectangle(cr, 0, 0, w, h);
    setSource(cr, kInk, 0.55);
    cairo_fill(cr);
    // The board runs past the inner edge (clipped there), so its seam is plain centre.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_translate(cr, margin, margin * 0.5);
    panelBody(cr, (w - margin) * 2, h - margin, fill);
    cairo_restore(cr);
    // Light from the centre of the top, fading downwards.
    const double inner = borderBand((w - margin) * 2, h - margin) + margin;
    cairo_save(cr);
    cairo_rectangle(cr, inner, inner * 0.5, w - inner, h - inner);
    cairo_clip(cr);
    const double cx = w, cy = h * 0.14;
    for (int i = 0; i < 9; ++i) {
        const double a = kPi * (0.5 + 0.055 * (i * 2 + 1)), spread = 0.045;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a - spread) * h, cy + std::sin(a - spread) * h);
        cairo_line_to(cr, cx + std::cos(a + spread) * h, cy + std::sin(a + spread) * h);
        cairo_close_path(cr);
    }
    radial(cr, cx, cy, h * 0.8, withAlpha(lighter(kGold, 0.3), 0.28), withAlpha(kGold, 0));
    cairo_fill(cr);
    radial(cr, cx, cy, h * 0.3, withAlpha(lighter(kGold, 0.5), 0.35), withAlpha(kGold, 0));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void addUiKinds(KindTable& t) {
    t["panel"] = panel;
    t["frame"] = frame;
    t["button"] = button;
    t["caption"] = caption;
    t["text"] = caption;
    t["title"] = title;
    t["tab"] = tab;
    t["check"] = check;
    t["slider"] = slider;
    t["bar"] = bar;
    t["arrow"] = arrow;
    t["marker"] = marker;
    t["badge"] = badge;
    t["star"] = star;
    t["stars"] = stars;
    t["tick"] = tick;
    t["dot"] = dot;
    t["spinner"] = spinner;
    t["ring"] = ring;
    t["small"] = small;
    t["shadow"] = shadow;
    t["shade"] = shade;
    t["digits"] = digits;
    t["board"] = board;
    t["band"] = band;
}

}  // namespace respack::draw
