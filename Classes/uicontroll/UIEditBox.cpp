/*
 * Runs a text field whose true content is m_realText, while the label only displays it, plain or
 * masked. Typed text enters through insertText, passes the length, enabled and class checks in
 * onTextFieldInsertText and is appended there; deleteBackward cuts the kept text directly, and
 * redraw() then refreshes the label. Touches give or take focus, which attaches the input method
 * and starts or stops the cursor driven by update(). Events go out through fire(), which looks up
 * the callback registered for that type.
 */
#include "uicontroll/UIEditBox.h"

#include "Tools.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "uicontroll/NodeCallback.h"

using namespace engine;

float UIEditBox::s_blinkTime = 0;

namespace {
TouchDispatcher* dispatcher() { return Director::getInstance()->getTouchDispatcher(); }

// Bytes of the last UTF-8 character of `text` (1 for a stray continuation byte run of more than 3).
std::size_t lastCharLength(const std::string& text) {
    if (text.empty()) return 0;
    std::size_t n = 1;
    // Steps back over continuation bytes (top bits 10) to the lead byte. For C3 A9 the last byte
    // is a continuation, so n becomes 2, C3 stops the loop and the result is 2. Four continuation
    // bytes in a row stop at n = 4 without a lead byte.
    while (n < text.size() && n < 4 && (static_cast<unsigned char>(text[text.size() - n]) & 0xC0) == 0x80)
        ++n;
    const unsigned char lead = static_cast<unsigned char>(text[text.size() - n]);
    if ((lead & 0xC0) == 0x80) return 1;  // no lead byte within reach: drop one byte
    return n;
}
}  // namespace

UIEditBox* UIEditBox::create(const std::string& text, float fontSize, float width, float height,
                             int alignKind) {
    auto* box = new UIEditBox();
    box->initWith(text, fontSize, alignKind);
    // Has to follow initWith, because setSize compares the height with the font size given there.
    box->setSize(width, height);
    box->autorelease();
    return box;
}

UIEditBox::~UIEditBox() {
    if (dispatcher() != nullptr) dispatcher()->removeDelegate(this);
    for (auto& entry : m_callbacks) {
        if (entry.second != nullptr) entry.second->release();
    }
}

bool UIEditBox::initWith(const std::string& text, float fontSize, int alignKind) {
    if (alignKind < 1 || alignKind > 3) alignKind = 1;
    m_alignKind = alignKind;
    // The cast needs the engine's left, centre and right to be 0, 1 and 2; the clamp above keeps
    // other values out.
    initWithPlaceHolder("", Size(), static_cast<TextHAlignment>(alignKind - 1), kFontName, fontSize);
    setDelegate(this);
    setColor(CTools::getFontColor());

    m_cursor = LayerColor::create(Color4B(0, 0, 0, 255), 2, fontSize);
    // Lets the anchor points chosen in the switch below take part in placing the cursor.
    m_cursor->setIgnoreAnchorPointForPosition(false);
    m_cursor->setVisible(false);
    m_cursor->setPositionY(1);
    addChild(m_cursor, 3);

    switch (alignKind) {
        case 2:
            setAnchorPoint(Vec2(0.5f, 0));
            m_cursor->setAnchorPoint(Vec2(0.5f, 0));
            break;
        case 3:
            setAnchorPoint(Vec2(1, 0));
            m_cursor->setAnchorPoint(Vec2(0, 0.5f));
            break;
        default:
            setAnchorPoint(Vec2(0, 0));
            m_cursor->setAnchorPoint(Vec2(0, 0));
            break;
    }
    setString(text);
    return true;
}

void UIEditBox::setSize(float width, float height) {
    m_fieldSize = Size(width, height);
    // A height of 20 with font size 24 leaves the label's dimensions alone, yet m_fieldSize still
    // changes, and touches, title and background go by that.
    if (height > getFontSize()) {
        setVerticalAlignment(TextVAlignment::TOP);
        setDimensions(Size(width, height));
    }
}

void UIEditBox::redraw() {
    if (!m_password) {
        TextFieldTTF::setString(m_realText);
        return;
    }
    // The base version is called by name: the field's own setString would store the asterisks as
    // the real text and call redraw() again without end.
    TextFieldTTF::setString(std::string(m_realText.size(), '*'));
}

void UIEditBox::setString(const std::string& text) {
    // Text set from code skips the length and class checks, which guard typed input only, so it
    // may be longer than m_maxLength.
    m_realText = text;
    redraw();
}

void UIEditBox::setString(const char* text) {
    if (text == nullptr) return;
    setString(std::string(text));
}

void UIEditBox::clearAllString() {
    m_realText.clear();
    TextFieldTTF::setString("");
}

void UIEditBox::enablePassWord(bool on) {
    m_password = on;
    redraw();
}

void UIEditBox::setCursorColor(const Color3B& color) { m_cursor->setColor(color); }

void UIEditBox::setEnableCursor(bool enabled) {
    m_cursorEnabled = enabled;
    if (!enabled) m_cursor->setVisible(false);
}

void UIEditBox::setEditBg(const std::string& picture) {
    if (m_bg != nullptr) removeChild(m_bg, true);
    m_bg = CTools::createScale9(picture);
    if (m_bg == nullptr) return;
    const float w = m_fieldSize.width, h = m_fieldSize.height;
    m_bg->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Size and place are taken from m_fieldSize now, so call setSize first. A 200 x 40 field gives
    // a 200 x 45 picture centred at (95, 26).
    m_bg->setPreferredSize(Size(w, h + 5));
    m_bg->setPosition(w / 2 - 5, h / 2 + 0.15f * h);
    addChild(m_bg, -1);
}

void UIEditBox::setTitle(const std::string& text, int pos) {
    if (m_title == nullptr) {
        m_title = CTools::createLabelTTF(text);
        if (m_title == nullptr) return;
        addChild(m_title);
    } else if (auto* label = dynamic_cast<LabelTTF*>(m_title)) {
        label->setString(text);
    }
    updateTitlePos(pos);
}

void UIEditBox::setTitleNode(Node* node, int pos) {
    // Going on with the same node would remove it with cleanup and might destroy it before it is
    // added again.
    if (node == m_title) {
        updateTitlePos(pos);
        return;
    }
    if (m_title != nullptr) removeChild(m_title, true);
    m_title = node;
    if (m_title != nullptr) {
        if (m_title->getParent() != nullptr) m_title->removeFromParentAndCleanup(false);
        addChild(m_title);
    }
    updateTitlePos(pos);
}

void UIEditBox::updateTitlePos(int pos) {
    m_titlePos = pos;
    if (m_title == nullptr) return;
    const float w = m_fieldSize.width, h = m_fieldSize.height, g = m_titleGap;
    // With the default gap of 5 and a 200 x 40 field, a left title ends at x = 0, a right one
    // starts at x = 210, a top one stands on y = 46 and a bottom one hangs from y = -6. Another
    // value leaves the title where it is.
    switch (pos) {
        case kTitleLeft:
            m_title->setAnchorPoint(Vec2(1, 0.5f));
            m_title->setPosition(g - 5, h / 2 + 0.15f * h);
            break;
        case kTitleTop:
            m_title->setAnchorPoint(Vec2(0, 0));
            m_title->setPosition(g, 1.15f * h);
            break;
        case kTitleRight:
            m_title->setAnchorPoint(Vec2(0, 0.5f));
            m_title->setPosition(w + 5 + g, h / 2 + 0.15f * h);
            break;
        case kTitleBottom:
            m_title->setAnchorPoint(Vec2(0, 1));
            m_title->setPosition(g + 5, -0.15f * h);
            break;
        default:
            break;
    }
}

void UIEditBox::setXSpace(float gap) {
    m_titleGap = gap;
    updateTitlePos(m_titlePos);
}

LabelTTF* UIEditBox::getTitleNode() const { return dynamic_cast<LabelTTF*>(m_title); }

void UIEditBox::regCallBack(int type, CallFuncN* callback) {
    CallFuncN*& slot = m_callbacks[type];
    // A null callback empties the slot but leaves its map entry, which is why fire() and the
    // destructor test for null.
    uictl::replaceCallback(slot, callback);
    if (slot != nullptr) slot->setTarget(this);
}

void UIEditBox::fire(int type) {
    auto it = m_callbacks.find(type);
    if (it == m_callbacks.end() || it->second == nullptr) return;
    uictl::runCallback(it->second, this, this);
}

void UIEditBox::setInputFocus(bool focus) {
    // Callbacks may remove the field, so it is held until the last line; the early return below
    // has to release it too.
    retain();
    if (focus) {
        if (!m_enabled) {
            release();
            return;
        }
        m_focus = true;
        attachWithIME();
        // m_blinking keeps a second focus call from scheduling the update twice. The focus
        // callback is not guarded this way and fires on each call.
        if (!m_blinking && m_cursorEnabled) {
            scheduleUpdateWithPriority(10);
            m_blinking = true;
            m_cursor->setVisible(true);
        }
        stopAllActions();
        fire(kEditFocusGained);
    } else {
        m_focus = false;
        detachWithIME();
        if (m_blinking) {
            unscheduleUpdate();
            m_blinking = false;
            m_cursor->setVisible(false);
        }
        stopAllActions();
        fire(kEditFocusLost);
    }
    release();
}

void UIEditBox::update(float dt) {
    if (!m_blinking) return;
    m_cursor->setPositionX(m_realText.empty() ? 2.f : getContentSize().width + 2.f);
    // With frames of 0.2 s the sum reaches 0.6 on the third, the cursor flips, and the sum
    // restarts at 0 with the extra 0.1 dropped.
    s_blinkTime += dt;
    if (s_blinkTime > kBlinkSeconds) {
        // A cursor switched off while blinking stays hidden.
        m_cursor->setVisible(m_cursorEnabled && !m_cursor->isVisible());
        s_blinkTime = 0;
    }
}

bool UIEditBox::allowedByLimit(unsigned char first) const {
    if (m_inputLimit == 0) return true;
    const bool digit = first >= '0' && first <= '9';
    const bool lower = first >= 'a' && first <= 'z';
    const bool upper = first >= 'A' && first <= 'Z';
    // Bits add up: kLimitDigits with kLimitLower accepts "7" and "b" but refuses "B". A space
    // matches no bit, so it passes only when the mask is 0.
    if ((m_inputLimit & kLimitDigits) && digit) return true;
    if ((m_inputLimit & kLimitLetters) && (lower || upper)) return true;
    if ((m_inputLimit & kLimitLower) && lower) return true;
    if ((m_inputLimit & kLimitUpper) && upper) return true;
    if ((m_inputLimit & (kLimitNonAscii | kLimitNonAscii2)) && first >= 0x80) return true;
    return false;
}

bool UIEditBox::onTextFieldInsertText(TextFieldTTF* sender, const char* text, std::size_t length) {
    if (length == 0 || text == nullptr) return true;
    // A line feed is the engine's: it ends input. A carriage return is simply dropped.
    if (text[0] == '\n') return false;
    if (text[0] == '\r') return true;
    const std::size_t have = m_realText.size();
    if (m_maxLength != -1) {
        // Only -1 means unlimited; other negative values count as 0 and refuse all typing.
        const std::size_t max = m_maxLength < 0 ? 0 : static_cast<std::size_t>(m_maxLength);
        // A piece is taken whole or not at all: with 8 of 10 bytes used, a 3-byte character would
        // make 11 and is refused.
        if (have >= max || have + length > max) {
            fire(kEditLengthRefused);
            return true;
        }
    }
    if (!m_enabled) return true;
    if (!allowedByLimit(static_cast<unsigned char>(text[0]))) return true;
    m_realText.append(text, length);
    redraw();
    return true;  // the field shows what it keeps; the engine inserts nothing itself
}

bool UIEditBox::onTextFieldDeleteBackward(TextFieldTTF* sender, const char* text, std::size_t length) {
    return true;  // deletions are done in deleteBackward on the kept text
}

void UIEditBox::insertText(const std::string& text) {
    retain();
    fire(kEditBeforeInsert);
    stopAllActions();
    TextFieldTTF::insertText(text);
    // Fires after each attempt, even when the checks refused the piece, so a receiver cannot take
    // it as proof of a change.
    fire(kEditTextChanged);
    release();
}

void UIEditBox::deleteBackward() {
    retain();
    stopAllActions();
    // The length comes from the kept text, not from the label: a masked label shows one "*" per
    // byte and would cut a multi-byte character in half.
    if (m_enabled && !m_realText.empty()) {
        // "a" followed by C3 A9 is 3 bytes long; the last character takes 2, so erasing from index
        // 1 leaves "a".
        m_realText.erase(m_realText.size() - lastCharLength(m_realText));
        redraw();
    }
    fire(kEditAfterDelete);
    fire(kEditTextChanged);
    release();
}

void UIEditBox::keyboardShown() {
    stopAllActions();
    fire(kEditKeyboardShown);
}

void UIEditBox::keyboardHidden() {
    stopAllActions();
    fire(kEditKeyboardHidden);
}

bool UIEditBox::touchBegan(Touch* touch) {
    if (!isVisible() || !m_enabled) return false;
    const float w = m_fieldSize.width, h = m_fieldSize.height;
    const float shift = m_alignKind == 2 ? w / 2 : m_alignKind == 3 ? w : 0;
    const Vec2 p = convertTouchToNodeSpace(touch);
    // A touch outside takes the focus away, so tapping elsewhere ends input. A hidden or disabled
    // field returned earlier and keeps the focus state it had.
    setInputFocus(Rect(-shift, 0, w, h).containsPoint(p));
    return false;
}

void UIEditBox::onEnter() {
    TextFieldTTF::onEnter();
    // The false asks the dispatcher not to swallow touches, in keeping with touchBegan, which
    // claims none.
    if (dispatcher() != nullptr) dispatcher()->addTargetedDelegate(this, m_touchPriority, false);
}

void UIEditBox::onExit() {
    m_cursor->setVisible(false);
    if (dispatcher() != nullptr) dispatcher()->removeDelegate(this);
    TextFieldTTF::onExit();
}

std::string UIEditBox::getDescription() const { return "UIEditBox \"" + m_realText + "\""; }
