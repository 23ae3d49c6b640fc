/*
 * Builds a picker dialog once, with a panel for what the slot holds now above a framed list, and
 * refills both from the player data on entering. Showing a kind stores it before the dialog comes
 * up, because onEnter picks the vector to fill by it; the sorted forms then reorder that vector
 * and reload the table. The table asks for its rows through a callback that reads the vectors by
 * row index. Choosing, closing and unselecting hide the dialog first and then run their callback,
 * holding a reference to the dialog until that returns.
 */
#include "view/characters/ItemSelectListView.h"

#include <algorithm>

#include "GameLog.h"
#include "engine/scene/Director.h"
#include "engine/render/Scale9Sprite.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "guilde/GuideGate.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/NodeCallback.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/MaskBorder.h"

namespace {
const engine::Size kRowSize(400, 105);
const engine::Size kCurrentPanelSize(440, 150);
// The panel's centre is 80 below the window's top and half its height is 75, so this comes to 155;
// the panel's upper edge is 5 below the window's top.
constexpr float kCurrentPanelTopGap = 80 + 150 / 2.f;  // from the window's top to the panel's bottom
// Equal to the row's width, so a row fills the list across; the border leaves 20 more on either
// side.
constexpr float kListWidth = 400;
constexpr float kBorderWidth = 440;
// The list's frame holds the buttons: it reaches down to this far from the window's bottom (as far as
// the current panel keeps from its top), the buttons stand just inside its band, the list just above
// them and, at the top, below the shade, so the first row shows clear.
constexpr float kBorderBottom = 5;
constexpr float kButtonClearance = 2;  // between the frame's band and the buttons
constexpr float kListClearance = 4;    // between the buttons and the list

// The row's dialog-kind fill: characters keep their template id and stars even without a role entry.
const sRoleInfo* roleEntry(int templateId) {
    return CRoleConfig::getHinstance()->getRoleConfigById(templateId);
}
}  // namespace

CItemSelectListView::CItemSelectListView() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setTouchPriority(kDefaultTouchPriority);

    engine::Scale9Sprite* panel = CTools::createScale9("dakuangkuangbeijing.png");
    panel->setPreferredSize(kCurrentPanelSize);
    panel->setPosition(win.width / 2, win.height - 80);
    addChild(panel, 1);
    m_currentPanel = panel;
    m_currentCell = EquipItemCell::create(kRowSize);
    m_currentCell->setItemBg("beijingtiaohong.png");
    m_currentCell->setCountVisible(false);
    m_currentCell->setPosition(kCurrentPanelSize.width / 2, kCurrentPanelSize.height - 76);
    panel->addChild(m_currentCell);

    m_closeButton =
        GUIButton::create("green2_normal_min.png", "green2_down_min.png", "guanbitext.png", "guanbitext.png");
    m_closeButton->SetCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CItemSelectListView::_onCloseBtn)));
    m_closeButton->setTouchPriority(controlPriority());
    addChild(m_closeButton, 2);
    m_unselectButton =
        GUIButton::create("red_normal_min.png", "red_down_min.png", "chexia.png", "chexia.png");
    m_unselectButton->SetCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CItemSelectListView::_onUnselectBtn)));
    m_unselectButton->setTouchPriority(controlPriority());
    addChild(m_unselectButton, 2);

    // The list's frame from under the current panel down to the window's bottom, holding the buttons.
    const float borderTop = win.height - kCurrentPanelTopGap;
    // In a window 640 high the border's top is 640 - 155 = 485, its centre (485 + 5) / 2 = 245 and
    // its height 480.
    const float borderY = (borderTop + kBorderBottom) / 2;
    m_border = CMaskBorder::create(engine::Size(kBorderWidth, borderTop - kBorderBottom));
    m_border->setPosition(win.width / 2, borderY);
    addChild(m_border, 1);
    // The taller button decides, so that both clear the frame below them and the list above them.
    const float buttonHalf =
        std::max(m_closeButton->getContentSize().height, m_unselectButton->getContentSize().height) / 2;
    // With buttons 60 high: 5 + 8 + 2 + 30 = 45, which puts their lower edge at 15.
    const float buttonY = kBorderBottom + CMaskBorder::kFrameBand + kButtonClearance + buttonHalf;
    m_closeButton->setPosition(win.width * 0.5f, buttonY);
    m_unselectButton->setPosition(win.width * 0.6f, buttonY);

    // Continuing the 640 example, the list runs from 45 + 30 + 4 = 79 up to 485 - 40 = 445, so it
    // is 366 high.
    const float listTop = borderTop - CMaskBorder::kShadeReach;
    const float listBottom = buttonY + buttonHalf + kListClearance;
    // Made with no rows: the count is known once onEnter has filled the lists.
    m_table = GUITableView::create(
        0, kRowSize, engine::Size(kListWidth, listTop - listBottom),
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CItemSelectListView::_onCellUpdate)));
    m_table->SetTouchedCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CItemSelectListView::_onCellTouched)));
    // The list isn't centred in the border, since buttons and shade take different amounts: in the
    // example it sits at 262 - 245 = 17 above the border's centre.
    m_table->setTouchPriority(controlPriority());
    // In the border's own coordinates (centred on it).
    m_table->setPosition(0, (listTop + listBottom) / 2 - borderY);
    m_border->setContentNode(m_table);
}

// The dialog holds a reference to its callbacks; putting null in their place gives it up.
CItemSelectListView::~CItemSelectListView() {
    uictl::replaceCallback(m_chosenCallback, nullptr);
    uictl::replaceCallback(m_hideCallback, nullptr);
    uictl::replaceCallback(m_unselCallback, nullptr);
}

// Sets what runs when a row is chosen. The close button runs the hide callback instead.
void CItemSelectListView::setCloseCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_chosenCallback, callback);
}
void CItemSelectListView::setHideCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_hideCallback, callback);
}
void CItemSelectListView::setUnselCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_unselCallback, callback);
}

// The kind must be stored first: onEnter fills the list and the current panel by it.
void CItemSelectListView::showKind(int kind) {
    m_listKind = kind;
    Dialog::show(nullptr);
}

void CItemSelectListView::show(int kind) {
    showKind(kind);
    reloadFromStart();
}

void CItemSelectListView::reloadFromStart() {
    m_table->reloadData();
    // A reload keeps the offset, and a list filled after it was made would open at its last rows.
    m_table->scrollToStart();
}

// Sorting has to follow showKind, because entering clears and refills m_roles, and has to come
// before the reload, because rows are read from it by index. Levels 5, 3, 5, 1 come out as 1, 3,
// 5, 5.
void CItemSelectListView::show(int kind, const CRoleSortFunction& order) {
    showKind(kind);
    exchangeSort(m_roles, order);
    reloadFromStart();
}

void CItemSelectListView::show(int kind, const CEquipSortFunction& order) {
    showKind(kind);
    exchangeSort(m_equips, order);
    reloadFromStart();
}

void CItemSelectListView::show(int kind, const CItemSortFunction& order) {
    showKind(kind);
    // The counts travel with their rows.
    std::vector<std::pair<net_protocol::Item, int>> rows;
    // m_items and m_itemCounts are parallel, so sorting the items alone would put counts on the
    // wrong rows. Both are paired up, sorted by the item and written back.
    for (std::size_t i = 0; i < m_items.size(); ++i) rows.emplace_back(m_items[i], m_itemCounts[i]);
    exchangeSort(rows, [&order](const auto& a, const auto& b) { return order(a.first, b.first); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_items[i] = rows[i].first;
        m_itemCounts[i] = rows[i].second;
    }
    reloadFromStart();
}

// Follows the list kind, not whichever vector has content; kItemTypeNone gives 0 rows.
unsigned int CItemSelectListView::getRowCount() const {
    if (m_listKind == kItemTypeRole) return static_cast<unsigned int>(m_roles.size());
    if (m_listKind == kItemTypeItem) return static_cast<unsigned int>(m_items.size());
    if (isEquipItemType(m_listKind)) return static_cast<unsigned int>(m_equips.size());
    return 0;
}

// Empties the vectors of the other kinds too, so nothing from an earlier showing stays behind. For
// items one count is added per item, in the same order, which lets _setItemInfo use one index for
// both.
void CItemSelectListView::fillList() {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    m_roles.clear();
    m_equips.clear();
    m_items.clear();
    m_itemCounts.clear();
    if (m_listKind == kItemTypeRole) {
        m_roles = data->getMyRoles(m_filter);
    } else if (m_listKind == kItemTypeItem) {
        m_items = data->getFightItems(m_filter);
        for (const net_protocol::Item& item : m_items)
            m_itemCounts.push_back(data->getItemCountByTemplateId(item.template_id()));
    } else if (isEquipItemType(m_listKind)) {
        m_equips = data->getEquipsByType(m_listKind, m_filter);
    }
}

// Runs on every entry, so changes callers made to the filter, the current id or m_canUnselect
// since the last showing take effect here. The list is filled before its size is given to the
// table.
void CItemSelectListView::onEnter() {
    Dialog::onEnter();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The list can't be dragged while the guide is still running.
    m_table->setDragEnable(CGuideGate::isTutorialOver(CPlayerDataManager::getHinstance()->getGuideStep()));
    m_unselectButton->setVisible(m_canUnselect);
    // In a window 960 wide the close button stands at 384 and the unselect button at 576; alone,
    // the close button goes back to the middle at 480.
    if (m_canUnselect) {
        m_unselectButton->setPositionX(win.width * 0.6f);
        m_closeButton->setPositionX(win.width * 0.4f);
    } else {
        m_closeButton->setPositionX(win.width * 0.5f);
    }
    fillList();
    m_table->setNumOfCells(getRowCount(), false);
    showCurrent();
}

// The panel is hidden when either the current kind or the current id says the slot is empty.
// Beyond that test the lookup goes by m_listKind, so the id has to belong to the kind being
// listed. An id that isn't found leaves the panel up with the cell given null data.
void CItemSelectListView::showCurrent() {
    const bool none = m_currentKind == kItemTypeNone || m_currentId == kNoCurrentId;
    m_currentPanel->setVisible(!none);
    if (none) return;
    // Characters are looked up by id, items and equipment by template.
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    if (m_listKind == kItemTypeRole) {
        if (const net_protocol::G2CCharacter* c = data->getMyRoleByCharId(m_currentId))
            return fillRole(m_currentCell, *c);
        // The cast selects the character form of updateShow; the branches below do the same for
        // their types.
        m_currentCell->updateShow(kItemTypeRole, static_cast<const sRoleInfo*>(nullptr), nullptr);
    } else if (m_listKind == kItemTypeItem) {
        if (const net_protocol::Item* item = data->getItemByTemplateId(m_currentId))
            return fillItem(m_currentCell, *item, data->getItemCountByTemplateId(m_currentId));
        m_currentCell->updateShow(kItemTypeItem, static_cast<const sItemConfigInfo*>(nullptr), nullptr);
    } else if (isEquipItemType(m_listKind)) {
        if (const net_protocol::Equip* piece = data->getEquipsByTemplateId(m_currentId))
            return fillEquip(m_currentCell, *piece);
        m_currentCell->updateShow(m_listKind, static_cast<const sEquipInfo*>(nullptr), nullptr);
    }
}

void CItemSelectListView::fillRole(EquipItemCell* cell, const net_protocol::G2CCharacter& character) {
    if (const sRoleInfo* role = roleEntry(character.template_id())) {
        // The config keeps its numbers as text, hence the conversion.
        cell->setMaxStar(static_cast<short>(resconfig::toInt(role->Rare_Max.c_str())));
        cell->updateShow(kItemTypeRole, role, &character);
        cell->setObjectId(character.character_id());
    } else {
        cell->updateShow(kItemTypeRole, static_cast<const sRoleInfo*>(nullptr), nullptr);
    }
    // Set after updateShow in both branches, so nothing it does to the cell can overwrite them.
    cell->setTemplateId(character.template_id());
    cell->setStar(static_cast<short>(character.star()));
}

// The count is the total for the item's template, handed in by the caller, since the item itself
// is only one entry of that template.
void CItemSelectListView::fillItem(EquipItemCell* cell, const net_protocol::Item& item, int count) {
    const sItemConfigInfo* entry = CItemConfig::getHinstance()->getItemInfoByTemplateId(item.template_id());
    cell->setObjectId(static_cast<std::int64_t>(item.item_id()));
    cell->setTemplateId(item.template_id());
    cell->updateShow(kItemTypeItem, entry, &item);
    cell->setCount(count);
}

void CItemSelectListView::fillEquip(EquipItemCell* cell, const net_protocol::Equip& piece) {
    const sEquipInfo* entry = CEquipConfig::getHinstance()->getEquipById(piece.template_id());
    cell->setObjectId(static_cast<std::int64_t>(piece.equip_id()));
    cell->setTemplateId(piece.template_id());
    // The list kind doubles as the equipment slot here: this is reached just for kinds that pass
    // isEquipItemType.
    cell->updateShow(m_listKind, entry, &piece);
}

// An index past the end of the vector leaves the cell as it was.
void CItemSelectListView::_setItemInfo(EquipItemCell* cell, unsigned int index) {
    if (m_listKind == kItemTypeRole && index < m_roles.size()) {
        fillRole(cell, m_roles[index]);
    } else if (m_listKind == kItemTypeItem && index < m_items.size()) {
        fillItem(cell, m_items[index], m_itemCounts[index]);
    } else if (isEquipItemType(m_listKind) && index < m_equips.size()) {
        fillEquip(cell, m_equips[index]);
    }
}

// Fills the row the table is asking for. The EquipItemCell is found by its tag inside the table's
// cell, so a reused cell gets new data instead of a second row on top of the first.
void CItemSelectListView::_onCellUpdate(engine::Node* node) {
    auto* table = static_cast<GUITableView*>(node);
    engine::TableViewCell* cell = table->getCurrentCell();
    if (cell == nullptr) cell = table->createCell();
    auto* row = static_cast<EquipItemCell*>(cell->getChildByTag(kCellTag));
    if (row == nullptr) {
        row = EquipItemCell::create(kRowSize);
        row->setPosition(kRowSize.width / 2, kRowSize.height / 2);
        cell->addChild(row, 0, kCellTag);
    }
    _setItemInfo(row, table->getCurrentIndex());
    // Set on each fill, because a reused row may last have served a list of another kind.
    row->setCountVisible(m_listKind == kItemTypeItem);
}

// Common end of a touch and of toucheCell. Hiding or the callback may drop the last other
// reference to the dialog, so it holds itself until its members are no longer needed. Without a
// row or a chosen callback the dialog just hides and the current kind and id stay.
void CItemSelectListView::choose(engine::TableViewCell* cell) {
    retain();
    hide();
    auto* row = cell == nullptr ? nullptr : static_cast<EquipItemCell*>(cell->getChildByTag(kCellTag));
    if (row != nullptr && m_chosenCallback != nullptr) {
        m_currentKind = row->getItemType();
        // Keeps the low 32 bits of the object id: 4294967301 becomes 5, and -1 stays -1.
        m_currentId =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(row->getObjectId() & 0xffffffffLL));
        uictl::runCallback(m_chosenCallback, row, row);
    }
    release();
}

void CItemSelectListView::_onCellTouched(engine::Node* node) {
    choose(static_cast<GUITableView*>(node)->getTouchedCell());
}

void CItemSelectListView::toucheCell(unsigned int index) {
    // An index outside the table does nothing, not even hide the dialog.
    if (index >= m_table->getNumOfCells()) return;
    m_table->updateCellAtIndex(index);
    engine::TableViewCell* cell = m_table->getTableView()->cellAtIndex(index);
    // Set by hand, since no touch has passed through the table.
    m_table->m_touchedCell = cell;
    choose(cell);
}

void CItemSelectListView::_onCloseBtn(engine::Node*) {
    CGameLog("sure");
    retain();
    hide();
    uictl::runCallback(m_hideCallback, this);
    release();
}

// The callback runs before the id is cleared, so it can still read which object is leaving the
// slot. The id is written after the callback, which is why the dialog must be kept alive until
// then.
void CItemSelectListView::_onUnselectBtn(engine::Node*) {
    retain();
    hide();
    uictl::runCallback(m_unselCallback, this);
    // An empty slot is -1: 0 could be a real id.
    m_currentId = kNoCurrentId;
    release();
}
