#pragma once
// The battle on the screen fixture: past loading, connected to the fake game server, a player with a
// team of two heroes at level 10 in the first quest, and the fight scene running.

#include <algorithm>
#include "PlayerDataAccess.h"
#include <string>

#include "BattleBuilder.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "ScreenFixture.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/scene/Director.h"
#include "view/fight/DropSystem.h"
#include "view/fight/fightSystem/FightActionManager.h"
#include "view/fight/fightSystem/FightControl.h"
#include "view/game/FightScene.h"

class FightTest : public testsupport::ScreenTest {
protected:
    static constexpr long kFramesPerSecond = 60;

    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(finishLoading());
        NetServer::ConnectServer(kGameServerHost, kGameServerPort);
        ASSERT_TRUE(client().stepUntil([] { return NetServer::isConnected(); }, 30));
        client().step(1);
        setUpPlayer(10);
        CDropSystem::getHinstance()->setSeed(7);
    }

    static void setUpPlayer(int level) {
        CPlayerDataManager* data = CPlayerDataManager::getHinstance();
        PlayerDataTestAccess::roleProfile(data).set_name("Ayla");
        PlayerDataTestAccess::baseData(data).set_level(level);
        PlayerDataTestAccess::characters(data).clear();
        for (int id = 1; id <= 2; ++id) {
            net_protocol::G2CCharacter c;
            c.set_character_id(id);
            c.set_template_id(id);
            c.set_star(1);
            c.set_level(level);
            c.set_exp(0);
            for (auto set :
                 {&net_protocol::G2CCharacter::set_hp, &net_protocol::G2CCharacter::set_atk,
                  &net_protocol::G2CCharacter::set_def, &net_protocol::G2CCharacter::set_dodge,
                  &net_protocol::G2CCharacter::set_crit, &net_protocol::G2CCharacter::set_hp_change,
                  &net_protocol::G2CCharacter::set_atk_change, &net_protocol::G2CCharacter::set_def_change,
                  &net_protocol::G2CCharacter::set_dodge_change,
                  &net_protocol::G2CCharacter::set_crit_change})
                (c.*set)(100);
            for (auto set : {&net_protocol::G2CCharacter::set_helmet, &net_protocol::G2CCharacter::set_chest,
                             &net_protocol::G2CCharacter::set_pants, &net_protocol::G2CCharacter::set_weapon,
                             &net_protocol::G2CCharacter::set_jewelry})
                (c.*set)(0);
            PlayerDataTestAccess::characters(data).push_back(c);
        }
        int team[5] = {1, 2, -1, -1, -1};
        std::copy(team, team + 5, PlayerDataTestAccess::team(data));
        net_protocol::G2CGetQuest quest;
        quest.set_quest_id(battletest::kQuest);
        quest.set_quest_count(36);
        quest.set_current_quest_id(battletest::kQuest);
        quest.set_current_quest_state(net_protocol::kQuestStateInvalid);
        quest.set_next_quest_state(net_protocol::kQuestStateBattle1Start);
        quest.set_battle_lose(false);
        data->setTaskState(quest);
    }

    CFightScene* runFightScene() {
        CFightControl* control = CFightControl::getHinstance();
        CFightScene* scene = CPublicDataManager::getHinstance()->getFightScene();
        control->setReadyCllback(
            engine::CallFuncN::create(scene, ENGINE_CALLFUNC_N(CFightScene::onFightDataCompleted)));
        engine::Director::getInstance()->pushScene(scene);
        client().stepUntil([scene] { return scene->isRunning(); }, 10);
        return scene;
    }

    // The answer arrives from the server and is handled in the next frame.
    void answer(const net_protocol::G2CQuest& q) {
        server().reply(kMsgG2CQuest, q);
        client().step(2);
    }

    int logCount(const std::string& text) {
        int n = 0;
        for (const std::string& line : client().log())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    // Steps until the replay has reported its end more often than `before` times (default: now);
    // false when `seconds` ran out.
    bool playToEnd(double seconds, int before = -1) {
        if (before < 0) before = logCount("Fight action play end!");
        return client().stepUntil([&] { return logCount("Fight action play end!") > before; },
                                  static_cast<long>(seconds * kFramesPerSecond));
    }
};
