#pragma once
// Hub screen tests: the headless client past loading, connected to the fake game server, with the
// player data filled in directly and the main scene opened the way the entry sequence opens it.

#include <gtest/gtest.h>
#include "PlayerDataAccess.h"

#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "SceneQuery.h"
#include "Messages.h"
#include "ScreenFixture.h"
#include "data/PlayerDataManager.h"
#include "engine/scene/Director.h"
#include "TextFormat.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/TouchableSprite.h"
#include "view/characters/IconContainer.h"
#include "uicontroll/GUIMessageBox.h"
#include "view/main/HomeView.h"
#include "view/main/MainScene.h"

namespace hubtest {

using testsupport::msg::character;
using testsupport::msg::equip;
using testsupport::msg::item;
using testsupport::msg::team;

class HubTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        testsupport::ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(finishLoading());
        ASSERT_TRUE(client().stepUntil([&] { return client().logContains("recv code : 5000001"); }, 120));
        client().stepUntil([] { return !NetServer::isConnected(); }, 30);
        client().step(2);
        NetServer::ConnectServer(kGameServerHost, kGameServerPort);
        ASSERT_TRUE(client().stepUntil([] { return NetServer::isConnected(); }, 10));
        client().step(1);
        data = CPlayerDataManager::getHinstance();
        fillPlayer();
        server().clearSent();
    }

    // A role at level 3 with 40 of 120 action points, a full team led by its own hero, past the tutorial.
    void fillPlayer() {
        PlayerDataTestAccess::roleProfile(data).set_role_id(7);
        PlayerDataTestAccess::roleProfile(data).set_name("Tester");
        PlayerDataTestAccess::roleProfile(data).set_type(net_protocol::kRoleTypeDefMale);
        PlayerDataTestAccess::baseData(data).set_level(3);
        PlayerDataTestAccess::baseData(data).set_exp(0);
        PlayerDataTestAccess::baseData(data).set_ap(40);
        PlayerDataTestAccess::baseData(data).set_ap_max(120);
        PlayerDataTestAccess::baseData(data).set_ap_buff(0);
        PlayerDataTestAccess::gold(data) = 20000;
        PlayerDataTestAccess::gems(data) = 100;
        PlayerDataTestAccess::actionPoint(data) = 40;
        PlayerDataTestAccess::actionPointMax(data) = 120;
        PlayerDataTestAccess::actionPointBuff(data) = 0;
        PlayerDataTestAccess::guideStep(data) = 100;
        const int team[5] = {1, 2, 3, 4, 5};
        for (int i = 0; i < 5; ++i) PlayerDataTestAccess::team(data)[i] = team[i];
        setQuest(70324, 0, 0);
    }

    void setQuest(int reached, int count, int current) {
        net_protocol::G2CGetQuest q;
        q.set_quest_id(reached);
        q.set_quest_count(count);
        q.set_current_quest_id(current);
        q.set_current_quest_state(net_protocol::kQuestStateInvalid);
        q.set_next_quest_state(net_protocol::kQuestStateInvalid);
        q.set_battle_lose(false);
        data->setTaskState(q);
    }

    // The main scene with the home view, as the entry sequence opens it.
    void openHub() {
        CMainScene* scene = CMainScene::getHinstance();
        scene->runWithView(CHomeView::getHinstance());
        engine::Director::getInstance()->replaceScene(scene);
        client().step(2);
        // The bonus of the day was taken already: the busy indicator goes.
        if (server().hasSent(kMsgC2GGetLoginBonus)) {
            net_protocol::G2CLoginBonus taken;
            taken.set_count(1);
            taken.set_received(true);
            deliver(kMsgG2CLoginBonus, taken);
        }
    }

    void deliver(std::int32_t code, const google::protobuf::MessageLite& body) {
        ASSERT_TRUE(server().reply(code, body));
        client().step(2);
    }

    static std::string labelText(engine::Node* node) {
        std::string text;
        if (node != nullptr) testsupport::labelTextOf(node, text);
        return text;
    }

    static std::vector<std::string> boxTitles() {
        std::vector<std::string> titles;
        for (GUIMessageBox* box : testsupport::findAll<GUIMessageBox>(nullptr, true))
            titles.push_back(box->getTitle() != nullptr ? labelText(box->getTitle()) : std::string());
        return titles;
    }

    static std::string text(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }

    CPlayerDataManager* data = nullptr;
};

}  // namespace hubtest
