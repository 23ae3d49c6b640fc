// Quest progress and the tutorial step.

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

void CPlayerDataManager::setTaskState(const G2CGetQuest& quest) {
    m_taskState = quest;
    m_hasTaskState = true;
    markChanged(EPlayerDataPart::kQuest);
}

void CPlayerDataManager::_getGuideStep(G2CGetGuide& msg) {
    m_guideStep = msg.step();
    markChanged(EPlayerDataPart::kGuide);
}
