// Backgrounds: the loading, login, story and hub screens, the world map with its cities and roads,
// city maps, and battle scenes whose left and right edges match so that copies scroll seamlessly.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Draw.h"
#include "DrawKinds.h"
#include "Theme.h"

namespace respack::draw {

namespace {

using namespace theme;

// The three colours are 0 to 255 and cairo wants 0 to 1, hence the divisions. The middle stop sits
// at 55% of the height, a little below centre. Setting the pattern as source gives the context its
// own reference, so destroying it after the fill releases just the one made here.
void skyGradient(cairo_t* cr, double w, double h, Rgba top, Rgba mid, Rgba bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    auto stop = [&](double at, Rgba c) {
        cairo_pattern_add_color_stop_rgba(p, at, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    };
    stop(0, top);
    stop(0.55, mid);
    stop(1, bottom);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A ridge line across the whole width, filled down to the bottom. With `period` the heights repeat
// every `period` pixels (whole sine cycles), so the silhouette tiles.
void ridge(cairo_t* cr, double w, double h, double base, double amp, Rgba top, Rgba bottom,
           std::uint64_t seed, double period, double sharp = 0) {
    // The same seed gives the same ridge, so callers that stack several pass seed + 1, seed + 2
    // and so on to keep the layers from repeating each other. The fill runs down to h, so layers
    // must be drawn from far to near.
    Rng rng(seed);
    double f[4], ph[4], a[4];
    for (int i = 0; i < 4; ++i) {
        f[i] = 1 + rng.pick(3) + i * 2;  // whole cycles per period
        ph[i] = rng.range(0, 2 * kPi);
        // Later waves are faster and weaker: the four amplitudes are amp divided by 1, 1.8, 2.6
        // and 3.4. Together they can move the line at most about 2.23 * amp away from base.
        a[i] = amp / (1 + i * 0.8);
    }
    cairo_move_to(cr, 0, h);
    // One segment per 4 pixels or so, and at least 8 for very narrow pictures. Because x is
    // computed from k / steps, the last point lands on w itself, which the match between both
    // edges depends on.
    const int steps = std::max(8, static_cast<int>(w / 4));
    for (int k = 0; k <= steps; ++k) {
        const double x = w * k / steps;
        double y = base;
        for (int i = 0; i < 4; ++i) {
            const double s = std::sin(2 * kPi * f[i] * x / period + ph[i]);
            // The term 1 - |s| has a corner wherever the sine crosses zero, and sharp sets how
            // much of it replaces the smooth wave. With sharp 0.6, s = 0 gives 0.6 while s = 1
            // gives 0.4 and s = -1 gives -0.4, so the crest becomes a pointed peak. The sum is
            // subtracted because y grows downwards.
            y -= a[i] * (sharp > 0 ? (1 - std::abs(s)) * sharp + s * (1 - sharp) : s);
        }
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    linearV(cr, base - amp * 2, h, top, bottom);
    cairo_fill(cr);
}

void starsInSky(cairo_t* cr, double w, double h, int n, std::uint64_t seed) {
    // Each star takes its numbers from one generator in the order x, y, radius, opacity. Adding or
    // reordering a draw changes every later star for the same seed.
    Rng rng(seed);
    for (int i = 0; i < n; ++i) {
        const double x = rng.range(0, w), y = rng.range(0, h), r = rng.range(0.6, 1.8);
        ellipsePath(cr, x, y, r, r);
        setSource(cr, kSnow, rng.range(0.35, 0.95));
        cairo_fill(cr);
    }
}

void vignette(cairo_t* cr, double w, double h, double strength) {
    // The centre stays clear up to 0.35 of the shorter side, and the outer radius lies beyond the
    // corners, so these stay below full strength. In an 800 by 600 picture the radii are 210 and
    // 600 and a corner is 500 away, which gives about 74% of strength.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, std::min(w, h) * 0.35, w / 2, h / 2,
                                                     std::hypot(w, h) * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, strength);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The point (x, y) is the middle of the castle's foot, and the shape rises from it into negative
// y. At scale 1 it is 148 wide and 166 high, roofs included. Save and restore keep the shift and
// scale from leaking into later drawing.
void castle(cairo_t* cr, double x, double y, double s, Rgba c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_rectangle(cr, -60, -40, 120, 40);
    // The middle tower is 40 taller than the outer two. Comparing doubles with == works here
    // because both sides are the same literal. Walls, towers and roofs go into one path and one
    // fill, so a translucent colour would not show darker overlaps.
    for (double tx : {-70.0, -20.0, 30.0})
        cairo_rectangle(cr, tx, -90 + (tx == -20.0 ? -40 : 0), 40, 90 + (tx == -20.0 ? 40 : 0));
    for (double tx : {-70.0, -20.0, 30.0}) {
        const double top = tx == -20.0 ? -130 : -90;
        cairo_move_to(cr, tx - 4, top);
        cairo_line_to(cr, tx + 20, top - 36);
        cairo_line_to(cr, tx + 44, top);
        cairo_close_path(cr);
    }
    setSource(cr, c);
    cairo_fill(cr);
    // Lit windows.
    for (double tx : {-58.0, -8.0, 42.0}) {
        cairo_rectangle(cr, tx + 4, tx == -8.0 ? -100 : -66, 8, 14);
    }
    setSource(cr, {255, 210, 120, 255}, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- bg: full-screen backgrounds.
void background(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    std::string style = p.opt("style");
    const std::string n = shortName(p.name);
    // An explicit style option wins over the name. Otherwise the tests run in order, so a name
    // holding both \"story\" and \"main\" becomes a story picture, and a name matching nothing
    // falls to login. Any style other than story or hub reaches the shared loading and login
    // drawing at the end.
    if (style.empty()) {
        style = n.find("story") != std::string::npos                                        ? "story"
                : n.find("loading") != std::string::npos                                    ? "loading"
                : n.find("hub") != std::string::npos || n.find("main") != std::string::npos ? "hub"
                                                                                            : "login";
    }
    const std::uint64_t seed = hashText(p.name);
    if (style == "story") {
        const Rgba base = colourOr(p, {26, 26, 48, 255});
        skyGradient(cr, w, h, darker(base, 0.4), base, mix(base, kViolet, 0.4));
        starsInSky(cr, w, h * 0.7, 140, seed);
        // The soft halo is painted first and the smaller solid disc goes over its centre, so the
        // glow is seen around the moon.
        ellipsePath(cr, w * 0.78, h * 0.2, h * 0.08, h * 0.08);
        radial(cr, w * 0.78, h * 0.2, h * 0.2, kSnow, withAlpha(kSnow, 0));
        cairo_fill(cr);
        ellipsePath(cr, w * 0.78, h * 0.2, h * 0.06, h * 0.06);
        setSource(cr, {250, 245, 225, 255});
        cairo_fill(cr);
        ridge(cr, w, h, h * 0.78, h * 0.06, mix(base, kSky, 0.3), darker(base, 0.3), seed + 1, w);
        ridge(cr, w, h, h * 0.9, h * 0.04, darker(base, 0.5), darker(base, 0.7), seed + 2, w);
        vignette(cr, w, h, 0.6);
        return;
    }
    if (style == "hub") {
        skyGradient(cr, w, h, {110, 170, 225, 255}, {190, 220, 240, 255}, {230, 225, 200, 255});
        ridge(cr, w, h, h * 0.55, h * 0.05, {120, 150, 180, 255}, {150, 170, 180, 255}, seed, w);
        // Rooftops.
        Rng rng(seed);
        // The row starts left of the picture so that no gap opens at the edge. Steps of 60 to 110
        // against widths of 60 to 100 let houses overlap or stand slightly apart. The step is
        // drawn after the body has run, so it belongs to the same random sequence as the sizes and
        // colours.
        for (double x = -20; x < w; x += rng.range(60, 110)) {
            const double bw = rng.range(60, 100), top = h * rng.range(0.48, 0.6);
            cairo_rectangle(cr, x, top, bw, h);
            setSource(cr, mix(kParchment, kWood, rng.range(0.1, 0.4)));
            cairo_fill(cr);
            cairo_move_to(cr, x - 6, top);
            cairo_line_to(cr, x + bw / 2, top - bw * 0.4);
            cairo_line_to(cr, x + bw + 6, top);
            cairo_close_path(cr);
            setSource(cr, rng.pick(2) ? kEmber : darker(kSky, 0.2));
            cairo_fill(cr);
        }
        // The street is painted after the houses because their walls are a full h tall and run off
        // the bottom; this strip cuts them off at one common ground line.
        cairo_rectangle(cr, 0, h * 0.72, w, h);
        linearV(cr, h * 0.72, h, {200, 180, 140, 255}, {150, 125, 90, 255});
        cairo_fill(cr);
        vignette(cr, w, h, 0.35);
        return;
    }
    // Loading and login: a dusk sky over layered mountains and a castle on the hill.
    const Rgba top = colourOr(p, {40, 52, 110, 255});
    skyGradient(cr, w, h, top, {200, 110, 120, 255}, {250, 190, 120, 255});
    starsInSky(cr, w, h * 0.35, 60, seed);
    ellipsePath(cr, w * 0.5, h * 0.62, w * 0.22, w * 0.22);
    radial(cr, w * 0.5, h * 0.62, w * 0.3, {255, 230, 170, 200}, {255, 200, 140, 0});
    cairo_fill(cr);
    // From here the layers go from back to front. The castle comes after the second ridge, so it
    // stands against it, and before the third, which can rise over its foot. Its scale of h / 700
    // keeps it in proportion to the picture height.
    ridge(cr, w, h, h * 0.6, h * 0.1, {120, 90, 140, 255}, {150, 100, 130, 255}, seed + 1, w, 0.6);
    ridge(cr, w, h, h * 0.7, h * 0.07, {80, 60, 100, 255}, {90, 60, 90, 255}, seed + 2, w, 0.4);
    castle(cr, w * 0.72, h * 0.72, h / 700, {50, 38, 70, 255});
    ridge(cr, w, h, h * 0.82, h * 0.05, {45, 40, 60, 255}, {25, 22, 35, 255}, seed + 3, w);
    vignette(cr, w, h, 0.45);
}

// ---------------------------------------------------------------- world map

struct Point {
    double x, y;
};

// "x:y x:y ..." in the engine's coordinates (origin bottom-left) to picture coordinates.
std::vector<Point> pointsOf(const PicSpec& p, double h) {
    std::vector<Point> out;
    // Items are split at white space and one without a colon is skipped. With h = 640, \"100:50\"
    // becomes (100, 590). Text that is not a number reads as 0 through atof, and repeated points
    // are kept, so the order and count of valid items survive.
    std::stringstream ss(p.opt("points"));
    std::string item;
    while (ss >> item) {
        const auto colon = item.find(':');
        if (colon == std::string::npos) continue;
        out.push_back(
            {std::atof(item.substr(0, colon).c_str()), h - std::atof(item.substr(colon + 1).c_str())});
    }
    return out;
}

void worldMap(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const int W = c.width(), H = c.height();
    const std::uint64_t seed = hashText(p.name);
    std::vector<Point> cities = pointsOf(p, H);
    // Without usable points the map still gets three cities, at 25%, 50% and 75% of the width and
    // at a random height in the middle band, so the roads and city drawing below have something to
    // work on.
    if (cities.empty()) {
        Rng rng(seed);
        for (int i = 0; i < 3; ++i) cities.push_back({W * (0.25 + 0.25 * i), H * rng.range(0.3, 0.7)});
    }
    // Land where the noise rises above the sea level.
    auto height = [&](double x, double y) {
        double e = fractalNoise(x / 260, y / 260, seed, 5) - 0.5;
        const double dx = (x / W - 0.5) * 2, dy = (y / H - 0.5) * 2;
        // Lowering the height with distance from the centre turns the borders to sea: nothing is
        // taken off in the middle, 0.35 at the middle of an edge and 0.7 in a corner.
        e -= 0.35 * (dx * dx + dy * dy);
        // Cities sit on open lowland: the height is drawn towards it around each of them.
        for (const Point& q : cities) {
            // The pull is a bell curve with a reach of 200 pixels, since 40000 is 200 squared. At
            // the city k is 1 and the height becomes 0.12, inside the grass band; 200 pixels away
            // k is about 0.37. Cities are applied one after another, so where two are close the
            // later one has the last word.
            const double k = std::exp(-(std::pow(x - q.x, 2) + std::pow(y - q.y, 2)) / 40000);
            e += (0.12 - e) * k;
        }
        return e;
    };
    c.fillPixels([&](int x, int y) -> Rgba {
        const double e = height(x, y);
        // The bands are tested from low to high, so each test relies on the earlier ones having
        // returned. A new band must go in at its place in that order. Sea reaches its deepest
        // colour at a height of about -0.33.
        if (e < 0) {
            const double depth = std::min(1.0, -e * 3);
            Rgba sea = mix({90, 160, 200, 255}, {30, 70, 130, 255}, depth);
            // Slanted sine stripes, bent by noise so they do not run straight. The high threshold
            // keeps just the narrow crests, and the depth test leaves a strip without them along
            // the coast, where the height is above -0.05.
            const double wave =
                std::sin((x + y * 0.5) / 9.0 + fractalNoise(x / 40.0, y / 40.0, seed + 5, 2) * 6);
            if (wave > 0.93 && depth > 0.15) sea = lighter(sea, 0.15);
            return sea;
        }
        if (e < 0.03) return mix({230, 215, 160, 255}, {210, 195, 140, 255}, e / 0.03);
        const double tex = fractalNoise(x / 18.0, y / 18.0, seed + 9, 2);
        if (e < 0.22) return mix({120, 170, 90, 255}, {80, 140, 70, 255}, e / 0.22 + (tex - 0.5) * 0.3);
        if (e < 0.36)
            return mix({70, 120, 60, 255}, {55, 95, 50, 255}, (e - 0.22) / 0.14 + (tex - 0.5) * 0.4);
        if (e < 0.5) return mix({140, 120, 90, 255}, {120, 105, 85, 255}, (tex - 0.3));
        return mix({200, 195, 190, 255}, {250, 250, 250, 255}, std::min(1.0, (e - 0.5) * 4));
    });
    // Roads between cities, in their table order, as dashed tracks.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (size_t i = 0; i + 1 < cities.size(); ++i) {
        const Point a = cities[i], b = cities[i + 1];
        // The control point is the midpoint pushed sideways by a fifth of the distance. From (0,
        // 0) to (100, 0) it is (50, -20), and the curve itself bulges 15 pixels upwards. Swapping
        // the two cities would bend the road to the other side.
        const double mx = (a.x + b.x) / 2 + (b.y - a.y) * 0.2, my = (a.y + b.y) / 2 - (b.x - a.x) * 0.2;
        for (int pass = 0; pass < 2; ++pass) {
            cairo_move_to(cr, a.x, a.y);
            cairo_curve_to(cr, mx, my, mx, my, b.x, b.y);
            if (pass == 0) {
                setSource(cr, {90, 60, 30, 255}, 0.7);
                cairo_set_line_width(cr, 9);
                cairo_stroke(cr);
            } else {
                const double dash[] = {16, 10};
                // Round caps lengthen each dash by 2.5 pixels at both ends, so the visible gaps
                // are about 5 rather than 10. The pattern has to be cleared after the stroke, or
                // the next road's dark bed, the city walls and the frame would be dashed too.
                cairo_set_dash(cr, dash, 2, 0);
                setSource(cr, {235, 210, 160, 255});
                cairo_set_line_width(cr, 5);
                cairo_stroke(cr);
                cairo_set_dash(cr, nullptr, 0, 0);
            }
        }
    }
    // City places: a walled circle with roofs, where the game puts the city's marker.
    for (size_t i = 0; i < cities.size(); ++i) {
        const Point q = cities[i];
        // Cities are drawn after all roads, so the road ends disappear under the walls. The order
        // within a city is shadow, ground, wall, houses.
        ellipsePath(cr, q.x, q.y + 6, 54, 30);
        setSource(cr, kInk, 0.25);
        cairo_fill(cr);
        ellipsePath(cr, q.x, q.y, 50, 30);
        linearV(cr, q.y - 30, q.y + 30, {215, 200, 165, 255}, {170, 150, 115, 255});
        cairo_fill_preserve(cr);
        setSource(cr, kWoodDark);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        Rng rng(seed + i);
        for (int k = 0; k < 7; ++k) {
            const double bx = q.x + rng.range(-34, 26), by = q.y + rng.range(-18, 10);
            cairo_rectangle(cr, bx, by, 12, 10);
            setSource(cr, kParchment);
            cairo_fill(cr);
            cairo_move_to(cr, bx - 2, by);
            cairo_line_to(cr, bx + 6, by - 7);
            cairo_line_to(cr, bx + 14, by);
            cairo_close_path(cr);
            setSource(cr, kEmber);
            cairo_fill(cr);
        }
    }
    // Frame and compass rose, the look of an old chart.
    cairo_rectangle(cr, 6, 6, W - 12, H - 12);
    setSource(cr, kWoodDark, 0.8);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    const double rx = W - 110, ry = H - 110;
    // Two four-pointed stars make the rose: the large one first, then a smaller gold one turned by
    // an eighth of a circle so that its points fall between the others.
    starPath(cr, rx, ry, 60, 12, 4, -kPi / 2);
    fillStroke(cr, kParchment, kWoodDark, 2.5);
    starPath(cr, rx, ry, 36, 8, 4, -kPi / 4);
    fillStroke(cr, kGold, kWoodDark, 2);
    vignette(cr, W, H, 0.3);
}

// ---- city: streets, blocks, a square with a fountain, trees; the ground tinted by the city.
void cityMap(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::uint64_t seed = seedOf(p);
    // This one generator feeds the streets, houses, trees and square in turn. An extra draw
    // anywhere moves everything that follows it, so a small change to the streets gives a
    // different city.
    Rng rng(seed);
    const int city = numberInName(p.name, 0, 1);
    const Rgba ground = colourOr(p, city % 3 == 1   ? Rgba{120, 165, 90, 255}
                                    : city % 3 == 2 ? Rgba{170, 150, 110, 255}
                                                    : Rgba{120, 100, 95, 255});
    c.fillPixels([&](int x, int y) {
        const double n = fractalNoise(x / 30.0, y / 30.0, seed, 3);
        return mix(darker(ground, 0.12), lighter(ground, 0.1), n);
    });
    // Streets: a jittered grid of wide paved roads.
    const Rgba paving{215, 200, 170, 255};
    std::vector<double> xs, ys;
    for (double x = rng.range(60, 140); x < w - 40; x += rng.range(170, 240)) xs.push_back(x);
    for (double y = rng.range(60, 120); y < h - 40; y += rng.range(150, 200)) ys.push_back(y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Each pass strokes the whole street net at once, first 28 wide and dark, then 22 wide and
    // light, which leaves a 3 pixel kerb on both sides. Doing both widths street by street would
    // lay the kerb of a later street across an earlier one at each crossing.
    for (int pass = 0; pass < 2; ++pass) {
        for (double x : xs) {
            cairo_move_to(cr, x, 0);
            cairo_curve_to(cr, x + 20, h * 0.3, x - 20, h * 0.7, x + 10, h);
        }
        for (double y : ys) {
            cairo_move_to(cr, 0, y);
            cairo_curve_to(cr, w * 0.3, y - 15, w * 0.7, y + 15, w, y - 5);
        }
        setSource(cr, pass ? paving : darker(paving, 0.35));
        cairo_set_line_width(cr, pass ? 22 : 28);
        cairo_stroke(cr);
    }
    // Blocks of houses between the streets.
    for (size_t i = 0; i <= xs.size(); ++i) {
        const double x0 = i == 0 ? 0 : xs[i - 1], x1 = i < xs.size() ? xs[i] : w;
        for (size_t j = 0; j <= ys.size(); ++j) {
            const double y0 = j == 0 ? 0 : ys[j - 1], y1 = j < ys.size() ? ys[j] : h;
            for (int k = 0; k < 4; ++k) {
                const double bw = rng.range(30, 54), bh = rng.range(24, 40);
                // The 22 pixel margin covers the 14 of half a street plus most of its bend. The
                // inner max keeps the range in order when a block is too narrow: between 960 and
                // 1000 with a 40 wide house the upper limit would be 938, so it becomes 983 and
                // the house runs off the picture.
                const double bx = rng.range(x0 + 22, std::max(x0 + 23, x1 - 22 - bw));
                const double by = rng.range(y0 + 22, std::max(y0 + 23, y1 - 22 - bh));
                cairo_rectangle(cr, bx + 3, by + 4, bw, bh);
                setSource(cr, kInk, 0.25);
                cairo_fill(cr);
                cairo_rectangle(cr, bx, by, bw, bh);
                const Rgba roof = rng.pick(3) == 0 ? kSky : rng.pick(2) ? kEmber : Rgba{150, 90, 60, 255};
                linearV(cr, by, by + bh, lighter(roof, 0.2), darker(roof, 0.25));
                cairo_fill_preserve(cr);
                setSource(cr, darker(roof, 0.6));
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                cairo_move_to(cr, bx, by + bh / 2);
                cairo_line_to(cr, bx + bw, by + bh / 2);
                setSource(cr, darker(roof, 0.4), 0.6);
                cairo_stroke(cr);
            }
            // Trees.
            for (int k = 0; k < 3; ++k) {
                const double tx = rng.range(x0 + 18, std::max(x0 + 19, x1 - 18));
                const double ty = rng.range(y0 + 18, std::max(y0 + 19, y1 - 18));
                ellipsePath(cr, tx, ty, 10, 10);
                radial(cr, tx - 3, ty - 3, 12, {110, 170, 80, 255}, {40, 90, 40, 255});
                cairo_fill(cr);
            }
        }
    }
    // The square with its fountain.
    const double sx = w * rng.range(0.4, 0.6), sy = h * rng.range(0.4, 0.6);
    ellipsePath(cr, sx, sy, 80, 60);
    setSource(cr, paving);
    cairo_fill_preserve(cr);
    setSource(cr, darker(paving, 0.35));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    ellipsePath(cr, sx, sy, 26, 20);
    fillStroke(cr, {110, 170, 220, 255}, kSteel, 5);
    vignette(cr, w, h, 0.3);
}

// ---------------------------------------------------------------- battle scenes

struct Region {
    // regionOf fills these by position, so the order of the fields matters. The far and near
    // colours serve the two ridges and also the rocks and tree crowns.
    Rgba skyTop, skyBottom, far, near, ground, groundDark;
};

Region regionOf(int n) {
    // Regions repeat in threes: 1 and 4 are plains, 2 and 5 hill roads, 3 and 6 burnt lands. The
    // checks on region % 3 in scene rely on the same cycle, with remainder 1 for plains, 2 for
    // hills and 0 for burnt, so both must change together.
    switch ((n - 1) % 3) {
        case 1:  // hill roads
            return {{120, 160, 210, 255}, {235, 215, 180, 255}, {150, 140, 150, 255},
                    {140, 120, 90, 255},  {180, 160, 110, 255}, {130, 105, 70, 255}};
        case 2:  // burnt lands
            return {{60, 30, 40, 255}, {220, 110, 60, 255}, {90, 50, 50, 255},
                    {70, 45, 40, 255}, {95, 75, 70, 255},   {55, 40, 38, 255}};
        default:  // green plains
            return {{100, 160, 225, 255}, {215, 235, 245, 255}, {130, 165, 190, 255},
                    {90, 150, 80, 255},   {110, 165, 80, 255},  {70, 120, 55, 255}};
    }
}

// Draws fn at x and at x +- w, so that what leaves one edge comes back in at the other.
template <class Fn>
void wrapped(double x, double w, Fn fn) {
    // Three calls are enough as long as a shape is narrower than the picture. With w = 1000, a
    // cloud at 990 is also drawn at -10 and 1990; the copy at -10 supplies the part cut off on the
    // right.
    for (double dx : {-w, 0.0, w}) fn(x + dx);
}

// The layers go from sky to foreground, and each ridge gets w as its period so that it ends at the
// height where it began. There is no vignette here, unlike in the other painters, as darkened
// edges would show as a band at every join.
void scene(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const std::string n = shortName(p.name);
    const int region = std::max(1, numberInName(p.name, 0, 1));
    const Region r = regionOf(region);
    // The region decides the silhouettes, so a loop picture and the region's end picture meet.
    const std::uint64_t seed = hashText("region:" + std::to_string(region));
    // This flag affects nothing but the camp drawn at the very end, which takes no random numbers.
    // A loop picture and an end picture of one region therefore share the rest when their sizes
    // are equal.
    const bool end = n.find("camp") != std::string::npos || n.find("bingyong") != std::string::npos ||
                     n.find("minzhu") != std::string::npos || p.opt("end") == "1";
    const double horizon = h * 0.52;
    skyGradient(cr, w, h, r.skyTop, r.skyBottom, r.skyBottom);
    if (region % 3 == 0) starsInSky(cr, w, h * 0.3, 40, seed);
    // Clouds that wrap.
    Rng clouds(seed + 11);
    for (int i = 0; i < 6; ++i) {
        const double cx = clouds.range(0, w), cy = clouds.range(h * 0.08, h * 0.3), s = clouds.range(30, 60);
        wrapped(cx, w, [&](double x) {
            for (int k = 0; k < 4; ++k)
                ellipsePath(cr, x + (k - 1.5) * s * 0.6, cy + (k % 2) * s * 0.15, s * 0.55, s * 0.35);
            setSource(cr, region % 3 == 0 ? Rgba{90, 60, 60, 255} : kSnow, 0.55);
            cairo_fill(cr);
        });
    }
    ridge(cr, w, h, horizon - h * 0.05, h * 0.06, lighter(r.far, 0.1), r.far, seed + 1, w, 0.5);
    // The near ridge is filled to the bottom of the picture, so no sky shows through between it
    // and the ground, which starts lower down and covers the rest.
    ridge(cr, w, h, horizon + h * 0.02, h * 0.035, r.near, darker(r.near, 0.2), seed + 2, w);
    // Ground: a texture that repeats across the width.
    const double groundTop = horizon + h * 0.06;
    cairo_rectangle(cr, 0, groundTop, w, h - groundTop);
    linearV(cr, groundTop, h, r.ground, r.groundDark);
    cairo_fill(cr);
    Rng tufts(seed + 3);
    for (int i = 0; i < 140; ++i) {
        const double x = tufts.range(0, w), y = tufts.range(groundTop + 6, h - 4);
        // Tufts grow with nearness, from about 2 at the back of the field to nearly 8 at the
        // bottom edge, which gives the flat ground its depth.
        const double s = 2 + (y - groundTop) / (h - groundTop) * 6;
        wrapped(x, w, [&](double xx) {
            ellipsePath(cr, xx, y, s * 1.6, s * 0.5);
            setSource(cr, tufts.pick(2) ? darker(r.ground, 0.25) : lighter(r.ground, 0.15), 0.7);
            cairo_fill(cr);
        });
    }
    // Trees or rocks along the back of the field.
    Rng props(seed + 4);
    for (int i = 0; i < 7; ++i) {
        const double x = props.range(0, w), y = groundTop + props.range(-4, 10), s = props.range(0.7, 1.2);
        // Chosen once before the call to wrapped, so that the copies of a prop are the same kind
        // on both edges. Hills and burnt lands get rocks throughout, and the random pick is made
        // just on the plains, where trees are mixed in.
        const bool rock = region % 3 != 1 || props.pick(3) == 0;
        wrapped(x, w, [&](double xx) {
            if (rock) {
                ellipsePath(cr, xx, y, 22 * s, 14 * s);
                linearV(cr, y - 14 * s, y + 14 * s, lighter(r.far, 0.2), darker(r.near, 0.4));
                cairo_fill(cr);
            } else {
                cairo_rectangle(cr, xx - 4 * s, y - 30 * s, 8 * s, 30 * s);
                setSource(cr, kWoodDark);
                cairo_fill(cr);
                ellipsePath(cr, xx, y - 44 * s, 24 * s, 26 * s);
                radial(cr, xx - 6 * s, y - 52 * s, 30 * s, lighter(r.near, 0.25), darker(r.near, 0.35));
                cairo_fill(cr);
            }
        });
    }
    if (region % 3 == 2) {
        // A road across the field, level at both edges.
        cairo_rectangle(cr, 0, h * 0.74, w, h * 0.09);
        setSource(cr, {200, 180, 140, 255}, 0.55);
        cairo_fill(cr);
    }
    if (end) {
        // The end of the way: a camp in the middle, clear of the edges.
        const double cx = w / 2, base = groundTop + 30;
        for (int i = -1; i <= 1; ++i) {
            const double x = cx + i * 150, s = i == 0 ? 1.3 : 1.0;
            cairo_move_to(cr, x - 60 * s, base + 10);
            cairo_line_to(cr, x, base - 80 * s);
            cairo_line_to(cr, x + 60 * s, base + 10);
            cairo_close_path(cr);
            linearH(cr, x - 60 * s, x + 60 * s, lighter(i == 0 ? kEmber : kParchment, 0.1),
                    darker(i == 0 ? kEmber : kParchment, 0.3));
            cairo_fill_preserve(cr);
            setSource(cr, kWoodDark);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            // The pole reuses the colour and line width of the tent's outline, and the pennant
            // then hangs from its top. The dark entrance comes last so that it lies over the
            // cloth.
            cairo_move_to(cr, x, base - 80 * s);
            cairo_line_to(cr, x, base - 110 * s);
            cairo_stroke(cr);
            cairo_move_to(cr, x, base - 110 * s);
            cairo_line_to(cr, x + 24, base - 102 * s);
            cairo_line_to(cr, x, base - 94 * s);
            cairo_close_path(cr);
            setSource(cr, kGold);
            cairo_fill(cr);
            cairo_move_to(cr, x - 12 * s, base + 10);
            cairo_line_to(cr, x, base - 30 * s);
            cairo_line_to(cr, x + 12 * s, base + 10);
            cairo_close_path(cr);
            setSource(cr, kInk, 0.6);
            cairo_fill(cr);
        }
    }
}

}  // namespace

// These keys are the kind names by which the painters are found. Each painter accepts a Typesetter
// although none of them draws text, so that they share one signature.
void addSceneKinds(KindTable& t) {
    t["bg"] = background;
    t["map"] = worldMap;
    t["city"] = cityMap;
    t["scene"] = scene;
}

}  // namespace respack::draw
