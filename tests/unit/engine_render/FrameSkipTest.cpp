// Frames drawn only when the picture changes, a hidden output that draws nothing, blended fills
// that give SDL's bytes, and the pictures of a scene no longer shown let go.
#include <SDL.h>

#include <functional>
#include <string>

#include "RenderFixture.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelTTF.h"

using namespace engine;
using namespace rendertest;

namespace {

const Rgba kGreen{0, 255, 0, 255};

class FrameSkipTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(writePng(dir() + "green.png", solid(40, 40, kGreen)));
        ASSERT_TRUE(writePng(dir() + "blue.png", solid(40, 40, Rgba{0, 0, 255, 255})));
        scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(90, 20, 20, 255)), -10);
        dim = LayerColor::create(Color4B(0, 0, 0, 100), 300, 200);
        dim->setPosition(500, 300);
        scene->addChild(dim, 5);
        sprite = Sprite::create("green.png");
        sprite->setPosition(100, 100);
        scene->addChild(sprite);
        label = LabelTTF::create("Still", "", 24);
        label->setPosition(300, 500);
        scene->addChild(label);
        director()->runWithScene(scene);
    }
    SdlRenderer* renderer() { return backend->getRenderer(); }
    RawImage read() {
        RawImage img;
        backend->readFrame(img);
        return img;
    }
    Scene* scene = nullptr;
    LayerColor* dim = nullptr;
    Sprite* sprite = nullptr;
    LabelTTF* label = nullptr;
};

TEST_F(FrameSkipTest, AStillSceneIsDrawnOnceAndEveryChangeIsDrawnAsAForcedFrameWouldBe) {
    step(3);
    const std::uint64_t drawn = renderer()->getFramesDrawn();
    const RawImage still = read();
    step(30);
    EXPECT_EQ(renderer()->getFramesDrawn(), drawn) << "nothing moved";
    EXPECT_GE(renderer()->getFramesUnchanged(), 30u);
    EXPECT_EQ(read().rgba, still.rgba);

    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"a moved sprite", [&] { sprite->setPosition(160, 120); }},
        {"a translucent layer's colour", [&] { dim->setOpacity(180); }},
        {"a label's text of the same size", [&] { label->setString("Stile"); }},
        {"a label's colour", [&] { label->setColor(Color3B(255, 200, 0)); }},
        {"a hidden node", [&] { sprite->setVisible(false); }},
        {"a shown node", [&] { sprite->setVisible(true); }},
        {"another picture", [&] { sprite->setTexture(TextureCache::getInstance()->addImage("blue.png")); }},
        {"a new child", [&] { scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 20, 20)); }},
        {"grey mode", [&] { sprite->setGreyMode(true); }},
    };
    for (const Change& c : changes) {
        const std::uint64_t before = renderer()->getFramesDrawn();
        c.apply();
        step();
        EXPECT_EQ(renderer()->getFramesDrawn(), before + 1) << c.what;
        const RawImage changed = read();
        renderer()->invalidate();
        step();
        EXPECT_EQ(renderer()->getFramesDrawn(), before + 2) << c.what;
        EXPECT_EQ(read().rgba, changed.rgba) << c.what << ": the frame drawn is the one a full draw gives";
        step(2);
        EXPECT_EQ(renderer()->getFramesDrawn(), before + 2) << c.what << ": still again";
    }
}

TEST_F(FrameSkipTest, AHiddenOutputDrawsNothingAndShowsTheFrameAgainWhenShown) {
    step(2);
    const std::uint64_t drawn = renderer()->getFramesDrawn(), same = renderer()->getFramesUnchanged();
    renderer()->setOutputShown(false);
    sprite->setPosition(300, 300);
    step(10);
    EXPECT_EQ(renderer()->getFramesDrawn(), drawn);
    EXPECT_EQ(renderer()->getFramesUnchanged(), same) << "not even recorded";
    renderer()->setOutputShown(true);
    step();
    EXPECT_EQ(renderer()->getFramesDrawn(), drawn + 1);
    EXPECT_TRUE(near(pixel(300, 300), kGreen)) << str(pixel(300, 300));
}

TEST_F(FrameSkipTest, BlendedFillsGiveTheBytesOfSdlsOwnFill) {
    // Every alpha over every channel value, on both 32-bit layouts the renderer's outputs use.
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, format);
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, format);
        ASSERT_TRUE(ours && sdl);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdl);
        ASSERT_TRUE(r);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        const Color4B colours[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {13, 200, 77, 0}, {255, 0, 128, 0}};
        for (const Color4B& base : colours) {
            for (int a = 0; a < 256; ++a) {
                // Row y holds value y in every channel (and in alpha), so each row checks one value.
                for (SDL_Surface* s : {ours, sdl}) {
                    for (int y = 0; y < 256; ++y) {
                        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
                        for (int x = 0; x < 256; ++x)
                            row[x] = (x & 1) ? 0u : 0x01010101u * static_cast<Uint32>(y);
                    }
                }
                const SDL_Rect all{0, 0, 256, 256};
                Color4B c = base;
                c.a = static_cast<std::uint8_t>(a);
                ASSERT_TRUE(SdlRenderer::blendFill(ours, all, c));
                SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
                SDL_RenderFillRect(r, &all);
                SDL_RenderFlush(r);
                for (int y = 0; y < 256; ++y) {
                    const auto* a1 =
                        reinterpret_cast<const Uint32*>(static_cast<Uint8*>(ours->pixels) + y * ours->pitch);
                    const auto* a2 =
                        reinterpret_cast<const Uint32*>(static_cast<Uint8*>(sdl->pixels) + y * sdl->pitch);
                    for (int x = 0; x < 2; ++x)
                        ASSERT_EQ(a1[x], a2[x])
                            << "format " << SDL_GetPixelFormatName(format) << " alpha " << a << " under "
                            << (x ? 0 : y) << " colour " << int(c.r) << "," << int(c.g) << "," << int(c.b);
                }
            }
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdl);
    }
}

TEST_F(FrameSkipTest, TheFirstFrameOfANewSceneLetsThePicturesOnlyTheOldOneDrewGo) {
    step();
    Texture2D* green = sprite->getTexture();
    green->retain();
    ASSERT_NE(green->backendSlot().handle, nullptr);
    const std::size_t before = Texture2D::memoryInUse().uploadBytes;
    const std::size_t lines = logsContaining("scene change: textures: ");

    Scene* next = Scene::create();
    next->addChild(LayerColor::create(Color4B(0, 0, 90, 255)), -10);
    director()->replaceScene(next);
    step();
    EXPECT_EQ(green->backendSlot().handle, nullptr) << "not drawn by the new scene";
    EXPECT_LT(Texture2D::memoryInUse().uploadBytes, before);
    EXPECT_EQ(logsContaining("scene change: textures: "), lines + 1);

    // Drawn again later, it is decoded again.
    Sprite* again = Sprite::createWithTexture(green);
    again->setPosition(400, 400);
    next->addChild(again);
    frame = RawImage();
    step();
    EXPECT_TRUE(near(pixel(400, 400), kGreen)) << str(pixel(400, 400));
    green->release();
}

TEST_F(FrameSkipTest, LabelsOfSeveralSizesMeasureAsIfEachSizeHadItsOwnFont) {
    const float small = LabelTTF::create("Measure me", "", 18)->getContentSize().width;
    const float large = LabelTTF::create("Measure me", "", 36)->getContentSize().width;
    EXPECT_GT(large, small * 1.7f);
    EXPECT_EQ(LabelTTF::create("Measure me", "", 18)->getContentSize().width, small);
    EXPECT_EQ(LabelTTF::create("Measure me", "", 36)->getContentSize().width, large);
}

}  // namespace

TEST_F(FrameSkipTest, AnotherViewWithLargeNewPicturesLetsThePicturesItDoesNotDrawGo) {
    // Views of one scene take turns (as the hub's do): a megabyte or more of new pictures in a
    // frame lets go of what that frame does not draw; a small one keeps it.
    ASSERT_TRUE(writePng(dir() + "map.png", solid(700, 500, Rgba{10, 120, 40, 255})));
    ASSERT_TRUE(writePng(dir() + "city.png", solid(700, 500, Rgba{120, 90, 40, 255})));
    Sprite* map = Sprite::create("map.png");
    map->setPosition(480, 320);
    scene->addChild(map, 1);
    step();
    Texture2D* green = sprite->getTexture();
    ASSERT_NE(map->getTexture()->backendSlot().handle, nullptr);
    const std::uint64_t drops = renderer()->getArrivalDrops();

    sprite->setVisible(false);  // a small picture not drawn while a small one comes: both kept
    Sprite* icon = Sprite::create("blue.png");
    icon->setPosition(700, 100);
    scene->addChild(icon, 2);
    step();
    EXPECT_NE(green->backendSlot().handle, nullptr);
    EXPECT_EQ(renderer()->getArrivalDrops(), drops);

    map->setVisible(false);  // the next view
    Sprite* city = Sprite::create("city.png");
    city->setPosition(480, 320);
    scene->addChild(city, 1);
    step();
    EXPECT_EQ(renderer()->getArrivalDrops(), drops + 1);
    EXPECT_EQ(map->getTexture()->backendSlot().handle, nullptr) << "the old view's picture went";
    EXPECT_EQ(green->backendSlot().handle, nullptr) << "so did every other picture not drawn";
    EXPECT_NE(city->getTexture()->backendSlot().handle, nullptr);
    EXPECT_NE(icon->getTexture()->backendSlot().handle, nullptr) << "drawn by that frame, kept";

    // Back to the first view: decoded again, drawn as before.
    city->setVisible(false);
    map->setVisible(true);
    redraw();
    EXPECT_TRUE(near(pixel(480, 320), Rgba{10, 120, 40, 255})) << str(pixel(480, 320));
}
