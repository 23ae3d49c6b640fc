#pragma once
// The battle's side of the conversation with the server: the quest request, the answer with the
// fighters and the course of the battle, turned into the queue of skill actions the fight scene plays.
// Also where a quest found in progress at entry is reopened (resumeQuest).

#include <cstdint>
#include <vector>

#include "NP_Client.pb.h"
#include "NP_Common.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"
#include "view/fight/FightRequest.h"

class CFightScene;

class CFightControl : public engine::Ref, public CSingleton<CFightControl> {
public:
    static constexpr int kSlots = 5;
    static constexpr int kSkillFactoryType = 200001;
    // A battle longer than this (30 rounds of ten fighters, with room) is cut.
    static constexpr int kMaxActions = 400;

    CFightControl();
    ~CFightControl() override;

    virtual engine::CallFuncN* getReadyCllback() const { return m_readyCall; }
    virtual void setReadyCllback(engine::CallFuncN* callback);
    virtual engine::CallFuncN* getEndFightCall() const { return m_endFightCall; }
    virtual void setEndFightCall(engine::CallFuncN* callback);

    // Quest id, the state to enter, and null or the character ids of the five own slots.
    void requestFight(int questId, net_protocol::EQuestState state, const int* roleIds);
    void _onRecvFightResult(net_protocol::G2CQuest& msg);

    void parseRoleData(const google::protobuf::RepeatedPtrField<net_protocol::G2CBattleCharData>& chars);
    void parseFightData(const net_protocol::G2CQuestBattle& battle);
    void parseActionData(const google::protobuf::RepeatedPtrField<net_protocol::G2CBattleTurn>& turns);
    // The skill an action uses; 0 when its executer slot holds no fighter and it names no skill.
    int getUsingSkillId(bool fromMyself, int startPos, const net_protocol::G2CBattleAction& action);
    std::vector<net_protocol::G2CBattleAction_Drop> _parseDropInfos(
        const google::protobuf::RepeatedPtrField<net_protocol::G2CBattleAction_Drop>& drops);

    // The five item template ids chosen in the preparation (0 = empty); sent once with the next request.
    void setFightItems(const int64_t (&items)[kSlots]);
    const int64_t* getFightItems() const { return m_fightItems; }
    int getResult() const { return m_result; }

    // The battle in preparation or running: a quest (the default) or a challenge.
    void setFightRequest(const SFightRequest& request) { m_request = request; }
    const SFightRequest& getFightRequest() const { return m_request; }
    bool isChallenge() const { return m_request.isChallenge(); }

    // Reopens a quest found in progress (the quest progress handler calls it when current_quest_id is set).
    void resumeQuest(const net_protocol::G2CGetQuest& quest);

    // Where the answer is played: the public data's fight scene.
    static CFightScene* scene();

private:
    engine::CallFuncN* m_readyCall = nullptr;     // retained
    engine::CallFuncN* m_endFightCall = nullptr;  // retained
    int64_t m_fightItems[kSlots] = {0, 0, 0, 0, 0};
    int m_result = 0;
    SFightRequest m_request;
};
