/*
 * Hands tests mutable references to the members of a CPlayerDataManager, so a write lands in the
 * manager at once, with no setter run and nothing announced. PlayerState builds on it: its stored
 * steps write through these references when applied, save for the quest progress, which goes
 * through the manager's setter. A reference is good only while the manager it came from lives.
 */
#pragma once
// Tests build player states by writing the player data's fields directly (the game itself changes them only
// through the server's messages and the manager's methods). Each accessor returns the field of `data`.
//
//   PlayerDataTestAccess::gold(data) = 500;
//   PlayerDataTestAccess::team(data)[0] = 1;

#include "data/PlayerDataManager.h"

struct PlayerDataTestAccess {
    static net_protocol::P2CRoleProfile& roleProfile(CPlayerDataManager* data) { return data->m_roleProfile; }
    static net_protocol::G2CInitData& baseData(CPlayerDataManager* data) { return data->m_baseData; }
    static std::int16_t& deckSize(CPlayerDataManager* data) { return data->m_deckSize; }
    static std::int16_t& itemBoxSize(CPlayerDataManager* data) { return data->m_itemBoxSize; }
    static std::int16_t& equipBoxSize(CPlayerDataManager* data) { return data->m_equipBoxSize; }
    static std::int32_t& gold(CPlayerDataManager* data) { return data->m_gold; }
    static std::int32_t& gems(CPlayerDataManager* data) { return data->m_gems; }
    static std::int16_t& remainScanCount(CPlayerDataManager* data) { return data->m_remainScanCount; }
    // The base data carries its own ap, ap_max and ap_buff besides these fields. Writing one copy
    // leaves the other as it was, so a consistent state needs both, as PlayerState::actionPoints
    // writes them.
    static std::int32_t& actionPoint(CPlayerDataManager* data) { return data->m_actionPoint; }
    static std::int32_t& actionPointMax(CPlayerDataManager* data) { return data->m_actionPointMax; }
    static std::int32_t& actionPointBuff(CPlayerDataManager* data) { return data->m_actionPointBuff; }
    static std::int32_t& remainBuyApCount(CPlayerDataManager* data) { return data->m_remainBuyApCount; }
    static std::int32_t& guideStep(CPlayerDataManager* data) { return data->m_guideStep; }
    static std::vector<net_protocol::G2CCharacter>& characters(CPlayerDataManager* data) {
        return data->m_characters;
    }
    static std::vector<net_protocol::Item>& items(CPlayerDataManager* data) { return data->m_items; }
    static std::vector<net_protocol::Equip>& equips(CPlayerDataManager* data) { return data->m_equips; }
    static net_protocol::G2CGetQuest& taskState(CPlayerDataManager* data) { return data->m_taskState; }
    // A reference to the array itself keeps its length in the type, so a range-for works on it and
    // a member array of another length would not compile here.
    static int (&team(CPlayerDataManager* data))[CPlayerDataManager::kTeamSize] { return data->m_team; }
};
