// Icons: items, equipment, gems and currencies as glyphs on a frame coloured by quality. Glyphs are
// drawn in a 100 x 100 box centred on the origin and scaled to the picture.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Draw.h"
#include "DrawKinds.h"
#include "Theme.h"

namespace respack::draw {

namespace {

using namespace theme;

// Fills the current path with a light-to-dark gradient of `c` and outlines it in ink.
void shape(cairo_t* cr, Rgba c, double outline = 5) {
    // The gradient spans the whole glyph box rather than the part being filled, so the parts of a
    // glyph share one light from above: a part near the top comes out lighter than one near the
    // foot.
    linearV(cr, -50, 50, lighter(c, 0.45), darker(c, 0.3));
    // The fill keeps the path so that the outline can follow it. The stroke then clears it, which
    // is why the glyphs can start their next part without a new path.
    cairo_fill_preserve(cr);
    setSource(cr, kInk);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Must follow the shape it lies on, since it is plain translucent white painted over what is
// there.
void shine(cairo_t* cr, double x, double y, double r) {
    ellipsePath(cr, x, y, r, r * 0.6);
    setSource(cr, {255, 255, 255, 255}, 0.55);
    cairo_fill(cr);
}

// Drawn upright with the guard at y = 14, then turned so the tip points to the upper left. Each
// variant step adds 3 to the length and 1 to the width: variant 1 has its tip at -51, variant 5 at
// -63. That still fits the box because the turn puts the tip on the diagonal, about 45 along each
// axis.
void sword(cairo_t* cr, Rgba blade, int variant) {
    const double len = 62 + variant * 3, width = 9 + variant;
    cairo_save(cr);
    cairo_rotate(cr, -kPi / 4);
    cairo_move_to(cr, -width / 2, 14);
    cairo_line_to(cr, -width / 2, 14 - len + 12);
    cairo_line_to(cr, 0, 14 - len);
    cairo_line_to(cr, width / 2, 14 - len + 12);
    cairo_line_to(cr, width / 2, 14);
    cairo_close_path(cr);
    shape(cr, blade);
    cairo_rectangle(cr, -18 - variant, 14, 36 + 2 * variant, 8);
    shape(cr, kGold);
    cairo_rectangle(cr, -4, 22, 8, 18);
    shape(cr, kWood);
    ellipsePath(cr, 0, 44, 6, 6);
    shape(cr, kGold);
    cairo_restore(cr);
}

// The handle comes first so that the head covers it where the two meet. The colour tints the head
// only.
void axe(cairo_t* cr, Rgba head, int) {
    cairo_save(cr);
    cairo_rotate(cr, -kPi / 5);
    cairo_rectangle(cr, -4, -40, 8, 84);
    shape(cr, kWood);
    cairo_move_to(cr, 2, -34);
    cairo_curve_to(cr, 40, -44, 44, -4, 34, 6);
    cairo_curve_to(cr, 24, -4, 12, -8, 2, -6);
    cairo_close_path(cr);
    shape(cr, head);
    cairo_restore(cr);
}

void spear(cairo_t* cr, Rgba head, int) {
    cairo_save(cr);
    cairo_rotate(cr, -kPi / 4);
    cairo_rectangle(cr, -3.5, -22, 7, 70);
    shape(cr, kWood);
    cairo_move_to(cr, 0, -50);
    cairo_curve_to(cr, 12, -38, 10, -26, 0, -18);
    cairo_curve_to(cr, -10, -26, -12, -38, 0, -50);
    shape(cr, head);
    // The binding is painted last to hide the joint, where the head's lower end overlaps the shaft
    // between -22 and -18.
    cairo_rectangle(cr, -8, -20, 16, 5);
    shape(cr, kGold);
    cairo_restore(cr);
}

void bow(cairo_t* cr, Rgba c, int) {
    cairo_save(cr);
    cairo_rotate(cr, -kPi / 4);
    cairo_move_to(cr, -6, -44);
    // The outer curve goes down and the flatter inner one comes back to the starting point, which
    // leaves a thin crescent for the wood. The string is a separate stroke between the same two
    // tips.
    cairo_curve_to(cr, 34, -30, 34, 30, -6, 44);
    cairo_curve_to(cr, 24, 24, 24, -24, -6, -44);
    shape(cr, c);
    cairo_move_to(cr, -6, -44);
    cairo_line_to(cr, -6, 44);
    setSource(cr, kSnow);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void staff(cairo_t* cr, Rgba gem, int) {
    cairo_save(cr);
    cairo_rotate(cr, -kPi / 5);
    cairo_rectangle(cr, -4, -28, 8, 76);
    shape(cr, kWood);
    // The stone's centre lies just above the shaft's end, so it must be drawn after the shaft to
    // cover it.
    cairo_arc(cr, 0, -34, 13, 0, 2 * kPi);
    shape(cr, gem);
    shine(cr, -4, -39, 4);
    cairo_restore(cr);
}

void helmet(cairo_t* cr, Rgba c, int variant) {
    cairo_move_to(cr, -36, 20);
    cairo_curve_to(cr, -38, -30, 38, -30, 36, 20);
    // The outline steps up to y = 4 between -22 and 22, which leaves the opening for the face.
    cairo_line_to(cr, 22, 20);
    cairo_line_to(cr, 22, 4);
    cairo_line_to(cr, -22, 4);
    cairo_line_to(cr, -22, 20);
    cairo_close_path(cr);
    shape(cr, c);
    cairo_rectangle(cr, -40, 18, 80, 10);
    shape(cr, darker(c, 0.2));
    // Variants 3 and up carry three gold points, the middle one tallest: its tip is at -40, the
    // outer ones at -32. Lower variants get a plain ridge instead.
    if (variant >= 3) {
        // Crest or crown points.
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, i * 14 - 6, -22 + std::abs(i) * 6);
            cairo_line_to(cr, i * 14, -40 + std::abs(i) * 8);
            cairo_line_to(cr, i * 14 + 6, -22 + std::abs(i) * 6);
            cairo_close_path(cr);
            shape(cr, kGold, 3.5);
        }
    } else {
        cairo_rectangle(cr, -4, -26, 8, 30);
        shape(cr, lighter(c, 0.2), 3.5);
    }
    shine(cr, -16, -10, 6);
}

void armour(cairo_t* cr, Rgba c, int variant) {
    cairo_move_to(cr, -16, -38);
    cairo_line_to(cr, 16, -38);
    cairo_line_to(cr, 40, -26);
    cairo_line_to(cr, 34, 0);
    cairo_line_to(cr, 26, -4);
    cairo_line_to(cr, 28, 38);
    cairo_line_to(cr, -28, 38);
    cairo_line_to(cr, -26, -4);
    cairo_line_to(cr, -34, 0);
    cairo_line_to(cr, -40, -26);
    cairo_close_path(cr);
    shape(cr, c);
    cairo_move_to(cr, -10, -38);
    cairo_curve_to(cr, -6, -28, 6, -28, 10, -38);
    setSource(cr, kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The trimmings add up with the variant: a belt from 2, and a stone above it from 4.
    if (variant >= 2) {
        cairo_rectangle(cr, -26, 10, 52, 7);
        shape(cr, kGold, 3);
    }
    if (variant >= 4) {
        ellipsePath(cr, 0, -8, 9, 9);
        shape(cr, kEmber, 3);
    }
}

void boots(cairo_t* cr, Rgba c, int) {
    for (int side = -1; side <= 1; side += 2) {
        const double x = side * 17;
        cairo_move_to(cr, x - 11, -40);
        cairo_line_to(cr, x + 11, -40);
        cairo_line_to(cr, x + 11, 20);
        cairo_line_to(cr, x + 11 + side * 10, 28);
        cairo_line_to(cr, x + 11 + side * 10, 40);
        cairo_line_to(cr, x - 11, 40);
        cairo_close_path(cr);
        shape(cr, c);
        cairo_rectangle(cr, x - 11, -40, 22, 8);
        shape(cr, darker(c, 0.25), 3);
    }
}

// Both ellipses belong to one path, and the even-odd rule turns the inner one into a hole. The
// hole sits 2 units lower than the band, so the band is 11 thick under the stone and 7 at the
// bottom.
void ring(cairo_t* cr, Rgba stone, int) {
    ellipsePath(cr, 0, 10, 30, 26);
    ellipsePath(cr, 0, 12, 20, 17);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    shape(cr, kGold);
    // The fill rule is context state and outlives the fill. Left at even-odd, later glyph parts
    // with overlapping subpaths would get holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, 0, -40);
    cairo_line_to(cr, 14, -24);
    cairo_line_to(cr, 0, -10);
    cairo_line_to(cr, -14, -24);
    cairo_close_path(cr);
    shape(cr, stone, 4);
    shine(cr, -3, -28, 3);
}

void amulet(cairo_t* cr, Rgba stone, int variant) {
    cairo_move_to(cr, -30, -44);
    cairo_curve_to(cr, -30, -10, 30, -10, 30, -44);
    setSource(cr, kGoldDark);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // Even variants hang a star, odd ones an oval, so neighbouring tiers differ in outline as well
    // as in colour.
    if (variant % 2 == 0)
        starPath(cr, 0, 12, 30, 16, 6);
    else
        ellipsePath(cr, 0, 12, 24, 28);
    shape(cr, kGold);
    ellipsePath(cr, 0, 12, 12, 14);
    shape(cr, stone, 3.5);
    shine(cr, -4, 6, 3.5);
}

void gem(cairo_t* cr, Rgba c, int) {
    cairo_move_to(cr, -26, -22);
    cairo_line_to(cr, 26, -22);
    cairo_line_to(cr, 40, -6);
    cairo_line_to(cr, 0, 40);
    cairo_line_to(cr, -40, -6);
    cairo_close_path(cr);
    shape(cr, c);
    // The facets are open lines over the filled stone: one across the widest level, and one
    // running from the top edge to the bottom point and back up.
    cairo_move_to(cr, -40, -6);
    cairo_line_to(cr, 40, -6);
    cairo_move_to(cr, -12, -22);
    cairo_line_to(cr, -18, -6);
    cairo_line_to(cr, 0, 40);
    cairo_line_to(cr, 18, -6);
    cairo_line_to(cr, 12, -22);
    setSource(cr, darker(c, 0.5), 0.8);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    shine(cr, -16, -15, 5);
}

void crystal(cairo_t* cr, Rgba c, int variant) {
    const int n = std::clamp(variant, 1, 5);
    // At most three columns are drawn, so variants 3 to 5 look alike here; in icon their default
    // quality still tells them apart.
    for (int i = 0; i < std::min(n, 3); ++i) {
        // The columns are centred as a group with 22 units between them: one stands at 0, two at
        // -11 and 11, three at -22, 0 and 22. The column with i = 1, or a lone one, has the full
        // height and the others three quarters.
        const double x = (i - (std::min(n, 3) - 1) / 2.0) * 22, tall = i == 1 || n == 1 ? 1.0 : 0.75;
        cairo_move_to(cr, x, -44 * tall);
        cairo_line_to(cr, x + 12, -20 * tall);
        cairo_line_to(cr, x + 8, 40);
        cairo_line_to(cr, x - 8, 40);
        cairo_line_to(cr, x - 12, -20 * tall);
        cairo_close_path(cr);
        shape(cr, c, 4);
    }
    shine(cr, -4, -20, 4);
}

void coin(cairo_t* cr, Rgba c, int) {
    // A darker disc, shifted 6 units right and down, shows behind the face as the coin's
    // thickness.
    ellipsePath(cr, 4, 6, 36, 36);
    shape(cr, darker(c, 0.3));
    ellipsePath(cr, -2, 0, 36, 36);
    shape(cr, c);
    ellipsePath(cr, -2, 0, 25, 25);
    setSource(cr, darker(c, 0.35));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    starPath(cr, -2, 1, 14, 6, 4, 0);
    setSource(cr, lighter(c, 0.5));
    cairo_fill(cr);
}

// Diamonds: one, a pair, or a pile for bigger packs.
void diamond(cairo_t* cr, Rgba c, int v) {
    const int n = std::clamp(v, 1, 3);
    // One row per count, holding x, y and scale for each stone. Shorter rows are padded with
    // zeros, and the loop stops at n before reading them.
    static const double at[3][3][3] = {
        {{0, 0, 1}}, {{-16, 8, 0.7}, {16, -6, 0.75}}, {{-20, 14, 0.6}, {20, 14, 0.6}, {0, -10, 0.7}}};
    for (int i = 0; i < n; ++i) {
        // Saving for each stone keeps its shift and scale from adding to the next one's.
        cairo_save(cr);
        cairo_translate(cr, at[n - 1][i][0], at[n - 1][i][1]);
        cairo_scale(cr, at[n - 1][i][2], at[n - 1][i][2]);
        gem(cr, c, v);
        cairo_restore(cr);
    }
}

void potion(cairo_t* cr, Rgba liquid, int variant) {
    // The radius goes from 28 for variant 1 to 36 for variant 5, where the bottle's bottom reaches
    // y = 50, the edge of the glyph box.
    const double body = 26 + variant * 2;
    cairo_rectangle(cr, -9, -44, 18, 16);
    shape(cr, kWood, 4);
    cairo_move_to(cr, -10, -30);
    cairo_line_to(cr, 10, -30);
    cairo_line_to(cr, 10, -14);
    // The arc begins 0.42 radians right of the top and runs clockwise to 0.42 left of it. The gap
    // is the neck, and cairo joins the neck's line to the arc's start by itself.
    cairo_arc(cr, 0, 14, body, -kPi / 2 + 0.42, 3 * kPi / 2 - 0.42);
    cairo_close_path(cr);
    shape(cr, {220, 235, 245, 255});
    cairo_save(cr);
    // The liquid is a plain rectangle cut by a circle 5 units smaller than the bottle, which gives
    // it a level surface at y = 4 and a round bottom. The clip has to be lifted by the restore
    // before the highlight is drawn.
    cairo_arc(cr, 0, 14, body - 5, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_rectangle(cr, -50, 4, 100, 60);
    linearV(cr, 4, 14 + body, lighter(liquid, 0.3), darker(liquid, 0.25));
    cairo_fill(cr);
    cairo_restore(cr);
    shine(cr, -12, 2, 5);
}

void chest(cairo_t* cr, Rgba c, int) {
    cairo_rectangle(cr, -40, -4, 80, 40);
    shape(cr, c);
    // The lid begins where the box ends, and the bands are drawn after both so that they run
    // across the seam.
    cairo_move_to(cr, -40, -4);
    cairo_curve_to(cr, -40, -36, 40, -36, 40, -4);
    cairo_close_path(cr);
    shape(cr, lighter(c, 0.15));
    for (double x : {-28.0, 22.0}) {
        cairo_rectangle(cr, x, -26, 6, 62);
        shape(cr, kGold, 3);
    }
    cairo_rectangle(cr, -8, -10, 16, 18);
    shape(cr, kGold, 3);
}

void scroll(cairo_t* cr, Rgba c, int) {
    cairo_rectangle(cr, -30, -30, 60, 60);
    shape(cr, kParchment);
    // The rollers overlap the sheet's top and bottom edges, so they follow it. The given colour
    // goes only to the three lines of writing.
    for (double y : {-32.0, 32.0}) {
        cairo_rectangle(cr, -40, y - 7, 80, 14);
        shape(cr, darker(kParchment, 0.15), 4);
    }
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -20, -12 + i * 12);
        cairo_line_to(cr, 20, -12 + i * 12);
    }
    setSource(cr, c);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

void letter(cairo_t* cr, Rgba c, int) {
    cairo_rectangle(cr, -42, -28, 84, 56);
    shape(cr, kSnow);
    cairo_move_to(cr, -42, -28);
    cairo_line_to(cr, 0, 6);
    cairo_line_to(cr, 42, -28);
    setSource(cr, kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The seal sits on the point of the flap and is the only part that takes the given colour.
    ellipsePath(cr, 0, 6, 8, 8);
    shape(cr, c, 3);
}

void gift(cairo_t* cr, Rgba c, int) {
    cairo_rectangle(cr, -36, -10, 72, 48);
    shape(cr, c);
    cairo_rectangle(cr, -40, -24, 80, 16);
    shape(cr, lighter(c, 0.15));
    // The ribbon runs from the lid's top at -24 to the box's bottom at 38, so it has to come after
    // both.
    cairo_rectangle(cr, -7, -24, 14, 62);
    shape(cr, kGold, 3);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 0, -24);
        // The curve starts and ends at the same point, which makes a closed loop of the bow; side
        // mirrors it.
        cairo_curve_to(cr, side * 30, -50, side * 34, -22, 0, -24);
        shape(cr, kGold, 3);
    }
}

void key(cairo_t* cr, Rgba c, int) {
    cairo_save(cr);
    cairo_rotate(cr, -kPi / 4);
    ellipsePath(cr, 0, -26, 18, 18);
    ellipsePath(cr, 0, -26, 8, 8);
    // Even-odd opens the hole in the key's head. It is switched back before the shaft and the
    // teeth, which are to be filled whole.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    shape(cr, c);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_rectangle(cr, -5, -9, 10, 54);
    shape(cr, c);
    cairo_rectangle(cr, 5, 26, 12, 7);
    cairo_rectangle(cr, 5, 38, 9, 7);
    shape(cr, c, 3);
    cairo_restore(cr);
}

void book(cairo_t* cr, Rgba c, int) {
    cairo_rectangle(cr, -32, -40, 64, 80);
    shape(cr, c);
    cairo_rectangle(cr, -24, -40, 6, 80);
    shape(cr, darker(c, 0.3), 3);
    ellipsePath(cr, 6, -4, 12, 12);
    shape(cr, kGold, 3);
}

void shield(cairo_t* cr, Rgba c, int) {
    // Four curves trace the outline from the top middle clockwise back to it. The right half is
    // mirrored by the left, so a change to one side needs the same change with x negated on the
    // other.
    cairo_move_to(cr, 0, -42);
    cairo_curve_to(cr, 20, -32, 36, -34, 38, -34);
    cairo_curve_to(cr, 38, 6, 24, 30, 0, 44);
    cairo_curve_to(cr, -24, 30, -38, 6, -38, -34);
    cairo_curve_to(cr, -36, -34, -20, -32, 0, -42);
    shape(cr, c);
    cairo_move_to(cr, 0, -30);
    cairo_line_to(cr, 0, 32);
    cairo_move_to(cr, -26, -8);
    cairo_line_to(cr, 26, -8);
    setSource(cr, kGold);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

void wave(cairo_t* cr, Rgba c, int) {
    // Crossed swords over a numberless banner: "enemy waves".
    sword(cr, kSteel, 1);
    cairo_save(cr);
    // A negative x scale mirrors the second sword. sword saves and restores its own rotation, so
    // the mirroring is undone only by the restore here. Only this copy takes the given colour.
    cairo_scale(cr, -1, 1);
    sword(cr, lighter(c, 0.2), 1);
    cairo_restore(cr);
}

void hourglass(cairo_t* cr, Rgba c, int) {
    cairo_rectangle(cr, -28, -44, 56, 8);
    cairo_rectangle(cr, -28, 36, 56, 8);
    shape(cr, kWood, 4);
    cairo_move_to(cr, -22, -36);
    cairo_line_to(cr, 22, -36);
    // The sides narrow to 4 units from the axis at y = 0, which forms the waist. The given colour
    // fills only the small heap of sand at the bottom.
    cairo_curve_to(cr, 22, -10, 4, -6, 4, 0);
    cairo_curve_to(cr, 4, 6, 22, 10, 22, 36);
    cairo_line_to(cr, -22, 36);
    cairo_curve_to(cr, -22, 10, -4, 6, -4, 0);
    cairo_curve_to(cr, -4, -6, -22, -10, -22, -36);
    shape(cr, {220, 235, 245, 255}, 4);
    cairo_move_to(cr, -14, 34);
    cairo_line_to(cr, 14, 34);
    cairo_line_to(cr, 0, 14);
    cairo_close_path(cr);
    setSource(cr, c);
    cairo_fill(cr);
}

void lock(cairo_t* cr, Rgba c, int) {
    // The shackle is stroked twice along the same arc, 12 wide in ink and then 6 wide in steel,
    // which leaves an outline of 3 units on either side. The arc is built again because the stroke
    // clears it. The body follows and covers the shackle's ends.
    cairo_arc(cr, 0, -10, 20, kPi, 2 * kPi);
    setSource(cr, kInk);
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
    cairo_arc(cr, 0, -10, 20, kPi, 2 * kPi);
    setSource(cr, kSteel);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    roundRect(cr, -30, -10, 60, 48, 6);
    shape(cr, c);
    ellipsePath(cr, 0, 10, 6, 6);
    setSource(cr, kInk);
    cairo_fill(cr);
}

void candy(cairo_t* cr, Rgba c, int) {
    for (int side = -1; side <= 1; side += 2) {
        // The wrapper ends start at 18, inside the sweet's half width of 24, so the sweet drawn
        // afterwards hides their points.
        cairo_move_to(cr, side * 18, 0);
        cairo_line_to(cr, side * 44, -18);
        cairo_line_to(cr, side * 44, 18);
        cairo_close_path(cr);
        shape(cr, lighter(c, 0.2), 4);
    }
    ellipsePath(cr, 0, 0, 24, 22);
    shape(cr, c);
    cairo_move_to(cr, -14, -14);
    cairo_line_to(cr, 10, 18);
    setSource(cr, kSnow, 0.8);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

void lens(cairo_t* cr, Rgba c, int) {
    cairo_save(cr);
    cairo_rotate(cr, kPi / 4);
    // The handle starts under the rim and has to be drawn before it. The rotation applies to the
    // handle alone; it swings it to the lower left.
    cairo_rectangle(cr, -6, 20, 12, 30);
    shape(cr, kWood, 4);
    cairo_restore(cr);
    ellipsePath(cr, -6, -6, 30, 30);
    shape(cr, c);
    ellipsePath(cr, -6, -6, 21, 21);
    // The glass has fixed colours; the given colour tints only the rim.
    radial(cr, -14, -14, 30, {230, 245, 255, 255}, {120, 170, 210, 255});
    cairo_fill(cr);
    shine(cr, -14, -16, 6);
}

void mapPiece(cairo_t* cr, Rgba c, int) {
    cairo_move_to(cr, -40, -30);
    cairo_line_to(cr, -14, -38);
    cairo_line_to(cr, 14, -30);
    cairo_line_to(cr, 40, -38);
    cairo_line_to(cr, 40, 30);
    cairo_line_to(cr, 14, 38);
    cairo_line_to(cr, -14, 30);
    cairo_line_to(cr, -40, 38);
    cairo_close_path(cr);
    shape(cr, kParchment);
    cairo_move_to(cr, -28, 18);
    cairo_curve_to(cr, -10, -10, 4, 20, 22, -16);
    setSource(cr, c);
    cairo_set_line_width(cr, 4);
    // cairo copies the dash array, so the temporary vector need only live for this call. The
    // pattern is 7 units drawn and 5 left open.
    cairo_set_dash(cr, std::vector<double>{7, 5}.data(), 2, 0);
    cairo_stroke(cr);
    // The dash is context state too; without this reset the cross below, and whatever is stroked
    // later, would come out broken.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_move_to(cr, 16, -22);
    cairo_line_to(cr, 28, -10);
    cairo_move_to(cr, 28, -22);
    cairo_line_to(cr, 16, -10);
    setSource(cr, kEmber);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

void pouch(cairo_t* cr, Rgba c, int) {
    cairo_move_to(cr, -14, -26);
    cairo_curve_to(cr, -50, 0, -40, 40, 0, 40);
    cairo_curve_to(cr, 40, 40, 50, 0, 14, -26);
    cairo_close_path(cr);
    shape(cr, c);
    // The neck is drawn over the open top of the bag and covers the straight edge that closes it.
    cairo_move_to(cr, -18, -28);
    cairo_line_to(cr, -22, -42);
    cairo_line_to(cr, 22, -42);
    cairo_line_to(cr, 18, -28);
    cairo_close_path(cr);
    shape(cr, darker(c, 0.15), 4);
    ellipsePath(cr, 0, 10, 12, 12);
    shape(cr, kGold, 3);
}

void feather(cairo_t* cr, Rgba c, int) {
    cairo_save(cr);
    cairo_rotate(cr, kPi / 5);
    cairo_move_to(cr, 0, 46);
    cairo_curve_to(cr, -30, 10, -22, -30, 0, -46);
    cairo_curve_to(cr, 22, -30, 30, 10, 0, 46);
    shape(cr, c);
    // The quill is a stroke over the filled vane, sharing its lower point and stopping 10 units
    // short of the tip.
    cairo_move_to(cr, 0, 46);
    cairo_line_to(cr, 0, -36);
    setSource(cr, lighter(c, 0.6));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The same drawing under a second name; the table gives both the same default colour.
void round(cairo_t* cr, Rgba c, int v) { hourglass(cr, c, v); }

void house(cairo_t* cr, Rgba c, int) {
    cairo_rectangle(cr, -30, -4, 60, 42);
    shape(cr, kParchment);
    // The roof follows the walls and reaches 12 units beyond them on both sides, covering their
    // top edge.
    cairo_move_to(cr, -42, 0);
    cairo_line_to(cr, 0, -40);
    cairo_line_to(cr, 42, 0);
    cairo_close_path(cr);
    shape(cr, c);
    cairo_rectangle(cr, -9, 12, 18, 26);
    shape(cr, kWood, 4);
}

void gear(cairo_t* cr, Rgba c, int) {
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
        // Sixteen steps of 22.5 degrees alternate between radius 42 and 30, which makes eight
        // teeth. The two points at 0.16 radians either side of a step give teeth and gaps a flat
        // end.
        const double a0 = i * kPi / 8, r = i % 2 ? 30 : 42;
        cairo_line_to(cr, std::cos(a0 - 0.16) * r, std::sin(a0 - 0.16) * r);
        cairo_line_to(cr, std::cos(a0 + 0.16) * r, std::sin(a0 + 0.16) * r);
    }
    cairo_close_path(cr);
    // The hub joins the gear's path and becomes a hole under the even-odd rule, which is reset
    // after the fill.
    ellipsePath(cr, 0, 0, 13, 13);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    shape(cr, c);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void trophy(cairo_t* cr, Rgba c, int) {
    // The handles are full circles, stroked in ink and then thinner in the cup's colour to leave
    // an outline. They come first, so that the cup covers the parts that would show inside it.
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, s * 28, -18, 12, 0, 2 * kPi);
        setSource(cr, kInk);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
        cairo_arc(cr, s * 28, -18, 12, 0, 2 * kPi);
        setSource(cr, c);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, -30, -38);
    cairo_line_to(cr, 30, -38);
    cairo_curve_to(cr, 30, 0, 14, 10, 6, 12);
    cairo_line_to(cr, 6, 26);
    cairo_line_to(cr, 20, 34);
    cairo_line_to(cr, 20, 42);
    cairo_line_to(cr, -20, 42);
    cairo_line_to(cr, -20, 34);
    cairo_line_to(cr, -6, 26);
    cairo_line_to(cr, -6, 12);
    cairo_curve_to(cr, -14, 10, -30, 0, -30, -38);
    shape(cr, c);
    starPath(cr, 0, -16, 12, 5);
    setSource(cr, lighter(c, 0.6));
    cairo_fill(cr);
}

void tomb(cairo_t* cr, Rgba c, int) {
    cairo_move_to(cr, -30, 40);
    cairo_line_to(cr, -30, -18);
    // The arc passes over the top from left to right, and its ends meet the two straight sides at
    // x = -30 and 30.
    cairo_arc(cr, 0, -18, 30, kPi, 2 * kPi);
    cairo_line_to(cr, 30, 40);
    cairo_close_path(cr);
    shape(cr, c);
    cairo_rectangle(cr, -4, -30, 8, 34);
    cairo_rectangle(cr, -16, -20, 32, 8);
    setSource(cr, darker(c, 0.45));
    cairo_fill(cr);
    // The grass is drawn last, to hide the straight foot of the stone.
    ellipsePath(cr, 0, 44, 46, 8);
    shape(cr, kLeaf, 3);
}

void people(cairo_t* cr, Rgba c, int) {
    for (int i = -1; i <= 1; ++i) {
        // The middle figure is larger and stands 10 units higher, and the outer two are darkened,
        // so it reads as the leader. Painting goes from left to right, so the right figure
        // overlaps the middle one.
        const double x = i * 24, y = i == 0 ? -6 : 4, s = i == 0 ? 1.15 : 0.95;
        cairo_arc(cr, x, y - 18 * s, 12 * s, 0, 2 * kPi);
        shape(cr, {241, 194, 158, 255}, 4);
        cairo_move_to(cr, x - 20 * s, y + 30 * s);
        cairo_curve_to(cr, x - 20 * s, y - 4 * s, x + 20 * s, y - 4 * s, x + 20 * s, y + 30 * s);
        cairo_close_path(cr);
        shape(cr, i == 0 ? c : darker(c, 0.2), 4);
    }
}

using GlyphFn = void (*)(cairo_t*, Rgba, int);

// colour is the default for the part of the glyph that takes a colour. The int passed to fn is the
// variant, which many glyphs ignore.
struct Glyph {
    GlyphFn fn;
    Rgba colour;
};

// "gem" must stay in the table: drawGlyph, nav and glyphAt fetch it with at() for unknown names,
// and at() throws when the key is absent.
const std::map<std::string, Glyph>& glyphs() {
    static const std::map<std::string, Glyph> g = {
        {"sword", {sword, kSteel}},
        {"axe", {axe, kSteel}},
        {"spear", {spear, kSteel}},
        {"bow", {bow, kWood}},
        {"staff", {staff, kViolet}},
        {"armour", {armour, kSteel}},
        {"helmet", {helmet, kSteel}},
        {"boots", {boots, kWood}},
        {"ring", {ring, kEmber}},
        {"amulet", {amulet, kSky}},
        {"gem", {gem, {64, 208, 224, 255}}},
        {"coin", {coin, kGold}},
        {"diamond", {diamond, {120, 220, 250, 255}}},
        {"potion", {potion, kEmber}},
        {"chest", {chest, kWood}},
        {"scroll", {scroll, kSky}},
        {"letter", {letter, kEmber}},
        {"gift", {gift, {220, 70, 130, 255}}},
        {"key", {key, kGold}},
        {"book", {book, kViolet}},
        {"shield", {shield, kSky}},
        {"crystal", {crystal, {150, 110, 230, 255}}},
        {"wave", {wave, kEmber}},
        {"round", {round, kGold}},
        {"lock", {lock, kSteel}},
        {"candy", {candy, {240, 120, 170, 255}}},
        {"lens", {lens, kGold}},
        {"map", {mapPiece, kEmber}},
        {"pouch", {pouch, kWood}},
        {"feather", {feather, {240, 120, 40, 255}}},
        {"hourglass", {hourglass, kGold}},
        {"house", {house, kEmber}},
        {"gear", {gear, kSteel}},
        {"trophy", {trophy, kGold}},
        {"people", {people, kSky}},
        {"tomb", {tomb, kSteel}},
    };
    return g;
}

// Words in a picture's name that pick its glyph when glyph= is absent.
std::string glyphFromName(const std::string& name) {
    // The first word found wins, so the order matters: "gold_key" matches "key" before "gold" and
    // becomes a key, not a coin. Words match anywhere in the name, and case counts.
    static const std::vector<std::pair<const char*, const char*>> words = {
        {"potion", "potion"},   {"elixir", "potion"}, {"tonic", "potion"},   {"swift", "feather"},
        {"phoenix", "feather"}, {"lens", "lens"},     {"shard", "crystal"},  {"key", "key"},
        {"map", "map"},         {"pouch", "pouch"},   {"scroll", "scroll"},  {"candy", "candy"},
        {"gem", "gem"},         {"jinbi", "coin"},    {"gold", "coin"},      {"zuanshi", "diamond"},
        {"baoshi", "diamond"},  {"renminbi", "coin"}, {"baoxiang", "chest"}, {"box", "chest"},
        {"xinfeng", "letter"},  {"mail", "letter"},   {"lipinhe", "gift"},   {"gift", "gift"},
        {"direnboshu", "wave"}, {"huihe", "round"},   {"lock", "lock"},      {"book", "book"},
    };
    const std::string base = shortName(name);
    for (auto& [word, glyph] : words)
        if (base.find(word) != std::string::npos) return glyph;
    // Hashing the name gives a picture the same glyph on every run. The 6 below must equal the
    // number of entries.
    static const char* fallback[] = {"gem", "scroll", "book", "crystal", "potion", "key"};
    return fallback[hashText(base) % 6];
}

// Liquid and stone colours that tell apart icons of one glyph.
Rgba tintFor(const std::string& glyph, const std::string& name, Rgba base) {
    const std::string b = shortName(name);
    // Tested in order, so "potion_def_l" stops at "def" and turns blue; "_l" counts only when none
    // of the earlier words is present. A potion with none of them falls through to base.
    if (glyph == "potion") {
        if (b.find("elixir") != std::string::npos) return kGold;
        if (b.find("def") != std::string::npos) return kSky;
        if (b.find("atk") != std::string::npos) return {240, 140, 40, 255};
        if (b.find("_l") != std::string::npos) return {200, 40, 60, 255};
    }
    // Keys and lenses return here in any case, so base is not used for them.
    if (glyph == "key") return b.find("silver") != std::string::npos ? kSteel : Rgba{205, 127, 50, 255};
    if (glyph == "lens") return b.find("gold") != std::string::npos ? kGold : kSteel;
    if (glyph == "coin" && (b.find("renminbi") != std::string::npos)) return kEmber;
    return base;
}

void drawGlyph(Canvas& c, const std::string& glyph, Rgba colour, int variant, double inset) {
    auto it = glyphs().find(glyph);
    const Glyph& g = it == glyphs().end() ? glyphs().at("gem") : it->second;
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // The glyph box of 100 units is scaled as if it were 110, which leaves about 5 units of margin
    // on each side for outlines. A 64 pixel picture with an inset of 8 has a box of 48 and a scale
    // of about 0.44.
    const double box = std::min(w, h) - 2 * inset;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, box / 110, box / 110);
    // Glyph outlines stay about 1.5 pixels at small sizes.
    g.fn(cr, colour, variant);
    cairo_restore(cr);
}

// The clamp covers the fallback as well, so callers may pass a value derived from a variant or a
// tier.
int qualityOf(const PicSpec& p, int fallback) { return std::clamp(intOpt(p, "quality", fallback), 0, 5); }

void icon(Canvas& c, const PicSpec& p, Typesetter&) {
    const std::string glyph = p.opt("glyph").empty() ? glyphFromName(p.name) : p.opt("glyph");
    const bool framed = p.opt("frame") != "none";
    // An explicit variant= comes before the number in the name; the result is kept within 1 to 5.
    const int variant = std::clamp(intOpt(p, "variant", numberInName(p.name, 0, 1)), 1, 5);
    // Crystals and diamonds take their default quality from the variant, so variant 3 gets quality
    // 2; other glyphs default to 1. quality= overrides both.
    const bool tiered = glyph == "crystal" || glyph == "diamond";
    const int quality = qualityOf(p, tiered ? variant - 1 : 1);
    const Rgba base = glyphs().count(glyph) ? glyphs().at(glyph).colour : kSteel;
    // The picture's own colour wins, then a tint found in its name, then the glyph's default.
    const Rgba colour = colourOr(p, tintFor(glyph, p.name, base));
    // qualityTile paints the tile as well as returning its inset, so it must run before the glyph
    // is drawn. To that inset 6% of the shorter side is added, 4.8 pixels on an 80 pixel icon.
    // Without a frame the glyph gets the whole picture.
    const double inset = framed ? qualityTile(c, quality, true) + std::min(c.width(), c.height()) * 0.06 : 0;
    drawGlyph(c, glyph, colour, variant, inset);
}

// Equipment: type 0 weapon, 1 helmet, 2 chest, 3 pants, 4 jewellery; the tier (the last digit of the
// picture's number) picks the shape within a type and its metal.
void equip(Canvas& c, const PicSpec& p, Typesetter&) {
    const int number = intOpt(p, "id", numberInName(p.name, 0, 20101));
    // The hundreds part of the number, less one, is the type unless type= is given. 20304 / 100 is
    // 203, % 100 is 3, less one is 2: body armour. The default 20101 gives type 0, a weapon.
    const int type = std::clamp(intOpt(p, "type", number / 100 % 100 - 1), 0, 4);
    // Takes the last two digits, so 20304 is tier 4 and anything above 5 counts as 5. The clamp to
    // 1 to 5 is what keeps tier - 1 inside the two five-entry tables below.
    const int tier = std::clamp(number % 100, 1, 5);
    const int quality = qualityOf(p, tier - 1);
    // Tiers 4 and 5 are swords again, but the tier is also passed on as the variant, so their
    // blades are longer and wider than at tier 1.
    static const char* weapons[] = {"sword", "axe", "spear", "sword", "sword"};
    static const char* jewels[] = {"ring", "amulet", "amulet", "amulet", "amulet"};
    std::string glyph;
    switch (type) {
        case 0:
            glyph = weapons[tier - 1];
            break;
        case 1:
            glyph = "helmet";
            break;
        case 2:
            glyph = "armour";
            break;
        case 3:
            glyph = "boots";
            break;
        default:
            glyph = jewels[tier - 1];
            break;
    }
    Rgba colour = tierMetal(tier);
    // For jewellery the colour is that of the stone, since ring and amulet draw their settings in
    // gold: green for tiers 1 and 2, blue for 3, red from 4 up.
    if (type == 4) colour = tier >= 4 ? kEmber : tier == 3 ? kSky : kLeaf;
    const double inset = qualityTile(c, quality, true) + std::min(c.width(), c.height()) * 0.06;
    drawGlyph(c, glyph, colourOr(p, colour), tier, inset);
}

// ---- nav: a navigation button, glyph above its caption.
void nav(Canvas& c, const PicSpec& p, Typesetter& text) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Rgba base = colourOr(p, kSky);
    const bool pressed = stateOf(p) == "pressed";
    const double r = std::min(w, h) * 0.2;
    // The shadow does not move with the state. When pressed, the face, the glyph and the caption
    // shift down by the same 2 pixels, so they must keep using one offset.
    roundRect(cr, 1, 2.5, w - 2, h - 3, r);
    setSource(cr, kInk, 0.45);
    cairo_fill(cr);
    roundRect(cr, 0.5, 0.5 + (pressed ? 2 : 0), w - 1, h - 3, r);
    linearV(cr, 0, h, pressed ? darker(base, 0.2) : lighter(base, 0.3), darker(base, pressed ? 0.45 : 0.3));
    cairo_fill_preserve(cr);
    setSource(cr, kGold);
    // The rim follows the height within limits: a 72 pixel button gets 2 pixels, and it never goes
    // below 1.5 or above 3.
    cairo_set_line_width(cr, std::clamp(h / 36, 1.5, 3.0));
    cairo_stroke(cr);
    const std::string glyph = p.opt("glyph", "gem");
    const Rgba colour = glyphs().count(glyph) ? glyphs().at(glyph).colour : kGold;
    cairo_save(cr);
    // With a caption the glyph takes 58% of the height around the 40% level, so it spans about 11%
    // to 69% and leaves room for the text at 80%. Without one it is larger and centred.
    const double box = h * (p.label.empty() ? 0.75 : 0.58);
    cairo_translate(cr, w / 2, (p.label.empty() ? h / 2 : h * 0.4) + (pressed ? 2 : 0));
    cairo_scale(cr, box / 110, box / 110);
    auto it = glyphs().find(glyph);
    (it == glyphs().end() ? glyphs().at("gem") : it->second).fn(cr, colour, 1);
    cairo_restore(cr);
    if (!p.label.empty())
        captionText(c, text, p.label, w / 2, h * 0.8 + (pressed ? 2 : 0), w - 8, h * 0.2, kSnow,
                    lighter(kGold, 0.4), darker(base, 0.7));
}

}  // namespace

// Lets other kinds place a glyph on their own drawing; hud uses it for its currency signs. It uses
// the glyph's default colour and variant 1, and box is the full size in pixels with no inset taken
// off. The context's transform is restored before returning.
void glyphAt(cairo_t* cr, const std::string& glyph, double cx, double cy, double box) {
    auto it = glyphs().find(glyph);
    const Glyph& g = it == glyphs().end() ? glyphs().at("gem") : it->second;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, box / 110, box / 110);
    g.fn(cr, g.colour, 1);
    cairo_restore(cr);
}

// Enters the three kinds by name; a kind already in the table under one of these names is
// replaced.
void addIconKinds(KindTable& t) {
    t["icon"] = icon;
    t["equip"] = equip;
    t["nav"] = nav;
}

}  // namespace respack::draw
