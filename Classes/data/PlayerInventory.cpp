// Items and equipment.

#include "data/PlayerDataManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "Net/NetHooks.h"
#include "Net/NetServer.h"
#include "TextFormat.h"
#include "data/PublicDataManager.h"
#include "res/ResConfig.h"
#include "Net/NetRequest.h"
#include "engine/platform/MainThread.h"

#include "data/PlayerDataInternal.h"

using namespace net_protocol;
using namespace playerdata_detail;

// Replaces the whole list, so pointers handed out by getItemByTemplateId before this are no longer
// valid. The item callback is not run here; views learn of the new list through the revision or a
// listener.
void CPlayerDataManager::_onGetAllItemsResult(G2CGetAllItem& msg) {
    m_items.assign(msg.item().begin(), msg.item().end());
    m_itemBoxSize = clampTo16(msg.box_size());
    markChanged(EPlayerDataPart::kItems);
}

// Appends without searching for the same item_id. The list is complete and the part marked before
// the callback runs, because the callback runs at once and may read both.
void CPlayerDataManager::_onAddNewItems(Item& msg) {
    m_items.push_back(msg);
    markChanged(EPlayerDataPart::kItems);
    runChangeCall(m_itemChangeCall);
}

void CPlayerDataManager::_onDeleteItesm(G2CDeleteItem& msg) {
    const std::uint64_t id = msg.item_id();
    // An unknown id changes nothing, so no part is marked and no view redraws.
    if (!eraseFirst(m_items, [id](const Item& i) { return i.item_id() == id; })) return;
    markChanged(EPlayerDataPart::kItems);
    runChangeCall(m_itemChangeCall);
}

// Only the count is taken over. A stack whose count reaches 0 stays in the list until a delete
// message names it.
void CPlayerDataManager::_onUpdateItem(G2CUpdateItem& msg) {
    const std::uint64_t id = msg.item_id();
    Item* item = findFirst(m_items, [id](const Item& i) { return i.item_id() == id; });
    if (item == nullptr) return;
    item->set_count(msg.count());
    markChanged(EPlayerDataPart::kItems);
    runChangeCall(m_itemChangeCall);
}

// Like the item list, a full replacement that ends the validity of earlier Equip pointers.
void CPlayerDataManager::_onGetAllEquipsResult(G2CGetAllEquip& msg) {
    m_equips.assign(msg.equip().begin(), msg.equip().end());
    m_equipBoxSize = clampTo16(msg.box_size());
    CGameLog("_onGetAllEquipsResult");
    markChanged(EPlayerDataPart::kEquips);
}

void CPlayerDataManager::_onAddNewEquip(Equip& msg) {
    m_equips.push_back(msg);
    markChanged(EPlayerDataPart::kEquips);
}

// The callback runs only after a piece was really removed, with the list already shortened.
void CPlayerDataManager::_onDeleteEquip(G2CDeleteEquip& msg) {
    const std::uint64_t id = msg.equip_id();
    if (!eraseFirst(m_equips, [id](const Equip& e) { return e.equip_id() == id; })) return;
    markChanged(EPlayerDataPart::kEquips);
    runChangeCall(m_equipChangeCall);
}

// Changes only the wearer. Taking a piece off arrives the same way: getEquipsByType counts a
// character_id of 0 or less as worn by nobody.
void CPlayerDataManager::_onUpdateEquip(G2CUpdateEquip& msg) {
    bool changed = false;
    for (Equip& e : m_equips) {
        if (e.equip_id() != msg.equip_id()) continue;
        e.set_character_id(msg.character_id());
        changed = true;
    }
    if (changed) markChanged(EPlayerDataPart::kEquips);
}

void CPlayerDataManager::setItemBoxSize(int size) {
    m_itemBoxSize = clampTo16(size);
    markChanged(EPlayerDataPart::kItems);
}

void CPlayerDataManager::setEquipBoxSize(int size) {
    m_equipBoxSize = clampTo16(size);
    markChanged(EPlayerDataPart::kEquips);
}

// The first stack in list order, or null. Other stacks of the template are not seen here;
// getItemCountByTemplateId adds them all up.
Item* CPlayerDataManager::getItemByTemplateId(int templateId) {
    return findFirst(m_items, [templateId](const Item& i) { return i.template_id() == templateId; });
}

// Summed in 64 bits and limited at the end: two stacks of 2,000,000,000 return 2147483647 instead
// of overflowing.
int CPlayerDataManager::getItemCountByTemplateId(int templateId) const {
    long long sum = 0;
    for (const Item& i : m_items)
        if (i.template_id() == templateId) sum += i.count();
    return static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

// The list holds template ids, so every stack of an excluded template is left out. Ids are widened
// with their sign to compare equal to the 64-bit entries.
std::vector<Item> CPlayerDataManager::getMyAllItemsWithFilterTemplateId(
    const std::vector<std::uint64_t>& excluded) const {
    std::vector<Item> out;
    for (const Item& i : m_items)
        if (!contains(excluded, widen(i.template_id()))) out.push_back(i);
    return out;
}

// Keeps list order. With stacks of template 5 (count 3), 8, and 5 (count 10), all usable, the
// result holds the stack of 3 and that of 8; counts are not merged.
std::vector<Item> CPlayerDataManager::getFightItems(const std::vector<std::uint64_t>& excluded) const {
    std::vector<Item> out;
    CItemConfig* table = CItemConfig::getHinstance();
    for (const Item& i : m_items) {
        const sItemConfigInfo* info = table->getItemInfoByTemplateId(i.template_id());
        // A template missing from the table counts as unusable, and the null test must come before
        // Item_Type is read.
        if (info == nullptr || (info->Item_Type != "0" && info->Item_Type != "2")) continue;
        if (contains(excluded, widen(i.template_id()))) continue;
        const int t = i.template_id();
        if (std::any_of(out.begin(), out.end(), [t](const Item& o) { return o.template_id() == t; }))
            continue;
        out.push_back(i);
    }
    return out;
}

Equip* CPlayerDataManager::getEquipsByTemplateId(int templateId) {
    return findFirst(m_equips, [templateId](const Equip& e) { return e.template_id() == templateId; });
}

// Finds one particular piece; getEquipsByTemplateId returns the first of possibly several alike.
Equip* CPlayerDataManager::getEquipsById(std::uint64_t equipId) {
    return findFirst(m_equips, [equipId](const Equip& e) { return e.equip_id() == equipId; });
}

// Excludes by template id, unlike getEquipsByType, which excludes by equip_id; a list made for one
// does not fit the other.
std::vector<Equip> CPlayerDataManager::getEquips(const std::vector<std::uint64_t>& excluded) const {
    std::vector<Equip> out;
    for (const Equip& e : m_equips)
        if (!contains(excluded, widen(e.template_id()))) out.push_back(e);
    return out;
}

std::vector<Equip> CPlayerDataManager::getEquipsByType(int type,
                                                       const std::vector<std::uint64_t>& excluded) const {
    std::vector<Equip> out;
    CEquipConfig* table = CEquipConfig::getHinstance();
    for (const Equip& e : m_equips) {
        if (e.character_id() > 0) {
            CGameLog("getEquipsByType has role:%d", static_cast<int>(e.character_id()));
            continue;
        }
        // The piece must exist in the table before its type is compared, so an unknown template
        // never passes on whatever type the lookup gives.
        if (table->getEquipById(e.template_id()) == nullptr ||
            table->getEquipTypeById(e.template_id()) != type)
            continue;
        // equip_id is compared as it is; only the 32-bit template ids need widening.
        if (contains(excluded, e.equip_id())) continue;
        out.push_back(e);
    }
    return out;
}
