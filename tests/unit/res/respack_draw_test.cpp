// The generated art: the same sources give the same bytes, every picture is drawn at its declared size
// and is a real drawing, nine-slice pictures keep their borders when stretched, and no picture carries
// its own name unless the debug mode asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Draw.h"
#include "Pack.h"
#include "Sheet.h"
#include "respack_support.h"

using namespace respack;
using respacktest::joined;
using respacktest::makeTempDir;

namespace {

const std::string kResources = RESOURCES_DIR;

bool endsWith(const std::string& s, const std::string& suf) {
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// Width and height from a JPEG's start-of-frame segment.
bool jpegSize(const Bytes& b, int& w, int& h) {
    for (size_t i = 2; i + 9 < b.size();) {
        if (b[i] != 0xFF) return false;
        const int marker = b[i + 1];
        const size_t len = (b[i + 2] << 8) | b[i + 3];
        if (marker >= 0xC0 && marker <= 0xC3) {
            h = (b[i + 5] << 8) | b[i + 6];
            w = (b[i + 7] << 8) | b[i + 8];
            return true;
        }
        i += 2 + len;
    }
    return false;
}

Bytes unmasked(const std::string& path) {
    Bytes b;
    readFile(path, b);
    applyMask(b, 0x5B);
    return b;
}

// The picture as the engine's nine-slice sprite stretches it to W x H (corners kept, edges stretched
// along their length, the centre both ways), sampled at pixel centres.
Image stretchNineSlice(const Image& src, int W, int H, int l, int t, int r, int b) {
    auto map = [](int out, int size, int outSize, int lo, int hi) {
        if (out < lo) return out;
        if (out >= outSize - hi) return size - (outSize - out);
        const double f = (out + 0.5 - lo) / (outSize - lo - hi);
        return std::clamp(lo + static_cast<int>(f * (size - lo - hi)), lo, size - hi - 1);
    };
    Image out(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgba c = src.at(map(x, src.width(), W, l, r), map(y, src.height(), H, t, b));
            out.fillRect(x, y, 1, 1, c);
        }
    return out;
}

// "role_12_3.png" -> 3: the evolution stage a portrait's name carries (1 without one).
int stageOf(const std::string& name) {
    std::vector<int> numbers;
    int cur = -1;
    for (char ch : shortName(name) + "_") {
        if (ch >= '0' && ch <= '9') {
            cur = (cur < 0 ? 0 : cur * 10) + (ch - '0');
        } else if (cur >= 0) {
            numbers.push_back(cur);
            cur = -1;
        }
    }
    return numbers.size() > 1 ? numbers[1] : 1;
}

bool same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::string hex(Rgba c) {
    char s[16];
    std::snprintf(s, sizeof s, "%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return s;
}

class RespackArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_plan = new ArtPlan(readArtLists(kResources));
        s_text = new Typesetter();
    }
    static void TearDownTestSuite() {
        delete s_text;
        delete s_plan;
    }
    static ArtPlan* s_plan;
    static Typesetter* s_text;
};
ArtPlan* RespackArt::s_plan = nullptr;
Typesetter* RespackArt::s_text = nullptr;

}  // namespace

TEST_F(RespackArt, TheListsReadCleanAndEveryKindDraws) {
    ASSERT_TRUE(s_text->ok()) << "fonts: " << s_text->fontFiles();
    EXPECT_TRUE(s_plan->errors.empty()) << joined(s_plan->errors);
    EXPECT_TRUE(checkDrawable(*s_plan).empty()) << joined(checkDrawable(*s_plan));
    EXPECT_GT(s_plan->pictures.size(), 500u);
}

TEST(RespackDeterminism, TwoPacksAreByteForByteTheSame) {
    const std::string a = makeTempDir() + "/pkg", b = makeTempDir() + "/pkg";
    PackOptions opt;
    opt.srcDir = kResources;
    opt.mask = 0x5B;
    opt.outDir = a;
    ASSERT_EQ(runPack(opt), 0);
    opt.outDir = b;
    ASSERT_EQ(runPack(opt), 0);
    const auto files = listFiles(a);
    ASSERT_EQ(files, listFiles(b));
    ASSERT_GT(files.size(), 200u);
    for (auto& f : files) {
        Bytes x, y;
        ASSERT_TRUE(readFile(a + "/" + f, x));
        ASSERT_TRUE(readFile(b + "/" + f, y));
        EXPECT_TRUE(x == y) << f << " differs between two packs";
    }
}

TEST(RespackDeterminism, EveryPictureHasItsDeclaredSizeInThePackage) {
    const std::string pkg = makeTempDir() + "/pkg";
    PackOptions opt;
    opt.srcDir = kResources;
    opt.outDir = pkg;
    opt.mask = 0x5B;
    ASSERT_EQ(runPack(opt), 0);
    const ArtPlan plan = readArtLists(kResources);
    std::map<std::string, PlistFrame> frames;  // "sheet:frame" -> rectangle
    for (auto& [path, sheet] : plan.sheets) {
        const Bytes b = unmasked(pkg + "/" + path + ".plist");
        std::vector<PlistFrame> list;
        ASSERT_TRUE(parseSheetPlist(std::string(b.begin(), b.end()), list)) << path;
        for (auto& f : list) frames[path + ":" + f.name] = f;
    }
    for (const PicSpec& p : plan.pictures) {
        int w = 0, h = 0;
        if (!p.sheet.empty()) {
            auto it = frames.find(p.sheet + ":" + p.name);
            ASSERT_NE(it, frames.end()) << p.name << " missing from " << p.sheet;
            w = it->second.w;
            h = it->second.h;
        } else if (endsWith(p.name, ".jpg")) {
            ASSERT_TRUE(jpegSize(unmasked(pkg + "/" + p.name), w, h)) << p.name;
        } else {
            Image img;
            ASSERT_TRUE(decodePng(unmasked(pkg + "/" + p.name), img)) << p.name;
            w = img.width();
            h = img.height();
        }
        EXPECT_EQ(w, p.w) << p.name << " (" << p.origin << ")";
        EXPECT_EQ(h, p.h) << p.name << " (" << p.origin << ")";
    }
}

TEST_F(RespackArt, EveryPictureIsADrawingNotABlankOrFlatBox) {
    for (const PicSpec& p : s_plan->pictures) {
        const Image img = drawPicture(p, *s_text);
        std::set<std::uint32_t> colours;
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const Rgba c = img.at(x, y);
                if (c.a) ++inked;
                if (colours.size() < 8) colours.insert((c.r << 24) | (c.g << 16) | (c.b << 8) | c.a);
            }
        EXPECT_GT(inked, img.width() * img.height() / 50) << p.name << " (" << p.kind << ") is almost empty";
        EXPECT_GE(colours.size(), 4u) << p.name << " (" << p.kind << ") is one flat colour";
    }
}

TEST_F(RespackArt, NineSlicePicturesHaveAPlainCentreAndEdgesThatStretch) {
    int checked = 0;
    for (const PicSpec& p : s_plan->pictures) {
        if (p.kind != "panel" && p.kind != "frame" && p.kind != "bubble") continue;
        ++checked;
        const Image img = drawPicture(p, *s_text);
        const int w = img.width(), h = img.height();
        // The border and corner pieces stay within a third of the shorter side: the engine's default
        // insets. Inside that band each edge is the same all along, and the centre is one colour.
        const int band = std::min(w, h) / 3;
        const Rgba centre = img.at(w / 2, h / 2);
        for (int y = band; y < h - band; ++y)
            for (int x = band; x < w - band; ++x)
                ASSERT_TRUE(same(img.at(x, y), centre))
                    << p.name << ": the centre is not plain at " << x << "," << y;
        for (int y = band; y < h - band; ++y)
            for (int x : {0, 1, band / 2, band - 1, w - band, w - band / 2, w - 1})
                ASSERT_TRUE(same(img.at(x, y), img.at(x, h / 2)))
                    << p.name << ": the side edge changes along its length at " << x << "," << y;
        for (int x = band; x < w - band; ++x)
            for (int y : {0, 1, band / 2, band - 1, h - band, h - band / 2, h - 1})
                ASSERT_TRUE(same(img.at(x, y), img.at(w / 2, y)))
                    << p.name << ": the top or bottom edge changes along its length at " << x << "," << y;
    }
    EXPECT_GT(checked, 20);
}

TEST_F(RespackArt, AStretchedMessageBoxKeepsItsBorder) {
    auto it = std::find_if(s_plan->pictures.begin(), s_plan->pictures.end(),
                           [](const PicSpec& p) { return p.name == "dakuangkuangbeijing.png"; });
    ASSERT_NE(it, s_plan->pictures.end());
    const Image src = drawPicture(*it, *s_text);
    const int w = src.width(), h = src.height();
    // The message box (550 x 350, default insets) and the chat bubble's insets (50, 80, 85, 30).
    struct Stretch {
        int W, H, l, t, r, b;
    } cases[] = {{550, 350, w / 3, h / 3, w / 3, h / 3},
                 {340, 120, 50, 80, 85, 30},
                 {900, 200, w / 3, h / 3, w / 3, h / 3}};
    for (const auto& s : cases) {
        const Image big = stretchNineSlice(src, s.W, s.H, s.l, s.t, s.r, s.b);
        // Across the middle of each side the stretched picture shows the picture's own border profile,
        // and the corners are the picture's corners.
        for (int d = 0; d < 16; ++d) {
            EXPECT_EQ(hex(big.at(d, s.H / 2)), hex(src.at(d, h / 2))) << "left border, " << s.W << "x" << s.H;
            EXPECT_EQ(hex(big.at(s.W - 1 - d, s.H / 2)), hex(src.at(w - 1 - d, h / 2))) << "right border";
            EXPECT_EQ(hex(big.at(s.W / 2, d)), hex(src.at(w / 2, d))) << "top border";
            EXPECT_EQ(hex(big.at(s.W / 2, s.H - 1 - d)), hex(src.at(w / 2, h - 1 - d))) << "bottom border";
            EXPECT_EQ(hex(big.at(d, d)), hex(src.at(d, d))) << "corner";
        }
        // The border is there: dark outside, gold line, then the fill.
        const Rgba fill = src.at(w / 2, h / 2);
        EXPECT_FALSE(same(big.at(1, s.H / 2), fill));
        EXPECT_TRUE(same(big.at(s.W / 2, s.H / 2), fill));
    }
}

TEST_F(RespackArt, NoPictureShowsItsNameUnlessAskedTo) {
    // Drawn under another name (with what the name would seed pinned), a picture must not change: its
    // name is not on it. With the debug mode, it must.
    const std::set<std::string> nameFree = {
        "panel",  "frame", "button", "caption", "title", "tab",     "check", "slider", "bar",    "arrow",
        "badge",  "star",  "stars",  "tick",    "dot",   "spinner", "ring",  "small",  "shadow", "shade",
        "digits", "nav",   "marker", "place",   "hud",   "bubble",  "card",  "plate"};
    int compared = 0;
    for (const PicSpec& p : s_plan->pictures) {
        PicSpec renamed = p;
        renamed.name = "zz_renamed_" + std::to_string(compared) + ".png";
        if (!nameFree.count(p.kind)) {
            // Pin the seeds that come from the name.
            if (p.opt("id").empty() && p.opt("seed").empty()) continue;
            if (p.kind == "icon" && p.opt("glyph").empty()) continue;
            if (p.kind == "body" || p.kind == "effect" || p.kind == "scene" || p.kind == "bg" ||
                p.kind == "map" || p.kind == "city")
                continue;
            if (p.kind == "portrait" && p.opt("stage").empty())
                renamed.opts["stage"] = std::to_string(stageOf(p.name));
        }
        const Image plain = drawPicture(p, *s_text);
        EXPECT_EQ(plain.pixels(), drawPicture(renamed, *s_text).pixels()) << p.name << " (" << p.kind << ")";
        ++compared;
    }
    EXPECT_GT(compared, 150);
    for (const char* name : {"dakuangkuangbeijing.png", "green_normal.png", "ok_normal.png",
                             "item_potion_s.png", "role_0_1.png"}) {
        auto it = std::find_if(s_plan->pictures.begin(), s_plan->pictures.end(),
                               [&](const PicSpec& p) { return p.name == name; });
        ASSERT_NE(it, s_plan->pictures.end()) << name;
        DrawOptions debug;
        debug.labelNames = true;
        EXPECT_NE(drawPicture(*it, *s_text).pixels(), drawPicture(*it, *s_text, debug).pixels())
            << name << ": --label-names draws the name";
    }
}

TEST(RespackDrawing, ButtonStatesDifferVisibly) {
    Typesetter text;
    PicSpec p;
    p.name = "b.png";
    p.kind = "button";
    p.w = 130;
    p.h = 52;
    auto draw = [&](const char* state) {
        PicSpec s = p;
        s.opts["state"] = state;
        return drawPicture(s, text);
    };
    const Image normal = draw("normal"), pressed = draw("pressed"), disabled = draw("disabled");
    auto difference = [](const Image& a, const Image& b) {
        long sum = 0;
        for (size_t i = 0; i < a.pixels().size(); ++i) sum += std::abs(a.pixels()[i] - b.pixels()[i]);
        return sum / static_cast<long>(a.pixels().size());
    };
    EXPECT_GT(difference(normal, pressed), 8);
    EXPECT_GT(difference(normal, disabled), 8);
    EXPECT_GT(difference(pressed, disabled), 8);
    // Disabled is grey: its centre has no hue.
    const Rgba c = disabled.at(65, 30);
    EXPECT_LE(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 10);
}

TEST(RespackDrawing, AShadeDarkensItsBottomEdgeAndLeavesWhatLiesBeyondItsReachClear) {
    // Lists lay it at their lower edge as drawn and flip it for the upper one: the dark side has to be
    // the bottom, or the veil lies over the rows instead of the frame.
    Typesetter text;
    PicSpec p;
    p.name = "s.png";
    p.kind = "shade";
    p.w = 200;
    p.h = 100;
    p.opts["reach"] = "0.4";
    const Image shade = drawPicture(p, text);
    EXPECT_GT(shade.at(100, 99).a, 150);
    EXPECT_LT(shade.at(100, 65).a, shade.at(100, 90).a);
    for (int y : {0, 30, 59}) EXPECT_EQ(shade.at(100, y).a, 0) << y;
}

TEST(RespackDrawing, TheSelectedTabStandsOutFromTheOthers) {
    Typesetter text;
    PicSpec p;
    p.name = "t.png";
    p.kind = "tab";
    p.w = 130;
    p.h = 50;
    p.colour = Rgba{0x6a, 0x5a, 0xcd, 255};
    p.hasColour = true;
    PicSpec chosen = p;
    chosen.opts["state"] = "pressed";
    const Image normal = drawPicture(p, text), selected = drawPicture(chosen, text);
    auto brightness = [](Rgba c) { return (c.r + c.g + c.b) / 3; };
    // The chosen one is far brighter in its middle and stands taller: the others leave their top clear.
    EXPECT_GT(brightness(selected.at(65, 30)) - brightness(normal.at(65, 30)), 60);
    EXPECT_GT(selected.at(65, 3).a, 200);
    EXPECT_EQ(normal.at(65, 3).a, 0);
}

TEST(RespackDrawing, BattleScenesTileSeamlessly) {
    Typesetter text;
    for (const char* name : {"ui/map/scene/1_gonggongbufen.jpg", "ui/map/scene/1_bingyong.jpg",
                             "ui/map/scene/2_road.jpg", "ui/map/scene/3_camp.jpg"}) {
        PicSpec p;
        p.name = name;
        p.kind = "scene";
        p.w = 960;
        p.h = 640;
        const Image img = drawPicture(p, text);
        // The last column runs on into the first one, as in a copy placed to its right.
        long jump = 0, inside = 0;
        for (int y = 0; y < p.h; ++y) {
            for (int c = 0; c < 3; ++c) {
                jump += std::abs(img.row(y)[(p.w - 1) * 4 + c] - img.row(y)[c]);
                inside += std::abs(img.row(y)[(p.w / 2) * 4 + c] - img.row(y)[(p.w / 2 + 1) * 4 + c]);
            }
        }
        EXPECT_LE(jump, inside * 3 + p.h) << name << ": the seam is " << jump << " against " << inside;
    }
    // A loop picture and its region's end picture meet too.
    PicSpec loop, end;
    loop.name = "ui/map/scene/2_road.jpg";
    end.name = "ui/map/scene/2_camp.jpg";
    loop.kind = end.kind = "scene";
    loop.w = end.w = 960;
    loop.h = end.h = 640;
    const Image a = drawPicture(loop, text), b = drawPicture(end, text);
    long jump = 0;
    for (int y = 0; y < 640; ++y)
        for (int c = 0; c < 3; ++c) jump += std::abs(a.row(y)[959 * 4 + c] - b.row(y)[c]);
    EXPECT_LE(jump / 640, 12) << "loop to end";
}

// Pictures that the game lays something over, or places at an edge, leave that part clear and draw
// the rest: the current-day tag above the icon it points at, the rank plate over the hero card's top,
// and the ring and banner of a map place that the player's head (80 px) leaves in sight.
TEST_F(RespackArt, PicturesLeaveRoomForWhatIsLaidOverThem) {
    auto find = [&](const std::string& name) -> const PicSpec* {
        for (const PicSpec& p : s_plan->pictures)
            if (p.name == name) return &p;
        return nullptr;
    };
    // Alpha coverage of the rows y0..y1 (exclusive) of the whole picture, or of what lies outside the
    // circle of the given radius around the centre when radius > 0.
    struct Case {
        const char* name;
        int y0, y1;
        double radius;
        bool inked;  // some drawing there (true) or nothing at all (false)
    } cases[] = {
        {"dangqianjiangli.png", 0, 30, 0, true},     // the tag itself
        {"dangqianjiangli.png", 42, 150, 0, false},  // clear of the day's icon under it
        {"dakaidian.png", 0, 33, 0, false},          // room for the plate over the card's top
        {"dakaidian2.png", 0, 33, 0, false},        {"dakaidian.png", 34, 320, 0, true},
        {"jinseanniu.png", 0, 112, 41, true},  // the ring and banner around the head
    };
    for (const Case& c : cases) {
        const PicSpec* p = find(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        const Image img = drawPicture(*p, *s_text);
        int inked = 0;
        for (int y = c.y0; y < std::min(c.y1, img.height()); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const double dx = x + 0.5 - img.width() / 2.0, dy = y + 0.5 - img.height() / 2.0;
                if (c.radius > 0 && dx * dx + dy * dy < c.radius * c.radius) continue;
                if (img.at(x, y).a > 8) ++inked;
            }
        if (c.inked)
            EXPECT_GT(inked, img.width() * 2) << c.name << " rows " << c.y0 << ".." << c.y1;
        else
            EXPECT_EQ(inked, 0) << c.name << " rows " << c.y0 << ".." << c.y1;
    }
    // The plate is centred on the card's top edge: its lower half must fit in the card's clear band,
    // and the stars hung 15 px under its centre must fit in the plate.
    const PicSpec *plate = find("lankuai.png"), *stars = find("ui/loading/starBg.png");
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(stars, nullptr);
    EXPECT_LE(plate->h / 2, 34);
    EXPECT_GE(plate->h / 2, 15 + stars->h / 2 + 2);
}

// The engine cuts a character atlas at its cell edges: a glyph's ink (outline included) that reaches
// its cell's first or last column shows as a sliver beside its neighbour.
TEST_F(RespackArt, EveryDigitKeepsItsInkInsideItsCell) {
    int atlases = 0;
    for (const PicSpec& p : s_plan->pictures) {
        if (p.kind != "digits" || p.digitsCellW <= 0) continue;
        ++atlases;
        const Image img = drawPicture(p, *s_text);
        for (size_t i = 0; i < p.chars.size(); ++i) {
            int inkInside = 0;
            for (int y = 0; y < img.height(); ++y) {
                const int left = static_cast<int>(i) * p.digitsCellW, right = left + p.digitsCellW - 1;
                EXPECT_EQ(img.at(left, y).a, 0) << p.name << " glyph " << p.chars[i] << " row " << y;
                EXPECT_EQ(img.at(right, y).a, 0) << p.name << " glyph " << p.chars[i] << " row " << y;
                for (int x = left + 1; x < right; ++x) inkInside += img.at(x, y).a > 128;
            }
            EXPECT_GT(inkInside, p.digitsCellW * img.height() / 10) << p.name << " glyph " << p.chars[i];
        }
    }
    EXPECT_GE(atlases, 3);
}

namespace {
// Relative luminance of an sRGB colour (0 black .. 1 white) and the contrast ratio of two of them
// (1 alike .. 21 black on white), as screen-reading guidelines define them.
double relLuminance(double r, double g, double b) {
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
double contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

// A digit's two inks, as luminances: the dark one (the mean of its darkest third of opaque pixels)
// and the light one (its lightest third). A one-colour glyph has two alike.
struct GlyphInks {
    double dark = 0, light = 0;
    std::size_t count = 0;
};
GlyphInks inksOf(const Image& atlas, int left, int cellW) {
    std::vector<double> lum;
    for (int y = 0; y < atlas.height(); ++y)
        for (int x = left; x < left + cellW; ++x) {
            const Rgba c = atlas.at(x, y);
            if (c.a >= 250) lum.push_back(relLuminance(c.r, c.g, c.b));
        }
    GlyphInks g;
    g.count = lum.size();
    if (lum.size() < 3) return g;
    std::sort(lum.begin(), lum.end());
    const std::size_t third = lum.size() / 3;
    for (std::size_t i = 0; i < third; ++i) {
        g.dark += lum[i] / third;
        g.light += lum[lum.size() - 1 - i] / third;
    }
    return g;
}
}  // namespace

// Damage and healing numbers rise over every battle background: wherever a number lands, its dark
// ink (the outline) or its light ink (the fill) stands out from the ground around it (3:1, the ratio
// for large text), and the two inks differ as much, so the digit is a clear shape on any ground.
TEST_F(RespackArt, BattleNumbersReadOnEveryBattleBackground) {
    std::vector<const PicSpec*> atlases, scenes;
    for (const PicSpec& p : s_plan->pictures) {
        if (p.name == "font/numhong.png" || p.name == "font/numlv.png") atlases.push_back(&p);
        if (p.kind == "scene") scenes.push_back(&p);
    }
    ASSERT_EQ(atlases.size(), 2u);
    ASSERT_GE(scenes.size(), 3u);
    std::vector<std::pair<const PicSpec*, GlyphInks>> glyphs;
    for (const PicSpec* a : atlases) {
        const Image img = drawPicture(*a, *s_text);
        for (size_t i = 0; i < a->chars.size(); ++i) {
            const GlyphInks g = inksOf(img, static_cast<int>(i) * a->digitsCellW, a->digitsCellW);
            ASSERT_GT(g.count, 30u) << a->name << " glyph " << a->chars[i];
            EXPECT_GE(contrast(g.dark, g.light), 3.0) << a->name << " glyph " << a->chars[i];
            glyphs.push_back({a, g});
        }
    }
    for (const PicSpec* s : scenes) {
        const Image bg = drawPicture(*s, *s_text);
        // The ground under a number: the mean of each number-sized patch where fighters stand and
        // numbers rise (above the speed switch, below the battle bar).
        const int pw = 43, ph = 40;
        double worst = 21;
        std::string where;
        for (int y0 = 40; y0 + ph <= bg.height() - 40; y0 += ph / 2)
            for (int x0 = 0; x0 + pw <= bg.width(); x0 += pw / 2) {
                double sum[3] = {0, 0, 0};
                for (int y = y0; y < y0 + ph; ++y)
                    for (int x = x0; x < x0 + pw; ++x) {
                        const Rgba c = bg.at(x, y);
                        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                    }
                const double n = pw * ph, ground = relLuminance(sum[0] / n, sum[1] / n, sum[2] / n);
                for (const auto& [atlas, g] : glyphs) {
                    const double c = std::max(contrast(g.dark, ground), contrast(g.light, ground));
                    if (c < worst) {
                        worst = c;
                        where = atlas->name + " at " + std::to_string(x0) + "," + std::to_string(y0);
                    }
                }
            }
        EXPECT_GE(worst, 3.0) << s->name << ": " << where;
    }
}
