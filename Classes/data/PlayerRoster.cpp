// Characters and the team of five.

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

namespace {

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

}  // namespace

void CPlayerDataManager::requestUpdateTeamInfo(const int* ids) {
    if (ids == nullptr) return;
    Team msg;
    for (int slot = 0; slot < kTeamSize; ++slot) msg.add_character_id(ids[slot]);
    CNetRequest::send(kMsgC2GUpdateTeam, msg, kMsgG2CUpdateTeam);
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

void CPlayerDataManager::replaceTeam(const int (&ids)[kTeamSize]) {
    std::copy(std::begin(ids), std::end(ids), m_team);
    markChanged(EPlayerDataPart::kTeam);
}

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

bool CPlayerDataManager::isTeamMember(int characterId) const {
    return std::find(m_team, m_team + kTeamSize, characterId) != m_team + kTeamSize;
}
