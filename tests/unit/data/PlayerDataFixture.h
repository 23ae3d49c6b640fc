#pragma once
// The player data's tests run on the screen fixture: the headless client past loading, connected to the game
// server through the fake server, so each message goes through the real reader, registry and handler.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Net/MsgCodes.h"
#include "Net/NetHooks.h"
#include "Net/NetServer.h"
#include "NP_Client.pb.h"
#include "ScreenFixture.h"
#include "SceneQuery.h"
#include "data/PlayerDataManager.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"

namespace datatest {

inline net_protocol::G2CCharacter character(int id, int templateId, int level = 1) {
    net_protocol::G2CCharacter c;
    c.set_character_id(id);
    c.set_template_id(templateId);
    c.set_star(1);
    c.set_level(level);
    c.set_exp(0);
    c.set_hp(100);
    c.set_atk(10);
    c.set_def(10);
    c.set_dodge(1);
    c.set_crit(1);
    c.set_helmet(0);
    c.set_chest(0);
    c.set_pants(0);
    c.set_weapon(0);
    c.set_jewelry(0);
    c.set_hp_change(0);
    c.set_atk_change(0);
    c.set_def_change(0);
    c.set_dodge_change(0);
    c.set_crit_change(0);
    return c;
}

inline net_protocol::Item item(std::uint64_t id, int templateId, int count) {
    net_protocol::Item i;
    i.set_item_id(id);
    i.set_template_id(templateId);
    i.set_count(count);
    return i;
}

inline net_protocol::Equip equip(std::uint64_t id, int templateId, int wearer) {
    net_protocol::Equip e;
    e.set_equip_id(id);
    e.set_template_id(templateId);
    e.set_character_id(wearer);
    return e;
}

inline net_protocol::Team team(const std::vector<int>& ids) {
    net_protocol::Team t;
    for (int id : ids) t.add_character_id(id);
    return t;
}

inline net_protocol::G2CGetQuest quest(int questId, int current, net_protocol::EQuestState state,
                                       net_protocol::EQuestState next) {
    net_protocol::G2CGetQuest q;
    q.set_quest_id(questId);
    q.set_quest_count(0);
    q.set_current_quest_id(current);
    q.set_current_quest_state(state);
    q.set_next_quest_state(next);
    q.set_battle_lose(false);
    return q;
}

class PlayerDataTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        testsupport::ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(finishLoading());
        // The gate's list arrives and its connection goes (the server list closes it after the reply) before
        // the game server's connection opens, so that close cannot take the game connection with it.
        ASSERT_TRUE(client().stepUntil([&] { return client().logContains("recv code : 5000001"); }, 120));
        client().stepUntil([] { return !NetServer::isConnected(); }, 30);
        client().step(2);
        NetServer::ConnectServer(kGameServerHost, kGameServerPort);
        ASSERT_TRUE(client().stepUntil([] { return NetServer::isConnected(); }, 10));
        client().step(1);
        data = CPlayerDataManager::getHinstance();
        server().clearSent();
    }

    void TearDown() override {
        if (m_logOffWatched) netHooks().logOff = m_savedLogOff;
        testsupport::ScreenTest::TearDown();
    }

    // Counts the settings' log-off from now to the end of the test.
    void watchLogOff() {
        if (!m_logOffWatched) m_savedLogOff = netHooks().logOff;
        m_logOffWatched = true;
        netHooks().logOff = [this] { ++logOffs; };
    }

    // The server sends one message; the client handles it in its next frame.
    void deliver(std::int32_t code, const google::protobuf::MessageLite& body) {
        ASSERT_TRUE(server().reply(code, body));
        client().step(1);
    }
    void deliver(std::int32_t code) {
        ASSERT_TRUE(server().reply(code));
        client().step(1);
    }

    // The titles of the message boxes on the stage, in drawing order.
    static std::vector<std::string> boxTitles() {
        std::vector<std::string> titles;
        for (GUIMessageBox* box : testsupport::findAll<GUIMessageBox>(nullptr, true)) {
            std::string text;
            if (box->getTitle() != nullptr) testsupport::labelTextOf(box->getTitle(), text);
            titles.push_back(text);
        }
        return titles;
    }

    // The client's log, one line each, for failure messages.
    std::string logText() {
        std::string all = "connected " + std::to_string(NetServer::isConnected()) + " to \"" +
                          server().endpoint() + "\", opened:";
        for (const std::string& e : server().openedEndpoints()) all += " " + e;
        all += "\n";
        for (const std::string& line : client().log()) all += line + "\n";
        return all;
    }

    std::vector<int> teamSlots() const { return data->getTeamInfo(); }

    // Log lines from the first one containing `from` on (the whole log when there is none).
    std::vector<std::string> logSince(const std::string& from) {
        std::vector<std::string> all = client().log(), out;
        bool on = from.empty();
        for (const std::string& line : all) {
            if (!on && line.find(from) != std::string::npos) on = true;
            if (on) out.push_back(line);
        }
        return out;
    }

    CPlayerDataManager* data = nullptr;
    int logOffs = 0;

private:
    std::function<void()> m_savedLogOff;
    bool m_logOffWatched = false;
};

}  // namespace datatest
