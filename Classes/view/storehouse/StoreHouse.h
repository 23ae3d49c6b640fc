#pragma once
// The storehouse: what the player owns, in three tabs (usable items, unworn equipment, characters), as a
// grid of slots up to each tab's capacity. A slot opens the details (sell, use; a character's card);
// a locked slot offers to widen the tab for gold.
//
// The grid is drawn from the view's own copies of the player's lists, refetched on entering and when the
// player data reports a change of the tab's kind; capacities are read from the player data as each slot
// is drawn.

#include <cstdint>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class CMaskBorder;
class CStoreItem;
class GUITableView;
class UIMenuBar;

class CStoreHouse : public CHubView, public CSingleton<CStoreHouse> {
public:
    enum Tab { kTabItems = 0, kTabEquips = 1, kTabRoles = 2 };
    static constexpr int kRows = 13;
    static constexpr int kSlotsPerRow = 8;
    static constexpr int kMaxShownSlots = 100;
    // A widening whose cost comes out negative (slots below the free ones) has no price.
    static constexpr long long kNoCost = -1;

    CStoreHouse();
    ~CStoreHouse() override;

    // ---- Replies
    void _onAddDeckSizeResult(net_protocol::G2CAddCharacterDeckSize& msg);  // 6300208
    void _onDismissResult(net_protocol::G2CDismissCharacter& msg);          // 6300203
    void _onAddItemBoxResult(net_protocol::G2CAddItemBoxSize& msg);         // 6300306
    void _onAddEquipBoxResult(net_protocol::G2CAddEquipBoxSize& msg);       // 6300406
    void _onSellEquipResult(net_protocol::G2CSellEquip& msg);               // 6300405
    void _onSellItemResult(net_protocol::G2CSellItem& msg);                 // 6300305

    // ---- Touches and dialog steps
    void onTabChanged(engine::Node* item);
    void _onCellUpdate(engine::Node* table);
    void onSlotTouched(engine::Node* slot);
    void _onOpenSlotsAnswer(engine::Node* box);
    // The detail dialog's (or the character card's) button: use or sell.
    void _onDialogButton(engine::Node* node);
    // The selling confirmation or the count to sell.
    void _onSellStep(engine::Node* box);
    void _onEvolveRoleChosen(engine::Node* cell);

    // ---- The lists' orders (selection sorts, ties keep the first met)
    static void sortMyItems(std::vector<net_protocol::Item>& items);          // ascending template id
    static void sortMyEquips(std::vector<net_protocol::Equip>& equips);       // ascending template id
    static void sortMyRoles(std::vector<net_protocol::G2CCharacter>& roles);  // ascending level
    static void _teamMeamberToFront(std::vector<net_protocol::G2CCharacter>& roles);
    static void _filterEquipOnRole(std::vector<net_protocol::Equip>& equips);
    // Whether `characterId` names a team member (an empty slot's -1 never does).
    static bool isOnTeam(std::int64_t characterId);

    // Gold to widen a tab from `capacity` to `target` slots (slot k costs 2k - 100); kNoCost when that
    // comes out negative.
    static long long openCost(int capacity, int target);
    // The most items of `templateId` one sale may take: what is owned, and no more than Item_Keep.
    static int sellLimit(int templateId);

    int getTab() const { return m_tab; }
    int capacityOf(int tab) const;
    const std::vector<net_protocol::Item>& getItemList() const { return m_items; }
    const std::vector<net_protocol::Equip>& getEquipList() const { return m_equips; }
    const std::vector<net_protocol::G2CCharacter>& getRoleList() const { return m_roles; }
    GUITableView* getTable() const { return m_table; }
    UIMenuBar* getMenuBar() const { return m_menuBar; }
    // The slot at 0-based position `position` if its row is drawn.
    CStoreItem* findSlot(int position) const;
    const net_protocol::C2GEvolveCharacter& getEvolveMessage() const { return m_evolve; }

protected:
    void onSetUp() override;
    void onEnterView() override;
    void onDataChanged(EPlayerDataPart part) override;

private:
    void refetchItems();
    void refetchEquips();
    void refetchRoles();
    // Redraws the grid, keeping the scroll position unless `toFirstRow`.
    void reloadGrid(bool toFirstRow = false);
    void fillSlot(CStoreItem* slot, int position);
    void askToOpenSlots(int target);
    void openItemDetails(const CStoreItem& slot);
    void openEquipDetails(const CStoreItem& slot);
    void openRoleDetails(const CStoreItem& slot);
    void useItem();
    void confirmSale();
    void sellRole();

    int m_tab = kTabItems;
    std::vector<net_protocol::Item> m_items;
    std::vector<net_protocol::Equip> m_equips;
    std::vector<net_protocol::G2CCharacter> m_roles;
    int m_openTarget = 0;  // the slot number the player asked to open (1-based)
    int m_openTab = kTabItems;
    int m_saleTab = kTabItems;  // the tab the detail dialog was opened from
    int m_saleTemplate = -1;
    std::int64_t m_saleObject = -1;
    net_protocol::C2GEvolveCharacter m_evolve;

    CMaskBorder* m_panel = nullptr;  // children
    UIMenuBar* m_menuBar = nullptr;
    GUITableView* m_table = nullptr;  // child of the panel
};
