#pragma once
// Hub screen tests: the headless client past loading, connected to the fake game server, with the
// player data filled in directly and the main scene opened the way the entry sequence opens it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "SceneQuery.h"
#include "Messages.h"
#include "PlayerDataAccess.h"
#include "PlayerState.h"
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
        ASSERT_TRUE(reachGameServer());
        data = CPlayerDataManager::getHinstance();
        fillPlayer();
        server().clearSent();
    }

    // A role at level 3 with 40 of 120 action points, a full team led by its own hero, past the tutorial.
    void fillPlayer() {
        testsupport::PlayerState()
            .roleId(7)
            .name("Tester")
            .roleType(net_protocol::kRoleTypeDefMale)
            .level(3)
            .gold(20000)
            .gems(100)
            .actionPoints(40, 120)
            .guideStep(100)
            .team({1, 2, 3, 4, 5})
            .quest(70324)
            .apply(data);
    }

    void setQuest(int reached, int count, int current) {
        testsupport::PlayerState().quest(reached, count, current).apply(data);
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
