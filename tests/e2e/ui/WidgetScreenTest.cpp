// Every widget on one headless screen (and the dialogs on a second), saved as PNG and checked at
// known pixels. The pictures are generated solid colours, so each widget is told apart by colour.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Tools.h"
#include "engine/backend/sdl/SdlRenderer.h"  // before Backend.h, which holds one in a unique_ptr
#include "engine/backend/Backend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/DragContainer.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIClippingLayer.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/MainCardSel.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIEditBox.h"
#include "uicontroll/UIMenuBar.h"

#ifndef UI_SCREENSHOT_DIR
// Fallback for builds that don't define the directory: pictures then go to the working directory.
#define UI_SCREENSHOT_DIR "."
#endif

using namespace engine;

namespace {

// Plain ints, so that near() can subtract two channels without wrapping below zero.
struct Rgb {
    int r, g, b;
};

const Rgb kBackground{20, 20, 30};

// Registers a picture under a name in the frame cache, so widgets that ask for that name get it
// without a file. The buffer holds four bytes per pixel: 80 x 60 takes 19200.
void addPicture(const std::string& name, int w, int h, Rgb c, int alpha = 255) {
    RawImage image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = static_cast<uint8_t>(c.r);
        image.rgba[i + 1] = static_cast<uint8_t>(c.g);
        image.rgba[i + 2] = static_cast<uint8_t>(c.b);
        image.rgba[i + 3] = static_cast<uint8_t>(alpha);
    }
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(Texture2D::createWithImage(std::move(image))), name);
}

::testing::AssertionResult near(const Rgb& got, const Rgb& want, int tolerance = 6) {
    // Each channel is compared on its own: with the default tolerance of 6 a wanted 220 accepts
    // 214 to 226, and one channel outside its range fails the match.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

// Fills table cells with one coloured bar each: even rows teal, odd rows purple.
struct CellFiller : Ref {
    // The table passes itself as the node and says through m_currentIndex which row it wants. A
    // cell offered in m_currentCell is reused and has to be emptied first, or its old bar would
    // stay under the new one.
    void fill(Node* node) {
        auto* list = static_cast<GUITableView*>(node);
        TableViewCell* cell = list->m_currentCell;
        if (cell == nullptr) cell = list->createCell();
        cell->removeAllChildren();
        Sprite* bar = CTools::createSprite(list->m_currentIndex % 2 == 0 ? "cell_even.png" : "cell_odd.png");
        // The centre of a 200 x 30 cell; the 190 x 26 bar leaves a margin of 5 at the sides and 2
        // above and below.
        bar->setPosition(100, 15);
        bar->setTag(1);
        cell->addChild(bar);
    }
};

// SetUp() opens a headless backend, registers the pictures and starts a scene with a plain
// background. A test adds its widgets and calls shoot(), which draws one frame and keeps its
// pixels in `frame`; at() and inked() read that copy, so they must come after shoot() and don't
// see later changes.
class WidgetScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // With the clock on manual and step() advancing by a fixed 1/60 second, the picture
        // doesn't depend on how fast the machine runs.
        Clock::setManual(true);
        Director::getInstance()->reset();
        setLogCapture([](LogKind, const std::string&) {}, true);
        CTools::setFontInfo(20, Color3B(255, 255, 255), "");
        BackendOptions o;
        o.headless = true;
        backend = Backend::create(o);
        ASSERT_TRUE(backend);
        // Magenta under the fallback name makes a picture that wasn't found stand out in the pixel
        // checks.
        addPicture(CTools::kMissingPicture, 32, 32, {255, 0, 255});
        addPicture("ts.png", 80, 60, {220, 40, 40});
        addPicture("btn.png", 120, 50, {40, 180, 60});
        addPicture("btn_down.png", 120, 50, {20, 100, 30});
        addPicture("btn_title.png", 60, 20, {255, 255, 255});
        addPicture("box.png", 50, 50, {120, 120, 120});
        addPicture("mark.png", 30, 30, {250, 220, 0});
        addPicture("tab.png", 80, 40, {40, 60, 200});
        addPicture("tab_on.png", 80, 40, {120, 160, 255});
        addPicture("bar.png", 200, 20, {230, 30, 30});
        addPicture("barbg.png", 210, 26, {70, 70, 70});
        addPicture("textBackground.png", 60, 30, {230, 230, 230});
        addPicture("fighter.png", 60, 60, {255, 140, 0});
        addPicture("cell_even.png", 190, 26, {0, 150, 150});
        addPicture("cell_odd.png", 190, 26, {150, 0, 150});
        addPicture("clip.png", 200, 120, {0, 200, 220});
        addPicture("hole.png", 50, 50, {255, 255, 255});
        const Rgb cards[4] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}};
        for (int i = 0; i < 4; ++i) addPicture("card" + std::to_string(i) + ".png", 100, 140, cards[i]);
        // The dialogs ask for the button and caption pictures below by name on their own; the test
        // passes in just the panel picture, which also shows up in the speech bubble.
        addPicture("dakuangkuangbeijing.png", 200, 150, {90, 70, 50});
        addPicture("green_normal_min.png", 100, 60, {40, 160, 40});
        addPicture("green_down_min.png", 100, 60, {20, 90, 20});
        addPicture("red_normal_min.png", 100, 60, {200, 40, 40});
        addPicture("red_down_min.png", 100, 60, {110, 20, 20});
        for (const char* name : {"ok_normal.png", "ok_down.png", "cancel_normal.png", "cancel_down.png"})
            addPicture(name, 40, 16, {255, 255, 255});

        scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(kBackground.r, kBackground.g, kBackground.b, 255)), -10);
        Director::getInstance()->runWithScene(scene);
        step();
    }
    void TearDown() override {
        // The scene goes first because its sprites use the cached frames, then the frames, then
        // the textures behind them, and the backend after those. The font defaults and the log
        // capture are global, so they are set back for whatever test runs next.
        Director::getInstance()->reset();
        SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        backend.reset();
        AutoreleasePool::getInstance()->drain();
        CTools::setFontInfo(12, Color3B(0, 0, 0), "");
        setLogCapture(nullptr);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->stepFrame(1.f / 60.f);
    }
    // Draws a frame, saves it and keeps its pixels.
    void shoot(const std::string& name) {
        // Widgets added since the last frame appear once another one is drawn.
        step();
        ASSERT_TRUE(backend->saveScreenshot(std::string(UI_SCREENSHOT_DIR) + "/" + name));
        ASSERT_TRUE(backend->readFrame(frame));
        // The tests' coordinates assume a 960 x 640 frame, so another size stops here instead of
        // giving misleading colours.
        ASSERT_EQ(frame.width, 960);
        ASSERT_EQ(frame.height, 640);
    }
    Rgb at(int x, int y) const {
        // Callers count y from the bottom as the engine does, while the buffer starts with the top
        // row. For (80, 560) the row is 640 - 1 - 560 = 79 and the index (79 * 960 + 80) * 4 =
        // 303680. There is no range check: x must be 0 to 959 and y 0 to 639.
        const std::size_t i = (static_cast<std::size_t>(frame.height - 1 - y) * frame.width + x) * 4;
        return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
    }
    // Pixels in the rectangle that differ clearly from the background.
    int inked(int x0, int y0, int x1, int y1) const {
        // The right and upper bounds are excluded. A pixel counts when at least one channel is
        // more than 30 away from the background, which leaves out the faintest edges of smoothed
        // text.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!near(at(x, y), kBackground, 30)) ++n;
        return n;
    }

    std::unique_ptr<Backend> backend;
    Scene* scene = nullptr;
    RawImage frame;
    // A member and not a local, because the table's callback points to it and the table stays in
    // the scene until TearDown().
    CellFiller filler;
};

}  // namespace

TEST_F(WidgetScreen, EveryWidgetWhereExpected) {
    // Row 1: touchable sprites (plain and grey), a button, a check box, a tab bar.
    TouchableSprite* plain = TouchableSprite::create("ts.png");
    plain->setPosition(80, 560);
    scene->addChild(plain);
    TouchableSprite* grey = TouchableSprite::create("ts.png");
    grey->setPosition(180, 560);
    grey->setEnableGray(true);
    scene->addChild(grey);
    GUIButton* button = GUIButton::create("btn.png", "btn_down.png", "btn_title.png", "btn_title.png");
    button->setPosition(330, 560);
    scene->addChild(button);
    GUICheckBox* check = GUICheckBox::create("box.png", "mark.png");
    // This position is the box's lower left corner: it covers 450 to 500 by 535 to 585, with the
    // 30 x 30 mark centred on (475, 560). That leaves (455, 540) showing the box itself.
    check->setPosition(450, 535);
    check->setChecked(true);
    scene->addChild(check);
    UIMenuBar* tabs = UIMenuBar::create(10, false);
    tabs->addItem("tab.png", "tab_on.png", 0);
    tabs->addItem("tab.png", "tab_on.png", 1);
    // Two tabs of 80 and a gap of 10 make 170, centred on 650: the tabs are centred on 605 and
    // 695, and 650 falls into the gap. Tab 0 is selected without being asked for.
    tabs->setPosition(650, 560);
    scene->addChild(tabs);

    // Row 2: a half-full bar, a label, key/value and three-colour labels, an edit box.
    GUIProgressBar* bar = GUIProgressBar::create("bar.png", "barbg.png");
    bar->setPosition(140, 440);
    // The bar spans 40 to 240, so half of it ends at 140. Its background is 26 high against 20,
    // which leaves a rim of 3 above the bar, where y = 452 is checked.
    bar->setPercentage(50);
    scene->addChild(bar);
    GUILabelFont* label = GUILabelFont::create("Label", "", 24);
    label->setPosition(330, 440);
    scene->addChild(label);
    GUIKeyValueLabel* kv = GUIKeyValueLabel::create("HP:", "100");
    kv->setPosition(400, 440);
    scene->addChild(kv);
    CColorfulLable* colours = CColorfulLable::create("Atk", "50", "+5");
    colours->setPosition(480, 400);
    scene->addChild(colours);
    UIEditBox* edit = UIEditBox::create("abc", 20, 200, 30, 1);
    edit->setEditBg("textBackground.png");
    edit->setColor(Color3B(0, 0, 0));
    edit->setPosition(700, 425);
    scene->addChild(edit);

    // Row 3: a drag container with an empty middle slot, a list, a clipped picture with a hole.
    CDragContainer* drag = CDragContainer::create(300, 100);
    drag->setPosition(20, 250);
    drag->setPointArray({{20, 20}, {110, 20}, {200, 20}});
    for (int i : {0, 2}) {
        Sprite* f = CTools::createSprite("fighter.png");
        // Anchored at its lower left corner, a fighter starts exactly at its slot's point: slot 0
        // covers 20 + 20 = 40 to 100 across and 270 to 330 upwards, centred on (70, 300).
        f->setAnchorPoint(Vec2(0, 0));
        drag->setNode(i, f);
    }
    scene->addChild(drag);
    // Five rows of 30 in a view of 90 show three at a time. The view covers y from 255 to 345, so
    // a fourth, purple row would reach y = 250 if it weren't clipped.
    GUITableView* list = GUITableView::create(
        5, Size(200, 30), Size(200, 90), CallFuncN::create(&filler, ENGINE_CALLFUNC_N(CellFiller::fill)));
    list->setPosition(480, 300);
    scene->addChild(list);
    GUIClippingLayer* clip = GUIClippingLayer::createWithImage("clip.png");
    clip->setPosition(800, 300);
    clip->addClippingNode(CTools::createSprite("hole.png"), 0, 0);
    scene->addChild(clip);
    // Gives up the creator's reference. It has to follow addChild(), after which the scene keeps
    // the layer alive.
    clip->release();

    // Row 4: the carousel.
    MainCardSel* cards = MainCardSel::create();
    cards->setPosition(0, 100);
    for (int i = 0; i < 4; ++i) cards->addPicFromFile("card" + std::to_string(i) + ".png");
    scene->addChild(cards);
    // Comes after all four pictures have been added, since it lays out the cards the carousel has
    // by then. The order wraps round, which puts the last card to the left of the first.
    cards->initShow();

    shoot("ui_widgets.png");

    // Row 1
    EXPECT_TRUE(near(at(80, 560), {220, 40, 40}));
    // Weighted by brightness, (220, 40, 40) gives about 0.299 * 220 + 0.701 * 40 = 93.8. The
    // tighter tolerance of 3 rules out a plain average, which would be 100.
    EXPECT_TRUE(near(at(180, 560), {94, 94, 94}, 3)) << "grey mode";
    EXPECT_TRUE(near(at(130, 560), kBackground));
    EXPECT_TRUE(near(at(330, 560), {255, 255, 255})) << "button title";
    EXPECT_TRUE(near(at(280, 560), {40, 180, 60})) << "button background";
    EXPECT_TRUE(near(at(475, 560), {250, 220, 0})) << "check mark";
    EXPECT_TRUE(near(at(455, 540), {120, 120, 120})) << "check box";
    EXPECT_TRUE(near(at(605, 560), {120, 160, 255})) << "tab 0 selected";
    EXPECT_TRUE(near(at(695, 560), {40, 60, 200})) << "tab 1";
    EXPECT_TRUE(near(at(650, 560), kBackground)) << "tab gap";
    // Row 2
    EXPECT_TRUE(near(at(60, 440), {230, 30, 30})) << "filled half";
    EXPECT_TRUE(near(at(220, 440), {70, 70, 70})) << "empty half";
    EXPECT_TRUE(near(at(140, 453 - 1), {70, 70, 70})) << "background rim above the bar";
    // The exact shape of the letters depends on the font, so text is checked by a minimum number
    // of drawn pixels and not by colour at a point.
    EXPECT_GT(inked(300, 425, 360, 455), 40) << "label text";
    EXPECT_GT(inked(400, 432, 460, 448), 20) << "key/value text";
    EXPECT_GT(inked(480, 392, 540, 408), 10) << "three-colour text";
    EXPECT_TRUE(near(at(850, 440), {230, 230, 230})) << "edit box background";
    // Row 3
    EXPECT_TRUE(near(at(70, 300), {255, 140, 0})) << "slot 0";
    EXPECT_TRUE(near(at(160, 300), kBackground)) << "empty slot 1";
    EXPECT_TRUE(near(at(250, 300), {255, 140, 0})) << "slot 2";
    EXPECT_TRUE(near(at(480, 330), {0, 150, 150})) << "list row 0 at the top";
    EXPECT_TRUE(near(at(480, 300), {150, 0, 150})) << "list row 1";
    EXPECT_TRUE(near(at(480, 270), {0, 150, 150})) << "list row 2";
    EXPECT_TRUE(near(at(480, 250), kBackground)) << "rows below the view are clipped";
    EXPECT_TRUE(near(at(720, 300), {0, 200, 220})) << "clipped picture";
    EXPECT_TRUE(near(at(800, 300), kBackground)) << "hole";
    EXPECT_TRUE(near(at(920, 300), kBackground)) << "outside the picture";
    // Row 4: card 3 left, card 0 middle (full size), card 1 right.
    EXPECT_TRUE(near(at(150, 100), {200, 200, 0}));
    EXPECT_TRUE(near(at(365, 100), {200, 0, 0}));
    // A full-size card is 140 high and reaches from 30 to 170 around y = 100, so it still covers
    // 165; a smaller side card doesn't.
    EXPECT_TRUE(near(at(365, 165), {200, 0, 0})) << "the middle card is full size";
    EXPECT_TRUE(near(at(150, 165), kBackground)) << "side cards are smaller";
    EXPECT_TRUE(near(at(810, 100), {0, 200, 0}));
}

TEST_F(WidgetScreen, DialogsDimTheScreen) {
    Sprite* behind = CTools::createSprite("ts.png");
    // Scaled to 240 x 180, the sprite covers (60, 60), a point left of the panel where just the
    // shade lies over it.
    behind->setScale(3);
    behind->setPosition(100, 100);
    scene->addChild(behind);
    GUIMessageBox* box = GUIMessageBox::createWithTwoButtons("dakuangkuangbeijing.png", 550, 350);
    box->setTitle("Are you sure?");
    box->show();
    CChatMsgBox* chat = CChatMsgBox::create();
    chat->setText("hello there", CChatMsgBox::kPlain, 0);
    chat->setPosition(20, 630);
    // The bubble is expected in its undimmed colour, so it has to be drawn above the box's shade.
    scene->addChild(chat, 500);

    shoot("ui_dialogs.png");

    // The box's black shade at 200 of 255 over the red picture and the background.
    const Rgb dimRed{220 * 55 / 255, 40 * 55 / 255, 40 * 55 / 255};
    EXPECT_TRUE(near(at(60, 60), dimRed, 4));
    EXPECT_TRUE(
        near(at(900, 60), {kBackground.r * 55 / 255, kBackground.g * 55 / 255, kBackground.b * 55 / 255}, 4));
    // Panel 550 x 350 centred: (205, 145) to (755, 495); buttons at (W/4, H/4) and (3W/4, H/4).
    EXPECT_TRUE(near(at(250, 400), {90, 70, 50})) << "panel";
    // A quarter of 550 and of 350 is 137 and 87 in whole pixels. Going 40 left of the centre stays
    // on the 100-wide button but clear of its 40-wide white caption.
    EXPECT_TRUE(near(at(205 + 137 - 40, 145 + 87), {40, 160, 40})) << "cancel button";
    EXPECT_TRUE(near(at(205 + 412 - 40, 145 + 87), {200, 40, 40})) << "OK button";
    EXPECT_TRUE(near(at(205 + 137, 145 + 87), {255, 255, 255})) << "cancel caption";
    EXPECT_GT(inked(330, 360, 630, 330 + 60), 0);
    // The title in the box's cyan default colour.
    int cyan = 0;
    // The wide tolerance lets in the softened edges of the letters, yet a white pixel still fails
    // because its red is 255 where cyan has 0.
    for (int y = 350; y < 330 + 60; ++y)
        for (int x = 330; x < 630; ++x)
            if (near(at(x, y), {0, 255, 255}, 60)) ++cyan;
    EXPECT_GT(cyan, 30) << "title";
    // The speech bubble hangs from its top-left corner.
    EXPECT_TRUE(near(at(30, 600), {90, 70, 50})) << "bubble";
}
