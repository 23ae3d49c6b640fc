/*
 * Generates the artwork for a crowded battle picture and builds the node tree that shows it.
 * writeBattleAssets draws the images in code and writes them with a sprite sheet and an armature
 * description; the BattleScene constructor then loads them by bare file name, so the files must
 * exist and their folder must be searchable first. File, frame, bone and movement names tie the
 * two halves together and have to be changed in both. After construction only scroll alters the
 * tree, shifting the background copies.
 */
#include "BattleScene.h"

#include <cmath>

#include "TestAssets.h"
#include "engine/armature/Armature.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelTTF.h"

using namespace engine;
using rendertest::Rgba;

namespace benchscene {

namespace {

// In scene units per call to scroll; at 2, a background copy 960 wide takes 480 calls to pass.
constexpr float kScrollPerFrame = 2;

// A part with a soft (half-transparent) outline, as cut-out art has.
RawImage part(int w, int h, Rgba fill) {
    // Only the alpha of the outermost pixel ring changes to 128; the colour bytes stay as filled,
    // not multiplied by alpha.
    RawImage img = rendertest::solid(w, h, fill);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                img.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = 128;
    return img;
}

// Pixels outside the circle stay fully transparent, which is what lets the picture serve as a
// round mask too.
RawImage disc(int size, Rgba fill) {
    RawImage img = rendertest::solid(size, size, Rgba{0, 0, 0, 0});
    const float r = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, hence the 0.5. With size 40 the radius is 20, and
            // pixel (20, 0) lies about 19.51 away: inside the circle but beyond 19, so it belongs
            // to the half-transparent rim.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            if (d <= r) {
                std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
                p[0] = fill.r;
                p[1] = fill.g;
                p[2] = fill.b;
                p[3] = static_cast<std::uint8_t>(d > r - 1 ? 128 : 255);
            }
        }
    return img;
}

// An opaque landscape with bands, so scrolling moves real pixels.
RawImage landscape(int w, int h) {
    RawImage img = rendertest::solid(w, h, Rgba{0, 0, 0, 255});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Red steps every 16 columns and repeats after 128, blue steps along diagonals 32
            // wide, and green rises down the rows. The peaks are 110 for red, 120 for blue and
            // below 180 for green, so the byte casts lose nothing.
            p[0] = static_cast<std::uint8_t>(40 + (x / 16 % 8) * 10);
            p[1] = static_cast<std::uint8_t>(80 + y * 100 / h);
            p[2] = static_cast<std::uint8_t>(60 + ((x + y) / 32 % 4) * 20);
        }
    return img;
}

// The other bones all hang from "body", so its 3-unit bob carries the whole figure while the arms
// swing. Each track ends on the values it began with, so the 60-frame loop, one second at 60 fps,
// closes without a jump. The display names must match the frames in fighter.plist, and the
// constructor looks up "armR", "head" and "daiji" by name.
const char* kFighterJson = R"({
  "armature": "fighter", "fps": 60,
  "bones": [
    {"name": "body", "parent": "", "x": 0, "y": 40, "rotation": 0, "scaleX": 1, "scaleY": 1, "z": 1, "display": "f_body.png"},
    {"name": "head", "parent": "body", "x": 0, "y": 45, "rotation": 0, "scaleX": 1, "scaleY": 1, "z": 3, "display": "f_head.png"},
    {"name": "armL", "parent": "body", "x": -26, "y": 10, "rotation": 0, "scaleX": 1, "scaleY": 1, "z": 0, "display": "f_limb.png"},
    {"name": "armR", "parent": "body", "x": 26, "y": 10, "rotation": 0, "scaleX": 1, "scaleY": 1, "z": 4, "display": "f_limb.png"},
    {"name": "legL", "parent": "body", "x": -10, "y": -45, "rotation": 0, "scaleX": 1, "scaleY": 1, "z": 0, "display": "f_limb.png"},
    {"name": "legR", "parent": "body", "x": 10, "y": -45, "rotation": 0, "scaleX": 1, "scaleY": 1, "z": 0, "display": "f_limb.png"}
  ],
  "movements": [
    {"name": "daiji", "duration": 60, "loop": true, "tracks": {
      "armL": [{"frame": 0, "x": 0, "y": 0, "rotation": -20, "scaleX": 1, "scaleY": 1},
               {"frame": 30, "x": 0, "y": 0, "rotation": 20, "scaleX": 1, "scaleY": 1},
               {"frame": 60, "x": 0, "y": 0, "rotation": -20, "scaleX": 1, "scaleY": 1}],
      "armR": [{"frame": 0, "x": 0, "y": 0, "rotation": 15, "scaleX": 1, "scaleY": 1},
               {"frame": 30, "x": 0, "y": 0, "rotation": -25, "scaleX": 1, "scaleY": 1},
               {"frame": 60, "x": 0, "y": 0, "rotation": 15, "scaleX": 1, "scaleY": 1}],
      "body": [{"frame": 0, "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
               {"frame": 30, "x": 0, "y": 3, "rotation": 0, "scaleX": 1, "scaleY": 1},
               {"frame": 60, "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1}]}}
  ]
})";

}  // namespace

// Using &= rather than && means a failed write does not stop the later ones; the result is true
// only if every file was written.
bool writeBattleAssets(const std::string& dir) {
    using namespace rendertest;
    bool ok = true;
    ok &= writePng(dir + "battle_bg.png", landscape(960, 640));
    ok &= writePng(dir + "hp.png", solid(80, 8, Rgba{220, 30, 30, 255}));
    ok &= writePng(dir + "portrait.png", landscape(96, 96));
    ok &= writePng(dir + "round.png", disc(96, Rgba{255, 255, 255, 255}));
    ok &= writePng(dir + "panel.png", framed(30, 30, 10, Rgba{240, 220, 160, 255}, Rgba{60, 40, 30, 230}));

    // The fighters' sheet, stored as the packer stores sheets (premultiplied PVR in CCZ).
    RawImage tex = solid(256, 128, Rgba{0, 0, 0, 0});
    // The parts sit in one row with 2 empty pixels between them: the body ends at 50 and the head
    // starts at 52, the head ends at 92 and the limb starts at 94. The positions and sizes are
    // repeated in the plist below and must be changed together.
    blit(tex, part(50, 90, Rgba{180, 120, 60, 255}), 0, 0);
    blit(tex, disc(40, Rgba{250, 210, 170, 255}), 52, 0);
    blit(tex, part(16, 50, Rgba{150, 100, 50, 255}), 94, 0);
    blit(tex, part(12, 70, Rgba{200, 200, 220, 255}), 112, 0);
    blit(tex, part(44, 24, Rgba{120, 120, 140, 255}), 126, 0);
    ok &= writeFile(dir + "fighter.pvr.ccz", wrapCcz(encodePvr(tex, false)));
    ok &= writeFile(dir + "fighter.plist", sheetPlist({{"f_body.png", 0, 0, 50, 90, false},
                                                       {"f_head.png", 52, 0, 40, 40, false},
                                                       {"f_limb.png", 94, 0, 16, 50, false},
                                                       {"f_sword.png", 112, 0, 12, 70, false},
                                                       {"f_helmet.png", 126, 0, 44, 24, false}},
                                                      "fighter.pvr.ccz", 256, 128));
    ok &= writeFile(dir + "fighter.json", std::string(kFighterJson));
    return ok;
}

// The armature data is registered first because Armature::create looks the fighter up by name.
BattleScene::BattleScene() {
    ArmatureDataManager::getInstance()->addArmatureFileInfo("fighter.pvr.ccz", "fighter.plist",
                                                            "fighter.json");
    m_scene = Scene::create();
    // Keeps the scene alive beyond the autorelease pool until the destructor; the child nodes
    // belong to the scene.
    m_scene->retain();

    // Two copies of the background side by side, scrolled and wrapped.
    for (int i = 0; i < 2; ++i) {
        Sprite* bg = Sprite::create("battle_bg.png");
        // With the anchor at the lower left corner, the x position is the picture's left edge,
        // which the wrap test in scroll depends on.
        bg->setAnchorPoint(Vec2(0, 0));
        bg->setPosition(960.f * i, 0);
        m_scene->addChild(bg, -10);
        m_background.push_back(bg);
    }

    const Color3B nameColours[5] = {
        {255, 255, 255}, {255, 220, 0}, {120, 255, 120}, {120, 200, 255}, {255, 140, 0}};
    for (int i = 0; i < 10; ++i) {
        const bool enemy = i >= 5;
        // Five fighters a side, each 80 further right and 40 higher than the last: i = 0 to 4
        // stand at x 80 to 400, i = 5 to 9 at 560 to 880. For i = 7 this gives (720, 230).
        const float x = enemy ? 560.f + (i - 5) * 80 : 80.f + i * 80;
        const float y = 150.f + (i % 5) * 40;
        Armature* a = Armature::create("fighter");
        // Skipping here also leaves out this fighter's health bar and labels.
        if (!a) continue;
        a->setPosition(x, y);
        // A negative x scale mirrors the figure so that the two sides face each other.
        if (enemy) a->setScaleX(-1);
        // Dressed: a sword in the right hand and a helmet over the head.
        if (Bone* arm = a->getBone("armR")) {
            // Adding the sprite only stores it in slot 1; the next call makes that slot the
            // visible one, so both must use the same index.
            arm->addDisplay(Sprite::createWithSpriteFrameName("f_sword.png"), 1);
            arm->changeDisplayByIndex(1);
        }
        if (Bone* head = a->getBone("head")) {
            head->addDisplay(Sprite::createWithSpriteFrameName("f_helmet.png"), 1);
            head->changeDisplayByIndex(1);
        }
        a->getAnimation()->play("daiji");
        m_scene->addChild(a);

        ProgressTimer* hp = ProgressTimer::create(Sprite::create("hp.png"));
        hp->setType(ProgressTimer::Type::BAR);
        // Midpoint and change rate together make the bar fill along x only, from its left end.
        hp->setMidpoint(Vec2(0, 0));
        hp->setBarChangeRate(Vec2(1, 0));
        // Runs from 30 to 93 percent, so every bar is drawn partly filled and no two are alike.
        hp->setPercentage(30.f + i * 7);
        hp->setPosition(x, y + 150);
        m_scene->addChild(hp);

        LabelTTF* name = LabelTTF::create("Fighter " + std::to_string(i + 1), "", 18);
        name->setColor(nameColours[i % 5]);
        name->setPosition(x, y + 165);
        m_scene->addChild(name);

        LabelTTF* damage = LabelTTF::create(std::to_string(1200 + 37 * i), "", 26);
        damage->setColor(enemy ? Color3B(255, 60, 60) : Color3B(255, 230, 0));
        damage->enableStroke(Color3B(0, 0, 0), 2);
        damage->setPosition(x + 20, y + 100);
        m_scene->addChild(damage);
    }

    // Portraits along the bottom: two clipped by rectangles, one by a round mask.
    for (int i = 0; i < 3; ++i) {
        Node* stencil = nullptr;
        if (i < 2) {
            LayerColor* box = LayerColor::create(Color4B(255, 255, 255, 255), 80, 80);
            // The layer is placed by its corner, so half its size of 80 is taken off to centre it
            // on the clip node. The round sprite needs no shift, being anchored at its centre.
            box->setPosition(-40, -40);
            stencil = box;
        } else {
            stencil = Sprite::create("round.png");
        }
        ClippingNode* clip = ClippingNode::create(stencil);
        // Without a threshold the mask's transparent corners would count as well, and the portrait
        // would show through the full square. The half-transparent rim, 128 / 255 or about 0.502,
        // lies just above the limit.
        if (i == 2) clip->setAlphaThreshold(0.5f);
        clip->setPosition(380.f + i * 100, 60);
        // At 96 x 96 the portrait is larger than the 80 x 80 box, so the clip really cuts 8 pixels
        // from each side.
        clip->addChild(Sprite::create("portrait.png"));
        m_scene->addChild(clip);
    }

    // A dialog over the battle: the screen dimmed, a panel, a title and a line of text.
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    // Order 10 puts the layer above the fighters and labels, which use the default order. The
    // panel and its texts are children of this layer and so come up with it.
    m_scene->addChild(dim, 10);
    Scale9Sprite* panel = Scale9Sprite::create("panel.png");
    // The middle cell starts at (10, 10) and is 10 x 10, leaving borders of 10 in the 30 x 30
    // picture; these keep their size when the panel is stretched.
    panel->setCapInsets(Rect(10, 10, 10, 10));
    panel->setPreferredSize(Size(500, 260));
    panel->setPosition(480, 360);
    dim->addChild(panel);
    LabelTTF* title = LabelTTF::create("Victory", "", 32);
    title->setColor(Color3B(255, 220, 0));
    title->enableStroke(Color3B(80, 40, 0), 2);
    title->setPosition(480, 450);
    dim->addChild(title);
    // Width 440 makes the text wrap with 30 to spare on either side of the 500-wide panel; height
    // 0 leaves the height to the text.
    LabelTTF* text =
        LabelTTF::create("Experience +120   Gold +340", "", 22, Size(440, 0), TextHAlignment::CENTER);
    text->setColor(Color3B(230, 230, 230));
    text->setPosition(480, 360);
    dim->addChild(text);
}

// Balances the retain in the constructor. The background pointers are not released here, since the
// scene owns those nodes.
BattleScene::~BattleScene() {
    if (m_scene) m_scene->release();
}

// Moves every copy left and sends one that has fully left the screen behind the other. On the
// 480th call the first copy reaches -960 and jumps by 2 * 960 to 960, just as the second arrives
// at 0, so no gap opens.
void BattleScene::scroll() {
    for (Node* bg : m_background) {
        float x = bg->getPositionX() - kScrollPerFrame;
        if (x <= -960) x += 960 * static_cast<float>(m_background.size());
        bg->setPositionX(x);
    }
}

}  // namespace benchscene
