// Large sheets kept in regions by the software renderer: every way a sheet is drawn (sprites turned,
// scaled, mirrored, translucent, grey, added; nine-slice pieces, progress bars and fans, stencils,
// frames at the sheet's edges) gives the same bytes as drawing the whole sheet, and only the drawn
// parts are held.
#include <cmath>
#include <cstring>

#include "RenderFixture.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace rendertest;

namespace {

// Deterministic noise for the pictures and the scene.
struct Lcg {
    std::uint32_t s;
    // The multiplication wraps modulo 2^32, which unsigned arithmetic defines, so a seed gives the
    // same sequence on each machine. Multiplier and increment are both odd, so the lowest bit
    // merely alternates, which is why the helpers below take the upper bits.
    std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
    // Dropping eight bits leaves 24, enough for the small ranges used here. `n` must be above
    // zero, as it is the divisor; the result runs from 0 to n - 1.
    int below(int n) { return static_cast<int>((next() >> 8) % static_cast<std::uint32_t>(n)); }
    // The shifted value runs from 0 to 2^24 - 1, which a float holds exactly, and dividing by 2^24
    // keeps the fraction below 1. between(5, 95) with a half-way draw gives 5 + 90 * 0.5 = 50.
    float between(float a, float b) { return a + (b - a) * static_cast<float>(next() >> 8) / 16777216.f; }
};

// The frame table below is laid out for this size: "f.png" ends at 964 + 60 = 1024 and "g.png" at
// 452 + 60 = 512. Changing either number moves those frames off the edges they are there to test.
constexpr int kSheetW = 1024, kSheetH = 512;

// Every texel different, a third of them translucent and some clear, so a texel taken from the
// wrong place shows.
RawImage noise(std::uint32_t seed) {
    Lcg r{seed};
    RawImage img = solid(kSheetW, kSheetH, Rgba{0, 0, 0, 0});
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        const std::uint32_t v = r.next();
        img.rgba[i] = static_cast<std::uint8_t>(v >> 24);
        img.rgba[i + 1] = static_cast<std::uint8_t>(v >> 16);
        img.rgba[i + 2] = static_cast<std::uint8_t>(v >> 8);
        // Of six kinds, 0 is clear, 1 and 2 take a random alpha and 3 to 5 are opaque. Only kinds
        // 1 and 2 draw another number for the alpha, so changing the split changes all the texels
        // that follow.
        const int kind = r.below(6);
        img.rgba[i + 3] = kind == 0 ? 0 : kind < 3 ? static_cast<std::uint8_t>(r.next() >> 24) : 255;
    }
    return img;
}

// Frames all over the sheet, turned ones among them, some against its right and bottom edges and
// its corners.
const std::vector<SheetEntry> kFrames = {
    {"a.png", 0, 0, 40, 30, false},       {"b.png", 41, 0, 100, 64, false},
    {"c.png", 150, 10, 64, 64, false},    {"d.png", 220, 5, 33, 71, true},
    {"e.png", 300, 100, 200, 150, false}, {"f.png", 964, 0, 60, 90, false},
    {"g.png", 0, 452, 80, 60, false},     {"h.png", 900, 400, 124, 112, false},
    {"i.png", 600, 300, 90, 45, true},    {"j.png", 512, 0, 256, 128, false},
    {"k.png", 700, 200, 17, 9, false},    {"l.png", 990, 470, 30, 34, true},
    {"m.png", 10, 200, 120, 120, false},  {"n.png", 256, 256, 1, 1, false},
};

// The frames named after their sheet (several sheets share the frame cache).
std::vector<SheetEntry> framesOf(const std::string& sheet) {
    // A copy, since the shared table is const and its bare names are still needed by the lookups
    // that add the prefix themselves.
    std::vector<SheetEntry> frames = kFrames;
    for (SheetEntry& f : frames) f.name = sheet + "/" + f.name;
    return frames;
}

class SheetRegionTest : public RenderTest {
protected:
    // Picture first, then the list naming it, then the cache, which needs the list on disk. The
    // helper returns void because the ASSERT macros return from the function they stand in, which
    // also means that a failure here ends the helper and not the calling test.
    void writeSheet(const std::string& name, bool rgba4444, std::uint32_t seed) {
        ASSERT_TRUE(writeFile(dir() + name + ".pvr.ccz", wrapCcz(encodePvr(noise(seed), rgba4444))));
        ASSERT_TRUE(writeFile(dir() + name + ".plist",
                              sheetPlist(framesOf(name), name + ".pvr.ccz", kSheetW, kSheetH)));
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist"));
    }
    SdlRenderer* renderer() { return backend->getRenderer(); }
    // The frame drawn with regions, with whole sheets, and with regions again (cut then from a
    // sheet already checked whole, inflated only as far as they reach).
    void drawThreeWays(RawImage& regions, RawImage& whole, RawImage& again) {
        // The switch acts on frames drawn after it, so each change is followed by a step before
        // the frame is read back. The scene must look the same in all three steps, or the pictures
        // would differ for reasons unrelated to regions.
        renderer()->setSheetRegions(true);
        step();
        ASSERT_TRUE(backend->readFrame(regions));
        // Without this check the comparison could pass with whole sheets drawn three times.
        EXPECT_GT(renderer()->getRegionCount(), 5u) << "drawn in regions";
        renderer()->setSheetRegions(false);
        step();
        ASSERT_TRUE(backend->readFrame(whole));
        renderer()->setSheetRegions(true);
        step();
        ASSERT_TRUE(backend->readFrame(again));
    }
    // Returns an empty string for equal pictures, so a failed EXPECT_EQ against "" prints the
    // place. In a picture 960 wide, byte 3846 belongs to pixel 961, reported as (1,1); rows count
    // in storage order from the first.
    static std::string firstDifference(const RawImage& a, const RawImage& b) {
        if (a.width != b.width || a.height != b.height) return "sizes differ";
        for (std::size_t i = 0; i < a.rgba.size(); ++i)
            if (a.rgba[i] != b.rgba[i]) {
                const std::size_t p = i / 4;
                return "pixel (" + std::to_string(p % a.width) + "," + std::to_string(p / a.width) + ")";
            }
        return "";
    }
    // `i` indexes the frame table unchecked, so it must stay below the table's size. The name is
    // built the same way as in framesOf().
    static SpriteFrame* frame(const std::string& sheet, int i) {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(sheet + "/" + kFrames[i].name);
    }
};

// A scene that draws the sheet every way the nodes do, from a seed.
Scene* busyScene(const std::string& sheet, std::uint32_t seed, bool allGrey) {
    // All random choices come from this one generator in call order. Adding or moving a draw
    // changes everything after it, though the scene stays the same for the three renderings
    // because it is built once.
    Lcg r{seed};
    Scene* scene = Scene::create();
    // An opaque ground below everything gives translucent and additive sprites something to blend
    // with, so differences in blending show in the bytes.
    scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)), -10);
    auto frameAt = [&](int i) {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(sheet + "/" + kFrames[i].name);
    };
    const int n = static_cast<int>(kFrames.size());
    // With 14 frames, 90 sprites show each frame at least six times, under different turns, scales
    // and flips.
    for (int i = 0; i < 90; ++i) {
        Sprite* s = Sprite::createWithSpriteFrame(frameAt(i % n));
        s->setPosition(r.between(-20, 980), r.between(-20, 660));
        // A third stay upright, a third take a quarter turn and a third any angle.
        const int turn = r.below(3);
        s->setRotation(turn == 0   ? 0.f
                       : turn == 1 ? 90.f * static_cast<float>(r.below(4))
                                   : r.between(0, 360));
        s->setScaleX(r.between(0.2f, 3.5f));
        // Half the sprites scale evenly and half get a separate height, so the two axes are also
        // stretched by different factors.
        s->setScaleY(r.below(2) ? s->getScaleX() : r.between(0.2f, 3.5f));
        s->setFlipX(r.below(4) == 0);
        s->setFlipY(r.below(4) == 0);
        if (r.below(3) == 0) s->setOpacity(static_cast<std::uint8_t>(r.below(256)));
        if (r.below(4) == 0) s->setColor(Color3B(static_cast<std::uint8_t>(r.below(256)), 200, 120));
        s->setGreyMode(allGrey || r.below(4) == 0);
        if (r.below(8) == 0) s->setBlendMode(BlendMode::Additive);
        scene->addChild(s, r.below(5));
    }
    for (int i = 0; i < 8; ++i) {
        // The steps of five pick frames 2, 7, 12, 3, 8, 13, 4 and 9, no frame twice. Among them
        // are a turned frame and the single-texel one, whose slices are then fractions of a texel.
        SpriteFrame* f = frameAt((i * 5 + 2) % n);
        const Rect& fr = f->getRect();
        // The centre piece is the middle half of the frame, leaving a quarter on each side. For
        // the 200 x 150 frame that is Rect(50, 37.5, 100, 75), so slice borders may also fall
        // between texels.
        Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(
            f, Rect(fr.size.width / 4, fr.size.height / 4, fr.size.width / 2, fr.size.height / 2));
        s->setPreferredSize(Size(r.between(20, 400), r.between(20, 300)));
        s->setPosition(r.between(0, 960), r.between(0, 640));
        s->setGreyMode(allGrey || i % 3 == 0);
        scene->addChild(s, 6);
    }
    for (int i = 0; i < 6; ++i) {
        // Picks frames 4, 7, 10, 13, 2 and 5; the even rounds become bars and the odd ones fans.
        Sprite* inner = Sprite::createWithSpriteFrame(frameAt((i * 3 + 4) % n));
        inner->setGreyMode(allGrey || i == 2);
        ProgressTimer* p = ProgressTimer::create(inner);
        p->setType(i % 2 ? ProgressTimer::Type::RADIAL : ProgressTimer::Type::BAR);
        if (i % 2 == 0) {
            // A midpoint at the left edge and a change rate along x only make the bar grow from
            // left to right at full height.
            p->setMidpoint(Vec2(0, 0.5f));
            p->setBarChangeRate(Vec2(1, 0));
        }
        // Kept away from 0 and 100 so that each timer draws a partial shape.
        p->setPercentage(r.between(5, 95));
        p->setScale(r.between(0.5f, 2.5f));
        p->setPosition(r.between(0, 960), r.between(0, 640));
        scene->addChild(p, 7);
    }
    // A picture of the sheet as a stencil, tested by alpha, clipping more of the sheet.
    Sprite* mask = Sprite::createWithSpriteFrame(frameAt(4));
    mask->setScale(1.7f);
    ClippingNode* clip = ClippingNode::create(mask);
    // The noise has alphas on both sides of one half, so the stencil is ragged and a texel
    // misplaced in the mask changes which content shows.
    clip->setAlphaThreshold(0.5f);
    clip->setPosition(480, 320);
    for (int i = 0; i < 4; ++i) {
        // Takes frames 9 to 12, with the turned "l.png" among them, at 0, 37, 74 and 111 degrees.
        Sprite* s = Sprite::createWithSpriteFrame(frameAt(9 + i % 4));
        s->setScale(2.2f);
        s->setRotation(37.f * static_cast<float>(i));
        s->setGreyMode(allGrey || i == 1);
        clip->addChild(s);
    }
    scene->addChild(clip, 8);
    return scene;
}

TEST_F(SheetRegionTest, RegionsDrawTheSameBytesAsTheWholeSheet) {
    struct Case {
        const char* what;
        bool rgba4444;
        std::uint32_t seed;
        bool allGrey;
    } cases[] = {
        {"RGBA8888", false, 1, false},
        {"RGBA4444", true, 2, false},
        {"another scene", false, 3, false},
        {"everything grey", false, 4, true},
    };
    for (const Case& c : cases) {
        // The seed in the name keeps the sheets of the four cases apart in the shared frame cache.
        const std::string sheet = std::string("sheet") + std::to_string(c.seed);
        writeSheet(sheet, c.rgba4444, c.seed * 7919u);
        Scene* scene = busyScene(sheet, c.seed, c.allGrey);
        // The first case starts the director; the later ones replace the scene left running by the
        // case before.
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        RawImage regions, whole, again;
        drawThreeWays(regions, whole, again);
        // The whole-sheet picture is the reference for both comparisons, so a message tells
        // whether the first cut or the later one went wrong.
        EXPECT_EQ(firstDifference(regions, whole), "") << c.what << ": a region drew other texels";
        EXPECT_EQ(firstDifference(again, whole), "") << c.what << ": a region cut again drew other texels";
    }
}

TEST_F(SheetRegionTest, OnlyTheDrawnPartsAreHeldAndGreyOnesApart) {
    writeSheet("s", false, 11);
    Scene* scene = Scene::create();
    Sprite* colour = Sprite::createWithSpriteFrame(frame("s", 2));  // 64 x 64 at (150, 10)
    colour->setPosition(200, 200);
    Sprite* grey = Sprite::createWithSpriteFrame(frame("s", 10));  // 17 x 9
    grey->setGreyMode(true);
    grey->setPosition(600, 300);
    scene->addChild(colour);
    scene->addChild(grey);
    director()->runWithScene(scene);
    step();
    // Both sprites use this sheet. The grey one draws from the sheet's grey copy, which has its
    // own backend slot, so the two sizes are read from different textures.
    Texture2D* sheet = colour->getTexture();
    const std::size_t wholeBytes = static_cast<std::size_t>(kSheetW) * kSheetH * 4;
    // 64 + 2 texels round up to 128 x 128; 17 x 9 and a texel around to 32 x 16.
    EXPECT_EQ(sheet->backendSlot().bytes, 128u * 128 * 4);
    EXPECT_EQ(sheet->getGreyCopy()->backendSlot().bytes, 32u * 16 * 4);
    // The two regions take 65536 + 2048 = 67584 bytes, against a limit of 2097152 / 10 = 209715. A
    // whole sheet uploaded anywhere would break it.
    EXPECT_LT(Texture2D::memoryInUse().uploadBytes, wholeBytes / 10);
    EXPECT_FALSE(sheet->hasPixels()) << "the sheet is not kept decoded beside its regions";
    EXPECT_EQ(renderer()->getRegionCount(), 2u);
    EXPECT_EQ(renderer()->getRegionDecodes(), 1u) << "both cut from one decode";
}

TEST_F(SheetRegionTest, APictureShownInSharesKeepsItsOneRegion) {
    writeSheet("s", false, 12);
    Scene* scene = Scene::create();
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithSpriteFrame(frame("s", 4)));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(480, 320);
    bar->setPercentage(3);
    scene->addChild(bar);
    director()->runWithScene(scene);
    step();
    ASSERT_EQ(renderer()->getRegionDecodes(), 1u);
    // Goes through 33 shares up to the full 100. The frame is 200 texels wide, so 3 percent shows
    // 6 of them; a region cut to the visible share would have to be cut anew as the bar grows.
    for (int p = 4; p <= 100; p += 3) {
        bar->setPercentage(static_cast<float>(p));
        step();
    }
    EXPECT_EQ(renderer()->getRegionDecodes(), 1u) << "the frame's rectangle serves every share";
    EXPECT_EQ(renderer()->getRegionCount(), 1u);
}

TEST_F(SheetRegionTest, ANewSceneLetsTheRegionsItDoesNotDrawGo) {
    writeSheet("s", false, 13);
    Scene* first = Scene::create();
    for (int i : {1, 4, 7}) {
        Sprite* s = Sprite::createWithSpriteFrame(frame("s", i));
        s->setPosition(100.f + 100.f * static_cast<float>(i), 300);
        first->addChild(s);
    }
    director()->runWithScene(first);
    step();
    // Confirms that all three frames got a region, so that the drop to one below means something.
    ASSERT_EQ(renderer()->getRegionCount(), 3u);
    Scene* second = Scene::create();
    Sprite* kept = Sprite::createWithSpriteFrame(frame("s", 4));
    kept->setPosition(480, 320);
    second->addChild(kept);
    director()->replaceScene(second);
    step();
    EXPECT_EQ(renderer()->getRegionCount(), 1u);
    // The count alone would also be 1 if everything were dropped and the kept frame cut anew; the
    // unchanged decode count rules that out.
    EXPECT_EQ(renderer()->getRegionDecodes(), 1u) << "the one it still draws was kept";
}

TEST_F(SheetRegionTest, ABrokenSheetDrawsNothingEitherWay) {
    std::vector<std::uint8_t> bytes = wrapCcz(encodePvr(noise(5), false));
    bytes.resize(bytes.size() - 40);  // the stream ends early: found only at its end
    ASSERT_TRUE(writeFile(dir() + "broken.pvr.ccz", bytes));
    ASSERT_TRUE(writeFile(dir() + "broken.plist",
                          sheetPlist(framesOf("broken"), "broken.pvr.ccz", kSheetW, kSheetH)));
    // The list itself is intact, so the frames load and sprites can be made from them; the broken
    // picture comes to light later.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("broken.plist"));
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)), -10);
    Sprite* s = Sprite::createWithSpriteFrame(frame("broken", 4));
    s->setPosition(480, 320);
    scene->addChild(s);
    director()->runWithScene(scene);
    // The step and the redraw ask for the broken sheet more than once, which gives the single log
    // line checked below its meaning.
    step();
    redraw();
    // The 200 x 150 frame is centred on this point, so seeing the ground colour means that the
    // sprite drew nothing.
    EXPECT_TRUE(near(pixel(480, 320), Rgba{30, 60, 90, 255})) << str(pixel(480, 320));
    EXPECT_EQ(renderer()->getRegionCount(), 0u);
    EXPECT_EQ(logsContaining("cannot decode broken.pvr.ccz"), 1u) << "one line, not one per frame";
}

}  // namespace

TEST(PvrCczRowsTest, RowsAreThePictureDecodedWhole) {
    // The width is no power of two and differs from the height, so a swapped size or a padded row
    // would shift the texels.
    RawImage img = solid(37, 5, Rgba{0, 0, 0, 0});
    Lcg r{99};
    for (std::uint8_t& b : img.rgba) b = static_cast<std::uint8_t>(r.next() >> 24);
    for (bool rgba4444 : {false, true}) {
        const std::vector<std::uint8_t> file = wrapCcz(encodePvr(img, rgba4444));
        RawImage whole;
        // The reference is the whole decode and not `img`, since premultiplying and the 4-bit
        // format change the values on the way into the file.
        ASSERT_TRUE(decodePvrCcz(file.data(), file.size(), whole));
        struct Seen {
            PixelBuffer rows;
            int next = 0;
        } seen;
        // The lambda captures nothing; its state travels through `context`. The counter checks
        // that rows come from 0 upwards without gaps or repeats, and each row adds 37 * 4 = 148
        // bytes.
        auto sink = [](void* context, int y, const std::uint8_t* rgba) {
            auto* s = static_cast<Seen*>(context);
            EXPECT_EQ(y, s->next++);
            s->rows.insert(s->rows.end(), rgba, rgba + 37 * 4);
        };
        std::string why;
        ASSERT_TRUE(decodePvrCczRows(file.data(), file.size(), 37, 5, sink, &seen, &why)) << why;
        EXPECT_TRUE(seen.rows == whole.rgba) << (rgba4444 ? "RGBA4444" : "RGBA8888");

        Seen top;
        // The last argument limits the rows: two are asked for, so the sink must receive exactly
        // 296 bytes, equal to the start of the whole picture.
        ASSERT_TRUE(decodePvrCczRows(file.data(), file.size(), 37, 5, sink, &top, nullptr, 2));
        EXPECT_TRUE(top.rows == PixelBuffer(whole.rgba.begin(), whole.rgba.begin() + 2 * 37 * 4))
            << "two rows";

        Seen ignored;
        EXPECT_FALSE(decodePvrCczRows(file.data(), file.size(), 36, 5, sink, &ignored)) << "other size";
        // All five rows are still in the stream, yet the decode must fail because the length
        // claimed does not match.
        std::vector<std::uint8_t> longer = file;
        longer[15] = static_cast<std::uint8_t>(longer[15] + 1);  // claims a byte the stream lacks
        Seen ignored2;
        EXPECT_FALSE(decodePvrCczRows(longer.data(), longer.size(), 37, 5, sink, &ignored2));
    }
}
