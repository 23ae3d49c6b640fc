/*
 * Drives message boxes and dialogs with simulated taps and key input, then reads back their tags,
 * parents, touch priorities and label positions. BoxTest supplies plain-coloured pictures under
 * fixed names, and onPanel() turns panel coordinates into window points for tap(). Touch order
 * matters in several tests: a lower priority number is served first, so a control has to sit one
 * below the box or dialog that carries it. Tests that look at a box or dialog after it has left
 * the scene retain it before it is shown and release it at the end.
 */
#include "UiFixture.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/Dialog.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/UIEditBox.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiTest;

namespace {
class BoxTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* name : {"dakuangkuangbeijing.png", "green_normal_min.png", "green_down_min.png",
                                 "red_normal_min.png", "red_down_min.png", "textBackground.png"})
            addPicture(name, 120, 50, Color4B(30, 90, 30, 255));
        for (const char* name : {"ok_normal.png", "ok_down.png", "cancel_normal.png", "cancel_down.png"})
            addPicture(name, 60, 20, Color4B(250, 250, 250, 255));
    }
    // Panel 550 x 350 centred in the window: its origin is at (205, 145).
    static Vec2 onPanel(float x, float y) { return Vec2(205 + x, 145 + y); }
};
}  // namespace

TEST_F(BoxTest, MessageBoxTags) {
    struct Case {
        const char* what;
        bool twoButtons;
        Vec2 press;  // on the panel
        int tag;
    };
    // One button at (W/2, H/4); two at (W/4, H/4) and (3W/4, H/4).
    const Case cases[] = {
        {"one-button OK", false, {275, 87.5f}, 0},
        {"two-button cancel", true, {137.5f, 87.5f}, 0},
        {"two-button OK", true, {412.5f, 87.5f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder answer;
        GUIMessageBox* box = c.twoButtons
                                 ? GUIMessageBox::createWithTwoButtons("dakuangkuangbeijing.png", 550, 350)
                                 : GUIMessageBox::createWithOneButton("dakuangkuangbeijing.png", 550, 350);
        box->retain();  // hiding drops the scene's reference
        // 77 is neither of the expected answers, so a tag of 0 or 1 afterwards must have been
        // written by the tap.
        box->setTag(77);
        box->setCallBack(answer.callback());
        box->show();
        EXPECT_EQ(box->getParent(), scene);
        EXPECT_EQ(box->getZOrder(), 300);
        TouchDispatcher* td = director()->getTouchDispatcher();
        EXPECT_EQ(td->getPriority(box), -550);
        EXPECT_EQ(td->getPriority(box->getOkButton()->getControlButton()), -551);
        tap(onPanel(c.press.x, c.press.y));
        ASSERT_EQ(answer.count(), 1u);
        EXPECT_EQ(answer.last(), box);
        EXPECT_EQ(box->getTag(), c.tag);
        // The user data names the button that was pressed, which separates the lone OK button from
        // cancel although both leave tag 0.
        EXPECT_EQ(box->getUserData(), c.tag == 1 || !c.twoButtons ? box->getOkButton() : box->getCancelBtn());
        EXPECT_EQ(box->getParent(), nullptr);  // hidden
        box->release();
    }
}

TEST_F(BoxTest, MessageBoxIsModalAndKeepsItsButtonsAhead) {
    Recorder behind, answer;
    GUIButton* under = GUIButton::create("green_normal_min.png", "green_down_min.png");
    // The plain button lies exactly under the box's OK button, so the same tap point can serve
    // either one, and the counters show which of them got it.
    under->setPosition(onPanel(275, 87.5f));
    under->SetCallback(behind.callback());
    scene->addChild(under);

    GUIMessageBox* box = GUIMessageBox::createWithOneButton("dakuangkuangbeijing.png", 550, 350);
    box->retain();
    box->setCallBack(answer.callback());
    box->show();
    tap(Vec2(20, 20));  // anywhere: swallowed by the box
    tap(onPanel(275, 87.5f));
    EXPECT_EQ(behind.count(), 0u);
    EXPECT_EQ(answer.count(), 1u);

    // Moved ahead of something else, the box takes its buttons along.
    box->setTouchPriority(-700);
    // The answer to the first tap hid the box, so it has to be shown again before the new priority
    // can be tried with a tap.
    box->show();
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(box->getOkButton()->getControlButton()), -701);
    tap(onPanel(275, 87.5f));
    EXPECT_EQ(answer.count(), 2u);
    tap(onPanel(275, 87.5f));  // the box is gone: the button behind gets it
    EXPECT_EQ(behind.count(), 1u);
    box->release();
}

// Two buttons sit on the same background and differ in place and touch priority. The dialog is at
// -140, so a control needs -141, the value of controlPriority(), to be asked before it.
TEST_F(BoxTest, DialogControlsNeedThePriorityAheadOfTheDialog) {
    Dialog* dialog = Dialog::create();
    dialog->initWithBg("dakuangkuangbeijing.png", Color4B(0, 0, 0, 100));
    dialog->setBgSize(550, 350);
    EXPECT_EQ(dialog->getTouchPriority(), -140);
    EXPECT_EQ(dialog->controlPriority(), -141);
    Recorder plain, ahead;
    GUIButton* atDefault =
        GUIButton::create("green_normal_min.png", "green_down_min.png", "ok_normal.png", "ok_down.png");
    atDefault->setPosition(100, 100);
    atDefault->SetCallback(plain.callback());
    dialog->getBg()->addChild(atDefault);
    GUIButton* atControl =
        GUIButton::create("green_normal_min.png", "green_down_min.png", "ok_normal.png", "ok_down.png");
    atControl->setPosition(400, 100);
    atControl->setTouchPriority(dialog->controlPriority());
    atControl->SetCallback(ahead.callback());
    dialog->getBg()->addChild(atControl);
    dialog->show();
    tap(onPanel(100, 100));
    tap(onPanel(400, 100));
    EXPECT_EQ(plain.count(), 0u);  // -133 behind a swallowing -140 layer never sees a touch
    EXPECT_EQ(ahead.count(), 1u);
}

TEST_F(BoxTest, DialogCloseRules) {
    Dialog* dialog = Dialog::create();
    // The dialog is closed and shown several times below, and this reference keeps it alive while
    // it has no parent.
    dialog->retain();
    dialog->show();
    EXPECT_EQ(dialog->getOpacity(), 200);
    EXPECT_TRUE(director()->getTouchDispatcher()->isRegistered(dialog));
    // With closing forbidden, close() still runs half of its work: the dialog keeps its parent but
    // its touches are switched off.
    dialog->setClosabel(false);
    dialog->close();
    EXPECT_EQ(dialog->getParent(), scene);   // not closable: stays
    EXPECT_FALSE(dialog->isTouchEnabled());  // but stops taking touches
    dialog->setClosabel(true);
    dialog->close();
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(dialog));
    dialog->close();  // again: nothing
    dialog->setCloseOnClick(true);
    // close() switched touches off earlier, so the tap below can close the dialog only if show()
    // has switched them on again.
    dialog->show();
    tap(Vec2(10, 10));
    EXPECT_EQ(dialog->getParent(), nullptr);
    Node* holder = Node::create();
    scene->addChild(holder);
    // Given a node, show() hangs the dialog under that node instead of the running scene, here at
    // z-order 128.
    dialog->show(holder);
    EXPECT_EQ(dialog->getParent(), holder);
    EXPECT_EQ(dialog->getZOrder(), 128);
    EXPECT_TRUE(director()->getTouchDispatcher()->isRegistered(dialog));
    dialog->hide();
    dialog->release();
}

TEST_F(BoxTest, MessageBoxChangesTheDefaultLabelLook) {
    GUIMessageBox* box = GUIMessageBox::createWithOneButton("dakuangkuangbeijing.png", 550, 350);
    // This label has nothing to do with the box, yet it takes colour (0, 255, 255) and size 25:
    // creating a message box changes the shared defaults for labels made afterwards.
    LabelTTF* later = CTools::createLabelTTF("later");
    EXPECT_EQ(later->getColor(), Color3B(0, 255, 255));
    EXPECT_EQ(later->getFontSize(), 25);
    box->setTitle("title");
    auto* title = dynamic_cast<LabelTTF*>(box->getTitle());
    ASSERT_NE(title, nullptr);
    // The title is centred at 65% of the panel height, 227.5 for 350, and its text area is 440
    // wide, four fifths of 550.
    EXPECT_EQ(title->getPosition(), Vec2(275, 350 * 0.65f));
    EXPECT_EQ(title->getDimensions().width, 440);
    // The spacing setters shift from the standard place: the title goes from 227.5 to 237.5, and
    // the button from 87.5 to 107.5.
    box->setTitelSpaceY(10);
    EXPECT_EQ(title->getPosition(), Vec2(275, 350 * 0.65f + 10));
    box->setBtnSpaceY(20);
    EXPECT_EQ(box->getOkButton()->getPosition(), Vec2(275, 87.5f + 20));
}

TEST_F(BoxTest, InputBoxKeepsItsValueInRange) {
    GUIMessageBox* box = GUIMessageBox::createWithInputBox("how many", 50);
    box->show();
    UIEditBox* field = box->getInputBox();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(box->getInputString(), "1");
    EXPECT_EQ(field->getTouchPriority(), -551);
    EXPECT_EQ(field->getColor(), Color3B(255, 255, 255));
    field->setFocus();
    // The box starts at "1", so the field is emptied first; otherwise the first 9 would be
    // appended to that 1.
    field->clearAllString();
    struct Case {
        std::string typed;
        std::string shown;
    };
    // The rows run on one field, so their order matters. 9 stays, a second 9 makes 99 and is cut
    // to the maximum of 50, x is refused, and 7 would make 507, which is cut to 50 again.
    const Case cases[] = {{"9", "9"}, {"9", "50"}, {"x", "50"}, {"7", "50"}};
    for (const Case& c : cases) {
        type(c.typed);
        EXPECT_EQ(box->getInputString(), c.shown) << c.typed;
    }
    backspace();
    EXPECT_EQ(box->getInputString(), "5");
    // A box without an input field answers with an empty string.
    EXPECT_EQ(GUIMessageBox::createWithOneButton("dakuangkuangbeijing.png", 550, 350)->getInputString(), "");
}

TEST_F(BoxTest, TimedTextHidesItself) {
    GUIMessageBox* box = GUIMessageBox::showTextWithTime("saved", 1.5f, 400, 200);
    box->retain();
    EXPECT_EQ(box->getParent(), scene);
    EXPECT_EQ(box->getOkButton(), nullptr);
    EXPECT_EQ(box->getTitle()->getPosition(), Vec2(200, 100));
    // At 60 steps a second the 1.5 s run out after 90 steps: the box is still there after 60 and
    // gone after 100.
    step(60);
    EXPECT_EQ(box->getParent(), scene);
    step(40);
    EXPECT_EQ(box->getParent(), nullptr);
    box->release();
}
