/*
 * Draws the player's items, unworn equipment and characters as a grid, and runs the dialogs that
 * use, sell or evolve them or widen a tab. The grid is drawn from local copies of the player data:
 * a refetch copies, filters and sorts a list, then a reload makes the table call back for its rows
 * and fill their slots. Touching a slot records what was touched in the m_sale or m_open members,
 * because the later dialog callbacks receive just a node and rely on those members. Requests go
 * out through CNetRequest, and their replies return to the handlers registered in the constructor,
 * except the evolution reply, which is left to CStrengthenView. Selling and widening both pass
 * through a message box where tag 1 means yes.
 */
#include "view/storehouse/StoreHouse.h"

#include <algorithm>
#include <string>

#include "GameLog.h"
#include "TextFormat.h"
#include "Tools.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/TableView.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/UIMenuBar.h"
#include "Net/NetRequest.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/ItemSelectListView.h"
#include "view/characters/MaskBorder.h"
#include "view/main/MainScene.h"
#include "view/storehouse/ItemDetailDialog.h"
#include "view/storehouse/LackMoneyDialog.h"
#include "view/storehouse/StoreItem.h"
#include "view/strengthen/StrengthenView.h"
#include "view/team/RoleInfoShow.h"

using namespace net_protocol;

namespace {
const engine::Size kPanelSize(800, 440);
// Eight slots share the 770 width, and a list 400 high shows a little over four of these 90-high
// rows at once.
const engine::Size kRowSize(770, 90);
const engine::Size kListSize(770, 400);
// Also serves as a marker in fillSlot: a picture still equal to this one after the lookup means
// there is no item to count.
constexpr const char* kEmptyPicture = "xiaokuang.png";
constexpr const char* kLockedPicture = "cangkuweikaiqi.png";
// The Item_Function value that sends an item to the evolution flow in useItem; other values lead
// to the scan view.
constexpr int kEvolutionItem = 8;
constexpr int kNotEnoughMoney = 3;

// For each position, the smallest later key (the first met on ties) is swapped in when it is smaller.
template <class T, class Key>
void selectionSort(std::vector<T>& list, Key key) {
    // Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned size below
    // zero.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        std::size_t least = i + 1;
        for (std::size_t j = i + 2; j < list.size(); ++j)
            if (key(list[j]) < key(list[least])) least = j;
        // The swap can reorder equal keys: 5a, 5b, 3 becomes 3, 5b, 5a. Nothing here may count on
        // ties keeping the order of the player data.
        if (key(list[least]) < key(list[i])) std::swap(list[i], list[least]);
    }
}

// The box is already shown when it is returned. The callback receives the box itself as its node,
// so handlers read the answer from the box's tag.
GUIMessageBox* twoButtonBox(const std::string& title, engine::CallFuncN* callback) {
    GUIMessageBox* box = GUIMessageBox::createWithTwoButtons(GUIMessageBox::kDefaultPanel,
                                                             uictl::kResultBoxWidth, uictl::kResultBoxHeight);
    box->setTitle(title);
    box->setCallBack(callback);
    box->show(nullptr);
    return box;
}

void showLackMoney() { CLackMoneyDialog::getHinstance()->show(nullptr); }
}  // namespace

CStoreHouse::CStoreHouse() : CHubView(kStoreHouseView) {
    // The reply ids registered here are the same ones passed as the last argument of
    // CNetRequest::send below, so a new request needs both places kept in step.
    handle<kMsgG2CAddCharacterDeckSize>(this, &CStoreHouse::_onAddDeckSizeResult);
    handle<kMsgG2CDismissCharacter>(this, &CStoreHouse::_onDismissResult);
    handle<kMsgG2CAddItemBoxSize>(this, &CStoreHouse::_onAddItemBoxResult);
    handle<kMsgG2CAddEquipBoxSize>(this, &CStoreHouse::_onAddEquipBoxResult);
    handle<kMsgG2CSellEquip>(this, &CStoreHouse::_onSellEquipResult);
    handle<kMsgG2CSellItem>(this, &CStoreHouse::_onSellItemResult);
    // The hub's subscriptions stand for the player data's item and equipment change hooks.
    subscribe({EPlayerDataPart::kItems, EPlayerDataPart::kEquips, EPlayerDataPart::kCharacters,
               EPlayerDataPart::kTeam});
}

CStoreHouse::~CStoreHouse() = default;

// Builds the fixed parts once: background, panel with the table inside, and tab bar, stacked in
// that z order. No player data is read directly here; onEnterView fills the lists.
void CStoreHouse::onSetUp() {
    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg, 0);

    m_panel = CMaskBorder::create(kPanelSize);
    m_panel->setPosition(415, 232);
    addChild(m_panel, 1);
    // The row count is constant whatever the capacity, because slots beyond the capacity are drawn
    // too, as locked ones that can be touched to widen the tab.
    m_table =
        GUITableView::create(kRows, kRowSize, kListSize,
                             engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::_onCellUpdate)));
    m_table->setPosition(0, 0);
    m_panel->setContentNode(m_table);

    m_menuBar = UIMenuBar::create(6, false);
    // The third argument becomes the tag that onTabChanged reads back as the tab, so it has to be
    // a Tab value.
    m_menuBar->addItem("anniu.png", "anniu2.png", kTabItems, "daoju.png", "daoju.png");
    m_menuBar->addItem("anniu.png", "anniu2.png", kTabEquips, "zhuangbei.png", "zhuangbei.png");
    m_menuBar->addItem("anniu.png", "anniu2.png", kTabRoles, "juese.png", "juese.png");
    m_menuBar->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::onTabChanged)));
    m_menuBar->setPosition(235, 475);
    addChild(m_menuBar, 2);
}

// All three lists are fetched here, not just the visible one, because onTabChanged merely redraws
// and would otherwise show a stale or empty list.
void CStoreHouse::onEnterView() {
    m_tab = kTabItems;
    m_menuBar->setSelected(kTabItems);
    refetchEquips();
    refetchItems();
    refetchRoles();
    reloadGrid(true);
}

// Refreshes the copy that belongs to the changed part, then redraws with the scroll position kept.
// The cases must cover the parts subscribed to in the constructor, as any other part returns
// without a redraw.
void CStoreHouse::onDataChanged(EPlayerDataPart part) {
    switch (part) {
        case EPlayerDataPart::kItems:
            refetchItems();
            break;
        case EPlayerDataPart::kEquips:
            refetchEquips();
            break;
        case EPlayerDataPart::kCharacters:
        // A team change alters no character, but it does change who is moved to the front and who
        // carries the team marker.
        case EPlayerDataPart::kTeam:
            refetchRoles();
            break;
        default:
            return;
    }
    reloadGrid();
}

// ---- lists

void CStoreHouse::refetchItems() {
    m_items = CPlayerDataManager::getHinstance()->getMyAllItemsWithFilterTemplateId({});
    sortMyItems(m_items);
}

void CStoreHouse::refetchEquips() {
    m_equips = CPlayerDataManager::getHinstance()->getEquipList();
    // Worn pieces are dropped before sorting, so indexes into m_equips match grid positions with
    // no gaps.
    _filterEquipOnRole(m_equips);
    sortMyEquips(m_equips);
}

void CStoreHouse::refetchRoles() {
    m_roles = CPlayerDataManager::getHinstance()->getCharacters();
    sortMyRoles(m_roles);
    // This has to follow the level sort, which would otherwise scatter the team members again.
    _teamMeamberToFront(m_roles);
}

void CStoreHouse::sortMyItems(std::vector<Item>& items) {
    selectionSort(items, [](const Item& i) { return i.template_id(); });
}

void CStoreHouse::sortMyEquips(std::vector<Equip>& equips) {
    selectionSort(equips, [](const Equip& e) { return e.template_id(); });
}

void CStoreHouse::sortMyRoles(std::vector<G2CCharacter>& roles) {
    selectionSort(roles, [](const G2CCharacter& c) { return c.level(); });
}

// Each non-member is swapped with the next member found after it. Members keep their relative
// order, but the others may not: A, B, T becomes T, B, A, so the ascending level order can be
// broken behind the team.
void CStoreHouse::_teamMeamberToFront(std::vector<G2CCharacter>& roles) {
    for (std::size_t i = 0; i + 1 < roles.size(); ++i) {
        if (isOnTeam(roles[i].character_id())) continue;
        for (std::size_t j = i + 1; j < roles.size(); ++j) {
            if (isOnTeam(roles[j].character_id())) {
                std::swap(roles[i], roles[j]);
                break;
            }
        }
    }
}

void CStoreHouse::_filterEquipOnRole(std::vector<Equip>& equips) {
    // A piece counts as worn only with a positive character id; a field that is present but 0
    // still leaves it in the list.
    equips.erase(std::remove_if(equips.begin(), equips.end(),
                                [](const Equip& e) { return e.has_character_id() && e.character_id() > 0; }),
                 equips.end());
}

bool CStoreHouse::isOnTeam(std::int64_t characterId) {
    // A team's empty places hold -1, like an empty slot's object id: only real ids can match.
    return characterId > 0 && characterId <= INT32_MAX &&
           CPlayerDataManager::getHinstance()->isTeamMember(static_cast<int>(characterId));
}

long long CStoreHouse::openCost(int capacity, int target) {
    const long long n = static_cast<long long>(target) - capacity;
    // Closed form of adding 2k - 100 for each k from capacity + 1 to target. From 50 to 52 it
    // gives 2 * (102 - 99) = 6, which is 2 for slot 51 plus 4 for slot 52. From 40 to 45 it gives
    // 5 * (85 - 99) = -70, reported as kNoCost. A cost of exactly 0, as from 49 to 50, remains a
    // valid price.
    const long long cost = n * (static_cast<long long>(capacity) + target - 99);
    return cost < 0 ? kNoCost : cost;
}

// With 12 owned and Item_Keep 5 the limit is 5; with 3 owned it is 3. A template without a config
// entry gives 0, so _onSellStep refuses any count of it.
int CStoreHouse::sellLimit(int templateId) {
    const int owned = CPlayerDataManager::getHinstance()->getItemCountByTemplateId(templateId);
    const sItemConfigInfo* info = CItemConfig::getHinstance()->getItemInfoByTemplateId(templateId);
    const int keep = info != nullptr ? resconfig::toInt(info->Item_Keep.c_str()) : 0;
    return std::max(0, std::min(owned, keep));
}

int CStoreHouse::capacityOf(int tab) const {
    const CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    switch (tab) {
        case kTabItems:
            return data->getItemBoxSize();
        case kTabEquips:
            return data->getEquipBoxSize();
        default:
            return data->getDeckSize();
    }
}

// ---- the grid

void CStoreHouse::onTabChanged(engine::Node* item) {
    if (item == nullptr) return;
    // Clamping keeps m_tab within the enum, since the switches on it treat every value they don't
    // name as their default tab.
    m_tab = std::clamp(item->getTag(), static_cast<int>(kTabItems), static_cast<int>(kTabRoles));
    m_menuBar->setSelected(m_tab);
    reloadGrid(true);
}

void CStoreHouse::reloadGrid(bool toFirstRow) {
    // The table does not exist until onSetUp has run, so an earlier reload has nothing to draw.
    if (m_table == nullptr) return;
    m_table->reloadData(false);
    if (toFirstRow) m_table->scrollToStart();
}

void CStoreHouse::_onCellUpdate(engine::Node* node) {
    auto* table = static_cast<GUITableView*>(node);
    engine::TableViewCell* cell = table->getCurrentCell();
    // A cell handed back by the table already holds its eight slots, so they are created for a new
    // cell and merely refilled afterwards.
    if (cell == nullptr) cell = table->createCell();
    const int row = static_cast<int>(table->getCurrentIndex());
    const float step = kRowSize.width / kSlotsPerRow;
    for (int k = 0; k < kSlotsPerRow; ++k) {
        auto* slot = static_cast<CStoreItem*>(cell->getChildByTag(k));
        if (slot == nullptr) {
            slot = CStoreItem::create();
            slot->setScale(0.92f);
            slot->setTouchCallback(
                engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::onSlotTouched)));
            // Centres slot k in its column: the step is 770 / 8 = 96.25, so slot 0 sits at x
            // 48.125 and slot 1 at 144.375.
            slot->setPosition(k * step + step / 2, kRowSize.height / 2 - 2);
            // The column is stored as the tag, which is how both the lookup above and findSlot get
            // the slot back.
            cell->addChild(slot, 0, k);
        }
        fillSlot(slot, row * kSlotsPerRow + k);
    }
}

// Reverses the layout made by _onCellUpdate: position 19 is row 19 / 8 = 2, tag 19 % 8 = 3. The
// result is null when the row has no cell at the moment, so callers must check it.
CStoreItem* CStoreHouse::findSlot(int position) const {
    if (m_table == nullptr || m_table->getTableView() == nullptr) return nullptr;
    engine::TableViewCell* cell =
        m_table->getTableView()->cellAtIndex(static_cast<unsigned int>(position / kSlotsPerRow));
    return cell != nullptr ? static_cast<CStoreItem*>(cell->getChildByTag(position % kSlotsPerRow)) : nullptr;
}

// Slots are reused as rows scroll, so everything a previous use may have set is reset before the
// new content is chosen. Both ids stay at their empty values for locked and empty slots, and the
// touch handling relies on that.
void CStoreHouse::fillSlot(CStoreItem* slot, int i) {
    slot->m_position = i + 1;
    // Thirteen rows of eight make 104 slots; the last four, at indexes 100 to 103, are hidden so
    // that the grid ends at 100.
    slot->setVisible(i < kMaxShownSlots);
    slot->setStar(-1);
    slot->setNameVisible(false);
    slot->setTeamMarkerVisible(false);
    slot->m_templateId = -1;
    slot->m_objectId = CStoreItem::kNoObject;
    const std::size_t at = static_cast<std::size_t>(i);
    if (m_tab == kTabRoles && at < m_roles.size() && isOnTeam(m_roles[at].character_id()))
        slot->setTeamMarkerVisible(true);

    // Here i is 0-based, while m_position is 1-based; onSlotTouched makes the same test as
    // m_position > capacity. An entry lying beyond the capacity is therefore drawn as locked and
    // can't be opened.
    if (i >= capacityOf(m_tab)) {
        slot->setShowImage(kLockedPicture);
        slot->setCountVisible(false);
        return;
    }
    std::string picture = kEmptyPicture;
    bool count = false;
    switch (m_tab) {
        case kTabRoles:
            if (at < m_roles.size()) {
                const G2CCharacter& role = m_roles[at];
                slot->m_templateId = role.template_id();
                slot->m_objectId = role.character_id();
                if (const sRoleInfo* info =
                        CRoleConfig::getHinstance()->getRoleConfigById(role.template_id()))
                    picture = info->Character_Icon1;
                // The stars read at a glance which card is which grade.
                slot->setStar(role.star() - 1);
            }
            break;
        case kTabEquips:
            if (at < m_equips.size()) {
                slot->m_templateId = m_equips[at].template_id();
                slot->m_objectId = static_cast<std::int64_t>(m_equips[at].equip_id());
                if (const sEquipInfo* info = CEquipConfig::getHinstance()->getEquipById(slot->m_templateId))
                    picture = info->icon;
            }
            break;
        default:
            if (at < m_items.size()) {
                slot->m_templateId = m_items[at].template_id();
                slot->m_objectId = static_cast<std::int64_t>(m_items[at].item_id());
                slot->setCount(m_items[at].count());
                count = true;
                if (const sItemConfigInfo* info =
                        CItemConfig::getHinstance()->getItemInfoByTemplateId(slot->m_templateId))
                    picture = info->Icon;
            }
            break;
    }
    slot->setShowImage(picture);
    // An item whose template has no config entry keeps the empty picture, and its count is hidden
    // with it.
    slot->setCountVisible(count && picture != kEmptyPicture);
}

// ---- slots

void CStoreHouse::onSlotTouched(engine::Node* node) {
    auto* slot = dynamic_cast<CStoreItem*>(node);
    // Hidden slots past the hundredth are turned away here, which also keeps the target given to
    // askToOpenSlots at 100 or below.
    if (slot == nullptr || !slot->isVisible()) return;
    if (slot->m_position > capacityOf(m_tab)) {
        askToOpenSlots(slot->m_position);
        return;
    }
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    // The dialog is a singleton shared with the shop, so its mode, permissions and callback are
    // set again on every touch instead of relying on what the last user left.
    dialog->m_inventoryMode = true;
    dialog->m_sellAllowed = true;
    dialog->m_objectId = slot->m_objectId;
    dialog->m_tab = m_tab;
    dialog->setOkBtnClickCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::_onDialogButton)));
    // The sale is remembered by value because the slot may be refilled with another entry, or the
    // tab changed, before the player answers the following dialogs.
    m_saleTab = m_tab;
    m_saleTemplate = slot->m_templateId;
    m_saleObject = slot->m_objectId;
    switch (m_tab) {
        case kTabRoles:
            openRoleDetails(*slot);
            break;
        case kTabEquips:
            openEquipDetails(*slot);
            break;
        default:
            openItemDetails(*slot);
            break;
    }
}

// Fills the shared dialog and shows it last, once every setting is in place. A template id without
// a config entry opens nothing.
void CStoreHouse::openItemDetails(const CStoreItem& slot) {
    const sItemConfigInfo* info = CItemConfig::getHinstance()->getItemInfoByTemplateId(slot.m_templateId);
    if (info == nullptr) return;
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    dialog->setName(info->name);
    dialog->setDesc(info->desc2);
    // The maximum comes from the player data by template id, not from the count drawn on the slot.
    dialog->setMaxCount(CPlayerDataManager::getHinstance()->getItemCountByTemplateId(slot.m_templateId));
    dialog->setTemplateId(slot.m_templateId);
    dialog->setIcon(info->Icon);
    dialog->m_itemFunction = resconfig::toInt(info->Item_Function.c_str());
    dialog->show(nullptr);
}

void CStoreHouse::openEquipDetails(const CStoreItem& slot) {
    const sEquipInfo* info = CEquipConfig::getHinstance()->getEquipById(slot.m_templateId);
    if (info == nullptr) return;
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    // A piece of equipment is handled singly, and a maximum of 0 keeps the quantity chooser
    // hidden.
    dialog->setMaxCount(0);
    dialog->setName(info->name);
    dialog->setDesc(info->desc2);
    dialog->setIcon(info->icon);
    dialog->setTemplateId(slot.m_templateId);
    // Clears the function left by an item shown earlier, so that equipment is not taken for
    // something usable.
    dialog->m_itemFunction = -1;
    dialog->show(nullptr);
}

void CStoreHouse::openRoleDetails(const CStoreItem& slot) {
    if (CRoleConfig::getHinstance()->getRoleConfigById(slot.m_templateId) == nullptr) return;
    CItemDetailDialog::getHinstance()->setMaxCount(0);
    CRoleInfoShow* card = CRoleInfoShow::getHinstance();
    card->setTemplateId(slot.m_templateId);
    // The card takes an int id, so an id outside the positive int range becomes -1 instead of
    // being cut down to some other number.
    card->setRoleId(slot.m_objectId > 0 && slot.m_objectId <= INT32_MAX ? static_cast<int>(slot.m_objectId)
                                                                        : -1);
    // A team member is never sold from here.
    card->setSellEnable(!isOnTeam(slot.m_objectId));
    // The card shares the detail dialog's handler, so its sell button takes the same confirmation
    // path, with m_saleTab already set to the characters.
    card->setBuyBtnCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::_onDialogButton)));
    card->show(nullptr);
}

// Offers to open every slot from the first locked one up to the touched one, so touching slot 55
// with a capacity of 50 asks for five slots at once.
void CStoreHouse::askToOpenSlots(int target) {
    const int capacity = capacityOf(m_tab);
    const long long cost = openCost(capacity, target);
    if (cost == kNoCost) {
        CGameLog("CStoreHouse: no price for opening slots %d to %d", capacity + 1, target);
        return;
    }
    // Both are kept for _onOpenSlotsAnswer, which receives just the box and must not depend on the
    // tab current at that time.
    m_openTarget = target;
    m_openTab = m_tab;
    if (cost < CPlayerDataManager::getHinstance()->getGold()) {
        // The cast can't overflow: with targets up to 100 the price peaks at 2550, for going from
        // 49 or 50 to 100. The text takes the price first, then the number of slots.
        twoButtonBox(formatFromTable("kaiqixunwen", "dd", static_cast<int>(cost), target - capacity),
                     engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::_onOpenSlotsAnswer)));
    } else {
        showLackMoney();
    }
}

void CStoreHouse::_onOpenSlotsAnswer(engine::Node* box) {
    if (box == nullptr || box->getTag() != 1) return;
    switch (m_openTab) {
        case kTabItems: {
            C2GAddItemBoxSize msg;
            // The size sent is the new total capacity, not the number of slots added.
            msg.set_size(m_openTarget);
            CNetRequest::send(kMsgC2GAddItemBoxSize, msg, kMsgG2CAddItemBoxSize);
            break;
        }
        case kTabEquips: {
            C2GAddEquipBoxSize msg;
            msg.set_size(m_openTarget);
            CNetRequest::send(kMsgC2GAddEquipBoxSize, msg, kMsgG2CAddEquipBoxSize);
            break;
        }
        default: {
            C2GAddCharacterDeckSize msg;
            msg.set_size(m_openTarget);
            CNetRequest::send(kMsgC2GAddCharacterDeckSize, msg, kMsgG2CAddCharacterDeckSize);
            break;
        }
    }
}

// ---- widening answers

namespace {
// Result 3 leads to the shop's prompt; every other result is told.
template <class Msg>
bool widened(const Msg& msg) {
    // Returns true for result 0 alone, so the callers store the replied size only after a success
    // and otherwise leave the capacity untouched.
    if (msg.result() == kNotEnoughMoney) {
        showLackMoney();
        return false;
    }
    uictl::showResultBox("kaiqijieguo", msg.result());
    return msg.result() == 0;
}
}  // namespace

void CStoreHouse::_onAddDeckSizeResult(G2CAddCharacterDeckSize& msg) {
    if (widened(msg)) CPlayerDataManager::getHinstance()->setDeckSize(msg.size());
}

void CStoreHouse::_onAddItemBoxResult(G2CAddItemBoxSize& msg) {
    if (widened(msg)) CPlayerDataManager::getHinstance()->setItemBoxSize(msg.size());
}

void CStoreHouse::_onAddEquipBoxResult(G2CAddEquipBoxSize& msg) {
    if (widened(msg)) CPlayerDataManager::getHinstance()->setEquipBoxSize(msg.size());
}

// ---- use and sell

void CStoreHouse::_onDialogButton(engine::Node* node) {
    if (node == nullptr) return;
    // Tags other than use and sell are ignored, so a button added to the dialog needs its own
    // branch here.
    if (node->getTag() == CItemDetailDialog::kUseTag) {
        useItem();
    } else if (node->getTag() == CItemDetailDialog::kSellTag) {
        confirmSale();
    }
}

void CStoreHouse::useItem() {
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    if (dialog->m_itemFunction == kEvolutionItem) {
        // The request is built in two steps: the item is set now, the character in
        // _onEvolveRoleChosen. Clearing first removes the character left from an earlier
        // evolution.
        m_evolve.Clear();
        m_evolve.set_item_template_id(m_saleTemplate);
        // The evolution view answers the evolution request: it must exist before the request goes.
        CStrengthenView::getHinstance();
        CItemSelectListView* list = CItemSelectListView::getHinstance();
        // The list is a singleton too, so the callback, selection and filters are all set before
        // show, replacing those of an earlier use.
        list->setCloseCallback(
            engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::_onEvolveRoleChosen)));
        list->m_currentId = CItemSelectListView::kNoCurrentId;
        list->m_canUnselect = false;
        list->m_currentKind = kItemTypeNone;
        list->clearFilterId();
        list->show(kItemTypeRole, CRoleSortFunction());
        return;
    }
    // Scan items are used from the scan view.
    if (CMainScene::m_this != nullptr) CMainScene::m_this->switchToView(kScanView);
}

void CStoreHouse::_onEvolveRoleChosen(engine::Node* node) {
    auto* cell = dynamic_cast<EquipItemCell*>(node);
    // The callback may bring a node that is not a character cell, or none; the cast then gives
    // null and no request is sent.
    if (cell == nullptr) return;
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    // The character is looked up again in the player data by id, so the star test uses its current
    // grade and not what the list cell shows.
    const G2CCharacter* role = data->getMyRoleByCharId(static_cast<int>(cell->getObjectId()));
    const sRoleInfo* info = CRoleConfig::getHinstance()->getRoleConfigById(cell->getTemplateId());
    if (role == nullptr || info == nullptr) return;
    // A character already at Rare_Max gets a message and nothing is sent, so the server is not
    // asked for a step that can't happen.
    if (role->star() >= resconfig::toInt(info->Rare_Max.c_str())) {
        uictl::showResultBox("jinhuajieguo2");
        return;
    }
    m_evolve.set_character_id(role->character_id());
    CNetRequest::send(kMsgC2GEvolveCharacter, m_evolve, kMsgG2CEvolveCharacter);
}

void CStoreHouse::confirmSale() {
    engine::CallFuncN* step = engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreHouse::_onSellStep));
    // Equipment and characters are sold one at a time and need a plain yes or no; items ask for a
    // count as well. Both boxes answer to _onSellStep, which tells them apart by m_saleTab.
    if (m_saleTab != kTabItems) {
        twoButtonBox(tableString("querenchushou"), step);
        return;
    }
    GUIMessageBox* box =
        GUIMessageBox::createWithInputBox(tableString("fanmaishuliang"), sellLimit(m_saleTemplate));
    box->setCallBack(step);
    box->show(nullptr);
}

void CStoreHouse::_onSellStep(engine::Node* node) {
    auto* box = dynamic_cast<GUIMessageBox*>(node);
    if (box == nullptr || box->getTag() != 1) return;
    if (m_saleTab == kTabRoles) {
        sellRole();
        return;
    }
    if (m_saleTab == kTabEquips) {
        // An empty slot carries -1, a broken record 0: neither is a piece to sell.
        if (m_saleObject <= 0) {
            CGameLog("invalid char id");
            return;
        }
        C2GSellEquip msg;
        msg.set_equip_id(static_cast<std::uint64_t>(m_saleObject));
        CNetRequest::send(kMsgC2GSellEquip, msg, kMsgG2CSellEquip);
        return;
    }
    // Text that is empty or not a number reads as 0 and is dropped by the next test without a
    // message.
    const int count = std::atoi(box->getInputString().c_str());
    if (count < 1) return;
    // The limit is worked out again here because the owned count may have changed while the box
    // was open.
    if (count > sellLimit(m_saleTemplate)) {
        uictl::showResultBox("daojuchushoujieguo2");
        return;
    }
    C2GSellItem msg;
    msg.set_item_template_id(m_saleTemplate);
    msg.set_count(count);
    CNetRequest::send(kMsgC2GSellItem, msg, kMsgG2CSellItem);
}

void CStoreHouse::sellRole() {
    // The request carries 32-bit ids, so a larger value is refused rather than cut down, which
    // could dismiss a different character. An empty slot's -1 is refused as well.
    if (m_saleObject <= 0 || m_saleObject > INT32_MAX) {
        CGameLog("invalid char id");
        return;
    }
    C2GDismissCharacter msg;
    msg.add_character_id(static_cast<std::int32_t>(m_saleObject));
    CNetRequest::send(kMsgC2GDismissCharacter, msg, kMsgG2CDismissCharacter);
}

void CStoreHouse::_onDismissResult(G2CDismissCharacter& msg) {
    // The characters are refetched whatever the result, so the grid matches the player data before
    // the message appears.
    refetchRoles();
    reloadGrid();
    uictl::showResultBox("chushoujieguo", msg.result());
}

// Only the outcome is told here; the list itself is refreshed through onDataChanged when the
// player data reports the change, and the same holds for items below.
void CStoreHouse::_onSellEquipResult(G2CSellEquip& msg) {
    uictl::showResultBox("zhuangbeichushoujieguo", msg.result());
}

void CStoreHouse::_onSellItemResult(G2CSellItem& msg) {
    uictl::showResultBox("daojuchushoujieguo", msg.result());
}
