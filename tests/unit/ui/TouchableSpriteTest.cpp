/*
 * Sends touches to sprites and checks when the begin and end callbacks run, in what order, and
 * with which node. The first table covers where a press starts, how far it moves and where it
 * ends; the second covers visibility, enabling and touchability. Both feed parameterized tests
 * that build a new sprite for each case. The remaining tests deal with touch priority, press
 * scaling, grey mode, removal from inside a callback and a missing picture.
 */
#include "UiFixture.h"
#include "engine/input/TouchDispatcher.h"
#include "uicontroll/TouchableSprite.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiTest;

namespace {

// The sprite is 100 x 40 centred at (200, 200): its content spans x 150..250, y 180..220.
// Margins: left 20, bottom 10, right 20, top 10.
struct HitCase {
    const char* name;
    // down() uses this point, move() each entry of the next field in turn, and up() the last
    // point.
    Vec2 start;
    std::vector<Vec2> moves;
    Vec2 end;
    bool pressed;  // the begin callback ran
    bool clicked;  // the end callback ran
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

// A press counts in the full margins, x 130..270 and y 170..230. A click needs the release inside
// a smaller area, with the left and bottom margins halved: x 140..270 and y 175..230. The move
// limit applies to the squared length of a single step: 6 and 4.8 give 36 + 23.04 = 59.04, 6 and
// 4.9 give 60.01. A slow drag of 5 a step adds only 25 each time, so it can travel far and still
// click.
const HitCase kHitCases[] = {
    {"centre", {200, 200}, {}, {200, 200}, true, true},
    {"outside every margin", {125, 200}, {}, {125, 200}, false, false},
    {"outer half of the left margin presses but never clicks", {135, 200}, {}, {135, 200}, true, false},
    {"inner half of the left margin clicks", {142, 200}, {}, {142, 200}, true, true},
    {"outer half of the bottom margin presses but never clicks", {200, 172}, {}, {200, 172}, true, false},
    {"inner half of the bottom margin clicks", {200, 176}, {}, {200, 176}, true, true},
    {"the whole right margin clicks", {268, 200}, {}, {268, 200}, true, true},
    {"the whole top margin clicks", {200, 229}, {}, {200, 229}, true, true},
    {"small steps under the threshold still click",
     {200, 200},
     {{205, 200}, {210, 200}, {215, 205}},
     {220, 205},
     true,
     true},
    {"a step just under the threshold (59.04) clicks",
     {200, 200},
     {{206, 204.8f}},
     {206, 204.8f},
     true,
     true},
    {"a step just over the threshold (60.01) suppresses the click",
     {200, 200},
     {{206, 204.9f}},
     {206, 204.9f},
     true,
     false},
    {"one long step suppresses the click even when the finger comes back",
     {200, 200},
     {{208, 200}, {204, 200}, {200, 200}},
     {200, 200},
     true,
     false},
    {"leaving the release area unpresses for good",
     {200, 200},
     {{205, 200},
      {210, 200},
      {215, 200},
      {220, 200},
      {225, 200},
      {230, 200},
      {235, 200},
      {240, 200},
      {245, 200},
      {250, 200},
      {255, 200},
      {260, 200},
      {265, 200},
      {270, 200},
      {275, 200},
      {270, 200},
      {265, 200}},
     {265, 200},
     true,
     false},
    {"released outside after pressing", {200, 200}, {}, {400, 400}, true, false},
};

class TouchableSpriteHit : public UiTest, public ::testing::WithParamInterface<HitCase> {};

}  // namespace

TEST_P(TouchableSpriteHit, MarginsHalfMarginsAndMoveThreshold) {
    const HitCase& c = GetParam();
    addPicture("card.png", 100, 40, Color4B(0, 128, 255, 255));
    Recorder began, ended;
    TouchableSprite* s = TouchableSprite::create("card.png");
    s->setPosition(200, 200);
    // The four numbers are margins around the sprite, not a position and a size: left, bottom,
    // right, top.
    s->setTouchRect(Rect(20, 10, 20, 10));
    s->setTouchBeginCallBack(began.callback());
    s->setTouchEndCallback(ended.callback());
    scene->addChild(s);

    down(c.start);
    for (const Vec2& p : c.moves) move(p);
    up(c.end);
    EXPECT_EQ(began.count(), c.pressed ? 1u : 0u);
    EXPECT_EQ(ended.count(), c.clicked ? 1u : 0u);
    // The last node is checked only after a click, since otherwise no callback has run to record
    // one.
    if (c.clicked) EXPECT_EQ(ended.last(), s);
    // Whatever the outcome, the sprite must not stay pressed after the finger is lifted.
    EXPECT_FALSE(s->isPressed());
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchableSpriteHit, ::testing::ValuesIn(kHitCases),
                         [](const ::testing::TestParamInfo<HitCase>& info) {
                             // Case names contain spaces, colons and brackets, which GoogleTest
                             // does not allow in test names; each becomes an underscore.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

namespace {
struct StateCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*prepare)(TouchableSprite* sprite, Node* parent);
    bool clicks;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
// Hiding a parent blocks the sprite although its own flag is still set. setVisible(true) also
// undoes an earlier setEnabled(false), so code that shows a disabled sprite has to disable it
// again to keep it inactive.
const StateCase kStateCases[] = {
    {"plain", [](TouchableSprite*, Node*) {}, true},
    {"hidden parent", [](TouchableSprite*, Node* parent) { parent->setVisible(false); }, false},
    {"hidden sprite", [](TouchableSprite* s, Node*) { s->setVisible(false); }, false},
    {"disabled", [](TouchableSprite* s, Node*) { s->setEnabled(false); }, false},
    {"showing enables again",
     [](TouchableSprite* s, Node*) {
         s->setEnabled(false);
         s->setVisible(true);
     },
     true},
    {"not touchable", [](TouchableSprite* s, Node*) { s->setTouchable(false); }, false},
    {"touchable again",
     [](TouchableSprite* s, Node*) {
         s->setTouchable(false);
         s->setTouchable(true);
     },
     true},
};
class TouchableSpriteState : public UiTest, public ::testing::WithParamInterface<StateCase> {};
}  // namespace

TEST_P(TouchableSpriteState, HiddenParentsDisabledAndUntouchable) {
    addPicture("card.png", 100, 40, Color4B(0, 128, 255, 255));
    Recorder ended;
    Node* parent = Node::create();
    scene->addChild(parent);
    TouchableSprite* s = TouchableSprite::create("card.png");
    s->setPosition(200, 200);
    s->setTouchEndCallback(ended.callback());
    parent->addChild(s);
    // Runs after the sprite has entered the scene, so each change acts on a sprite that is already
    // in place, and the single tap shows its effect.
    GetParam().prepare(s, parent);
    tap(Vec2(200, 200));
    EXPECT_EQ(ended.count(), GetParam().clicks ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchableSpriteState, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(UiTest, TouchableSpritePriorityChangeWaitsForReentry) {
    addPicture("card.png", 100, 40, Color4B(0, 128, 255, 255));
    std::vector<std::string> order;
    // Both callbacks write to one list, so the order of service can be read from it. Neither
    // sprite swallows the touch, and each tap therefore records two letters.
    struct Named : Ref {
        std::vector<std::string>* order = nullptr;
        void a(Node*) { order->push_back("a"); }
        void b(Node*) { order->push_back("b"); }
    } names;
    names.order = &order;
    TouchableSprite* a = TouchableSprite::create("card.png");
    TouchableSprite* b = TouchableSprite::create("card.png");
    a->setTouchBeginCallBack(CallFuncN::create(&names, ENGINE_CALLFUNC_N(Named::a)));
    b->setTouchBeginCallBack(CallFuncN::create(&names, ENGINE_CALLFUNC_N(Named::b)));
    // Set before the sprite joins the scene, so it is in force from the first tap. Sprite a keeps
    // the default of -128.
    b->setTouchPriority(-100);
    for (auto* s : {a, b}) {
        s->setPosition(200, 200);
        scene->addChild(s);
    }
    TouchDispatcher* td = director()->getTouchDispatcher();
    auto tapOnce = [&] {
        order.clear();
        tap(Vec2(200, 200));
        return order;
    };
    EXPECT_EQ(tapOnce(), (std::vector<std::string>{"a", "b"}));  // -128 before -100

    // A new priority is only stored while the sprite is registered; the dispatcher goes on using
    // -128.
    a->setTouchPriority(-50);
    EXPECT_EQ(td->getPriority(a), -128);
    EXPECT_EQ(tapOnce(), (std::vector<std::string>{"a", "b"}));  // still the old place

    // Removal drops the parent's reference, so this one keeps the sprite alive until it has been
    // added again.
    a->retain();
    a->removeFromParentAndCleanup(false);
    EXPECT_FALSE(td->isRegistered(a));
    scene->addChild(a);
    // The scene holds the sprite again, so the extra reference can go.
    a->release();
    EXPECT_EQ(td->getPriority(a), -50);
    // Now b at -100 comes before a at -50.
    EXPECT_EQ(tapOnce(), (std::vector<std::string>{"b", "a"}));

    b->setTouchPriority(-10);
    b->setTouchable(false);
    b->setTouchable(true);  // registering again also applies it
    EXPECT_EQ(td->getPriority(b), -10);
    // With b at -10 the order turns round once more, since a is still at -50.
    EXPECT_EQ(tapOnce(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(UiTest, TouchableSpriteScaleOnPressAndFrames) {
    addPicture("n.png", 60, 60, Color4B(255, 0, 0, 255));
    addPicture("p.png", 60, 60, Color4B(0, 255, 0, 255));
    TouchableSprite* s = TouchableSprite::create("n.png", "p.png");
    s->m_scaleOnPress = true;
    // The press scale is absolute and not a factor of the current one: a sprite at 0.5 goes to 1.2
    // while pressed and ends at 1.0, not back at 0.5.
    s->setScale(0.5f);
    s->setPosition(300, 300);
    scene->addChild(s);
    // The frames are compared by pointer with those in the cache, so the sprite has to show the
    // cached frame itself.
    SpriteFrame* normal = SpriteFrameCache::getInstance()->getSpriteFrameByName("n.png");
    SpriteFrame* pressed = SpriteFrameCache::getInstance()->getSpriteFrameByName("p.png");
    EXPECT_EQ(s->getDisplayFrame(), normal);
    down(Vec2(300, 300));
    EXPECT_FLOAT_EQ(s->getScaleX(), 1.2f);
    EXPECT_EQ(s->getDisplayFrame(), pressed);
    up(Vec2(300, 300));
    EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
    EXPECT_EQ(s->getDisplayFrame(), normal);
}

TEST_F(UiTest, TouchableSpriteCallbackTargetAndGrey) {
    addPicture("n.png", 60, 60, Color4B(255, 0, 0, 255));
    Recorder ended;
    Node* target = Node::create();
    TouchableSprite* s = TouchableSprite::create("n.png");
    Sprite* child = Sprite::createWithSpriteFrameName("n.png");
    s->addChild(child);
    // With a target set, the callback receives that node instead of the sprite that was tapped.
    s->setCallbackTarget(target);
    s->setTouchEndCallback(ended.callback());
    s->setPosition(300, 300);
    scene->addChild(s);
    tap(Vec2(300, 300));
    EXPECT_EQ(ended.last(), target);

    // The second argument says whether children follow: with false only the sprite turns grey,
    // with true the child changes as well, both when grey is switched on and when it is switched
    // off.
    s->setEnableGray(true, false);
    EXPECT_TRUE(s->isGreyMode());
    EXPECT_FALSE(child->isGreyMode());
    s->setEnableGray(true, true);
    EXPECT_TRUE(child->isGreyMode());
    s->setEnableGray(false, true);
    EXPECT_FALSE(s->isGreyMode());
    EXPECT_FALSE(child->isGreyMode());
}

TEST_F(UiTest, TouchableSpriteRemovedByItsOwnCallback) {
    addPicture("n.png", 60, 60, Color4B(255, 0, 0, 255));
    // The callback takes the sprite out of the scene while its touch is still being handled, so
    // sprite and dispatcher must get through the rest of that touch without the scene's reference.
    struct Remover : Ref {
        void remove(Node* n) { n->removeFromParent(); }
    } remover;
    TouchableSprite* s = TouchableSprite::create("n.png");
    s->setTouchEndCallback(CallFuncN::create(&remover, ENGINE_CALLFUNC_N(Remover::remove)));
    s->setPosition(300, 300);
    scene->addChild(s);
    // The sprite may be gone after this tap, so the checks below ask the scene and no longer use
    // s.
    tap(Vec2(300, 300));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tap(Vec2(300, 300));  // nothing left to call
}

TEST_F(UiTest, MissingPictureFallsBack) {
    TouchableSprite* s = TouchableSprite::create("no-such-picture.png");
    EXPECT_EQ(s->getDisplayFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName(CTools::kMissingPicture));
    EXPECT_EQ(s->getNormalName(), "no-such-picture.png");
}
