// Characters, items, equipment and the team.

#include <algorithm>
#include <set>

#include <openssl/sha.h>

#include "Game.h"
#include "GameInternal.h"
#include "protocol/MsgCodes.h"

namespace devserver {

using namespace net_protocol;

// ---- shared pieces ----

bool Game::inTeam(const RoleRow& role, int characterId) const {
    // Empty team slots hold -1, so the check for a positive id keeps a question about -1 or 0 from
    // matching an empty slot.
    return characterId > 0 && std::find(role.team.begin(), role.team.end(), characterId) != role.team.end();
}

// Builds the full picture of a character from its row, the tables and the pieces the store says it
// wears at this moment. A caller that changes who wears what must do so in the store first, or the
// message shows the old equipment.
void Game::fillCharacter(const CharRow& ch, G2CCharacter* out) {
    // Indexed by the equipment type, 0 to 4; a slot that stays 0 means nothing is worn there.
    std::uint64_t slots[5] = {0, 0, 0, 0, 0};
    std::vector<int> worn;
    for (const EquipRow& e : m_store.equipsWornBy(ch.roleId, ch.id)) {
        const EquipInfo* info = m_tables.equip(e.templateId);
        // A piece whose template is unknown or whose slot is outside the array is left out of both
        // the slots and the bonus, so a bad table row cannot write past the array.
        if (!info || info->slot < 0 || info->slot > 4) continue;
        slots[info->slot] = e.id;
        worn.push_back(e.templateId);
    }
    // Base values and the equipment bonus travel separately: hp to crit carry the character alone
    // and the _change fields what the worn pieces add. Adding the bonus to the base here would
    // blur the two for the receiver.
    const rules::Stats base = rules::baseStats(m_tables, ch.templateId, ch.level, ch.star);
    const rules::Stats bonus = rules::equipBonus(m_tables, worn);
    out->set_character_id(ch.id);
    out->set_template_id(ch.templateId);
    out->set_star(ch.star);
    out->set_level(ch.level);
    // The experience is stored in a wider type than the message field, so it is capped at the
    // 32-bit limit instead of wrapping.
    out->set_exp(clampI32(ch.exp));
    out->set_hp(base.hp);
    out->set_atk(base.atk);
    out->set_def(base.def);
    out->set_dodge(base.dodge);
    out->set_crit(base.crit);
    out->set_weapon(slots[kEquipTypeWeapon]);
    out->set_helmet(slots[kEquipTypeHelmet]);
    out->set_chest(slots[kEquipTypeChest]);
    out->set_pants(slots[kEquipTypePants]);
    out->set_jewelry(slots[kEquipTypeJewelry]);
    out->set_hp_change(bonus.hp);
    out->set_atk_change(bonus.atk);
    out->set_def_change(bonus.def);
    out->set_dodge_change(bonus.dodge);
    out->set_crit_change(bonus.crit);
}

// Goes through fillCharacter and copies the result field by field, so an update cannot disagree
// with the full character message. A new property has to be added in both places. The template id
// is not part of the update.
void Game::sendCharacterUpdate(SessionId s, const CharRow& ch) {
    G2CCharacter full;
    fillCharacter(ch, &full);
    G2CUpdateCharacterProperty up;
    up.set_character_id(full.character_id());
    up.set_star(full.star());
    up.set_level(full.level());
    up.set_exp(full.exp());
    up.set_hp(full.hp());
    up.set_atk(full.atk());
    up.set_def(full.def());
    up.set_dodge(full.dodge());
    up.set_crit(full.crit());
    up.set_helmet(full.helmet());
    up.set_chest(full.chest());
    up.set_pants(full.pants());
    up.set_weapon(full.weapon());
    up.set_jewelry(full.jewelry());
    up.set_hp_change(full.hp_change());
    up.set_atk_change(full.atk_change());
    up.set_def_change(full.def_change());
    up.set_dodge_change(full.dodge_change());
    up.set_crit_change(full.crit_change());
    send(s, kMsgG2CUpdateCharacterProperty, up);
}

// The role row repeats the hero's level and experience. Call this after changing either on a
// character; for one that is not the hero it does nothing, so callers need not check first.
void Game::syncHero(Ctx& c, const CharRow& ch) {
    if (!isHero(ch)) return;
    c.role.level = ch.level;
    c.role.exp = ch.exp;
    c.roleDirty = true;
}

// Records a collection entry and tells the client only when the store reports it as added, so
// callers can pass the same entry repeatedly without asking first.
void Game::collect(Ctx& c, int type, int itemId) {
    if (!m_store.addCollection(c.role.roleId, type, itemId)) return;
    Collection entry;
    entry.set_type(static_cast<ECollectionType>(type));
    entry.set_item_id(itemId);
    send(c.session.id, kMsgG2CCollection, entry);
}

// A template the role has no stack of counts as 0, which lets callers compare amounts without a
// separate existence check.
int Game::itemCount(const RoleRow& role, int templateId) {
    const std::optional<ItemRow> row = m_store.itemByTemplate(role.roleId, templateId);
    return row ? row->count : 0;
}

// Tops up the role's stack of this template, or opens a new one if the bag has a free place, and
// mails the rest. A stack 3 short of rules::kMaxStack that is given 5 takes 3 and mails 2. A count
// of zero or less is refused like an unknown template.
bool Game::giveItem(Ctx& c, int templateId, int count, int mailType) {
    if (!m_tables.item(templateId) || count <= 0) return false;
    int overflow = 0;
    if (std::optional<ItemRow> row = m_store.itemByTemplate(c.role.roleId, templateId)) {
        const int room = rules::kMaxStack - row->count;
        const int add = std::min(room, count);
        overflow = count - add;
        // A stack that is already full needs no write and no update; the whole count goes on to
        // the mail below.
        if (add > 0) {
            m_store.setItemCount(row->id, row->count + add);
            G2CUpdateItem up;
            up.set_item_id(row->id);
            up.set_count(row->count + add);
            send(c.session.id, kMsgG2CUpdateItem, up);
        }
    } else if (m_store.itemStackCount(c.role.roleId) < c.role.itemBox) {
        // The id exists only after the insert, so the row is stored before the message that names
        // it is filled.
        ItemRow stack;
        stack.roleId = c.role.roleId;
        stack.templateId = templateId;
        stack.count = std::min(count, rules::kMaxStack);
        overflow = count - stack.count;
        stack.id = m_store.insertItem(stack);
        Item item;
        item.set_item_id(stack.id);
        item.set_template_id(templateId);
        item.set_count(stack.count);
        send(c.session.id, kMsgG2CItem, item);
    } else {
        // No stack of this template and no free place in the bag: the full count is mailed.
        overflow = count;
    }
    // What the bag cannot hold waits in the mailbox.
    if (overflow > 0) mailTo(c.role.roleId, mailType, 0, "", "", {{templateId, overflow}});
    // True also when part or all of the count went to the mailbox, so it does not tell the caller
    // that the bag changed.
    return true;
}

// Takes the whole count or nothing: with 4 in the stack, asking for 5 returns false and leaves the
// 4. The client is told of the change here, so callers send no item update of their own.
bool Game::takeItem(Ctx& c, int templateId, int count) {
    std::optional<ItemRow> row = m_store.itemByTemplate(c.role.roleId, templateId);
    if (!row || count <= 0 || row->count < count) return false;
    // A stack that reaches zero is deleted, not kept with a count of 0, because the bag's limit
    // counts stacks and an empty one would still occupy a place.
    if (row->count == count) {
        m_store.deleteItem(row->id);
        G2CDeleteItem del;
        del.set_item_id(row->id);
        send(c.session.id, kMsgG2CDeleteItem, del);
    } else {
        m_store.setItemCount(row->id, row->count - count);
        G2CUpdateItem up;
        up.set_item_id(row->id);
        up.set_count(row->count - count);
        send(c.session.id, kMsgG2CUpdateItem, up);
    }
    return true;
}

// Puts a new piece in the equipment box, or mails it when the box is full; both return true. Only
// pieces nobody wears count against the box. The collection entry is made only when the piece is
// actually placed here.
bool Game::giveEquip(Ctx& c, int templateId) {
    if (!m_tables.equip(templateId)) return false;
    if (m_store.unwornEquipCount(c.role.roleId) >= c.role.equipBox) {
        mailTo(c.role.roleId, kMailTypeNormal, 0, "", "", {{templateId, 1}});
        return true;
    }
    EquipRow row;
    row.roleId = c.role.roleId;
    row.templateId = templateId;
    row.id = m_store.insertEquip(row);
    Equip e;
    e.set_equip_id(row.id);
    e.set_template_id(templateId);
    send(c.session.id, kMsgG2CEquip, e);
    collect(c, kCollectionTypeEquip, templateId);
    return true;
}

// The stored counter is valid only for the day it was written. On a later day it reads as 0
// without being reset here; onScanCharacter resets it when the next scan succeeds. Days change at
// midnight UTC, since today() divides epoch seconds by 86400.
int Game::remainingScans(const RoleRow& role) {
    const int used = role.scanDay == today() ? role.scanUsed : 0;
    return std::max(0, rules::kDailyScans - used);
}

namespace {

// Raising a box: shared by the three kinds.
struct BoxResult {
    int result;
    int size;
};

// Raises a box to the absolute size asked for, not by an amount: from 30, a target of 35 pays for
// the step from 30 to 35. The size pointer must point into the same role, so that gold and size
// change together. A refusal changes neither and returns the current size for the answer. The
// caller marks the role dirty.
BoxResult raiseBox(RoleRow& role, int* size, int target) {
    // A target equal to or below the current size is refused, so a box never shrinks and the cost
    // is only asked for real growth.
    if (target <= *size || target > rules::kMaxBoxSize) return {kNotPossible, *size};
    const std::int64_t cost = rules::boxOpenCost(*size, target);
    if (role.gold < cost) return {kNotEnoughMoney, *size};
    role.gold -= cost;
    *size = target;
    return {kOk, *size};
}

// Gives 64 lower-case hex digits, two per byte with the high half first: the byte 0xAF becomes
// "af". Used codes are stored and looked up in this form, so changing it would make earlier scans
// unrecognizable.
std::string sha256Hex(const std::string& text) {
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : d) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

// ---- characters ----

void Game::onGetAllCharacter(Ctx& c, const std::string&) {
    G2CGetAllCharacter all;
    all.set_role_id(c.role.roleId);
    for (const CharRow& ch : m_store.characters(c.role.roleId)) fillCharacter(ch, all.add_character());
    all.set_deck_size(c.role.deckSize);
    all.set_remain_scan_count(remainingScans(c.role));
    send(c.session.id, kMsgG2CGetAllCharacter, all);
}

// Turns a scanned code into a new character. The checks run first and only read; the scan, the
// boost item and the code are used up once a template has been found, so a refused scan costs
// nothing and the code can be tried again.
void Game::onScanCharacter(Ctx& c, const std::string& body) {
    C2GScanCharacter msg;
    if (!parse(body, &msg)) throw BadRequest("scan body does not parse");
    G2CScanCharacter reply;
    const int remain = remainingScans(c.role);
    int boost = 0;
    int result = kOk;
    const std::string hash = sha256Hex(msg.code());
    if (remain <= 0) {
        result = kDailyLimit;
    } else if (!rules::scanCodeUsable(msg.code())) {
        result = kScanNothingFound;
    } else if (m_store.scanCodeUsed(c.role.roleId, hash)) {
        result = kScanCodeUsed;
    } else if (m_store.characterCount(c.role.roleId) >= c.role.deckSize) {
        result = kScanDeckFull;
    } else if (msg.has_item_template_id()) {
        const ItemInfo* item = m_tables.item(msg.item_template_id());
        // The boost item has to be of the scan kind and in the bag. It is only checked here and
        // taken after the scan is known to succeed.
        if (!item || item->type != 3 || itemCount(c.role, item->id) < 1)
            result = kNotNow;
        else
            boost = item->effect;
    }
    int templateId = 0;
    if (result == kOk) {
        templateId = rules::scanTemplate(m_tables, msg.code(), boost);
        // A usable code can still lead to no template; this is settled before the daily counter
        // moves.
        if (templateId == 0) result = kScanNothingFound;
    }
    if (result != kOk) {
        reply.set_result(result);
        reply.set_remain_scan_count(remain);
        send(c.session.id, kMsgG2CScanCharacter, reply);
        return;
    }
    // The first successful scan of a new day starts the counter again. It must come before the
    // increment, or yesterday's scans would count against today.
    if (c.role.scanDay != today()) {
        c.role.scanDay = today();
        c.role.scanUsed = 0;
    }
    ++c.role.scanUsed;
    c.roleDirty = true;
    if (msg.has_item_template_id()) takeItem(c, msg.item_template_id(), 1);
    // Stored per role, so the same code stays usable for other roles.
    m_store.addScanCode(c.role.roleId, hash);

    CharRow ch;
    ch.roleId = c.role.roleId;
    ch.templateId = templateId;
    // The id from the insert is needed by the character message and by the scan answer.
    ch.id = m_store.insertCharacter(ch);
    // The new character reaches the player data before the scan answer that names it.
    G2CCharacter full;
    fillCharacter(ch, &full);
    send(c.session.id, kMsgG2CCharacter, full);
    collect(c, kCollectionTypeCharacterStar1, templateId);

    reply.set_result(kOk);
    // Worked out again after the increment: a role that had 3 scans left is told 2, while the
    // refusals above report the unchanged number.
    reply.set_remain_scan_count(remainingScans(c.role));
    reply.set_character_id(ch.id);
    send(c.session.id, kMsgG2CScanCharacter, reply);
    checkAchievements(c);
}

// Deletes the chosen characters for gold, all of them or none. The first loop only validates and
// the second changes things; one bad id in the list refuses the whole request.
void Game::onDismissCharacter(Ctx& c, const std::string& body) {
    C2GDismissCharacter msg;
    if (!parse(body, &msg)) throw BadRequest("dismiss body does not parse");
    G2CDismissCharacter reply;
    int result = kOk;
    std::vector<CharRow> chosen;
    std::set<int> seen;
    if (msg.character_id_size() == 0 || msg.character_id_size() > rules::kMaxBoxSize) result = kNotPossible;
    for (int id : msg.character_id()) {
        if (result != kOk) break;
        std::optional<CharRow> ch = m_store.character(c.role.roleId, id);
        // An id listed twice is refused here. Without the set, a request for 7 and 7 would pay the
        // gold for character 7 twice.
        if (!ch || ch->roleId != c.role.roleId || !seen.insert(id).second || isHero(*ch))
            result = kNotPossible;
        else if (inTeam(c.role, id))
            result = kSellInUse;
        else
            chosen.push_back(*ch);
    }
    // A refusal is a normal answer that leaves when the transaction commits, not a rollback, so
    // nothing may have been changed before this point.
    if (result != kOk) {
        reply.set_result(result);
        send(c.session.id, kMsgG2CDismissCharacter, reply);
        return;
    }
    for (const CharRow& ch : chosen) {
        // Worn pieces are released before the character is deleted; otherwise they would keep
        // naming a wearer that no longer exists and could be neither sold nor counted in the box.
        for (const EquipRow& e : m_store.equipsWornBy(ch.roleId, ch.id)) {
            m_store.setEquipWearer(e.id, 0);
            G2CUpdateEquip up;
            up.set_equip_id(e.id);
            up.set_character_id(0);
            send(c.session.id, kMsgG2CUpdateEquip, up);
        }
        m_store.deleteCharacter(ch.roleId, ch.id);
        c.role.gold += rules::dismissGold(ch.star, ch.level);
        G2CRemoveCharacter gone;
        gone.set_character_id(ch.id);
        send(c.session.id, kMsgG2CRemoveCharacter, gone);
        reply.add_character_id(ch.id);
    }
    c.roleDirty = true;
    sendRes(c);
    reply.set_result(kOk);
    send(c.session.id, kMsgG2CDismissCharacter, reply);
}

// Feeds other characters to a main one for experience. The main character may be the hero or in
// the team; the materials may be neither. Materials, level limit and gold are checked before the
// first deletion.
void Game::onCombineCharacter(Ctx& c, const std::string& body) {
    C2GCombineCharacter msg;
    if (!parse(body, &msg)) throw BadRequest("combine body does not parse");
    G2CCombineCharacter reply;
    std::optional<CharRow> main = m_store.character(c.role.roleId, msg.character_id_main());
    int result = kOk;
    std::vector<CharRow> materials;
    std::vector<rules::Material> costed;
    std::set<int> seen;
    if (!main || main->roleId != c.role.roleId) {
        result = kComposeNoMain;
    } else if (msg.character_id_sub_size() == 0 || msg.character_id_sub_size() > rules::kMaxMaterials) {
        result = kComposeNoMaterial;
    } else {
        for (int id : msg.character_id_sub()) {
            std::optional<CharRow> m = m_store.character(c.role.roleId, id);
            // The main character cannot be its own material, since it would be deleted and then
            // saved, and a repeated id would give its experience twice for one character.
            if (!m || m->roleId != c.role.roleId || id == main->id || isHero(*m) || inTeam(c.role, id) ||
                !seen.insert(id).second) {
                result = kComposeBadMaterial;
                break;
            }
            materials.push_back(*m);
            costed.push_back({m->templateId, m->level});
        }
    }
    // At the top level the experience would be wasted, so the request is refused while the
    // materials still exist. The result check comes first because main may be empty when an
    // earlier check failed.
    if (result == kOk && main->level >= rules::kMaxLevel) result = kAlreadyDone;
    // After a refusal the list may be empty or cut short; the cost is then computed but not used.
    const rules::ComposeCost cost = rules::composeCost(m_tables, costed);
    if (result == kOk && c.role.gold < cost.gold) result = kComposeNoGold;
    if (result != kOk) {
        reply.set_result(result);
        send(c.session.id, kMsgG2CCombineCharacter, reply);
        return;
    }
    for (const CharRow& m : materials) {
        for (const EquipRow& e : m_store.equipsWornBy(m.roleId, m.id)) {
            m_store.setEquipWearer(e.id, 0);
            G2CUpdateEquip up;
            up.set_equip_id(e.id);
            up.set_character_id(0);
            send(c.session.id, kMsgG2CUpdateEquip, up);
        }
        m_store.deleteCharacter(m.roleId, m.id);
        G2CRemoveCharacter gone;
        gone.set_character_id(m.id);
        send(c.session.id, kMsgG2CRemoveCharacter, gone);
    }
    c.role.gold -= cost.gold;
    c.roleDirty = true;
    // Changes level and experience of the local row in place, so saving, the hero's copy in the
    // role and the messages must all follow it.
    rules::addExp(m_tables, &main->level, &main->exp, cost.exp);
    m_store.saveCharacter(*main);
    syncHero(c, *main);
    sendCharacterUpdate(c.session.id, *main);
    sendRes(c);
    reply.set_result(kOk);
    fillCharacter(*main, reply.mutable_character());
    send(c.session.id, kMsgG2CCombineCharacter, reply);
    checkAchievements(c);
}

// Raises a character by one star for the items and gold of the recipe of its current star. Level
// and experience stay as they are, so the role's copy of the hero needs no sync.
void Game::onEvolveCharacter(Ctx& c, const std::string& body) {
    C2GEvolveCharacter msg;
    if (!parse(body, &msg)) throw BadRequest("evolve body does not parse");
    G2CEvolveCharacter reply;
    std::optional<CharRow> ch = m_store.character(c.role.roleId, msg.character_id());
    int result = kOk;
    const RoleInfo* info = ch ? m_tables.role(ch->templateId) : nullptr;
    const EvoInfo* recipe = ch ? m_tables.evo(ch->star) : nullptr;
    // This comes first because info and recipe are null without a character; the later branches
    // may then use the row and the info freely.
    if (!ch || ch->roleId != c.role.roleId || !info) {
        result = kEvolveNoCharacter;
    } else if (ch->star >= info->rareMax) {
        // A character one star below its template's limit can still evolve and ends exactly on the
        // limit.
        result = kEvolveTopStar;
    } else if (!recipe) {
        result = kNotNow;
    } else {
        // The item named in the request is only a cross-check against the recipe: the recipe
        // decides what is taken. A request that names none passes.
        bool itemInRecipe = !msg.has_item_template_id();
        for (const EvoNeed& need : recipe->needs) {
            if (need.itemId <= 0 || need.count <= 0) continue;
            if (need.itemId == msg.item_template_id()) itemInRecipe = true;
            if (itemCount(c.role, need.itemId) < need.count) result = kEvolveNoMaterial;
        }
        if (!itemInRecipe) result = kEvolveNoMaterial;
        // Gold is looked at only when the materials suffice, so a player short of both is told
        // about the materials.
        if (result == kOk && c.role.gold < recipe->cost) result = kEvolveNoGold;
    }
    if (result != kOk) {
        reply.set_result(result);
        send(c.session.id, kMsgG2CEvolveCharacter, reply);
        return;
    }
    for (const EvoNeed& need : recipe->needs)
        if (need.itemId > 0 && need.count > 0) takeItem(c, need.itemId, need.count);
    c.role.gold -= recipe->cost;
    ++c.role.evolveCount;
    c.roleDirty = true;
    ++ch->star;
    m_store.saveCharacter(*ch);
    sendCharacterUpdate(c.session.id, *ch);
    sendRes(c);
    // The star number itself serves as the collection type: a character going from star 2 to 3 is
    // entered under type 3. The entry must follow the increment.
    collect(c, ch->star, ch->templateId);
    reply.set_result(kOk);
    fillCharacter(*ch, reply.mutable_character());
    send(c.session.id, kMsgG2CEvolveCharacter, reply);
    checkAchievements(c);
}

void Game::onAddDeckSize(Ctx& c, const std::string& body) {
    C2GAddCharacterDeckSize msg;
    if (!parse(body, &msg)) throw BadRequest("deck size body does not parse");
    const BoxResult r = raiseBox(c.role, &c.role.deckSize, msg.size());
    if (r.result == kOk) {
        c.roleDirty = true;
        sendRes(c);
    }
    G2CAddCharacterDeckSize reply;
    reply.set_result(r.result);
    reply.set_size(r.size);
    send(c.session.id, kMsgG2CAddCharacterDeckSize, reply);
}

// Puts a piece on a character, or with no equipment id empties the slot. Refusals come before the
// first write. Emptying an empty slot, or putting on what the character already wears, succeeds
// without changing the store.
void Game::onUpdateCharacterEquip(Ctx& c, const std::string& body) {
    C2GUpdateCharacterEquip msg;
    if (!parse(body, &msg)) throw BadRequest("equip body does not parse");
    G2CUpdateCharacterEquip reply;
    auto refuse = [&](int result) {
        reply.set_result(result);
        send(c.session.id, kMsgG2CUpdateCharacterEquip, reply);
    };
    std::optional<CharRow> ch = m_store.character(c.role.roleId, msg.character_id());
    if (!ch || ch->roleId != c.role.roleId) return refuse(kEquipNoCharacter);
    const int slot = msg.type();

    // The piece now in the requested slot, if there is one; it has to come off before another goes
    // on, as a character wears one piece per slot.
    std::optional<EquipRow> current;
    for (const EquipRow& e : m_store.equipsWornBy(ch->roleId, ch->id)) {
        const EquipInfo* info = m_tables.equip(e.templateId);
        if (info && info->slot == slot) current = e;
    }

    std::optional<CharRow> previousWearer;
    if (msg.has_equip_id()) {
        std::optional<EquipRow> piece = m_store.equip(msg.equip_id());
        // The lookup is by id alone, so ownership is checked here; a piece of another role gets
        // the same answer as one that does not exist.
        if (!piece || piece->roleId != c.role.roleId) return refuse(kEquipNotOwned);
        const EquipInfo* info = m_tables.equip(piece->templateId);
        if (!info) return refuse(kEquipNotOwned);
        if (info->slot != slot) return refuse(kEquipWrongSlot);
        if (info->levelLimit > ch->level) return refuse(kEquipCharacterLevel);
        if (piece->characterId != ch->id) {
            // Taking a piece off another character frees no box slot; swapping one out needs a free one.
            const bool fromOther = piece->characterId > 0;
            // With 20 of 20 places taken, swapping with a piece from the box still fits, since one
            // leaves and one returns. Taking the new piece from another character while one comes
            // off here would make 21, so that is refused.
            if (fromOther && current && m_store.unwornEquipCount(c.role.roleId) >= c.role.equipBox)
                return refuse(kNoRoom);
            if (fromOther) previousWearer = m_store.character(c.role.roleId, piece->characterId);
            // The old piece comes off first, in the store and in the messages, so the slot never
            // holds two.
            if (current) {
                m_store.setEquipWearer(current->id, 0);
                G2CUpdateEquip off;
                off.set_equip_id(current->id);
                off.set_character_id(0);
                send(c.session.id, kMsgG2CUpdateEquip, off);
            }
            m_store.setEquipWearer(piece->id, ch->id);
            G2CUpdateEquip on;
            on.set_equip_id(piece->id);
            on.set_character_id(ch->id);
            send(c.session.id, kMsgG2CUpdateEquip, on);
        }
        reply.set_equip_id(piece->id);
    } else if (current) {
        if (m_store.unwornEquipCount(c.role.roleId) >= c.role.equipBox) return refuse(kNoRoom);
        m_store.setEquipWearer(current->id, 0);
        G2CUpdateEquip off;
        off.set_equip_id(current->id);
        off.set_character_id(0);
        send(c.session.id, kMsgG2CUpdateEquip, off);
    }
    // Both updates read the worn pieces from the store, so they come after the wearers have
    // changed. The previous wearer lost a bonus and needs fresh values too.
    if (previousWearer) sendCharacterUpdate(c.session.id, *previousWearer);
    sendCharacterUpdate(c.session.id, *ch);
    reply.set_result(kOk);
    reply.set_character_id(ch->id);
    reply.set_type(msg.type());
    send(c.session.id, kMsgG2CUpdateCharacterEquip, reply);
}

// ---- items ----

void Game::onGetAllItem(Ctx& c, const std::string&) {
    G2CGetAllItem all;
    for (const ItemRow& row : m_store.items(c.role.roleId)) {
        Item* item = all.add_item();
        item->set_item_id(row.id);
        item->set_template_id(row.templateId);
        item->set_count(row.count);
    }
    all.set_box_size(c.role.itemBox);
    send(c.session.id, kMsgG2CGetAllItem, all);
}

namespace {

// Points into the role itself, so paying through it changes the role's balance directly. Another
// kind of money gives null, which the buyers treat as not for sale.
std::int64_t* wallet(RoleRow& role, int moneyType) {
    if (moneyType == kMoneyGold) return &role.gold;
    if (moneyType == kMoneyGems) return &role.gems;
    return nullptr;
}

}  // namespace

void Game::onBuyItem(Ctx& c, const std::string& body) {
    C2GBuyItem msg;
    if (!parse(body, &msg)) throw BadRequest("buy item body does not parse");
    G2CBuyItem reply;
    const ItemInfo* info = m_tables.item(msg.item_template_id());
    std::int64_t* money = info ? wallet(c.role, info->moneyType) : nullptr;
    const int count = msg.count();
    int result = kOk;
    if (!info || info->function == 9 || info->price <= 0 || !money) {
        result = kNotPossible;
    } else if (count < 1 || count > std::max(1, info->keep)) {
        result = kNotPossible;
    } else if (*money < info->price * count) {
        result = kNotEnoughMoney;
    } else {
        const int owned = itemCount(c.role, info->id);
        // Without a stack a free place in the bag is needed; with one, the whole count must fit on
        // it. A stack 3 short of the limit refuses a purchase of 5 instead of mailing 2.
        if (owned == 0 ? m_store.itemStackCount(c.role.roleId) >= c.role.itemBox
                       : owned + count > rules::kMaxStack)
            result = kBuyBoxFull;
    }
    if (result == kOk) {
        *money -= info->price * count;
        c.roleDirty = true;
        giveItem(c, info->id, count, kMailTypeBuy);
        sendRes(c);
    }
    reply.set_result(result);
    send(c.session.id, kMsgG2CBuyItem, reply);
}

void Game::onSellItem(Ctx& c, const std::string& body) {
    C2GSellItem msg;
    if (!parse(body, &msg)) throw BadRequest("sell item body does not parse");
    G2CSellItem reply;
    const ItemInfo* info = m_tables.item(msg.item_template_id());
    int result = kOk;
    // A count below 1 has to stop here, because a negative one would pass the stock check and turn
    // the sale's gold into a charge.
    if (!info || info->sellingPrice <= 0 || msg.count() < 1)
        result = kNotPossible;
    else if (itemCount(c.role, info->id) < msg.count())
        result = kSellInUse;
    if (result == kOk) {
        takeItem(c, info->id, msg.count());
        c.role.gold += info->sellingPrice * msg.count();
        c.roleDirty = true;
        sendRes(c);
    }
    reply.set_result(result);
    send(c.session.id, kMsgG2CSellItem, reply);
}

void Game::onAddItemBoxSize(Ctx& c, const std::string& body) {
    C2GAddItemBoxSize msg;
    if (!parse(body, &msg)) throw BadRequest("item box body does not parse");
    const BoxResult r = raiseBox(c.role, &c.role.itemBox, msg.size());
    if (r.result == kOk) {
        c.roleDirty = true;
        sendRes(c);
    }
    G2CAddItemBoxSize reply;
    reply.set_result(r.result);
    reply.set_size(r.size);
    send(c.session.id, kMsgG2CAddItemBoxSize, reply);
}

// ---- equipment ----

void Game::onGetAllEquip(Ctx& c, const std::string&) {
    G2CGetAllEquip all;
    for (const EquipRow& row : m_store.equips(c.role.roleId)) {
        Equip* e = all.add_equip();
        e->set_equip_id(row.id);
        e->set_template_id(row.templateId);
        // Left unset for a piece nobody wears, whereas the update messages say the same with an
        // explicit 0.
        if (row.characterId > 0) e->set_character_id(row.characterId);
    }
    all.set_box_size(c.role.equipBox);
    send(c.session.id, kMsgG2CGetAllEquip, all);
}

void Game::onBuyEquip(Ctx& c, const std::string& body) {
    C2GBuyEquip msg;
    if (!parse(body, &msg)) throw BadRequest("buy equipment body does not parse");
    G2CBuyEquip reply;
    const EquipInfo* info = m_tables.equip(msg.equip_template_id());
    std::int64_t* money = info ? wallet(c.role, info->moneyType) : nullptr;
    int result = kOk;
    // The box is checked before the money, the other way round than for items. Having found room
    // here, giveEquip puts the piece in the box and not in the mail.
    if (!info || info->quality == 0 || info->price <= 0 || !money)
        result = kNotPossible;
    else if (m_store.unwornEquipCount(c.role.roleId) >= c.role.equipBox)
        result = kBuyBoxFull;
    else if (*money < info->price)
        result = kNotEnoughMoney;
    if (result == kOk) {
        *money -= info->price;
        c.roleDirty = true;
        giveEquip(c, info->id);
        sendRes(c);
    }
    reply.set_result(result);
    send(c.session.id, kMsgG2CBuyEquip, reply);
}

void Game::onSellEquip(Ctx& c, const std::string& body) {
    C2GSellEquip msg;
    if (!parse(body, &msg)) throw BadRequest("sell equipment body does not parse");
    G2CSellEquip reply;
    std::optional<EquipRow> piece = m_store.equip(msg.equip_id());
    int result = kOk;
    // The store finds a piece by id whoever owns it, so the owner is compared before anything
    // else. A worn piece must be taken off before it can be sold.
    if (!piece || piece->roleId != c.role.roleId)
        result = kNotPossible;
    else if (piece->characterId > 0)
        result = kSellInUse;
    if (result == kOk) {
        const EquipInfo* info = m_tables.equip(piece->templateId);
        m_store.deleteEquip(piece->id);
        G2CDeleteEquip del;
        del.set_equip_id(piece->id);
        send(c.session.id, kMsgG2CDeleteEquip, del);
        // A piece whose template is no longer in the tables can still be sold, for nothing, and a
        // negative price counts as 0, so selling never costs gold.
        c.role.gold += info ? std::max<std::int64_t>(info->sellingPrice, 0) : 0;
        c.roleDirty = true;
        sendRes(c);
    }
    reply.set_result(result);
    send(c.session.id, kMsgG2CSellEquip, reply);
}

void Game::onAddEquipBoxSize(Ctx& c, const std::string& body) {
    C2GAddEquipBoxSize msg;
    if (!parse(body, &msg)) throw BadRequest("equipment box body does not parse");
    const BoxResult r = raiseBox(c.role, &c.role.equipBox, msg.size());
    if (r.result == kOk) {
        c.roleDirty = true;
        sendRes(c);
    }
    G2CAddEquipBoxSize reply;
    reply.set_result(r.result);
    reply.set_size(r.size);
    send(c.session.id, kMsgG2CAddEquipBoxSize, reply);
}

// ---- team ----

void Game::onGetTeam(Ctx& c, const std::string&) {
    Team team;
    // Empty slots are sent as well, because the position in the list is the slot.
    for (int id : c.role.team) team.add_character_id(id);
    send(c.session.id, kMsgG2CTeam, team);
}

// Replaces the whole team. It is built in a local array and copied to the role only when every
// slot passes, so a refusal keeps the old team.
void Game::onUpdateTeam(Ctx& c, const std::string& body) {
    Team msg;
    if (!parse(body, &msg)) throw BadRequest("team body does not parse");
    G2CUpdateTeam reply;
    int result = kOk;
    std::array<int, rules::kTeamSize> team{{-1, -1, -1, -1, -1}};
    if (msg.character_id_size() != rules::kTeamSize) {
        result = kTeamCount;
    } else {
        std::set<int> seen;
        for (int slot = 0; slot < rules::kTeamSize && result == kOk; ++slot) {
            const int id = msg.character_id(slot);
            // Zero and negative ids both mean an empty slot and are stored as -1. Only the
            // leader's slot must be filled.
            if (id <= 0) {
                if (slot == 0) result = kTeamLeader;
                continue;
            }
            std::optional<CharRow> ch = m_store.character(c.role.roleId, id);
            if (!ch || ch->roleId != c.role.roleId)
                result = slot == 0 ? kTeamLeader : kTeamNotOwned;
            else if (slot == 0 && !isHero(*ch))
                result = kTeamLeader;
            else if (slot > 0 && isHero(*ch))
                result = kTeamLeader;
            else if (!seen.insert(id).second)
                result = kTeamDuplicate;
            else
                team[slot] = id;
        }
    }
    reply.set_result(result);
    if (result == kOk) {
        c.role.team = team;
        c.roleDirty = true;
        for (int id : team) reply.mutable_team()->add_character_id(id);
    }
    send(c.session.id, kMsgG2CUpdateTeam, reply);
    if (result == kOk) checkAchievements(c);
}

}  // namespace devserver
