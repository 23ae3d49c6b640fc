#pragma once
// The player data's tests run on the screen fixture: the headless client past loading, connected to the game
// server through the fake server, so each message goes through the real reader, registry and handler.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/MsgCodes.h"
#include "Net/NetHooks.h"
#include "Net/NetServer.h"
#include "NP_Client.pb.h"
#include "Messages.h"
#include "ScreenFixture.h"
#include "SceneQuery.h"
#include "data/PlayerDataManager.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"

namespace datatest {

using testsupport::msg::character;
using testsupport::msg::equip;
using testsupport::msg::item;
using testsupport::msg::team;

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
        ASSERT_TRUE(reachGameServer());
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
