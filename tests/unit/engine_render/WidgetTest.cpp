// Menus, scroll and table views, text, clipping with alpha, and the SDL2_mixer device.
#include <SDL_mixer.h>

#include <fstream>
#include <iterator>

#include "RenderFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/LabelTTF.h"
#include "engine/text/TextFieldTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/TableView.h"

using namespace engine;
using namespace rendertest;

namespace {

// Each fixture test starts with an empty scene already running, adds the nodes it needs and drives
// them through the director with injected touches and text. Frames are then advanced with step(),
// or redraw() before pixels are read, and the results are checked as node state or as colours on
// the window. Pictures and fonts are written to the test folder before the nodes that load them
// are made. The audio test stands outside the fixture and sets up its own folder and device. Tests
// that change process-wide objects, such as the file utilities, the audio engine or the font
// library, put them back at their end.
class WidgetTest : public RenderTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it provides the director used next. The step
        // afterwards lets the scene start running before a test adds to it.
        RenderTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
        step();
    }
    // Press and lift share the touch id and the point, so they count as one tap. The step runs a
    // frame before the caller looks at the outcome.
    void tap(const Vec2& p) {
        director()->injectTouchBegan(1, p);
        director()->injectTouchEnded(1, p);
        step();
    }
    Scene* scene = nullptr;
};

struct Clicks : Ref {
    // The sender must be a Node, as the cast is unchecked; menu items are. Tags are kept in order
    // of activation, so an unwanted second click shows as well as a wrong one.
    void clicked(Ref* sender) { items.push_back(static_cast<Node*>(sender)->getTag()); }
    std::vector<int> items;
};

TEST_F(WidgetTest, MenuActivatesTheItemUnderTheLiftedFingerAndAligns) {
    ASSERT_TRUE(writePng(dir() + "a.png", solid(40, 20, Rgba{255, 0, 0, 255})));
    ASSERT_TRUE(writePng(dir() + "b.png", solid(40, 20, Rgba{0, 255, 0, 255})));
    // Made with `new`, so the test owns one reference and gives it back at the end, after the last
    // tap that could call the selector.
    Clicks* clicks = new Clicks();
    Menu* menu = Menu::create();
    for (int tag = 0; tag < 3; ++tag) {
        MenuItemImage* item =
            MenuItemImage::create("a.png", "b.png", clicks, ENGINE_MENU_SELECTOR(Clicks::clicked));
        item->setTag(tag);
        menu->addChild(item);
    }
    menu->alignItemsHorizontallyWithPadding(10);
    scene->addChild(menu);
    // 3 x 40 + 2 x 10 = 140 wide, centred on the window centre (480, 320).
    EXPECT_FLOAT_EQ(menu->getChildren()[0]->getPositionX(), -50);
    // The items' centres lie 40 + 10 = 50 apart, at -50, 0 and 50, which puts them at x = 430, 480
    // and 530 on the window.
    EXPECT_FLOAT_EQ(menu->getChildren()[2]->getPositionX(), 50);
    // Held down: the selected look.
    director()->injectTouchBegan(1, Vec2(480, 320));
    redraw();
    // "b.png", the green one, is the selected picture. Only the touched middle item may show it,
    // so the left one is checked to be still red.
    EXPECT_TRUE(near(pixel(480, 320), Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(430, 320), Rgba{255, 0, 0, 255}));
    // Moved onto the right item and lifted: that one is activated.
    director()->injectTouchMoved(1, Vec2(530, 320));
    director()->injectTouchEnded(1, Vec2(530, 320));
    step();
    // The press began on item 1, so a menu that activates the item first touched would record 1
    // here.
    EXPECT_EQ(clicks->items, std::vector<int>{2});
    // Only the middle item is disabled, and the tap goes right onto it; the list must not grow.
    static_cast<MenuItem*>(menu->getChildren()[1])->setEnabled(false);
    tap(Vec2(480, 320));
    EXPECT_EQ(clicks->items, std::vector<int>{2}) << "a disabled item ignores touches";
    menu->setVisible(false);
    tap(Vec2(530, 320));
    EXPECT_EQ(clicks->items, std::vector<int>{2}) << "an invisible menu ignores touches";
    // Balances the `new` above.
    clicks->release();
}

struct Rows : TableViewDataSource, TableViewDelegate {
    // Tests change this while the table is alive, to play a data source whose rows come and go.
    unsigned count = 20;
    int made = 0;
    std::vector<long> scrolled;
    TableViewCell* tableCellAtIndex(TableView* t, unsigned idx) override {
        // Null means that no cell is waiting for reuse, and only then is one created and counted.
        // `made` therefore measures how well the table recycles.
        TableViewCell* c = t->dequeueCell();
        if (!c) {
            c = TableViewCell::create();
            ++made;
        }
        // Set on reused cells too, since a recycled one still carries the tag of the row it showed
        // before.
        c->setTag(static_cast<int>(idx));
        return c;
    }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    Size cellSizeForTable(TableView*) override { return Size(100, 40); }
    void scrollViewDidScroll(ScrollView* v) override {
        scrolled.push_back(static_cast<long>(v->getContentOffset().y));
    }
};

// Gives the tags in the table's own order of cells in use; the expectations compare that order as
// well as the rows.
std::vector<int> shownTags(TableView* t) {
    std::vector<int> tags;
    for (TableViewCell* c : t->getCellsInUse()) tags.push_back(c->getTag());
    return tags;
}

TEST_F(WidgetTest, TableViewRecyclesCellsAndFollowsItsDataSource) {
    Rows rows;
    // Rows are 40 high, so a view of 120 shows exactly three.
    TableView* t = TableView::create(&rows, Size(100, 120));
    t->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    t->setDelegate(&rows);
    t->reloadData();
    scene->addChild(t);
    EXPECT_EQ(shownTags(t), (std::vector<int>{0, 1, 2}));
    // 20 rows of 40.
    EXPECT_FLOAT_EQ(t->getContainerSize().height, 800);
    // Scroll down the list: cells that leave are reused, only a handful is ever made.
    for (int i = 1; i <= 17; ++i) t->setContentOffset(Vec2(0, t->minContainerOffset().y + 40.f * i));
    EXPECT_EQ(shownTags(t), (std::vector<int>{17, 18, 19}));
    // Three cells are visible at a time, which leaves room for two spares; without reuse the
    // scrolling would make about 20.
    EXPECT_LE(rows.made, 5);
    EXPECT_FALSE(rows.scrolled.empty()) << "the delegate hears scrolling";

    rows.count = 19;  // the data source already counts one less
    t->removeCellAtIndex(18);
    EXPECT_EQ(t->getCellCount(), 19u);
    // Rows 17 to 19 were in view before the removal, so no cell may keep index 19, which no longer
    // exists.
    for (TableViewCell* c : t->getCellsInUse()) EXPECT_LT(c->getIdx(), 19);

    t->updateCellAtIndex(40);  // beyond the count: nothing
    t->updateCellAtIndex(17);
    // Row 17 is in view, so updating it must leave a cell in its place.
    EXPECT_NE(t->cellAtIndex(17), nullptr);

    rows.count = 2;
    // Switching to the other order and back must leave the top-down layout working; the reload
    // then picks up the new count.
    t->setVerticalFillOrder(TableView::VerticalFillOrder::BOTTOM_UP);
    t->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    t->reloadData();
    EXPECT_EQ(shownTags(t), (std::vector<int>{0, 1}));
    // Fewer cells than fit: they sit at the top of the view.
    EXPECT_FLOAT_EQ(t->cellAtIndex(0)->convertToWorldSpace(Vec2()).y, 80);
}

TEST_F(WidgetTest, ScrollViewOffsetsAtOnceOrOverADuration) {
    Layer* content = Layer::create();
    content->setContentSize(Size(400, 400));
    ScrollView* v = ScrollView::create(Size(100, 100), content);
    // Without bouncing, the offset is held between 100 - 400 = -300 and 0 on both axes.
    v->setBounceable(false);
    scene->addChild(v);
    v->setContentOffset(Vec2(-50, -60));
    EXPECT_EQ(v->getContentOffset(), Vec2(-50, -60));
    v->setContentOffset(Vec2(-1000, 10));
    // -1000 is raised to -300 and 10 is lowered to 0; each axis is limited by itself.
    EXPECT_EQ(v->getContentOffset(), Vec2(-300, 0)) << "clamped when not bounceable";
    v->setContentOffsetInDuration(Vec2(0, -300), 0.5f);
    step(15);
    // Half-way from -300 to 0 is -150. The whole move takes 30 frames at sixty a second, about 10
    // units each, so the tolerance of 12 allows for one frame either way.
    EXPECT_NEAR(v->getContentOffset().x, -150, 12);
    // With the 15 steps before, this makes 35 frames, past the 30 that the move needs, so the end
    // must be exact.
    step(20);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -300));
    // Dragging moves it; with dragging off it stays.
    director()->injectTouchBegan(1, Vec2(50, 50));
    director()->injectTouchMoved(1, Vec2(50, 80));
    director()->injectTouchEnded(1, Vec2(50, 80));
    // Gives any motion that goes on after the finger lifts time to settle.
    step(60);
    EXPECT_GT(v->getContentOffset().y, -300);
    // Read after the settling steps, so that leftover motion cannot be mistaken for dragging in
    // the comparison below.
    const Vec2 at = v->getContentOffset();
    v->setDragEnabled(false);
    director()->injectTouchBegan(1, Vec2(50, 50));
    director()->injectTouchMoved(1, Vec2(50, 20));
    director()->injectTouchEnded(1, Vec2(50, 20));
    step(60);
    EXPECT_EQ(v->getContentOffset(), at);
}

TEST_F(WidgetTest, ScrollViewClipsItsContainer) {
    LayerColor* content = LayerColor::create(Color4B(255, 0, 0, 255), 400, 400);
    ScrollView* v = ScrollView::create(Size(100, 100), content);
    v->setPosition(100, 100);
    scene->addChild(v);
    redraw();
    EXPECT_TRUE(near(pixel(150, 150), Rgba{255, 0, 0, 255}));
    // The view covers 100 to 200 on both axes while its content reaches 500. This point and the
    // next lie on the content but outside the view, one to the right and one above.
    EXPECT_TRUE(near(pixel(250, 150), Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(150, 250), Rgba{0, 0, 0, 255}));
}

TEST_F(WidgetTest, ClippingUsesTheStencilsAlphaAboveTheThreshold) {
    // Stencil picture: opaque left half, alpha 100 right half.
    ASSERT_TRUE(
        writePng(dir() + "mask.png", split(60, 60, Rgba{255, 255, 255, 255}, Rgba{255, 255, 255, 100})));
    // `left` and `right` are the colours expected over the two halves of the stencil. The right
    // half's alpha is 100 / 255, about 0.39: below a threshold of 0.5 and above 0.1, so the first
    // two cases differ only there.
    struct Case {
        float threshold;
        bool inverted;
        Rgba left, right;
    } cases[] = {
        {0.5f, false, {0, 255, 0, 255}, {0, 0, 0, 255}},
        {0.1f, false, {0, 255, 0, 255}, {0, 255, 0, 255}},
        {1.0f, false, {0, 255, 0, 255}, {0, 255, 0, 255}},  // no alpha test: the whole quad
        {0.5f, true, {0, 0, 0, 255}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("threshold " + std::to_string(c.threshold) + (c.inverted ? " inverted" : ""));
        // Takes away the previous case's node, whose content would otherwise show through where
        // this case expects black.
        scene->removeAllChildren();
        ClippingNode* clip = ClippingNode::create(Sprite::create("mask.png"));
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->setPosition(200, 200);
        LayerColor* content = LayerColor::create(Color4B(0, 255, 0, 255), 60, 60);
        // The stencil sprite is centred on the clipping node and 60 wide, so it spans -30 to 30.
        // The content starts at -30 to cover the same square, and what is missing was cut by the
        // stencil.
        content->setPosition(-30, -30);
        clip->addChild(content);
        scene->addChild(clip);
        redraw();
        // The stencil spans 170 to 230, so 185 and 215 are the middles of its halves, well away
        // from the edge between them.
        EXPECT_TRUE(near(pixel(185, 200), c.left)) << str(pixel(185, 200));
        EXPECT_TRUE(near(pixel(215, 200), c.right)) << str(pixel(215, 200));
    }
}

TEST_F(WidgetTest, NineSliceKeepsItsOriginalSizeAndCorners) {
    ASSERT_TRUE(
        writePng(dir() + "p.png", framed(30, 30, 10, Rgba{255, 255, 255, 255}, Rgba{0, 0, 255, 255})));
    Scale9Sprite* s = Scale9Sprite::create("p.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    // Larger than the picture on both axes, so the next check can tell a kept size from a fall
    // back to 30 x 30.
    s->setPreferredSize(Size(300, 100));
    s->setSpriteFrame(SpriteFrame::create("p.png"));
    EXPECT_EQ(s->getContentSize(), Size(300, 100)) << "a new picture keeps the preferred size";
    s->setPosition(480, 320);
    scene->addChild(s);
    redraw();
    EXPECT_TRUE(near(pixel(480, 320), Rgba{0, 0, 255, 255}));
    // The panel's left edge is at 480 - 150 = 330 and its border stays 10 wide, so 335 is white
    // and 345 already blue. Had the picture been stretched as a whole, the border would be 100
    // wide and 345 white.
    EXPECT_TRUE(near(pixel(335, 320), Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(near(pixel(345, 320), Rgba{0, 0, 255, 255}));
}

TEST_F(WidgetTest, TextUsesFallbackFacesStrokeAndRealMetrics) {
    // Labels are autoreleased: sizes are read before a frame drains the pool.
    const float latin = LabelTTF::create("Hello", "", 20)->getContentSize().width;
    EXPECT_GT(latin, 20);
    // Doubling the text should double the width; the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(LabelTTF::create("HelloHello", "", 20)->getContentSize().width, 2 * latin, 1);
    // Twice the font size with an unknown face name must match twice the default face's width,
    // which shows that the default was used.
    EXPECT_NEAR(LabelTTF::create("Hello", "Thonburi", 40)->getContentSize().width, 2 * latin, 3)
        << "unknown faces: the default";
    // Chinese characters come from the fallback face: they are drawn, not left blank.
    LabelTTF* chinese = LabelTTF::create("\xe4\xb8\xad\xe6\x96\x87", "", 40);
    chinese->setPosition(480, 320);
    scene->addChild(chinese);
    redraw();
    // Counts the bright points in a box of 80 x 40 around the label. Of its 3200 points, over 100
    // must be lit, so a blank label fails.
    int ink = 0;
    for (int y = 300; y < 340; ++y)
        for (int x = 440; x < 520; ++x) ink += pixel(static_cast<float>(x), static_cast<float>(y)).r > 128;
    EXPECT_GT(ink, 100);
    // A stroke makes the label wider by the outline on both sides.
    LabelTTF* stroked = LabelTTF::create("Hello", "", 20);
    stroked->enableStroke(Color3B(255, 0, 0), 2);
    EXPECT_NEAR(stroked->getContentSize().width, latin + 4, 1);
    // An empty label has no size; dimensions are kept as given.
    EXPECT_EQ(LabelTTF::create("", "", 20)->getContentSize(), Size(0, 0));
    // Even with no text, the given box sets the size, unlike the label without dimensions above.
    EXPECT_EQ(LabelTTF::create("", "", 20, Size(50, 30), TextHAlignment::LEFT)->getContentSize(),
              Size(50, 30));
}

// However long the text (a 100 KB name from a server) and however large the box, a label's picture stays
// within its bounds; text within them is laid out as before.
TEST_F(WidgetTest, ALabelsPictureIsBoundedWhateverItsText) {
    // A single run with no space or line feed, so the width limit is met with nowhere to break the
    // line.
    const std::string hundredKb(100 * 1024, 'W');
    std::string wrapped, lines;
    // 100000 bytes with a space after each word, so the text can wrap at 360 and presses against
    // the height instead of the width.
    for (int i = 0; i < 20000; ++i) wrapped += "word ";
    for (int i = 0; i < 3000; ++i) lines += "ab\n";
    // The labels are held only as plain pointers to autoreleased objects. The test runs no frame
    // between making and reading them, because that would drain the pool.
    struct Case {
        const char* name;
        LabelTTF* label;
    } cases[] = {
        {"one line", LabelTTF::create(hundredKb, "", 20)},
        {"wrapped", LabelTTF::create(wrapped, "", 30, Size(360, 0), TextHAlignment::LEFT)},
        {"huge box", LabelTTF::create("x", "", 20, Size(100000, 100000), TextHAlignment::LEFT)},
        {"many lines", LabelTTF::create(lines, "", 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.label->getTexture(), nullptr);
        // The texture's pixels and the label's own size are checked separately, since limiting one
        // does not by itself limit the other.
        const int w = c.label->getTexture()->getPixelsWide(), h = c.label->getTexture()->getPixelsHigh();
        EXPECT_LE(w, kMaxLabelWidth);
        EXPECT_LE(h, kMaxLabelHeight);
        EXPECT_LE(c.label->getContentSize().width, kMaxLabelWidth);
        EXPECT_LE(c.label->getContentSize().height, kMaxLabelHeight);
        // The limit must cut the picture down, not do away with it.
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
    }
    // Text within the bounds is laid out whole: the widest line that fits keeps its width.
    const float one = LabelTTF::create("i", "", 20)->getContentSize().width;
    const float many = LabelTTF::create(std::string(100, 'i'), "", 20)->getContentSize().width;
    // One unit per character is allowed, because rounding in the width of the single "i" is
    // multiplied by 100 here.
    EXPECT_NEAR(many, 100 * one, 100);
}

TEST_F(WidgetTest, TextFieldTakesInputMethodTextUntilALineFeed) {
    TextFieldTTF* field = TextFieldTTF::create("name", "", 20);
    scene->addChild(field);
    // "name" is the placeholder and must not count as entered text.
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(field->attachWithIME());
    // Five bytes but three characters: two letters and one that takes three bytes in UTF-8. The
    // count below is in characters.
    director()->injectText("ab\xe4\xb8\xad");
    step();
    EXPECT_EQ(field->getString(), "ab\xe4\xb8\xad");
    EXPECT_EQ(field->getCharCount(), 3u);
    director()->injectDeleteBackward();
    step();
    EXPECT_EQ(field->getString(), "ab") << "one whole character removed";
    director()->injectText("\n");
    step();
    // The line feed ends the input: it detaches the field and is not added to the text.
    EXPECT_FALSE(field->isAttachedIME());
    EXPECT_EQ(field->getString(), "ab");
}

TEST(SdlAudioDeviceTest, PlaysMusicAndEffectsOnTheDummyDriver) {
    // Headless, as in CI: with a desktop session SDL also reaches the session bus, whose library
    // keeps allocations the leak checker would report.
    const char* display = std::getenv("DISPLAY");
    // Copied before unsetenv(), after which the pointer from getenv() may no longer be used.
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    std::string pattern = (std::filesystem::temp_directory_path() / "audio_test_XXXXXX").string();
    // mkdtemp() writes the chosen name over the X's, so it needs a writable buffer that ends with
    // a zero byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const std::string folder = std::string(mkdtemp(buf.data())) + "/";
    FileUtils::getInstance()->setSearchPaths({folder});
    // A short silent WAV, named like the game's sounds.
    std::vector<std::uint8_t> wav = {
        'R', 'I', 'F',  'F',  0, 0, 0,    0,    'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0, 0, 1, 0,
        1,   0,   0x22, 0x56, 0, 0, 0x44, 0xac, 0,   0,   2,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
    // The header states 22050 samples a second (0x22, 0x56 with the low byte first), one channel
    // and 16 bits, so this is one second of sound.
    const std::uint32_t samples = 22050;
    wav.resize(wav.size() + samples * 2, 0);
    // Two bytes a sample make 44100 bytes of data. The outer size counts all that follows its own
    // field: 36 remaining header bytes and the data, 44136 in all.
    const std::uint32_t data = samples * 2, riff = 36 + data;
    // Both sizes are stored low byte first, at offsets 4 and 40 of the 44-byte header. 44100 is
    // 0xAC44 and becomes 0x44, 0xAC, 0, 0.
    for (int i = 0; i < 4; ++i) {
        wav[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
        wav[40 + i] = static_cast<std::uint8_t>(data >> (8 * i));
    }
    // The content is WAV although the name ends in ".mp3", so playing it relies on the format
    // being told from the bytes.
    ASSERT_TRUE(writeFile(folder + "mainScene.mp3", wav));
    ASSERT_TRUE(writeFile(folder + "dodge.mp3", wav));
    ASSERT_TRUE(writeFile(folder + "broken.mp3", std::string("not a sound")));

    auto device = SdlAudioDevice::open(true);
    ASSERT_TRUE(device);
    // The raw pointer serves the direct checks only; ownership moves to the audio engine further
    // down, and `d` must not be used after that.
    SdlAudioDevice* d = device.get();
    d->preloadBackgroundMusic("mainScene");  // found with its extension
    d->playBackgroundMusic("mainScene", true);
    EXPECT_TRUE(d->isBackgroundMusicPlaying());
    d->pauseBackgroundMusic();
    EXPECT_FALSE(d->isBackgroundMusicPlaying());
    d->resumeBackgroundMusic();
    EXPECT_TRUE(d->isBackgroundMusicPlaying());
    d->setBackgroundMusicVolume(0.5f);
    // A volume of -1 asks SDL_mixer for the current value without changing it, so this confirms
    // that the setting reached the library.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    d->setEffectsVolume(2.f);
    EXPECT_FLOAT_EQ(d->getEffectsVolume(), 1.f);
    // A started effect has a non-zero id; 0 stands for failure, here for an absent file and for
    // one that is no sound.
    EXPECT_NE(d->playEffect("dodge.mp3", false), 0u);
    EXPECT_EQ(d->playEffect("missing.mp3", false), 0u);
    EXPECT_EQ(d->playEffect("broken.mp3", false), 0u);
    d->stopBackgroundMusic(true);
    EXPECT_FALSE(d->isBackgroundMusicPlaying());
    // Plugged into the engine and taken out again.
    AudioEngine::getInstance()->setDevice(std::move(device));
    AudioEngine::getInstance()->playBackgroundMusic("mainScene", false);
    AudioEngine::getInstance()->setDevice(nullptr);
    // With no device plugged in, the engine falls back to its null device.
    EXPECT_NE(AudioEngine::getInstance()->getNullDevice(), nullptr);
    // Drops the instance whose search path points at the folder about to be deleted.
    FileUtils::destroyInstance();
    std::filesystem::remove_all(folder);
    if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
}

}  // namespace

namespace {

// XOR with the same byte undoes itself, so one function both masks the file and serves as the
// decode hook: 0x00 becomes 0x5a and then 0x00 again.
void maskBytes(unsigned char* b, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) b[i] ^= 0x5a;
}

TEST_F(WidgetTest, FontFilesFromResourcesAreReadThroughTheDecodeHook) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    if (!in) GTEST_SKIP() << "no monospaced face to try";
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::vector<std::uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    maskBytes(font.data(), font.size());  // stored masked, like every resource
    ASSERT_TRUE(writeFile(dir() + "mono.ttf", font));
    // Set before the first label that names the file, since the face is read when a label needs
    // it.
    FileUtils::getInstance()->setDecodeHook(&maskBytes);
    const float narrow = LabelTTF::create("iiii", "mono.ttf", 20)->getContentSize().width;
    const float wide = LabelTTF::create("WWWW", "mono.ttf", 20)->getContentSize().width;
    const float proportional = LabelTTF::create("iiii", "", 20)->getContentSize().width;
    // Taken out once the labels are measured, so that files read later are not masked by it.
    FileUtils::getInstance()->setDecodeHook(nullptr);
    // "iiii" and "WWWW" are equally wide only in a monospaced face. Had the masked file failed to
    // load and the default face stepped in, the two would differ widely.
    EXPECT_NEAR(narrow, wide, 1.5) << "the monospaced file was used";
    // A narrow letter takes a full cell in the monospaced face, so the same text must come out
    // wider than in the default one.
    EXPECT_GT(narrow, proportional);
    FontLibrary::getInstance().shutdown();  // forget the masked face for later tests
}

}  // namespace
