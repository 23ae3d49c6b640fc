// The entry sequence, the kick and the resources (base data, gold, gems, action points).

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

}  // namespace

void CPlayerDataManager::requestEnterGame(std::uint64_t roleId) {
    C2PEnterGame msg;
    msg.set_role_id(roleId);
    m_entryStep = EEntryStep::kEnterGame;
    // The busy indicator the login showed stays up until the team arrives and the main scene opens.
    CNetRequest::send(kMsgC2PEnterGame, msg, kMsgG2CTeam);
}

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

void CPlayerDataManager::openMainScene() {
    if (hooks().openHub) hooks().openHub();
}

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

void CPlayerDataManager::setRoleProfile(const P2CRoleProfile& profile) {
    m_roleProfile.CopyFrom(profile);
    markChanged(EPlayerDataPart::kHead);
}
