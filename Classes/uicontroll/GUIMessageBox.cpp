/*
 * Builds modal message boxes on top of Dialog, and a separate speech bubble that does not block
 * input. A box is set up in a fixed order: panel, size and touch priority first, then the buttons
 * or field that are placed on the panel and take their priority from it. Button presses and the
 * timer of a timed box all end in onButton, which hides the box and then runs the callback with
 * the box as the sender, carrying the pressed button's tag and pointer. The bubble measures its
 * text first, then sizes and flips its background to match.
 */
#include "uicontroll/GUIMessageBox.h"

#include <cstdio>
#include <cstdlib>

#include "Tools.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/UIEditBox.h"
#include "uicontroll/UIPictures.h"

using namespace engine;

namespace {
constexpr const char* kInputBg = "textBackground.png";
}

GUIMessageBox::~GUIMessageBox() { uictl::replaceCallback(m_callback, nullptr); }

// Must run before any button, title or field is made: they need the panel, its size and the
// priority set here.
bool GUIMessageBox::initBox(const std::string& bgPicture, float width, float height) {
    if (!Dialog::init()) return false;
    initWithBg(bgPicture, Color4B(0, 0, 0, 200));
    setBgSize(width, height);
    // The qualified call bypasses this class's override, which exists to pass the priority on to
    // controls; there are none yet.
    Layer::setTouchPriority(kTouchPriority);
    m_titleSpaceY = 0;
    m_btnSpaceY = 0;
    // Every label made from here on takes the box's look until someone changes it again.
    CTools::setFontInfo(25, Color3B(0, 255, 255), std::string());
    return true;
}

// Count must be 1 or 2, as the array below has two entries. Tags follow its order: a lone OK
// button gets 0, while in a two-button box Cancel gets 0 and OK gets 1. A callback that reads the
// tag has to know which kind of box it serves.
void GUIMessageBox::addButtons(int count) {
    m_buttonCount = count;
    if (count == 1) {
        m_okButton =
            GUIButton::create("green_normal_min.png", "green_down_min.png", "ok_normal.png", "ok_down.png");
    } else {
        m_cancelButton = GUIButton::create("green_normal_min.png", "green_normal_min.png",
                                           "cancel_normal.png", "cancel_down.png");
        m_okButton =
            GUIButton::create("red_normal_min.png", "red_down_min.png", "ok_normal.png", "ok_down.png");
    }
    GUIButton* buttons[2] = {count == 1 ? m_okButton : m_cancelButton, count == 1 ? nullptr : m_okButton};
    for (int i = 0; i < count; ++i) {
        GUIButton* b = buttons[i];
        b->setTag(i);
        // One below the box's own priority, so the button receives a touch before the box swallows
        // it.
        b->setTouchPriority(controlPriority());
        b->SetCallback(CallFuncN::create(this, ENGINE_CALLFUNC_N(GUIMessageBox::onButton)));
        if (m_bg != nullptr)
            m_bg->addChild(b);
        else
            addChild(b);
    }
    layoutButtons();
}

// Places buttons at a quarter of the panel's height. On a 550 by 350 panel, y is 87.5 plus the
// offset; Cancel is at x = 137.5 and OK at 412.5, while a single button is centred at 275.
void GUIMessageBox::layoutButtons() {
    const Size panel = m_bg != nullptr ? m_bg->getContentSize() : getContentSize();
    const float w = panel.width, h = panel.height;
    if (m_buttonCount == 1 && m_okButton != nullptr) {
        m_okButton->setPosition(w / 2, h / 4 + m_btnSpaceY);
    } else if (m_buttonCount == 2) {
        m_cancelButton->setPosition(w / 4, h / 4 + m_btnSpaceY);
        m_okButton->setPosition(w / 4 + w / 2, h / 4 + m_btnSpaceY);
    }
}

GUIMessageBox* GUIMessageBox::createWithOneButton(const std::string& bgPicture, float width, float height) {
    auto* box = new GUIMessageBox();
    box->initBox(bgPicture, width, height);
    box->addButtons(1);
    box->autorelease();
    return box;
}

GUIMessageBox* GUIMessageBox::createWithTwoButtons(const std::string& bgPicture, float width, float height) {
    auto* box = new GUIMessageBox();
    box->initBox(bgPicture, width, height);
    box->addButtons(2);
    box->autorelease();
    return box;
}

GUIMessageBox* GUIMessageBox::createWithInputBox(const std::string& title, int maxValue) {
    GUIMessageBox* box = createWithTwoButtons(kDefaultPanel, 550, 350);
    box->m_maxValue = maxValue;
    // Replaces the default colour that initBox set, so the title made at the end of this method is
    // affected too.
    CTools::setFontColor(Color3B(255, 255, 255));
    UIEditBox* field = UIEditBox::create("1", 30, 80, 30, 1);
    field->regCallBack(kEditTextChanged,
                       CallFuncN::create(box, ENGINE_CALLFUNC_N(GUIMessageBox::onInputChanged)));
    field->setInputLimit(kLimitDigits);
    field->setTouchPriority(box->controlPriority());
    field->setEditBg(kInputBg);
    field->setCursorColor(Color3B(255, 255, 255));
    field->setMaxCharCount(3);
    Node* panel = box->m_bg != nullptr ? static_cast<Node*>(box->m_bg) : static_cast<Node*>(box);
    const Size ps = panel->getContentSize();
    field->setPosition(ps.width / 2 - 40, ps.height / 2);
    panel->addChild(field);
    box->m_inputBox = field;
    // Set before setTitle, which lays the title out with it: 350 * 0.65 + 50 puts the title at y =
    // 277.5, clear of the field at 175.
    box->m_titleSpaceY = 50;
    box->setTitle(title);
    return box;
}

// Makes a box without buttons that closes after the given time. The caller can still set a
// callback on the returned box, because the timer has not fired yet.
GUIMessageBox* GUIMessageBox::showTextWithTime(const std::string& text, float seconds, float width,
                                               float height) {
    auto* box = new GUIMessageBox();
    box->initBox(kDefaultPanel, width, height);
    box->autorelease();
    box->setTitle(text);
    if (box->m_title != nullptr && box->m_bg != nullptr) {
        const Size ps = box->m_bg->getContentSize();
        // Overrides the higher position setTitle has just given; a later setTitelSpaceY would move
        // the text back up there.
        box->m_title->setPosition(ps.width / 2, ps.height / 2);
    }
    box->show(nullptr);
    box->scheduleOnce(ENGINE_SCHEDULE(GUIMessageBox::onTimeUp), seconds);
    return box;
}

// The box stands in for the button, so its tag stays as it was and its user data points to the box
// itself. A callback can tell a timeout from a press that way.
void GUIMessageBox::onTimeUp(float dt) { onButton(this); }

void GUIMessageBox::setTouchPriority(int priority) {
    // Has to come first, since controlPriority is worked out from the value stored here.
    Layer::setTouchPriority(priority);
    if (m_okButton != nullptr) m_okButton->setTouchPriority(controlPriority());
    if (m_cancelButton != nullptr) m_cancelButton->setTouchPriority(controlPriority());
    if (m_inputBox != nullptr) m_inputBox->setTouchPriority(controlPriority());
}

void GUIMessageBox::setTitle(const std::string& text) { setTitle(CTools::createLabelTTF(text)); }

// Null keeps the present title. A node that already has a parent stays under it; otherwise it
// joins the panel, or the box when there is no panel.
void GUIMessageBox::setTitle(Node* node) {
    if (node == nullptr) return;
    // Setting the same node again must not detach it, as that could drop its last reference before
    // it is used below.
    if (m_title != nullptr && m_title != node) m_title->removeFromParent();
    m_title = node;
    m_title->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size panel = m_bg != nullptr ? m_bg->getContentSize() : getContentSize();
    if (auto* label = dynamic_cast<LabelTTF*>(node)) {
        // Wraps at 80% of the panel, 440 on a 550-wide one, and leaves the height open.
        label->setDimensions(Size(0.8f * panel.width, 0));
        label->setHorizontalAlignment(TextHAlignment::CENTER);
        label->setVerticalAlignment(TextVAlignment::CENTER);
    }
    if (m_title->getParent() == nullptr) {
        if (m_bg != nullptr)
            m_bg->addChild(m_title);
        else
            addChild(m_title);
    }
    layoutTitle();
}

void GUIMessageBox::layoutTitle() {
    if (m_title == nullptr) return;
    const Size panel = m_bg != nullptr ? m_bg->getContentSize() : getContentSize();
    m_title->setPosition(panel.width / 2, panel.height * 0.65f + m_titleSpaceY);
}

void GUIMessageBox::setTitelSpaceY(int dy) {
    m_titleSpaceY = dy;
    layoutTitle();
}

void GUIMessageBox::setBtnSpaceY(int dy) {
    m_btnSpaceY = dy;
    layoutButtons();
}

void GUIMessageBox::setCallBack(CallFuncN* callback) { uictl::replaceCallback(m_callback, callback); }

void GUIMessageBox::show(Node* parent) {
    Dialog::show(parent);
    // Raises the box above siblings with a lower order. The parent is tested because the box may
    // not have been added anywhere.
    if (getParent() != nullptr) getParent()->reorderChild(this, kShowZOrder);
}

void GUIMessageBox::onButton(Node* button) {
    // Hiding may drop the last reference to the box: keep it until the callback has run.
    retain();
    // Hidden before the callback runs, so the callback can open another window without this one
    // still on screen.
    hide();
    if (m_callback != nullptr && button != nullptr) {
        // The callback receives the box, so the button's identity travels in the box's tag and
        // user data, overwriting what was there. A null button hides the box without running the
        // callback.
        setTag(button->getTag());
        setUserData(button);
        uictl::runCallback(m_callback, this, this);
    }
    release();
}

// Keeps the number within the limit as the player types: with a limit of 50, "75" becomes "50". An
// emptied field reads as 0 and is left empty, so the player can type a new number. Input too large
// for a long is held at the largest long by strtol and is cut to the limit as well.
void GUIMessageBox::onInputChanged(Node* field) {
    if (m_inputBox == nullptr) return;
    const long value = std::strtol(m_inputBox->getString().c_str(), nullptr, 10);
    char buf[16];
    if (value > m_maxValue) {
        std::snprintf(buf, sizeof buf, "%d", m_maxValue);
        m_inputBox->setString(std::string(buf));
    } else if (value < 0) {
        m_inputBox->setString(std::string("1"));
    }
}

// Returns the raw text, which may be empty even when there is a field; callers must handle that
// before converting it.
std::string GUIMessageBox::getInputString() const {
    return m_inputBox != nullptr ? m_inputBox->getString() : std::string();
}

// ------------------------------------------------------------------ CChatMsgBox

CChatMsgBox* CChatMsgBox::create() {
    auto* box = new CChatMsgBox();
    box->init();
    box->autorelease();
    return box;
}

bool CChatMsgBox::init() {
    Node::init();
    const Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    m_bubble = CTools::createScale9(GUIMessageBox::kDefaultPanel, uictl::kFallbackPicture);
    if (m_bubble != nullptr) {
        // Anchored at the top left, the bubble grows downwards and to the right from the node's
        // origin as the text gets longer.
        m_bubble->setAnchorPoint(Vec2(0, 1));
        // The insets mark the borders that keep their size while the middle stretches.
        m_bubble->setInsetLeft(50);
        m_bubble->setInsetTop(80);
        m_bubble->setInsetRight(85);
        m_bubble->setInsetBottom(30);
        addChild(m_bubble);
    }
    m_text = CTools::createLabelTTF("");
    if (m_text != nullptr) {
        m_text->setDimensions(Size(300, 0));
        m_text->setPosition(30, -35);
        m_text->setHorizontalAlignment(TextHAlignment::LEFT);
        m_text->setVerticalAlignment(TextVAlignment::TOP);
        m_text->setAnchorPoint(Vec2(0, 1));
        addChild(m_text, 1);
    }
    // The text starts 35 below the top, so 40 extra leaves 5 beneath it: a text 60 high gives a
    // bubble 100 high.
    if (m_bubble != nullptr)
        m_bubble->setPreferredSize(Size(340, (m_text ? m_text->getContentSize().height : 0) + 40));
    return true;
}

// The order matters: the text is set, then measured for the bubble, and the bubble's new height is
// then used to place it. With zero or negative seconds no removal is scheduled and the bubble
// stays until someone takes it away.
void CChatMsgBox::setText(const std::string& text, int pos, float seconds) {
    if (m_text != nullptr) m_text->setString(text);
    if (m_bubble != nullptr)
        m_bubble->setPreferredSize(Size(340, (m_text ? m_text->getContentSize().height : 0) + 40));
    applyPos(pos);
    if (seconds > 0) runAction(Sequence::create(DelayTime::create(seconds), RemoveSelf::create(true)));
}

// Padding grows with the width: 300 gives a bubble 330 wide and 60 higher than its text. The
// current direction is applied again because the flipped positions depend on the bubble's size.
void CChatMsgBox::setWidth(float width) {
    if (m_text != nullptr) m_text->setDimensions(Size(width, 0));
    const float textHeight = m_text != nullptr ? m_text->getContentSize().height : 0;
    if (m_bubble != nullptr) m_bubble->setPreferredSize(Size(width * 1.1f, textHeight + width * 0.2f));
    applyPos(m_pos);
}

// Turns only the background, so the text, a sibling of it, stays readable. An unknown value
// changes nothing, and the remembered direction is kept.
void CChatMsgBox::applyPos(int pos) {
    if (m_bubble == nullptr) return;
    const Size b = m_bubble->getContentSize();
    switch (pos) {
        case kPlain:
            m_bubble->setRotationX(0);
            m_bubble->setRotationY(0);
            m_bubble->setPosition(0, 0);
            break;
        case kPointDown:
            m_bubble->setRotationX(180);
            m_bubble->setRotationY(0);
            // Flipping about the top edge makes the bubble rise from its position. Lowering it by
            // its height brings it back over the text: a bubble 100 high again covers -100 to 0.
            m_bubble->setPosition(0, -b.height);
            break;
        case kPointDownRight:
            m_bubble->setRotationX(180);
            m_bubble->setRotationY(180);
            // Flipped both ways, the bubble also extends to the left, so it is moved right by its
            // width plus 10. One 340 wide then covers x from 10 to 350.
            m_bubble->setPosition(b.width + 10, -b.height);
            break;
        default:
            return;
    }
    m_pos = pos;
}
