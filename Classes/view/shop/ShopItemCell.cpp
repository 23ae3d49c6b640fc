#include "view/shop/ShopItemCell.h"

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
    bg->setPreferredSize(engine::Size(size.width, size.height - 2));
    bg->setPosition(size.width / 2, size.height / 2);
    addChild(bg, 0);

    m_icon = CIconContainer::create();
    m_icon->setCountVisible(false);
    m_icon->setScale(kIconScale);
    m_icon->setPosition(size.width / 2 - m_icon->getContentSize().width * kIconScale - 58, size.height / 2);
    addChild(m_icon, 1);

    m_buy = GUIButton::create("xiaoxiaolv.png", "xiaoxiaolv2.png", "goumai.png", "goumai1.png");
    m_buy->setPosition(size.width - 60, 25);
    addChild(m_buy, 1);

    // The name leads the text column; what is owned (or the level needed) stands at the top right.
    m_name = GUILabelFont::create("", "", 19);
    m_name->setColor(kNameColor);
    m_name->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_name->setPosition(kTextX, size.height - 22);
    addChild(m_name, 1);

    m_info = makeKeyValue(infoKey);
    m_info->setPosition(kTextX, size.height / 2 + 4);
    addChild(m_info, 1);

    m_price = makeKeyValue("danjia");
    m_price->setPosition(kTextX, 24);
    m_price->setValuePos(26, 0);
    m_moneyIcon = CTools::createSprite(moneyIconOf(kMoneyGold));
    m_moneyIcon->setPosition(m_price->getKeyLabel()->getContentSize().width + 14, 0);
    m_price->addChild(m_moneyIcon);
    addChild(m_price, 1);

    m_count = makeKeyValue(countKey);
    m_count->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_count->setPosition(size.width - 14, size.height - 22);
    addChild(m_count, 1);
    return true;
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
        default:
            return "renminbi.png";
    }
}

void CShopItemCellBase::setMoneyIconType(int type) {
    if (engine::SpriteFrame* frame = CTools::getSpriteFrame(moneyIconOf(type)))
        m_moneyIcon->setDisplayFrame(frame);
}

void CShopItemCellBase::setEffectDesc(const std::string& text) { m_info->updateData(text); }

void CShopItemCellBase::setIcon(const std::string& file) { m_icon->setIcon(file, false); }

const std::string& CShopItemCellBase::getIconFile() const { return m_icon->getIconFile(); }

void CShopItemCellBase::setName(const std::string& text) { m_name->updateData(text); }

void CShopItemCellBase::setPrice(const std::string& text) { m_price->updateData(text); }

void CShopItemCellBase::setCountOrLevel(int value) {
    m_countOrLevel = value;
    m_count->updateData(value);
}

// ---- the three kinds

CShopPropNode* CShopPropNode::create(const engine::Size& size) {
    auto* node = new CShopPropNode();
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
    node->m_info->setPositionY(node->m_info->getPositionY() + 5);
    node->m_quality = makeKeyValue("pinzhi");
    node->m_quality->setPosition(kTextX, 36);
    node->m_price->setPosition(kTextX, 15);
    node->addChild(node->m_quality, 1);
    node->autorelease();
    return node;
}

void CShopEquipNode::setQuality(const std::string& text) { m_quality->updateData(text); }

CShopGemNode* CShopGemNode::create(const engine::Size& size) {
    auto* node = new CShopGemNode();
    if (!node->initCell(size, "xinxi", "chiyoushuliang")) {
        delete node;
        return nullptr;
    }
    node->m_count->setVisible(false);
    node->autorelease();
    return node;
}
