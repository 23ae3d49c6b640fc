/*
 * Drives the button, check box, menu and tab bar with simulated touches at stage coordinates and
 * checks which callbacks come back and what each widget then shows. The fixture registers plain
 * coloured pictures first, and their sizes fix the widgets' extents, so the tap positions in the
 * tests depend on them. Activations are gathered by a Recorder or by ItemLog, whose counts keep
 * growing through a test; later expectations therefore build on earlier taps. Selecting by code
 * and selecting by touch are checked apart, since the former must not call back.
 */
#include "UiFixture.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIMenu.h"
#include "uicontroll/UIMenuBar.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiTest;

namespace {
class WidgetTest : public UiTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, as the pictures are added to the environment it
        // prepares. Widgets look them up by name, so all must exist before a test creates one.
        UiTest::SetUp();
        addPicture("bg.png", 120, 50, Color4B(0, 160, 0, 255));
        addPicture("bg_down.png", 120, 50, Color4B(0, 90, 0, 255));
        addPicture("title.png", 60, 20, Color4B(255, 255, 255, 255));
        addPicture("title_down.png", 60, 20, Color4B(200, 200, 200, 255));
        addPicture("tab.png", 80, 40, Color4B(40, 40, 160, 255));
        addPicture("tab_on.png", 80, 40, Color4B(80, 80, 255, 255));
    }
};

// Records each activation of a menu item by its tag.
struct ItemLog : Ref {
    std::vector<int> tags;
    // The sender arrives as a plain Ref; the cast holds because the log is attached to menu items,
    // which are nodes.
    void clicked(Ref* sender) { tags.push_back(static_cast<Node*>(sender)->getTag()); }
};
}  // namespace

TEST_F(WidgetTest, GUIButtonFormsPrioritiesAndTaps) {
    // Each form builds the button through a different create overload. The lambdas capture
    // nothing, which lets them convert to the plain function pointer in make.
    struct Form {
        const char* name;
        GUIButton* (*make)();
        int priority;
    };
    const Form forms[] = {
        {"plain", [] { return GUIButton::create("bg.png", "bg_down.png"); }, -128},
        {"title nodes",
         [] {
             return GUIButton::create(Sprite::createWithSpriteFrameName("title.png"),
                                      Sprite::createWithSpriteFrameName("title_down.png"), "bg.png",
                                      "bg_down.png");
         },
         -133},
        {"title pictures",
         [] { return GUIButton::create("bg.png", "bg_down.png", "title.png", "title_down.png"); }, -133},
    };
    // Recorder and button are new in each round, so the counts below start from 0 for every form.
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        Recorder pressed;
        GUIButton* b = f.make();
        b->setPosition(480, 320);
        b->SetCallback(pressed.callback());
        scene->addChild(b);
        EXPECT_EQ(b->getContentSize(), Size(120, 50));
        // The priority is asked of the inner control button, since that is the node registered for
        // touches; forms with a title expect -133, the plain one -128.
        EXPECT_EQ(director()->getTouchDispatcher()->getPriority(b->getControlButton()), f.priority);
        tap(Vec2(480, 320));
        EXPECT_EQ(pressed.count(), 1u);
        EXPECT_EQ(pressed.last(), b);
        // The background is 120 wide and centred on x 480, so the button ends at 540 and a tap at
        // 550 misses it.
        tap(Vec2(480 + 70, 320));  // outside
        EXPECT_EQ(pressed.count(), 1u);

        b->SetCallback(nullptr);  // keeps the old one
        Node* other = Node::create();
        // The callback stays the same, but from now on it receives this node instead of the
        // button.
        b->setCallbackTarget(other);
        tap(Vec2(480, 320));
        EXPECT_EQ(pressed.count(), 2u);
        EXPECT_EQ(pressed.last(), other);

        b->setVisible(false);
        tap(Vec2(480, 320));
        EXPECT_EQ(pressed.count(), 2u);
        // Shown again before it is disabled, so that the next tap is declined for the disabling
        // and not for being hidden.
        b->setVisible(true);
        b->setEnable(false);
        tap(Vec2(480, 320));
        EXPECT_EQ(pressed.count(), 2u);
        // Taken away so that the next form's button, placed on the same spot, gets the taps alone.
        b->removeFromParent();
    }
}

TEST_F(WidgetTest, GUIButtonTitlesRideOnTheirBackgrounds) {
    Sprite* normal = Sprite::createWithSpriteFrameName("title.png");
    Sprite* pressed = Sprite::createWithSpriteFrameName("title_down.png");
    GUIButton* b = GUIButton::create(normal, pressed, "bg.png", "bg_down.png");
    ControlButton* cb = b->getControlButton();
    // Each title is a child of the background for its state, so it appears and disappears with
    // that background and needs no switching of its own.
    EXPECT_EQ(normal->getParent(), cb->getBackgroundSpriteForState(Control::State::NORMAL));
    EXPECT_EQ(pressed->getParent(), cb->getBackgroundSpriteForState(Control::State::HIGHLIGHTED));
    // The title sits in the middle of the 120 x 50 background, at (60, 25) in the background's own
    // coordinates.
    EXPECT_EQ(normal->getPosition(), Vec2(60, 25));

    Sprite* replacement = Sprite::createWithSpriteFrameName("title_down.png");
    // The new title takes the old one's place and is centred the same way; the old node is
    // detached, so two titles cannot lie on top of each other.
    b->setTitleNode(replacement, nullptr);
    EXPECT_EQ(replacement->getParent(), cb->getBackgroundSpriteForState(Control::State::NORMAL));
    EXPECT_EQ(replacement->getPosition(), Vec2(60, 25));
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(b->getLabelNode(), replacement);
}

TEST_F(WidgetTest, GUICheckBoxFlipsOnClick) {
    addPicture("box.png", 40, 40, Color4B(90, 90, 90, 255));
    addPicture("mark.png", 30, 30, Color4B(0, 255, 0, 255));
    Recorder changed;
    GUICheckBox* c = GUICheckBox::create("box.png", "mark.png");
    c->setCallback(changed.callback());
    c->setPosition(100, 100);  // content 40 x 40 from (100, 100)
    scene->addChild(c);
    EXPECT_FALSE(c->isChecked());
    EXPECT_FALSE(c->getMark()->isVisible());
    tap(Vec2(120, 120));
    EXPECT_TRUE(c->isChecked());
    EXPECT_TRUE(c->getMark()->isVisible());
    EXPECT_EQ(changed.last(), c);
    tap(Vec2(120, 120));
    EXPECT_FALSE(c->isChecked());
    c->setEnabled(false);
    tap(Vec2(120, 120));
    // Two clicks were counted before; the tap on the disabled box adds none.
    EXPECT_EQ(changed.count(), 2u);
    c->setEnabled(true);
    // The 30 is a margin on the left. It covers x 70 to 100, its inner half 85 to 100, so the tap
    // at 95 counts although the picture itself starts at 100.
    c->setTouchRectApped(Rect(30, 0, 0, 0));
    tap(Vec2(95, 120));  // inside the inner half of the left margin
    EXPECT_EQ(changed.count(), 3u);
}

TEST_F(WidgetTest, UIMenuSelectionSticksAndReactivates) {
    ItemLog log;
    UIMenu* menu = UIMenu::create(true);
    menu->setPosition(0, 0);
    MenuItemSprite* items[2];
    for (int i = 0; i < 2; ++i) {
        items[i] = MenuItemSprite::create(Sprite::createWithSpriteFrameName("tab.png"),
                                          Sprite::createWithSpriteFrameName("tab_on.png"), &log,
                                          ENGINE_MENU_SELECTOR(ItemLog::clicked));
        items[i]->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The 80 x 40 items are centred at x 100 and 200, so they span 60..140 and 160..240 with a
        // gap between them. The index serves as the tag that ItemLog records.
        items[i]->setPosition(100 + 100 * i, 100);
        menu->addChild(items[i], 0, i);
    }
    scene->addChild(menu);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(menu), -128);

    // The steps run in order on one menu, and activated is the whole log up to that step, not just
    // what the step adds.
    struct Step {
        const char* what;
        std::vector<Vec2> path;  // down, moves..., up
        bool cancel;
        std::vector<int> activated;
        bool selected0, selected1;
    };
    const Step steps[] = {
        {"tap item 0", {{100, 100}, {100, 100}}, false, {0}, true, false},
        {"tap the selected item again", {{100, 100}, {100, 100}}, false, {0, 0}, true, false},
        {"tap item 1", {{200, 100}, {200, 100}}, false, {0, 0, 1}, false, true},
        {"a slide from item 0 onto item 1 still activates item 0",
         {{100, 100}, {150, 100}, {200, 100}},
         false,
         {0, 0, 1, 0},
         true,
         false},
        {"a cancelled touch activates too", {{200, 100}, {200, 100}}, true, {0, 0, 1, 0, 1}, false, true},
        {"a touch on no item changes nothing", {{400, 400}, {400, 400}}, false, {0, 0, 1, 0, 1}, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        down(s.path.front());
        // The first and last points belong to the touch's start and end, so only the points
        // between them are sent as moves; a path of two points sends none.
        for (std::size_t i = 1; i + 1 < s.path.size(); ++i) move(s.path[i]);
        if (s.cancel)
            cancel(s.path.back());
        else
            up(s.path.back());
        EXPECT_EQ(log.tags, s.activated);
        EXPECT_EQ(items[0]->isSelected(), s.selected0);
        EXPECT_EQ(items[1]->isSelected(), s.selected1);
    }
    // The last step touched no item, yet the current item is still the one activated before it.
    EXPECT_EQ(menu->getCurrentItem(), items[1]);

    menu->unselectAll();
    EXPECT_FALSE(items[1]->isSelected());
    EXPECT_EQ(menu->selectItem(0), items[0]);
    EXPECT_TRUE(items[0]->isSelected());
    EXPECT_EQ(log.tags.size(), 5u);  // selecting activates nothing
    // The menu has two items, so index 7 is out of range and yields null.
    EXPECT_EQ(menu->selectItem(7), nullptr);

    Node* parent = Node::create();
    scene->addChild(parent);
    // Removing the menu gives up the scene's reference. The extra one keeps it alive until the new
    // parent holds it, and only then is it released.
    menu->retain();
    menu->removeFromParentAndCleanup(false);
    parent->addChild(menu);
    menu->release();
    // The menu itself stays visible; hiding just its parent has to be enough to stop it.
    parent->setVisible(false);
    tap(Vec2(200, 100));
    EXPECT_EQ(log.tags.size(), 5u);  // hidden ancestor: declined
}

TEST_F(WidgetTest, UIMenuHotRectAndSwallow) {
    ItemLog log;
    Recorder below;
    // The same picture at the same position as the menu item, added earlier and so lying below it;
    // it records the touches the menu lets through.
    TouchableSprite* under = TouchableSprite::create("tab.png");
    under->setPosition(100, 100);
    under->setTouchEndCallback(below.callback());
    scene->addChild(under);

    UIMenu* menu = UIMenu::create(true);
    menu->setPosition(0, 0);
    MenuItemSprite* item = MenuItemSprite::create(Sprite::createWithSpriteFrameName("tab.png"),
                                                  Sprite::createWithSpriteFrameName("tab_on.png"), &log,
                                                  ENGINE_MENU_SELECTOR(ItemLog::clicked));
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setPosition(100, 100);                          // spans 60..140, 80..120
    // The rectangle is measured from the item's bottom-left corner at (60, 80), so on the stage it
    // covers 60..80 by 80..100. The point (65, 85) lies in it, (100, 100) does not.
    menu->addChildWithHotRect(item, Rect(0, 0, 20, 20));  // only its bottom-left corner
    scene->addChild(menu);

    tap(Vec2(100, 100));  // on the item, outside its hot rectangle: declined, reaches the sprite below
    EXPECT_TRUE(log.tags.empty());
    EXPECT_EQ(below.count(), 1u);
    tap(Vec2(65, 85));  // in the hot rectangle: claimed and swallowed
    EXPECT_EQ(log.tags.size(), 1u);
    EXPECT_EQ(below.count(), 1u);
}

TEST_F(WidgetTest, UIMenuBarSelectionRules) {
    Recorder clicked;
    {
        SCOPED_TRACE("tags 1 and 2 only: nothing shows selected");
        // The first argument is the gap between tabs. With false as the second, selecting a tab
        // clears the one selected before.
        UIMenuBar* bar = UIMenuBar::create(10, false);
        bar->addItem("tab.png", "tab_on.png", 1);
        bar->addItem("tab.png", "tab_on.png", 2);
        // Adding a tab selects tag 0, and here no tab has that tag, so none is marked.
        EXPECT_FALSE(bar->getItemSpriteByTag(1)->isSelected());
        EXPECT_FALSE(bar->getItemSpriteByTag(2)->isSelected());
        EXPECT_EQ(bar->getItemSpriteByTag(3), nullptr);
    }
    UIMenuBar* bar = UIMenuBar::create(10, false);
    bar->setPosition(480, 320);
    bar->SetCallback(clicked.callback());
    Sprite* t0 = Sprite::createWithSpriteFrameName("title.png");
    t0->setPosition(0, 5);  // an offset from the tab's centre
    bar->addItem("tab.png", "tab_on.png", 0, t0, Sprite::createWithSpriteFrameName("title_down.png"));
    // A tab is 80 x 40, its centre (40, 20); the offset (0, 5) given beforehand turns into (40,
    // 25) within the tab.
    EXPECT_EQ(t0->getPosition(), Vec2(40, 25));
    EXPECT_EQ(bar->getLabel1(), t0);
    bar->addItem("tab.png", "tab_on.png", 1, "title.png", "title_down.png");
    MenuItemSprite* tab0 = bar->getItemSpriteByTag(0);
    MenuItemSprite* tab1 = bar->getItemSpriteByTag(1);
    EXPECT_TRUE(tab0->isSelected());  // every addition selects tag 0 again
    // Two 80-point tabs, 10 apart, centred on the bar: centres at -45 and 45.
    EXPECT_EQ(tab0->getPosition(), Vec2(-45, 0));
    EXPECT_EQ(tab1->getPosition(), Vec2(45, 0));
    scene->addChild(bar);

    // The bar stands at x 480 and the second tab's centre 45 to its right, so this tap falls on
    // tag 1.
    tap(Vec2(480 + 45, 320));
    ASSERT_EQ(clicked.count(), 1u);
    EXPECT_EQ(clicked.last(), tab1);
    EXPECT_EQ(clicked.last()->getTag(), 1);
    EXPECT_TRUE(tab1->isSelected());
    EXPECT_FALSE(tab0->isSelected());

    bar->setSelected(0);
    EXPECT_TRUE(tab0->isSelected());
    EXPECT_FALSE(tab1->isSelected());
    EXPECT_EQ(clicked.count(), 1u);  // no callback

    // A paused bar ignores the tap; the same tap after resuming counts, which shows that the pause
    // was the cause.
    bar->doPause();
    tap(Vec2(480 + 45, 320));
    EXPECT_EQ(clicked.count(), 1u);
    bar->doResume();
    tap(Vec2(480 + 45, 320));
    EXPECT_EQ(clicked.count(), 2u);

    bar->setAlign(true);
    // Stacked vertically, the 40-point tabs with a gap of 10 have centres 50 apart, at 25 and -25,
    // the first one on top.
    EXPECT_EQ(tab0->getPosition(), Vec2(0, 25));
    EXPECT_EQ(tab1->getPosition(), Vec2(0, -25));

    // With true as the second argument a new selection leaves earlier ones standing: tag 0,
    // selected on adding, stays marked beside tag 1.
    UIMenuBar* keeping = UIMenuBar::create(12, true);
    keeping->addItem("tab.png", "tab_on.png", 0);
    keeping->addItem("tab.png", "tab_on.png", 1);
    keeping->setSelected(1);
    EXPECT_TRUE(keeping->getItemSpriteByTag(0)->isSelected());
    EXPECT_TRUE(keeping->getItemSpriteByTag(1)->isSelected());
}
