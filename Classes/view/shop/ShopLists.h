#pragma once
// The shop's three pages: items, equipment and gem packs, each a list of offers two to a row. Offers
// come from the public data (built once per process from the tables); a page forwards an offer's buy
// button to its buy callback with the offer as the node.

#include <vector>

#include "data/PublicDataManager.h"
#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class CShopItemCellBase;
class GUITableView;

class CShopListBase : public engine::Node {
public:
    static constexpr int kLeftTag = 10;
    static constexpr int kRightTag = 20;

    ~CShopListBase() override;
    void setBuyBtnClicked(engine::CallFuncN* callback);
    // Redraws the rows (owned counts change after a purchase).
    void reload();
    // Rows for `count` offers (two a row, rounded up).
    static unsigned int rowsFor(std::size_t count) { return static_cast<unsigned int>((count + 1) / 2); }

    GUITableView* getTable() const { return m_table; }
    const std::vector<sSellItemInfo>& getOffers() const { return m_offers; }
    // The offer cell at index `index` if its row is drawn.
    CShopItemCellBase* findOffer(int index) const;

    void _onCellUpdate(engine::Node* table);
    void _onBuy(engine::Node* offer);

protected:
    CShopListBase() = default;
    bool initList(const std::vector<sSellItemInfo>& offers, float offerWidth);
    virtual CShopItemCellBase* makeOffer(const engine::Size& size) = 0;
    // Fills `cell` with the offer of template `id`.
    virtual void fillOffer(CShopItemCellBase* cell, int id) = 0;

    std::vector<sSellItemInfo> m_offers;
    GUITableView* m_table = nullptr;  // child
    engine::CallFuncN* m_buyCallback = nullptr;
    float m_offerWidth = 0;
};

class CShopPropList : public CShopListBase {
public:
    static CShopPropList* create();

protected:
    CShopItemCellBase* makeOffer(const engine::Size& size) override;
    void fillOffer(CShopItemCellBase* cell, int id) override;
};

class CShopEquipList : public CShopListBase {
public:
    static CShopEquipList* create();

protected:
    CShopItemCellBase* makeOffer(const engine::Size& size) override;
    void fillOffer(CShopItemCellBase* cell, int id) override;
};

class CShopGemList : public CShopListBase {
public:
    static CShopGemList* create();

protected:
    CShopItemCellBase* makeOffer(const engine::Size& size) override;
    void fillOffer(CShopItemCellBase* cell, int id) override;
};
