#pragma once
// The collection album: every character at every star and every collectable piece of equipment, the
// ones the player has collected shown, the others hidden. The server keeps the record; the view asks for
// it on entering and follows each newly collected entry.

#include <set>
#include <utility>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "res/ResConfig.h"
#include "view/main/HubView.h"

class CMaskBorder;
class CStoreItem;
class GUITableView;
class UIMenuBar;

class CTuJian : public CHubView, public CSingleton<CTuJian> {
public:
    enum Page { kPageRoles = 0, kPageEquips = 1 };
    static constexpr int kSlotsPerRow = 5;
    static constexpr const char* kHiddenPicture = "cangkuweikaiqi.png";

    CTuJian();
    ~CTuJian() override;

    void _onGetCollection(net_protocol::G2CGetCollection& msg);  // 6301000
    void _onNewCollection(net_protocol::Collection& msg);        // 6301001
    void onPageChanged(engine::Node* item);
    void _onCellUpdate(engine::Node* table);

    // Rows for `count` entries (five a row, rounded up).
    static unsigned int rowsFor(std::size_t count) {
        return static_cast<unsigned int>((count + kSlotsPerRow - 1) / kSlotsPerRow);
    }
    // Whether the record holds `type` for `id`.
    bool isCollected(int type, int id) const { return m_owned.count({type, id}) > 0; }
    // The collection type an album entry is revealed by: 0 for equipment, star index + 1 for characters.
    static int collectionTypeOf(const sTuJianItemInfo& entry, int page);

    int getPage() const { return m_page; }
    const std::vector<sTuJianItemInfo>& getEntries() const { return m_entries; }
    const std::vector<net_protocol::Collection>& getCollected() const { return m_collected; }
    GUITableView* getTable() const { return m_table; }
    UIMenuBar* getMenuBar() const { return m_menuBar; }
    CStoreItem* findSlot(int position) const;

protected:
    void onSetUp() override;
    void onEnterView() override;

private:
    // Takes the page's album list and redraws; from the first row when `toFirstRow`.
    void reloadPage(bool toFirstRow = false);
    void indexCollected();
    void fillSlot(CStoreItem* slot, int position);

    int m_page = kPageRoles;
    std::vector<sTuJianItemInfo> m_entries;
    std::vector<net_protocol::Collection> m_collected;  // in arrival order
    std::set<std::pair<int, int>> m_owned;              // (type, item id) of m_collected
    CMaskBorder* m_panel = nullptr;                     // children
    UIMenuBar* m_menuBar = nullptr;
    GUITableView* m_table = nullptr;  // child of the panel
};
