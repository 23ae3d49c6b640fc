/*
 * Checks labels, progress bars, the chat bubble and the clipping layer mainly by comparing sizes,
 * positions and anchors with worked-out values. Label widths depend on the font, so the tests
 * measure the parts and compare the total with their sum. The bitmap-font test writes its own
 * small font file and places the page picture in the texture cache. Timed behaviour is driven by
 * step(), where 60 steps make one second.
 */
#include <unistd.h>

#include <fstream>

#include "UiFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/BitmapFontLabel.h"
#include "uicontroll/GUIClippingLayer.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUIProgressBar.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiTest;

TEST_F(UiTest, LabelFontKinds) {
    // Sets the shared defaults that the cases below fall back on, size 17 and colour (1, 2, 3). No
    // font name is set as default.
    CTools::setFontInfo(17, Color3B(1, 2, 3), "");
    struct Case {
        const char* font;
        float size;
        float expectedSize;
    };
    // A bitmap-font or atlas name gives the default text label; no name gives the default font at
    // the size asked for, or at the default size when none is asked for.
    const Case cases[] = {{"", 30, 30},
                          {"", GUILabelFont::kDefaultSize, 17},
                          {"font/num.fnt", 30, 17},
                          {"font/atlas.plist", 30, 17},
                          {"DejaVu Sans", 30, 30}};
    for (const Case& c : cases) {
        GUILabelFont* l = GUILabelFont::create("abc", c.font, c.size);
        EXPECT_EQ(l->getType(), GUILabelFont::kTextLabel) << c.font;
        ASSERT_NE(l->getTextLabel(), nullptr);
        EXPECT_EQ(l->getTextLabel()->getFontSize(), c.expectedSize) << c.font;
        EXPECT_EQ(l->getTextLabel()->getColor(), Color3B(1, 2, 3));
        EXPECT_EQ(l->getContentSize(), l->getTextLabel()->getContentSize());
        EXPECT_GT(l->getContentSize().width, 0);
    }
    GUILabelFont* l = GUILabelFont::create("abc");
    l->setAnchorPoint(Vec2(0, 0.5f));
    // The wrapper keeps its own anchor at (0, 0) and hands the requested one to the inner label,
    // so code that reads the anchor back has to ask getLabelNode().
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(l->getLabelNode()->getAnchorPoint(), Vec2(0, 0.5f));
    const float before = l->getContentSize().width;
    l->updateData("abcabc");
    EXPECT_GT(l->getContentSize().width, before);
    // The cast selects the const char* form. A null pointer leaves the old text in place instead
    // of clearing it.
    l->updateData(static_cast<const char*>(nullptr));
    EXPECT_EQ(l->getString(), "abcabc");
}

TEST_F(UiTest, BitmapFontLabelFromAFontFile) {
    // A two-glyph font: "A" 10 wide and "B" 14 wide on one 32 x 16 page.
    char tmpl[] = "/tmp/ui_fnt_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = std::string(tmpl) + "/";
    {
        // The inner block closes the stream at its end, so the text is on disk before the label
        // reads it.
        std::ofstream fnt(folder + "digits.fnt");
        fnt << "info face=\"Test\" size=16\n"
               "common lineHeight=16 base=13 scaleW=32 scaleH=16 pages=1\n"
               "page id=0 file=\"digits.png\"\n"
               "chars count=2\n"
               "char id=65 x=0 y=0 width=10 height=16 xoffset=0 yoffset=0 xadvance=11 page=0\n"
               "char id=66 x=10 y=0 width=14 height=16 xoffset=0 yoffset=0 xadvance=15 page=0\n"
               "kerning first=65 second=66 amount=-1\n";
    }
    {
        // The page picture comes from the texture cache under its path.
        RawImage page;
        page.width = 32;
        page.height = 16;
        // Four bytes per pixel, all 255, make an opaque white page.
        page.rgba.assign(32 * 16 * 4, 255);
        // The key must be the font's folder plus the file name in its page line, because no
        // picture of that name exists on disk.
        TextureCache::getInstance()->addTexture(folder + "digits.png",
                                                Texture2D::createWithImage(std::move(page)));
    }
    GUILabelFont* l = GUILabelFont::createWithFnt("AB", folder + "digits.fnt");
    EXPECT_EQ(l->getType(), GUILabelFont::kBitmapLabel);
    auto* label = dynamic_cast<BitmapFontLabel*>(l->getLabelNode());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->hasFont());
    // The width adds up the advances and not the glyph widths: 11 for A, -1 kerning for the pair,
    // 15 for B, 25 in all. With a line break the width is that of one line, 11, and the height is
    // two lines of 16.
    EXPECT_EQ(l->getContentSize(), Size(11 - 1 + 15, 16));
    l->updateData("A\nA");
    EXPECT_EQ(l->getContentSize(), Size(11, 32));

    uictl::BitmapFont broken;
    // A lone char line is not enough to make a font. A missing file still yields a label, but one
    // of zero size.
    EXPECT_FALSE(broken.parse("char id=65 x=0\n", ""));
    GUILabelFont* missing = GUILabelFont::createWithFnt("AB", folder + "none.fnt");
    EXPECT_EQ(missing->getContentSize(), Size());
    // rmdir() removes only an empty directory, so the font file has to go first.
    std::remove((folder + "digits.fnt").c_str());
    rmdir(tmpl);
}

TEST_F(UiTest, KeyValueAndColourfulLabels) {
    GUIKeyValueLabel* kv = GUIKeyValueLabel::create("HP:", "100");
    const float k = kv->getKeyLabel()->getContentSize().width;
    const float v = kv->getValueLabel()->getContentSize().width;
    EXPECT_EQ(kv->getContentSize().width, k + v + 2);
    EXPECT_EQ(kv->getValueLabel()->getPosition(), Vec2(k + 2, 0));
    // The number gives the same text, "100", so the width v measured above still holds.
    kv->updateData(100);
    EXPECT_EQ(kv->getContentSize().width, k + v);  // the gap is not counted any more
    kv->setContentMargin(10);
    EXPECT_EQ(kv->getValueLabel()->getPositionX(), k + 10);

    CColorfulLable* c = CColorfulLable::create("Atk", "50", "+5");
    EXPECT_EQ(c->getKeyLabel()->getTextLabel()->getColor(), Color3B(255, 255, 0));
    EXPECT_EQ(c->getAppendLabel()->getTextLabel()->getColor(), Color3B(0, 255, 0));
    c->setValue(12345);
    // Measured after setValue(), because the longer number moves the appended part to the right.
    const float kw = c->getKeyLabel()->getContentSize().width,
                vw = c->getValueLabel()->getContentSize().width;
    EXPECT_EQ(c->getValueLabel()->getPositionX(), kw + 3);
    EXPECT_EQ(c->getAppendLabel()->getPositionX(), 3 + kw + vw + 3);
    // Only the gap between value and appended text changes from 3 to 8; the gap after the key
    // stays at 3.
    c->setAppendValueDistance(8);
    EXPECT_EQ(c->getAppendLabel()->getPositionX(), 3 + kw + vw + 8);
}

TEST_F(UiTest, ProgressBarDirectionsAndAnimations) {
    addPicture("bar.png", 200, 20, Color4B(255, 0, 0, 255));
    addPicture("barbg.png", 210, 26, Color4B(40, 40, 40, 255));
    GUIProgressBar* bar = GUIProgressBar::create("bar.png", "barbg.png");
    bar->setPosition(480, 320);
    scene->addChild(bar);
    ProgressTimer* t = bar->getTimer();
    // The rate picks the axis along which the bar fills and the midpoint the edge it starts from:
    // 1 is the right, 2 the top and 3 the bottom. 4, 5 and 6 give the same left-hand setting.
    const struct {
        int dir;
        Vec2 mid, rate;
    } dirs[] = {{1, {1, 0}, {1, 0}},    {2, {0, 1}, {0, 1}},    {3, {0, 0}, {0, 1}}, {4, {0, 0.5f}, {1, 0}},
                {5, {0, 0.5f}, {1, 0}}, {6, {0, 0.5f}, {1, 0}}, {0, {0, 0}, {1, 0}}};
    for (const auto& d : dirs) {
        bar->setDir(d.dir);
        EXPECT_EQ(t->getMidpoint(), d.mid) << d.dir;
        EXPECT_EQ(t->getBarChangeRate(), d.rate) << d.dir;
    }
    bar->setPercentage(99.99f);
    // isfull() does not round up: 99.99 is not full, 100 is.
    EXPECT_FALSE(bar->isfull());
    bar->increase(0.01f);
    bar->setPercentage(100);
    EXPECT_TRUE(bar->isfull());

    Recorder done;
    bar->setPercentage(50);
    // A start of -1 means the current value, so the fill runs from 50 to 80 in 0.5 s, one percent
    // a step. After 15 steps it is at 65, and the tolerance of 1.5 allows for a step either way.
    bar->animFromTo(0.5f, -1, 80, done.callback());
    step(15);  // 0.25 s: half way from the current value
    EXPECT_NEAR(bar->getPercentage(), 65, 1.5);
    bar->setIsPauseAni(true);
    // Without the pause these 30 steps would carry the fill to 80.
    step(30);
    EXPECT_NEAR(bar->getPercentage(), 65, 1.5);
    bar->setIsPauseAni(false);
    step(20);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 80);
    // The callback is given one more step after the value has reached its end before it is
    // checked.
    step();
    EXPECT_EQ(done.last(), bar);
    bar->animBy(10);
    bar->setPercentage(20);  // stops the running fill
    step(30);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 20);

    bar->enableLabel(true);
    bar->setLabelOffset(Vec2(4, 2));
    bar->updateLabel("20/100", GUIProgressBar::kLabelLeft);
    ASSERT_NE(bar->getLabel(), nullptr);
    // The bar is 200 x 20 and centred on the node, so its left edge is at x -100. The offset (4,
    // 2) is added to (-100, 10).
    EXPECT_EQ(bar->getLabel()->getPosition(), Vec2(-100 + 4, 10 + 2));
    EXPECT_EQ(bar->getLabel()->getLabelNode()->getAnchorPoint(), Vec2(0, 0.5f));
    bar->enableLabel(false);
    EXPECT_EQ(bar->getLabel(), nullptr);

    const Rect box = bar->boundingBox();
    // The box follows the larger background, 210 x 26, and not the 200 x 20 bar.
    EXPECT_EQ(box.size, Size(210, 26));
    EXPECT_EQ(box.origin, Vec2(480 - 105, 320 - 13));
}

TEST_F(UiTest, ChatBubblePositions) {
    addPicture("dakuangkuangbeijing.png", 120, 120, Color4B(255, 255, 255, 255));
    CChatMsgBox* chat = CChatMsgBox::create();
    chat->retain();
    scene->addChild(chat);
    EXPECT_EQ(chat->getPosition(), Vec2(480, 320));
    chat->setText("hello", CChatMsgBox::kPointDown, 2);
    // Taken once and used for the later checks too, since the text stays "hello".
    const Size b = chat->getBubble()->getContentSize();
    EXPECT_EQ(b.width, 340);
    // The bubble is turned over by a half turn about an axis, and its position is shifted by its
    // own size to make up for that.
    EXPECT_EQ(chat->getBubble()->getRotationX(), 180);
    EXPECT_EQ(chat->getBubble()->getPosition(), Vec2(0, -b.height));
    chat->setText("hello", CChatMsgBox::kPointDownRight, 0);
    EXPECT_EQ(chat->getBubble()->getRotationY(), 180);
    EXPECT_EQ(chat->getBubble()->getPosition(), Vec2(b.width + 10, -b.height));
    chat->setText("hello", 9, 0);  // unknown kinds change nothing
    EXPECT_EQ(chat->getPosKind(), CChatMsgBox::kPointDownRight);
    // 110 steps are about 1.83 s and 130 about 2.17 s, which puts the 2 s limit between the two
    // checks. The later calls with 0 did not cancel the removal.
    step(110);
    EXPECT_EQ(chat->getParent(), scene);
    step(20);  // the first call asked for removal after 2 s
    EXPECT_EQ(chat->getParent(), nullptr);
    chat->release();
}

TEST_F(UiTest, ClippingLayerHoles) {
    GUIClippingLayer* layer = GUIClippingLayer::createWithColor(Color4B(0, 0, 0, 160));
    EXPECT_EQ(layer->getReferenceCount(), 1u);  // the caller's, not the pool's
    addPicture("hole.png", 50, 50, Color4B(255, 255, 255, 255));
    layer->addClippingNode(Sprite::createWithSpriteFrameName("hole.png"), 100, 100);
    layer->addClippingNode(Sprite::createWithSpriteFrameName("hole.png"), 300, 100);
    EXPECT_EQ(layer->getHoleHolder()->getChildrenCount(), 2u);
    layer->clearAllClippingNode();
    EXPECT_EQ(layer->getHoleHolder()->getChildrenCount(), 0u);
    // Balances the single reference that createWithColor() handed to the caller; the layer was
    // never added to a parent.
    layer->release();
}
