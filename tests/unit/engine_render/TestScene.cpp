/*
 * Lays out one scene with an example of each drawable and control, and records next to each what
 * colour a given point should have. writeSceneAssets must run first, in a folder on the search
 * path, because the constructor loads those files by name. The constructor only collects the
 * probes; a test draws the scene and compares them with the frame. Handlers and table callbacks
 * write clicks, slider values and touched cells into members that tests read. The object is also
 * the table's data source and delegate, so it has to outlive any use of the scene.
 */
#include "TestScene.h"

#include "engine/armature/Armature.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelAtlas.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ControlSlider.h"

using namespace engine;

namespace rendertest {

namespace {
// Most of these colours both paint the pictures and serve as expected values. The clipped layers
// and the DrawNode shapes spell out their colours by hand, so changing magenta, cyan, yellow or
// white here means changing them there too.
const Rgba kBackground{20, 20, 40, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kYellow{255, 255, 0, 255};
const Rgba kCyan{0, 255, 255, 255};
const Rgba kMagenta{255, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kOrange{255, 128, 0, 255};
const Rgba kPurple{128, 0, 255, 255};
const Rgba kPanel{0, 128, 255, 255};
const Rgba kBar{0, 200, 0, 255};
const Rgba kButtonEdge{255, 140, 0, 255};
const Rgba kButtonFill{200, 80, 0, 255};
const Rgba kTrack{128, 128, 128, 255};

// Gives each digit its own colour: 0 is (0, 255, 128) and 3 is (75, 180, 128). Digits 0 to 9 stay
// within a byte.
Rgba digitColour(int d) {
    return Rgba{static_cast<std::uint8_t>(d * 25), static_cast<std::uint8_t>(255 - d * 25), 128, 255};
}

// Bone 2 hangs on bone 1, 20 higher, turned by 90 degrees and with a higher z, so the arm stands
// upright in front of the body. The scene's constructor starts no movement, and the probes rely on
// this base pose.
const char* kHeroJson = R"({
  "armature": "hero", "fps": 60,
  "bones": [
    {"name": "1", "parent": "", "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1, "z": 0, "display": "body.png"},
    {"name": "2", "parent": "1", "x": 0, "y": 20, "rotation": 90, "scaleX": 1, "scaleY": 1, "z": 1, "display": "arm.png"}
  ],
  "movements": [
    {"name": "daiji", "duration": 40, "loop": true, "tracks": {
      "2": [{"frame": 0, "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
            {"frame": 20, "x": 0, "y": 0, "rotation": -90, "scaleX": 1, "scaleY": 1},
            {"frame": 40, "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1}]}},
    {"name": "kanren", "duration": 10, "loop": false, "tracks": {
      "1": [{"frame": 0, "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
            {"frame": 10, "x": 30, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1}]}}
  ]
})";
}  // namespace

// Uses &= rather than &&, so every file is attempted even after a failure, and one failure makes
// the result false.
bool writeSceneAssets(const std::string& dir) {
    bool ok = true;
    ok &= writePng(dir + "red.png", solid(60, 60, kRed));
    ok &= writePng(dir + "split.png", split(60, 60, kBlue, kYellow));
    ok &= writePng(dir + "panel.png", framed(30, 30, 10, kWhite, kPanel));
    ok &= writePng(dir + "bar.png", solid(200, 20, kBar));
    ok &= writePng(dir + "button.png", framed(40, 20, 6, kButtonEdge, kButtonFill));
    ok &= writePng(dir + "track.png", solid(200, 10, kTrack));
    ok &= writePng(dir + "fill.png", solid(200, 10, kCyan));
    ok &= writePng(dir + "thumb.png", solid(20, 20, kWhite));
    RawImage digits = solid(200, 30, kBackground);
    // Each digit fills a 20 by 30 cell, so 3 starts at x 60. The LabelAtlas in the scene depends
    // on this cell size and on '0' coming first.
    for (int d = 0; d < 10; ++d) blit(digits, solid(20, 30, digitColour(d)), d * 20, 0);
    ok &= writePng(dir + "digits.png", digits);

    // The sheet: one upright frame and one stored turned clockwise, as a CCZ-compressed PVR.
    RawImage tex = solid(128, 128, Rgba{0, 0, 0, 0});
    blit(tex, solid(60, 60, kGreen), 0, 0);
    // The 60 by 40 picture is stored as 40 by 60, covering x 64 to 103, while the plist below
    // still lists it as 60 by 40 and rotated.
    blit(tex, turnClockwise(split(60, 40, kCyan, kMagenta)), 64, 0);
    ok &= writeFile(dir + "sheet.pvr.ccz", wrapCcz(encodePvr(tex, false)));
    ok &= writeFile(dir + "sheet.plist",
                    sheetPlist({{"green.png", 0, 0, 60, 60, false}, {"turned.png", 64, 0, 60, 40, true}},
                               "sheet.pvr.ccz", 128, 128));

    // The armature and its sheet (a PNG texture).
    RawImage hero = solid(128, 64, Rgba{0, 0, 0, 0});
    blit(hero, solid(30, 50, kOrange), 0, 0);
    blit(hero, solid(40, 10, kPurple), 32, 0);
    ok &= writePng(dir + "hero.png", hero);
    ok &= writeFile(dir + "hero.plist",
                    sheetPlist({{"body.png", 0, 0, 30, 50, false}, {"arm.png", 32, 0, 40, 10, false}},
                               "hero.png", 128, 64));
    ok &= writeFile(dir + "hero.json", std::string(kHeroJson));
    return ok;
}

// Neighbouring rows get clearly different colours: row 0 is (40, 200, 60) and row 2 is (80, 170,
// 80). Red wraps around from row 11 on.
Rgba TestScene::cellColour(long idx) {
    return Rgba{static_cast<std::uint8_t>(40 + 20 * idx), static_cast<std::uint8_t>(200 - 15 * idx),
                static_cast<std::uint8_t>(60 + 10 * idx), 255};
}

TestScene::TestScene() {
    // The sheet has to be registered before the sprites below ask for its frames by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    ArmatureDataManager::getInstance()->addArmatureFileInfo("hero.png", "hero.plist", "hero.json");

    m_scene = Scene::create();
    // This reference is held until the destructor, so the scene survives the director letting go
    // of it.
    m_scene->retain();
    // The low z keeps the backdrop behind everything else; probes for empty places expect its
    // colour.
    m_scene->addChild(LayerColor::create(Color4B(kBackground.r, kBackground.g, kBackground.b, 255)), -10);
    auto probe = [this](const char* what, float x, float y, Rgba c) {
        m_probes.push_back({what, Vec2(x, y), c});
    };

    // Row 1: pictures.
    Sprite* red = Sprite::create("red.png");
    red->setPosition(80, 560);
    m_scene->addChild(red);
    probe("file sprite", 80, 560, kRed);
    // The sprite is 60 wide around x 80, so it spans 50 to 110: 56 is just inside and 45 is
    // outside.
    probe("file sprite edge", 56, 560, kRed);
    probe("outside file sprite", 45, 560, kBackground);

    Sprite* green = Sprite::createWithSpriteFrameName("green.png");
    green->setPosition(180, 560);
    m_scene->addChild(green);
    probe("sheet sprite", 180, 560, kGreen);

    Sprite* turned = Sprite::createWithSpriteFrameName("turned.png");
    turned->setPosition(280, 560);
    m_scene->addChild(turned);
    probe("rotated sheet frame, left", 262, 560, kCyan);
    probe("rotated sheet frame, right", 298, 560, kMagenta);
    // Shown upright the frame reaches only y 580. If it were drawn as stored, 60 high, it would
    // reach 590 and cover this point.
    probe("rotated sheet frame is 40 high", 280, 583, kBackground);

    Sprite* grey = Sprite::create("red.png");
    grey->setGreyMode(true);
    grey->setPosition(380, 560);
    m_scene->addChild(grey);
    // Pure red turns into an even grey of about 30 percent of 255.
    probe("grey sprite", 380, 560, Rgba{76, 76, 76, 255});

    Sprite* mirrored = Sprite::create("split.png");
    // Half a turn about the vertical axis swaps the sides, so yellow, on the right in the file,
    // shows on the left.
    mirrored->setRotationY(180);
    mirrored->setPosition(480, 560);
    m_scene->addChild(mirrored);
    probe("mirrored left", 462, 560, kYellow);
    probe("mirrored right", 498, 560, kBlue);

    Node* turner = Node::create();
    turner->setPosition(600, 560);
    turner->setRotation(90);
    // The scale acts along the child's own x axis, before the turn. The 60 by 60 picture becomes
    // 120 wide and, once turned, 120 high, covering x 570 to 630 and y 500 to 620.
    turner->setScaleX(2);
    turner->addChild(Sprite::create("split.png"));
    m_scene->addChild(turner);
    probe("nested: left half turned to the top", 600, 600, kBlue);
    probe("nested: right half turned to the bottom", 600, 520, kYellow);
    probe("nested: 60 wide after turning", 565, 560, kBackground);
    probe("nested: scaled to 120 high", 600, 615, kBlue);

    // The digits are not consecutive, so choosing cells by position in the string instead of by
    // character would give wrong colours. Cells are 20 wide from x 700, which puts their centres
    // at 710, 730, 750 and 770.
    LabelAtlas* atlas = LabelAtlas::create("0369", "digits.png", 20, 30, '0');
    atlas->setPosition(700, 545);
    m_scene->addChild(atlas);
    probe("atlas 0", 710, 560, digitColour(0));
    probe("atlas 3", 730, 560, digitColour(3));
    probe("atlas 6", 750, 560, digitColour(6));
    probe("atlas 9", 770, 560, digitColour(9));

    // Row 2: panel and labels.
    Scale9Sprite* panel = Scale9Sprite::create("panel.png");
    // Leaves a 10-wide border of the 30 by 30 picture unstretched. The panel starts at x 50, so 55
    // is border and 65 is centre; plain stretching would widen the border to about 67 and turn the
    // second point white.
    panel->setCapInsets(Rect(10, 10, 10, 10));
    panel->setPreferredSize(Size(200, 120));
    panel->setPosition(150, 380);
    m_scene->addChild(panel);
    probe("panel centre", 150, 380, kPanel);
    probe("panel left border keeps 10", 55, 380, kWhite);
    probe("panel inside left border", 65, 380, kPanel);
    probe("panel top border", 150, 435, kWhite);
    probe("panel corner", 53, 437, kWhite);
    probe("outside panel", 45, 380, kBackground);

    // The width is fixed at 220 and the height is left at 0, so the height follows from the number
    // of wrapped lines.
    wrapped = LabelTTF::create("The quick brown fox jumps over the lazy dog", "", 24, Size(220, 0),
                               TextHAlignment::LEFT);
    // Anchored by its top left corner, the text grows downwards from y 440 however many lines it
    // takes.
    wrapped->setAnchorPoint(Vec2(0, 1));
    wrapped->setPosition(300, 440);
    m_scene->addChild(wrapped);

    centred = LabelTTF::create("Mid", "", 30, Size(300, 60), TextHAlignment::CENTER, TextVAlignment::CENTER);
    centred->setColor(Color3B(255, 255, 0));
    centred->setPosition(700, 380);
    m_scene->addChild(centred);

    // Row 3: bars, clipping, controls.
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("bar.png"));
    bar->setType(ProgressTimer::Type::BAR);
    // The fill grows from the left and along x only. At 50 percent the bar, which spans 50 to 250,
    // is filled up to x 150.
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(150, 230);
    m_scene->addChild(bar);
    probe("bar filled part", 75, 230, kBar);
    probe("bar up to half", 145, 230, kBar);
    probe("bar empty part", 225, 230, kBackground);

    ProgressTimer* radial = ProgressTimer::create(Sprite::create("red.png"));
    radial->setType(ProgressTimer::Type::RADIAL);
    // A quarter sweeps clockwise from the top, so only the top right part of the picture is
    // visible.
    radial->setPercentage(25);
    radial->setPosition(300, 230);
    m_scene->addChild(radial);
    probe("radial quarter: top right", 315, 245, kRed);
    probe("radial quarter: top left empty", 285, 245, kBackground);
    probe("radial quarter: bottom right empty", 315, 215, kBackground);

    LayerColor* clipStencil = LayerColor::create(Color4B(255, 255, 255, 255), 60, 60);
    // Around the clip node the stencil covers x 420 to 480, while the content reaches from 390 to
    // 510. The point at x 400 therefore lies on content that must be cut away.
    clipStencil->setPosition(-30, -30);
    ClippingNode* clip = ClippingNode::create(clipStencil);
    clip->setPosition(450, 230);
    LayerColor* clipped = LayerColor::create(Color4B(255, 0, 255, 255), 120, 120);
    clipped->setPosition(-60, -60);
    clip->addChild(clipped);
    m_scene->addChild(clip);
    probe("clipped inside stencil", 450, 230, kMagenta);
    probe("clipped inside stencil edge", 425, 255, kMagenta);
    probe("clipped outside stencil", 400, 230, kBackground);

    LayerColor* holeStencil = LayerColor::create(Color4B(255, 255, 255, 255), 30, 30);
    holeStencil->setPosition(-15, -15);
    ClippingNode* holed = ClippingNode::create(holeStencil);
    // Now the stencil marks what is left out. The content spans x 520 to 600 and the hole 545 to
    // 575, so 530 must still be drawn.
    holed->setInverted(true);
    holed->setPosition(560, 100);
    LayerColor* holedContent = LayerColor::create(Color4B(0, 255, 255, 255), 80, 80);
    holedContent->setPosition(-40, -40);
    holed->addChild(holedContent);
    m_scene->addChild(holed);
    probe("inverted clip: the hole", 560, 100, kBackground);
    probe("inverted clip: around the hole", 530, 100, kCyan);

    Scale9Sprite* buttonBg = Scale9Sprite::create("button.png");
    // Keeps the picture's 6-wide edge unstretched. The button spans x 590 to 710, so the probe at
    // 594 hits the edge, and the one at (600, 213) hits the face clear of the text.
    buttonBg->setCapInsets(Rect(6, 6, 28, 8));
    LabelTTF* ok = LabelTTF::create("OK", "", 24);
    button = ControlButton::create(ok, buttonBg);
    button->setAdjustBackgroundImage(false);
    button->setPreferredSize(Size(120, 50));
    button->setZoomOnTouchDown(false);
    button->setPosition(650, 230);
    button->addHandler(Control::TOUCH_UP_INSIDE, [this](Control*, Control::EventType) { ++buttonClicks; });
    m_scene->addChild(button);
    m_buttonCentre = Vec2(650, 230);
    probe("button border", 594, 230, kButtonEdge);
    probe("button face", 600, 213, kButtonFill);

    slider = ControlSlider::create("track.png", "fill.png", "thumb.png");
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->setValue(50);
    slider->setPosition(830, 230);
    // Added after the first setValue, so the starting value of 50 is not recorded.
    slider->addHandler(Control::VALUE_CHANGED, [this](Control* c, Control::EventType) {
        sliderValues.push_back(slider->getValue());
    });
    m_scene->addChild(slider);
    probe("slider filled", 760, 230, kCyan);
    probe("slider track", 900, 230, kTrack);
    // The track is 10 high and ends at y 235, so at 237 only the taller thumb can be seen.
    probe("slider thumb", 830, 237, kWhite);

    // Row 4: list, armature, primitives.
    table = TableView::create(this, Size(200, 150));
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    table->setDelegate(this);
    table->setPosition(50, 10);
    // Comes after direction, fill order and delegate are set, so the cells are laid out with them.
    table->reloadData();
    m_scene->addChild(table);
    // Three rows of 50 fill the view from y 160 down to 10, with centres at 135, 85 and 35.
    probe("table first cell on top", 150, 135, cellColour(0));
    probe("table second cell", 150, 85, cellColour(1));
    probe("table third cell", 150, 35, cellColour(2));
    probe("table clips below", 150, 5, kBackground);

    armature = Armature::create("hero");
    // If loading fails the probes below are still recorded, so the test reports wrong colours
    // instead of crashing here.
    if (armature) {
        armature->setPosition(400, 60);
        m_scene->addChild(armature);
    }
    probe("armature arm above body", 400, 95, kPurple);
    probe("armature body", 390, 45, kOrange);
    // The body covers y 35 to 85 and the upright arm 60 to 100. Both lie under this point, which
    // makes it a check of their drawing order.
    probe("armature arm drawn over body", 400, 70, kPurple);

    DrawNode* draw = DrawNode::create();
    draw->drawSegment(Vec2(700, 30), Vec2(900, 30), 3, Color4F(1, 1, 0, 1));
    // Set before the circle is drawn, so the outline is wide enough to be hit at x 840, the
    // circle's rightmost point.
    draw->setLineWidth(4);
    draw->drawCircle(Vec2(800, 100), 40, 0, 100, false, Color4F(1, 1, 1, 1));
    m_scene->addChild(draw);
    probe("segment", 800, 30, kYellow);
    probe("circle outline", 840, 100, kWhite);
    probe("circle inside", 800, 100, kBackground);
}

TestScene::~TestScene() {
    if (m_scene) m_scene->release();
}

// The track is 200 wide around x 830, so it starts at 730; a fraction of 0.25 gives x 780.
Vec2 TestScene::sliderPoint(float fraction) const { return Vec2(730 + 200 * fraction, 230); }

// Counts rows from the top of the view, 50 apart. It names the same cell index only while the
// table is not scrolled.
Vec2 TestScene::tableCellPoint(int visibleRow) const { return Vec2(150, 135 - 50 * visibleRow); }

// Reuses a spare cell when the table has one and otherwise builds one, noting its index in
// cellsMade. The colour is set on both paths, because a reused cell still carries the colour of
// its former row.
TableViewCell* TestScene::tableCellAtIndex(TableView* t, unsigned int idx) {
    TableViewCell* cell = t->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
        LayerColor* face = LayerColor::create(Color4B(0, 0, 0, 255), 200, 50);
        // The tag is how the cast below finds the face again in a reused cell.
        face->setTag(1);
        cell->addChild(face);
        cellsMade.push_back(static_cast<int>(idx));
    }
    const Rgba c = cellColour(static_cast<long>(idx));
    static_cast<LayerColor*>(cell->getChildByTag(1))->setColor(Color3B(c.r, c.g, c.b));
    return cell;
}

void TestScene::tableCellTouched(TableView*, TableViewCell* cell) { touchedCells.push_back(cell->getIdx()); }

}  // namespace rendertest
