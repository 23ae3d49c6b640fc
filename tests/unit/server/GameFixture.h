#pragma once
// The game's rules driven without sockets: a recording transport, a manual clock, a temporary
// database and the real tables.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game.h"
#include "protocol/MsgCodes.h"
#include "NP_Client.pb.h"
#include "TempDir.h"

namespace test {

using devserver::SessionId;

struct Sent {
    SessionId session;
    std::int32_t code;
    std::string body;
};

class RecordingTransport : public devserver::Transport {
public:
    void send(SessionId s, std::int32_t code, const std::string& body) override {
        sent.push_back({s, code, body});
    }
    void close(SessionId s) override { closed.insert(s); }
    bool hasSentNothing(SessionId s) override { return heard.count(s) == 0; }
    std::vector<Sent> sent;
    std::set<SessionId> closed;
    std::set<SessionId> heard;  // connections whose bytes have come (a login on its way)
};

class ManualClock : public devserver::Clock {
public:
    std::int64_t now() override { return t; }
    std::int64_t t = 1700000000;
};

const devauth::Secret& testSecret();

class GameFixture : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Restarts the game on the same database (a server restart).
    void restart();

    SessionId connect();
    // Sends one request and returns what the server sent to that session for it.
    std::vector<Sent> request(SessionId s, std::int32_t code, const google::protobuf::MessageLite& msg);
    std::vector<Sent> request(SessionId s, std::int32_t code);
    std::vector<Sent> requestRaw(SessionId s, std::int32_t code, const std::string& body);

    // The one frame of `code` among `sent`; fails the test when there is none.
    template <class M>
    M only(const std::vector<Sent>& sent, std::int32_t code) {
        M m;
        int found = 0;
        for (const Sent& s : sent)
            if (s.code == code) {
                ++found;
                EXPECT_TRUE(m.ParseFromString(s.body)) << code;
            }
        EXPECT_EQ(found, 1) << "frames of code " << code;
        return m;
    }
    static int count(const std::vector<Sent>& sent, std::int32_t code);
    static std::vector<std::int32_t> codes(const std::vector<Sent>& sent);

    // Logs in with a good token; returns the login answer.
    net_protocol::P2CLogin login(SessionId s, std::int64_t member);
    // A fresh player: login, role creation, entry and the whole entry chain. Returns the session.
    SessionId newPlayer(std::int64_t member, const std::string& name, int type = 0);
    // Entry of an existing role on a new connection.
    SessionId enter(std::int64_t member);

    net_protocol::G2CGetAllCharacter characters(SessionId s);
    net_protocol::G2CGetAllItem items(SessionId s);
    net_protocol::G2CGetAllEquip equips(SessionId s);
    net_protocol::Team team(SessionId s);
    net_protocol::G2CGetQuest quest(SessionId s);
    std::int64_t gold(SessionId s);  // from the initial data of a fresh entry
    // Gold and gems of the last resource update in `sent` (-1 when none).
    static std::pair<std::int64_t, std::int64_t> resources(const std::vector<Sent>& sent);

    TempDir dir;
    std::string dbPath;
    ManualClock clock;
    RecordingTransport net;
    devserver::Tables tables;
    std::unique_ptr<devserver::Store> store;
    std::unique_ptr<devserver::Game> game;
    devserver::GameOptions options;
    SessionId nextSession = 1;
    std::map<SessionId, std::int64_t> members;
};

}  // namespace test
