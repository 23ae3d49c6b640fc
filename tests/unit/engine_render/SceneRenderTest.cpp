// The reference scene drawn headless: every element where it belongs, and the controls react to
// touches sent through the real dispatcher.
#include <cstdlib>

#include "RenderFixture.h"
#include "TestScene.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ControlSlider.h"

using namespace engine;
using namespace rendertest;

namespace {

// Draws the whole reference scene once before each test, so a test can sample pixels at once.
// After sending touches or changing a control, it must call redraw() to see the new picture.
class SceneRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The files must exist before TestScene is built, because its constructor loads them by
        // name.
        ASSERT_TRUE(writeSceneAssets(dir()));
        scene = std::make_unique<TestScene>();
        director()->runWithScene(scene->scene());
        redraw();
    }
    void TearDown() override {
        // The table and the control handlers keep a raw pointer to the TestScene, so the director
        // drops the running scene before that object is destroyed.
        director()->reset();
        scene.reset();
        RenderTest::TearDown();
    }
    // Both touch events are injected before the single step, so press and release fall within the
    // same frame.
    void tap(const Vec2& p, int id = 1) {
        director()->injectTouchBegan(id, p);
        director()->injectTouchEnded(id, p);
        step();
    }
    // Bounding box of pixels close to a colour inside a design rectangle.
    Rect inkBox(const Rect& area, Rgba colour, int tolerance = 60) {
        // The limits start inside out, so the first match sets all four. The upper ones take x + 1
        // and y + 1, which makes a single matching pixel a box of 1 by 1.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int y = static_cast<int>(area.getMinY()); y < static_cast<int>(area.getMaxY()); ++y)
            for (int x = static_cast<int>(area.getMinX()); x < static_cast<int>(area.getMaxX()); ++x)
                if (near(pixel(static_cast<float>(x), static_cast<float>(y)), colour, tolerance)) {
                    x0 = std::min(x0, static_cast<float>(x));
                    y0 = std::min(y0, static_cast<float>(y));
                    x1 = std::max(x1, static_cast<float>(x + 1));
                    y1 = std::max(y1, static_cast<float>(y + 1));
                }
        // With no match x1 is still below x0, and the result is an empty Rect; callers check the
        // width before trusting the position.
        return x1 < x0 ? Rect() : Rect(x0, y0, x1 - x0, y1 - y0);
    }
    std::unique_ptr<TestScene> scene;
};

TEST_F(SceneRenderTest, EveryElementIsDrawnWhereExpected) {
    // Setting this variable to a path keeps a copy of the frame for looking at by eye; unset,
    // nothing is saved.
    if (const char* out = std::getenv("RENDER_TEST_OUTPUT")) EXPECT_TRUE(backend->saveScreenshot(out));
    for (const Probe& p : scene->probes()) {
        const Rgba got = pixel(p.at.x, p.at.y);
        EXPECT_TRUE(near(got, p.expect)) << p.what << " at (" << p.at.x << "," << p.at.y << "): got "
                                         << str(got) << " expected " << str(p.expect);
    }
}

TEST_F(SceneRenderTest, ScreenshotIsAPngOfTheWholeFrame) {
    const std::string path = dir() + "shot.png";
    ASSERT_TRUE(backend->saveScreenshot(path));
    std::vector<unsigned char> bytes;
    // With no decode hook installed, the bytes arrive as they are on disk.
    FileUtils::getInstance()->setDecodeHook(nullptr);
    ASSERT_TRUE(FileUtils::getInstance()->getFileData(path, bytes));
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    // Width and height in the PNG header (big-endian at 16 and 20).
    auto be = [&](std::size_t o) {
        // The bytes widen to int before the shift. A width of 960 is stored as 0, 0, 3, 192, and 3
        // * 256 + 192 gives 960.
        return (bytes[o] << 24) | (bytes[o + 1] << 16) | (bytes[o + 2] << 8) | bytes[o + 3];
    };
    EXPECT_EQ(be(16), 960);
    EXPECT_EQ(be(20), 640);
}

TEST_F(SceneRenderTest, WrappedLabelBreaksInsideItsWidthAndStartsAtTheLeft) {
    LabelTTF* l = scene->wrapped;
    EXPECT_GE(l->getLineCount(), 2);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 220);
    EXPECT_GT(l->getContentSize().height, 24.f * l->getLineCount());
    // The search area starts 10 to the left of the label and ends at x 540, 20 past its right edge
    // at 520, so text that overflows is found and fails the check below.
    const Rect ink =
        inkBox(Rect(290, 440 - l->getContentSize().height - 10, 250, l->getContentSize().height + 20),
               Rgba{255, 255, 255, 255}, 80);
    ASSERT_GT(ink.size.width, 0);
    EXPECT_NEAR(ink.getMinX(), 300, 4);      // left aligned
    EXPECT_LE(ink.getMaxX(), 520);           // never past the width
    EXPECT_GE(ink.getMaxY(), 440 - 12);      // first line at the top
    EXPECT_LE(ink.getMinY(), 440 - 24 * 2);  // a second line below it
}

TEST_F(SceneRenderTest, CentredLabelSitsInTheMiddleOfItsBox) {
    // This area is exactly the label's 300 by 60 box around (700, 380), so the middle of the ink
    // can be compared with the middle of the box.
    const Rect ink = inkBox(Rect(550, 350, 300, 60), Rgba{255, 255, 0, 255}, 80);
    ASSERT_GT(ink.size.width, 10);
    EXPECT_NEAR(ink.getMidX(), 700, 3);
    EXPECT_NEAR(ink.getMidY(), 380, 4);
    EXPECT_FLOAT_EQ(scene->centred->getContentSize().width, 300);
    EXPECT_FLOAT_EQ(scene->centred->getContentSize().height, 60);
}

TEST_F(SceneRenderTest, ButtonReportsTouchUpInsideOnlyWhenItAndItsAncestorsAreVisible) {
    tap(scene->buttonCentre());
    EXPECT_EQ(scene->buttonClicks, 1);
    // Released outside: no click.
    director()->injectTouchBegan(1, scene->buttonCentre());
    director()->injectTouchEnded(1, Vec2(10, 10));
    step();
    EXPECT_EQ(scene->buttonClicks, 1);
    // A hidden ancestor silences it.
    Node* holder = Node::create();
    // Leaving the scene drops the scene's reference; this extra one keeps the button alive until
    // the holder has taken it.
    scene->button->retain();
    scene->button->removeFromParentAndCleanup(false);
    holder->addChild(scene->button);
    scene->button->release();
    // The holder stays at the origin, so the button keeps its place on screen and buttonCentre()
    // still hits it.
    scene->scene()->addChild(holder);
    holder->setVisible(false);
    tap(scene->buttonCentre());
    EXPECT_EQ(scene->buttonClicks, 1);
    holder->setVisible(true);
    tap(scene->buttonCentre());
    EXPECT_EQ(scene->buttonClicks, 2);
}

// The button belongs to touch 1 from the first press. Lifting touch 2 over it must neither click
// nor end the highlight; only the end of touch 1 does both.
TEST_F(SceneRenderTest, ButtonFollowsOneTouchAtATime) {
    director()->injectTouchBegan(1, scene->buttonCentre());
    director()->injectTouchBegan(2, scene->buttonCentre());
    director()->injectTouchEnded(2, scene->buttonCentre());
    step();
    EXPECT_EQ(scene->buttonClicks, 0);
    EXPECT_TRUE(scene->button->isHighlighted());
    director()->injectTouchEnded(1, scene->buttonCentre());
    step();
    EXPECT_EQ(scene->buttonClicks, 1);
    EXPECT_FALSE(scene->button->isHighlighted());
}

TEST_F(SceneRenderTest, SliderReportsTouchesAndProgrammaticChanges) {
    scene->sliderValues.clear();
    // A quarter of the way along is x 780 on a track from 730 to 930, which is 25 in a range of 0
    // to 100.
    tap(scene->sliderPoint(0.25f));
    ASSERT_FALSE(scene->sliderValues.empty());
    EXPECT_NEAR(scene->slider->getValue(), 25, 0.5);
    scene->sliderValues.clear();
    scene->slider->setValue(80);
    // Setting the value from code has to notify exactly once, like a touch would.
    ASSERT_EQ(scene->sliderValues.size(), 1u);
    EXPECT_FLOAT_EQ(scene->sliderValues[0], 80);
    scene->slider->setValue(250);  // clamped
    EXPECT_FLOAT_EQ(scene->slider->getValue(), 100);
    redraw();
    // This point showed bare track at value 50; at 100 the fill has to cover it.
    EXPECT_TRUE(near(pixel(900, 230), Rgba{0, 255, 255, 255}));
}

TEST_F(SceneRenderTest, TableCellTapsReachTheDelegateAlsoWithDraggingOff) {
    tap(scene->tableCellPoint(1));
    ASSERT_EQ(scene->touchedCells.size(), 1u);
    EXPECT_EQ(scene->touchedCells[0], 1);
    scene->table->setDragEnabled(false);
    // A long drag neither scrolls nor counts as a tap.
    const Vec2 before = scene->table->getContentOffset();
    // The finger goes from the third row up to the first, 100 units, and is released over a
    // different cell.
    director()->injectTouchBegan(1, scene->tableCellPoint(2));
    director()->injectTouchMoved(1, scene->tableCellPoint(0));
    director()->injectTouchEnded(1, scene->tableCellPoint(0));
    // Thirty steps are half a second, enough for late scrolling to show up in the offset.
    step(30);
    EXPECT_EQ(scene->table->getContentOffset(), before);
    EXPECT_EQ(scene->touchedCells.size(), 1u);
    // A tap without movement must still select, even while dragging is off.
    tap(scene->tableCellPoint(2));
    ASSERT_EQ(scene->touchedCells.size(), 2u);
    EXPECT_EQ(scene->touchedCells[1], 2);
}

}  // namespace
