/*
 * Shows one item with icon, name and description, a quantity chooser and up to four buttons. The
 * caller fills it through the setters, and onEnter then resets the quantity to 1 and arranges the
 * buttons, so the mode and item settings must be in place before the dialog enters. Any button
 * hides the dialog; all but cancel also run the caller's callback, which can tell the choice by
 * the button's tag and read the quantity from the dialog. The chooser handlers keep that quantity
 * within m_maxCount.
 */
#include "view/storehouse/ItemDetailDialog.h"

#include <cstdlib>
#include <string>

#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/UIEditBox.h"
#include "view/characters/IconContainer.h"

namespace {
constexpr float kButtonY = 122;
constexpr float kDescBoxWidth = 300;
constexpr float kDescBoxHeight = 150;
}  // namespace

CItemDetailDialog::CItemDetailDialog() {
    init();
    initWithBg("dakuangkuangbeijing.png", engine::Color4B(0, 0, 0, 200));
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The panel scales with the window: at 960 x 640 it is 384 x 460.8. Icon and name are its
    // children and use fixed panel coordinates, while the description box, chooser and buttons are
    // placed by the window's size.
    setBgSize(win.width * 0.4f, win.height * 0.72f);
    setTouchPriority(kDefaultTouchPriority);
    engine::Node* panel = getBg();

    m_icon = CIconContainer::create();
    m_icon->setPosition(80, 390);
    m_icon->setCountVisible(false);
    panel->addChild(m_icon, 1);
    m_name = GUILabelFont::create("", "", 30);
    m_name->setColor(engine::Color3B(255, 226, 150));
    m_name->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_name->setPosition(235, 400);
    panel->addChild(m_name, 1);

    engine::Scale9Sprite* descBox = CTools::createScale9("daojuzhi.png");
    descBox->setPreferredSize(engine::Size(kDescBoxWidth, kDescBoxHeight));
    descBox->setPosition(win.width / 2, win.height / 2 - 20);
    addChild(descBox, 1);
    m_desc = GUILabelFont::create("", "", 20);
    m_desc->setColor(engine::Color3B(60, 40, 20));
    // 40 less than the box leaves a margin of 20 on both sides. With its anchor at the top left,
    // the text starts at y 134 (150 - 16) and runs downwards.
    m_desc->setDimensions(kDescBoxWidth - 40, 0);
    m_desc->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    m_desc->setAnchorPoint(engine::Vec2(0, 1));
    m_desc->setPosition(20, kDescBoxHeight - 16);
    descBox->addChild(m_desc);

    // The quantity chooser: the number between a minus and a plus.
    m_chooser = engine::Node::create();
    // The strip, field and both buttons hang on one node, so setMaxCount can show or hide the
    // chooser as a whole. Their positions count from this node.
    m_chooser->setPosition(win.width / 2, 10);
    addChild(m_chooser, 1);
    engine::Scale9Sprite* strip = CTools::createScale9("bantoutiao.png");
    strip->setPreferredSize(engine::Size(80, 35));
    strip->setPosition(0, 170);
    m_chooser->addChild(strip);
    CTools::setFontColor(engine::Color3B(255, 255, 255));
    m_field = UIEditBox::create("1", 26, 70, 32, 2);
    m_field->setInputLimit(kLimitDigits);
    m_field->setMaxCharCount(kMaxDigits);
    m_field->setTouchPriority(controlPriority());
    m_field->setCursorColor(engine::Color3B(255, 255, 255));
    m_field->regCallBack(kEditTextChanged, engine::CallFuncN::create(
                                               this, ENGINE_CALLFUNC_N(CItemDetailDialog::_onQuantityTyped)));
    // The field stands on its bottom edge: its text centres on the strip.
    m_field->setPosition(0, 170 - 16);
    m_chooser->addChild(m_field);
    GUIButton* minus = GUIButton::create("jian2.png", "jian.png");
    minus->setPosition(-100, 170);
    minus->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CItemDetailDialog::_onMinus)));
    GUIButton* plus = GUIButton::create("jia2.png", "jia.png");
    plus->setPosition(100, 170);
    plus->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CItemDetailDialog::_onPlus)));
    for (GUIButton* button : {minus, plus}) {
        button->setTouchPriority(controlPriority());
        m_chooser->addChild(button);
    }

    // All four buttons exist from the start, stacked at no particular place; layoutButtons decides
    // which are visible and where they stand.
    m_ok = makeButton("xiaoxiaolv.png", "xiaoxiaolv2.png", "xiaoqueding.png", "xiaoqueding.png", kOkTag);
    m_cancel = makeButton("xiaoxiaohong.png", "xiaoxiaohong2.png", "quxiao.png", "quxiao2.png", kCancelTag);
    m_sell = makeButton("xiaoxiaolan.png", "xiaoxiaolan2.png", "chushou1.png", "chushou2.png", kSellTag);
    m_use = makeButton("xiaoxiaolv.png", "xiaoxiaolv2.png", "shiyong1.png", "shiyong2.png", kUseTag);
}

// The dialog holds on to the callback it was given, and replacing it with null lets go of it.
CItemDetailDialog::~CItemDetailDialog() { uictl::replaceCallback(m_okCallback, nullptr); }

GUIButton* CItemDetailDialog::makeButton(const char* bg, const char* bgPressed, const char* title,
                                         const char* titlePressed, int tag) {
    GUIButton* button = GUIButton::create(bg, bgPressed, title, titlePressed);
    button->setTag(tag);
    button->setTouchPriority(controlPriority());
    button->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CItemDetailDialog::_onButton)));
    addChild(button, 2);
    return button;
}

GUIButton* CItemDetailDialog::getButton(int tag) const {
    switch (tag) {
        case kOkTag:
            return m_ok;
        case kCancelTag:
            return m_cancel;
        case kUseTag:
            return m_use;
        case kSellTag:
            return m_sell;
        default:
            return nullptr;
    }
}

void CItemDetailDialog::setOkBtnClickCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_okCallback, callback);
}

void CItemDetailDialog::setIcon(const std::string& file) { m_icon->setIcon(file, false); }

void CItemDetailDialog::setName(const std::string& text) { m_name->updateData(text); }

void CItemDetailDialog::setDesc(const std::string& text) { m_desc->updateData(text); }

// With a count of 1 or less there is nothing to choose, so the chooser and the number on the icon
// are hidden. The field still exists and keeps the 1 that onEnter writes, so getInputCount works
// for a single item too.
void CItemDetailDialog::setMaxCount(int count) {
    m_maxCount = count;
    const bool several = count > 1;
    m_chooser->setVisible(several);
    m_icon->setCount(count);
    m_icon->setCountVisible(several);
}

std::string CItemDetailDialog::getInputValue() const { return m_field->getString(); }

// An empty field gives 0, as does a typed "0". Callers have to expect 0 here, since the field is
// not corrected when the dialog closes.
int CItemDetailDialog::getInputCount() const {
    // At most three digits: no overflow.
    return std::atoi(m_field->getString().c_str());
}

void CItemDetailDialog::setQuantity(int count) { m_field->setString(std::to_string(count)); }

// Resetting on each entry keeps a dialog that is shown again from starting with the quantity typed
// last time.
void CItemDetailDialog::onEnter() {
    Dialog::onEnter();
    setQuantity(1);
    layoutButtons();
}

// Outside inventory mode the choice is cancel or OK. In inventory mode OK is hidden, and sell and
// use appear independently: sell if it is allowed, use if the item's function is a usable one. The
// settings are read only here, so a change made while the dialog is open needs another call.
void CItemDetailDialog::layoutButtons() {
    const float w = engine::Director::getInstance()->getWinSize().width;
    const bool use = m_inventoryMode && isUsableFunction(m_itemFunction);
    const bool sell = m_inventoryMode && m_sellAllowed;
    m_ok->setVisible(!m_inventoryMode);
    m_sell->setVisible(sell);
    m_use->setVisible(use);
    m_cancel->setVisible(true);
    // Each case spreads its buttons evenly around the middle of the window. With a width of 960,
    // cancel, sell and use stand at 364.8, 480 and 595.2.
    auto place = [w](GUIButton* button, float fraction) { button->setPosition(w * fraction, kButtonY); };
    if (!m_inventoryMode) {
        place(m_cancel, 0.4f);
        place(m_ok, 0.6f);
    } else if (sell && use) {
        place(m_cancel, 0.38f);
        place(m_sell, 0.5f);
        place(m_use, 0.62f);
    } else if (sell) {
        place(m_cancel, 0.42f);
        place(m_sell, 0.58f);
    } else if (use) {
        place(m_cancel, 0.42f);
        place(m_use, 0.58f);
    } else {
        place(m_cancel, 0.5f);
    }
}

void CItemDetailDialog::_onButton(engine::Node* button) {
    if (button == nullptr) return;
    // Hiding may drop the last reference to the dialog. The extra one keeps it, its button and its
    // field alive until the callback has returned, so the callback can still read the quantity.
    retain();
    hide();
    if (button->getTag() != kCancelTag) uictl::runCallback(m_okCallback, button, this);
    release();
}

void CItemDetailDialog::_onMinus(engine::Node*) {
    const int count = getInputCount();
    // Steps down to 1 and no further: 5 becomes 4, while 1, 0 and an empty field become 1.
    setQuantity(count > 1 ? count - 1 : 1);
}

void CItemDetailDialog::_onPlus(engine::Node*) {
    const int count = getInputCount();
    // With a maximum of 5, 4 becomes 5 and 5 stays. An empty field counts as 0 and becomes 1. If
    // the maximum is 0 or less, the last branch still gives 1.
    setQuantity(count < m_maxCount ? count + 1 : m_maxCount > 0 ? m_maxCount : 1);
}

void CItemDetailDialog::_onQuantityTyped(engine::Node*) {
    const int count = getInputCount();
    // Too large a number is cut to the maximum while typing: 25 with a maximum of 20 turns into
    // 20. If setting the text raised this callback again, the second pass would find the count
    // equal to the maximum and stop.
    if (count > m_maxCount) setQuantity(m_maxCount);
    // Digits only: a typed text cannot be negative; an empty or "0" field stays for the buyer to finish.
}
