/*
 * Keeps the player's state and tells the views when it moves. Construction binds the server's
 * messages to handlers; a handler writes its fields and calls markChanged, which raises that
 * part's revision at once, sets a pending bit and posts at most one task. announceChanges later
 * turns the pending bits into listener calls, so several messages end in one call per part. The
 * two CallFunc slots are a separate path: they are run directly, without waiting for the
 * announcement. No lock guards any of this, so everything belongs on the main thread.
 */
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

CPlayerDataManager::CPlayerDataManager() {
    registerHandlers();
    // The public data's open city and point follow the quest reached.
    CPublicDataManager::setQuestIdSource([] {
        // Looked up on each call instead of capturing this, because the source stays installed in
        // the public data and may be asked when no manager exists. -1 stands for no manager or no
        // quest state yet.
        const CPlayerDataManager* self = CPlayerDataManager::m_this;
        return self != nullptr && self->m_hasTaskState ? static_cast<int>(self->m_taskState.quest_id()) : -1;
    });
}

// Setting null releases the reference each slot still holds.
CPlayerDataManager::~CPlayerDataManager() {
    setItemChangCall(nullptr);
    setEquipChangCall(nullptr);
}

// The entries that name a message type have the body decoded before the handler runs; _onEnterGame
// and _onEnterWorld take no argument, as their code alone drives the entry. Each type must match
// its handler's parameter.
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

// Limits the value before narrowing: 40000 becomes 32767, where a bare cast would give -25536.
std::int16_t CPlayerDataManager::clampTo16(std::int64_t value) {
    constexpr std::int64_t lo = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::clamp(value, lo, hi));
}

// Every slot is written, so nothing of the former team survives a shorter list: ids 7, 9 give 7,
// 9, -1, -1, -1.
void CPlayerDataManager::fillTeam(int (&team)[kTeamSize],
                                  const google::protobuf::RepeatedField<std::int32_t>& ids) {
    for (int slot = 0; slot < kTeamSize; ++slot) team[slot] = slot < ids.size() ? ids.Get(slot) : kEmptySlot;
}

// Ids start at 1, so the 0 returned for an empty function matches no listener and can be passed to
// removeChangeListener without effect.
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

// Only records the change; no listener runs inside this call, so a handler may mark a part while
// it still has fields to write.
void CPlayerDataManager::markChanged(EPlayerDataPart part) {
    // kCount is the size of m_revisions, so using it as an index would write past the end.
    if (part == EPlayerDataPart::kCount) return;
    ++m_revisions[static_cast<int>(part)];
    m_pendingParts |= 1u << static_cast<unsigned>(part);
    // Announced once after the dispatch pass (the dispatcher's pass-done hook); a change made outside a
    // pass is announced at the start of the next frame.
    if (m_flushPosted) return;
    // Further marks before the announcement only add bits to the one already posted. If the
    // pass-done hook announces first, the posted task finds no bits and does nothing.
    m_flushPosted = true;
    engine::postToMainThread([] {
        if (CPlayerDataManager::m_this != nullptr) CPlayerDataManager::m_this->announceChanges();
    });
}

// Goes through the parts in enum order. With kHead (bit 0) and kItems (bit 2) marked, pending is 5
// and the listeners run for kHead, then for kItems.
void CPlayerDataManager::announceChanges() {
    m_flushPosted = false;
    while (m_pendingParts != 0) {
        const unsigned pending = m_pendingParts;
        // Cleared before the calls, so a part marked by a listener is kept for another round of
        // the loop. A listener that marks a part on every call would keep the loop from ending.
        m_pendingParts = 0;
        for (int i = 0; i < static_cast<int>(EPlayerDataPart::kCount); ++i) {
            if ((pending & (1u << i)) == 0) continue;
            // A copy: a listener may add or remove listeners.
            const std::vector<Listener> listeners = m_listeners;
            // A listener removed during this loop is still called for the current part, since the
            // copy holds it; one added now first hears of the next part.
            for (const Listener& l : listeners) l.fn(static_cast<EPlayerDataPart>(i));
        }
    }
}

// The new callback is retained before the old one is released, in case the old one held the last
// reference to it. Setting the same callback again leaves the count alone.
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
    // The extra reference keeps the object alive until execute returns, even if the slot releases
    // it meanwhile.
    callback->execute();
    callback->release();
}

CPlayerDataManager::Hooks& CPlayerDataManager::hooks() {
    static Hooks slots;
    return slots;
}

// The guide step, action points, capacities and role profile are left alone, which is why kGuide
// is not among the parts marked.
void CPlayerDataManager::clearCurrentPlayerData() {
    m_characters.clear();
    m_items.clear();
    m_equips.clear();
    std::fill(m_team, m_team + kTeamSize, kEmptySlot);
    m_taskState.set_current_quest_id(0);
    m_gold = 0;
    m_gems = 0;
    // With no step awaited, a late answer from an entry under way is refused by takeEntryStep
    // instead of carrying it on.
    m_entryStep = EEntryStep::kNone;
    CPublicDataManager::getHinstance()->releaseFightScene();
    for (EPlayerDataPart part :
         {EPlayerDataPart::kHead, EPlayerDataPart::kCharacters, EPlayerDataPart::kItems,
          EPlayerDataPart::kEquips, EPlayerDataPart::kTeam, EPlayerDataPart::kQuest})
        markChanged(part);
}
