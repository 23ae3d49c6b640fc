// Effects: one frame of a short sequence. Each family has a motion over t = 0 (first frame) to 1
// (last frame): projectiles fly across, hits burst and fade, drops spin, auras pulse.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "Draw.h"
#include "DrawKinds.h"
#include "Theme.h"

namespace respack::draw {

namespace {

using namespace theme;

// One moment of an effect, passed by const reference to every motion below. The canvas is
// borrowed. The seed is derived from the family name alone, so it is the same in each frame of a
// sequence: random draws repeat from frame to frame, and only t makes things move.
struct Frame {
    cairo_t* cr;
    double w, h, t;  // t in [0, 1]
    Rgba colour;
    std::uint64_t seed;
};

// The outer colour has alpha 0, so the disc melts into what is beneath it and shows no rim.
void glowDisc(cairo_t* cr, double x, double y, double r, Rgba c, double alpha) {
    radial(cr, x, y, r, withAlpha(lighter(c, 0.6), alpha), withAlpha(c, 0));
    ellipsePath(cr, x, y, r, r);
    cairo_fill(cr);
}

// All n spokes go into one path and are stroked once, so where they overlap a translucent colour
// does not build up. With n = 10 they stand 36 degrees apart, starting from turn (radians).
void rays(cairo_t* cr, double x, double y, double r0, double r1, int n, double turn, Rgba c, double alpha,
          double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < n; ++i) {
        const double a = turn + i * 2 * kPi / n;
        cairo_move_to(cr, x + std::cos(a) * r0, y + std::sin(a) * r0);
        cairo_line_to(cr, x + std::cos(a) * r1, y + std::sin(a) * r1);
    }
    setSource(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// ---- bursts: hits and sparks grow out from the middle and fade.
void burst(const Frame& f) {
    // At t = 0 the burst has 30% of its radius at full strength; at t = 0.5 it is 65% and 0.575;
    // at t = 1 it has full size but keeps 0.15 opacity, so the last frame is not empty.
    const double R = std::min(f.w, f.h) / 2 - 1, grow = 0.3 + 0.7 * f.t, fade = 1 - f.t * 0.85;
    glowDisc(f.cr, f.w / 2, f.h / 2, R * grow, f.colour, fade);
    starPath(f.cr, f.w / 2, f.h / 2, R * grow * 0.9, R * grow * 0.35, 8, f.t * 0.8);
    setSource(f.cr, lighter(f.colour, 0.7), fade);
    cairo_fill(f.cr);
    // The cap on the outer radius matters late: at t = 1 grow * 1.15 would be 1.15 and push the
    // rays past R.
    rays(f.cr, f.w / 2, f.h / 2, R * grow * 0.6, R * std::min(1.0, grow * 1.15), 10, 0.3, kSnow, fade,
         R / 14);
}

void sparks(const Frame& f) {
    // Reseeded in each frame and drawn from in a fixed order (angle, then speed), so every spark
    // keeps its direction and pace. An extra draw inside the loop would reshuffle all the later
    // sparks.
    Rng rng(f.seed);
    const double R = std::min(f.w, f.h) / 2 - 2;
    for (int i = 0; i < 12; ++i) {
        const double a = rng.range(0, 2 * kPi), speed = rng.range(0.5, 1.0);
        // A spark of speed 1 travels from 0.2 R to R while its tail shortens from 0.25 R to 0.1 R.
        // The tail points back to the middle.
        const double d = R * speed * (0.2 + 0.8 * f.t), len = R * 0.25 * (1 - f.t * 0.6);
        const double x = f.w / 2 + std::cos(a) * d, y = f.h / 2 + std::sin(a) * d;
        cairo_move_to(f.cr, x, y);
        cairo_line_to(f.cr, x - std::cos(a) * len, y - std::sin(a) * len);
        setSource(f.cr, lighter(f.colour, 0.5), 1 - f.t * 0.8);
        cairo_set_line_width(f.cr, std::max(1.0, R / 14));
        cairo_set_line_cap(f.cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(f.cr);
    }
    glowDisc(f.cr, f.w / 2, f.h / 2, R * 0.5 * (1 - f.t * 0.7), f.colour, 1 - f.t);
}

void flames(const Frame& f) {
    Rng rng(f.seed);
    const double base = f.h * 0.92;
    for (int i = 0; i < 6; ++i) {
        // Two whole sine cycles over the sequence, so first and last frame match and the fire can
        // loop. The 1.7 offset per flame keeps neighbours from swaying in step.
        const double x = f.w * (0.2 + 0.6 * i / 5.0), flick = std::sin(f.t * 2 * kPi * 2 + i * 1.7);
        // The random part of the height is the same in each frame; only flick changes it, by up to
        // 12% of the frame's height either way.
        const double fh = f.h * (0.45 + 0.2 * rng.real() + 0.12 * flick), fw = f.w * 0.13;
        cairo_move_to(f.cr, x - fw, base);
        cairo_curve_to(f.cr, x - fw, base - fh * 0.5, x + flick * fw * 0.5, base - fh * 0.7,
                       x + flick * fw * 0.3, base - fh);
        cairo_curve_to(f.cr, x + fw * 0.6, base - fh * 0.6, x + fw, base - fh * 0.4, x + fw, base);
        cairo_close_path(f.cr);
        linearV(f.cr, base - fh, base, withAlpha({255, 240, 150, 255}, 0.9), withAlpha(f.colour, 0.85));
        cairo_fill(f.cr);
    }
}

void glow(const Frame& f) {
    // Swells from 0.6 to 1 at the middle frame and back. The six rays turn by one radian
    // meanwhile, close to their spacing of 1.047, so a loop shows hardly any jump.
    const double pulse = 0.6 + 0.4 * std::sin(f.t * kPi);
    glowDisc(f.cr, f.w / 2, f.h / 2, std::min(f.w, f.h) / 2 * pulse, f.colour, 0.9);
    rays(f.cr, f.w / 2, f.h / 2, std::min(f.w, f.h) * 0.15, std::min(f.w, f.h) * 0.45 * pulse, 6, f.t, kSnow,
         0.6 * pulse, 2);
}

// ---- projectiles: move from the left to the right of the frame.
void projectile(const Frame& f, bool fire) {
    const double x = f.w * (0.25 + 0.5 * f.t), y = f.h / 2, r = std::min(f.w, f.h) * (fire ? 0.2 : 0.14);
    // Counts down so the farthest, faintest puff is painted first and nearer ones cover it: i = 4
    // has radius 0.4 r and alpha 0.1, i = 1 has 0.85 r and 0.4. The ball itself comes last.
    for (int i = 4; i >= 1; --i) {
        glowDisc(f.cr, x - i * r * 0.7, y + std::sin(f.t * 6 + i) * r * 0.15, r * (1 - i * 0.15), f.colour,
                 0.5 - i * 0.1);
    }
    glowDisc(f.cr, x, y, r * 1.6, f.colour, 0.8);
    ellipsePath(f.cr, x, y, r, r * 0.85);
    radial(f.cr, x - r * 0.3, y - r * 0.3, r * 1.2, kSnow, f.colour);
    cairo_fill(f.cr);
}

void arrowShot(const Frame& f) {
    // x is where shaft and head meet. At t = 0 it lies at 0.15 w and the tail at -0.3 w, so the
    // arrow enters from beyond the left edge.
    const double x = f.w * (0.15 + 0.7 * f.t), y = f.h / 2, len = f.w * 0.45;
    cairo_move_to(f.cr, x - len, y);
    cairo_line_to(f.cr, x, y);
    setSource(f.cr, kWood);
    cairo_set_line_width(f.cr, std::max(2.0, f.h / 30));
    cairo_stroke(f.cr);
    cairo_move_to(f.cr, x + f.h * 0.12, y);
    cairo_line_to(f.cr, x - f.h * 0.04, y - f.h * 0.07);
    cairo_line_to(f.cr, x - f.h * 0.04, y + f.h * 0.07);
    cairo_close_path(f.cr);
    fillStroke(f.cr, kSteel, kInk, 1);
    // One feather on each side of the shaft: s mirrors the outer corner up or down.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(f.cr, x - len, y);
        cairo_line_to(f.cr, x - len - f.h * 0.08, y + s * f.h * 0.08);
        cairo_line_to(f.cr, x - len + f.h * 0.08, y);
        cairo_close_path(f.cr);
        setSource(f.cr, kSnow);
        cairo_fill(f.cr);
    }
    // Speed lines behind.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(f.cr, x - len - 4 - i * 6, y - f.h * 0.1 + i * f.h * 0.1);
        // The far end stops at the left edge. While the tail is still outside the frame the start
        // is negative too, so the line lies wholly out of sight.
        cairo_line_to(f.cr, std::max(0.0, x - len - f.w * 0.2 - i * 6), y - f.h * 0.1 + i * f.h * 0.1);
    }
    setSource(f.cr, kSnow, 0.5);
    cairo_set_line_width(f.cr, 1.5);
    cairo_stroke(f.cr);
}

void meteor(const Frame& f) {
    const double x = f.w * (0.8 - 0.55 * f.t), y = f.h * (0.15 + 0.65 * f.t), r = std::min(f.w, f.h) * 0.14;
    // The trail runs up and to the right, against the fall, painted from the far end inwards so
    // the rock sits on top of it.
    for (int i = 5; i >= 1; --i)
        glowDisc(f.cr, x + i * r * 0.6, y - i * r * 0.7, r * (1.2 - i * 0.12), {255, 150, 50, 255},
                 0.55 - i * 0.08);
    ellipsePath(f.cr, x, y, r, r);
    radial(f.cr, x - r * 0.3, y - r * 0.3, r * 1.3, {150, 110, 90, 255}, {60, 40, 35, 255});
    cairo_fill(f.cr);
    // The impact glow starts at 0.6 r when t passes 0.7 and reaches 1.5 r at the end, centred on
    // the underside of the rock.
    if (f.t > 0.7) glowDisc(f.cr, x, y + r, r * 3 * (f.t - 0.5), {255, 200, 80, 255}, 0.8);
}

void thunder(const Frame& f) {
    Rng rng(f.seed + static_cast<std::uint64_t>(f.t * 100));
    const double flick = 0.6 + 0.4 * std::fabs(std::sin(f.t * 9));
    // The first pass lays a wide, half-strength stroke in the family's colour, the second a thin
    // white core on it.
    for (int pass = 0; pass < 2; ++pass) {
        // Seeded anew in each pass so both strokes follow the same zigzag. The cast truncates t *
        // 4, so the bolt holds one shape for a quarter of the sequence and then jumps to another.
        Rng path(f.seed + static_cast<std::uint64_t>(f.t * 4));
        double x = f.w / 2;
        cairo_move_to(f.cr, x, 0);
        for (int i = 1; i <= 8; ++i) {
            x = std::clamp(x + path.range(-f.w * 0.25, f.w * 0.25), f.w * 0.15, f.w * 0.85);
            // The tip reaches 40% of the height at t = 0 and the full height from t = 0.5 on.
            cairo_line_to(f.cr, x, f.h * i / 8.0 * std::min(1.0, 0.4 + f.t * 1.2));
        }
        setSource(f.cr, pass ? kSnow : f.colour, pass ? flick : 0.5 * flick);
        cairo_set_line_width(f.cr, pass ? 2.5 : 8);
        // Mitred joins would shoot long spikes out of the sharp bends.
        cairo_set_line_join(f.cr, CAIRO_LINE_JOIN_BEVEL);
        cairo_stroke(f.cr);
    }
    glowDisc(f.cr, f.w / 2, f.h * 0.9, f.w * 0.45 * f.t, f.colour, flick * 0.7);
    (void)rng;
}

void quake(const Frame& f) {
    Rng rng(f.seed);
    const double y = f.h * 0.7, spread = f.w * (0.2 + 0.3 * f.t);
    for (int i = 0; i < 5; ++i) {
        double x = f.w / 2, yy = y;
        cairo_move_to(f.cr, x, yy);
        // Even cracks run left and odd ones right, giving three and two. Each takes four steps of
        // spread / 4, so it ends exactly spread from the middle: 0.2 w at first, 0.5 w, the
        // frame's edge, at last.
        const double dir = i % 2 ? 1 : -1;
        for (int k = 0; k < 4; ++k) {
            x += dir * spread / 4;
            yy += rng.range(-6, 6);
            cairo_line_to(f.cr, x, yy);
        }
    }
    setSource(f.cr, kInk, 0.85);
    cairo_set_line_width(f.cr, 3);
    cairo_stroke(f.cr);
    // A generator of its own, so changing the number of cracks or their steps leaves the dust
    // where it is.
    Rng dust(f.seed + 1);
    for (int i = 0; i < 10; ++i) {
        const double x = f.w / 2 + dust.range(-1, 1) * spread, r = dust.range(6, 14) * (0.5 + f.t);
        ellipsePath(f.cr, x, y - r * 0.5 - f.t * 10, r, r * 0.7);
        setSource(f.cr, f.colour, 0.5 * (1 - f.t * 0.6));
        cairo_fill(f.cr);
    }
}

void slash(const Frame& f) {
    // A bright crescent sweeping round, with a fading trail behind it.
    const double cx = f.w / 2, cy = f.h / 2, R = std::min(f.w, f.h) * 0.44;
    // Runs from -153 to 45 degrees. Angles grow clockwise on screen, so the blade starts at the
    // upper left, passes over the top and ends at the lower right.
    const double head = -kPi * 0.85 + f.t * kPi * 1.1;
    // Ends with i = 0, the white blade, so it covers its trail. Older copies lag by 0.28 radians
    // each and fade: 0.35, 0.25, 0.15 before the common factor.
    for (int i = 3; i >= 0; --i) {
        const double a1 = head - i * 0.28, a0 = a1 - kPi * 0.45;
        // An arc is joined to an existing current point by a straight line, so the path has to
        // start empty.
        cairo_new_path(f.cr);
        cairo_arc(f.cr, cx, cy, R, a0, a1);
        // The inner edge is traced backwards on a smaller circle shifted to the right and down;
        // the two arcs enclose the crescent.
        cairo_arc_negative(f.cr, cx + R * 0.16, cy + R * 0.08, R * 0.8, a1, a0);
        cairo_close_path(f.cr);
        setSource(f.cr, i == 0 ? kSnow : lighter(f.colour, 0.3),
                  (i == 0 ? 0.95 : 0.45 - i * 0.1) * (1 - f.t * 0.4));
        cairo_fill(f.cr);
    }
    glowDisc(f.cr, cx + std::cos(head) * R, cy + std::sin(head) * R, R * 0.3, kSnow, 0.8);
}

void dagger(const Frame& f) {
    const double cx = f.w / 2, cy = f.h / 2, d = std::min(f.w, f.h) * (0.3 - 0.25 * f.t),
                 s = std::min(f.w, f.h);
    cairo_save(f.cr);
    // The origin slides from the lower left towards the centre as d shrinks from 0.3 s to 0.05 s.
    // After the turn of 45 degrees the blade, drawn pointing up, points to the upper right, along
    // its motion.
    cairo_translate(f.cr, cx - d, cy + d);
    cairo_rotate(f.cr, kPi / 4);
    // A shadowy trail behind the blade, then the blade and its grip.
    cairo_rectangle(f.cr, -s * 0.08, s * 0.05, s * 0.16, s * 0.35);
    linearV(f.cr, s * 0.05, s * 0.4, withAlpha(f.colour, 0.7), withAlpha(f.colour, 0));
    cairo_fill(f.cr);
    cairo_move_to(f.cr, 0, -s * 0.42);
    cairo_line_to(f.cr, s * 0.07, -s * 0.02);
    cairo_line_to(f.cr, -s * 0.07, -s * 0.02);
    cairo_close_path(f.cr);
    fillStroke(f.cr, kSteel, kInk, 1.2);
    cairo_rectangle(f.cr, -s * 0.12, -s * 0.03, s * 0.24, s * 0.05);
    fillStroke(f.cr, kGold, kInk, 1);
    cairo_rectangle(f.cr, -s * 0.03, s * 0.02, s * 0.06, s * 0.14);
    fillStroke(f.cr, kWood, kInk, 1);
    cairo_restore(f.cr);
    // The second half also plays a whole burst, its own time stretched to 0..1: t = 0.75 here is
    // 0.5 there. It must follow the restore, or it would be shifted and rotated with the dagger.
    if (f.t > 0.5) burst({f.cr, f.w, f.h, (f.t - 0.5) * 2, f.colour, f.seed});
}

void heal(const Frame& f) {
    Rng rng(f.seed);
    glowDisc(f.cr, f.w / 2, f.h * 0.6, std::min(f.w, f.h) * 0.45, f.colour, 0.5 * (1 - std::fabs(f.t - 0.5)));
    for (int i = 0; i < 6; ++i) {
        // Each cross takes its draws in a fixed order (x, start height, size), so it keeps its
        // column and size while it climbs half the frame.
        const double x = rng.range(0.2, 0.8) * f.w, y0 = rng.range(0.6, 0.95) * f.h;
        const double y = y0 - f.t * f.h * 0.5, s = std::min(f.w, f.h) * rng.range(0.07, 0.12);
        // Both bars are filled as one path, so their overlap is not painted twice and the
        // translucent cross stays even.
        cairo_rectangle(f.cr, x - s / 2, y - s * 0.15, s, s * 0.3);
        cairo_rectangle(f.cr, x - s * 0.15, y - s / 2, s * 0.3, s);
        setSource(f.cr, lighter(f.colour, 0.4), 1 - f.t * 0.7);
        cairo_fill(f.cr);
    }
}

void shieldDome(const Frame& f) {
    const double r = std::min(f.w, f.h) * (0.3 + 0.15 * f.t), alpha = 0.8 - 0.3 * f.t;
    ellipsePath(f.cr, f.w / 2, f.h / 2, r, r);
    // Nearly clear in the middle and strongest at the rim, so what stands inside the dome stays
    // visible.
    radial(f.cr, f.w / 2, f.h / 2, r, withAlpha(f.colour, 0.1), withAlpha(lighter(f.colour, 0.4), alpha));
    cairo_fill_preserve(f.cr);
    setSource(f.cr, kSnow, alpha);
    cairo_set_line_width(f.cr, 2);
    cairo_stroke(f.cr);
    for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3 + f.t;
        // The farthest point of a spot is 0.6 r + 0.25 r = 0.85 r, so the spots stay within the
        // rim.
        ellipsePath(f.cr, f.w / 2 + std::cos(a) * r * 0.6, f.h / 2 + std::sin(a) * r * 0.6, r * 0.25,
                    r * 0.25);
        setSource(f.cr, kSnow, alpha * 0.3);
        cairo_fill(f.cr);
    }
}

void bite(const Frame& f) {
    // The jaws' base lines close from 0.35 h off the centre to 0. Teeth are 0.14 h long, so the
    // tips meet when 0.35 * (1 - t) = 0.14, at t = 0.6, which is when the burst below starts.
    const double gap = f.h * 0.35 * (1 - f.t), cx = f.w / 2, cy = f.h / 2, half = f.w * 0.35;
    for (int s = -1; s <= 1; s += 2) {
        const double y = cy + s * gap;
        cairo_move_to(f.cr, cx - half, y);
        for (int k = 0; k < 5; ++k) {
            const double x = cx - half + (k + 0.5) * half * 2 / 5;
            // Subtracting s turns the teeth inwards: down from the upper jaw (s = -1), up from the
            // lower one.
            cairo_line_to(f.cr, x, y - s * f.h * 0.14);
            cairo_line_to(f.cr, x + half / 5, y);
        }
        cairo_close_path(f.cr);
        fillStroke(f.cr, kSnow, kInk, 1.5);
    }
    if (f.t > 0.6) burst({f.cr, f.w, f.h, (f.t - 0.6) * 2.5, f.colour, f.seed});
}

// ---- drops: coins spin, items bounce, experience orbs pulse.
void coinSpin(const Frame& f) {
    // Full face at t = 0, 0.5 and 1, edge-on at 0.25 and 0.75. The two-pixel minimum below keeps
    // the edge-on coin visible as a sliver.
    const double r = std::min(f.w, f.h) * 0.3, squash = std::fabs(std::cos(f.t * kPi * 2));
    const double y = f.h / 2 - std::sin(f.t * kPi) * f.h * 0.15;
    ellipsePath(f.cr, f.w / 2, y, std::max(2.0, r * squash), r);
    radial(f.cr, f.w / 2 - r * 0.3, y - r * 0.3, r * 1.4, lighter(kGold, 0.5), kGoldDark);
    cairo_fill_preserve(f.cr);
    setSource(f.cr, darker(kGoldDark, 0.3));
    cairo_set_line_width(f.cr, 1.5);
    cairo_stroke(f.cr);
    // The glint shows only while the coin is turned far enough to the viewer, and its offset
    // narrows with the coin so it stays on the face.
    if (squash > 0.6) {
        starPath(f.cr, f.w / 2 + r * 0.5 * squash, y - r * 0.5, r * 0.35, r * 0.1, 4, 0);
        setSource(f.cr, kSnow, 0.9);
        cairo_fill(f.cr);
    }
}

void itemBounce(const Frame& f) {
    const double s = std::min(f.w, f.h) * 0.5, bounce = std::fabs(std::sin(f.t * kPi * 2)) * f.h * 0.15;
    // The box's lower edge is y + 0.8 s, so this puts it at 0.75 h whenever bounce is 0: at t = 0,
    // 0.5 and 1.
    const double x = f.w / 2 - s / 2, y = f.h * 0.75 - s * 0.8 - bounce;
    // The shadow stays on the ground and narrows as the box rises, to 85% of its width at the top
    // of a hop.
    ellipsePath(f.cr, f.w / 2, f.h * 0.8, s * 0.45 * (1 - bounce / f.h), s * 0.1);
    setSource(f.cr, kInk, 0.35);
    cairo_fill(f.cr);
    roundRect(f.cr, x, y + s * 0.25, s, s * 0.55, s * 0.08);
    fillStroke(f.cr, kWood, kInk, 1.5);
    roundRect(f.cr, x - s * 0.05, y, s * 1.1, s * 0.3, s * 0.1);
    fillStroke(f.cr, lighter(kWood, 0.2), kInk, 1.5);
    cairo_rectangle(f.cr, f.w / 2 - s * 0.08, y + s * 0.15, s * 0.16, s * 0.3);
    fillStroke(f.cr, kGold, kInk, 1);
}

void orb(const Frame& f) {
    // Radius and lift both return to their starting values at t = 1, so the pulse loops without a
    // jump.
    const double r = std::min(f.w, f.h) * (0.2 + 0.06 * std::sin(f.t * 2 * kPi));
    const double y = f.h / 2 - std::sin(f.t * kPi) * f.h * 0.12;
    glowDisc(f.cr, f.w / 2, y, r * 2, f.colour, 0.6);
    ellipsePath(f.cr, f.w / 2, y, r, r);
    radial(f.cr, f.w / 2 - r * 0.3, y - r * 0.3, r * 1.3, kSnow, f.colour);
    cairo_fill(f.cr);
}

// The sparkle plays over a button's picture: it twinkles in the upper right corner, clear of the
// caption along the bottom and of most of the glyph.
void twinkle(const Frame& f) {
    const double R = std::min(f.w, f.h) * 0.22;
    // Two stars along the top, in turn: one grows while the other fades.
    for (int i = 0; i < 2; ++i) {
        // The first star goes 0, 1, 0 and the second, as a squared cosine, 1, 0, 1, so one is
        // brightest when the other is dimmest.
        const double k = i == 0 ? std::sin(f.t * kPi) : std::cos(f.t * kPi) * std::cos(f.t * kPi);
        const double r = R * (i == 0 ? 1.0 : 0.7);
        // Centres lie r + 2 from the edges, which leaves two pixels around a star at its largest,
        // k = 1.
        const double cx = i == 0 ? f.w - r - 2 : r + 2, cy = r + 2;
        starPath(f.cr, cx, cy, r * (0.35 + 0.65 * k), r * 0.16, 4, f.t * kPi / 2);
        setSource(f.cr, kSnow, 0.5 + 0.5 * k);
        cairo_fill(f.cr);
        glowDisc(f.cr, cx, cy, r * 0.6 * k + 3, f.colour, 0.8);
    }
}

// ---- results and deaths.
void victory(const Frame& f) {
    // Rays in an ellipse that fills the frame, fading out before its edges (no straight cut).
    const double cx = f.w / 2, cy = f.h / 2, R = f.h * 0.5;
    cairo_save(f.cr);
    cairo_translate(f.cr, cx, cy);
    // Stretches a circle of radius h / 2 into an ellipse that touches all four edges. The restore
    // below has to come before the star, which would be stretched as well.
    cairo_scale(f.cr, f.w / f.h, 1);
    for (int i = 0; i < 16; ++i) {
        const double a = f.t * 0.6 + i * 2 * kPi / 16;
        cairo_move_to(f.cr, 0, 0);
        cairo_line_to(f.cr, std::cos(a - 0.08) * R, std::sin(a - 0.08) * R);
        cairo_line_to(f.cr, std::cos(a + 0.08) * R, std::sin(a + 0.08) * R);
        cairo_close_path(f.cr);
    }
    // The light spreads from 0.4 R to R; beyond it the gradient stays at its transparent end
    // colour, so the wedges need no trimming.
    const double reach = R * (0.4 + 0.6 * f.t);
    radial(f.cr, 0, 0, reach, withAlpha({255, 230, 140, 255}, 0.7), withAlpha({255, 230, 140, 255}, 0));
    cairo_fill(f.cr);
    cairo_restore(f.cr);
    // The star is fully grown at t = 2/3 and holds its size from there.
    const double s = std::min(f.w, f.h) * (0.2 + 0.25 * std::min(1.0, f.t * 1.5));
    starPath(f.cr, cx, cy, s, s * 0.45, 5);
    radial(f.cr, cx - s * 0.3, cy - s * 0.3, s * 1.4, lighter(kGold, 0.6), kGoldDark);
    cairo_fill_preserve(f.cr);
    setSource(f.cr, kWoodDark);
    cairo_set_line_width(f.cr, 2);
    cairo_stroke(f.cr);
    Rng rng(f.seed);
    for (int i = 0; i < 24; ++i) {
        // Heights start as far up as -0.3 h, so some confetti is still above the frame at first
        // and falls in; each piece drops half the height. Position and hue are drawn in the same
        // order each frame, so pieces keep their colour.
        const double x = rng.range(0, f.w), y = rng.range(-0.3, 0.6) * f.h + f.t * f.h * 0.5;
        cairo_rectangle(f.cr, x, y, 5, 3);
        setSource(f.cr, fromHsv(rng.range(0, 360), 0.7, 1), 0.9);
        cairo_fill(f.cr);
    }
}

void defeat(const Frame& f) {
    const double cx = f.w / 2, cy = f.h / 2 + f.t * f.h * 0.08;
    for (int i = 0; i < 5; ++i) {
        const double r = std::min(f.w, f.h) * (0.2 + 0.12 * i) * (0.5 + f.t * 0.6);
        ellipsePath(f.cr, cx + (i - 2) * f.w * (0.08 + 0.06 * f.t), cy + std::sin(i + f.t * 3) * 6, r,
                    r * 0.6);
        setSource(f.cr, {60, 60, 70, 255}, 0.4 * (1 - f.t * 0.4));
        cairo_fill(f.cr);
    }
    // A seal that cracks further each frame and sinks.
    const double s = std::min(f.w, f.h) * 0.32;
    ellipsePath(f.cr, cx, cy, s, s);
    fillStroke(f.cr, mix({130, 130, 140, 255}, {70, 70, 80, 255}, f.t), kInk, 2);
    // Points from the top of the seal to its bottom, in units of its radius s from its centre.
    const double crack[][2] = {{-0.2, -1}, {0.1, -0.45}, {-0.15, 0.05}, {0.2, 0.5}, {0.05, 1}};
    // From 1 to 4 segments: four frames show 1, 2, 3, 4. Index 4 is the last point, so this relies
    // on t not exceeding 1, and a longer crack needs more points.
    const int segments = 1 + static_cast<int>(std::lround(f.t * 3));
    cairo_move_to(f.cr, cx + crack[0][0] * s, cy + crack[0][1] * s);
    for (int i = 1; i <= segments; ++i) cairo_line_to(f.cr, cx + crack[i][0] * s, cy + crack[i][1] * s);
    if (segments >= 3) {
        // The side branch starts at point 2 of the crack, which is reached from the second segment
        // on; change the two together.
        cairo_move_to(f.cr, cx - 0.15 * s, cy + 0.05 * s);
        cairo_line_to(f.cr, cx - 0.7 * s, cy + 0.3 * s);
    }
    setSource(f.cr, kInk);
    cairo_set_line_width(f.cr, 2.5);
    cairo_stroke(f.cr);
}

void puff(const Frame& f) {
    Rng rng(f.seed);
    for (int i = 0; i < 8; ++i) {
        // Only the angle is random; the distance is shared. All eight clouds lie on one another at
        // t = 0 and drift apart as a ring.
        const double a = rng.range(0, 2 * kPi), d = std::min(f.w, f.h) * 0.3 * f.t;
        const double r = std::min(f.w, f.h) * (0.12 + 0.12 * f.t);
        ellipsePath(f.cr, f.w / 2 + std::cos(a) * d, f.h / 2 + std::sin(a) * d - f.t * 8, r, r);
        setSource(f.cr, mix(kSnow, f.colour, 0.3), 0.75 * (1 - 0.7 * f.t));
        cairo_fill(f.cr);
    }
}

void chestOpen(const Frame& f) {
    const double s = std::min(f.w, f.h) * 0.55, x = f.w / 2 - s / 2, y = f.h * 0.55;
    // The light waits until the lid has begun to lift, then grows over the remaining 70% of the
    // time. It is painted before the box, so the box stands in front of it.
    if (f.t > 0.3) {
        const double k = (f.t - 0.3) / 0.7;
        rays(f.cr, f.w / 2, y, s * 0.2, s * (0.5 + k), 9, -kPi, {255, 240, 170, 255}, 0.7 * k, 4);
        glowDisc(f.cr, f.w / 2, y, s * k, kGold, 0.7);
    }
    roundRect(f.cr, x, y, s, s * 0.5, s * 0.06);
    fillStroke(f.cr, kWood, kInk, 2);
    cairo_save(f.cr);
    // Moves the origin to the box's upper left corner, which becomes the hinge. The negative angle
    // lifts the lid's right end, up to 1.2 radians, reached at t = 0.625.
    cairo_translate(f.cr, x, y);
    cairo_rotate(f.cr, -std::min(1.0, f.t * 1.6) * 1.2);
    roundRect(f.cr, -s * 0.03, -s * 0.28, s * 1.06, s * 0.3, s * 0.1);
    fillStroke(f.cr, lighter(kWood, 0.2), kInk, 2);
    cairo_restore(f.cr);
    // Drawn after the restore, so the lock stays on the box while the lid swings.
    cairo_rectangle(f.cr, f.w / 2 - s * 0.07, y - s * 0.02, s * 0.14, s * 0.2);
    fillStroke(f.cr, kGold, kInk, 1.5);
}

using EffectFn = void (*)(const Frame&);

// A motion and the colour it has when the art list gives none.
struct Family {
    EffectFn fn;
    Rgba colour;
};

// Adapters: the table holds plain function pointers taking just a Frame, so the extra argument is
// bound here.
void fireball(const Frame& f) { projectile(f, true); }
void glob(const Frame& f) { projectile(f, false); }

// Built on the first call and constant afterwards. The lookup strips digits and underscores from
// the end of a name, so a key ending in one could not be found.
const std::map<std::string, Family>& families() {
    static const std::map<std::string, Family> m = {
        {"gold", {coinSpin, kGold}},
        {"item", {itemBounce, kWood}},
        {"exp", {orb, {90, 200, 255, 255}}},
        {"sparkle", {twinkle, kGold}},
        {"win", {victory, kGold}},
        {"lose", {defeat, kSteel}},
        {"death", {puff, kSteel}},
        {"box", {chestOpen, kGold}},
        {"slash", {slash, kSteel}},
        {"arrow", {arrowShot, kWood}},
        {"fireball", {fireball, {255, 120, 40, 255}}},
        {"meteor", {meteor, kEmber}},
        {"thunder", {thunder, {150, 180, 255, 255}}},
        {"quake", {quake, {170, 140, 100, 255}}},
        {"backstab", {dagger, kViolet}},
        {"heal", {heal, {90, 220, 110, 255}}},
        {"shield", {shieldDome, kSky}},
        {"bite", {bite, kEmber}},
        {"spit", {glob, {140, 210, 60, 255}}},
        {"hit", {burst, {255, 220, 120, 255}}},
        {"burn", {flames, {240, 90, 30, 255}}},
        {"spark", {sparks, {170, 210, 255, 255}}},
        {"glow", {glow, {255, 240, 170, 255}}},
    };
    return m;
}

// ---- effect: family= (or the frame name's prefix) picks the motion.
void effect(Canvas& c, const PicSpec& p, Typesetter& text) {
    std::string family = p.opt("family");
    if (family.empty()) family = shortName(p.name);
    // "hit_03" loses 3, 0 and _ and becomes "hit". The family= option passes through here too. A
    // name made only of digits ends up empty and takes the default below.
    while (!family.empty() &&
           (std::isdigit(static_cast<unsigned char>(family.back())) || family.back() == '_'))
        family.pop_back();
    // Frame 2 of 5 gives 2 / 4 = 0.5. A negative index counts as the first frame. A single picture
    // shows the middle of the motion, which also avoids dividing by zero.
    const double t =
        p.frameCount > 1 ? static_cast<double>(std::max(p.frameIndex, 0)) / (p.frameCount - 1) : 0.5;
    auto it = families().find(family);
    // An unknown family is not an error: it is drawn as a golden burst.
    const Family fam = it == families().end() ? Family{burst, kGold} : it->second;
    // Hashing the family, not the full name, is what gives all frames of a sequence the same seed.
    fam.fn({c.cr(), static_cast<double>(c.width()), static_cast<double>(c.height()), t,
            colourOr(p, fam.colour), hashText(family)});
    // A word the effect says (victory, defeat): over the motion, grown to its full size by the
    // middle frame and held, so the last frame, which stays up, reads at once.
    if (!p.label.empty()) {
        const double k = 0.7 + 0.3 * std::min(1.0, t * 2), w = c.width(), h = c.height();
        // Bright families get a gradient of their own hue, dull ones such as defeat a neutral
        // grey. The choice follows the family's default colour, even if the picture sets another.
        const bool bright = luminance(fam.colour) > 0.45;
        captionText(c, text, p.label, w / 2, h / 2, w * 0.96 * k, h * 0.62 * k,
                    bright ? lighter(fam.colour, 0.75) : Rgba{235, 235, 240, 255},
                    bright ? darker(fam.colour, 0.1) : Rgba{150, 155, 170, 255}, Rgba{20, 16, 24, 255});
    }
}

}  // namespace

// The motions and their table are local to this translation unit; this entry is how they are
// reached.
void addEffectKinds(KindTable& t) { t["effect"] = effect; }

}  // namespace respack::draw
