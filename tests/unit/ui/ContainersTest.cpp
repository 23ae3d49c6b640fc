/*
 * Checks three containers through simulated touches: one whose occupants are dragged between
 * slots, a carousel of cards that turns by swipe or tap, and a table that fills its rows on
 * demand. Touches go in at stage coordinates, and where a movement is animated the test steps
 * enough frames for it to end before reading the result. Occupants and cards carry their index as
 * a tag, so an arrangement can be written down as a list of numbers. The table instead reports the
 * indexes of the rows it asks for and of those touched.
 */
#include <cstdio>
#include <functional>

#include "UiFixture.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/DragContainer.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/MainCardSel.h"
#include "uicontroll/TouchableSprite.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiTest;

namespace {

// Slots at x = 50, 150, 250, 350 (y = 50) in a container placed at (100, 100). Occupants are
// 60 x 60 pictures anchored at their bottom-left, so slot i spans (150 + 100 i .. 210 + 100 i).
struct DragCase {
    const char* name;
    int dragged;       // slot where the finger goes down
    int dropOn;        // slot the occupant is moved over (-1: nowhere)
    bool lockTarget;   // the occupant there is locked
    bool lockDragged;  // the one under the finger is locked
    // Whether the container takes the touch at its start; a touch it declines goes on to the
    // sprite below.
    bool claimed;
    std::vector<int> order;  // tags of the occupants per slot afterwards (-1: empty)
};
// GoogleTest finds this overload by argument lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
// Slot 2 starts empty in every case. A swap exchanges two tags, so dragging slot 0 onto slot 1
// turns {0, 1, -1, 3} into {1, 0, -1, 3}.
const DragCase kDragCases[] = {
    {"drop on an unlocked occupant swaps", 0, 1, false, false, true, {1, 0, -1, 3}},
    {"drop on an empty slot moves back", 0, 2, false, false, true, {0, 1, -1, 3}},
    {"drop on a locked occupant moves back", 0, 1, true, false, true, {0, 1, -1, 3}},
    {"drop nowhere moves back", 3, -1, false, false, true, {0, 1, -1, 3}},
    {"a locked occupant cannot be dragged", 1, 3, false, true, false, {0, 1, -1, 3}},
    {"an occupant dropped on the last slot swaps with it", 1, 3, false, false, true, {0, 3, -1, 1}},
};

class DragTest : public UiTest, public ::testing::WithParamInterface<DragCase> {};

}  // namespace

TEST_P(DragTest, DragAndSwap) {
    const DragCase& c = GetParam();
    addPicture("fighter.png", 60, 60, Color4B(200, 50, 50, 255));
    CDragContainer* box = CDragContainer::create(500, 200);
    box->setPosition(100, 100);
    box->setPointArray({{50, 50}, {150, 50}, {250, 50}, {350, 50}});
    for (int i : {0, 1, 3}) {
        Sprite* s = Sprite::createWithSpriteFrameName("fighter.png");
        s->setAnchorPoint(Vec2(0, 0));
        // The tag equals the starting slot, so reading the tags slot by slot afterwards shows who
        // moved where.
        s->setTag(i);
        box->setNode(i, s);
    }
    scene->addChild(box);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(box), -130);
    // Locking goes by tag, and the table gives slot numbers; the two agree here because nothing
    // has been moved yet.
    if (c.lockTarget) box->setEnableByTag(c.dropOn, false);
    if (c.lockDragged) box->setEnableByTag(c.dragged, false);

    Recorder below;  // a sprite under the container sees only touches the container did not swallow
    TouchableSprite* under = TouchableSprite::create("fighter.png");
    // Twenty times 60 points is 1200, large enough to lie under each starting point; the order -1
    // puts the sprite below the container.
    under->setScale(20);
    under->setTouchBeginCallBack(below.callback());
    scene->addChild(under, -1);

    // Slot i covers x from 150 + 100 i to 210 + 100 i and y from 150 to 210, so the finger goes
    // down at the occupant's centre.
    const Vec2 start(180 + 100 * c.dragged, 180);
    // The first move only records where the finger is; the rest carry the occupant along.
    const Vec2 first = start + Vec2(1, 1);
    // Slots are 100 apart: from slot 0 to slot 1 the target is (281, 181). For a drop on nothing
    // the finger goes 200 up, clear of the row of slots.
    const Vec2 target = first + (c.dropOn >= 0 ? Vec2(100.f * (c.dropOn - c.dragged), 0) : Vec2(0, 200));
    down(start);
    move(first);
    // The way is covered in ten equal parts, the last of which ends at the target, so the occupant
    // is there before the finger lifts.
    for (int k = 1; k <= 10; ++k) move(first + (target - first) * (k / 10.f));
    up(target);
    EXPECT_EQ(below.count(), c.claimed ? 0u : 1u);
    step(20);  // 0.33 s: every 0.2 s move has finished

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Node* n = box->getNodeAtIndex(i);
        EXPECT_EQ(n != nullptr ? n->getTag() : -1, c.order[i]);
        // An occupant must rest exactly on its slot's point, whether it was swapped, sent back or
        // left alone.
        if (n != nullptr) EXPECT_EQ(n->getPosition(), box->getPoints()[i]);
    }
    EXPECT_EQ(box->getDraggedIndex(), -1);
    // An index beyond the four slots yields null.
    EXPECT_EQ((*box)[9], nullptr);
}

// The suffix becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores; names must also stay distinct after the replacement.
INSTANTIATE_TEST_SUITE_P(Cases, DragTest, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             std::string n = info.param.name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char may hold.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(UiTest, DragContainerCancelledDragReturnsHome) {
    addPicture("fighter.png", 60, 60, Color4B(200, 50, 50, 255));
    CDragContainer* box = CDragContainer::create(500, 200);
    box->setPointArray({{50, 50}, {150, 50}});
    Sprite* s = Sprite::createWithSpriteFrameName("fighter.png");
    s->setAnchorPoint(Vec2(0, 0));
    box->setNode(0, s);
    scene->addChild(box);
    // The container stands at the origin here, so the occupant covers 50 to 110 both ways and (80,
    // 80) is its centre.
    down(Vec2(80, 80));
    move(Vec2(81, 81));
    move(Vec2(130, 81));
    // Confirms that the drag had really moved the occupant; otherwise the return checked below
    // would prove nothing.
    EXPECT_NE(s->getPosition(), Vec2(50, 50));
    cancel(Vec2(130, 81));
    step(20);
    EXPECT_EQ(s->getPosition(), Vec2(50, 50));
    box->m_dragEnabled = false;
    down(Vec2(80, 80));
    move(Vec2(81, 81));
    move(Vec2(130, 81));
    up(Vec2(130, 81));
    // Read without stepping any frames: with dragging off the occupant must not have moved at all,
    // rather than have come back.
    EXPECT_EQ(s->getPosition(), Vec2(50, 50));
}

// ---------------------------------------------------------------- carousel

namespace {
class CarouselTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (int i = 0; i < 6; ++i)
            addPicture("card" + std::to_string(i) + ".png", 100, 150, Color4B(40 * i, 80, 80, 255));
    }
    void TearDown() override {
        // The live instance goes with the scene.
        UiTest::TearDown();
        // The carousel keeps a pointer to its live instance. It must be cleared when the scene
        // goes, or the next test's create would return an object already gone.
        EXPECT_EQ(MainCardSel::getLiveInstance(), nullptr);
    }
    // The cards are added first, then the carousel enters the scene, and initShow comes last,
    // since it arranges the cards present at that moment.
    MainCardSel* make(int cards) {
        MainCardSel* sel = MainCardSel::create();
        sel->setPosition(0, 300);
        for (int i = 0; i < cards; ++i) {
            TouchableSprite* card = TouchableSprite::create("card" + std::to_string(i) + ".png");
            card->setTag(i);
            sel->addSpriteImage(card);
        }
        scene->addChild(sel);
        sel->initShow();
        return sel;
    }
    // No move is sent, so the turn has to be decided from the distance between touch down and
    // touch up. At y 550 the finger is well above the cards, which stand at y 300 and are 150
    // high, so a short swipe cannot tap one.
    void swipe(float dx) {
        down(Vec2(600, 550));
        up(Vec2(600 + dx, 550));
    }
    static int tagOf(Node* n) { return n != nullptr ? n->getTag() : -1; }
};
}  // namespace

TEST_F(CarouselTest, SwipesAndTapsTurnIt) {
    MainCardSel* sel = make(5);
    ASSERT_EQ(MainCardSel::create(), sel);  // one live instance
    // The cards form a ring: card 0 starts in the middle, card 1 to its right and the last card,
    // 4, to its left.
    EXPECT_EQ(tagOf(sel->getLeftNode()), 4);
    EXPECT_EQ(tagOf(sel->getMidNode()), 0);
    EXPECT_EQ(tagOf(sel->getRightNode()), 1);
    EXPECT_EQ(sel->getMidNode()->getPosition(), Vec2(365, 0));

    struct Turn {
        const char* what;
        float dx;
        int left, middle, right;
    };
    // Each turn starts from the arrangement the previous one left. A turn moves the ring by one
    // card however long the swipe, 40 points no further than 11.
    const Turn turns[] = {
        {"a 10-point swipe is a tap", -10, 4, 0, 1},
        {"11 points to the left turns left", -11, 0, 1, 2},
        {"11 points to the right turns right", 11, 4, 0, 1},
        {"another right turn brings the ring's last card", 40, 3, 4, 0},
        {"10 points to the right is a tap", 10, 3, 4, 0},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.what);
        swipe(t.dx);
        step(40);  // the turn has ended
        EXPECT_EQ(tagOf(sel->getLeftNode()), t.left);
        EXPECT_EQ(tagOf(sel->getMidNode()), t.middle);
        EXPECT_EQ(tagOf(sel->getRightNode()), t.right);
    }
    // After a turn the middle card rests at y -5, while initShow had placed it at 0.
    EXPECT_EQ(sel->getMidNode()->getPosition(), Vec2(365, -5));
    EXPECT_FLOAT_EQ(sel->getMidNode()->getScaleX(), 1.0f);
    EXPECT_EQ(sel->getLeftNode()->getPosition(), Vec2(150, 0));
    EXPECT_FLOAT_EQ(sel->getLeftNode()->getScaleX(), 0.8f);
    EXPECT_EQ(sel->getRightNode()->getPosition(), Vec2(810, 0));
    // Five cards less the three on show leave two in reserve; they are hidden and disabled so that
    // they take no taps.
    EXPECT_EQ(sel->getReserve().size(), 2u);
    for (TouchableSprite* hidden : sel->getReserve()) {
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_FALSE(hidden->isEnabled());
    }

    // Tapping a side card turns towards it; the middle card does nothing.
    tap(Vec2(810, 300));
    step(40);
    EXPECT_EQ(tagOf(sel->getMidNode()), 0);
    // Card 4 moved to the left when card 0 took the middle, so tapping the left place brings it
    // back.
    tap(Vec2(150, 300));
    step(40);
    EXPECT_EQ(tagOf(sel->getMidNode()), 4);
    tap(Vec2(365, 300));
    step(40);
    EXPECT_EQ(tagOf(sel->getMidNode()), 4);
}

TEST_F(CarouselTest, CallbacksAndTouchesDuringATurn) {
    MainCardSel* sel = make(5);
    Recorder changed, ended;
    sel->setCallBack(changed.callback(), ended.callback());
    Node* intro = Node::create();
    sel->setRoleIntroNode(intro);
    EXPECT_EQ(intro->getParent(), sel);

    // The changed callback comes at the start of the turn and already gets the new middle card;
    // the ended callback follows when the movement is over. The intro node is hidden in between.
    swipe(-30);
    EXPECT_TRUE(sel->isMoving());
    EXPECT_FALSE(intro->isVisible());
    ASSERT_EQ(changed.count(), 1u);
    EXPECT_EQ(tagOf(changed.last()), 1);
    swipe(-30);  // ignored while turning
    tap(Vec2(810, 300));
    EXPECT_EQ(changed.count(), 1u);
    step(40);
    EXPECT_FALSE(sel->isMoving());
    EXPECT_TRUE(intro->isVisible());
    ASSERT_EQ(ended.count(), 1u);
    EXPECT_EQ(tagOf(ended.last()), 1);

    sel->setEnable(false);
    swipe(-30);
    // Still 1: the disabled carousel did not start a turn.
    EXPECT_EQ(changed.count(), 1u);
}

TEST_F(CarouselTest, TooFewCardsAndARingOfNone) {
    {
        MainCardSel* two = make(2);
        // Two cards cannot fill the three places, so none is assigned and the cards stay hidden.
        EXPECT_EQ(two->getMidNode(), nullptr);
        for (Node* child : two->getChildren()) EXPECT_FALSE(child->isVisible());
        two->removeFromParent();
    }
    // While an instance lives, create returns it. The frame lets the removed carousel go, so the
    // next one starts without its two cards.
    step();
    MainCardSel* three = make(3);
    // With exactly three cards the ring is empty: the card leaving one side comes round to the other.
    const int expected[][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    // The start is {2, 0, 1}, so the first swipe to the left gives {0, 1, 2}, and the third is
    // back at the start.
    for (const auto& e : expected) {
        swipe(-20);
        step(40);
        EXPECT_EQ(tagOf(three->getLeftNode()), e[0]);
        EXPECT_EQ(tagOf(three->getMidNode()), e[1]);
        EXPECT_EQ(tagOf(three->getRightNode()), e[2]);
        // The card that comes round from one side to the other must not be left hidden, as it
        // would be had it gone into the reserve.
        for (Node* n : {static_cast<Node*>(three->getLeftNode()), static_cast<Node*>(three->getMidNode()),
                        static_cast<Node*>(three->getRightNode())})
            EXPECT_TRUE(n->isVisible());
    }
    // Turning right from {2, 0, 1} brings card 2 to the middle, and card 1, leaving on the right,
    // comes round to the left.
    swipe(20);
    step(40);
    EXPECT_EQ(tagOf(three->getMidNode()), 2);
    EXPECT_EQ(tagOf(three->getLeftNode()), 1);
    EXPECT_TRUE(three->getLeftNode()->isVisible());
}

// ---------------------------------------------------------------- table view

namespace {
// Fills cells with a label (tag 1) showing the index, as the views do.
struct Filler : Ref {
    std::vector<unsigned> asked;
    // The list hands over the row's index and a cell to reuse through its members. A null cell
    // means there is none, so one is made and given its label once.
    void fill(Node* node) {
        auto* list = static_cast<GUITableView*>(node);
        asked.push_back(list->m_currentIndex);
        TableViewCell* cell = list->m_currentCell;
        if (cell == nullptr) {
            cell = list->createCell();
            LabelTTF* label = LabelTTF::create("", "", 12);
            label->setTag(1);
            label->setPosition(100, 25);
            cell->addChild(label);
        }
        // The text is set for reused cells too; they would otherwise go on showing the index of
        // the row they held before.
        static_cast<LabelTTF*>(cell->getChildByTag(1))->setString(std::to_string(list->m_currentIndex));
    }
};
struct Touched : Ref {
    std::vector<long> cells;
    void touched(Node* node) { cells.push_back(static_cast<GUITableView*>(node)->m_touchedCell->getIdx()); }
};
}  // namespace

TEST_F(UiTest, TableViewTaps) {
    Filler filler;
    Touched touched;
    // 20 rows of 50 in a 200 x 200 view centred at (480, 320): rows from the top at y 420 down to 220.
    GUITableView* list = GUITableView::create(20, Size(200, 50), Size(200, 200),
                                              CallFuncN::create(&filler, ENGINE_CALLFUNC_N(Filler::fill)));
    list->SetTouchedCallback(CallFuncN::create(&touched, ENGINE_CALLFUNC_N(Touched::touched)));
    list->setPosition(480, 320);
    scene->addChild(list);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(list->getTableView()), -129);
    // The view is 200 high and a row 50, so four rows fill it.
    EXPECT_GE(list->getTableView()->getCellsInUse().size(), 4u);  // the rows in view

    // What before changes stays in force for the cases after it, so their order matters.
    struct TapCase {
        const char* what;
        std::function<void()> before;
        Vec2 at;
        long cell;  // -1: no tap reported
    };
    // At the start y 410 lies in row 0 and y 230 in row 3. Raising the offset by 100 scrolls two
    // rows of 50 away, so y 410 then hits row 2 and y 330, one row further down, hits row 3.
    const TapCase cases[] = {
        {"top row", [] {}, {480, 410}, 0},
        {"fourth row", [] {}, {480, 230}, 3},
        {"outside the view", [] {}, {700, 300}, -1},
        {"scrolled down two rows",
         [&] { list->setViewOffset(list->getTableView()->minContainerOffset() + Vec2(0, 100), false); },
         {480, 410},
         2},
        {"with dragging off taps still arrive", [&] { list->setDragEnable(false); }, {480, 330}, 3},
        {"touch switched off", [&] { list->setTouchEnable(false); }, {480, 330}, -1},
        {"and on again", [&] { list->setTouchEnable(true); }, {480, 330}, 3},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        touched.cells.clear();
        c.before();
        tap(c.at);
        if (c.cell < 0)
            EXPECT_TRUE(touched.cells.empty());
        else
            EXPECT_EQ(touched.cells, std::vector<long>{c.cell});
    }

    // A touch that moves past the drag threshold is no tap.
    list->setDragEnable(true);
    touched.cells.clear();
    // The finger travels 30 points in two moves before it lifts on a row, and the list must report
    // no touch for it.
    down(Vec2(480, 300));
    move(Vec2(480, 310));
    move(Vec2(480, 330));
    up(Vec2(480, 330));
    EXPECT_TRUE(touched.cells.empty());

    list->setNumOfCells(3, true);
    // The former count remains readable after the change. The three rows left all fit in the view,
    // so all three have a cell.
    EXPECT_EQ(list->getPrevNumOfCells(), 20u);
    EXPECT_EQ(list->getTableView()->getCellsInUse().size(), 3u);
    // Cleared so that the list of requests shows just those caused by the updates that follow.
    filler.asked.clear();
    list->updateCellAtIndex(3);  // not below the count: nothing
    EXPECT_TRUE(filler.asked.empty());
    list->updateCellAtIndex(1);
    EXPECT_EQ(filler.asked, std::vector<unsigned>{1});
    // Removing a row lowers the count itself, from 3 to 2; the caller does not set it again.
    list->removeCellAtIndex(0);
    EXPECT_EQ(list->getNumOfCells(), 2u);
    EXPECT_EQ(list->getTableView()->getCellsInUse().size(), 2u);

    // Off the stage the list takes no touches; back on, it does again.
    list->retain();
    list->removeFromParentAndCleanup(false);
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(list->getTableView()));
    scene->addChild(list);
    // Released after the scene has taken the list back, so there is a holder throughout the move.
    list->release();
    EXPECT_TRUE(director()->getTouchDispatcher()->isRegistered(list->getTableView()));
}
