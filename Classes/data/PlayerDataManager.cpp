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

using namespace net_protocol;

namespace {

// A 32-bit id as the excluded lists hold it: sign-extended.
std::uint64_t widen(std::int32_t id) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(id)); }

bool contains(const std::vector<std::uint64_t>& list, std::uint64_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string tableText(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }

void showBox(const std::string& title, std::function<void()> onOk = nullptr) {
    if (CPlayerDataManager::hooks().showResult)
        CPlayerDataManager::hooks().showResult(title, std::move(onOk));
}

void hideWaiting() { nethooks::hideWaiting(); }

// The kick box's title: a refused login without notice, the server's own text (never a format), or
// the system error texts by notice type.
std::string kickTitle(const P2CKick& msg) {
    if (!msg.has_notice()) return tableText("userorpwderror");
    const P2CSystemNotice& notice = msg.notice();
    if (notice.type() == 0) return notice.text_size() > 0 ? notice.text(0) : std::string();
    if (notice.type() <= 9999) return tableText("systemError");
    char key[32];
    std::snprintf(key, sizeof key, "systemError%d", static_cast<int>(notice.type()));
    return tableText(key);
}

// A table text used as a format with one number (the team reply's "leaderposerror" with the result), through
// the safe formatter: formatted when it holds exactly one "%d"; a text without conversions shows as itself
// (what printf would make of it); any other text shows the key.
std::string formatWithNumber(const std::string& key, int number) {
    std::string text, out;
    if (!textformat::tableText(key, text)) return key;
    if (textformat::formatChecked(text, "d", {textformat::makeArg(number)}, out)) return out;
    if (textformat::formatChecked(text, "", {}, out)) return out;
    return key;
}

// The refused team change's title by result; empty for results without a known meaning.
std::string teamResultTitle(int result) {
    switch (result) {
        case 1:
            return tableText("teamcounterror");
        case 2:
            return tableText("servererror");
        case 3:
            return tableText("leaderposerror");
        case 9:
            return tableText("duiyuanchongfu");
        default:
            break;
    }
    if (result >= 4 && result <= 8) return formatWithNumber("leaderposerror", result);
    return std::string();
}

template <class T, class Pred>
T* findFirst(std::vector<T>& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

template <class T, class Pred>
bool eraseFirst(std::vector<T>& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
}  // namespace

CPlayerDataManager::CPlayerDataManager() {
    registerHandlers();
    // The public data's open city and point follow the quest reached.
    CPublicDataManager::setQuestIdSource([] {
        const CPlayerDataManager* self = CPlayerDataManager::m_this;
        return self != nullptr && self->m_hasTaskState ? static_cast<int>(self->m_taskState.quest_id()) : -1;
    });
}

CPlayerDataManager::~CPlayerDataManager() {
    setItemChangCall(nullptr);
    setEquipChangCall(nullptr);
}

void CPlayerDataManager::registerHandlers() {
    CGameMsgHandlerManager* r = CGameMsgHandlerManager::getHinstance();
    using M = CPlayerDataManager;
    r->Register<M, kMsgP2CKick, P2CKick>(this, &M::handleLoginFaild);
    r->Register<M, kMsgP2CEnterGame>(this, &M::_onEnterGame);
    r->Register<M, kMsgG2CInitData, G2CInitData>(this, &M::_onRecvPlayerBaseData);
    r->Register<M, kMsgG2CEnterWorld>(this, &M::_onEnterWorld);
    r->Register<M, kMsgG2CUpdateRes, G2CUpdateRes>(this, &M::_updatePlayerResInfo);
    r->Register<M, kMsgG2CUpdateAP, G2CUpdateAP>(this, &M::_updateAction);
    r->Register<M, kMsgG2CGetAllCharacter, G2CGetAllCharacter>(this, &M::_onRecvPlayerRoles);
    r->Register<M, kMsgG2CCharacter, G2CCharacter>(this, &M::_onAddRoleMessage);
    r->Register<M, kMsgG2CRemoveCharacter, G2CRemoveCharacter>(this, &M::_removePlayerRoles);
    r->Register<M, kMsgG2CUpdateCharacterProperty, G2CUpdateCharacterProperty>(this, &M::_updateRoleInfos);
    r->Register<M, kMsgG2CGetAllItem, G2CGetAllItem>(this, &M::_onGetAllItemsResult);
    r->Register<M, kMsgG2CItem, Item>(this, &M::_onAddNewItems);
    r->Register<M, kMsgG2CDeleteItem, G2CDeleteItem>(this, &M::_onDeleteItesm);
    r->Register<M, kMsgG2CUpdateItem, G2CUpdateItem>(this, &M::_onUpdateItem);
    r->Register<M, kMsgG2CGetAllEquip, G2CGetAllEquip>(this, &M::_onGetAllEquipsResult);
    r->Register<M, kMsgG2CEquip, Equip>(this, &M::_onAddNewEquip);
    r->Register<M, kMsgG2CDeleteEquip, G2CDeleteEquip>(this, &M::_onDeleteEquip);
    r->Register<M, kMsgG2CUpdateEquip, G2CUpdateEquip>(this, &M::_onUpdateEquip);
    r->Register<M, kMsgG2CTeam, Team>(this, &M::getTeamInfoResult);
    r->Register<M, kMsgG2CUpdateTeam, G2CUpdateTeam>(this, &M::updateTeamResult);
    r->Register<M, kMsgG2CGetQuest, G2CGetQuest>(this, &M::_onRecvPlayerTaskInfo);
    r->Register<M, kMsgG2CGetGuide, G2CGetGuide>(this, &M::_getGuideStep);
}

// ---------------------------------------------------------------- helpers

std::int16_t CPlayerDataManager::clampTo16(std::int64_t value) {
    constexpr std::int64_t lo = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::clamp(value, lo, hi));
}

void CPlayerDataManager::fillTeam(int (&team)[kTeamSize],
                                  const google::protobuf::RepeatedField<std::int32_t>& ids) {
    for (int slot = 0; slot < kTeamSize; ++slot) team[slot] = slot < ids.size() ? ids.Get(slot) : kEmptySlot;
}

int CPlayerDataManager::addChangeListener(std::function<void(EPlayerDataPart)> listener) {
    if (!listener) return 0;
    const int id = m_nextListenerId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void CPlayerDataManager::removeChangeListener(int id) {
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const Listener& l) { return l.id == id; }),
                      m_listeners.end());
}

void CPlayerDataManager::markChanged(EPlayerDataPart part) {
    if (part == EPlayerDataPart::kCount) return;
    ++m_revisions[static_cast<int>(part)];
    m_pendingParts |= 1u << static_cast<unsigned>(part);
    // Announced once after the dispatch pass (the dispatcher's pass-done hook); a change made outside a
    // pass is announced at the start of the next frame.
    if (m_flushPosted) return;
    m_flushPosted = true;
    engine::postToMainThread([] {
        if (CPlayerDataManager::m_this != nullptr) CPlayerDataManager::m_this->announceChanges();
    });
}

void CPlayerDataManager::announceChanges() {
    m_flushPosted = false;
    while (m_pendingParts != 0) {
        const unsigned pending = m_pendingParts;
        m_pendingParts = 0;
        for (int i = 0; i < static_cast<int>(EPlayerDataPart::kCount); ++i) {
            if ((pending & (1u << i)) == 0) continue;
            // A copy: a listener may add or remove listeners.
            const std::vector<Listener> listeners = m_listeners;
            for (const Listener& l : listeners) l.fn(static_cast<EPlayerDataPart>(i));
        }
    }
}

void CPlayerDataManager::setItemChangCall(engine::CallFunc* callback) {
    if (callback == m_itemChangeCall) return;
    if (callback != nullptr) callback->retain();
    if (m_itemChangeCall != nullptr) m_itemChangeCall->release();
    m_itemChangeCall = callback;
}

void CPlayerDataManager::setEquipChangCall(engine::CallFunc* callback) {
    if (callback == m_equipChangeCall) return;
    if (callback != nullptr) callback->retain();
    if (m_equipChangeCall != nullptr) m_equipChangeCall->release();
    m_equipChangeCall = callback;
}

void CPlayerDataManager::runChangeCall(engine::CallFunc* callback) {
    if (callback == nullptr) return;
    // The view it tells may replace it while it runs.
    callback->retain();
    callback->execute();
    callback->release();
}

// ---------------------------------------------------------------- requests

void CPlayerDataManager::requestEnterGame(std::uint64_t roleId) {
    C2PEnterGame msg;
    msg.set_role_id(roleId);
    m_entryStep = EEntryStep::kEnterGame;
    // The busy indicator the login showed stays up until the team arrives and the main scene opens.
    CNetRequest::send(kMsgC2PEnterGame, msg, kMsgG2CTeam);
}

void CPlayerDataManager::requestUpdateTeamInfo(const int* ids) {
    if (ids == nullptr) return;
    Team msg;
    for (int slot = 0; slot < kTeamSize; ++slot) msg.add_character_id(ids[slot]);
    CNetRequest::send(kMsgC2GUpdateTeam, msg, kMsgG2CUpdateTeam);
}

// ---------------------------------------------------------------- kick and entry

void CPlayerDataManager::handleLoginFaild(P2CKick& msg) {
    hideWaiting();
    // The server closes the connection after a kick: that close is no "connection lost".
    CPublicDataManager::getHinstance()->setExpectedDisconnect(true);
    m_entryStep = EEntryStep::kNone;
    showBox(kickTitle(msg), [] {
        if (CPlayerDataManager::m_this != nullptr) CPlayerDataManager::m_this->_onKickMessage(nullptr);
    });
}

void CPlayerDataManager::_onKickMessage(engine::Node*) {
    if (hooks().isOnLoginScene && hooks().isOnLoginScene()) {
        NetServer::Close();
    } else {
        nethooks::logOff();
    }
}

bool CPlayerDataManager::takeEntryStep(EEntryStep awaited, EEntryStep next, int code) {
    if (m_entryStep != awaited) {
        CGameLog("%d outside the entry, ignored", code);
        return false;
    }
    m_entryStep = next;
    return true;
}

void CPlayerDataManager::_onEnterGame() {
    CGameLog("_onEnterGame");
    if (!takeEntryStep(EEntryStep::kEnterGame, EEntryStep::kWorld, kMsgP2CEnterGame)) return;
    NetServer::Send(kMsgC2GEnterWorld);
}

void CPlayerDataManager::_onEnterWorld() {
    if (!takeEntryStep(EEntryStep::kWorld, EEntryStep::kCharacters, kMsgG2CEnterWorld)) return;
    NetServer::Send(kMsgC2GGetAllCharacter);
    NetServer::Send(kMsgC2GGetGuide);
}

void CPlayerDataManager::_onRecvPlayerRoles(G2CGetAllCharacter& msg) {
    CGameLog("_onRecvPlayerRoles");
    m_characters.assign(msg.character().begin(), msg.character().end());
    m_deckSize = clampTo16(msg.deck_size());
    m_remainScanCount = clampTo16(msg.remain_scan_count());
    markChanged(EPlayerDataPart::kCharacters);
    // The list is also the answer of later refreshes: only the entry asks for the rest.
    if (!takeEntryStep(EEntryStep::kCharacters, EEntryStep::kTeam, kMsgG2CGetAllCharacter)) return;
    NetServer::Send(kMsgC2GGetAllItem);
    NetServer::Send(kMsgC2GGetAllEquip);
    NetServer::Send(kMsgC2GGetTeam);
    NetServer::Send(kMsgC2GGetQuest);
}

void CPlayerDataManager::getTeamInfoResult(Team& msg) {
    fillTeam(m_team, msg.character_id());
    for (int slot = 0; slot < kTeamSize; ++slot)
        CGameLog("team pos: %d , Role id:%d", slot + 1, m_team[slot]);
    markChanged(EPlayerDataPart::kTeam);
    hideWaiting();
    // Only the entry ends in the main scene: a team message at any other time (mid-battle) changes the team.
    if (m_entryStep != EEntryStep::kTeam) return;
    m_entryStep = EEntryStep::kNone;
    CNetRequest::afterReply(&CPlayerDataManager::openMainScene);
}

void CPlayerDataManager::openMainScene() {
    if (hooks().openHub) hooks().openHub();
}

CPlayerDataManager::Hooks& CPlayerDataManager::hooks() {
    static Hooks slots;
    return slots;
}

// ---------------------------------------------------------------- base data and resources

void CPlayerDataManager::_onRecvPlayerBaseData(G2CInitData& msg) {
    m_baseData = msg;
    m_actionPoint = msg.ap();
    m_actionPointMax = msg.ap_max();
    m_actionPointBuff = msg.ap_buff();
    CGameLog("act:%d,maxAct:%d", m_actionPoint, m_actionPointMax);
    for (const G2CRes& res : msg.res()) applyResource(res);
    markChanged(EPlayerDataPart::kHead);
}

void CPlayerDataManager::_updatePlayerResInfo(G2CUpdateRes& msg) {
    for (const G2CRes& res : msg.res()) applyResource(res);
}

void CPlayerDataManager::applyResource(const G2CRes& res) {
    // The value is unsigned on the wire; the fields are signed 32-bit.
    const std::int32_t value = static_cast<std::int32_t>(std::min<std::uint32_t>(res.value(), INT32_MAX));
    if (res.type() == kResTypeGold) {
        m_gold = value;
        CGameLog("update my gold,count->%d", m_gold);
    } else if (res.type() == kResTypeGem) {
        m_gems = value;
        CGameLog("update my gem,count->%d", m_gems);
    }
    markChanged(EPlayerDataPart::kHead);
}

void CPlayerDataManager::_updateAction(G2CUpdateAP& msg) {
    m_actionPoint = msg.ap();
    m_actionPointBuff = msg.ap_buff();
    m_remainBuyApCount = msg.remain_buy_count();
    CGameLog("update action:%d", m_actionPoint);
    markChanged(EPlayerDataPart::kHead);
}

// ---------------------------------------------------------------- characters

void CPlayerDataManager::_onAddRoleMessage(G2CCharacter& msg) {
    m_characters.push_back(msg);
    markChanged(EPlayerDataPart::kCharacters);
}

void CPlayerDataManager::_removePlayerRoles(G2CRemoveCharacter& msg) {
    const int id = msg.character_id();
    if (eraseFirst(m_characters, [id](const G2CCharacter& c) { return c.character_id() == id; }))
        markChanged(EPlayerDataPart::kCharacters);
}

void CPlayerDataManager::_updateRoleInfos(G2CUpdateCharacterProperty& msg) {
    G2CCharacter* c = getMyRoleByCharId(msg.character_id());
    if (c == nullptr) return;
        // Every field present replaces the stored one; absent fields keep their values.
#define COPY_IF_PRESENT(field) \
    if (msg.has_##field()) c->set_##field(msg.field())
    COPY_IF_PRESENT(star);
    COPY_IF_PRESENT(level);
    COPY_IF_PRESENT(exp);
    COPY_IF_PRESENT(hp);
    COPY_IF_PRESENT(atk);
    COPY_IF_PRESENT(def);
    COPY_IF_PRESENT(dodge);
    COPY_IF_PRESENT(crit);
    COPY_IF_PRESENT(helmet);
    COPY_IF_PRESENT(chest);
    COPY_IF_PRESENT(pants);
    COPY_IF_PRESENT(weapon);
    COPY_IF_PRESENT(jewelry);
    COPY_IF_PRESENT(hp_change);
    COPY_IF_PRESENT(atk_change);
    COPY_IF_PRESENT(def_change);
    COPY_IF_PRESENT(dodge_change);
    COPY_IF_PRESENT(crit_change);
#undef COPY_IF_PRESENT
    markChanged(EPlayerDataPart::kCharacters);
    // The player's level is the leader's.
    if (msg.character_id() == m_team[0] && (msg.has_level() || msg.has_exp())) {
        if (msg.has_level()) m_baseData.set_level(msg.level());
        if (msg.has_exp()) m_baseData.set_exp(msg.exp());
        markChanged(EPlayerDataPart::kHead);
    }
}

// ---------------------------------------------------------------- items

void CPlayerDataManager::_onGetAllItemsResult(G2CGetAllItem& msg) {
    m_items.assign(msg.item().begin(), msg.item().end());
    m_itemBoxSize = clampTo16(msg.box_size());
    markChanged(EPlayerDataPart::kItems);
}

void CPlayerDataManager::_onAddNewItems(Item& msg) {
    m_items.push_back(msg);
    markChanged(EPlayerDataPart::kItems);
    runChangeCall(m_itemChangeCall);
}

void CPlayerDataManager::_onDeleteItesm(G2CDeleteItem& msg) {
    const std::uint64_t id = msg.item_id();
    if (!eraseFirst(m_items, [id](const Item& i) { return i.item_id() == id; })) return;
    markChanged(EPlayerDataPart::kItems);
    runChangeCall(m_itemChangeCall);
}

void CPlayerDataManager::_onUpdateItem(G2CUpdateItem& msg) {
    const std::uint64_t id = msg.item_id();
    Item* item = findFirst(m_items, [id](const Item& i) { return i.item_id() == id; });
    if (item == nullptr) return;
    item->set_count(msg.count());
    markChanged(EPlayerDataPart::kItems);
    runChangeCall(m_itemChangeCall);
}

// ---------------------------------------------------------------- equipment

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

void CPlayerDataManager::_onDeleteEquip(G2CDeleteEquip& msg) {
    const std::uint64_t id = msg.equip_id();
    if (!eraseFirst(m_equips, [id](const Equip& e) { return e.equip_id() == id; })) return;
    markChanged(EPlayerDataPart::kEquips);
    runChangeCall(m_equipChangeCall);
}

void CPlayerDataManager::_onUpdateEquip(G2CUpdateEquip& msg) {
    bool changed = false;
    for (Equip& e : m_equips) {
        if (e.equip_id() != msg.equip_id()) continue;
        e.set_character_id(msg.character_id());
        changed = true;
    }
    if (changed) markChanged(EPlayerDataPart::kEquips);
}

// ---------------------------------------------------------------- team change, quest, guide

void CPlayerDataManager::updateTeamResult(G2CUpdateTeam& msg) {
    if (msg.result() == 0) {
        if (msg.has_team()) fillTeam(m_team, msg.team().character_id());
        markChanged(EPlayerDataPart::kTeam);
        return;
    }
    // Refused: the team stays as it was. Views that show the team they proposed go back to this one.
    markChanged(EPlayerDataPart::kTeam);
    showBox(teamResultTitle(msg.result()));
}

void CPlayerDataManager::_onRecvPlayerTaskInfo(G2CGetQuest& msg) {
    setTaskState(msg);
    if (msg.current_quest_id() == 0) {
        CGameLog("msg.current_quest_id()==0");
        return;
    }
    // An interrupted quest opens its fight (or its summary) over the main scene. The fight control does it,
    // with the fight scene of the public data: the ready callback, a quest as the fight request, then by
    // state the request or the dressing of the own fighters from the team (empty slots and characters not
    // held are skipped), and the scene pushed after this reply.
    if (hooks().resumeQuest) hooks().resumeQuest(msg);
}

void CPlayerDataManager::setRoleProfile(const P2CRoleProfile& profile) {
    m_roleProfile.CopyFrom(profile);
    markChanged(EPlayerDataPart::kHead);
}

void CPlayerDataManager::replaceTeam(const int (&ids)[kTeamSize]) {
    std::copy(std::begin(ids), std::end(ids), m_team);
    markChanged(EPlayerDataPart::kTeam);
}

void CPlayerDataManager::setTaskState(const G2CGetQuest& quest) {
    m_taskState = quest;
    m_hasTaskState = true;
    markChanged(EPlayerDataPart::kQuest);
}

void CPlayerDataManager::_getGuideStep(G2CGetGuide& msg) {
    m_guideStep = msg.step();
    markChanged(EPlayerDataPart::kGuide);
}

// ---------------------------------------------------------------- queries

std::vector<G2CCharacter> CPlayerDataManager::getMyRoles() const { return m_characters; }

std::vector<G2CCharacter> CPlayerDataManager::getMyRoles(const std::vector<std::uint64_t>& excluded) const {
    std::vector<G2CCharacter> out;
    for (const G2CCharacter& c : m_characters)
        if (!contains(excluded, widen(c.character_id()))) out.push_back(c);
    return out;
}

G2CCharacter* CPlayerDataManager::getMyRoleByIndex(int index) {
    if (index < 0 || index >= static_cast<int>(m_characters.size())) return nullptr;
    return &m_characters[static_cast<std::size_t>(index)];
}

G2CCharacter* CPlayerDataManager::getMyRoleByCharId(int characterId) {
    return findFirst(m_characters,
                     [characterId](const G2CCharacter& c) { return c.character_id() == characterId; });
}

std::string CPlayerDataManager::getRoleNameByRoleDBId(int characterId, bool isPlayer) const {
    if (isPlayer) return m_roleProfile.name();
    auto it = std::find_if(m_characters.begin(), m_characters.end(),
                           [characterId](const G2CCharacter& c) { return c.character_id() == characterId; });
    if (it == m_characters.end()) return "null";
    const sRoleInfo* role = CRoleConfig::getHinstance()->getRoleConfigById(it->template_id());
    return role != nullptr ? role->Character_Name_Name : "null";
}

void CPlayerDataManager::setDeckSize(int size) {
    m_deckSize = clampTo16(size);
    markChanged(EPlayerDataPart::kCharacters);
}

void CPlayerDataManager::setItemBoxSize(int size) {
    m_itemBoxSize = clampTo16(size);
    markChanged(EPlayerDataPart::kItems);
}

void CPlayerDataManager::setEquipBoxSize(int size) {
    m_equipBoxSize = clampTo16(size);
    markChanged(EPlayerDataPart::kEquips);
}

bool CPlayerDataManager::isTeamMember(int characterId) const {
    return std::find(m_team, m_team + kTeamSize, characterId) != m_team + kTeamSize;
}

Item* CPlayerDataManager::getItemByTemplateId(int templateId) {
    return findFirst(m_items, [templateId](const Item& i) { return i.template_id() == templateId; });
}

int CPlayerDataManager::getItemCountByTemplateId(int templateId) const {
    long long sum = 0;
    for (const Item& i : m_items)
        if (i.template_id() == templateId) sum += i.count();
    return static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

std::vector<Item> CPlayerDataManager::getMyAllItemsWithFilterTemplateId(
    const std::vector<std::uint64_t>& excluded) const {
    std::vector<Item> out;
    for (const Item& i : m_items)
        if (!contains(excluded, widen(i.template_id()))) out.push_back(i);
    return out;
}

std::vector<Item> CPlayerDataManager::getFightItems(const std::vector<std::uint64_t>& excluded) const {
    std::vector<Item> out;
    CItemConfig* table = CItemConfig::getHinstance();
    for (const Item& i : m_items) {
        const sItemConfigInfo* info = table->getItemInfoByTemplateId(i.template_id());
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

Equip* CPlayerDataManager::getEquipsById(std::uint64_t equipId) {
    return findFirst(m_equips, [equipId](const Equip& e) { return e.equip_id() == equipId; });
}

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
        if (table->getEquipById(e.template_id()) == nullptr ||
            table->getEquipTypeById(e.template_id()) != type)
            continue;
        if (contains(excluded, e.equip_id())) continue;
        out.push_back(e);
    }
    return out;
}

// ---------------------------------------------------------------- log-off

void CPlayerDataManager::clearCurrentPlayerData() {
    m_characters.clear();
    m_items.clear();
    m_equips.clear();
    std::fill(m_team, m_team + kTeamSize, kEmptySlot);
    m_taskState.set_current_quest_id(0);
    m_gold = 0;
    m_gems = 0;
    m_entryStep = EEntryStep::kNone;
    CPublicDataManager::getHinstance()->releaseFightScene();
    for (EPlayerDataPart part :
         {EPlayerDataPart::kHead, EPlayerDataPart::kCharacters, EPlayerDataPart::kItems,
          EPlayerDataPart::kEquips, EPlayerDataPart::kTeam, EPlayerDataPart::kQuest})
        markChanged(part);
}
