/*
 * Shows one page of album entries in a reusable table and reveals those found in the collection
 * record. Two inputs meet when a slot is drawn: m_entries, the page's full list from the config
 * tables, and m_owned, the index of what the server reported. Any change to either must be
 * followed by reloadPage so that the visible cells are filled again.
 */
#include "view/tujian/TuJian.h"

#include "Tools.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/TableView.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/UIMenuBar.h"
#include "Net/NetRequest.h"
#include "view/characters/MaskBorder.h"
#include "view/main/HubTable.h"
#include "view/storehouse/StoreItem.h"

using namespace net_protocol;

namespace {
const engine::Size kPanelSize(800, 440);
const engine::Size kRowSize(770, 120);
const engine::Size kListSize(770, 400);
}  // namespace

CTuJian::CTuJian() : CHubView(kTuJianView) {
    handle<kMsgG2CGetCollection>(this, &CTuJian::_onGetCollection);
    handle<kMsgG2CCollection>(this, &CTuJian::_onNewCollection);
}

CTuJian::~CTuJian() = default;

void CTuJian::onSetUp() {
    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg, 0);

    m_panel = CMaskBorder::create(kPanelSize);
    m_panel->setPosition(415, 240);
    addChild(m_panel, 1);
    m_table = GUITableView::create(
        0, kRowSize, kListSize, engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTuJian::_onCellUpdate)));
    m_table->setPosition(0, 0);
    m_panel->setContentNode(m_table);

    m_menuBar = UIMenuBar::create(6, false);
    m_menuBar->addItem("anniu.png", "anniu2.png", kPageRoles, "juese.png", "juese.png");
    m_menuBar->addItem("anniu.png", "anniu2.png", kPageEquips, "zhuangbei.png", "zhuangbei.png");
    m_menuBar->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CTuJian::onPageChanged)));
    m_menuBar->setPosition(180, 480);
    addChild(m_menuBar, 2);
}

// The page is drawn at once with the record held so far; the answer to the request redraws it
// later.
void CTuJian::onEnterView() {
    m_menuBar->setSelected(kPageRoles);
    CNetRequest::send(kMsgC2GGetCollection, kMsgG2CGetCollection);
    m_page = kPageRoles;
    reloadPage(true);
}

void CTuJian::onPageChanged(engine::Node* item) {
    if (item == nullptr) return;
    // Any tag other than the equipment page's falls back to the characters, so m_page holds only
    // these two values.
    m_page = item->getTag() == kPageEquips ? kPageEquips : kPageRoles;
    m_menuBar->setSelected(m_page);
    reloadPage(true);
}

// The entries are replaced before the row count is set, because cells are filled from them. 12
// entries give 3 rows. Without the scroll flag the list is not sent back to its start, which suits
// redraws caused by server messages.
void CTuJian::reloadPage(bool toFirstRow) {
    m_entries = m_page == kPageEquips ? CEquipConfig::getHinstance()->getAllTuJianEquips()
                                      : CRoleConfig::getHinstance()->getTuJianRoles();
    if (m_table == nullptr) return;
    m_table->setNumOfCells(rowsFor(m_entries.size()), false);
    m_table->reloadData(false);
    if (toFirstRow) m_table->scrollToStart();
}

// The answer replaces the whole record, and the index has to be rebuilt before the redraw that
// reads it.
void CTuJian::_onGetCollection(G2CGetCollection& msg) {
    m_collected.assign(msg.collection().begin(), msg.collection().end());
    indexCollected();
    reloadPage();
}

// A repeated entry is appended to the list again, but the set keeps a single pair.
void CTuJian::_onNewCollection(Collection& msg) {
    m_collected.push_back(msg);
    m_owned.insert({static_cast<int>(msg.type()), msg.item_id()});
    reloadPage();
}

void CTuJian::indexCollected() {
    // Once per answer: drawing a slot then looks its entry up instead of searching the whole record.
    m_owned.clear();
    for (const Collection& c : m_collected) m_owned.insert({static_cast<int>(c.type()), c.item_id()});
}

// Each star of a character is a type of its own: star index 0 is looked up as type 1, index 4 as
// type 5.
int CTuJian::collectionTypeOf(const sTuJianItemInfo& entry, int page) {
    return page == kPageEquips ? static_cast<int>(kCollectionTypeEquip) : entry.starIndex + 1;
}

// Cells are recycled: the slots are created only when a cell lacks them and are found by tag
// afterwards. With a width of 770 each slot takes 154, so the centres lie at 77, 231 and so on.
// Row 2, slot 3 shows entry 13.
void CTuJian::_onCellUpdate(engine::Node* node) {
    auto* table = static_cast<GUITableView*>(node);
    engine::TableViewCell* cell = table->getCurrentCell();
    if (cell == nullptr) cell = table->createCell();
    const int row = static_cast<int>(table->getCurrentIndex());
    const float step = kRowSize.width / kSlotsPerRow;
    for (int k = 0; k < kSlotsPerRow; ++k) {
        auto* slot = static_cast<CStoreItem*>(cell->getChildByTag(k));
        if (slot == nullptr) {
            slot = CStoreItem::create();
            slot->setCountVisible(false);
            slot->setNameVisible(true);
            slot->setPosition(k * step + step / 2, kRowSize.height / 2 + 10);
            cell->addChild(slot, 0, k);
        }
        fillSlot(slot, row * kSlotsPerRow + k);
    }
}

// The reverse of the numbering in _onCellUpdate: position 13 is row 2, tag 3. Null when the table
// has no cell for that row.
CStoreItem* CTuJian::findSlot(int position) const {
    if (m_table == nullptr || m_table->getTableView() == nullptr) return nullptr;
    engine::TableViewCell* cell =
        m_table->getTableView()->cellAtIndex(static_cast<unsigned int>(position / kSlotsPerRow));
    return cell != nullptr ? static_cast<CStoreItem*>(cell->getChildByTag(position % kSlotsPerRow)) : nullptr;
}

// The last row may be only partly used: with 12 entries, positions 12 to 14 are hidden. Both
// branches set picture, name and star, since a recycled slot still carries its former entry.
void CTuJian::fillSlot(CStoreItem* slot, int p) {
    slot->m_position = p;
    const bool shown = p >= 0 && static_cast<std::size_t>(p) < m_entries.size();
    slot->setVisible(shown);
    if (!shown) return;
    const sTuJianItemInfo& entry = m_entries[static_cast<std::size_t>(p)];
    slot->m_templateId = entry.id;
    if (isCollected(collectionTypeOf(entry, m_page), entry.id)) {
        slot->setShowImage(entry.picture);
        slot->setName(entry.name);
        slot->setStar(entry.starIndex);
    } else {
        slot->setShowImage(kHiddenPicture);
        slot->setName("?");
        slot->setStar(-1);
    }
}
