#pragma once
// One offer of the shop: icon, name, a line of information, the unit price with its currency, what the
// player owns (or the level it needs) and the buy button. Three kinds: items, equipment and gem packs.

#include <string>

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class CIconContainer;
class GUIButton;
class GUIKeyValueLabel;
class GUILabelFont;
namespace engine {
class Sprite;
}

class CShopItemCellBase : public engine::Node {
public:
    enum MoneyType { kMoneyGems = 0, kMoneyGold = 1 };
    static constexpr float kLabelFontSize = 15;

    void setBuyBtnCallback(engine::CallFuncN* callback);
    // 1 gold, 0 gems, anything else real money.
    void setMoneyIconType(int type);
    static const char* moneyIconOf(int type);
    void setEffectDesc(const std::string& text);
    void setIcon(const std::string& file);
    const std::string& getIconFile() const;
    void setName(const std::string& text);
    void setPrice(const std::string& text);
    void setCountOrLevel(int value);
    int getCountOrLevel() const { return m_countOrLevel; }

    int m_templateId = -1;

    GUIButton* getBuyButton() const { return m_buy; }
    GUILabelFont* getNameLabel() const { return m_name; }
    GUIKeyValueLabel* getInfoLabel() const { return m_info; }
    GUIKeyValueLabel* getPriceLabel() const { return m_price; }
    GUIKeyValueLabel* getCountLabel() const { return m_count; }
    engine::Sprite* getMoneyIcon() const { return m_moneyIcon; }
    CIconContainer* getIconSlot() const { return m_icon; }

protected:
    CShopItemCellBase() = default;
    bool initCell(const engine::Size& size, const std::string& infoKey, const std::string& countKey);
    static GUIKeyValueLabel* makeKeyValue(const std::string& key);
    // Shrinks the texts that would run past the cell's edge, into the owned count or under the buy button.
    virtual void fitTexts();
    // Where text beside the buy button has to end.
    float buyButtonLeft() const;

    CIconContainer* m_icon = nullptr;  // children
    GUIButton* m_buy = nullptr;
    GUILabelFont* m_name = nullptr;
    GUIKeyValueLabel* m_info = nullptr;
    GUIKeyValueLabel* m_price = nullptr;
    GUIKeyValueLabel* m_count = nullptr;
    engine::Sprite* m_moneyIcon = nullptr;  // child of the price label
    int m_countOrLevel = 0;
};

class CShopPropNode : public CShopItemCellBase {
public:
    static CShopPropNode* create(const engine::Size& size);
};

class CShopEquipNode : public CShopItemCellBase {
public:
    static CShopEquipNode* create(const engine::Size& size);
    void setQuality(const std::string& text);
    GUIKeyValueLabel* getQualityLabel() const { return m_quality; }

protected:
    void fitTexts() override;

private:
    GUIKeyValueLabel* m_quality = nullptr;  // child
};

class CShopGemNode : public CShopItemCellBase {
public:
    static CShopGemNode* create(const engine::Size& size);
};
