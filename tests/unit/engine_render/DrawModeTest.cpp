// What each draw is blended with, stencils that reuse their off-screen targets, labels painted in
// their colour, and pictures that let their pixels go once drawn.
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>

#include "RenderFixture.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelTTF.h"

using namespace engine;
using namespace rendertest;

namespace {

// The scene's background. It is red while the drawn colours have their strength in other channels
// or add to it, so a missing draw, a leak or a wrong blend gives a different pixel.
const Rgba kBack{200, 0, 0, 255};
// Also the colour of most stencils below. A stencil gives shape alone, so green at a probe there
// would mean the stencil itself was drawn.
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kYellow{255, 255, 0, 255};

// Half of `over` on `under` (alpha 128).
Rgba half(Rgba under, Rgba over) {
    // Integer arithmetic that rounds down. Blue over the background gives red 200 * 127 / 255 = 99
    // and blue 255 * 128 / 255 = 128. The weights add up to 255, so the result fits a byte.
    auto mix = [](int u, int o) { return static_cast<std::uint8_t>((o * 128 + u * 127) / 255); };
    return Rgba{mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), 255};
}

RawImage disc(int size) {
    // Starts fully transparent, and the loop sets alpha alone. The colour stays black, which does
    // not matter for a stencil. Distance is measured from pixel centres, so a disc of 60 has a
    // radius of 30 and is symmetric.
    RawImage img = solid(size, size, Rgba{0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::hypot(x + 0.5f - size / 2.f, y + 0.5f - size / 2.f) <= size / 2.f)
                img.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = 255;
    return img;
}

// Each test draws on a plain red background and compares single pixels with a computed colour. The
// 60 by 60 pictures are written as files first, so that sprites go through the usual loading from
// a file.
class DrawModeTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(writePng(dir() + "green.png", solid(60, 60, kGreen)));
        ASSERT_TRUE(writePng(dir() + "green_half.png", solid(60, 60, Rgba{0, 255, 0, 128})));
        ASSERT_TRUE(writePng(dir() + "disc.png", disc(60)));
        scene = Scene::create();
        // The order of -10 keeps the background below whatever a test adds later.
        scene->addChild(LayerColor::create(Color4B(kBack.r, kBack.g, kBack.b, 255)), -10);
        director()->runWithScene(scene);
    }
    // A coloured square of `size` points centred on (x, y).
    static LayerColor* square(Rgba c, float x, float y, float size) {
        LayerColor* l = LayerColor::create(Color4B(c.r, c.g, c.b, c.a), size, size);
        // The layer is placed by its lower left corner, so half the size is taken off to centre
        // it.
        l->setPosition(x - size / 2, y - size / 2);
        return l;
    }
    // Reports the case, the place and both colours, because one test makes many of these checks
    // after a single redraw.
    void expectAt(const char* what, float x, float y, Rgba want) {
        const Rgba got = pixel(x, y);
        EXPECT_TRUE(near(got, want)) << what << " at (" << x << "," << y << "): got " << str(got)
                                     << " expected " << str(want);
    }
    Scene* scene = nullptr;
};

// Whether a draw needs blending depends on the colour's alpha, the node's opacity, the picture's
// pixels and the tint. The cases vary these one at a time, with turned variants of the colour
// layers, and draw them side by side in one frame so that state left by one draw can spoil the
// next.
TEST_F(DrawModeTest, TranslucentDrawsBlendAndOpaqueOnesCover) {
    struct Case {
        const char* what;
        std::function<Node*()> make;  // centred on the origin
        Rgba expect;
    };
    const Case cases[] = {
        {"opaque colour layer", [] { return square(kGreen, 0, 0, 60); }, kGreen},
        {"translucent colour layer",
         [] {
             return square(Rgba{0, 0, 255, 128}, 0, 0, 60);
         },
         half(kBack, kBlue)},
        {"opaque colour layer at half opacity",
         [] {
             LayerColor* l = square(kGreen, 0, 0, 60);
             // The colour itself is opaque; the opacity alone must be enough to make this draw
             // blend.
             l->setOpacity(128);
             return l;
         },
         half(kBack, kGreen)},
        {"turned translucent colour layer",
         [] {
             // The parent sits at the square's centre and is turned in its place, so the square
             // rotates about its middle and the probe stays at its centre.
             Node* n = Node::create();
             n->addChild(square(Rgba{0, 0, 255, 128}, 0, 0, 60));
             n->setRotation(30);
             return n;
         },
         half(kBack, kBlue)},
        {"turned opaque colour layer",
         [] {
             Node* n = Node::create();
             n->addChild(square(kGreen, 0, 0, 60));
             n->setRotation(30);
             return n;
         },
         kGreen},
        {"opaque picture", [] { return Sprite::create("green.png"); }, kGreen},
        {"translucent picture", [] { return Sprite::create("green_half.png"); }, half(kBack, kGreen)},
        {"opaque picture at half opacity",
         [] {
             Sprite* s = Sprite::create("green.png");
             s->setOpacity(128);
             return s;
         },
         half(kBack, kGreen)},
        {"opaque picture tinted",
         [] {
             Sprite* s = Sprite::create("green.png");
             // A tint multiplies the picture's colour: green 255 * 128 / 255 = 128. The result is
             // darker but still opaque, so no red comes through.
             s->setColor(Color3B(0, 128, 0));
             return s;
         },
         Rgba{0, 128, 0, 255}},
    };
    // Nine cases, 100 points apart, from 60 to 860. The second loop must walk the same positions
    // to match each probe with its case.
    float x = 60;
    for (const Case& c : cases) {
        Node* n = c.make();
        ASSERT_TRUE(n) << c.what;
        n->setPosition(x, 320);
        scene->addChild(n);
        x += 100;
    }
    redraw();
    x = 60;
    for (const Case& c : cases) {
        expectAt(c.what, x, 320, c.expect);
        // The probe is 60 points above the centre. A square reaches up 30, and about 41 when
        // turned by 30 degrees.
        expectAt(c.what, x, 380, kBack);  // nothing beyond the square
        x += 100;
    }
}

// The stencils range from a plain rectangle to shapes that a rectangle cannot describe. Each case
// has a probe just inside or just outside the edge, chosen so that clipping to a wrong but similar
// shape would fail.
TEST_F(DrawModeTest, StencilsClipByTheirShapeWhatEverTheyAreMadeOf) {
    struct Probe {
        Vec2 at;
        Rgba expect;
    };
    struct Case {
        const char* what;
        std::function<ClippingNode*()> make;  // content: a blue square of 100 around the origin
        std::vector<Probe> probes;            // relative to the clipping node
    };
    const Case cases[] = {
        {"one rectangle",
         [] { return ClippingNode::create(square(kGreen, 0, 0, 40)); },
         {{{0, 0}, kBlue}, {{18, 18}, kBlue}, {{25, 0}, kBack}}},
        {"turned rectangle",
         [] {
             Node* n = Node::create();
             n->addChild(square(kGreen, 0, 0, 40));
             // Turned by 45 degrees, the square reaches 20 * 1.41 = 28 straight up, so (0, 26) is
             // inside. Towards (18, 18) it reaches 20 while the probe is 25 away. Unturned, both
             // answers would be the other way round.
             n->setRotation(45);
             return ClippingNode::create(n);
         },
         {{{0, 0}, kBlue}, {{0, 26}, kBlue}, {{18, 18}, kBack}}},
        {"two rectangles",
         [] {
             // The squares cover 15 to 35 on either side. Clipping to the box around both would
             // let blue through at the centre.
             Node* n = Node::create();
             n->addChild(square(kGreen, -25, 0, 20));
             n->addChild(square(kGreen, 25, 0, 20));
             return ClippingNode::create(n);
         },
         {{{-25, 0}, kBlue}, {{25, 0}, kBlue}, {{0, 0}, kBack}}},
        {"round picture above the alpha threshold",
         [] {
             ClippingNode* c = ClippingNode::create(Sprite::create("disc.png"));
             // The disc has a radius of 30. The probe at (27, 27) is within the picture's square
             // but 38 from its centre, where alpha is 0 and below the threshold.
             c->setAlphaThreshold(0.5f);
             return c;
         },
         {{{0, 0}, kBlue}, {{0, 27}, kBlue}, {{27, 27}, kBack}}},
        {"opaque picture above the alpha threshold",
         [] {
             ClippingNode* c = ClippingNode::create(Sprite::create("green.png"));
             c->setAlphaThreshold(0.5f);
             return c;
         },
         {{{0, 0}, kBlue}, {{28, 28}, kBlue}, {{32, 0}, kBack}}},
        {"rectangle inside a rectangle",
         [] {
             // The inner stencil spans 0 to 40 and the outer one -20 to 20, so just 0 to 20 may
             // show. The probes at -10 and 30 are each inside one of the two, and both must stay
             // red.
             ClippingNode* inner = ClippingNode::create(square(kGreen, 20, 0, 40));
             inner->addChild(square(kBlue, 0, 0, 100));
             LayerColor* outerStencil = square(kGreen, 0, 0, 40);
             ClippingNode* outer = ClippingNode::create(outerStencil);
             outer->addChild(inner);
             return outer;
         },
         {{{10, 0}, kBlue}, {{-10, 0}, kBack}, {{30, 0}, kBack}}},
        {"inverted rectangle",
         [] {
             ClippingNode* c = ClippingNode::create(square(kGreen, 0, 0, 40));
             // The content reaches 50 from the centre and the hole 20, so the probe at 30 is
             // outside the stencil but still on the content.
             c->setInverted(true);
             return c;
         },
         {{{0, 0}, kBack}, {{30, 0}, kBlue}}},
        {"empty stencil", [] { return ClippingNode::create(Node::create()); }, {{{0, 0}, kBack}}},
    };
    // Four a row, 200 points apart.
    auto place = [](std::size_t i) { return Vec2(100.f + (i % 4) * 200, 450.f - (i / 4) * 250); };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ClippingNode* clip = cases[i].make();
        ASSERT_TRUE(clip) << cases[i].what;
        // Gives the blue square to the cases that return a bare clipping node. The nested case
        // brings its own content and must not get a second one, which would cover its result.
        if (clip->getChildrenCount() == 0) clip->addChild(square(kBlue, 0, 0, 100));
        clip->setPosition(place(i));
        scene->addChild(clip);
    }
    redraw();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        for (const Probe& p : cases[i].probes)
            expectAt(cases[i].what, place(i).x + p.at.x, place(i).y + p.at.y, p.expect);
}

TEST_F(DrawModeTest, AStencilNeverSeesTheMaskOfOneDrawnBeforeIt) {
    // Both masks are two squares (drawn through off-screen targets). The second one's squares lie
    // left and right of the first one's, so a target reused without clearing would let its yellow
    // through the first one's squares.
    auto twoSquares = [](float dx) {
        Node* n = Node::create();
        n->addChild(square(kGreen, -dx, 0, 30));
        n->addChild(square(kGreen, dx, 0, 30));
        return n;
    };
    // These squares cover x 265 to 295 and 305 to 335, the second stencil's 205 to 235 and 365 to
    // 395. They do not overlap, so each probe belongs to one mask at most.
    ClippingNode* first = ClippingNode::create(twoSquares(20));
    first->addChild(square(kBlue, 0, 0, 100));
    first->setPosition(300, 300);
    scene->addChild(first);
    ClippingNode* second = ClippingNode::create(twoSquares(80));
    // Wide enough to lie over the first stencil's squares too, and drawn after them, so a stale
    // mask would turn the blue there yellow.
    second->addChild(square(kYellow, 0, 0, 400));
    second->setPosition(300, 300);
    scene->addChild(second);
    // Twice, so that the second round starts with targets that were already used by earlier
    // frames.
    for (int frame = 0; frame < 2; ++frame) {
        redraw();
        expectAt("first stencil's square", 280, 300, kBlue);
        expectAt("first stencil's other square", 320, 300, kBlue);
        expectAt("second stencil's square", 380, 300, kYellow);
        expectAt("between the squares", 300, 300, kBack);
        expectAt("outside both", 300, 360, kBack);
        // Next frame the first stencil is elsewhere: what it drew last frame must not show.
        first->setPosition(300, 150);
        // The extra draw happens in the first round alone. Afterwards the stencil goes back to
        // (300, 300), because the next round makes the same checks at the same places.
        if (frame == 0) {
            redraw();
            expectAt("first stencil's old place", 280, 300, kBack);
            expectAt("first stencil's new place", 280, 150, kBlue);
            first->setPosition(300, 300);
        }
    }
}

TEST_F(DrawModeTest, ALargePictureIsCheckedWhenReadAndDecodedWhenFirstDrawn) {
    // 600 x 500 (1.1 MB of pixels): no pixels between reading and drawing, and drawn as any other.
    RawImage big = split(600, 500, Rgba{250, 10, 10, 255}, Rgba{10, 10, 250, 255});
    ASSERT_TRUE(writePng(dir() + "big.png", big));
    Texture2D* t = TextureCache::getInstance()->addImage("big.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPixelsWide(), 600);
    EXPECT_EQ(t->getPixelsHigh(), 500);
    EXPECT_FALSE(t->hasPixels());
    Sprite* s = Sprite::createWithTexture(t);
    s->setPosition(480, 320);
    scene->addChild(s);
    redraw();
    expectAt("its left half", 300, 320, Rgba{250, 10, 10, 255});
    expectAt("its right half", 660, 320, Rgba{10, 10, 250, 255});
    EXPECT_FALSE(t->hasPixels());
    EXPECT_EQ(s->alphaAtPoint(Vec2(10, 10)), 255) << "a hit test decodes it";

    // A broken one still fails when read, as a small one does, so callers can fall back.
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(FileUtils::getInstance()->getFileData(dir() + "big.png", bytes));
    bytes.resize(bytes.size() / 3);
    ASSERT_TRUE(writeFile(dir() + "cut.png", bytes));
    EXPECT_EQ(TextureCache::getInstance()->addImage("cut.png"), nullptr);
}

TEST_F(DrawModeTest, AStencilsResultIsTheSameInBandsOfAnyHeight) {
    // An inverted full-window veil with a hole (as the tutorial draws), a picture tested by alpha
    // and translucent content: combined a band of rows at a time or all at once, the same bytes.
    Node* hole = Node::create();
    hole->addChild(square(kGreen, 300, 260, 90));
    hole->addChild(square(kGreen, 520, 380, 50));
    ClippingNode* veil = ClippingNode::create(hole);
    veil->setInverted(true);
    veil->addChild(LayerColor::create(Color4B(0, 0, 0, 150)));
    scene->addChild(veil, 5);
    ClippingNode* round = ClippingNode::create(Sprite::create("disc.png"));
    round->setAlphaThreshold(0.5f);
    round->setScale(3.3f);
    round->addChild(Sprite::create("green_half.png"));
    round->addChild(square(Rgba{0, 0, 255, 90}, 10, -7, 45));
    round->setPosition(611, 203);
    scene->addChild(round, 4);
    SdlRenderer* r = backend->getRenderer();
    RawImage frames[4];
    const int rows[4] = {32, 1, 7, 5000};
    for (int i = 0; i < 4; ++i) {
        r->setStencilBandRows(rows[i]);
        step();
        ASSERT_TRUE(backend->readFrame(frames[i]));
    }
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(frames[i].rgba == frames[0].rgba) << rows[i] << " rows a band";
    EXPECT_FALSE(frames[0].rgba == RawImage().rgba);
}

// One label is plain and one stroked because they treat a parent's colour differently: the plain
// one is multiplied by it, the stroked one keeps its own fill. The steps build on each other, so a
// colour set in one is still in force in the next.
TEST_F(DrawModeTest, LabelsArePaintedInTheirColourAndFollowChanges) {
    Node* parent = Node::create();
    scene->addChild(parent);
    LabelTTF* plain = LabelTTF::create("HHHH", "", 40);
    plain->setPosition(200, 320);
    parent->addChild(plain);
    LabelTTF* stroked = LabelTTF::create("HHHH", "", 40);
    stroked->enableStroke(Color3B(0, 0, 0), 2);
    stroked->setPosition(600, 320);
    parent->addChild(stroked);
    // Counts pixels close to a colour around a label.
    auto inked = [&](const LabelTTF* l, Rgba c) {
        // Counts over a box of 120 by 50 points, since where the glyphs' strokes fall depends on
        // the font. The tight tolerance of 4 leaves out the blended pixels at the edges.
        int n = 0;
        const Vec2 p = l->getPosition();
        for (int y = static_cast<int>(p.y) - 25; y < p.y + 25; ++y)
            for (int x = static_cast<int>(p.x) - 60; x < p.x + 60; ++x)
                if (near(pixel(static_cast<float>(x), static_cast<float>(y)), c, 4)) ++n;
        return n;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        Rgba plainInk, strokedInk;
    };
    const Step steps[] = {
        {"made white", [] {}, Rgba{255, 255, 255, 255}, Rgba{255, 255, 255, 255}},
        {"coloured",
         [&] {
             plain->setColor(Color3B(0, 255, 0));
             stroked->setColor(Color3B(0, 0, 255));
         },
         kGreen, kBlue},
        {"a cascading parent's colour",
         [&] {
             // The flag and colour stay on the parent for the last step as well.
             parent->setCascadeColorEnabled(true);
             parent->setColor(Color3B(255, 255, 0));
         },
         kGreen, kBlue},  // green times yellow is green; a stroked label keeps its own fill
        {"coloured again",
         [&] {
             // Magenta times the parent's yellow leaves red: green is 0 in the label and blue is 0
             // in the parent. The stroked label shows its new yellow unchanged.
             plain->setColor(Color3B(255, 0, 255));
             stroked->setColor(Color3B(255, 255, 0));
         },
         Rgba{255, 0, 0, 255}, kYellow},
    };
    for (const Step& s : steps) {
        s.change();
        redraw();
        EXPECT_GT(inked(plain, s.plainInk), 40) << s.what << ": plain label";
        EXPECT_GT(inked(stroked, s.strokedInk), 40) << s.what << ": stroked label";
        // The colour is in the picture: the glyphs' solid pixels hold it.
        const RawImage& img = plain->getTexture()->getImage();
        bool found = false;
        for (std::size_t i = 0; i < img.rgba.size() && !found; i += 4)
            found = img.rgba[i + 3] == 255 && img.rgba[i] == s.plainInk.r &&
                    img.rgba[i + 1] == s.plainInk.g && img.rgba[i + 2] == s.plainInk.b;
        EXPECT_TRUE(found) << s.what;
    }
}

TEST_F(DrawModeTest, SheetsAreDecodedWhenFirstDrawnAndABrokenOneShowsNothing) {
    std::vector<std::uint8_t> sheet = wrapCcz(encodePvr(solid(60, 60, kGreen), false));
    ASSERT_TRUE(writeFile(dir() + "sheet.pvr.ccz", sheet));
    sheet[sheet.size() - 2] ^= 0xff;  // the stream's check sum: only a whole decode sees it
    ASSERT_TRUE(writeFile(dir() + "broken.pvr.ccz", sheet));
    Sprite* good = Sprite::create("sheet.pvr.ccz");
    // Creating the sprite works although the data is damaged, because nothing beyond the header
    // has been needed so far. The failure comes with the first draw.
    Sprite* broken = Sprite::create("broken.pvr.ccz");
    ASSERT_TRUE(good && broken);
    EXPECT_FALSE(good->getTexture()->hasPixels()) << "not decoded before it is needed";
    EXPECT_EQ(good->getContentSize().width, 60) << "its size known from the header";
    good->setPosition(100, 320);
    broken->setPosition(200, 320);
    scene->addChild(good);
    scene->addChild(broken);
    redraw();
    // A second frame with the broken sheet still in the scene: the single log line expected below
    // shows that the failed decode is not reported again for each frame.
    redraw();
    expectAt("sheet decoded when drawn", 100, 320, kGreen);
    expectAt("broken sheet", 200, 320, kBack);
    EXPECT_EQ(logsContaining("cannot decode broken.pvr.ccz"), 1u);
}

// Follows one texture through losing its pixels and getting them back for different reasons. The
// order counts: each stage relies on the pixels having gone in the draw before it.
TEST_F(DrawModeTest, PicturesFromFilesLetTheirPixelsGoAndDecodeAgainWhenNeeded) {
    Sprite* normal = Sprite::create("green.png");
    normal->setPosition(100, 320);
    scene->addChild(normal);
    redraw();
    Texture2D* t = normal->getTexture();
    EXPECT_FALSE(t->hasPixels()) << "held by the renderer once drawn";
    // Still known without the pixels, so choosing whether to blend does not need another decode.
    EXPECT_TRUE(t->isOpaque());
    expectAt("drawn", 100, 320, kGreen);

    // A grey copy, a hit test and a renderer that lost its handles all get the pixels back.
    Sprite* grey = Sprite::create("green.png");
    grey->setGreyMode(true);
    grey->setPosition(200, 320);
    scene->addChild(grey);
    redraw();
    // The green weight in whole numbers: 601 / 1024 is about 0.587 and 512 rounds. (153255 + 512)
    // >> 10 = 150.
    const std::uint8_t g = static_cast<std::uint8_t>((255 * 601 + 512) >> 10);
    expectAt("grey copy made after the pixels went", 200, 320, Rgba{g, g, g, 255});
    // The middle of the 60 by 60 picture. The hit test needs the real alpha value, so it has to
    // bring the pixels back.
    EXPECT_EQ(normal->alphaAtPoint(Vec2(30, 30)), 255);
    // After this the next draw has to hand the pixels over again, both for the picture and for its
    // grey copy.
    TextureCache::getInstance()->releaseBackendHandles();
    redraw();
    expectAt("drawn again after the handles went", 100, 320, kGreen);
    expectAt("grey drawn again after the handles went", 200, 320, Rgba{g, g, g, 255});
    // Pixels decoded again for the hit test and the redraw are let go as well, not just those of
    // the first draw.
    EXPECT_FALSE(t->hasPixels());

    // Generated pictures keep theirs.
    LabelTTF* label = LabelTTF::create("A", "", 20);
    label->setPosition(300, 320);
    scene->addChild(label);
    redraw();
    // A label's picture is painted, not read from a file, so there would be nothing to decode it
    // from again.
    EXPECT_TRUE(label->getTexture()->hasPixels());

    // The file's bytes are kept: its removal changes nothing.
    ASSERT_EQ(std::remove((dir() + "green.png").c_str()), 0);
    // Dropping the handles after deleting the file forces a new decode, which can no longer read
    // from disk.
    TextureCache::getInstance()->releaseBackendHandles();
    redraw();
    expectAt("drawn again from the kept bytes", 100, 320, kGreen);
}

}  // namespace
