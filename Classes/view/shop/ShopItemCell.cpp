/*
 * Builds the cells of the shop list and keeps their texts clear of the count, the buy button and
 * the right edge. The create functions run the shared initCell and then adjust the layout for
 * their kind. The setters for the name, effect, price, count and quality update a label and then
 * call fitTexts, because a new text can change how much room the others have. Fitting starts again
 * from the full font size each time, so a text shrunk earlier grows back when it gets shorter.
 */
#include "view/shop/ShopItemCell.h"

#include <algorithm>

#include "TextFormat.h"
#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "view/characters/IconContainer.h"

namespace {
const engine::Color3B kKeyColor(255, 236, 170);
const engine::Color3B kValueColor(255, 255, 255);
const engine::Color3B kNameColor(232, 196, 255);
constexpr float kTextX = 105;
constexpr float kIconScale = 0.8f;
constexpr float kNameFontSize = 19;
constexpr float kSmallestFontSize = 12;  // a text is never set smaller than this
constexpr float kEdge = 14;              // text keeps this far from the cell's right edge
constexpr float kButtonClear = 6;        // and this far from the buy button

// How far a key/value label reaches to the right of its position.
float extentOf(const GUIKeyValueLabel* label) {
    const GUILabelFont* value = label->getValueLabel();
    return std::max(label->getKeyLabel()->getContentSize().width,
                    value->getPositionX() + value->getContentSize().width * value->getScaleX());
}

// A text that would run past `width` is set in the largest smaller size that fits (glyphs drawn at
// their size stay sharp, where a scaled label loses its thin strokes).
void fitName(GUILabelFont* label, float width) {
    // Goes down one size at a time from 19 to 12. At 12 it stops even if the text is still too
    // wide, so the loop also ends when the width is zero or negative.
    for (float size = kNameFontSize;; --size) {
        label->setFontSize(size);
        if (size <= kSmallestFontSize || label->getContentSize().width <= width) return;
    }
}

void fitKeyValue(GUIKeyValueLabel* label, float width) {
    for (float size = CShopItemCellBase::kLabelFontSize;; --size) {
        // The gap is measured before the sizes change. With a key 50 wide and the value at 52 it
        // is 2; if the smaller key is 45 wide, the value moves to 47. For the price, this gap also
        // holds the currency sign.
        const float x = label->getValueLabel()->getPositionX() - label->getKeyLabel()->getContentSize().width;
        label->getKeyLabel()->setFontSize(size);
        label->getValueLabel()->setFontSize(size);
        // The value keeps its distance from the key.
        label->getValueLabel()->setPositionX(label->getKeyLabel()->getContentSize().width + x);
        if (size <= kSmallestFontSize || extentOf(label) <= width) return;
    }
}
}  // namespace

GUIKeyValueLabel* CShopItemCellBase::makeKeyValue(const std::string& key) {
    GUIKeyValueLabel* label = GUIKeyValueLabel::create(tableString(key), "");
    label->getKeyLabel()->setFontSize(kLabelFontSize);
    label->getValueLabel()->setFontSize(kLabelFontSize);
    label->setKeyColor(kKeyColor);
    label->setValueColor(kValueColor);
    label->setContentMargin(2);
    return label;
}

bool CShopItemCellBase::initCell(const engine::Size& size, const std::string& infoKey,
                                 const std::string& countKey) {
    if (!init()) return false;
    setContentSize(size);
    engine::Scale9Sprite* bg = CTools::createScale9("xiaolan.png");
    // Two units less than the cell, so that a thin gap remains between neighbouring rows.
    bg->setPreferredSize(engine::Size(size.width, size.height - 2));
    bg->setPosition(size.width / 2, size.height / 2);
    addChild(bg, 0);

    m_icon = CIconContainer::create();
    m_icon->setCountVisible(false);
    m_icon->setScale(kIconScale);
    // Worked out from the cell's middle with the scaled icon width: a 360 wide cell and a 90 wide
    // icon give 180 - 72 - 58 = 50.
    m_icon->setPosition(size.width / 2 - m_icon->getContentSize().width * kIconScale - 58, size.height / 2);
    addChild(m_icon, 1);

    m_buy = GUIButton::create("xiaoxiaolv.png", "xiaoxiaolv2.png", "goumai.png", "goumai1.png");
    m_buy->setPosition(size.width - 60, 25);
    addChild(m_buy, 1);

    // The name leads the text column; what is owned (or the level needed) stands at the top right; the
    // information runs the cell's width above the buy button, the price beside it. (A key/value label
    // centres its text half its height below its position.)
    m_name = GUILabelFont::create("", "", kNameFontSize);
    m_name->setColor(kNameColor);
    m_name->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_name->setPosition(kTextX, size.height - 20);
    addChild(m_name, 1);

    m_info = makeKeyValue(infoKey);
    m_info->setPosition(kTextX, size.height / 2 + 18);
    addChild(m_info, 1);

    m_price = makeKeyValue("danjia");
    m_price->setPosition(kTextX, 24);
    m_price->setValuePos(26, 0);
    m_moneyIcon = CTools::createSprite(moneyIconOf(kMoneyGold));
    m_moneyIcon->setPosition(m_price->getKeyLabel()->getContentSize().width + 14, 0);
    // As a child of the price label, the sign moves along when a cell kind places the price
    // elsewhere; its own position is relative to that label.
    m_price->addChild(m_moneyIcon);
    addChild(m_price, 1);

    m_count = makeKeyValue(countKey);
    m_count->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_count->setPosition(size.width - kEdge, size.height - 11);
    addChild(m_count, 1);
    return true;
}

void CShopItemCellBase::fitTexts() {
    const float width = getContentSize().width;
    // The name may run up to 12 units before the count. In a 360 wide cell with a count 80 wide,
    // countLeft is 360 - 14 - 80 - 12 = 254, which leaves the name 149; with the count hidden it
    // gets 241.
    const float countLeft = m_count->isVisible() ? width - kEdge - extentOf(m_count) - 12 : width - kEdge;
    fitName(m_name, countLeft - kTextX);
    fitKeyValue(m_info, width - kEdge - kTextX);
    fitKeyValue(m_price, buyButtonLeft() - kTextX);
    // The currency sign follows the key.
    m_moneyIcon->setPositionX(m_price->getKeyLabel()->getContentSize().width + 14);
}

// The button is placed by its centre, so half its width is taken off. Centred at 300 and 80 wide,
// it gives 300 - 40 - 6 = 254 as the limit for texts beside it.
float CShopItemCellBase::buyButtonLeft() const {
    return m_buy->getPositionX() - m_buy->getContentSize().width / 2 - kButtonClear;
}

void CShopItemCellBase::setBuyBtnCallback(engine::CallFuncN* callback) {
    m_buy->SetCallback(callback);
    m_buy->setCallbackTarget(this);
}

const char* CShopItemCellBase::moneyIconOf(int type) {
    switch (type) {
        case kMoneyGold:
            return "xiaojinbi.png";
        case kMoneyGems:
            return "xiaobaoshi.png";
        // Any type other than gold and gems gets this sign, unknown values included.
        default:
            return "renminbi.png";
    }
}

void CShopItemCellBase::setMoneyIconType(int type) {
    // If the frame cannot be found, the sign shown before stays.
    if (engine::SpriteFrame* frame = CTools::getSpriteFrame(moneyIconOf(type)))
        m_moneyIcon->setDisplayFrame(frame);
}

void CShopItemCellBase::setEffectDesc(const std::string& text) {
    m_info->updateData(text);
    fitTexts();
}

void CShopItemCellBase::setIcon(const std::string& file) { m_icon->setIcon(file, false); }

const std::string& CShopItemCellBase::getIconFile() const { return m_icon->getIconFile(); }

void CShopItemCellBase::setName(const std::string& text) {
    m_name->updateData(text);
    fitTexts();
}

void CShopItemCellBase::setPrice(const std::string& text) {
    m_price->updateData(text);
    fitTexts();
}

// A longer number reaches further left and takes room from the name, so the name has to be fitted
// again as well.
void CShopItemCellBase::setCountOrLevel(int value) {
    m_countOrLevel = value;
    m_count->updateData(value);
    fitTexts();
}

// ---- the three kinds

CShopPropNode* CShopPropNode::create(const engine::Size& size) {
    auto* node = new CShopPropNode();
    // A cell that fails here has not been given to the autorelease pool yet, so it is deleted
    // directly and the caller gets null.
    if (!node->initCell(size, "xiaoguo", "chiyoushuliang")) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

CShopEquipNode* CShopEquipNode::create(const engine::Size& size) {
    auto* node = new CShopEquipNode();
    if (!node->initCell(size, "zhuangbeixinxi", "xiandingdengji")) {
        delete node;
        return nullptr;
    }
    // Four lines: name, information, quality, price.
    node->m_info->setPositionY(size.height / 2 + 22);
    node->m_quality = makeKeyValue("pinzhi");
    node->m_quality->setPosition(kTextX, 50);
    node->m_price->setPosition(kTextX, 28);
    node->addChild(node->m_quality, 1);
    node->autorelease();
    return node;
}

void CShopEquipNode::setQuality(const std::string& text) {
    m_quality->updateData(text);
    fitTexts();
}

void CShopEquipNode::fitTexts() {
    CShopItemCellBase::fitTexts();
    // The quality line stands beside the buy button like the price, so it has the same limit. The
    // null test covers a call made before create has added the line.
    if (m_quality != nullptr) fitKeyValue(m_quality, buyButtonLeft() - kTextX);
}

CShopGemNode* CShopGemNode::create(const engine::Size& size) {
    auto* node = new CShopGemNode();
    if (!node->initCell(size, "xinxi", "chiyoushuliang")) {
        delete node;
        return nullptr;
    }
    // The count is only hidden, so setCountOrLevel still works on it. The fit that follows lets
    // the name use the room up to the right edge.
    node->m_count->setVisible(false);
    node->fitTexts();
    node->autorelease();
    return node;
}
