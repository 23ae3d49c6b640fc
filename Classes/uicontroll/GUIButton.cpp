/*
 * Builds a button and a check box out of simpler touch controls and reports their use through a
 * node callback. GUIButton creates backgrounds and titles, hands them to an inner ControlButton
 * and forwards priority and enabling to it; a release inside comes back through onPressed.
 * GUICheckBox does the same with a TouchableSprite, whose touch end reaches touched, flips the
 * state and then runs the callback. Both give up their callback in the destructor.
 */
#include "uicontroll/GUIButton.h"

#include "Tools.h"
#include "engine/render/Sprite.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/TouchableSprite.h"

using namespace engine;

namespace {
// Makes the title a child of the background, so it shows and hides with it. The position is in the
// background's own coordinates: a 120 x 40 background puts the title at (60, 20). A title that
// already has a parent must leave it first, without cleanup so that its actions survive.
void centreOn(Node* title, Node* background) {
    if (title == nullptr || background == nullptr) return;
    const Size s = background->getContentSize();
    title->setPosition(s.width / 2, s.height / 2);
    if (title->getParent() != nullptr) title->removeFromParentAndCleanup(false);
    background->addChild(title);
}
}  // namespace

GUIButton* GUIButton::create(const std::string& normalBg, const std::string& pressedBg, Node* titleNode) {
    auto* b = new GUIButton();
    // The same node goes in as control title and as normal title: the first makes the control
    // button display it, the second lets setTitleNode find it later.
    b->initWith(normalBg, pressedBg, titleNode, titleNode, nullptr, kPlainTouchPriority);
    // This form switches the control button on explicitly.
    if (b->m_button != nullptr) b->m_button->setEnabled(true);
    b->autorelease();
    return b;
}

GUIButton* GUIButton::create(Node* normalTitleNode, Node* pressedTitleNode, const std::string& normalBg,
                             const std::string& pressedBg) {
    auto* b = new GUIButton();
    // A null control title makes initWith place the titles on the backgrounds instead.
    b->initWith(normalBg, pressedBg, nullptr, normalTitleNode, pressedTitleNode, kTitledTouchPriority);
    b->autorelease();
    return b;
}

GUIButton* GUIButton::create(const std::string& normalBg, const std::string& pressedBg,
                             const std::string& normalTitleImage, const std::string& pressedTitleImage) {
    return create(CTools::createScale9(normalTitleImage), CTools::createScale9(pressedTitleImage), normalBg,
                  pressedBg);
}

GUIButton::~GUIButton() { uictl::replaceCallback(m_callback, nullptr); }

bool GUIButton::initWith(const std::string& normalBg, const std::string& pressedBg, Node* controlTitle,
                         Node* normalTitle, Node* pressedTitle, int priority) {
    init();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_normalBgName = normalBg;
    Scale9Sprite* normal = CTools::createScale9(normalBg);
    Scale9Sprite* pressed = CTools::createScale9(pressedBg);
    // With a control title the control button takes care of it. Otherwise each title rides on the
    // background of its own state, and the change of background on a press also changes the title.
    if (controlTitle == nullptr) {
        centreOn(normalTitle, normal);
        centreOn(pressedTitle, pressed);
    }
    // Plain pointers without a retain: the titles live through their parents.
    m_normalTitle = normalTitle;
    m_pressedTitle = pressedTitle;
    m_button = ControlButton::create(controlTitle, normal);
    m_button->setAdjustBackgroundImage(false);
    if (pressed != nullptr) m_button->setBackgroundSpriteForState(pressed, Control::State::HIGHLIGHTED);
    m_button->setTouchMode(TouchMode::OneByOne);
    m_button->setTouchPriority(priority);
    m_button->addTargetWithActionForControlEvents(this, ENGINE_CONTROL_SELECTOR(GUIButton::onPressed),
                                                  Control::TOUCH_UP_INSIDE);
    // The node takes the size of the normal background, and the control button sits in its middle:
    // 200 x 80 puts it at (100, 40). Without that background the size is zero.
    const Size size = normal != nullptr ? normal->getOriginalSize() : Size();
    setContentSize(size);
    m_button->setPosition(size.width / 2, size.height / 2);
    addChild(m_button);
    return true;
}

void GUIButton::SetCallback(CallFuncN* callback) {
    if (callback == nullptr) return;
    uictl::replaceCallback(m_callback, callback);
}

void GUIButton::setEnable(bool enabled) {
    m_enabled = enabled;
    if (m_button != nullptr) m_button->setEnabled(enabled);
}

// The inner control button is what receives touches, so the priority is kept there and not in this
// node.
void GUIButton::setTouchPriority(int priority) {
    if (m_button != nullptr) m_button->setTouchPriority(priority);
}

int GUIButton::getTouchPriority() const { return m_button != nullptr ? m_button->getTouchPriority() : 0; }

void GUIButton::setButtonImage(const std::string& name) {
    if (m_button == nullptr) return;
    Scale9Sprite* normal = m_button->getBackgroundSpriteForState(Control::State::NORMAL);
    SpriteFrame* frame = CTools::getSpriteFrame(name);
    // Changes the picture of the normal state alone; an unknown frame name keeps the old one. The
    // node's size and the name shown by getDescription stay as they were at creation.
    if (normal != nullptr && frame != nullptr) normal->setSpriteFrame(frame);
}

void GUIButton::setDisabledImg(Node* overlay, const std::string& name) {
    if (m_button == nullptr) return;
    Scale9Sprite* disabled = CTools::createScale9(name);
    // Returning before the overlay is touched leaves it with its present parent when the picture
    // cannot be made.
    if (disabled == nullptr) return;
    if (overlay != nullptr) {
        if (overlay->getParent() != nullptr) overlay->removeFromParentAndCleanup(false);
        disabled->addChild(overlay);
    }
    m_button->setBackgroundSpriteForState(disabled, Control::State::DISABLED);
}

void GUIButton::setTitleNode(Node* normalTitle, Node* pressedTitle) {
    // Replaces one title. The slot is a reference, so assigning to it updates the member; a null
    // or unchanged node leaves that state alone. The new title goes through the control button,
    // into the old title's place, or onto the state's background, depending on where the old one
    // was.
    auto swap = [this](Node*& slot, Node* next, Control::State state) {
        if (next == nullptr || next == slot) return;
        Node* old = slot;
        if (m_button != nullptr && old != nullptr && m_button->getTitleLabelForState(state) == old &&
            old->getParent() == m_button) {
            // A title owned by the control button is replaced through it.
            m_button->setTitleLabelForState(next, state);
            slot = next;
            return;
        }
        // Parent and position are read before the removal, since the old title may be freed once
        // its parent lets go of it.
        Node* parent = old != nullptr ? old->getParent() : nullptr;
        const Vec2 pos = old != nullptr ? old->getPosition() : Vec2();
        if (old != nullptr && parent != nullptr) old->removeFromParent();
        if (next->getParent() != nullptr) next->removeFromParentAndCleanup(false);
        if (parent == nullptr && m_button != nullptr) {
            // No title to stand in for: centre it on the background of that state.
            Scale9Sprite* bg = m_button->getBackgroundSpriteForState(state);
            if (bg != nullptr) centreOn(next, bg);
        } else if (parent != nullptr) {
            next->setPosition(pos);
            parent->addChild(next);
        }
        slot = next;
    };
    swap(m_normalTitle, normalTitle, Control::State::NORMAL);
    // A button made with the single-title form has no pressed title yet, so its first one goes
    // onto the highlighted background.
    swap(m_pressedTitle, pressedTitle, Control::State::HIGHLIGHTED);
}

void GUIButton::onPressed(Ref* sender, Control::EventType event) {
    if (!isVisible()) return;
    // The callback target stands in for the button when set. It is not retained, so it must
    // outlive its use here or be reset to null.
    uictl::runCallback(m_callback, m_callbackTarget != nullptr ? m_callbackTarget : this, this);
}

std::string GUIButton::getDescription() const { return "GUIButton " + m_normalBgName; }

// ------------------------------------------------------------------ GUICheckBox

GUICheckBox* GUICheckBox::create(const std::string& boxName, const std::string& markName) {
    auto* c = new GUICheckBox();
    c->init();
    c->m_box = TouchableSprite::create(boxName);
    c->m_box->setTouchEndCallback(CallFuncN::create(c, ENGINE_CALLFUNC_N(GUICheckBox::touched)));
    c->setContentSize(c->m_box->getContentSize());
    const Size s = c->m_box->getContentSize();
    c->m_box->setPosition(s.width / 2, s.height / 2);
    c->addChild(c->m_box);
    c->m_mark = CTools::createSprite(markName);
    if (c->m_mark != nullptr) {
        c->m_mark->setPosition(s.width / 2, s.height / 2);
        // Order 1 keeps the mark above the box. Without a mark picture the box still toggles, with
        // nothing to show for it.
        c->addChild(c->m_mark, 1);
    }
    // The state is already false, but the new mark sprite still has to be hidden.
    c->setChecked(false);
    c->autorelease();
    return c;
}

GUICheckBox::~GUICheckBox() { uictl::replaceCallback(m_callback, nullptr); }

// Sets state and mark without running the callback, so code may change the box silently; only
// touched() reports.
void GUICheckBox::setChecked(bool checked) {
    m_checked = checked;
    if (m_mark != nullptr) m_mark->setVisible(checked);
}

void GUICheckBox::setCallback(CallFuncN* callback) { uictl::replaceCallback(m_callback, callback); }

void GUICheckBox::setEnabled(bool enabled) { m_box->setEnabled(enabled); }

void GUICheckBox::setTouchPriority(int priority) { m_box->setTouchPriority(priority); }

void GUICheckBox::setTouchRectApped(const Rect& margin) { m_box->setTouchRect(margin); }

void GUICheckBox::touched(Node* box) {
    // The flip comes first, so the callback already reads the new state from isChecked().
    setChecked(!m_checked);
    uictl::runCallback(m_callback, this, this);
}
