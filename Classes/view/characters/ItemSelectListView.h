#pragma once
// The dialog through which the player picks one of their characters, pieces of equipment or usable
// items. Callers set the current kind and id (what the slot holds now), the filter and whether the slot
// may be emptied, then show it for a kind; the chosen row reaches the chosen callback.

#include <cstdint>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "uicontroll/Dialog.h"
#include "view/characters/ItemType.h"
#include "view/characters/SortFunctions.h"

class CMaskBorder;
class EquipItemCell;
class GUIButton;
class GUITableView;
namespace engine {
class TableViewCell;
}

class CItemSelectListView : public Dialog, public CSingleton<CItemSelectListView> {
public:
    static constexpr int kCellTag = 1;
    static constexpr std::int32_t kNoCurrentId = -1;

    CItemSelectListView();
    ~CItemSelectListView() override;

    // Shows the list of that kind, sorted ascending by the comparator's key.
    void show(int kind, const CRoleSortFunction& order);
    void show(int kind, const CEquipSortFunction& order);
    void show(int kind, const CItemSortFunction& order);
    // In the player data's order.
    void show(int kind);

    void setFilterId(const std::vector<std::uint64_t>& ids) { m_filter = ids; }
    void clearFilterId() { m_filter.clear(); }
    const std::vector<std::uint64_t>& getFilterId() const { return m_filter; }
    // Acts as a touch of row `index` (the guide uses it).
    void toucheCell(unsigned int index);

    // The chosen callback gets the row's EquipItemCell; the hide callback the dialog; the unselect
    // callback the dialog. Each is retained until replaced.
    engine::CallFuncN* getCloseCallback() const { return m_chosenCallback; }
    void setCloseCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getHideCallback() const { return m_hideCallback; }
    void setHideCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getUnselCallback() const { return m_unselCallback; }
    void setUnselCallback(engine::CallFuncN* callback);

    // Set by callers before show(): what the slot holds now, and whether it may be emptied.
    int m_currentKind = kItemTypeNone;
    std::int32_t m_currentId = kNoCurrentId;
    bool m_canUnselect = false;

    int getListKind() const { return m_listKind; }
    unsigned int getRowCount() const;
    const std::vector<net_protocol::G2CCharacter>& getRoles() const { return m_roles; }
    const std::vector<net_protocol::Equip>& getEquips() const { return m_equips; }
    const std::vector<net_protocol::Item>& getItems() const { return m_items; }
    GUITableView* getTable() const { return m_table; }
    CMaskBorder* getBorder() const { return m_border; }
    EquipItemCell* getCurrentCell() const { return m_currentCell; }
    engine::Node* getCurrentPanel() const { return m_currentPanel; }
    GUIButton* getCloseButton() const { return m_closeButton; }
    GUIButton* getUnselectButton() const { return m_unselectButton; }

    void onEnter() override;

    void _onCellUpdate(engine::Node* table);
    void _onCellTouched(engine::Node* table);
    void _onCloseBtn(engine::Node* button);
    void _onUnselectBtn(engine::Node* button);

private:
    using Dialog::show;
    void showKind(int kind);
    // Reloads the table showing its first row at the top.
    void reloadFromStart();
    void fillList();
    void showCurrent();
    // Fills `cell` for row `index` of the list kind.
    void _setItemInfo(EquipItemCell* cell, unsigned int index);
    void fillRole(EquipItemCell* cell, const net_protocol::G2CCharacter& character);
    void fillItem(EquipItemCell* cell, const net_protocol::Item& item, int count);
    void fillEquip(EquipItemCell* cell, const net_protocol::Equip& piece);
    void choose(engine::TableViewCell* cell);

    int m_listKind = kItemTypeNone;
    std::vector<std::uint64_t> m_filter;
    std::vector<net_protocol::G2CCharacter> m_roles;
    std::vector<net_protocol::Equip> m_equips;
    std::vector<net_protocol::Item> m_items;
    std::vector<int> m_itemCounts;  // total owned of each listed item's template

    engine::Node* m_currentPanel = nullptr;  // child
    EquipItemCell* m_currentCell = nullptr;  // child of the panel
    CMaskBorder* m_border = nullptr;         // child
    GUITableView* m_table = nullptr;         // child of the border
    GUIButton* m_closeButton = nullptr;      // child
    GUIButton* m_unselectButton = nullptr;   // child
    engine::CallFuncN* m_chosenCallback = nullptr;
    engine::CallFuncN* m_hideCallback = nullptr;
    engine::CallFuncN* m_unselCallback = nullptr;
};
