#pragma once
// The battle on the screen fixture: past loading, connected to the fake game server, a player with a
// team of two heroes at level 10 in the first quest, and the fight scene running.

#include <algorithm>
#include <string>
#include <vector>

#include "BattleBuilder.h"
#include "Messages.h"
#include "PlayerDataAccess.h"
#include "PlayerState.h"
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
    // Turns seconds into steps of the manual clock; waits in the tests are counted in frames.
    static constexpr long kFramesPerSecond = 60;

    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(reachGameServer());
        setUpPlayer(10);
        CDropSystem::getHinstance()->setSeed(7);
    }

    // Two heroes at `level` with every attribute 100, in slots 0 and 1, at the first quest's first battle.
    static void setUpPlayer(int level) {
        std::vector<net_protocol::G2CCharacter> heroes;
        for (int id = 1; id <= 2; ++id) {
            net_protocol::G2CCharacter c = testsupport::msg::character(id, id, level);
            for (auto set :
                 {&net_protocol::G2CCharacter::set_hp, &net_protocol::G2CCharacter::set_atk,
                  &net_protocol::G2CCharacter::set_def, &net_protocol::G2CCharacter::set_dodge,
                  &net_protocol::G2CCharacter::set_crit, &net_protocol::G2CCharacter::set_hp_change,
                  &net_protocol::G2CCharacter::set_atk_change, &net_protocol::G2CCharacter::set_def_change,
                  &net_protocol::G2CCharacter::set_dodge_change,
                  &net_protocol::G2CCharacter::set_crit_change})
                (c.*set)(100);
            heroes.push_back(c);
        }
        testsupport::PlayerState()
            .name("Ayla")
            .level(level, PlayerDataTestAccess::baseData(CPlayerDataManager::getHinstance()).exp())
            .characters(heroes)
            .team({1, 2})
            .quest(battletest::kQuest, 36, battletest::kQuest, net_protocol::kQuestStateInvalid,
                   net_protocol::kQuestStateBattle1Start)
            .apply();
    }

    CFightScene* runFightScene() {
        CFightControl* control = CFightControl::getHinstance();
        CFightScene* scene = CPublicDataManager::getHinstance()->getFightScene();
        // Set before the scene is pushed, so the callback is in place when the battle data
        // arrives.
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

    // Counts matching lines, not matches within a line, over the log as it stands.
    int logCount(const std::string& text) {
        int n = 0;
        for (const std::string& line : client().log())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    // Steps until the replay has reported its end more often than `before` times (default: now);
    // false when `seconds` ran out.
    bool playToEnd(double seconds, int before = -1) {
        // A negative value means "from now on". Pass a count taken earlier when the end may
        // already have been logged before this call.
        if (before < 0) before = logCount("Fight action play end!");
        return client().stepUntil([&] { return logCount("Fight action play end!") > before; },
                                  static_cast<long>(seconds * kFramesPerSecond));
    }
};
