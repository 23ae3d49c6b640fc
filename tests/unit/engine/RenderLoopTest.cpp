/*
 * Tests drawing and the director's loop without a window. A recording renderer keeps the vertices
 * of each draw call, so order, colour and position can be checked after a step(). The loop test
 * relies on the manual clock to run frames without waiting, and on a poll hook that can end the
 * loop.
 */
#include "EngineFixture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderInterface.h"
#include "engine/scene/Scene.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
struct RecordingRenderer : Renderer {
    void beginFrame(const ViewInfo& v, const Color4F&) override {
        ++frames;
        view = v;
        // draws holds the latest frame only, while frames and indices add up over all frames.
        draws.clear();
    }
    void endFrame() override {}
    void drawTriangles(Texture2D*, const Vertex* v, std::size_t n, const uint16_t*, std::size_t ni,
                       const DrawState&) override {
        // v is the caller's memory, so the vertices are copied instead of keeping the pointer.
        draws.push_back(std::vector<Vertex>(v, v + n));
        indices += ni;
    }
    void pushClipRect(const Rect&) override {}
    void popClipRect() override {}
    void beginStencilMask(bool, float) override {}
    void beginStencilContent() override {}
    void endStencil() override {}
    bool saveScreenshot(const std::string&) override { return false; }

    int frames = 0;
    ViewInfo view;
    std::vector<std::vector<Vertex>> draws;
    std::size_t indices = 0;
};
using RenderLoopTest = EngineTest;
}  // namespace

TEST_F(RenderLoopTest, DrawsInZOrderSkippingHiddenSubtrees) {
    RecordingRenderer r;
    director()->setRenderer(&r);
    director()->setFrameSize(1920, 1080);
    Scene* scene = Scene::create();
    LayerColor* top = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
    LayerColor* bottom = LayerColor::create(Color4B(0, 255, 0, 128), 20, 20);
    LayerColor* hiddenParent = LayerColor::create(Color4B(0, 0, 255, 255), 30, 30);
    // The child is itself visible, so it stays undrawn only if the whole subtree of the hidden
    // parent is skipped.
    hiddenParent->addChild(LayerColor::create(Color4B(1, 1, 1, 255), 5, 5));
    hiddenParent->setVisible(false);
    top->setPosition(100, 50);
    scene->addChild(top, 2);
    scene->addChild(bottom, -1);
    scene->addChild(hiddenParent, 0);
    director()->runWithScene(scene);
    step();
    EXPECT_EQ(r.frames, 1);
    EXPECT_FLOAT_EQ(r.view.scale, 1.6875f);
    ASSERT_EQ(r.draws.size(), 2u);
    // bottom has z -1 and comes first, although top, with z 2, was added before it.
    EXPECT_EQ(r.draws[0][0].color, Color4B(0, 255, 0, 128));
    EXPECT_EQ(r.draws[1][0].color, Color4B(255, 0, 0, 255));
    // Corners in design coordinates after the transform.
    EXPECT_EQ(r.draws[1][0].position, Vec2(100, 50));
    // Vertex 3 is the corner opposite vertex 0: 100 + 10 and 50 + 10.
    EXPECT_EQ(r.draws[1][3].position, Vec2(110, 60));
    // Two rectangles of two triangles each need 2 * 6 indices.
    EXPECT_EQ(r.indices, 12u);

    // This also detaches the local renderer before it goes out of scope.
    director()->setRenderer(nullptr);
    step();
    EXPECT_EQ(r.frames, 1) << "no renderer, no drawing";
}

TEST_F(RenderLoopTest, RunLoopWithTheManualClockStepsWithoutWaiting) {
    director()->setAnimationInterval(1.0 / 30.0);
    int polls = 0;
    director()->setEventPollHook([&] { return ++polls < 100; });
    director()->runWithScene(Scene::create());
    int64_t before = Clock::nowMicroseconds();
    director()->runLoop(10);
    EXPECT_EQ(director()->getFrameCount(), 10u);
    // A frame of 1/30 second is 33333.3 microseconds, and the clock moves by whole ones: 10 *
    // 33333 = 333330.
    EXPECT_EQ(Clock::nowMicroseconds() - before, 10 * 33333);

    // Stopped animation: the loop polls and runs posted work but steps no frames.
    director()->stopAnimation();
    director()->runLoop(5);
    EXPECT_EQ(director()->getFrameCount(), 10u);
    director()->startAnimation();

    // The poll hook ends the loop; so does end().
    polls = 98;
    director()->runLoop();
    EXPECT_EQ(director()->getFrameCount(), 11u);
    // With the hook gone, end() is what makes the next runLoop() return; it has no frame limit.
    director()->setEventPollHook(nullptr);
    director()->end();
    director()->runLoop();
    EXPECT_TRUE(director()->isEnded());
}
