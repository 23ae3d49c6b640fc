// The real devserver process on free loopback ports, driven by a scripted protocol client.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>

#include "protocol/MsgCodes.h"
#include "NP_Client.pb.h"
#include "ProtoClient.h"
#include "devauth/DevAuth.h"
#include "devauth/PaymentNotice.h"

namespace {

using namespace net_protocol;
using e2e::DevServerProcess;
using e2e::playWholeQuest;
using e2e::ProtoClient;

// Holds a unique directory under /tmp for one test, so that two runs never share a database, a
// secret file or recorded answers.
class TempDir {
public:
    TempDir() {
        std::string t = "/tmp/devserver-e2e-XXXXXX";
        // mkdtemp overwrites the six X characters in place, which is why it gets the string's own
        // writable buffer. If it fails, m_path stays empty.
        if (mkdtemp(t.data())) m_path = t;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports file system errors through ec. An exception
        // leaving a destructor would end the whole test program.
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// GoogleTest builds a new fixture for each test, so each one starts with its own process and an
// empty folder. Roles, orders and balances do not carry over from one test to the next.
class DevserverE2E : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<DevServerProcess>(
            dir.path(), std::vector<std::string>{"--list-server", "2,Old,127.0.0.1,1,-1"});
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        // This is the same file that start() hands to the process as --secret-file. Tokens and
        // payment notices signed here therefore carry the key the server checks against.
        std::optional<devauth::Secret> s = devauth::Secret::loadOrCreate(server->secretFile(), &error);
        ASSERT_TRUE(s) << error;
        secret = std::make_unique<devauth::Secret>(std::move(*s));
    }

    // Signs the member id in decimal form together with the current time, so a token is made fresh
    // for each login instead of being kept.
    std::string token(std::int64_t member) {
        return devauth::makeLoginToken(*secret, std::to_string(member),
                                       static_cast<std::int64_t>(std::time(nullptr)));
    }

    // Login on a new connection; the answer.
    P2CLogin login(ProtoClient& c, std::int64_t member) {
        P2CLogin answer;
        // EXPECT_ is used in the helpers because a fatal ASSERT_ only compiles in a function
        // returning void. After a failed step the helper runs on and returns a default-valued
        // answer.
        EXPECT_TRUE(c.connect(server->gamePort()));
        C2PLoginVostrik msg;
        msg.set_member_id(member);
        msg.set_token(token(member));
        c.send(kMsgC2PLoginVostrik, msg);
        EXPECT_TRUE(c.expect(kMsgP2CLogin, &answer));
        return answer;
    }

    // The entry chain as the player data manager runs it; returns the role id.
    std::uint64_t enterChain(ProtoClient& c, std::uint64_t roleId) {
        C2PEnterGame enter;
        enter.set_role_id(roleId);
        c.send(kMsgC2PEnterGame, enter);
        EXPECT_TRUE(c.waitFor(kMsgP2CEnterGame));
        c.send(kMsgC2GEnterWorld);
        G2CInitData init;
        EXPECT_TRUE(c.expect(kMsgG2CInitData, &init));
        // The two answers may arrive in either order: expect and waitFor leave frames with other
        // codes in the queue.
        EXPECT_TRUE(c.waitFor(kMsgG2CEnterWorld));
        c.send(kMsgC2GGetAllCharacter);
        c.send(kMsgC2GGetGuide);
        G2CGetAllCharacter all;
        EXPECT_TRUE(c.expect(kMsgG2CGetAllCharacter, &all));
        EXPECT_EQ(all.role_id(), roleId);
        for (std::int32_t code : {kMsgC2GGetAllItem, kMsgC2GGetAllEquip, kMsgC2GGetTeam, kMsgC2GGetQuest})
            c.send(code);
        EXPECT_TRUE(c.waitFor(kMsgG2CGetAllItem));
        EXPECT_TRUE(c.waitFor(kMsgG2CGetAllEquip));
        EXPECT_TRUE(c.waitFor(kMsgG2CTeam));
        EXPECT_TRUE(c.waitFor(kMsgG2CGetQuest));
        // The guide was requested before the items, the team and the quest. Its answer waits in
        // the queue while the other codes are taken out.
        EXPECT_TRUE(c.waitFor(kMsgG2CGetGuide));
        // Drops whatever else the server sent during entry, so that later waits start from an
        // empty queue. The bad input test relies on this when it checks that nothing is pending.
        c.clearPending();
        return roleId;
    }

    // The member must be new to this server's database: the first check fails if the login already
    // finds a role.
    std::uint64_t newPlayer(ProtoClient& c, std::int64_t member, const std::string& name) {
        EXPECT_FALSE(login(c, member).has_role());
        C2PCreateRole create;
        create.set_name(name);
        create.set_type(kRoleTypeAtkFemale);
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        EXPECT_TRUE(c.expect(kMsgP2CCreateRole, &made));
        EXPECT_EQ(made.result(), 0);
        return enterChain(c, made.role().role_id());
    }

    // Returns gold first and gems second, read from the resource update that answers the request.
    // The tests compare results of repeated calls exactly, so they hold only while this request
    // leaves both amounts as they were.
    std::pair<std::int64_t, std::int64_t> balance(ProtoClient& c) {
        C2GTempAddRes ask;
        ask.set_type(kResTypeGem);
        ask.set_count(99999);
        // Earlier updates may still be queued; only the answer to this request counts.
        c.clearPending();
        c.send(kMsgC2GTempAddRes, ask);
        G2CUpdateRes res;
        EXPECT_TRUE(c.expect(kMsgG2CUpdateRes, &res));
        // A value of -1 remains where the answer does not mention that resource.
        std::pair<std::int64_t, std::int64_t> out{-1, -1};
        // Any type other than gold is stored as the second value, so the pair means gold and gems
        // as long as the update carries just those two.
        for (const G2CRes& r : res.res()) (r.type() == kResTypeGold ? out.first : out.second) = r.value();
        return out;
    }

    // Members are destroyed in reverse order, so the process is stopped before its directory is
    // removed. Declaring dir after server would delete the database under a running process.
    TempDir dir;
    std::unique_ptr<DevServerProcess> server;
    std::unique_ptr<devauth::Secret> secret;
};

TEST_F(DevserverE2E, GateListsTheServersOnConnect) {
    ProtoClient gate;
    ASSERT_TRUE(gate.connect(server->gatePort()));
    C2CServerList list;
    ASSERT_TRUE(gate.expect(kMsgC2CServerList, &list));
    ASSERT_EQ(list.info_size(), 2);
    // The process was started with game port 0, so this compares the listed port with the one
    // reported in its ready line.
    EXPECT_EQ(list.info(0).port(), server->gamePort());
    EXPECT_EQ(list.info(0).host(), "127.0.0.1");
    EXPECT_GE(list.info(0).conn_count(), 0);
    EXPECT_TRUE(list.info(0).has_conn_max());
    EXPECT_EQ(list.info(1).name(), "Old");  // in maintenance, and listed
    EXPECT_LT(list.info(1).conn_count(), 0);
}

TEST_F(DevserverE2E, APlayersSessionFromLoginToChallenge) {
    ProtoClient alice, bobby;
    const std::uint64_t aliceId = newPlayer(alice, 10001, "Alice");
    const std::uint64_t bobbyId = newPlayer(bobby, 10002, "Bobby");
    (void)aliceId;

    // A whole quest: three battles, each reported with the drops picked, then the two-stage summary.
    G2CGetQuest progress;
    // The entry chain already asked for this but threw the answer away. It is needed now for the
    // quest id and the state to start from.
    alice.send(kMsgC2GGetQuest);
    ASSERT_TRUE(alice.expect(kMsgG2CGetQuest, &progress));
    int battles = 0;
    // The helper returns an empty string on success. Comparing with it makes a failure print the
    // step that went wrong.
    EXPECT_EQ(playWholeQuest(alice, progress.quest_id(), progress.next_quest_state(), 10000, &battles), "");
    EXPECT_EQ(battles, 3);
    alice.send(kMsgC2GGetQuest);
    ASSERT_TRUE(alice.expect(kMsgG2CGetQuest, &progress));
    EXPECT_EQ(progress.current_quest_id(), 0);

    // A purchase in the shop, and gems bought through the channel: credited by its notice only.
    const auto [gold0, gems0] = balance(alice);
    C2GBuyItem buy;
    buy.set_item_template_id(30001);
    buy.set_count(2);
    alice.send(kMsgC2GBuyItem, buy);
    G2CBuyItem bought;
    ASSERT_TRUE(alice.expect(kMsgG2CBuyItem, &bought));
    EXPECT_EQ(bought.result(), 0);
    // Only a drop in gold is checked, so the test does not depend on the exact price of the two
    // items.
    EXPECT_LT(balance(alice).first, gold0);

    devauth::PaymentNotice notice;
    // The notice names the player by member id, the one Alice logged in with, and not by role id.
    notice.memberId = "10001";
    notice.orderId = "e2e-order-1";
    notice.product = "Pouch of 60 Gems";
    notice.price = devauth::formatPrice(6);
    notice.issuedAt = static_cast<std::int64_t>(std::time(nullptr));
    std::string why;
    ASSERT_TRUE(devauth::sendPaymentNotice("127.0.0.1", static_cast<std::uint16_t>(server->payPort()),
                                           *secret, notice, 5000, &why))
        << why;
    // The same order id goes out twice. Both sends must succeed, yet the check below expects 60
    // more gems and not 120.
    ASSERT_TRUE(devauth::sendPaymentNotice("127.0.0.1", static_cast<std::uint16_t>(server->payPort()),
                                           *secret, notice, 5000, &why))
        << "a resent notice is acknowledged: " << why;
    EXPECT_EQ(balance(alice).second, gems0 + 60);
    devauth::Secret forged = devauth::Secret::fromKey("not the secret");
    // A new order id makes sure the refusal comes from the wrong key and not from the order having
    // been seen before.
    notice.orderId = "e2e-order-2";
    EXPECT_FALSE(devauth::sendPaymentNotice("127.0.0.1", static_cast<std::uint16_t>(server->payPort()),
                                            forged, notice, 5000, &why));
    EXPECT_NE(why.find("403"), std::string::npos) << why;
    EXPECT_EQ(balance(alice).second, gems0 + 60);

    // Mail: Bobby is online and gets it at once.
    C2GSendMail mail;
    mail.set_receiver_role_id(bobbyId);
    mail.set_content("see you in the arena");
    alice.send(kMsgC2GSendMail, mail);
    G2CSendMail sent;
    ASSERT_TRUE(alice.expect(kMsgG2CSendMail, &sent));
    EXPECT_EQ(sent.result(), 0);
    Mail got;
    // Bobby did not ask for this frame. It is sent to his open connection because of Alice's
    // request, so his client must still be connected here.
    ASSERT_TRUE(bobby.expect(kMsgG2CMail, &got));
    EXPECT_EQ(got.sender_name(), "Alice");
    C2GReadMail read;
    read.set_mail_id(got.mail_id());
    bobby.send(kMsgC2GReadMail, read);
    G2CUpdateMail readAnswer;
    ASSERT_TRUE(bobby.expect(kMsgG2CUpdateMail, &readAnswer));
    EXPECT_TRUE(readAnswer.is_read());

    // A challenge: both teams fight, the ranking counts it.
    C2GPVP pvp;
    pvp.set_role_id(bobbyId);
    alice.send(kMsgC2GPVP, pvp);
    G2CPVP fight;
    ASSERT_TRUE(alice.expect(kMsgG2CPVP, &fight));
    ASSERT_EQ(fight.result(), 0);
    // The double underscore comes from protoc, which appends one to a field named after the C++
    // keyword char. The ten entries cover both teams together.
    EXPECT_EQ(fight.char__size(), 10);
    EXPECT_GT(fight.battle().turn_size(), 0);
    C2GGetRankingList top;
    top.set_top(true);
    bobby.send(kMsgC2GGetRankingList, top);
    G2CGetRankingList ranking;
    ASSERT_TRUE(bobby.expect(kMsgG2CGetRankingList, &ranking));
    // The database is new and holds two players, so the ranking has exactly two rows.
    ASSERT_EQ(ranking.data_size(), 2);
    EXPECT_EQ(ranking.data(0).total_count(), 1);
}

TEST_F(DevserverE2E, BadInputClosesTheConnectionAndChangesNothing) {
    ProtoClient c;
    newPlayer(c, 10001, "Alice");
    const auto before = balance(c);

    struct Case {
        const char* what;
        // A function and not a ready string, because a frame depends on the writer state of the
        // connection that sends it. It is called after that connection has logged in and entered.
        std::function<std::string(ProtoClient&)> bytes;
    };
    const Case cases[] = {
        {"header varint past five bytes", [](ProtoClient&) { return std::string(6, '\xff'); }},
        {"body longer than a frame may be",
         [](ProtoClient& p) {
             // A correct header announcing 300000 bytes.
             std::string frame = p.frameBytes(kMsgC2GBuyItem, std::string(300000, 'x'));
             // Only the first 64 bytes are sent. The server has to refuse on the announced length,
             // as the rest of the body never comes.
             return frame.substr(0, 64);
         }},
        {"serial out of sequence",
         [](ProtoClient& p) {
             // Building a frame moves the writer on even when the frame is not sent. The next one
             // therefore carries a serial one step ahead of what the server expects.
             p.frameBytes(kMsgC2GGetTeam, "");  // a frame the server never sees
             return p.frameBytes(kMsgC2GGetTeam, "");
         }},
        {"unknown code", [](ProtoClient& p) { return p.frameBytes(6299999, ""); }},
        {"body that does not parse",
         [](ProtoClient& p) { return p.frameBytes(kMsgC2GBuyItem, "\x0a\xff\xff"); }},
        {"body lacking a required field",
         [](ProtoClient& p) {
             C2GBuyItem m;
             m.set_item_template_id(30001);
             // The count is left unset on purpose. The partial form skips the check for required
             // fields that SerializeAsString makes, so the incomplete message can be put on the
             // wire.
             return p.frameBytes(kMsgC2GBuyItem, m.SerializePartialAsString());
         }},
    };
    for (const Case& k : cases) {
        ProtoClient bad;
        // Each case logs in again as the same member, since the case before it ended with a closed
        // connection. This also shows that the role can still be entered after each bad frame.
        const P2CLogin l = login(bad, 10001);
        ASSERT_TRUE(l.has_role());
        enterChain(bad, l.role().role_id());
        ASSERT_TRUE(bad.sendRaw(k.bytes(bad))) << k.what;
        EXPECT_TRUE(bad.waitClosed()) << k.what;
        // Frames received before the close are kept in the queue, so an empty queue means the
        // server closed without answering.
        EXPECT_EQ(bad.pending().size(), 0u) << k.what;
    }
    // The server still serves, and nothing changed.
    ProtoClient after;
    const P2CLogin l = login(after, 10001);
    ASSERT_TRUE(l.has_role());
    enterChain(after, l.role().role_id());
    EXPECT_EQ(balance(after), before);

    // Nothing but the expected request is answered on the payment port.
    const std::string get = e2e::httpExchange(server->payPort(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    // rfind with position 0 can only match at the start, so this tests that the response begins
    // with the status line.
    EXPECT_EQ(get.rfind("HTTP/1.1 404", 0), 0u) << get;
    // Content-Length matches the five bytes of the body, so the request is complete as HTTP and
    // the refusal has to come from its content.
    const std::string junk =
        e2e::httpExchange(server->payPort(), "POST /pay/notify HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
    EXPECT_EQ(junk.rfind("HTTP/1.1 400", 0), 0u) << junk;
    EXPECT_EQ(balance(after), before);
}

TEST_F(DevserverE2E, ARestartKeepsTheState) {
    ProtoClient c;
    const std::uint64_t roleId = newPlayer(c, 10001, "Alice");
    C2GBuyItem buy;
    buy.set_item_template_id(30004);
    buy.set_count(3);
    c.send(kMsgC2GBuyItem, buy);
    G2CBuyItem bought;
    ASSERT_TRUE(c.expect(kMsgG2CBuyItem, &bought));
    ASSERT_EQ(bought.result(), 0);
    const auto money = balance(c);
    c.close();

    // stop() is true only for an exit with status 0 after SIGTERM, so a process that had to be
    // killed fails here.
    ASSERT_TRUE(server->stop()) << "a clean stop";
    // The same directory gives the new process the same database and secret file, so the secret
    // loaded in SetUp still signs valid logins. The ports may differ and are read again from the
    // new object.
    server = std::make_unique<DevServerProcess>(dir.path());
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;

    ProtoClient again;
    const P2CLogin l = login(again, 10001);
    ASSERT_TRUE(l.has_role());
    EXPECT_EQ(l.role().role_id(), roleId);
    EXPECT_EQ(l.role().name(), "Alice");
    // The steps are written out because enterChain would take the item list and discard it.
    C2PEnterGame enter;
    enter.set_role_id(roleId);
    again.send(kMsgC2PEnterGame, enter);
    ASSERT_TRUE(again.waitFor(kMsgP2CEnterGame));
    again.send(kMsgC2GEnterWorld);
    ASSERT_TRUE(again.waitFor(kMsgG2CEnterWorld));
    again.send(kMsgC2GGetAllItem);
    G2CGetAllItem items;
    ASSERT_TRUE(again.expect(kMsgG2CGetAllItem, &items));
    bool found = false;
    // Both conditions must hold for one and the same entry: a single stack of exactly 3, not
    // several that add up to 3.
    for (const Item& i : items.item()) found |= i.template_id() == 30004 && i.count() == 3;
    EXPECT_TRUE(found);
    EXPECT_EQ(balance(again), money);
}

TEST_F(DevserverE2E, GuideDoneAndRecordedQuestAnswers) {
    // A second server with the options for tests and demos; the record folder does not exist yet.
    TempDir other;
    const std::string folder = other.path() + "/records/quests";
    // Replacing the pointer destroys the process from SetUp, which stops it.
    server = std::make_unique<DevServerProcess>(
        other.path(), std::vector<std::string>{"--guide-done", "--record-quest", folder});
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;
    // The new folder has its own secret file, so tokens signed with the earlier secret would not
    // fit this server.
    std::optional<devauth::Secret> s = devauth::Secret::loadOrCreate(server->secretFile(), &error);
    ASSERT_TRUE(s) << error;
    secret = std::make_unique<devauth::Secret>(std::move(*s));

    ProtoClient c;
    const std::uint64_t roleId = newPlayer(c, 10001, "Alice");
    c.send(kMsgC2GGetGuide);
    G2CGetGuide guide;
    ASSERT_TRUE(c.expect(kMsgG2CGetGuide, &guide));
    // A new role is already past step 0, which is the effect of --guide-done.
    EXPECT_GT(guide.step(), 0);

    c.send(kMsgC2GGetQuest);
    G2CGetQuest progress;
    ASSERT_TRUE(c.expect(kMsgG2CGetQuest, &progress));
    C2GQuest q;
    q.set_quest_id(progress.quest_id());
    q.set_state(kQuestStateBattle1Start);
    c.send(kMsgC2GQuest, q);
    // waitFor is used instead of expect because the raw body is needed for the comparison with the
    // file, not the parsed message.
    const std::optional<e2e::Frame> answer = c.waitFor(kMsgG2CQuest);
    ASSERT_TRUE(answer);
    // The file is written before the answer leaves.
    std::ifstream in(folder + "/quest-" + std::to_string(roleId) + "-1.bin", std::ios::binary);
    ASSERT_TRUE(in);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), answer->body);
}

TEST_F(DevserverE2E, FiveHundredIdleConnectionsDoNotKeepPlayersOut) {
    std::vector<int> idle;
    for (int i = 0; i < 500; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(server->gamePort()));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << i;
        idle.push_back(fd);
    }
    constexpr int kPlayers = 20;
    std::vector<std::unique_ptr<ProtoClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        // ProtoClient cannot be copied or moved, so the vector holds pointers. They also keep all
        // players connected until the gate is asked.
        players.push_back(std::make_unique<ProtoClient>());
        ProtoClient& c = *players.back();
        ASSERT_TRUE(c.connect(server->gamePort()));
        C2PLoginVostrik msg;
        msg.set_member_id(20001 + i);
        msg.set_token(token(20001 + i));
        c.send(kMsgC2PLoginVostrik, msg);
        P2CLogin answer;
        EXPECT_TRUE(c.expect(kMsgP2CLogin, &answer)) << "player " << i << " was refused";
    }
    // The gate counts the players, not the idle connections.
    ProtoClient gate;
    ASSERT_TRUE(gate.connect(server->gatePort()));
    C2CServerList list;
    ASSERT_TRUE(gate.expect(kMsgC2CServerList, &list));
    // Exactly 20 is expected. A count of open sockets would give at least 520.
    EXPECT_EQ(list.info(0).conn_count(), kPlayers);
    // Closed only now, so that all 500 connections are still open while the players log in and the
    // gate is asked.
    for (int fd : idle) ::close(fd);
}

// 500 connections sit idle while 200 players connect and log in at the same moment (a restart, say):
// every one of them is answered, none is closed to make room for a connection that sent nothing.
TEST_F(DevserverE2E, ABurstOfLoginsBesideFiveHundredIdleConnectionsIsNotDropped) {
    std::vector<int> idle;
    for (int i = 0; i < 500; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(server->gamePort()));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << i;
        idle.push_back(fd);
    }
    // All of them connected before any sends its login, as when they wait on the listener's backlog.
    constexpr int kPlayers = 200;
    std::vector<std::unique_ptr<ProtoClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(std::make_unique<ProtoClient>());
        ASSERT_TRUE(players.back()->connect(server->gamePort())) << i;
    }
    for (int i = 0; i < kPlayers; ++i) {
        C2PLoginVostrik msg;
        msg.set_member_id(21001 + i);
        msg.set_token(token(21001 + i));
        players[static_cast<std::size_t>(i)]->send(kMsgC2PLoginVostrik, msg);
    }
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        threads.emplace_back([&, i] {
            P2CLogin answer;
            if (players[static_cast<std::size_t>(i)]->expect(kMsgP2CLogin, &answer, 30000)) ++answered;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(answered.load(), kPlayers);
    for (int fd : idle) ::close(fd);
}

TEST_F(DevserverE2E, ForgedLoginIsKicked) {
    ProtoClient c;
    ASSERT_TRUE(c.connect(server->gamePort()));
    C2PLoginVostrik msg;
    msg.set_member_id(10001);
    // Member id and time are right and only the key differs, so the signature alone must cause the
    // kick.
    msg.set_token(devauth::makeLoginToken(devauth::Secret::fromKey("forged"), "10001", std::time(nullptr)));
    c.send(kMsgC2PLoginVostrik, msg);
    P2CKick kick;
    ASSERT_TRUE(c.expect(kMsgP2CKick, &kick));
    EXPECT_TRUE(kick.has_notice());
    EXPECT_TRUE(c.waitClosed());
}

}  // namespace
