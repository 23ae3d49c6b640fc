/*
 * Runs the game server inside the test process: requests go straight into Game::onFrame, and
 * answers are read back from the transport's growing list of sent frames. SetUp loads the tables
 * and calls restart, which builds the store and the game that the other helpers use. A player is
 * made by connecting, logging in, choosing a role and entering the world, in that order. A request
 * helper returns the frames that its own call added for that one session, so pushes to other
 * sessions must be looked up in the transport.
 */
#include "GameFixture.h"

namespace test {

using namespace net_protocol;

// Signs the test tokens and is also handed to the game, so both sides agree on the key. The static
// is built on the first call.
const devauth::Secret& testSecret() {
    static const devauth::Secret s = devauth::Secret::fromKey("unit-test-secret-of-32-bytes-abc");
    return s;
}

void GameFixture::SetUp() {
    std::vector<std::string> warnings;
    tables.load(DEVSERVER_TEST_CONFIG, &warnings);
    dbPath = dir.path() + "/game.sqlite";
    // A fixed seed makes battles repeat from run to run; a test that wants other options sets them
    // and calls restart.
    options.seed = 7;
    restart();
}

void GameFixture::TearDown() {
    game.reset();
    store.reset();
}

void GameFixture::restart() {
    // The game was built on *store, so it goes before the store, and the old store goes before a
    // new one opens the same path.
    game.reset();
    store.reset();
    store = std::make_unique<devserver::Store>();
    store->open(dbPath);
    game = std::make_unique<devserver::Game>(*store, tables, clock, net, testSecret(), options);
}

SessionId GameFixture::connect() {
    // Ids keep counting across restart, so a session of the old game is not mistaken for one of
    // the new.
    const SessionId s = nextSession++;
    game->onConnect(s);
    return s;
}

std::vector<Sent> GameFixture::requestRaw(SessionId s, std::int32_t code, const std::string& body) {
    // Frames from this index on belong to this request; earlier ones stay in the list untouched.
    const std::size_t before = net.sent.size();
    game->onFrame(s, code, body);
    std::vector<Sent> out;
    for (std::size_t i = before; i < net.sent.size(); ++i)
        if (net.sent[i].session == s) out.push_back(net.sent[i]);
    return out;
}

std::vector<Sent> GameFixture::request(SessionId s, std::int32_t code,
                                       const google::protobuf::MessageLite& msg) {
    return requestRaw(s, code, msg.SerializeAsString());
}

std::vector<Sent> GameFixture::request(SessionId s, std::int32_t code) {
    return requestRaw(s, code, std::string());
}

int GameFixture::count(const std::vector<Sent>& sent, std::int32_t code) {
    int n = 0;
    for (const Sent& s : sent) n += s.code == code;
    return n;
}

std::vector<std::int32_t> GameFixture::codes(const std::vector<Sent>& sent) {
    std::vector<std::int32_t> out;
    for (const Sent& s : sent) out.push_back(s.code);
    return out;
}

P2CLogin GameFixture::login(SessionId s, std::int64_t member) {
    C2PLoginVostrik msg;
    msg.set_member_id(member);
    // Signed at the manual clock's time, so the token is fresh even after a test has moved the
    // clock.
    msg.set_token(devauth::makeLoginToken(testSecret(), std::to_string(member), clock.now()));
    members[s] = member;
    return only<P2CLogin>(request(s, kMsgC2PLoginVostrik, msg), kMsgP2CLogin);
}

SessionId GameFixture::newPlayer(std::int64_t member, const std::string& name, int type) {
    const SessionId s = connect();
    const P2CLogin l = login(s, member);
    EXPECT_FALSE(l.has_role());
    C2PCreateRole create;
    create.set_name(name);
    create.set_type(static_cast<ERoleType>(type));
    const P2CCreateRole made = only<P2CCreateRole>(request(s, kMsgC2PCreateRole, create), kMsgP2CCreateRole);
    EXPECT_EQ(made.result(), 0);
    C2PEnterGame enterMsg;
    enterMsg.set_role_id(made.role().role_id());
    // Comparing the whole list also fails the test when an extra frame is sent.
    EXPECT_EQ(codes(request(s, kMsgC2PEnterGame, enterMsg)), std::vector<std::int32_t>{kMsgP2CEnterGame});
    const std::vector<Sent> world = request(s, kMsgC2GEnterWorld);
    EXPECT_EQ(count(world, kMsgG2CInitData), 1);
    EXPECT_EQ(count(world, kMsgG2CEnterWorld), 1);
    return s;
}

SessionId GameFixture::enter(std::int64_t member) {
    const SessionId s = connect();
    const P2CLogin l = login(s, member);
    EXPECT_TRUE(l.has_role());
    C2PEnterGame enterMsg;
    enterMsg.set_role_id(l.role().role_id());
    request(s, kMsgC2PEnterGame, enterMsg);
    request(s, kMsgC2GEnterWorld);
    return s;
}

G2CGetAllCharacter GameFixture::characters(SessionId s) {
    return only<G2CGetAllCharacter>(request(s, kMsgC2GGetAllCharacter), kMsgG2CGetAllCharacter);
}
G2CGetAllItem GameFixture::items(SessionId s) {
    return only<G2CGetAllItem>(request(s, kMsgC2GGetAllItem), kMsgG2CGetAllItem);
}
G2CGetAllEquip GameFixture::equips(SessionId s) {
    return only<G2CGetAllEquip>(request(s, kMsgC2GGetAllEquip), kMsgG2CGetAllEquip);
}
Team GameFixture::team(SessionId s) { return only<Team>(request(s, kMsgC2GGetTeam), kMsgG2CTeam); }
G2CGetQuest GameFixture::quest(SessionId s) {
    return only<G2CGetQuest>(request(s, kMsgC2GGetQuest), kMsgG2CGetQuest);
}

std::int64_t GameFixture::gold(SessionId s) {
    // Asks for zero gold: the request changes nothing, but its answer carries the current balance.
    const std::vector<Sent> sent = request(s, kMsgC2GTempAddRes, [] {
        C2GTempAddRes m;
        m.set_type(kResTypeGold);
        m.set_count(0);
        return m;
    }());
    return resources(sent).first;
}

std::pair<std::int64_t, std::int64_t> GameFixture::resources(const std::vector<Sent>& sent) {
    std::pair<std::int64_t, std::int64_t> out{-1, -1};
    for (const Sent& s : sent) {
        if (s.code != kMsgG2CUpdateRes) continue;
        G2CUpdateRes r;
        r.ParseFromString(s.body);
        // A resource other than gold lands in second, and a later update overwrites an earlier
        // one.
        for (const G2CRes& res : r.res()) (res.type() == kResTypeGold ? out.first : out.second) = res.value();
    }
    return out;
}

}  // namespace test
