// Characters and monsters: portraits and heads generated from a character id (palette and features
// come from the id, so one character is the same at every size), monster portraits by species, and
// the fighter's body parts that the armature assembles into a figure.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Draw.h"
#include "DrawKinds.h"
#include "Theme.h"

namespace respack::draw {

namespace {

using namespace theme;

// Fills and outlines the current path, so the caller must build the path first. The fill preserves
// the path for the stroke, and the stroke then clears it, which lets the next shape start clean.
// The line is centred on the edge, so half its width falls outside the shape; shapes near the
// picture's border need that much room.
void outlined(cairo_t* cr, Rgba fill, double width = 3) {
    setSource(cr, fill);
    cairo_fill_preserve(cr);
    setSource(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Works like outlined, but with a vertical gradient from a lighter to a darker tone of one colour.
// y0 and y1 are in the path's own coordinates, not relative to the shape, so callers pass roughly
// its top and bottom: the hair cap passes -42 and 0.
void gradientOutlined(cairo_t* cr, Rgba fill, double y0, double y1, double width = 3) {
    linearV(cr, y0, y1, lighter(fill, 0.2), darker(fill, 0.2));
    cairo_fill_preserve(cr);
    setSource(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- faces

struct Looks {
    // face, bust and robe use the first five colours; backdrop is read by portrait and head, which
    // paint the ground behind the figure themselves.
    Rgba skin, hair, eyes, clothes, accent, backdrop;
    int hairStyle = 0;  // 0 short, 1 long, 2 spiky, 3 bun, 4 hood
    // band has no effect with hairStyle 4, because face returns after the hood's fringe. freckles
    // share their cheek patches with female, so either flag draws the same marks.
    bool beard = false, scar = false, freckles = false, band = false;
    bool female = false;
};

// Turns an id into a fixed set of features by seeding the generator from the id's text. The order
// of the draws is part of the result: adding, removing or moving one changes what every later draw
// gives, and so the look of existing characters. New features belong after the last draw.
Looks looksFor(int id, int gender, const std::string& role) {
    Rng rng(hashText("character:" + std::to_string(id)));
    static const Rgba skins[] = {{255, 224, 196, 255},
                                 {241, 194, 158, 255},
                                 {224, 172, 128, 255},
                                 {188, 132, 96, 255},
                                 {141, 94, 66, 255}};
    static const Rgba hairs[] = {{40, 30, 26, 255},    {96, 58, 32, 255},    {176, 112, 52, 255},
                                 {232, 200, 120, 255}, {200, 200, 208, 255}, {170, 50, 40, 255},
                                 {60, 70, 120, 255},   {30, 90, 70, 255}};
    static const Rgba irises[] = {
        {70, 120, 190, 255}, {80, 140, 80, 255}, {110, 70, 40, 255}, {120, 90, 170, 255}, {60, 60, 60, 255}};
    Looks l;
    // The arguments to pick in these three lines must equal the lengths of the tables above (5, 8
    // and 5), since the result is used directly as an index.
    l.skin = skins[rng.pick(5)];
    l.hair = hairs[rng.pick(8)];
    l.eyes = irises[rng.pick(5)];
    // Gender 0 is female; any other value counts as not female.
    l.female = gender == 0;
    l.hairStyle = rng.pick(5);
    // Spiky hair becomes long for women, so two of the five draws give them style 1. The value is
    // remapped rather than drawn again, which leaves the sequence undisturbed.
    if (l.female && l.hairStyle == 2) l.hairStyle = 1;
    // The beard draw is skipped for women by the short circuit. The same id with another gender
    // therefore keeps its skin, hair colour and eyes, but its scar, freckles, band and random
    // colours come from shifted draws.
    l.beard = !l.female && rng.pick(3) == 0;
    l.scar = rng.pick(6) == 0;
    l.freckles = rng.pick(4) == 0;
    l.band = rng.pick(3) == 0;
    // Clothes by calling, so that a party reads at a glance.
    static const std::pair<const char*, Rgba> roles[] = {
        {"Blade", {170, 50, 45, 255}},    {"Shield", {70, 100, 150, 255}},  {"Mender", {80, 150, 100, 255}},
        {"Ranger", {70, 120, 60, 255}},   {"Mage", {110, 70, 170, 255}},    {"Scout", {140, 100, 60, 255}},
        {"Knight", {150, 160, 175, 255}}, {"Cleric", {230, 220, 190, 255}}, {"Rogue", {60, 60, 75, 255}},
    };
    // Drawn even when a role replaces it just below, so that giving a character a role does not
    // change the accent drawn afterwards.
    l.clothes = fromHsv(rng.range(0, 360), 0.45, 0.6);
    // The match is exact and case-sensitive. An empty or unlisted role keeps the random clothes
    // colour.
    for (auto& [name, colour] : roles)
        if (role == name) l.clothes = colour;
    l.accent = fromHsv(rng.range(0, 360), 0.6, 0.85);
    // Comes from the id directly and uses no draw. Steps of 47 degrees set neighbouring ids well
    // apart in hue: id 7 gives 329, and id 8 gives 376, which wraps to 16. The double factor also
    // avoids integer overflow for large ids.
    l.backdrop = fromHsv(std::fmod(id * 47.0, 360), 0.35, 0.55);
    return l;
}

// A face in a 100-unit box: head centred at (0, 0), about 56 wide and 64 tall.
void face(cairo_t* cr, const Looks& l) {
    // Hair behind the head.
    if (l.hairStyle == 1 || l.hairStyle == 3) {
        // Falls to y = 48, below the chin at 34. It must be painted before the head, which covers
        // its middle; since bust and robe run before face, the hair also lies over the shoulders.
        cairo_move_to(cr, -33, -6);
        cairo_curve_to(cr, -40, 30, -34, 46, -20, 48);
        cairo_line_to(cr, 20, 48);
        cairo_curve_to(cr, 34, 46, 40, 30, 33, -6);
        cairo_close_path(cr);
        gradientOutlined(cr, darker(l.hair, 0.15), -10, 50);
    }
    if (l.hairStyle == 4) {
        // Hood.
        cairo_move_to(cr, -40, 40);
        // This is the back of the hood, in the clothes colour. The fringe that closes style 4 is
        // painted near the end, over the finished face.
        cairo_curve_to(cr, -46, -30, -20, -46, 0, -46);
        cairo_curve_to(cr, 20, -46, 46, -30, 40, 40);
        cairo_close_path(cr);
        gradientOutlined(cr, l.clothes, -46, 40);
    }
    // Ears and head.
    for (int s = -1; s <= 1; s += 2) {
        // The ears are centred at x = -28 and 28, just inside the head's edge at 29, so the head
        // painted next hides their inner halves.
        ellipsePath(cr, s * 28, 4, 6, 9);
        outlined(cr, darker(l.skin, 0.05), 2.5);
    }
    // Four curves run clockwise from the crown and end at their starting point, so the outline
    // meets without an explicit close.
    cairo_move_to(cr, 0, -34);
    cairo_curve_to(cr, 22, -34, 29, -18, 29, 0);
    cairo_curve_to(cr, 29, 22, 16, 34, 0, 34);
    cairo_curve_to(cr, -16, 34, -29, 22, -29, 0);
    cairo_curve_to(cr, -29, -18, -22, -34, 0, -34);
    // The gradient's centre lies up and to the left of the face's centre, which puts the light on
    // that side; the small highlights in the eyes follow it.
    radial(cr, -8, -8, 46, lighter(l.skin, 0.15), darker(l.skin, 0.12));
    cairo_fill_preserve(cr);
    setSource(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    if (l.beard) {
        // The beard is a crescent between two curves that share their end points. On the centre
        // line it runs from about y = 16.5 to 28.5, so the mouth, at about 24.6 there, falls
        // inside it and has to be painted later.
        cairo_move_to(cr, -27, 6);
        cairo_curve_to(cr, -24, 36, 24, 36, 27, 6);
        cairo_curve_to(cr, 18, 20, -18, 20, -27, 6);
        gradientOutlined(cr, l.hair, 6, 36, 2.5);
    }
    // Eyes.
    for (int s = -1; s <= 1; s += 2) {
        // s is -1 for the left eye and 1 for the right; offsets multiplied by s are mirrored, and
        // offsets without it point the same way in both eyes.
        const double ex = s * 11, ey = 2;
        ellipsePath(cr, ex, ey, 7, l.female ? 7.5 : 6);
        outlined(cr, kSnow, 2);
        ellipsePath(cr, ex + s * 0.5, ey + 0.5, 4.2, 4.8);
        setSource(cr, l.eyes);
        cairo_fill(cr);
        ellipsePath(cr, ex + s * 0.5, ey + 0.8, 2.1, 2.4);
        setSource(cr, kInk);
        cairo_fill(cr);
        // Not multiplied by s: both highlights sit up and to the left, as from a single light,
        // where mirrored ones would suggest two.
        ellipsePath(cr, ex - 1.5, ey - 1.5, 1.4, 1.4);
        setSource(cr, kSnow);
        cairo_fill(cr);
        // Brows.
        cairo_move_to(cr, ex - 7, ey - (l.female ? 10 : 9) + (s < 0 ? 1 : 0));
        cairo_line_to(cr, ex + 7, ey - (l.female ? 11 : 10.5));
        setSource(cr, darker(l.hair, 0.3));
        cairo_set_line_width(cr, l.female ? 2 : 3.2);
        // The round cap stays set in the cairo state, so the lashes, nose, mouth, scar and
        // headband get rounded ends as well. Callers wrap face in save and restore, which keeps it
        // from leaking further.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        if (l.female) {
            cairo_move_to(cr, ex + s * 6, ey - 4);
            cairo_line_to(cr, ex + s * 9, ey - 6);
            setSource(cr, kInk);
            cairo_set_line_width(cr, 1.8);
            cairo_stroke(cr);
        }
    }
    // Nose and mouth.
    cairo_move_to(cr, 0, 8);
    cairo_line_to(cr, -2.5, 15);
    cairo_line_to(cr, 1, 16);
    setSource(cr, darker(l.skin, 0.35));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_move_to(cr, -7, 22);
    cairo_curve_to(cr, -3, 25.5, 3, 25.5, 7, 22);
    // On a beard the mouth is a dark tone of the hair, because it is drawn over hair rather than
    // skin.
    setSource(cr, l.beard ? darker(l.hair, 0.4) : Rgba{150, 60, 60, 255});
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    if (l.female || l.freckles) {
        for (int s = -1; s <= 1; s += 2) {
            ellipsePath(cr, s * 17, 14, 5, 3);
            setSource(cr, {240, 120, 120, 255}, 0.35);
            cairo_fill(cr);
        }
    }
    if (l.scar) {
        cairo_move_to(cr, 14, -6);
        cairo_line_to(cr, 20, 10);
        setSource(cr, {170, 70, 70, 255});
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
    // Hair on top.
    if (l.hairStyle == 4) {
        // The hood's fringe replaces the hair cap. The early return also skips the bun and the
        // headband, so anything added below this block does not reach hooded faces.
        cairo_move_to(cr, -30, -6);
        cairo_curve_to(cr, -28, -30, 28, -30, 30, -6);
        cairo_curve_to(cr, 16, -16, -16, -16, -30, -6);
        gradientOutlined(cr, darker(l.hair, 0.1), -30, -6, 2.5);
        return;
    }
    // The hair cap starts at the left temple, goes over the crown to the right temple at (31, 0),
    // and comes back along the fringe. Both branches must end at (31, 0), where the shared fringe
    // curves begin.
    cairo_move_to(cr, -31, 0);
    if (l.hairStyle == 2) {
        cairo_line_to(cr, -36, -20);
        for (int i = 0; i < 6; ++i) {
            const double x = -30 + i * 12;
            // Six spikes, 12 units apart, with tips alternating between y = -42 and -36: the first
            // tip is at (-28, -42), the second at (-16, -36). The valleys between them stay at
            // -30.
            cairo_line_to(cr, x + 2, -42 + (i % 2) * 6);
            cairo_line_to(cr, x + 8, -30);
        }
        cairo_line_to(cr, 36, -20);
        cairo_line_to(cr, 31, 0);
    } else {
        cairo_curve_to(cr, -34, -30, -16, -42, 0, -42);
        cairo_curve_to(cr, 16, -42, 34, -30, 31, 0);
    }
    cairo_curve_to(cr, 26, -10, 20, -14, 12, -16);
    cairo_curve_to(cr, 4, -10, -8, -12, -14, -16);
    cairo_curve_to(cr, -22, -12, -28, -8, -31, 0);
    cairo_close_path(cr);
    gradientOutlined(cr, l.hair, -42, 0);
    if (l.hairStyle == 3) {
        // The bun is painted after the cap and overlaps it: it spans y = -55 to -37, while the
        // cap's control points reach -42.
        ellipsePath(cr, 0, -46, 11, 9);
        gradientOutlined(cr, l.hair, -55, -37, 2.5);
    }
    if (l.band) {
        cairo_move_to(cr, -30, -12);
        cairo_curve_to(cr, -14, -20, 14, -20, 30, -12);
        setSource(cr, l.accent);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
}

// Shoulders and collar below a face.
void bust(cairo_t* cr, const Looks& l) {
    // The shoulders end at y = 80, and portrait relies on that number to set them on the picture's
    // lower edge. Call bust before face, so that the chin overlaps the neck.
    cairo_move_to(cr, -52, 80);
    cairo_curve_to(cr, -50, 50, -36, 40, -12, 36);
    cairo_line_to(cr, 12, 36);
    cairo_curve_to(cr, 36, 40, 50, 50, 52, 80);
    cairo_close_path(cr);
    gradientOutlined(cr, l.clothes, 36, 80);
    cairo_move_to(cr, -12, 36);
    cairo_line_to(cr, 0, 52);
    cairo_line_to(cr, 12, 36);
    setSource(cr, l.accent);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The neck goes over the clothes and collar. Its top at y = 26 is above the chin at 34, so no
    // gap shows once the face is painted.
    cairo_rectangle(cr, -8, 26, 16, 12);
    outlined(cr, darker(l.skin, 0.1), 2.5);
}

// A robe from the neck down to `length` below the face's centre, with sleeves and a belt.
void robe(cairo_t* cr, const Looks& l, double length) {
    // The hem stops 2 units short so that its outline stays inside the given length. Only the hem
    // and the ends of the folds follow length; sleeves, hands and belt have fixed heights. With
    // length 218 the hem is at 216.
    const double foot = length - 2;
    cairo_move_to(cr, -14, 34);
    cairo_curve_to(cr, -46, 42, -52, 70, -50, 110);
    cairo_line_to(cr, -58, foot);
    cairo_line_to(cr, 58, foot);
    cairo_line_to(cr, 50, 110);
    cairo_curve_to(cr, 52, 70, 46, 42, 14, 34);
    cairo_close_path(cr);
    gradientOutlined(cr, l.clothes, 34, foot);
    // Folds.
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, i * 18, 120);
        cairo_line_to(cr, i * 24, foot - 4);
    }
    setSource(cr, darker(l.clothes, 0.35), 0.6);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Sleeves meeting in front, hands together.
    for (int side = -1; side <= 1; side += 2) {
        // The sleeves are painted over the robe, with their cuffs ending close to the centre line
        // at x = -4 and 4. The hands come next and cover the gap between them.
        cairo_move_to(cr, side * 40, 52);
        cairo_curve_to(cr, side * 54, 90, side * 30, 112, side * 6, 108);
        cairo_line_to(cr, side * 4, 94);
        cairo_curve_to(cr, side * 22, 94, side * 30, 80, side * 28, 60);
        cairo_close_path(cr);
        gradientOutlined(cr, darker(l.clothes, 0.12), 52, 112);
    }
    ellipsePath(cr, 0, 104, 10, 8);
    outlined(cr, l.skin, 2.5);
    // The belt starts at y = 124, below the hands, which end at 112, so the two do not overlap.
    cairo_rectangle(cr, -44, 124, 88, 9);
    outlined(cr, l.accent, 2.5);
    cairo_move_to(cr, -12, 36);
    cairo_line_to(cr, 0, 58);
    cairo_line_to(cr, 12, 36);
    setSource(cr, l.accent);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_rectangle(cr, -8, 26, 16, 12);
    outlined(cr, darker(l.skin, 0.1), 2.5);
}

struct Person {
    int id;
    Looks looks;
};

// Gathers id, gender and role in one place, so portrait and head show the same person for the same
// options. Without gender=, even ids get 1 and odd ids get 0: "role_12_3.png" gives id 12 and
// gender 1. With no id= and no digits in the name, the id is 0.
Person personOf(const PicSpec& p) {
    const int id = intOpt(p, "id", numberInName(p.name, 0, 0));
    const int gender = intOpt(p, "gender", id % 2 == 0 ? 1 : 0);
    return {id, looksFor(id, gender, p.opt("role"))};
}

// ---- portrait: the bust on a backdrop (or alone with backdrop=none); the evolution stage (the
// second number in "role_ID_STAGE") lights the backdrop and adds stars of rays.
void portrait(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const Person who = personOf(p);
    const bool backdrop = p.opt("backdrop") != "none";
    // Clamped because the stage scales brightness, ray count and opacity below. "role_12_3.png"
    // gives 3, a second number of 9 gives 5, and a name with a single number gives 1.
    const int stage = std::clamp(intOpt(p, "stage", numberInName(p.name, 1, 1)), 1, 5);
    if (backdrop) {
        // Caps the corner radius at a sixth of the shorter side, so small pictures keep a
        // recognisable tile shape: at 60 pixels the radius is at most 10.
        const double r = std::min(theme::kIconRadius, std::min(w, h) / 6);
        roundRect(cr, 0, 0, w, h, r);
        radial(cr, w / 2, h * 0.35, std::max(w, h) * 0.8, lighter(who.looks.backdrop, 0.1 * stage),
               darker(who.looks.backdrop, 0.5));
        cairo_fill(cr);
        cairo_save(cr);
        roundRect(cr, 0, 0, w, h, r);
        cairo_clip(cr);
        // Stage 3 gives 4 + 6 = 10 rays, 36 degrees apart. Each is a wedge 0.24 radians wide that
        // starts behind the head, and its opacity is 0.05 + 0.06 = 0.11.
        for (int i = 0; i < 4 + stage * 2; ++i) {
            const double a = i * 2 * kPi / (4 + stage * 2);
            cairo_move_to(cr, w / 2, h * 0.38);
            cairo_line_to(cr, w / 2 + std::cos(a - 0.12) * w, h * 0.38 + std::sin(a - 0.12) * w);
            cairo_line_to(cr, w / 2 + std::cos(a + 0.12) * w, h * 0.38 + std::sin(a + 0.12) * w);
            cairo_close_path(cr);
            setSource(cr, {255, 255, 255, 255}, 0.05 + 0.02 * stage);
            cairo_fill(cr);
        }
    }
    // Tall pictures without a backdrop get a full figure. With a backdrop, even a tall picture
    // keeps head and shoulders.
    if (!backdrop && h > w * 1.15) {
        // A standing figure: head high, a long robe to the foot of the picture.
        const double s = w / 130.0;
        cairo_save(cr);
        // The face's centre goes 40 units plus 2 pixels below the top. The robe's length is the
        // remaining height converted back to units: at 130 x 260 the scale is 1, the length is 260
        // - 40 - 2 = 218, and the hem lands at pixel 258.
        cairo_translate(cr, w / 2, 40 * s + 2);
        cairo_scale(cr, s, s);
        // The robe comes before the face because the face's chin and any long hair have to lie
        // over the neck and collar.
        robe(cr, who.looks, (h - 40 * s - 2) / s);
        face(cr, who.looks);
        cairo_restore(cr);
        return;
    }
    // Head and shoulders fill the picture's width.
    const double s = std::min(w / 100.0, h / 120.0) * (backdrop ? 0.95 : 1.0);
    cairo_save(cr);
    if (backdrop) {
        // The shoulders are wider than 100 units and reach the lower edge, so they are clipped to
        // the tile's rounded corners. Without a backdrop there is no tile to follow.
        roundRect(cr, 0, 0, w, h, std::min(theme::kIconRadius, std::min(w, h) / 6));
        cairo_clip(cr);
    }
    // Puts y = 80, the foot of the bust, on the lower edge, or 2 pixels above it without a
    // backdrop so that the outline has room. At 120 x 120 with a backdrop the scale is 0.95, so
    // the face's centre is at 120 - 76 = 44.
    cairo_translate(cr, w / 2, h - 80 * s - (backdrop ? 0 : 2));
    cairo_scale(cr, s, s);
    bust(cr, who.looks);
    face(cr, who.looks);
    cairo_restore(cr);
}

// ---- head: the same face in a round medallion.
void head(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height(), r = std::min(w, h) / 2 - 1;
    const Person who = personOf(p);
    ellipsePath(cr, w / 2, h / 2, r, r);
    radial(cr, w / 2, h * 0.4, r * 1.2, lighter(who.looks.backdrop, 0.25), darker(who.looks.backdrop, 0.45));
    cairo_fill(cr);
    cairo_save(cr);
    // The clip cuts the square-shouldered bust to the circle. It is a pixel smaller than the
    // ground, and the rim painted later covers the cut edge.
    ellipsePath(cr, w / 2, h / 2, r - 1, r - 1);
    cairo_clip(cr);
    // The diameter takes 110 units, a little more than the 104 of the shoulders. At 112 pixels r
    // is 55 and the scale is 1; the face then sits 6 pixels below the middle.
    const double s = r * 2 / 110;
    cairo_translate(cr, w / 2, h / 2 + 6 * s);
    cairo_scale(cr, s, s);
    bust(cr, who.looks);
    face(cr, who.looks);
    cairo_restore(cr);
    // Drawn after the restore, so the rim is neither clipped nor scaled and its width is in
    // pixels: r = 54 gives 3, and small medallions keep at least 1.5.
    ellipsePath(cr, w / 2, h / 2, r - 1, r - 1);
    setSource(cr, kGoldDark);
    cairo_set_line_width(cr, std::max(1.5, r / 18));
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- monsters

enum class Species { Beast, Bear, Blob, Bat, Golem, Skull, Demon, Humanoid };

// Looks for the table's words anywhere in the lowercased text, and the first table entry that
// matches wins, not the first word in the text. "goblin king" is a Demon because king is listed
// before goblin. Short words also match inside longer ones: "battle" contains bat.
Species speciesOf(const std::string& text, std::uint64_t seed) {
    std::string t;
    // The cast to unsigned char matters: tolower is undefined for negative values, which plain
    // char can hold for non-ASCII bytes.
    for (char ch : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    struct Word {
        const char* word;
        Species s;
    };
    static const Word words[] = {
        {"wolf", Species::Beast},     {"hound", Species::Beast},     {"bear", Species::Bear},
        {"slime", Species::Blob},     {"bat", Species::Bat},         {"golem", Species::Golem},
        {"skeleton", Species::Skull}, {"imp", Species::Demon},       {"drake", Species::Demon},
        {"king", Species::Demon},     {"bandit", Species::Humanoid}, {"goblin", Species::Humanoid}};
    for (auto& w : words)
        if (t.find(w.word) != std::string::npos) return w.s;
    // The 8 is the number of Species values. It has to change with the enum, or a new species
    // would not be reachable from a seed.
    return static_cast<Species>(seed % 8);
}

// Uses the same first-entry-wins search as speciesOf, with its own words and order. It sees the
// species= text when that is given, so with species=wolf a "grey" in the picture's name is not
// noticed and the colour comes from the seed's hue.
Rgba monsterColour(const std::string& text, std::uint64_t seed) {
    std::string t;
    for (char ch : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    static const std::pair<const char*, Rgba> words[] = {
        {"grey", {140, 140, 150, 255}},     {"mire", {110, 160, 70, 255}},   {"goblin", {120, 170, 80, 255}},
        {"old", {120, 80, 50, 255}},        {"stone", {150, 140, 120, 255}}, {"cave", {90, 70, 110, 255}},
        {"skeleton", {225, 220, 200, 255}}, {"fire", {220, 90, 40, 255}},    {"ash", {110, 100, 100, 255}},
        {"lava", {200, 70, 30, 255}},       {"ember", {190, 50, 40, 255}},   {"bandit", {150, 110, 80, 255}},
    };
    for (auto& [word, colour] : words)
        if (t.find(word) != std::string::npos) return colour;
    return fromHsv(static_cast<double>(seed % 360), 0.5, 0.65);
}

// gap is measured from the centre line, so the eyes are twice that apart. The pupils are taller
// than wide, 0.35 r by 0.6 r, which gives them a slit look unlike the round pupils in face.
void eyesPair(cairo_t* cr, double y, double gap, double r, Rgba glow) {
    for (int s = -1; s <= 1; s += 2) {
        ellipsePath(cr, s * gap, y, r, r * 0.8);
        radial(cr, s * gap, y, r, lighter(glow, 0.6), glow);
        cairo_fill_preserve(cr);
        setSource(cr, kInk);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        ellipsePath(cr, s * gap, y, r * 0.35, r * 0.6);
        setSource(cr, kInk);
        cairo_fill(cr);
    }
}

// Draws around the origin in units of roughly a 100-unit box; the caller sets position, scale and
// clip. The order inside each case is back to front, so moving a step changes what covers what.
void monsterFigure(cairo_t* cr, Species sp, Rgba col, std::uint64_t seed) {
    // The golem's cracks draw from this generator. The Humanoid case uses seed directly, and the
    // other species depend on sp and col alone.
    Rng rng(seed);
    const Rgba glow =
        sp == Species::Demon || sp == Species::Golem ? Rgba{255, 200, 60, 255} : Rgba{255, 230, 120, 255};
    switch (sp) {
        case Species::Beast:
        case Species::Bear: {
            const bool bear = sp == Species::Bear;
            for (int s = -1; s <= 1; s += 2) {
                // Both kinds of ear go in before the head, which hides where they join it.
                if (bear)
                    ellipsePath(cr, s * 30, -30, 12, 12);
                else {
                    cairo_move_to(cr, s * 14, -30);
                    cairo_line_to(cr, s * 36, -56);
                    cairo_line_to(cr, s * 38, -18);
                    cairo_close_path(cr);
                }
                gradientOutlined(cr, col, -56, -18);
            }
            ellipsePath(cr, 0, -4, bear ? 40 : 34, 34);
            gradientOutlined(cr, col, -38, 30);
            ellipsePath(cr, 0, 18, bear ? 20 : 16, bear ? 15 : 20);
            gradientOutlined(cr, lighter(col, 0.35), 0, 38);
            ellipsePath(cr, 0, 8, 7, 5);
            setSource(cr, kInk);
            cairo_fill(cr);
            eyesPair(cr, -10, 15, 6, glow);
            // Teeth.
            for (int s = -1; s <= 1; s += 2) {
                // The fangs hang from the lower part of the muzzle and are painted last, so that
                // they stand out against it.
                cairo_move_to(cr, s * 6, 30);
                cairo_line_to(cr, s * 9, 40);
                cairo_line_to(cr, s * 12, 29);
                cairo_close_path(cr);
                outlined(cr, kSnow, 1.5);
            }
            break;
        }
        case Species::Blob: {
            cairo_move_to(cr, -44, 40);
            cairo_curve_to(cr, -50, -10, -24, -46, 0, -46);
            cairo_curve_to(cr, 24, -46, 50, -10, 44, 40);
            cairo_close_path(cr);
            gradientOutlined(cr, col, -46, 40);
            ellipsePath(cr, -18, -24, 9, 6);
            setSource(cr, {255, 255, 255, 255}, 0.5);
            cairo_fill(cr);
            eyesPair(cr, -2, 14, 8, {250, 250, 250, 255});
            cairo_move_to(cr, -12, 20);
            cairo_curve_to(cr, -4, 28, 4, 28, 12, 20);
            setSource(cr, kInk);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            break;
        }
        case Species::Bat: {
            for (int s = -1; s <= 1; s += 2) {
                // The wing roots start at x = 10 on either side, inside the 18-unit half-width of
                // the body painted next, so no seam shows.
                cairo_move_to(cr, s * 10, -10);
                cairo_curve_to(cr, s * 30, -40, s * 48, -30, s * 50, -20);
                cairo_line_to(cr, s * 40, 0);
                cairo_line_to(cr, s * 30, -6);
                cairo_line_to(cr, s * 20, 12);
                cairo_close_path(cr);
                gradientOutlined(cr, darker(col, 0.2), -40, 12);
            }
            ellipsePath(cr, 0, 0, 18, 22);
            gradientOutlined(cr, col, -22, 22);
            for (int s = -1; s <= 1; s += 2) {
                cairo_move_to(cr, s * 6, -18);
                cairo_line_to(cr, s * 14, -34);
                cairo_line_to(cr, s * 16, -14);
                cairo_close_path(cr);
                gradientOutlined(cr, col, -34, -14, 2);
            }
            eyesPair(cr, -4, 7, 4.5, {255, 80, 80, 255});
            break;
        }
        case Species::Golem: {
            cairo_move_to(cr, -38, 40);
            cairo_line_to(cr, -44, -10);
            cairo_line_to(cr, -30, -40);
            cairo_line_to(cr, 28, -44);
            cairo_line_to(cr, 44, -8);
            cairo_line_to(cr, 38, 40);
            cairo_close_path(cr);
            gradientOutlined(cr, col, -44, 40);
            // The four cracks are gathered into one path and stroked together after the loop.
            for (int i = 0; i < 4; ++i) {
                const double x = rng.range(-30, 20), y = rng.range(-30, 20);
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + rng.range(6, 14), y + rng.range(-8, 8));
            }
            setSource(cr, darker(col, 0.45));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            // The dark slot goes over the cracks, so none of them runs through the eyes. It spans
            // y = -12 to -2, and the eyes are centred in it at -7.
            cairo_rectangle(cr, -26, -12, 52, 10);
            setSource(cr, kInk);
            cairo_fill(cr);
            eyesPair(cr, -7, 14, 5, glow);
            break;
        }
        case Species::Skull: {
            cairo_move_to(cr, -34, 4);
            cairo_curve_to(cr, -40, -44, 40, -44, 34, 4);
            cairo_curve_to(cr, 34, 16, 22, 20, 20, 30);
            cairo_line_to(cr, -20, 30);
            cairo_curve_to(cr, -22, 20, -34, 16, -34, 4);
            cairo_close_path(cr);
            gradientOutlined(cr, col, -40, 30);
            for (int s = -1; s <= 1; s += 2) {
                // Sockets with small lights replace eyesPair here, as a skull has no eyeballs.
                ellipsePath(cr, s * 14, -4, 10, 11);
                setSource(cr, kInk);
                cairo_fill(cr);
                ellipsePath(cr, s * 14, -2, 3, 3);
                setSource(cr, {120, 220, 255, 255});
                cairo_fill(cr);
            }
            cairo_move_to(cr, 0, 8);
            cairo_line_to(cr, -5, 18);
            cairo_line_to(cr, 5, 18);
            cairo_close_path(cr);
            setSource(cr, kInk);
            cairo_fill(cr);
            for (int i = -2; i <= 2; ++i) {
                // Five teeth, 6 wide at a pitch of 7, span x = -17 to 17 and fit under the jaw,
                // which is 40 wide. They form one path, filled and outlined in one call.
                cairo_rectangle(cr, i * 7 - 3, 30, 6, 9);
            }
            outlined(cr, col, 1.5);
            break;
        }
        case Species::Demon: {
            for (int s = -1; s <= 1; s += 2) {
                // The horns are painted before the head so that their bases disappear behind it.
                cairo_move_to(cr, s * 14, -28);
                cairo_curve_to(cr, s * 30, -40, s * 40, -52, s * 34, -62);
                cairo_curve_to(cr, s * 30, -44, s * 20, -38, s * 26, -20);
                cairo_close_path(cr);
                gradientOutlined(cr, {235, 220, 190, 255}, -62, -20, 2.5);
            }
            cairo_move_to(cr, 0, 42);
            cairo_curve_to(cr, -36, 36, -40, -10, -30, -26);
            cairo_curve_to(cr, -20, -40, 20, -40, 30, -26);
            cairo_curve_to(cr, 40, -10, 36, 36, 0, 42);
            gradientOutlined(cr, col, -40, 42);
            eyesPair(cr, -8, 14, 7, glow);
            cairo_move_to(cr, -14, 20);
            cairo_line_to(cr, -7, 26);
            cairo_line_to(cr, 0, 20);
            cairo_line_to(cr, 7, 26);
            cairo_line_to(cr, 14, 20);
            setSource(cr, kInk);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            break;
        }
        case Species::Humanoid: {
            // Borrows a character's looks, then overrides what would make it a townsman: the skin
            // takes the monster's colour, and the hood is forced. The modulo keeps the 64-bit seed
            // within int range. Scar, freckles and the fringe's hair colour still vary with the
            // seed.
            Looks l = looksFor(static_cast<int>(seed % 1000), 1, "");
            l.skin = col;
            l.hairStyle = 4;
            l.clothes = darker(col, 0.45);
            l.beard = false;
            cairo_save(cr);
            cairo_scale(cr, 0.9, 0.9);
            bust(cr, l);
            face(cr, l);
            cairo_restore(cr);
            // A mask across the eyes.
            cairo_rectangle(cr, -26, -6, 52, 9);
            setSource(cr, kInk, 0.8);
            cairo_fill(cr);
            eyesPair(cr, -1.5, 10, 3.5, glow);
            break;
        }
    }
}

// ---- monster: a portrait by species (species= or the name) on a dark, tinted backdrop.
void monster(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // One seed serves three purposes: the species when no word matches, the hue when no word gives
    // a colour, and variation inside the figure.
    const std::uint64_t seed = seedOf(p);
    const std::string what = p.opt("species", p.name);
    const Species sp = speciesOf(what, seed);
    const Rgba col = colourOr(p, monsterColour(what, seed));
    const double r = std::min(theme::kIconRadius, std::min(w, h) / 6);
    roundRect(cr, 0, 0, w, h, r);
    radial(cr, w / 2, h * 0.45, std::max(w, h) * 0.75, mix(col, kInk, 0.55), darker(kInk, 0.4));
    cairo_fill(cr);
    cairo_save(cr);
    roundRect(cr, 0, 0, w, h, r);
    cairo_clip(cr);
    // The shorter side takes 112 units, so at 224 pixels the scale is 2 and the figure sits 8
    // pixels below the middle. The clip set above trims whatever passes the tile's edge.
    const double s = std::min(w, h) / 112;
    cairo_translate(cr, w / 2, h / 2 + 4 * s);
    cairo_scale(cr, s, s);
    monsterFigure(cr, sp, col, seed);
    cairo_restore(cr);
    // The border comes after the restore so that it covers the clipped edge and keeps a width in
    // pixels: 60 pixels give 2, and from 90 up it stays at 3.
    roundRect(cr, 1, 1, w - 2, h - 2, r);
    setSource(cr, mix(col, kEmber, 0.5));
    cairo_set_line_width(cr, std::clamp(std::min(w, h) / 30, 1.5, 3.0));
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- body parts

// Equipment numbers: 20001 the plain body; 2TPPN: T the type digit (1 weapon, 2 helmet, 3 chest, 4 pants),
// N the tier 1..5.

struct PartLook {
    // main covers the large surfaces, trim the edges, belt and collar. Both are filled for tier 0
    // too, because the shoulder plate and the fallback shape use main without checking the tier.
    Rgba main, trim;
    int tier = 0;  // 0 the plain body
};

PartLook partLook(int number) {
    // Small numbers, such as character ids, also end here and give the plain body.
    if (number == 20001 || number < 20100) return {{196, 170, 128, 255}, {110, 80, 50, 255}, 0};
    // The last two digits are read together and then clamped: 21003 gives tier 3, 23010 gives 5
    // and 23100 gives 1. Tiers 4 and 5 get gold trim, lower ones a darker tone of their own metal.
    const int tier = std::clamp(number % 100, 1, 5);
    PartLook l{tierMetal(tier), tier >= 4 ? kGold : darker(tierMetal(tier), 0.35), tier};
    return l;
}

// A shape wider at the top than at the foot (torso, hips), as the current path.
void taper(cairo_t* cr, double w, double top, double foot, double topInset, double footInset) {
    cairo_move_to(cr, topInset, top);
    cairo_line_to(cr, w - topInset, top);
    cairo_line_to(cr, w - footInset, foot);
    cairo_line_to(cr, footInset, foot);
    cairo_close_path(cr);
}

// Draws a capsule in two colours that meet at h * split. The inset of 1.5 leaves room for the
// outline, and the radius of half the width makes the ends round.
void limb(cairo_t* cr, double w, double h, Rgba top, Rgba bottom, double split) {
    roundRect(cr, 1.5, 1.5, w - 3, h - 3, (w - 3) / 2);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // clip_preserve keeps the capsule as the current path. Without this reset it would be filled
    // along with the upper rectangle and spread the top colour over the whole limb.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h * split);
    linearH(cr, 0, w, lighter(top, 0.15), darker(top, 0.2));
    cairo_fill(cr);
    // This rectangle reaches below the limb; the clip cuts it to the rounded end.
    cairo_rectangle(cr, 0, h * split, w, h);
    linearH(cr, 0, w, lighter(bottom, 0.15), darker(bottom, 0.2));
    cairo_fill(cr);
    cairo_restore(cr);
    // The fills have consumed the path, so the capsule is built again. Stroking after the restore
    // keeps the clip from removing the outer half of the line.
    roundRect(cr, 1.5, 1.5, w - 3, h - 3, (w - 3) / 2);
    setSource(cr, kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The tier selects the shape as well as the metal: 2 is an axe, 3 a spear, and 1, 4 and 5 are
// blades. There is no bare case: 20001 ends in 01 and gives the tier 1 blade.
void weaponPart(cairo_t* cr, double w, double h, int number) {
    const int tier = std::clamp(number % 100, 1, 5);
    const Rgba m = tierMetal(tier);
    const double cx = w / 2, grip = h * 0.64;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Handle below the guard, the head above.
    cairo_rectangle(cr, cx - 2, grip, 4, h - grip - 2);
    outlined(cr, kWood, 1.2);
    if (tier == 2) {  // axe
        // The shaft starts at 2 and is grip long, so it ends 2 pixels into the handle and leaves
        // no gap between them.
        cairo_rectangle(cr, cx - 2, 2, 4, grip);
        outlined(cr, kWood, 1.2);
        cairo_move_to(cr, cx + 1, 6);
        cairo_curve_to(cr, w, 2, w, h * 0.3, w - 1, h * 0.34);
        cairo_curve_to(cr, cx + 4, h * 0.28, cx + 3, h * 0.22, cx + 1, h * 0.22);
        cairo_close_path(cr);
        gradientOutlined(cr, m, 0, h * 0.34, 1.2);
        return;
    }
    if (tier == 3) {  // spear
        // The shaft starts at 0.2 h, under the point painted next, which reaches down to 0.24 h.
        cairo_rectangle(cr, cx - 1.5, h * 0.2, 3, grip);
        outlined(cr, kWood, 1);
        cairo_move_to(cr, cx, 1);
        cairo_line_to(cr, cx + w * 0.3, h * 0.14);
        cairo_line_to(cr, cx, h * 0.24);
        cairo_line_to(cr, cx - w * 0.3, h * 0.14);
        cairo_close_path(cr);
        gradientOutlined(cr, m, 0, h * 0.24, 1.2);
        return;
    }
    // Blades widen with the tier but take at most 42 percent of the width: tier 5 gives 9 in a
    // wide box, and 4.2 in one 10 pixels wide.
    const double bw = std::min(w * 0.42, 4.0 + tier);
    cairo_move_to(cr, cx - bw / 2, grip - 3);
    cairo_line_to(cr, cx - bw / 2, 8);
    cairo_line_to(cr, cx, 1.5);
    cairo_line_to(cr, cx + bw / 2, 8);
    cairo_line_to(cr, cx + bw / 2, grip - 3);
    cairo_close_path(cr);
    linearH(cr, cx - bw / 2, cx + bw / 2, lighter(m, 0.45), darker(m, 0.2));
    cairo_fill_preserve(cr);
    setSource(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    if (tier >= 4) {
        cairo_move_to(cr, cx, 10);
        cairo_line_to(cr, cx, grip - 6);
        setSource(cr, tier == 5 ? kGold : Rgba{140, 220, 255, 255});
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // The guard is painted last because it hides the joint between the blade, which ends at grip -
    // 3, and the handle, which starts at grip.
    cairo_rectangle(cr, 1, grip - 4, w - 2, 4);
    outlined(cr, kGold, 1);
}

// ---- body: one part of the fighter; bone= says which (see the armature), piece and id say whose.
void body(Canvas& c, const PicSpec& p, Typesetter&) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // The name's first number is the bone and its second the item, unless options override them. A
    // name with 14 and 22004 gives a tier 4 helmet; one without digits gives the plain torso.
    const int bone = intOpt(p, "bone", numberInName(p.name, 0, 5));
    const int number = intOpt(p, "id", numberInName(p.name, 1, 20001));
    const std::string piece = p.opt("piece", "base");
    const PartLook look = partLook(number);
    const Rgba skin{241, 194, 158, 255};
    switch (bone) {
        case 1: {  // head
            // number is a character id only when piece is "character"; otherwise the head is that
            // of id 0 with short hair, so base bodies share one face. gender defaults to 1 here
            // instead of following the id's parity as in personOf, so the two agree for an odd id
            // only when gender= is given.
            Looks l = looksFor(piece == "character" ? number : 0, intOpt(p, "gender", 1), "");
            if (piece != "character") l.hairStyle = 0;
            cairo_save(cr);
            const double s = std::min(w, h) / 72;
            cairo_translate(cr, w / 2, h / 2 + 2 * s);
            cairo_scale(cr, s, s);
            face(cr, l);
            cairo_restore(cr);
            break;
        }
        case 14: {  // hair of a character, or a helmet
            if (piece == "character" || look.tier == 0) {
                // Uses the same id and gender as the head case, so the hair's colour matches the
                // head it is laid on.
                const Looks l = looksFor(piece == "character" ? number : 0, intOpt(p, "gender", 1), "");
                cairo_move_to(cr, 3, h - 2);
                cairo_curve_to(cr, 2, h * 0.1, w - 2, h * 0.1, w - 3, h - 2);
                cairo_curve_to(cr, w * 0.7, h * 0.6, w * 0.3, h * 0.6, 3, h - 2);
                gradientOutlined(cr, l.hair, 0, h, 1.5);
            } else {
                cairo_move_to(cr, 2, h - 2);
                cairo_curve_to(cr, 1, 0, w - 1, 0, w - 2, h - 2);
                cairo_close_path(cr);
                gradientOutlined(cr, look.main, 0, h, 1.5);
                cairo_rectangle(cr, 1, h - 7, w - 2, 5);
                outlined(cr, look.trim, 1.2);
                if (look.tier >= 4) {
                    starPath(cr, w / 2, h * 0.35, h * 0.25, h * 0.1, 5);
                    outlined(cr, kGold, 1);
                }
            }
            break;
        }
        case 5: {  // torso
            const Rgba m = look.tier ? look.main : Rgba{200, 180, 140, 255};
            taper(cr, w, 6, h - 2, 2, 6);
            linearH(cr, 0, w, lighter(m, 0.25), darker(m, 0.25));
            cairo_fill_preserve(cr);
            setSource(cr, kInk);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            // Collar and trim.
            cairo_move_to(cr, w * 0.35, 6);
            cairo_line_to(cr, w / 2, 14);
            cairo_line_to(cr, w * 0.65, 6);
            setSource(cr, look.tier ? look.trim : kWood);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            if (look.tier >= 2) {
                // Places as many seams as the tier, evenly spaced: with h = 50 and tier 3 the step
                // is 36 / 4 = 9, giving y = 17, 26 and 35.
                for (int i = 1; i <= look.tier; ++i) {
                    cairo_move_to(cr, 7, 8 + i * (h - 14) / (look.tier + 1));
                    cairo_line_to(cr, w - 7, 8 + i * (h - 14) / (look.tier + 1));
                }
                setSource(cr, darker(m, 0.35), 0.7);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
            if (look.tier >= 4) {
                ellipsePath(cr, w / 2, h * 0.42, 4, 4);
                outlined(cr, look.tier == 5 ? kEmber : kSky, 1);
            }
            cairo_rectangle(cr, 5, h - 8, w - 10, 5);
            outlined(cr, look.tier ? look.trim : kWood, 1);
            break;
        }
        case 6: {  // cloak behind the torso
            // The cloak takes on the armour's colour from tier 3; lower tiers and the plain body
            // share one brown cloth.
            const Rgba m = look.tier >= 3 ? darker(look.main, 0.35) : Rgba{110, 60, 50, 255};
            cairo_move_to(cr, w * 0.2, 2);
            cairo_line_to(cr, w * 0.8, 2);
            cairo_curve_to(cr, w, h * 0.5, w - 1, h * 0.8, w - 2, h - 2);
            cairo_line_to(cr, 2, h - 2);
            cairo_curve_to(cr, 1, h * 0.8, 0, h * 0.5, w * 0.2, 2);
            gradientOutlined(cr, m, 0, h, 1.5);
            break;
        }
        case 2:
        case 3: {  // arms: sleeve above, hand end below
            const Rgba sleeve = look.tier ? look.main : Rgba{200, 180, 140, 255};
            // Tiers 0 and 1 leave the forearm bare; from tier 2 it is covered in a darker shade of
            // the sleeve.
            limb(cr, w, h, sleeve, look.tier >= 2 ? darker(sleeve, 0.15) : skin, 0.55);
            break;
        }
        case 4: {  // shoulder plate
            cairo_move_to(cr, 1, h - 2);
            cairo_curve_to(cr, 0, 0, w, 0, w - 1, h - 2);
            cairo_close_path(cr);
            gradientOutlined(cr, look.main, 0, h, 1.2);
            break;
        }
        case 12:
        case 13: {  // hands
            ellipsePath(cr, w / 2, h / 2, w / 2 - 1.5, h / 2 - 1.5);
            gradientOutlined(cr, skin, 0, h, 1.2);
            break;
        }
        case 15:
            // Passes the raw number rather than look, because weaponPart derives the tier itself
            // and has no plain variant.
            weaponPart(cr, w, h, number);
            break;
        case 9: {  // hips
            taper(cr, w, 2, h - 2, 2, 5);
            gradientOutlined(cr, look.tier ? look.main : Rgba{110, 80, 55, 255}, 0, h, 1.2);
            break;
        }
        case 7:
        case 10: {  // legs: trousers, boot at the foot end
            const Rgba m = look.tier ? look.main : Rgba{110, 80, 55, 255};
            // The boot takes the lowest 30 percent: at h = 40 it starts at 28.
            limb(cr, w, h, m, look.tier ? darker(m, 0.3) : Rgba{80, 55, 35, 255}, 0.7);
            break;
        }
        case 8: {  // both feet
            for (int s = 0; s < 2; ++s) {
                // At w = 40 the feet span 1 to 18 and 22 to 39, which leaves a gap of 4 between
                // them.
                const double x = s ? w * 0.55 : 1;
                roundRect(cr, x, 1.5, w * 0.45 - 1, h - 3, (h - 3) / 2);
                gradientOutlined(cr, look.tier ? darker(look.main, 0.3) : Rgba{80, 55, 35, 255}, 0, h, 1.2);
            }
            break;
        }
        case 11: {  // belt
            roundRect(cr, 1, 2, w - 2, h - 4, 2);
            gradientOutlined(cr, look.tier ? look.trim : kWood, 0, h, 1.2);
            cairo_rectangle(cr, w / 2 - h / 3, 3, h * 2 / 3, h - 6);
            outlined(cr, kGold, 1);
            break;
        }
        // A bone number with no case still yields a visible plate rather than an empty picture.
        default: {
            roundRect(cr, 1, 1, w - 2, h - 2, std::min(w, h) / 3);
            gradientOutlined(cr, look.main, 0, h, 1.2);
            break;
        }
    }
}

}  // namespace

// The drawing functions have internal linkage, so this table is how other files reach them.
// Assignment replaces an entry already stored under the same name, so kind names must differ
// between the drawing files.
void addPeopleKinds(KindTable& t) {
    t["portrait"] = portrait;
    t["head"] = head;
    t["monster"] = monster;
    t["body"] = body;
}

}  // namespace respack::draw
