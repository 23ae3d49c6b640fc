/*
 * Carries a battle from request to playback. requestFight packs chosen items, a changed team and
 * picked drops into a quest message. The reply lands in _onRecvFightResult, which fills the bars,
 * places the fighters, stores the next quest state, and then runs the end callback or turns the
 * battle into skill actions on the CFightActionManager queue and runs the ready callback. Fighters
 * have to be placed before actions are parsed, because parsing looks them up by slot. The task
 * state in CPlayerDataManager links one request to the next: the reply writes it and requestFight
 * reads it.
 */
#include "view/fight/fightSystem/FightControl.h"

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/NodeCallback.h"
#include "Net/NetRequest.h"
#include "view/fight/CountView.h"
#include "view/fight/DropSystem.h"
#include "view/fight/FightUI.h"
#include "view/fight/fightSystem/FightActionManager.h"
#include "view/fight/fightSystem/Skill.h"
#include "view/fight/fightSystem/Strategy.h"
#include "view/fight/gameobject/GameObject.h"
#include "view/game/FightScene.h"

using namespace net_protocol;

namespace {
constexpr const char* kSource = "Classes/view/fight/fightSystem/FightControl";

bool isBattleStart(int state) {
    return state == kQuestStateBattle1Start || state == kQuestStateBattle2Start ||
           state == kQuestStateBattle3Start;
}
// The third battle has no end state in this test: the start of the summary stands in its place, so
// drops picked in the last wave are sent as well.
bool isBattleEnd(int state) {
    return state == kQuestStateBattle1End || state == kQuestStateBattle2End ||
           state == kQuestStateSummaryStart;
}

// A one-button result box titled with "zhandoujieguo<result>"; its button runs `onOk`.
void showResultBox(int result, std::function<void()> onOk) {
    uictl::showResultBox("zhandoujieguo", result, engine::CallFuncN::create([onOk](engine::Node*) {
                             if (onOk) onOk();
                         }));
}

// Pops the fight scene when it is the one running, never the last scene.
void popFightScene() {
    engine::Director* director = engine::Director::getInstance();
    // The cast also gives null when no scene is running, so a result box confirmed after the fight
    // scene has gone pops nothing.
    if (dynamic_cast<CFightScene*>(director->getRunningScene()) == nullptr) return;
    if (director->getSceneCount() <= 1) {
        CGameLog("fight scene is the only scene: not popped");
        return;
    }
    director->popScene();
}
}  // namespace

CFightControl::CFightControl() {
    CGameMsgHandlerManager::getHinstance()->Register<CFightControl, kMsgG2CQuest, G2CQuest>(
        this, &CFightControl::_onRecvFightResult);
}

CFightControl::~CFightControl() {
    uictl::replaceCallback(m_readyCall, nullptr);
    uictl::replaceCallback(m_endFightCall, nullptr);
}

void CFightControl::setReadyCllback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_readyCall, callback);
}
void CFightControl::setEndFightCall(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_endFightCall, callback);
}

// The parameter is a reference to an array of exactly kSlots, so a list of another length does not
// compile. The values are copied and the caller's array may go away.
void CFightControl::setFightItems(const int64_t (&items)[kSlots]) {
    for (int i = 0; i < kSlots; ++i) m_fightItems[i] = items[i];
}

CFightScene* CFightControl::scene() { return CPublicDataManager::getHinstance()->getFightScene(); }

// `roleIds`, when given, must point at kSlots ids. They are looked at only when `state` is the
// stored next state and starts a battle; for other requests the team is left out.
void CFightControl::requestFight(int questId, EQuestState state, const int* roleIds) {
    C2GQuest msg;
    bool anyItem = false;
    for (int64_t item : m_fightItems) anyItem = anyItem || item != 0;
    if (anyItem) {
        for (int64_t& item : m_fightItems) {
            if (item == 0) continue;
            // The id is the low 32 bits of the stored value: 0x100000005 is sent as 5.
            const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(item & 0xffffffff));
            CGameLog("using fight item->%d", id);
            msg.add_item_template_id(id);
            // Emptying the slot here is what makes an item go out with one request only; the next
            // request finds 0 and skips it.
            item = 0;
        }
    }
    msg.set_quest_id(questId);
    msg.set_state(state);
    CGameLog("request: tskid->%d,taskStae->%d", questId, static_cast<int>(state));

    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const G2CGetQuest task = data->getTaskState();
    // The five ids are added while they are compared with the stored team, and taken out again if
    // none differs. With team 1,2,3,4,5 and roleIds 1,2,3,5,4 all five are sent, not just the two
    // that moved.
    if (roleIds != nullptr && state == task.next_quest_state() && isBattleStart(state)) {
        const std::vector<int> team = data->getTeamInfo();
        bool differs = false;
        for (int i = 0; i < kSlots; ++i) {
            CGameLog("will send role pos-> pos:%d,roleId:%d", i + 1, roleIds[i]);
            msg.add_char_id(roleIds[i]);
            differs = differs || roleIds[i] != team[static_cast<std::size_t>(i)];
        }
        if (differs) {
            CGameLog("send role pos end");
        } else {
            msg.clear_char_id();
            CGameLog("clear role pos");
        }
    }
    // Decided by the stored next state, not by the `state` argument: the drops collected so far go
    // along when the step the quest expects is the end of a battle.
    if (isBattleEnd(task.next_quest_state())) {
        for (const G2CBattleAction_Drop& drop : CDropSystem::getHinstance()->getAllPlayerGetItems()) {
            C2GQuest_PickDrop* pick = msg.add_drop();
            pick->set_random_id(drop.random_id());
            pick->set_type(drop.type());
            CGameLog("send dropItem-> Type:%d,randomId:%d", static_cast<int>(drop.type()), drop.random_id());
        }
    }
    CNetRequest::send(kMsgC2GQuest, msg, kMsgG2CQuest);
}

void CFightControl::_onRecvFightResult(G2CQuest& msg) {
    if (msg.result() != 0) {
        const int result = msg.result();
        // The result is copied into the lambda because `msg` is only a reference and the box is
        // shown later. Nothing else of a refused reply is read, so the fighters, task state and
        // queue stay as they were.
        CNetRequest::afterReply([result] { showResultBox(result, popFightScene); });
        return;
    }
    CFightScene* fight = scene();
    if (fight != nullptr && fight->getFightUI() != nullptr) {
        // Summed in 64 bits and cut to the int range only for display: two picks of 2,000,000,000
        // gold make 4,000,000,000, shown as 2,147,483,647. A type other than gold or experience
        // counts as a box.
        int64_t gold = 0, exp = 0, boxes = 0;
        for (const G2CQuest_PickedDrop& p : msg.picked()) {
            if (p.type() == kDropTypeGold) {
                gold += p.count();
            } else if (p.type() == kDropTypeExp) {
                exp += p.count();
            } else {
                boxes += p.count();
            }
        }
        auto clampInt = [](int64_t v) {
            return static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
        };
        fight->getFightUI()->setGold(clampInt(gold));
        fight->getFightUI()->setGem(clampInt(exp));
        fight->getFightUI()->setBoxCount(clampInt(boxes));
    }
    // Has to come before parseFightData: getUsingSkillId reads skill ids from the fighters
    // standing in the slots, and would find the slots as the previous reply left them.
    parseRoleData(msg.char_());

    if (msg.has_next_state()) {
        CPlayerDataManager* data = CPlayerDataManager::getHinstance();
        // A copy is changed and written back, so the other fields of the task survive. The next
        // requestFight uses this state to decide whether team ids and drops are sent.
        G2CGetQuest task = data->getTaskState();
        task.set_next_quest_state(msg.next_state());
        data->setTaskState(task);
        const int next = msg.next_state();
        // When the next step is battle 2 or 3, the reply closes the current wave: the end callback
        // takes over and the function returns, leaving the action queue and the ready callback
        // untouched. Without an end callback, the reply goes on to the battle check below.
        if (m_endFightCall != nullptr &&
            (next == kQuestStateBattle2Start || next == kQuestStateBattle3Start)) {
            uictl::runCallback(m_endFightCall, fight, this);
            CGameLog("end fight ok!");
            return;
        }
    }
    if (msg.has_battle()) {
        parseFightData(msg.battle());
        CGameLog("parse fight data");
    } else {
        if (m_endFightCall != nullptr) uictl::runCallback(m_endFightCall, fight, this);
        CGameLog("no fight data,end fight");
    }
    const int size = CFightActionManager::getHinstance()->getActionSize();
    if (size == 0) {
        CGameLog("fight error,actionSize:%d,", size);
        // A battle with nothing playable still has to end, or the field would wait for ever.
        if (!msg.has_battle()) return;
    } else {
        CGameLog("enter fight,actionSize:%d,", size);
    }
    uictl::runCallback(m_readyCall, fight, this);
}

void CFightControl::parseRoleData(const google::protobuf::RepeatedPtrField<G2CBattleCharData>& chars) {
    CFightScene* fight = scene();
    if (fight == nullptr) return;
    for (const G2CBattleCharData& c : chars) fight->initObject(c);
    // Refreshed once after the loop, when all fighters of the reply have been handed to the scene.
    fight->updateShowRoleEquip();
}

// An unknown quest or a battle_id outside 0 to 2 costs only the wave display and the background;
// the result and the actions are still taken, so the battle can be played.
void CFightControl::parseFightData(const G2CQuestBattle& battle) {
    CFightScene* fight = scene();
    const sTaskInfo* task = CTaskConfig::getHinstance()->getTaskById(battle.quest_id());
    if (task == nullptr) {
        CGameLog("task config err: taskid %d not find ", battle.quest_id());
    } else if (battle.battle_id() < 0 || battle.battle_id() > 2) {
        CGameLog("battle_id %d out of range 0 to 2: wave and background kept", battle.battle_id());
    } else if (fight != nullptr) {
        if (fight->getFightUI() != nullptr) {
            fight->getFightUI()->setTotalWave(3);
            fight->getFightUI()->setCurrentWave(battle.battle_id() + 1);
        }
        // The strip gets shorter as the waves go by: battle_id 0 asks for 3 pictures (two loops
        // and the end), battle_id 2 for 1, the end picture alone.
        fight->setMapImage(task->loopImagId, 3 - battle.battle_id(), task->Battle_Scenes_ID);
    }
    m_result = battle.result();
    parseActionData(battle.turn());
    CFightActionManager::getHinstance()->m_battleResult = battle.result();
}

// A skill id named by the action wins. Otherwise the fighter in the executer's slot supplies it:
// its m_skillId when action.skill() is set, its m_attackId when not.
int CFightControl::getUsingSkillId(bool fromMyself, int startPos, const G2CBattleAction& action) {
    if (action.has_skill_id()) return action.skill_id();
    CFightScene* fight = scene();
    IGameObject* executer = fight != nullptr ? fight->fighterAt(fromMyself, startPos) : nullptr;
    if (executer == nullptr) return 0;
    return action.skill() ? executer->m_skillId : executer->m_attackId;
}

// Returns copies, so the skill action can hold its drops after the reply message is gone.
std::vector<G2CBattleAction_Drop> CFightControl::_parseDropInfos(
    const google::protobuf::RepeatedPtrField<G2CBattleAction_Drop>& drops) {
    std::vector<G2CBattleAction_Drop> out;
    for (const G2CBattleAction_Drop& d : drops) {
        CGameLog("DropId:%d DropType:%d DropCount:%d", d.random_id(), static_cast<int>(d.type()), d.count());
        out.push_back(d);
    }
    return out;
}

void CFightControl::parseActionData(const google::protobuf::RepeatedPtrField<G2CBattleTurn>& turns) {
    CFightScene* fight = scene();
    if (fight != nullptr && fight->getFightUI() != nullptr) {
        fight->getFightUI()->setTotalRound(turns.size());
        fight->getFightUI()->setCurrentRound(1);
    }
    CFightActionManager* queue = CFightActionManager::getHinstance();
    // Whatever is left of an earlier battle is dropped first; the new actions would otherwise be
    // queued behind it.
    queue->clear();
    int queued = 0;
    for (const G2CBattleTurn& turn : turns) {
        CGameLog("------------------- %d start--------------------------------", turn.turn_id());
        for (const G2CBattleAction& action : turn.action()) {
            // Leaves only the inner loop. Later turns are still walked through, but each stops at
            // its first action, so the queue never gets more than kMaxActions from one battle.
            if (queued >= kMaxActions) break;
            const bool mine = action.start_from_myself();
            if (fight == nullptr) continue;
            // Without an executer (slot -1 or empty) the action still plays its hits, hit-point changes
            // and drops, only without attack movement.
            if (fight->fighterAt(mine, action.start_pos()) == nullptr)
                CGameLog("no fighter at start_pos %d (%s side): played without attack movement",
                         action.start_pos(), mine ? "own" : "enemy");
            const int skillId = getUsingSkillId(mine, action.start_pos(), action);
            const sSkillInfo* skill = CSkillConfig::getHinstance()->getSkillById(skillId);
            const int strategyType = skill != nullptr ? resconfig::toInt(skill->moveStrategy.c_str()) : 0;
            engine::RefPtr<IStrategy> strategy = CStartegyManager::getStrategy(strategyType);
            const sEffectInfo* attack =
                skill != nullptr ? CEffectConfig::getHinstance()->getEffectById(skill->effectId) : nullptr;
            const sEffectInfo* hit = skill != nullptr
                                         ? CEffectConfig::getHinstance()->getEffectById(skill->Hit_EffectID)
                                         : nullptr;
            // The attack effect is required because its Coordinate sets the anchor below. A
            // missing hit effect is accepted and passed on as null.
            if (skill == nullptr || !strategy || attack == nullptr) {
                engine::assertLog(kSource, "parseActionData", __LINE__);
                CGameLog("skill %d: skill, strategy or attack effect missing, action skipped", skillId);
                continue;
            }
            CGameLog("usingSkillId:%d  atkEffectId:%d bAtkEffectId:%d stragetyID:%s", skillId,
                     skill->effectId, skill->Hit_EffectID, skill->moveStrategy.c_str());
            engine::RefPtr<ISkill> effect = CSkillEffectFactory::getSkillEffect(kSkillFactoryType);
            // The scene is passed twice: as the field the action asks for fighters, and as the
            // counted object that keeps that field alive.
            effect->setField(fight, fight);
            effect->m_anchor = engine::Vec2(0.5f, attack->Coordinate);
            effect->addDropItemInfos(_parseDropInfos(action.drop()));
            // Slot and side are stored, not the fighter itself: the action looks its executer up
            // again when it plays, and by then the slot may be empty.
            effect->m_executerPos = action.start_pos();
            effect->m_executerMyself = mine;
            effect->m_targetMyself = action.end_to_myself();
            effect->m_strategy = strategy;
            effect->m_attackEffect = attack;
            effect->m_hitEffect = hit;
            effect->m_turnId = turn.turn_id();
            effect->m_skillType = resconfig::toInt(skill->Skill_Type.c_str());
            effect->m_skillId = skillId;
            effect->m_sound = skill->Skill_Sound;
            // Comes after m_skillId is set, because setActionInfo names that id in its log line
            // when it cuts surplus waves.
            effect->setActionInfo(action.team_action());
            queue->addAction(effect.get());
            ++queued;
        }
        CGameLog("------------------- %d end--------------------------------\n\n", turn.turn_id());
    }
    if (queued >= kMaxActions) CGameLog("battle cut after %d actions", kMaxActions);
}

void CFightControl::resumeQuest(const G2CGetQuest& quest) {
    CFightScene* fight = scene();
    if (fight == nullptr) return;
    // Set before any request below, since the reply handler runs this callback once the actions
    // are queued.
    setReadyCllback(engine::CallFuncN::create(fight, ENGINE_CALLFUNC_N(CFightScene::onFightDataCompleted)));
    const int questId = quest.current_quest_id();
    setFightRequest(SFightRequest::quest(questId));
    const int state = quest.current_quest_state();
    const std::vector<int> team = CPlayerDataManager::getHinstance()->getTeamInfo();
    // Asks for the scene again when it runs instead of capturing `fight`, and does not push a
    // scene that is already running.
    auto pushFight = [] {
        CFightScene* s = CFightControl::scene();
        if (s != nullptr && !s->isRunning()) engine::Director::getInstance()->pushScene(s);
    };
    if (state == kQuestStateInvalid) {
        // `team` is the stored team itself, so requestFight finds no difference and sends no
        // character ids.
        requestFight(questId, kQuestStateBattle1Start, team.data());
        CNetRequest::afterReply(pushFight);
    } else if (state >= kQuestStateBattle1Start && state <= kQuestStateBattle3Start) {
        if (const sTaskInfo* task = CTaskConfig::getHinstance()->getTaskById(questId)) {
            if (CFightUI* bar = fight->getFightUI()) {
                bar->setTaskName(task->taskName);
                bar->setTotalWave(3);
                // Integer division turns the state into a wave number: 1 gives 1, 3 gives 2 and 5
                // gives 3.
                bar->setCurrentWave((state + 1) / 2);
            }
            fight->setMapImage(task->loopImagId, 3, task->Battle_Scenes_ID);
        }
        const int next = quest.next_quest_state();
        // The stored progress already points at the next battle, so the current one is not
        // requested again: the own team is dressed from player data and the scene is told to end
        // the current fight.
        if (next == kQuestStateBattle2Start || next == kQuestStateBattle3Start) {
            fight->dressOwnTeamFromPlayerData();
            fight->onRequestEndCurrentFight(nullptr);
        } else {
            requestFight(questId, static_cast<EQuestState>(state), team.data());
        }
        CNetRequest::afterReply(pushFight);
    } else if (state == kQuestStateSummaryStart) {
        // All battles are over at this point, so the count scene is opened and the fight scene is
        // not pushed.
        CNetRequest::afterReply([] { engine::Director::getInstance()->pushScene(CCountScene::create()); });
    } else {
        CGameLog("kQuestStateSummaryEnd taskState:%d", state);
    }
}
