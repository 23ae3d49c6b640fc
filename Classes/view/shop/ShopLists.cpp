/*
 * Shows the shop's offers as a table with two offers to a row, one list class for each kind of
 * goods. The shared base holds the offers, the table and the buy callback; a subclass supplies
 * only the node for one offer and the code that fills it from its config table. Whenever the table
 * asks for a row, the base reuses or builds that row's two offer nodes and has them refilled, so
 * what a cell shows is read afresh on each draw. A press on a buy button travels from the cell
 * through the base to whoever set the callback, which finds the template id on the node it
 * receives.
 */
#include "view/shop/ShopLists.h"

#include "TextFormat.h"
#include "data/PlayerDataManager.h"
#include "engine/ui/TableView.h"
#include "res/ResConfig.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/NodeCallback.h"
#include "view/shop/ShopItemCell.h"

namespace {
const engine::Size kRowSize(750, 103);
const engine::Size kListSize(750, 380);

}  // namespace

CShopListBase::~CShopListBase() { uictl::replaceCallback(m_buyCallback, nullptr); }

bool CShopListBase::initList(const std::vector<sSellItemInfo>& offers, float offerWidth) {
    if (!init()) return false;
    // Offers and width are stored before the table is made, because the row callback reads both.
    m_offers = offers;
    m_offerWidth = offerWidth;
    m_table = GUITableView::create(
        rowsFor(m_offers.size()), kRowSize, kListSize,
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopListBase::_onCellUpdate)));
    m_table->setPosition(0, 0);
    addChild(m_table);
    return true;
}

// Cells are wired to _onBuy, which reads this field when pressed, so the callback can be set or
// replaced after rows have been drawn.
void CShopListBase::setBuyBtnClicked(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_buyCallback, callback);
}

// Refills the rows from the offers copied in initList; the offer list itself is not fetched again.
void CShopListBase::reload() {
    if (m_table != nullptr) m_table->reloadData(false);
}

void CShopListBase::_onCellUpdate(engine::Node* node) {
    auto* table = static_cast<GUITableView*>(node);
    engine::TableViewCell* cell = table->getCurrentCell();
    // No current cell means there is none to reuse, so a new one is made; a reused cell still has
    // its two offers under their tags.
    if (cell == nullptr) cell = table->createCell();
    const std::size_t row = table->getCurrentIndex();
    for (int side = 0; side < 2; ++side) {
        const int tag = side == 0 ? kLeftTag : kRightTag;
        auto* offer = static_cast<CShopItemCellBase*>(cell->getChildByTag(tag));
        if (offer == nullptr) {
            offer = makeOffer(engine::Size(m_offerWidth, kRowSize.height));
            // This side stays empty for now; the next draw of the cell tries again.
            if (offer == nullptr) continue;
            offer->setBuyBtnCallback(
                engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CShopListBase::_onBuy)));
            // Placed by its centre at a quarter and three quarters of the row.
            offer->setPosition(kRowSize.width * (side == 0 ? 0.25f : 0.75f) - m_offerWidth / 2, 0);
            cell->addChild(offer, 0, tag);
        }
        // Row 2 holds offers 4 and 5. With five offers, 4 is shown and the right side is hidden.
        const std::size_t index = row * 2 + static_cast<std::size_t>(side);
        // Set on every draw, since a reused cell may have had its right side hidden for another
        // row.
        offer->setVisible(index < m_offers.size());
        if (index < m_offers.size()) fillOffer(offer, m_offers[index].id);
    }
}

// Index 5 is row 2, right side. The result is null while that row has no cell.
CShopItemCellBase* CShopListBase::findOffer(int index) const {
    if (m_table == nullptr || m_table->getTableView() == nullptr || index < 0) return nullptr;
    engine::TableViewCell* cell = m_table->getTableView()->cellAtIndex(static_cast<unsigned int>(index / 2));
    if (cell == nullptr) return nullptr;
    return static_cast<CShopItemCellBase*>(cell->getChildByTag(index % 2 == 0 ? kLeftTag : kRightTag));
}

void CShopListBase::_onBuy(engine::Node* offer) { uictl::runCallback(m_buyCallback, offer, this); }

// ---- items

CShopPropList* CShopPropList::create() {
    auto* list = new CShopPropList();
    // Two short of half a row gives 373, so the offers start at x 1 and 376 with a gap of 2
    // between them.
    if (!list->initList(CPublicDataManager::getHinstance()->getSellItems(), kRowSize.width / 2 - 2)) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

CShopItemCellBase* CShopPropList::makeOffer(const engine::Size& size) { return CShopPropNode::create(size); }

void CShopPropList::fillOffer(CShopItemCellBase* cell, int id) {
    cell->m_templateId = id;
    const sItemConfigInfo* info = CItemConfig::getHinstance()->getItemInfoByTemplateId(id);
    if (info == nullptr) return;
    cell->setName(info->name);
    cell->setMoneyIconType(resconfig::toInt(info->moneyType.c_str()));
    cell->setCountOrLevel(CPlayerDataManager::getHinstance()->getItemCountByTemplateId(id));
    cell->setPrice(info->price);
    cell->setIcon(info->Icon);
    cell->setEffectDesc(info->desc1);
}

// ---- equipment

CShopEquipList* CShopEquipList::create() {
    auto* list = new CShopEquipList();
    if (!list->initList(CPublicDataManager::getHinstance()->getSellEquips(), kRowSize.width / 2)) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

CShopItemCellBase* CShopEquipList::makeOffer(const engine::Size& size) {
    return CShopEquipNode::create(size);
}

void CShopEquipList::fillOffer(CShopItemCellBase* cell, int id) {
    cell->m_templateId = id;
    const sEquipInfo* info = CEquipConfig::getHinstance()->getEquipById(id);
    if (info == nullptr) return;
    cell->setName(info->name);
    cell->setMoneyIconType(resconfig::toInt(info->moneyType.c_str()));
    // For equipment this field carries the level needed, not the number owned.
    cell->setCountOrLevel(resconfig::toInt(info->levelLimit.c_str()));
    cell->setIcon(info->icon);
    cell->setPrice(info->price);
    cell->setEffectDesc(info->desc1);
    // The cast holds because makeOffer of this class builds nothing but CShopEquipNode. A quality
    // of "3" looks up the text "quality3".
    static_cast<CShopEquipNode*>(cell)->setQuality(tableString("quality" + info->quality));
}

// ---- gem packs

CShopGemList* CShopGemList::create() {
    auto* list = new CShopGemList();
    if (!list->initList(CPublicDataManager::getHinstance()->getSellGems(), kRowSize.width / 2)) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

CShopItemCellBase* CShopGemList::makeOffer(const engine::Size& size) { return CShopGemNode::create(size); }

void CShopGemList::fillOffer(CShopItemCellBase* cell, int id) {
    cell->m_templateId = id;
    const sGemInfo* info = CGemConfig::getHinstance()->getGemById(id);
    if (info == nullptr) return;
    cell->setName(info->name);
    cell->setPrice(info->Price);
    cell->setMoneyIconType(resconfig::toInt(info->moneyType.c_str()));
    cell->setIcon(info->Icon);
    cell->setEffectDesc(info->name);
}
