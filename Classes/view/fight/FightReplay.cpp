/*
 * Feeds a recorded quest answer through the same fight control and fight scene that a live battle
 * uses. load reads a file and passes its bytes to parse; play then takes the parsed answer, sets
 * the player's team and quest state from it, switches to the fight scene and delivers the answer
 * as if it had just arrived. Two flags shared by the functions report progress, and play should be
 * called only once isReady returns true.
 */
#include "view/fight/FightReplay.h"

#include <algorithm>
#include <iterator>

#include <fstream>
#include <iterator>

#include "GameLog.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "view/fight/DropSystem.h"
#include "view/fight/FightUI.h"
#include "view/fight/fightSystem/FightControl.h"
#include "view/game/FightScene.h"
#include "view/loading/LoadingScene.h"

using namespace net_protocol;

namespace {
constexpr std::size_t kMaxFile = 1 << 20;
constexpr uint32_t kReplaySeed = 1;  // the same scatter of drops on every replay
// Set by play and not cleared when the battle ends, so isPlaying stays true afterwards; g_over is
// what marks the end.
bool g_playing = false;
bool g_over = false;
}  // namespace

bool CFightReplay::parse(const std::string& bytes, G2CQuest& out, std::string* error) {
    out.Clear();
    if (!out.ParseFromString(bytes)) {
        if (error != nullptr) *error = "not a quest answer (6300601 body)";
        return false;
    }
    return true;
}

bool CFightReplay::load(const std::string& path, G2CQuest& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = "cannot read " + path;
        return false;
    }
    std::string bytes;
    // One byte more than the limit is requested. A file of exactly 1048576 bytes passes, and a
    // longer one shows itself by filling the extra byte, without being read to its end.
    bytes.resize(kMaxFile + 1);
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxFile) {
        if (error != nullptr) *error = path + " is larger than 1 MiB";
        return false;
    }
    return parse(bytes, out, error);
}

// Ready when there is no loading scene, or when the existing one has handed over.
bool CFightReplay::isReady() {
    return CSingleton<CLoadingScene>::m_this == nullptr || CSingleton<CLoadingScene>::m_this->hasHandedOver();
}

bool CFightReplay::isOver() { return g_over; }
bool CFightReplay::isPlaying() { return g_playing; }

void CFightReplay::play(const G2CQuest& answer) {
    g_playing = true;
    g_over = false;
    // The team is the answer's own fighters, so that the scene shows them in their slots.
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    int team[CPlayerDataManager::kTeamSize];
    // Slots without a fighter of the player's own stay empty. Positions outside the team are
    // skipped, and a fighter without an id gets its position plus one, so position 2 becomes id 3.
    std::fill(std::begin(team), std::end(team), CPlayerDataManager::kEmptySlot);
    for (const G2CBattleCharData& c : answer.char_())
        if (c.myself() && c.pos() >= 0 && c.pos() < CPlayerDataManager::kTeamSize)
            team[c.pos()] = c.has_char_id() ? c.char_id() : c.pos() + 1;
    data->replaceTeam(team);
    const int battle = answer.has_battle() ? answer.battle().battle_id() : 0;
    G2CGetQuest quest = data->getTaskState();
    quest.set_current_quest_id(answer.has_battle() ? answer.battle().quest_id() : 0);
    // Battles 0, 1 and 2 give the states 1, 3 and 5; any other number falls back to 1.
    quest.set_current_quest_state(static_cast<EQuestState>(battle >= 0 && battle <= 2 ? 2 * battle + 1 : 1));
    data->setTaskState(quest);
    CFightControl::getHinstance()->setFightRequest(SFightRequest::quest(quest.current_quest_id()));
    CDropSystem::getHinstance()->setSeed(kReplaySeed);

    CFightScene* scene = CPublicDataManager::getHinstance()->getFightScene();
    if (scene == nullptr) {
        // Without a scene the end handler would never run, so the replay is declared over here.
        g_over = true;
        return;
    }
    if (answer.has_battle()) {
        if (const sTaskInfo* task = CTaskConfig::getHinstance()->getTaskById(answer.battle().quest_id()))
            scene->getFightUI()->setTaskName(task->taskName);
    }
    CFightScene::setEndHandler([](CFightScene*) {
        CGameLog("replay end");
        g_over = true;
    });
    CFightControl* control = CFightControl::getHinstance();
    // The callback must be set before _onRecvFightResult below delivers the answer.
    control->setReadyCllback(
        engine::CallFuncN::create(scene, ENGINE_CALLFUNC_N(CFightScene::onFightDataCompleted)));
    control->setEndFightCall(nullptr);
    engine::Director::getInstance()->replaceScene(scene);
    // The handler works on a copy, which leaves the caller's answer untouched.
    G2CQuest copy = answer;
    control->_onRecvFightResult(copy);
    // A refusal or an answer without a battle has nothing to replay.
    if (answer.result() != 0 || !answer.has_battle()) g_over = true;
    // Whatever the answer's next state, the replay closes with the end animation: nobody answers a report.
    G2CGetQuest after = data->getTaskState();
    after.set_next_quest_state(kQuestStateSummaryStart);
    data->setTaskState(after);
}
