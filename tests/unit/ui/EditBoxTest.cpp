/*
 * Types into edit boxes and taps around them to pin down what text is kept, what the label shows,
 * who has focus and which callbacks run. A table of typing cases goes through one parameterized
 * test, where each case sets a byte limit, an input filter and a password flag before feeding its
 * pieces in order. The other tests cover focus passing between two fields, the blinking cursor,
 * disabled fields and title placement. Text arrives only while a field has focus, so setFocus() or
 * a tap comes before typing.
 */
#include "UiFixture.h"
#include "engine/input/IMEDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIEditBox.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiTest;

namespace {

const std::string kZhong = "\xe4\xb8\xad";  // a Chinese character, 3 bytes in UTF-8
const std::string kWen = "\xe6\x96\x87";

struct TypingCase {
    const char* name;
    // Counted in bytes, not characters; the cases without a length limit pass -1.
    int maxBytes;
    int limit;
    bool password;
    // Each entry is delivered as one insertion, so "cde" is accepted or refused as a unit. A
    // backspace has to be an entry of its own, because the test compares the whole piece with
    // "\b".
    std::vector<std::string> typed;  // "\b" is a backspace
    std::string text;                // kept
    std::string shown;               // on the label
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// TypingCase. A failure then prints the case name instead of the raw bytes of the struct.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

// With 4 bytes allowed, "ab" leaves 2, "cde" needs 3 and is dropped, and "f" still fits, giving
// "abf". With 5 allowed, the second 3-byte character finds only 2 left. A line feed ends the
// input, so the "b" typed after it is lost, while a carriage return is merely skipped and the "b"
// after it is kept.
const TypingCase kTypingCases[] = {
    {"digits up to three", 3, kLimitDigits, false, {"1", "2", "3", "4"}, "123", "123"},
    {"a letter in a digit field is dropped", -1, kLimitDigits, false, {"1", "a", "2"}, "12", "12"},
    {"a multi-byte character counts its bytes", 5, 0, false, {kZhong, kWen}, kZhong, kZhong},
    {"two of them fit in six bytes", 6, 0, false, {kZhong, kWen, "a"}, kZhong + kWen, kZhong + kWen},
    {"a piece longer than what is left is dropped whole", 4, 0, false, {"ab", "cde", "f"}, "abf", "abf"},
    {"password mask is one star per byte", -1, 0, true, {kZhong}, kZhong, "***"},
    {"password backspace keeps the rest", -1, 0, true, {"a", "b", "c", "\b"}, "ab", "**"},
    {"backspace removes a whole multi-byte character", -1, 0, false, {"a", kZhong, "\b"}, "a", "a"},
    {"masked backspace removes a whole multi-byte character", -1, 0, true, {"a", kZhong, "\b"}, "a", "*"},
    {"backspace on nothing", -1, 0, false, {"\b", "x"}, "x", "x"},
    {"non-ASCII only", -1, kLimitNonAscii2, false, {"a", kZhong, "1"}, kZhong, kZhong},
    {"names: digits, letters and non-ASCII",
     12,
     163,
     false,
     {"a", "Z", "1", kZhong, "!", " ", "_"},
     "aZ1" + kZhong,
     "aZ1" + kZhong},
    {"lower case only", -1, kLimitLower, false, {"a", "B", "c"}, "ac", "ac"},
    {"upper case only", -1, kLimitUpper, false, {"a", "B", "c"}, "B", "B"},
    {"only the first byte is tested", -1, kLimitDigits, false, {"1a"}, "1a", "1a"},
    {"the return key adds no line break", -1, 0, false, {"a", "\n", "b"}, "a", "a"},
    {"a carriage return is dropped", -1, 0, false, {"a", "\r", "b"}, "ab", "ab"},
    {"text before a line feed is kept", -1, 0, false, {"ab\ncd"}, "ab", "ab"},
};

class EditBoxTyping : public UiTest, public ::testing::WithParamInterface<TypingCase> {};

}  // namespace

TEST_P(EditBoxTyping, ByteAndInputLimits) {
    const TypingCase& c = GetParam();
    UIEditBox* field = UIEditBox::create("", 20, 200, 20, 1);
    field->setPosition(100, 100);
    // The limits and the mask are set before the first piece arrives, so they apply to the whole
    // input.
    field->setMaxCharCount(c.maxBytes);
    field->setInputLimit(c.limit);
    field->enablePassWord(c.password);
    scene->addChild(field);
    field->setFocus();
    for (const std::string& piece : c.typed) {
        if (piece == "\b")
            backspace();
        else
            type(piece);
    }
    EXPECT_EQ(field->getString(), c.text);
    // The qualified call skips the edit box's own getString() and reads what the label draws. In
    // password mode the two differ: one 3-byte character is kept as text but drawn as "***".
    EXPECT_EQ(field->LabelTTF::getString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditBoxTyping, ::testing::ValuesIn(kTypingCases),
                         [](const ::testing::TestParamInfo<TypingCase>& info) {
                             std::string n = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in test
                             // names and needs them unique, so two case names must not differ in
                             // punctuation alone. The cast matters because isalnum() is undefined
                             // for negative char values.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(UiTest, EditBoxFocusMovesBetweenFields) {
    // Fields never claim a touch: a sprite under them still sees it.
    addPicture("under.png", 400, 400, Color4B(0, 0, 0, 255));
    Recorder below;
    TouchableSprite* under = TouchableSprite::create("under.png");
    // The 400 x 400 picture spans 0 to 400 on both axes, so it lies under both fields but not
    // under (700, 600).
    under->setPosition(200, 200);
    under->setTouchBeginCallBack(below.callback());
    scene->addChild(under, -1);
    UIEditBox* first = UIEditBox::create("", 20, 200, 30, 1);
    UIEditBox* second = UIEditBox::create("", 20, 200, 30, 1);
    first->setPosition(100, 100);
    second->setPosition(100, 300);
    scene->addChild(first);
    scene->addChild(second);
    IMEDispatcher* ime = IMEDispatcher::getInstance();

    struct Step {
        Vec2 touch;
        bool firstFocus, secondFocus;
        IMEDelegate* attached;
    };
    // The steps depend on each other: focus goes to the first field, the second, back to the
    // first, and then to neither. The last tap hits no field, which must also detach the keyboard
    // input.
    const Step steps[] = {
        {{150, 110}, true, false, first},
        {{150, 310}, false, true, second},
        {{150, 110}, true, false, first},
        {{700, 600}, false, false, nullptr},
    };
    for (const Step& s : steps) {
        tap(s.touch);
        EXPECT_EQ(first->isFocus(), s.firstFocus);
        EXPECT_EQ(second->isFocus(), s.secondFocus);
        EXPECT_EQ(ime->getAttached(), s.attached);
        EXPECT_EQ(first->getCursor()->isVisible(), s.firstFocus);
        EXPECT_EQ(second->getCursor()->isVisible(), s.secondFocus);
    }
    // Three of the four taps land on the sprite; the one at (700, 600) misses it.
    EXPECT_EQ(below.count(), 3u);
}

TEST_F(UiTest, EditBoxCursorBlinksAndCallbacksRunInOrder) {
    UIEditBox* field = UIEditBox::create("", 20, 200, 30, 1);
    field->setPosition(100, 100);
    scene->addChild(field);
    std::vector<int> events;
    // Each method records its own number, so the vector shows the order in which the callbacks
    // ran.
    struct Probe : Ref {
        std::vector<int>* events = nullptr;
        void c0(Node*) { events->push_back(0); }
        void c1(Node*) { events->push_back(1); }
        void c2(Node*) { events->push_back(2); }
        void c3(Node*) { events->push_back(3); }
        void c4(Node*) { events->push_back(4); }
        void c5(Node*) { events->push_back(5); }
        void c6(Node*) { events->push_back(6); }
    } probe;
    probe.events = &events;
    field->regCallBack(kEditTextChanged, CallFuncN::create(&probe, ENGINE_CALLFUNC_N(Probe::c0)));
    field->regCallBack(kEditBeforeInsert, CallFuncN::create(&probe, ENGINE_CALLFUNC_N(Probe::c1)));
    field->regCallBack(kEditAfterDelete, CallFuncN::create(&probe, ENGINE_CALLFUNC_N(Probe::c2)));
    field->regCallBack(kEditFocusGained, CallFuncN::create(&probe, ENGINE_CALLFUNC_N(Probe::c3)));
    field->regCallBack(kEditFocusLost, CallFuncN::create(&probe, ENGINE_CALLFUNC_N(Probe::c4)));
    field->regCallBack(kEditKeyboardShown, CallFuncN::create(&probe, ENGINE_CALLFUNC_N(Probe::c5)));
    field->regCallBack(kEditKeyboardHidden, CallFuncN::create(&probe, ENGINE_CALLFUNC_N(Probe::c6)));

    tap(Vec2(150, 110));
    ASSERT_FALSE(events.empty());
    // Only the last event is checked: gaining focus comes after anything else the tap reports. The
    // list is then cleared so that the typing below starts from nothing.
    EXPECT_EQ(events.back(), 3);
    events.clear();
    type("ab");
    backspace();
    // "ab" arrives as one piece and gives a single pair, 1 before the insertion and 0 after the
    // change. The backspace gives 2 and then 0.
    EXPECT_EQ(events, (std::vector<int>{1, 0, 2, 0}));

    // The cursor follows the text and flips every half second (shared clock).
    EXPECT_TRUE(field->isBlinking());
    step();
    EXPECT_FLOAT_EQ(field->getCursor()->getPositionX(), field->getContentSize().width + 2);
    const bool shown = field->getCursor()->isVisible();
    // 31 steps at 60 a second are just over half a second, enough for exactly one flip.
    step(31);
    EXPECT_NE(field->getCursor()->isVisible(), shown);
    field->clearAllString();
    step();
    // An empty field has no text width, so only the fixed gap of 2 remains.
    EXPECT_FLOAT_EQ(field->getCursor()->getPositionX(), 2);

    // Hiding the keyboard is reported separately from losing focus, which is reported when the tap
    // lands elsewhere.
    IMEDispatcher::getInstance()->dispatchKeyboardHidden();
    EXPECT_EQ(events.back(), 6);
    tap(Vec2(700, 600));
    EXPECT_EQ(events.back(), 4);
    EXPECT_FALSE(field->isBlinking());
    EXPECT_FALSE(field->getCursor()->isVisible());
}

TEST_F(UiTest, EditBoxWithoutCursorOrDisabled) {
    UIEditBox* field = UIEditBox::create("", 20, 200, 30, 1);
    field->setPosition(100, 100);
    field->setEnableCursor(false);
    scene->addChild(field);
    tap(Vec2(150, 110));
    EXPECT_TRUE(field->isFocus());
    EXPECT_FALSE(field->isBlinking());
    // 40 steps are longer than one half-second flip, so a blinking cursor would have had time to
    // show itself.
    step(40);
    EXPECT_FALSE(field->getCursor()->isVisible());
    type("a");
    EXPECT_EQ(field->getString(), "a");

    // Focus is dropped first, so the checks below prove that a disabled field refuses new focus,
    // both from a tap and from setFocus().
    field->loseFocus();
    field->setEnable(false);
    tap(Vec2(150, 110));
    EXPECT_FALSE(field->isFocus());
    field->setFocus();
    EXPECT_FALSE(field->isFocus());
}

TEST_F(UiTest, EditBoxPriorityAndTitle) {
    UIEditBox* field = UIEditBox::create("", 20, 200, 30, 1);
    field->setTouchPriority(-501);
    scene->addChild(field);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(field), -501);
    field->setTitle("name", kTitleLeft);
    ASSERT_NE(field->getTitleNode(), nullptr);
    const float h = 30;
    struct Place {
        int pos;
        Vec2 anchor, at;
    };
    // For a height of 30 the 0.15 share is 4.5. Left and right titles therefore sit at y 19.5, the
    // top one at 34.5 and the bottom one at -4.5. The right title starts at x 210, which is 10
    // past the field's width of 200.
    const Place places[] = {
        {kTitleLeft, {1, 0.5f}, {0, h / 2 + 0.15f * h}},
        {kTitleTop, {0, 0}, {5, 1.15f * h}},
        {kTitleRight, {0, 0.5f}, {210, h / 2 + 0.15f * h}},
        {kTitleBottom, {0, 1}, {10, -0.15f * h}},
    };
    for (const Place& p : places) {
        field->updateTitlePos(p.pos);
        EXPECT_EQ(field->getTitleNode()->getAnchorPoint(), p.anchor) << p.pos;
        EXPECT_EQ(field->getTitleNode()->getPosition(), p.at) << p.pos;
    }
    field->updateTitlePos(7);  // stored, changes nothing
    EXPECT_EQ(field->getTitleNode()->getPosition(), places[3].at);
    // The new space is only stored here; the title moves at the next updateTitlePos() with a known
    // place, where its x goes from 10 to 20.
    field->setXSpace(15);
    EXPECT_EQ(field->getTitleNode()->getPosition(), places[3].at);
    field->updateTitlePos(kTitleBottom);
    EXPECT_EQ(field->getTitleNode()->getPosition(), Vec2(20, -0.15f * h));
}
