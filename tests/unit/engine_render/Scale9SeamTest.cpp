// Nine-slice pieces must meet edge to edge: at fractional sizes and positions a one-pixel gap shows
// the background through every button and panel.
#include "RenderFixture.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace rendertest;

namespace {

// x and y are the sprite's centre. The name becomes part of the test name, so it may hold only
// letters, digits and underscores.
struct SeamCase {
    const char* name;
    float x, y, w, h;
};

class Scale9SeamTest : public RenderTest, public ::testing::WithParamInterface<SeamCase> {};

// A plain green picture lies on black, so whatever shows through a seam lowers the green channel.
// The limit of 100 also catches partial gaps: a pixel blended half and half has green 80 instead
// of 160.
TEST_P(Scale9SeamTest, PiecesMeetWithoutAGap) {
    const SeamCase& c = GetParam();
    ASSERT_TRUE(writePng(dir() + "solid.png", solid(100, 60, {40, 160, 40, 255})));
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    Scale9Sprite* s = Scale9Sprite::create("solid.png");
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(Size(c.w, c.h));
    s->setPosition(Vec2(c.x, c.y));
    scene->addChild(s);
    director()->runWithScene(scene);
    redraw();
    // Every pixel well inside the sprite is the picture's colour.
    int dark = 0;
    // Two pixels are skipped along each side so that the soft outer edge is not counted. For
    // "odd_height" the sprite spans y 535.5 to 584.5, and rows 537 to 581 are checked.
    for (int y = static_cast<int>(c.y - c.h / 2) + 2; y < static_cast<int>(c.y + c.h / 2) - 2; ++y)
        for (int x = static_cast<int>(c.x - c.w / 2) + 2; x < static_cast<int>(c.x + c.w / 2) - 2; ++x)
            if (pixel(static_cast<float>(x), static_cast<float>(y)).g < 100) ++dark;
    EXPECT_EQ(dark, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Scale9SeamTest,
                         ::testing::Values(SeamCase{"whole", 300, 300, 120, 60},
                                           SeamCase{"odd_height", 330, 560, 120, 49},
                                           SeamCase{"fractional_position", 400.5f, 200.25f, 181, 67},
                                           SeamCase{"fractional_size", 500, 320, 233.3f, 91.7f},
                                           SeamCase{"small", 200, 100, 50, 21}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
