// The game's rules request by request, without sockets.

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "GameFixture.h"
#include "Rng.h"
#include "Rules.h"

namespace {

using namespace net_protocol;
using test::GameFixture;
using test::Sent;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DevserverGame : public GameFixture {};

// ---- login, role creation, entry ----

TEST_F(DevserverGame, LoginNeedsAValidTokenForThatMember) {
    // Each bad login differs from a good one in a single respect, so a kick can be traced to that
    // check.
    const std::int64_t now = clock.now();
    struct Case {
        const char* what;
        std::int64_t member;
        std::string token;
    };
    // The expired token is one second past tokenMaxAge. Member zero carries a correctly signed
    // token, so it is the id itself that is refused.
    const Case cases[] = {
        {"forged", 10001, devauth::makeLoginToken(devauth::Secret::fromKey("forger"), "10001", now)},
        {"expired", 10001,
         devauth::makeLoginToken(test::testSecret(), "10001", now - options.tokenMaxAge - 1)},
        {"another member's", 10001, devauth::makeLoginToken(test::testSecret(), "10002", now)},
        {"garbage", 10001, "not a token"},
        {"member zero", 0, devauth::makeLoginToken(test::testSecret(), "0", now)},
    };
    for (const Case& c : cases) {
        // A refused login closes its connection, so each case needs a new one.
        const test::SessionId s = connect();
        C2PLoginVostrik msg;
        msg.set_member_id(c.member);
        msg.set_token(c.token);
        const std::vector<Sent> sent = request(s, kMsgC2PLoginVostrik, msg);
        const P2CKick kick = only<P2CKick>(sent, kMsgP2CKick);
        ASSERT_TRUE(kick.has_notice()) << c.what;
        EXPECT_GT(kick.notice().type(), 9999) << c.what;
        EXPECT_EQ(count(sent, kMsgP2CLogin), 0) << c.what;
        EXPECT_TRUE(net.closed.count(s)) << c.what;
    }
    // The control case: a good token is answered with a login that names no role yet, and the
    // connection stays open.
    const test::SessionId s = connect();
    EXPECT_FALSE(login(s, 10001).has_role());
    EXPECT_FALSE(net.closed.count(s));
}

// The two refusals share the kick message and are told apart by the notice type: 10001 for
// maintenance and 10004 for a full server.
TEST_F(DevserverGame, MaintenanceAndAFullServerRefuseLogins) {
    options.maintenance = true;
    // The game is built with the options in restart, so a change is followed by one.
    restart();
    test::SessionId s = connect();
    C2PLoginVostrik msg;
    msg.set_member_id(10001);
    msg.set_token(devauth::makeLoginToken(test::testSecret(), "10001", clock.now()));
    EXPECT_EQ(only<P2CKick>(request(s, kMsgC2PLoginVostrik, msg), kMsgP2CKick).notice().type(), 10001);
    options.maintenance = false;
    options.maxSessions = 1;
    restart();
    // This player takes the only place, so the next member must be turned away.
    const test::SessionId first = connect();
    login(first, 10002);
    s = connect();
    // The token made before the restart still works as input because the manual clock has not
    // moved.
    EXPECT_EQ(only<P2CKick>(request(s, kMsgC2PLoginVostrik, msg), kMsgP2CKick).notice().type(), 10004);
    // The one player logging in again on its own connection is not refused.
    EXPECT_FALSE(login(first, 10002).has_role());
}

TEST_F(DevserverGame, ConnectionsThatNeverLogInNeverKeepPlayersOut) {
    // Two separate limits: maxSessions bounds logged-in players, and maxPendingLogins bounds
    // silent connections that wait for a login.
    options.maxSessions = 2;
    options.maxPendingLogins = 4;
    restart();
    std::vector<test::SessionId> idle;
    // With 4 waiting places, 500 connections leave those with index 496 to 499 open and close the
    // 496 older ones.
    for (int i = 0; i < 500; ++i) idle.push_back(connect());
    // Only the newest few wait; the older ones were closed to make way.
    for (int i = 0; i < 500; ++i) EXPECT_EQ(net.closed.count(idle[i]) == 1, i < 496) << i;
    // Waiting connections are not players, so they take none of the maxSessions places.
    EXPECT_EQ(game->playerCount(), 0);

    const test::SessionId a = connect();
    login(a, 10001);
    const test::SessionId b = connect();
    login(b, 10002);
    EXPECT_FALSE(net.closed.count(a));
    EXPECT_FALSE(net.closed.count(b));
    EXPECT_EQ(game->playerCount(), 2) << "the server list counts logged-in players";
    // The limit itself still holds for players.
    const test::SessionId c = connect();
    // A valid token from a third member, so the only reason left for the refusal is the limit of
    // two players.
    C2PLoginVostrik third;
    third.set_member_id(10003);
    third.set_token(devauth::makeLoginToken(test::testSecret(), "10003", clock.now()));
    EXPECT_EQ(only<P2CKick>(request(c, kMsgC2PLoginVostrik, third), kMsgP2CKick).notice().type(), 10004);
}

// A burst of players connects before any login is read: those whose bytes have come are never closed to
// make room, however many silent connections follow; only silent ones make way.
TEST_F(DevserverGame, AConnectionWhoseLoginIsOnItsWayIsNeverClosedForASilentOne) {
    // Four waiting places against a burst of 200: connections that have sent bytes must be allowed
    // to go past the limit.
    options.maxPendingLogins = 4;
    restart();
    std::vector<test::SessionId> burst;
    for (int i = 0; i < 200; ++i) {
        burst.push_back(connect());
        // Makes hasSentNothing return false for this session. It is set right after the connect,
        // before the next connection asks the game to make room.
        net.heard.insert(burst.back());
    }
    std::vector<test::SessionId> idle;
    // Each new silent connection pushes out the silent one before it, so only the last, index 499,
    // is still open.
    for (int i = 0; i < 500; ++i) idle.push_back(connect());
    for (test::SessionId s : burst) EXPECT_FALSE(net.closed.count(s)) << s;
    // The players fill the waiting room: each silent connection makes way for the next.
    for (int i = 0; i < 500; ++i) EXPECT_EQ(net.closed.count(idle[i]) == 1, i < 499) << i;
    // The login helper itself checks that exactly one login answer came, so all 200 players really
    // get in after the flood.
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(login(burst[i], 10001 + i).IsInitialized()) << i;
    EXPECT_EQ(game->playerCount(), 200);
}

// The timeout is enforced in tick, so moving the clock alone is not enough. Exactly
// loginTimeoutSeconds is already late, and a connection that has logged in is exempt.
TEST_F(DevserverGame, ConnectionsThatNeverLogInAreDropped) {
    const test::SessionId idle = connect();
    const test::SessionId player = newPlayer(10001, "Hero");
    clock.t += options.loginTimeoutSeconds;
    game->tick();
    EXPECT_TRUE(net.closed.count(idle));
    EXPECT_FALSE(net.closed.count(player));
}

// A session goes through login, role entry and world entry; a request that comes too early gets a
// kick and loses its connection.
TEST_F(DevserverGame, RequestsBeforeTheirTurnAreRefused) {
    // Sent without a body, since the stage of the session is checked whatever the request would
    // have said.
    const std::int32_t early[] = {kMsgC2PEnterGame, kMsgC2PCreateRole, kMsgC2GEnterWorld,
                                  kMsgC2GGetAllCharacter, kMsgC2GBuyAP};
    for (std::int32_t code : early) {
        const test::SessionId s = connect();
        const std::vector<Sent> sent = request(s, code);
        EXPECT_EQ(codes(sent), std::vector<std::int32_t>{kMsgP2CKick}) << code;
        EXPECT_TRUE(net.closed.count(s)) << code;
    }
    // Logged in but not entered: the game requests still wait for the entry.
    const test::SessionId s = connect();
    // A login alone does not open the game requests: asking for the bag is still answered by a
    // kick.
    login(s, 10001);
    EXPECT_EQ(codes(request(s, kMsgC2GGetAllItem)), std::vector<std::int32_t>{kMsgP2CKick});
}

// Result 3 is a bad name, 2 a name in use and 1 an account that already has a role. The refused
// names leave the session usable, so one connection serves the whole list.
TEST_F(DevserverGame, RoleCreationResults) {
    const test::SessionId taken = newPlayer(10001, "Taken");
    (void)taken;
    const test::SessionId s = connect();
    login(s, 10002);
    struct Case {
        std::string name;
        int result;
    };
    // The order matters: the one accepted name must come before the last case, which is refused
    // just because a role now exists. The lengths are in bytes: 3 and 33 are refused and 4 is
    // accepted.
    const Case cases[] = {
        {"abc", 3},                 // too short
        {std::string(33, 'a'), 3},  // too long
        {"bad\x01name", 3},         // control character
        {"    ", 3},                // nothing but blanks
        {"Taken", 2},               // name in use
        {"\xe5\xbc\xa0"
         "a",
         0},            // one Chinese character and a letter: 4 bytes
        {"Second", 1},  // one role per account
    };
    for (const Case& c : cases) {
        C2PCreateRole msg;
        msg.set_name(c.name);
        msg.set_type(kRoleTypeDefFemale);
        const P2CCreateRole r = only<P2CCreateRole>(request(s, kMsgC2PCreateRole, msg), kMsgP2CCreateRole);
        EXPECT_EQ(r.result(), c.result) << c.name;
        // The role is present in the answer exactly when the creation succeeded.
        EXPECT_EQ(r.has_role(), c.result == 0) << c.name;
        if (c.result == 0) EXPECT_EQ(r.role().type(), kRoleTypeDefFemale);
    }
    // The login now names the role.
    const test::SessionId again = connect();
    const P2CLogin l = login(again, 10002);
    ASSERT_TRUE(l.has_role());
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // letter a would become part of it.
    EXPECT_EQ(l.role().name(),
              "\xe5\xbc\xa0"
              "a");
}

// Walks the entry by hand instead of through newPlayer, so that the frames of each step and their
// order can be compared exactly.
TEST_F(DevserverGame, EntryChainAndTheStartingRole) {
    const test::SessionId s = connect();
    login(s, 10001);
    C2PCreateRole create;
    create.set_name("Hero");
    create.set_type(kRoleTypeRecMale);
    const P2CCreateRole made = only<P2CCreateRole>(request(s, kMsgC2PCreateRole, create), kMsgP2CCreateRole);
    C2PEnterGame enterMsg;
    enterMsg.set_role_id(made.role().role_id());
    EXPECT_EQ(codes(request(s, kMsgC2PEnterGame, enterMsg)), std::vector<std::int32_t>{kMsgP2CEnterGame});
    const std::vector<Sent> world = request(s, kMsgC2GEnterWorld);
    // The initial data comes first and the enter-world answer follows the action points, so the
    // order is part of the expectation.
    EXPECT_EQ(codes(world), (std::vector<std::int32_t>{kMsgG2CInitData, kMsgG2CUpdateAP, kMsgG2CEnterWorld,
                                                       kMsgG2CNotice}));
    const G2CInitData init = only<G2CInitData>(world, kMsgG2CInitData);
    EXPECT_EQ(init.level(), 1);
    // A new role starts with full action points.
    EXPECT_EQ(init.ap(), init.ap_max());

    const G2CGetAllCharacter all = characters(s);
    EXPECT_EQ(all.role_id(), made.role().role_id());
    ASSERT_EQ(all.character_size(), 5);
    // The type picked at creation is used directly as the hero's template id.
    EXPECT_EQ(all.character(0).template_id(), kRoleTypeRecMale);  // the hero
    EXPECT_EQ(all.remain_scan_count(), devserver::rules::kDailyScans);
    const Team t = team(s);
    ASSERT_EQ(t.character_id_size(), 5);
    // The first team is the five starting characters in the order of the character list, with the
    // hero in front.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.character_id(i), all.character(i).character_id());
    const G2CGetQuest q = quest(s);
    EXPECT_EQ(q.quest_id(), tables.firstTask());
    // Zero means that no quest is running; quest_id names the quest that is open next.
    EXPECT_EQ(q.current_quest_id(), 0);
    EXPECT_EQ(q.next_quest_state(), kQuestStateBattle1Start);
    EXPECT_EQ(only<G2CGetGuide>(request(s, kMsgC2GGetGuide), kMsgG2CGetGuide).step(), 0);
    // A role of another account cannot be entered.
    const test::SessionId other = connect();
    login(other, 10009);
    // The role id is real but belongs to member 10001, so the entry from member 10009 ends in a
    // kick.
    EXPECT_EQ(codes(request(other, kMsgC2PEnterGame, enterMsg)), std::vector<std::int32_t>{kMsgP2CKick});
}

// A role is played on one connection at a time, and the newer one wins.
TEST_F(DevserverGame, EnteringElsewhereKicksTheFirstConnection) {
    const test::SessionId first = newPlayer(10001, "Hero");
    // The kick goes to the first session, and the request helpers return only frames of the
    // session that asks, so the transport's list is searched from this point.
    const std::size_t before = net.sent.size();
    const test::SessionId second = enter(10001);
    bool kicked = false;
    for (std::size_t i = before; i < net.sent.size(); ++i)
        if (net.sent[i].session == first && net.sent[i].code == kMsgP2CKick) kicked = true;
    EXPECT_TRUE(kicked);
    EXPECT_TRUE(net.closed.count(first));
    EXPECT_FALSE(net.closed.count(second));
    // The session that took over must be able to play, not merely stay open.
    EXPECT_EQ(characters(second).character_size(), 5);
}

// ---- team ----

TEST_F(DevserverGame, TeamChangeResults) {
    // A team is a list of five slots, where -1 is an empty one. The cases cover the length, the
    // leader, duplicates and ownership.
    const test::SessionId s = newPlayer(10001, "Hero");
    const test::SessionId other = newPlayer(10002, "Other");
    const G2CGetAllCharacter mine = characters(s);
    // Ids are per role: the other's scanned companion has an id that names nothing of this role.
    C2GScanCharacter scan;
    scan.set_code("OTHERS-OWN");
    // Both roles start with five characters, so the other's sixth has an id that the hero's role
    // does not have.
    const int foreign =
        only<G2CScanCharacter>(request(other, kMsgC2GScanCharacter, scan), kMsgG2CScanCharacter)
            .character_id();
    const int hero = mine.character(0).character_id();
    const int a = mine.character(1).character_id(), b = mine.character(2).character_id();
    struct Case {
        std::vector<int> ids;
        int result;
    };
    // Result 1 is a wrong length, 3 a wrong leader, 9 a duplicate and 2 a character that is not
    // owned. The accepted case comes last, so the team read back below is the one it set.
    const Case cases[] = {
        {{hero, a, b, -1}, 1},      // four entries
        {{a, hero, b, -1, -1}, 3},  // the hero must lead
        {{-1, a, b, -1, -1}, 3},    // nobody leads
        {{hero, a, a, -1, -1}, 9},  // twice the same
        {{hero, foreign, -1, -1, -1}, 2},
        {{hero, b, -1, a, -1}, 0},
    };
    for (const Case& c : cases) {
        Team msg;
        for (int id : c.ids) msg.add_character_id(id);
        const G2CUpdateTeam r = only<G2CUpdateTeam>(request(s, kMsgC2GUpdateTeam, msg), kMsgG2CUpdateTeam);
        EXPECT_EQ(r.result(), c.result);
        EXPECT_EQ(r.has_team(), c.result == 0);
    }
    // Order and gaps are kept: the -1 in the middle comes back where it was sent, and the later
    // members are not moved up.
    const Team t = team(s);
    EXPECT_EQ(std::vector<int>(t.character_id().begin(), t.character_id().end()),
              (std::vector<int>{hero, b, -1, a, -1}));
}

// ---- shop, bag and storehouse ----

TEST_F(DevserverGame, BuyingAndSellingItems) {
    // Follows one stack of potions from the first purchase to its sale, with refusals in between
    // that must leave gold and bag alone.
    const test::SessionId s = newPlayer(10001, "Hero");
    const std::int64_t gold0 = gold(s);
    const devserver::ItemInfo& potion = *tables.item(30001);  // gold, sold in the shop
    auto buy = [&](int id, int n) {
        C2GBuyItem m;
        m.set_item_template_id(id);
        m.set_count(n);
        return request(s, kMsgC2GBuyItem, m);
    };
    // The first purchase makes a new stack, which is announced as an item with count 3.
    std::vector<Sent> sent = buy(potion.id, 3);
    EXPECT_EQ(only<G2CBuyItem>(sent, kMsgG2CBuyItem).result(), 0);
    EXPECT_EQ(only<Item>(sent, kMsgG2CItem).count(), 3);
    EXPECT_EQ(resources(sent).first, gold0 - 3 * potion.price);
    // The second purchase joins that stack, so an update comes instead, carrying the total of 3 +
    // 2 = 5 and not the amount bought.
    sent = buy(potion.id, 2);
    EXPECT_EQ(only<G2CUpdateItem>(sent, kMsgG2CUpdateItem).count(), 5);

    struct Case {
        const char* what;
        int id;
        int count;
        int result;
    };
    // Result 1 covers items that cannot be bought and counts out of range, and 3 means too little
    // gold. The count keep + 1 is one past what a purchase may carry.
    const Case refusals[] = {
        {"not sold in the shop", 30013, 1, 1},
        {"unknown item", 99999, 1, 1},
        {"nothing", potion.id, 0, 1},
        {"negative", potion.id, -4, 1},
        {"more than one purchase may carry", potion.id, potion.keep + 1, 1},
        {"too expensive", 30019, 99, 3},
    };
    const std::int64_t goldBefore = gold(s);
    const int stacks = items(s).item_size();
    for (const Case& c : refusals) {
        sent = buy(c.id, c.count);
        EXPECT_EQ(only<G2CBuyItem>(sent, kMsgG2CBuyItem).result(), c.result) << c.what;
        // A refused purchase sends no resource update, so the client's gold display is not
        // disturbed.
        EXPECT_EQ(count(sent, kMsgG2CUpdateRes), 0) << c.what;
    }
    // Both are asked for again, so a silent charge or an extra stack would show.
    EXPECT_EQ(gold(s), goldBefore);
    EXPECT_EQ(items(s).item_size(), stacks);

    auto sell = [&](int id, int n) {
        C2GSellItem m;
        m.set_item_template_id(id);
        m.set_count(n);
        return request(s, kMsgC2GSellItem, m);
    };
    // The stack holds 5, so selling 6 is refused with 2 and takes none of them; the sale of 5 that
    // follows still succeeds.
    EXPECT_EQ(only<G2CSellItem>(sell(potion.id, 6), kMsgG2CSellItem).result(), 2);
    sent = sell(potion.id, 5);
    EXPECT_EQ(only<G2CSellItem>(sent, kMsgG2CSellItem).result(), 0);
    // Selling the last piece removes the stack, which is announced as a deletion and not as an
    // update to zero.
    EXPECT_EQ(count(sent, kMsgG2CDeleteItem), 1);
    // goldBefore was read after both purchases, so only the sale price is added.
    EXPECT_EQ(resources(sent).first, goldBefore + 5 * potion.sellingPrice);
}

// Buys two pieces, tries the ways of wearing one wrongly, then wears, takes off and sells a piece
// put in the store by hand.
TEST_F(DevserverGame, EquipmentBuyWearAndSell) {
    const test::SessionId s = newPlayer(10001, "Hero");
    const G2CGetAllCharacter chars = characters(s);
    const int hero = chars.character(0).character_id();
    auto buy = [&](int id) {
        C2GBuyEquip m;
        m.set_equip_template_id(id);
        return request(s, kMsgC2GBuyEquip, m);
    };
    EXPECT_EQ(only<G2CBuyEquip>(buy(20101), kMsgG2CBuyEquip).result(), 1);  // quality 0: not sold
    std::vector<Sent> sent = buy(20102);                                    // an axe, level 5
    EXPECT_EQ(only<G2CBuyEquip>(sent, kMsgG2CBuyEquip).result(), 0);
    // The server gives each bought piece its own id; later requests use that id and not the
    // template's.
    const std::uint64_t axe = only<Equip>(sent, kMsgG2CEquip).equip_id();
    // A newly obtained kind of equipment is also reported to the collection.
    EXPECT_EQ(count(sent, kMsgG2CCollection), 1);
    sent = buy(20202);  // a helmet, level 5
    const std::uint64_t helm = only<Equip>(sent, kMsgG2CEquip).equip_id();

    auto wear = [&](int ch, EEquipType slot, std::uint64_t piece) {
        C2GUpdateCharacterEquip m;
        m.set_character_id(ch);
        m.set_type(slot);
        // Piece 0 leaves equip_id out of the message, which asks the game to clear the slot.
        if (piece) m.set_equip_id(piece);
        return request(s, kMsgC2GUpdateCharacterEquip, m);
    };
    // Level 1 is too low for a level-5 piece; the helmet does not go on the weapon slot.
    EXPECT_EQ(only<G2CUpdateCharacterEquip>(wear(hero, kEquipTypeWeapon, axe), kMsgG2CUpdateCharacterEquip)
                  .result(),
              7);
    // The helmet is a level-5 piece too, yet the answer is 2 and not 7, so the slot is checked
    // before the level.
    EXPECT_EQ(only<G2CUpdateCharacterEquip>(wear(hero, kEquipTypeWeapon, helm), kMsgG2CUpdateCharacterEquip)
                  .result(),
              2);
    // A character the role does not have gives 3, and the next case, a piece it does not have,
    // gives 1.
    EXPECT_EQ(only<G2CUpdateCharacterEquip>(wear(999999, kEquipTypeWeapon, axe), kMsgG2CUpdateCharacterEquip)
                  .result(),
              3);
    EXPECT_EQ(only<G2CUpdateCharacterEquip>(wear(hero, kEquipTypeWeapon, 424242), kMsgG2CUpdateCharacterEquip)
                  .result(),
              1);

    // A level-1 piece bought for the test's sake: put a 20101 sword straight into the store.
    devserver::EquipRow sword;
    // The piece is tied to the role by roleId, and insertEquip returns the id that later requests
    // need.
    sword.roleId = chars.role_id();
    sword.templateId = 20101;
    sword.id = store->insertEquip(sword);
    // Three frames are read from this one answer: the result, the character's new properties and
    // the piece's new wearer.
    sent = wear(hero, kEquipTypeWeapon, sword.id);
    const G2CUpdateCharacterEquip ok = only<G2CUpdateCharacterEquip>(sent, kMsgG2CUpdateCharacterEquip);
    EXPECT_EQ(ok.result(), 0);
    EXPECT_EQ(ok.equip_id(), sword.id);
    const G2CUpdateCharacterProperty prop =
        only<G2CUpdateCharacterProperty>(sent, kMsgG2CUpdateCharacterProperty);
    EXPECT_EQ(prop.weapon(), sword.id);
    // The weapon slot was empty, so the change in attack equals the full attack of the piece.
    EXPECT_EQ(prop.atk_change(), tables.equip(20101)->atk);
    EXPECT_EQ(only<G2CUpdateEquip>(sent, kMsgG2CUpdateEquip).character_id(), hero);

    // Worn equipment is not sold; taken off, it is.
    C2GSellEquip sellMsg;
    sellMsg.set_equip_id(sword.id);
    EXPECT_EQ(only<G2CSellEquip>(request(s, kMsgC2GSellEquip, sellMsg), kMsgG2CSellEquip).result(), 2);
    // Clearing the slot also reports weapon 0 to the client, and then the same sale request goes
    // through.
    sent = wear(hero, kEquipTypeWeapon, 0);
    EXPECT_EQ(only<G2CUpdateCharacterEquip>(sent, kMsgG2CUpdateCharacterEquip).result(), 0);
    EXPECT_EQ(only<G2CUpdateCharacterProperty>(sent, kMsgG2CUpdateCharacterProperty).weapon(), 0u);
    sent = request(s, kMsgC2GSellEquip, sellMsg);
    EXPECT_EQ(only<G2CSellEquip>(sent, kMsgG2CSellEquip).result(), 0);
    EXPECT_EQ(only<G2CDeleteEquip>(sent, kMsgG2CDeleteEquip).equip_id(), sword.id);
    // The axe and the helmet remain; only the sword was sold.
    EXPECT_EQ(equips(s).equip_size(), 2);
}

// Bag and character deck grow by paying gold. A request names the new total size and not the
// number of slots to add.
TEST_F(DevserverGame, BoxesGrowForGold) {
    const test::SessionId s = newPlayer(10001, "Hero");
    const std::int64_t gold0 = gold(s);
    C2GAddItemBoxSize m;
    m.set_size(53);
    std::vector<Sent> sent = request(s, kMsgC2GAddItemBoxSize, m);
    const G2CAddItemBoxSize r = only<G2CAddItemBoxSize>(sent, kMsgG2CAddItemBoxSize);
    EXPECT_EQ(r.result(), 0);
    EXPECT_EQ(r.size(), 53);
    // Growing the bag to 53 costs 12 gold altogether.
    EXPECT_EQ(resources(sent).first, gold0 - 12);
    EXPECT_EQ(items(s).box_size(), 53);
    // The current size, a smaller one and one past 100 are all refused, and the answer then
    // reports the size still in force.
    for (int size : {53, 40, 101}) {
        m.set_size(size);
        const G2CAddItemBoxSize no =
            only<G2CAddItemBoxSize>(request(s, kMsgC2GAddItemBoxSize, m), kMsgG2CAddItemBoxSize);
        EXPECT_EQ(no.result(), 1) << size;
        EXPECT_EQ(no.size(), 53) << size;
    }
    // Without the gold for 100 slots the box stays as it is.
    devserver::RoleRow role = *store->roleByMember(10001);
    // One gold short of the price from 50 to 100, so a comparison that is off by one would let the
    // purchase through.
    role.gold = devserver::rules::boxOpenCost(50, 100) - 1;
    // Written straight to the store; the running game takes the new balance into account at its
    // next request.
    store->saveRole(role);
    C2GAddCharacterDeckSize deck;
    deck.set_size(100);
    const G2CAddCharacterDeckSize poor = only<G2CAddCharacterDeckSize>(
        request(s, kMsgC2GAddCharacterDeckSize, deck), kMsgG2CAddCharacterDeckSize);
    EXPECT_EQ(poor.result(), 3);
    EXPECT_EQ(poor.size(), 50);
    // The refusal charged nothing: the stored gold is still the amount set above.
    EXPECT_EQ(store->roleByMember(10001)->gold, role.gold);
    EXPECT_EQ(characters(s).deck_size(), 50);
}

// ---- characters ----

TEST_F(DevserverGame, ScanGrantsACharacterOncePerCode) {
    // Covers the new character, a repeated code, a bad code, a missing scan item, the daily limit
    // and the next day.
    const test::SessionId s = newPlayer(10001, "Hero");
    auto scan = [&](const std::string& code) {
        C2GScanCharacter m;
        m.set_code(code);
        return request(s, kMsgC2GScanCharacter, m);
    };
    std::vector<Sent> sent = scan("HELLO-WORLD-1");
    ASSERT_GE(sent.size(), 2u);
    // The character reaches the player data before the answer naming it.
    const auto at = [&](std::int32_t code) {
        return std::find_if(sent.begin(), sent.end(), [&](const Sent& x) { return x.code == code; }) -
               sent.begin();
    };
    EXPECT_LT(at(kMsgG2CCharacter), at(kMsgG2CScanCharacter));
    const G2CScanCharacter r = only<G2CScanCharacter>(sent, kMsgG2CScanCharacter);
    EXPECT_EQ(r.result(), 0);
    const G2CCharacter got = only<G2CCharacter>(sent, kMsgG2CCharacter);
    EXPECT_EQ(r.character_id(), got.character_id());
    // The character follows from the code, so the test works out the expected template with the
    // same rule function.
    EXPECT_EQ(got.template_id(), devserver::rules::scanTemplate(tables, "HELLO-WORLD-1", 0));
    EXPECT_EQ(r.remain_scan_count(), devserver::rules::kDailyScans - 1);

    struct Case {
        const char* code;
        int result;
    };
    // A code already used gives 1 and the code abc gives 2. The remaining count stays at
    // kDailyScans - 1, so a refused scan is not charged.
    const Case cases[] = {{"HELLO-WORLD-1", 1}, {"abc", 2}};
    for (const Case& c : cases) {
        const G2CScanCharacter no = only<G2CScanCharacter>(scan(c.code), kMsgG2CScanCharacter);
        EXPECT_EQ(no.result(), c.result) << c.code;
        EXPECT_EQ(no.remain_scan_count(), devserver::rules::kDailyScans - 1) << c.code;
    }
    // A scan item the role does not own.
    C2GScanCharacter withItem;
    withItem.set_code("WITH-ITEM");
    // The role has none of this item, so the scan is refused with 8. It uses up no scan either, as
    // the four that follow still succeed.
    withItem.set_item_template_id(30009);
    EXPECT_EQ(
        only<G2CScanCharacter>(request(s, kMsgC2GScanCharacter, withItem), kMsgG2CScanCharacter).result(), 8);

    // With the first scan these make five, which uses up the day's allowance, so the next code is
    // refused with 6.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(only<G2CScanCharacter>(scan("more-" + std::to_string(i)), kMsgG2CScanCharacter).result(),
                  0);
    EXPECT_EQ(only<G2CScanCharacter>(scan("one-too-many"), kMsgG2CScanCharacter).result(), 6);
    clock.t += 86400;  // a new day, new scans
    EXPECT_EQ(only<G2CScanCharacter>(scan("next-day"), kMsgG2CScanCharacter).result(), 0);
    // Five characters to start with, plus 1 + 4 + 1 accepted scans.
    EXPECT_EQ(characters(s).character_size(), 5 + 6);
}

TEST_F(DevserverGame, CompositionChargesWhatTheClientShows) {
    // Melts two scanned characters into the hero and checks the gold and the experience against
    // the rule functions.
    const test::SessionId s = newPlayer(10001, "Hero");
    for (const char* code : {"mat-1", "mat-2"}) {
        C2GScanCharacter m;
        m.set_code(code);
        request(s, kMsgC2GScanCharacter, m);
    }
    const G2CGetAllCharacter all = characters(s);
    const int hero = all.character(0).character_id();
    const int teamMate = all.character(1).character_id();
    // The two scanned characters follow the five starting ones, so they are at index 5 and 6.
    const G2CCharacter& m1 = all.character(5);
    const G2CCharacter& m2 = all.character(6);
    const std::int64_t gold0 = gold(s);

    auto combine = [&](int main, std::vector<int> subs) {
        C2GCombineCharacter m;
        m.set_character_id_main(main);
        for (int id : subs) m.add_character_id_sub(id);
        return request(s, kMsgC2GCombineCharacter, m);
    };
    struct Case {
        const char* what;
        int main;
        std::vector<int> subs;
        int result;
    };
    // Result 3 means no materials, 5 an unknown main character and 2 a material that may not be
    // used: a team member, the hero, the main character itself or one named twice.
    const Case refusals[] = {
        {"no materials", hero, {}, 3},
        {"a team member", hero, {teamMate}, 2},
        {"the hero", m1.character_id(), {hero}, 2},
        {"itself", m1.character_id(), {m1.character_id()}, 2},
        {"twice", hero, {m1.character_id(), m1.character_id()}, 2},
        {"not owned main", 999999, {m1.character_id()}, 5},
    };
    for (const Case& c : refusals)
        EXPECT_EQ(only<G2CCombineCharacter>(combine(c.main, c.subs), kMsgG2CCombineCharacter).result(),
                  c.result)
            << c.what;
    // 5 + 2 characters are still there, so no refusal used up a material.
    EXPECT_EQ(characters(s).character_size(), 7);

    // Worked out before the request, because both materials are gone afterwards.
    const devserver::rules::ComposeCost cost =
        devserver::rules::composeCost(tables, {{m1.template_id(), 1}, {m2.template_id(), 1}});
    std::vector<Sent> sent = combine(hero, {m1.character_id(), m2.character_id()});
    const G2CCombineCharacter ok = only<G2CCombineCharacter>(sent, kMsgG2CCombineCharacter);
    EXPECT_EQ(ok.result(), 0);
    EXPECT_EQ(count(sent, kMsgG2CRemoveCharacter), 2);
    EXPECT_EQ(resources(sent).first, gold0 - cost.gold);
    // addExp changes both values in place, starting from level 1 with no experience, as the hero
    // has it here.
    int level = 1;
    std::int64_t exp = 0;
    devserver::rules::addExp(tables, &level, &exp, cost.exp);
    EXPECT_EQ(ok.character().level(), level);
    EXPECT_EQ(ok.character().exp(), exp);
    // 7 characters less the 2 materials.
    EXPECT_EQ(characters(s).character_size(), 5);
}

TEST_F(DevserverGame, EvolutionUsesTheRecipe) {
    // Tries the evolution without the materials, buys what the recipe lists, and tries again.
    const test::SessionId s = newPlayer(10001, "Hero");
    const G2CGetAllCharacter all = characters(s);
    const G2CCharacter& mate = all.character(2);  // a companion that can rise
    // The test needs a companion with a star left to gain; with another one the refusal below
    // would have a different cause.
    ASSERT_GT(tables.role(mate.template_id())->rareMax, 1);
    const devserver::EvoInfo& recipe = *tables.evo(1);
    C2GEvolveCharacter m;
    m.set_character_id(mate.character_id());
    // Refused with 4, because the bag does not hold the recipe's items yet.
    EXPECT_EQ(
        only<G2CEvolveCharacter>(request(s, kMsgC2GEvolveCharacter, m), kMsgG2CEvolveCharacter).result(), 4);

    for (const devserver::EvoNeed& need : recipe.needs) {
        // Entries of the recipe with no item or no count are unused slots, and there is nothing to
        // buy for them.
        if (need.itemId <= 0 || need.count <= 0) continue;
        C2GBuyItem buy;
        buy.set_item_template_id(need.itemId);
        buy.set_count(need.count);
        ASSERT_EQ(only<G2CBuyItem>(request(s, kMsgC2GBuyItem, buy), kMsgG2CBuyItem).result(), 0);
    }
    // Read after the purchases, so that the difference below is the price of the evolution alone.
    const std::int64_t gold0 = gold(s);
    m.set_item_template_id(recipe.needs[0].itemId);  // the storehouse names the evolution item it used
    std::vector<Sent> sent = request(s, kMsgC2GEvolveCharacter, m);
    const G2CEvolveCharacter ok = only<G2CEvolveCharacter>(sent, kMsgG2CEvolveCharacter);
    EXPECT_EQ(ok.result(), 0);
    EXPECT_EQ(ok.character().star(), 2);
    EXPECT_EQ(resources(sent).first, gold0 - recipe.cost);
    // The two-star form enters the collection as an entry of its own.
    EXPECT_EQ(only<Collection>(sent, kMsgG2CCollection).type(), kCollectionTypeCharacterStar2);
    // The role had an empty bag before the purchases, so every bought item was used up.
    EXPECT_EQ(items(s).item_size(), 0);

    // The one-star companion is already at its highest star.
    for (const G2CCharacter& c : all.character())
        if (c.template_id() > 5 && tables.role(c.template_id())->rareMax == 1) {
            // The request is reused for another character and without the item; result 2 says that
            // no star is left to gain.
            m.set_character_id(c.character_id());
            m.clear_item_template_id();
            EXPECT_EQ(only<G2CEvolveCharacter>(request(s, kMsgC2GEvolveCharacter, m), kMsgG2CEvolveCharacter)
                          .result(),
                      2);
        }
}

TEST_F(DevserverGame, DismissalRefusesTheTeam) {
    const test::SessionId s = newPlayer(10001, "Hero");
    C2GScanCharacter scan;
    scan.set_code("free-agent");
    // The scanned character is not in the team, so it is one that may be dismissed.
    const int spare =
        only<G2CScanCharacter>(request(s, kMsgC2GScanCharacter, scan), kMsgG2CScanCharacter).character_id();
    const G2CGetAllCharacter all = characters(s);
    auto dismiss = [&](std::vector<int> ids) {
        C2GDismissCharacter m;
        for (int id : ids) m.add_character_id(id);
        return request(s, kMsgC2GDismissCharacter, m);
    };
    // A team member gives 2, while the hero gives 1.
    EXPECT_EQ(only<G2CDismissCharacter>(dismiss({all.character(1).character_id()}), kMsgG2CDismissCharacter)
                  .result(),
              2);
    EXPECT_EQ(only<G2CDismissCharacter>(dismiss({all.character(0).character_id()}), kMsgG2CDismissCharacter)
                  .result(),
              1);
    // One bad id refuses the whole list: the spare character is still there and is dismissed by
    // the next request.
    EXPECT_EQ(only<G2CDismissCharacter>(dismiss({spare, 999999}), kMsgG2CDismissCharacter).result(), 1);
    const std::vector<Sent> sent = dismiss({spare});
    const G2CDismissCharacter ok = only<G2CDismissCharacter>(sent, kMsgG2CDismissCharacter);
    EXPECT_EQ(ok.result(), 0);
    // The answer lists the dismissed ids, and each removed character is also announced in a frame
    // of its own.
    EXPECT_EQ(ok.character_id_size(), 1);
    EXPECT_EQ(only<G2CRemoveCharacter>(sent, kMsgG2CRemoveCharacter).character_id(), spare);
    EXPECT_EQ(characters(s).character_size(), 5);
}

// ---- action points ----

TEST_F(DevserverGame, ActionPointsRegenerateAndCanBeBought) {
    // Action points go down by a quest, up with time and back to full by a purchase, in that
    // order, since a purchase with full points is refused.
    const test::SessionId s = newPlayer(10001, "Hero");
    EXPECT_EQ(only<G2CBuyAP>(request(s, kMsgC2GBuyAP), kMsgG2CBuyAP).result(), 2);  // full
    // A quest spends its action points.
    const devserver::TaskInfo& task = *tables.task(tables.firstTask());
    C2GQuest q;
    q.set_quest_id(task.id);
    q.set_state(kQuestStateBattle1Start);
    const std::vector<Sent> fight = request(s, kMsgC2GQuest, q);
    ASSERT_EQ(only<G2CQuest>(fight, kMsgG2CQuest).result(), 0);
    const int spent = only<G2CUpdateAP>(fight, kMsgG2CUpdateAP).ap();
    // The role starts at kApMax, so the difference is exactly the price in the task table.
    EXPECT_EQ(spent, devserver::rules::kApMax - task.needAction);

    // Time passes: the server tells the player in the world of each point regained.
    clock.t += options.apRegenSeconds * 2 + 10;
    const std::size_t before = net.sent.size();
    game->tick();
    // Both points are told in a single frame. It comes from tick and not from a request, so it is
    // read from the transport's list.
    ASSERT_EQ(net.sent.size(), before + 1);
    G2CUpdateAP regained;
    ASSERT_TRUE(regained.ParseFromString(net.sent.back().body));
    EXPECT_EQ(regained.ap(), spent + 2);

    std::vector<Sent> sent = request(s, kMsgC2GBuyAP);
    const G2CBuyAP bought = only<G2CBuyAP>(sent, kMsgG2CBuyAP);
    EXPECT_EQ(bought.result(), 0);
    // A purchase counts against the day's limit, and the answer says how many are left.
    EXPECT_EQ(bought.remain_buy_count(), devserver::rules::kApBuysPerDay - 1);
    // One purchase fills the points up to the maximum, whatever was missing.
    EXPECT_EQ(only<G2CUpdateAP>(sent, kMsgG2CUpdateAP).ap(), devserver::rules::kApMax);
    EXPECT_EQ(resources(sent).second, devserver::rules::kStartGems - devserver::rules::kApBuyCostGems);
}

// ---- quests ----

// Plays one whole quest run the way the client does, picking up every drop. Returns the summary.
G2CQuestSummaryStart playQuest(GameFixture& f, test::SessionId s, int questId,
                               std::vector<G2CQuest>* battles) {
    // One message is reused for all requests of the run; only its state and its picked drops
    // change.
    C2GQuest q;
    q.set_quest_id(questId);
    q.set_state(kQuestStateBattle1Start);
    std::vector<G2CBattleAction::Drop> lastDrops;
    // The limit ends the loop when the game keeps answering without reaching the summary.
    for (int guard = 0; guard < 10; ++guard) {
        q.clear_drop();
        // The drops of the battle just shown are reported with the next request, identified by the
        // random_id the server gave them.
        for (const auto& d : lastDrops) {
            C2GQuest::PickDrop* p = q.add_drop();
            p->set_random_id(d.random_id());
            p->set_type(d.type());
        }
        G2CQuest answer;
        // The answer also brings other frames, such as action points, so the quest answer is
        // picked out by its code.
        for (const Sent& x : f.request(s, kMsgC2GQuest, q))
            if (x.code == kMsgG2CQuest) answer.ParseFromString(x.body);
        EXPECT_EQ(answer.result(), 0) << "state " << q.state();
        if (answer.result() != 0) break;
        if (answer.has_battle()) {
            // A new battle replaces the list. The answer to a battle's end report has no battle
            // and clears the list, so its drops are not reported a second time.
            lastDrops.clear();
            for (const auto& turn : answer.battle().turn())
                for (const auto& action : turn.action())
                    for (const auto& d : action.drop()) lastDrops.push_back(d);
            if (battles) battles->push_back(answer);
        } else {
            lastDrops.clear();
        }
        // The last battle leads straight to the summary and has no end report, so lastDrops is
        // kept for the request below.
        if (answer.next_state() == kQuestStateSummaryStart) break;
        // The server names the next state, and the run simply follows it.
        q.set_state(answer.next_state());
    }
    C2GQuestSummaryStart start;
    start.set_quest_id(questId);
    // Hands in what the last battle dropped, the only battle whose drops are still unreported
    // here.
    for (const auto& d : lastDrops) {
        C2GQuestSummaryStart::PickDrop* p = start.add_drop();
        p->set_random_id(d.random_id());
        p->set_type(d.type());
    }
    G2CQuestSummaryStart summary;
    for (const Sent& x : f.request(s, kMsgC2GQuestSummaryStart, start))
        if (x.code == kMsgG2CQuestSummaryStart) summary.ParseFromString(x.body);
    return summary;
}

TEST_F(DevserverGame, AWholeQuestRunThroughEveryState) {
    // Plays the first quest to its end, then compares the summary with the battles and claims the
    // extra items.
    const test::SessionId s = newPlayer(10001, "Hero");
    const int questId = tables.firstTask();
    std::vector<G2CQuest> battles;
    const G2CQuestSummaryStart summary = playQuest(*this, s, questId, &battles);
    ASSERT_EQ(battles.size(), 3u) << "a level-1 team wins the first quest";
    for (std::size_t i = 0; i < battles.size(); ++i) {
        EXPECT_EQ(battles[i].battle().battle_id(), static_cast<int>(i));
        EXPECT_EQ(battles[i].battle().result(), kBattleResultWin);
        int mine = 0, theirs = 0;
        // Generated protobuf code adds an underscore to a field whose name is a C++ keyword, hence
        // char_().
        for (const auto& c : battles[i].char_()) (c.myself() ? mine : theirs) += 1;
        EXPECT_EQ(mine, 5);
        // The enemy side grows from battle to battle: 3, 4 and 5.
        EXPECT_EQ(theirs, 3 + static_cast<int>(i));
    }
    // An earlier battle is followed by its end report, while the third goes on to the summary at
    // once.
    EXPECT_EQ(battles[0].next_state(), kQuestStateBattle1End);
    EXPECT_EQ(battles[2].next_state(), kQuestStateSummaryStart);
    ASSERT_EQ(summary.result(), 0);
    EXPECT_EQ(summary.char__size(), 5);
    EXPECT_GT(summary.exp(), 0);
    EXPECT_GE(summary.item_extra_size(), 1);

    // Every drop the battles released was reported as picked: gold and items add up.
    std::int64_t droppedGold = 0;
    int droppedItems = 0;
    for (const G2CQuest& b : battles)
        for (const auto& turn : b.battle().turn())
            for (const auto& action : turn.action())
                for (const auto& d : action.drop()) {
                    // The battles carry the drops inside the actions of their turns. Gold is added
                    // up by amount, while an item drop counts as one piece.
                    if (d.type() == kDropTypeGold) droppedGold += d.count();
                    if (d.type() >= kDropTypeItem1) ++droppedItems;
                }
    EXPECT_EQ(summary.gold(), droppedGold);
    EXPECT_EQ(summary.item_size(), droppedItems);

    // Out of order while the summary waits for its end.
    C2GQuest early;
    early.set_quest_id(questId);
    early.set_state(kQuestStateBattle1Start);
    // The run is not finished until its summary is ended, so a new battle is refused with 4.
    EXPECT_EQ(only<G2CQuest>(request(s, kMsgC2GQuest, early), kMsgG2CQuest).result(), 4);

    C2GQuestSummaryEnd end;
    end.set_quest_id(questId);
    // An index that the summary did not offer. The refusal keeps the summary open, since the
    // correct end below is still accepted.
    end.add_item_extra_index(99);
    EXPECT_EQ(
        only<G2CQuestSummaryEnd>(request(s, kMsgC2GQuestSummaryEnd, end), kMsgG2CQuestSummaryEnd).result(),
        4);
    end.clear_item_extra_index();
    // Claims every extra item offered, by the index given in the summary.
    for (const auto& e : summary.item_extra()) end.add_item_extra_index(e.index());
    const int stacksBefore = items(s).item_size();
    EXPECT_EQ(
        only<G2CQuestSummaryEnd>(request(s, kMsgC2GQuestSummaryEnd, end), kMsgG2CQuestSummaryEnd).result(),
        0);
    // Not strictly more: an item can join a stack that is already in the bag.
    EXPECT_GE(items(s).item_size(), stacksBefore);

    const G2CGetQuest after = quest(s);
    EXPECT_EQ(after.current_quest_id(), 0);
    EXPECT_EQ(after.next_quest_state(), kQuestStateBattle1Start);
    const devserver::TaskInfo& task = *tables.task(questId);
    // The task's turn is the number of runs it takes. With 1 the next quest opens and the count
    // starts at 0; with more the same quest stays open and counts 1 run.
    if (task.turn == 1) {
        EXPECT_EQ(after.quest_id(), tables.nextTask(questId));
        EXPECT_EQ(after.quest_count(), 0);
    } else {
        EXPECT_EQ(after.quest_id(), questId);
        EXPECT_EQ(after.quest_count(), 1);
    }
    EXPECT_FALSE(after.battle_lose());
}

TEST_F(DevserverGame, QuestStatesOutOfOrderAndClosedQuests) {
    // Sends states and quests that do not fit a role without a running quest, and checks that none
    // of them starts one.
    const test::SessionId s = newPlayer(10001, "Hero");
    const int first = tables.firstTask();
    struct Case {
        const char* what;
        int quest;
        EQuestState state;
        int result;
    };
    // Result 2 is a quest that is unknown or not open, and 4 a state that does not follow from the
    // current one.
    const Case cases[] = {
        {"unknown quest", 1, kQuestStateBattle1Start, 2},
        {"not open yet", tables.nextTask(first), kQuestStateBattle1Start, 2},
        {"second battle first", first, kQuestStateBattle2Start, 4},
        {"end report without a battle", first, kQuestStateBattle1End, 4},
        {"summary state", first, kQuestStateSummaryStart, 4},
    };
    for (const Case& c : cases) {
        C2GQuest q;
        q.set_quest_id(c.quest);
        q.set_state(c.state);
        const G2CQuest r = only<G2CQuest>(request(s, kMsgC2GQuest, q), kMsgG2CQuest);
        EXPECT_EQ(r.result(), c.result) << c.what;
        // A refusal must not bring a battle along, or the client would have something to play.
        EXPECT_FALSE(r.has_battle()) << c.what;
    }
    C2GQuestSummaryStart summary;
    summary.set_quest_id(first);
    EXPECT_EQ(
        only<G2CQuestSummaryStart>(request(s, kMsgC2GQuestSummaryStart, summary), kMsgG2CQuestSummaryStart)
            .result(),
        4);
    // A team order that is not the team's members.
    C2GQuest q;
    q.set_quest_id(first);
    q.set_state(kQuestStateBattle1Start);
    // The first id is the role's real hero and the other four are unknown, so only the membership
    // check can refuse with 3.
    for (int i = 0; i < 5; ++i) q.add_char_id(i == 0 ? characters(s).character(0).character_id() : 424242);
    EXPECT_EQ(only<G2CQuest>(request(s, kMsgC2GQuest, q), kMsgG2CQuest).result(), 3);
    // After all the refusals, no quest has been started.
    EXPECT_EQ(quest(s).current_quest_id(), 0);
}

TEST_F(DevserverGame, AResumedBattleIsTheSameBattle) {
    // The battle is fixed when it is first asked for, so asking again gives the same bytes, even
    // from a game started anew on the same database.
    const test::SessionId s = newPlayer(10001, "Hero");
    C2GQuest q;
    q.set_quest_id(tables.firstTask());
    q.set_state(kQuestStateBattle1Start);
    // Kept as bytes, so the comparison covers every turn and every drop and not just the result.
    const std::string first = only<G2CQuest>(request(s, kMsgC2GQuest, q), kMsgG2CQuest).SerializeAsString();
    const G2CGetQuest state = quest(s);
    EXPECT_EQ(state.current_quest_id(), tables.firstTask());
    EXPECT_EQ(state.current_quest_state(), kQuestStateBattle1Start);
    // The battle has been handed out and its end report is what the game expects next.
    EXPECT_EQ(state.next_quest_state(), kQuestStateBattle1End);

    // The server restarts; the client comes back and asks for the battle it was showing.
    restart();
    // The new game knows no session, so the player has to connect and enter again.
    const test::SessionId again = enter(10001);
    const std::vector<Sent> sent = request(again, kMsgC2GQuest, q);
    EXPECT_EQ(only<G2CQuest>(sent, kMsgG2CQuest).SerializeAsString(), first);
    EXPECT_EQ(count(sent, kMsgG2CUpdateAP), 0) << "resuming costs no action points again";
}

TEST_F(DevserverGame, BattlesAreDeterministicForASeed) {
    // Starts a game with the given seed on a new database and returns the first battle it makes.
    auto firstBattle = [&](std::uint64_t seed) {
        options.seed = seed;
        // nextSession grows with each player, so both runs with seed 5 get a database of their
        // own, seed-5-1 and seed-5-2. On a shared file the second run would find the role already
        // there.
        dbPath = dir.path() + "/seed-" + std::to_string(seed) + "-" + std::to_string(nextSession) + ".sqlite";
        restart();
        const test::SessionId s = newPlayer(10001, "Hero");
        C2GQuest q;
        q.set_quest_id(tables.firstTask());
        q.set_state(kQuestStateBattle1Start);
        return only<G2CQuest>(request(s, kMsgC2GQuest, q), kMsgG2CQuest).battle().SerializeAsString();
    };
    const std::string a = firstBattle(5);
    // Equal seeds give equal battles, while the seed 6 below shows that the seed is really used.
    EXPECT_EQ(firstBattle(5), a);
    EXPECT_NE(firstBattle(6), a);
}

TEST_F(DevserverGame, NotEnoughActionPoints) {
    const test::SessionId s = newPlayer(10001, "Hero");
    devserver::RoleRow role = *store->roleByMember(10001);
    // One point is less than the first quest costs. The role is changed in the store, and the
    // running game sees it at the next request.
    role.ap = 1;
    role.apBuff = 0;
    store->saveRole(role);
    C2GQuest q;
    q.set_quest_id(tables.firstTask());
    q.set_state(kQuestStateBattle1Start);
    EXPECT_EQ(only<G2CQuest>(request(s, kMsgC2GQuest, q), kMsgG2CQuest).result(), 1);
    // The refused start leaves no quest behind that would have to be resumed.
    EXPECT_EQ(quest(s).current_quest_id(), 0);
}

// ---- challenges, ranking, social ----

TEST_F(DevserverGame, ChallengeAnotherPlayer) {
    // A challenge is fought against the other role's stored team and is answered in a single
    // request, with the battle and its summary together.
    const test::SessionId a = newPlayer(10001, "Attacker");
    const test::SessionId b = newPlayer(10002, "Defender");
    const std::uint64_t bId = characters(b).role_id();
    C2GPVP pvp;
    pvp.set_role_id(characters(a).role_id());
    EXPECT_EQ(only<G2CPVP>(request(a, kMsgC2GPVP, pvp), kMsgG2CPVP).result(), 1);  // oneself
    // A role that does not exist gives the same result as challenging oneself.
    pvp.set_role_id(987654);
    EXPECT_EQ(only<G2CPVP>(request(a, kMsgC2GPVP, pvp), kMsgG2CPVP).result(), 1);
    pvp.set_role_id(bId);
    const std::vector<Sent> sent = request(a, kMsgC2GPVP, pvp);
    const G2CPVP r = only<G2CPVP>(sent, kMsgG2CPVP);
    ASSERT_EQ(r.result(), 0);
    int mine = 0, theirs = 0;
    for (const auto& c : r.char_()) {
        (c.myself() ? mine : theirs) += 1;
        // Both sides are players' characters here, whereas a quest puts monsters on the other
        // side.
        EXPECT_TRUE(c.char_or_monster());
    }
    EXPECT_EQ(mine, 5);
    EXPECT_EQ(theirs, 5);
    EXPECT_GT(r.battle().turn_size(), 0);
    EXPECT_EQ(r.char_summary_size(), 5);
    EXPECT_GT(r.gold(), 0);

    C2GGetRankingList top;
    top.set_top(true);
    const G2CGetRankingList ranking =
        only<G2CGetRankingList>(request(b, kMsgC2GGetRankingList, top), kMsgG2CGetRankingList);
    // Both players appear after one challenge, the one who was challenged included.
    ASSERT_EQ(ranking.data_size(), 2);
    EXPECT_EQ(ranking.data(0).rank(), 1);
    // One fight counts as one, whoever is first.
    EXPECT_EQ(ranking.data(0).total_count(), 1);
    EXPECT_EQ(ranking.data(0).char_template_id_size(), 5);
    // Either side may win, so the expected leader is taken from the battle's result.
    const bool attackerWon = r.battle().result() == kBattleResultWin;
    EXPECT_EQ(ranking.data(0).name(), attackerWon ? "Attacker" : "Defender");
    EXPECT_GT(ranking.data(0).point(), ranking.data(1).point());
}

TEST_F(DevserverGame, AChallengesSummaryEndIsAnsweredOnceWithoutTouchingTheQuest) {
    // A challenge ends with the same message as a quest, with quest_id 0, and the two must not
    // disturb each other.
    const test::SessionId a = newPlayer(10001, "Attacker");
    const test::SessionId b = newPlayer(10002, "Defender");
    C2GQuestSummaryEnd end;
    end.set_quest_id(0);
    // No challenge fought: there is no summary to end.
    EXPECT_NE(
        only<G2CQuestSummaryEnd>(request(a, kMsgC2GQuestSummaryEnd, end), kMsgG2CQuestSummaryEnd).result(),
        0);
    C2GPVP pvp;
    pvp.set_role_id(characters(b).role_id());
    ASSERT_EQ(only<G2CPVP>(request(a, kMsgC2GPVP, pvp), kMsgG2CPVP).result(), 0);
    // Taken after the challenge but before its end, so a change below could only come from the
    // summary end.
    const G2CGetQuest before = quest(a);
    EXPECT_EQ(
        only<G2CQuestSummaryEnd>(request(a, kMsgC2GQuestSummaryEnd, end), kMsgG2CQuestSummaryEnd).result(),
        0);
    EXPECT_NE(
        only<G2CQuestSummaryEnd>(request(a, kMsgC2GQuestSummaryEnd, end), kMsgG2CQuestSummaryEnd).result(), 0)
        << "the challenge's summary ends once";
    const G2CGetQuest after = quest(a);
    EXPECT_EQ(after.quest_id(), before.quest_id());
    EXPECT_EQ(after.current_quest_id(), before.current_quest_id());
}

TEST_F(DevserverGame, MailBetweenPlayersAndSystemAttachments) {
    // Follows the game's own welcome mail and a player's mail through reading, emptying, deleting
    // and expiry, and lets the wrong player try each of these.
    const test::SessionId a = newPlayer(10001, "Alice");
    const test::SessionId b = newPlayer(10002, "Bobby");
    const std::uint64_t bId = characters(b).role_id();

    // The welcome mail carries three things.
    G2CGetAllMail box = only<G2CGetAllMail>(request(b, kMsgC2GGetAllMail), kMsgG2CGetAllMail);
    ASSERT_EQ(box.mail_size(), 1);
    const Mail welcome = box.mail(0);
    EXPECT_NE(welcome.mail_type(), kMailTypeNormal);
    // The third attachment slot is in use, so all three can be checked when they are taken.
    EXPECT_GT(welcome.template_id3(), 0);

    C2GSendMail send;
    send.set_receiver_role_id(bId);
    send.set_content("hello Bobby");
    // The push goes to Bobby's session, so it is not in what Alice's request returns.
    const std::size_t before = net.sent.size();
    EXPECT_EQ(only<G2CSendMail>(request(a, kMsgC2GSendMail, send), kMsgG2CSendMail).result(), 0);
    Mail pushed;
    bool reached = false;
    for (std::size_t i = before; i < net.sent.size(); ++i)
        if (net.sent[i].session == b && net.sent[i].code == kMsgG2CMail)
            reached = pushed.ParseFromString(net.sent[i].body);
    ASSERT_TRUE(reached) << "an online receiver gets the mail at once";
    EXPECT_EQ(pushed.sender_name(), "Alice");
    EXPECT_EQ(pushed.content(), "hello Bobby");
    EXPECT_FALSE(pushed.is_read());

    struct Case {
        std::uint64_t to;
        std::string text;
        int result;
    };
    const Case refusals[] = {
        {424242, "x", 1}, {bId, "", 2}, {bId, std::string(600, 'x'), 2}, {bId, "bad\x02", 2}};
    // Result 1 is an unknown receiver. Result 2 is a bad text: empty, too long at 600 bytes or
    // with a control character.
    for (const Case& c : refusals) {
        send.set_receiver_role_id(c.to);
        send.set_content(c.text);
        EXPECT_EQ(only<G2CSendMail>(request(a, kMsgC2GSendMail, send), kMsgG2CSendMail).result(), c.result);
    }

    C2GReadMail read;
    read.set_mail_id(pushed.mail_id());
    EXPECT_TRUE(only<G2CUpdateMail>(request(b, kMsgC2GReadMail, read), kMsgG2CUpdateMail).is_read());
    // Somebody else's mail is neither read nor deleted nor emptied.
    EXPECT_TRUE(request(a, kMsgC2GReadMail, read).empty());
    C2GDeleteMail del;
    del.set_mail_id(pushed.mail_id());
    EXPECT_TRUE(request(a, kMsgC2GDeleteMail, del).empty());
    C2GGetMailAttachment take;
    take.set_mail_id(welcome.mail_id());
    EXPECT_EQ(only<G2CGetMailAttachment>(request(a, kMsgC2GGetMailAttachment, take), kMsgG2CGetMailAttachment)
                  .result(),
              1);

    std::vector<Sent> sent = request(b, kMsgC2GGetMailAttachment, take);
    EXPECT_EQ(only<G2CGetMailAttachment>(sent, kMsgG2CGetMailAttachment).result(), 0);
    // The bag was empty, so each of the three attachments makes a new stack.
    EXPECT_EQ(count(sent, kMsgG2CItem), 3);
    const G2CUpdateMail emptied = only<G2CUpdateMail>(sent, kMsgG2CUpdateMail);
    // The mail itself stays in the box; the update shows its three attachment slots cleared.
    EXPECT_EQ(emptied.template_id1() + emptied.template_id2() + emptied.template_id3(), 0);
    // A second try finds nothing to take, so the attachments cannot be collected twice.
    EXPECT_EQ(only<G2CGetMailAttachment>(request(b, kMsgC2GGetMailAttachment, take), kMsgG2CGetMailAttachment)
                  .result(),
              1);
    EXPECT_EQ(items(b).item_size(), 3);

    EXPECT_EQ(only<G2CDeleteMail>(request(b, kMsgC2GDeleteMail, del), kMsgG2CDeleteMail).mail_id(),
              pushed.mail_id());
    // Mail lasts seven days.
    clock.t += devserver::rules::kMailLifetime + 1;
    EXPECT_EQ(only<G2CGetAllMail>(request(b, kMsgC2GGetAllMail), kMsgG2CGetAllMail).mail_size(), 0);
}

TEST_F(DevserverGame, BuddiesApplyAcceptRefuseDelete) {
    // Runs through one friendship from application to deletion, with a third player for the cases
    // that must fail.
    const test::SessionId a = newPlayer(10001, "Alice");
    const test::SessionId b = newPlayer(10002, "Bobby");
    const test::SessionId c = newPlayer(10003, "Carol");
    const std::uint64_t aId = characters(a).role_id(), bId = characters(b).role_id(),
                        cId = characters(c).role_id();
    // Sends an application and returns its result: 0 is accepted, 4 oneself, 8 an unknown role, 9
    // already applied and 1 already friends.
    auto apply = [&](test::SessionId s, std::uint64_t to) {
        C2GApplyBuddy m;
        m.set_buddy_role_id(to);
        return only<G2CApplyBuddy>(request(s, kMsgC2GApplyBuddy, m), kMsgG2CApplyBuddy).result();
    };
    EXPECT_EQ(apply(a, aId), 4);
    EXPECT_EQ(apply(a, 424242), 8);
    EXPECT_EQ(apply(a, bId), 0);
    EXPECT_EQ(apply(a, bId), 9);
    G2CGetBuddyList bList = only<G2CGetBuddyList>(request(b, kMsgC2GGetBuddyList), kMsgG2CGetBuddyList);
    ASSERT_EQ(bList.apply_data_size(), 1);
    EXPECT_EQ(bList.apply_data(0).name(), "Alice");

    C2GAcceptBuddy accept;
    accept.set_buddy_role_id(cId);
    // Carol has not applied to Bobby, so there is nothing to accept.
    EXPECT_EQ(only<G2CAcceptBuddy>(request(b, kMsgC2GAcceptBuddy, accept), kMsgG2CAcceptBuddy).result(), 8);
    accept.set_buddy_role_id(aId);
    EXPECT_EQ(only<G2CAcceptBuddy>(request(b, kMsgC2GAcceptBuddy, accept), kMsgG2CAcceptBuddy).result(), 0);
    // The application is used up by the acceptance, so the answer changes from 9 to 1.
    EXPECT_EQ(apply(a, bId), 1);
    const G2CGetBuddyList aList = only<G2CGetBuddyList>(request(a, kMsgC2GGetBuddyList), kMsgG2CGetBuddyList);
    ASSERT_EQ(aList.buddy_data_size(), 1);
    EXPECT_EQ(aList.buddy_data(0).buddy_role_id(), bId);
    // The entry shows how many friends Bobby has, which is one, Alice.
    EXPECT_EQ(aList.buddy_data(0).buddy_count(), 1);

    EXPECT_EQ(apply(c, aId), 0);
    C2GRefuseBuddy refuse;
    refuse.set_buddy_role_id(cId);
    // A refusal is answered with the updated list and not with a result of its own.
    const G2CGetBuddyList refused =
        only<G2CGetBuddyList>(request(a, kMsgC2GRefuseBuddy, refuse), kMsgG2CGetBuddyList);
    EXPECT_EQ(refused.apply_data_size(), 0);

    C2GDeleteBuddy del;
    del.set_buddy_role_id(cId);
    // Carol is not a friend, so nothing is deleted and the answer names role 0.
    EXPECT_EQ(only<G2CDeleteBuddy>(request(a, kMsgC2GDeleteBuddy, del), kMsgG2CDeleteBuddy).buddy_role_id(),
              0u);
    del.set_buddy_role_id(bId);
    EXPECT_EQ(only<G2CDeleteBuddy>(request(a, kMsgC2GDeleteBuddy, del), kMsgG2CDeleteBuddy).buddy_role_id(),
              bId);
    // A friendship is removed on both sides: Bobby's list is empty although Alice deleted it.
    EXPECT_EQ(only<G2CGetBuddyList>(request(b, kMsgC2GGetBuddyList), kMsgG2CGetBuddyList).buddy_data_size(),
              0);
}

TEST_F(DevserverGame, NearbyPlayersByDistance) {
    const test::SessionId a = newPlayer(10001, "Alice");
    const test::SessionId b = newPlayer(10002, "Bobby");
    newPlayer(10003, "Carol");  // never reports a position
    // Reports a position; the game sends no answer to it, whether it takes the position or not.
    auto locate = [&](test::SessionId s, double lat, double lon) {
        Location l;
        l.set_latitude(lat);
        l.set_longitude(lon);
        EXPECT_TRUE(request(s, kMsgC2GLocation, l).empty());
    };
    locate(a, 48.8566, 2.3522);
    // At this latitude a degree of longitude is about 111.3 km * cos(48.86) = 73.2 km, so 0.0013
    // degrees are about 95 m.
    locate(b, 48.8566, 2.3535);  // about 95 m east
    locate(b, 1000, 0);          // out of range: ignored
    const G2CGetNearRoleList near =
        only<G2CGetNearRoleList>(request(a, kMsgC2GGetNearRoleList), kMsgG2CGetNearRoleList);
    // The asking player is not in the list. Those with a known distance come first, and one
    // without a position is still listed but has no distance.
    ASSERT_EQ(near.data_size(), 2);
    EXPECT_EQ(near.data(0).name(), "Bobby");
    ASSERT_TRUE(near.data(0).has_distance());
    EXPECT_NEAR(near.data(0).distance(), 95, 5);
    EXPECT_EQ(near.data(1).name(), "Carol");
    EXPECT_FALSE(near.data(1).has_distance());
}

// ---- progression ----

TEST_F(DevserverGame, LoginBonusOncePerDay) {
    // One request both offers and grants the day's bonus; the count rises on consecutive days.
    const test::SessionId s = newPlayer(10001, "Hero");
    std::vector<Sent> sent = request(s, kMsgC2GGetLoginBonus);
    // The offer comes before the frame that marks it as received, so the client can show the bonus
    // before it is taken.
    ASSERT_EQ(codes(sent).front(), kMsgG2CLoginBonus);
    const G2CLoginBonus offered = only<G2CLoginBonus>(sent, kMsgG2CLoginBonus);
    EXPECT_EQ(offered.count(), 1);
    EXPECT_FALSE(offered.received());
    EXPECT_TRUE(only<G2CLoginBonus>(sent, kMsgG2CLoginBonusReceived).received());
    EXPECT_EQ(count(sent, kMsgG2CItem), 1);
    sent = request(s, kMsgC2GGetLoginBonus);
    // The second request of the day shows the same bonus as already received and brings no item.
    EXPECT_TRUE(only<G2CLoginBonus>(sent, kMsgG2CLoginBonus).received());
    EXPECT_EQ(count(sent, kMsgG2CItem) + count(sent, kMsgG2CUpdateItem), 0);
    clock.t += 86400;
    // The next day continues the series, so the count goes from 1 to 2.
    EXPECT_EQ(only<G2CLoginBonus>(request(s, kMsgC2GGetLoginBonus), kMsgG2CLoginBonus).count(), 2);
    clock.t += 3 * 86400;  // missed days start the count again
    EXPECT_EQ(only<G2CLoginBonus>(request(s, kMsgC2GGetLoginBonus), kMsgG2CLoginBonus).count(), 1);
}

TEST_F(DevserverGame, AchievementsAreReachedAndClaimedOnce) {
    // An achievement is first reached and then claimed; only the claim brings the reward, and it
    // works once.
    const test::SessionId s = newPlayer(10001, "Hero");
    // The starting team is full: "Full Party" is reached.
    const G2CGetAchievement all =
        only<G2CGetAchievement>(request(s, kMsgC2GGetAchievement), kMsgG2CGetAchievement);
    ASSERT_EQ(all.achievement_size(), 1);
    EXPECT_EQ(all.achievement(0).achievement_id(), 5);
    EXPECT_FALSE(all.achievement(0).received());

    auto claim = [&](std::vector<int> ids) {
        C2GGetAchievementBonus m;
        for (int id : ids) m.add_achievement_id(id);
        return request(s, kMsgC2GGetAchievementBonus, m);
    };
    // Result 1 covers an empty claim and an achievement not yet reached, and 2 one that was
    // claimed before.
    EXPECT_EQ(only<G2CGetAchievementBonus>(claim({}), kMsgG2CGetAchievementBonus).result(), 1);
    EXPECT_EQ(only<G2CGetAchievementBonus>(claim({1}), kMsgG2CGetAchievementBonus).result(), 1);
    std::vector<Sent> sent = claim({5});
    EXPECT_EQ(only<G2CGetAchievementBonus>(sent, kMsgG2CGetAchievementBonus).result(), 0);
    // The claim also sends the achievement's new state, so the client does not have to ask for the
    // list again.
    EXPECT_TRUE(only<Achievement>(sent, kMsgG2CAchievementChanged).received());
    EXPECT_EQ(count(sent, kMsgG2CItem), 1);
    EXPECT_EQ(only<G2CGetAchievementBonus>(claim({5}), kMsgG2CGetAchievementBonus).result(), 2);

    // Winning a battle reaches "First Blood" at once.
    C2GQuest q;
    q.set_quest_id(tables.firstTask());
    q.set_state(kQuestStateBattle1Start);
    // The battle is decided when it is requested, so the achievement comes with the answer to the
    // start, before the client has shown the fight.
    sent = request(s, kMsgC2GQuest, q);
    EXPECT_EQ(only<Achievement>(sent, kMsgG2CAchievementReached).achievement_id(), 1);
}

TEST_F(DevserverGame, GuideStepsCountUpToTheLastStep) {
    // Each report moves the guide on by one step. Two of the steps bring something along, which is
    // checked as they pass.
    const test::SessionId s = newPlayer(10001, "Hero");
    const int before = characters(s).character_size();
    // Three reports more than there are steps, to show that the step stops at the last one.
    for (int i = 0; i < tables.guideStepCount() + 3; ++i) {
        const std::vector<Sent> sent = request(s, kMsgC2GGuideStepDone);
        // The report that ends the tutorial's scan brings its companion; the others answer nothing.
        if (i + 1 == devserver::rules::kTutorialScanStep) {
            const G2CCharacter gained = only<G2CCharacter>(sent, kMsgG2CCharacter);
            // Template ids up to kHeroTemplateMax are heroes, so a higher one is a companion.
            EXPECT_GT(gained.template_id(), devserver::rules::kHeroTemplateMax);
        } else if (i + 1 == devserver::rules::kTutorialQuestStep) {
            // The report of the first quest brings potions for its preparation.
            EXPECT_EQ(count(sent, kMsgG2CItem), 1);
        } else {
            EXPECT_TRUE(sent.empty()) << i;
        }
    }
    EXPECT_EQ(only<G2CGetGuide>(request(s, kMsgC2GGetGuide), kMsgG2CGetGuide).step(),
              tables.guideStepCount());
    // One companion more, outside the team: the tutorial's team steps choose it.
    const G2CGetAllCharacter all = characters(s);
    ASSERT_EQ(all.character_size(), before + 1);
    const net_protocol::Team inForce = team(s);
    // The list is in order of arrival, so index before, the old size, is the character gained in
    // the tutorial.
    EXPECT_EQ(std::count(inForce.character_id().begin(), inForce.character_id().end(),
                         all.character(before).character_id()),
              0);
    const G2CGetAllItem bag = items(s);
    ASSERT_EQ(bag.item_size(), 1);
    const devserver::ItemInfo* potion = tables.item(bag.item(0).template_id());
    ASSERT_NE(potion, nullptr);
    // The potion must be of use to a new role, so its level limit may not be above 1.
    EXPECT_EQ(potion->type, 0);
    EXPECT_LE(potion->levelLimit, 1);
}

TEST_F(DevserverGame, GuideDoneOptionFinishesTheGuideOfNewRolesOnly) {
    // This role is made while the option is off, and its guide step is stored with it.
    const test::SessionId before = newPlayer(10001, "Before");
    options.guideDone = true;
    restart();
    const test::SessionId fresh = newPlayer(10002, "Fresh");
    // The restart dropped the first player's session, so the role is entered again on a new
    // connection.
    const test::SessionId old = enter(10001);
    (void)before;
    // Without any steps both cases would expect 0 and the test could not tell them apart.
    ASSERT_GT(tables.guideStepCount(), 0);
    struct Case {
        const char* what;
        test::SessionId session;
        int step;
    };
    const Case cases[] = {{"a role made with the option", fresh, tables.guideStepCount()},
                          {"a role made before it", old, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(only<G2CGetGuide>(request(c.session, kMsgC2GGetGuide), kMsgG2CGetGuide).step(), c.step)
            << c.what;
}

TEST_F(DevserverGame, GuideStepOptionStartsNewRolesPartWayThroughTheGuide) {
    // The option is applied when a role is created, so each value is set and followed by a restart
    // before its player is made.
    options.guideStart = 17;
    restart();
    test::SessionId part = newPlayer(10001, "Part");
    // A start past the end is cut to the number of steps.
    options.guideStart = 1000;
    restart();
    const test::SessionId beyond = newPlayer(10002, "Beyond");
    // The first role is entered under the new option and still has step 17, so an existing role
    // keeps its own progress.
    part = enter(10001);
    EXPECT_EQ(only<G2CGetGuide>(request(part, kMsgC2GGetGuide), kMsgG2CGetGuide).step(), 17);
    EXPECT_EQ(only<G2CGetGuide>(request(beyond, kMsgC2GGetGuide), kMsgG2CGetGuide).step(),
              tables.guideStepCount());
}

TEST_F(DevserverGame, RecordQuestWritesEveryQuestAnswerToANewFile) {
    const std::string folder = dir.path() + "/rec";
    // The folder is made before the game is started with it.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    options.recordQuestDir = folder;
    restart();
    const test::SessionId s = newPlayer(10001, "Hero");
    const std::uint64_t roleId = characters(s).role_id();
    // The files are numbered per role, starting at 1.
    auto file = [&](int n) {
        return folder + "/quest-" + std::to_string(roleId) + "-" + std::to_string(n) + ".bin";
    };
    // Reads the whole file as bytes; a marker stands for a file that is not there, so that it
    // differs from an empty one.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<missing>");
    };
    // A file that is already there (an earlier run's) is kept, and the next free number is taken.
    { std::ofstream(file(1)) << "earlier"; }

    C2GQuest q;
    q.set_quest_id(tables.firstTask());
    q.set_state(kQuestStateBattle1Start);
    std::vector<std::string> answers;
    // The recorded files must hold the same bytes as the frames sent, so the bodies are collected
    // as they come.
    for (const Sent& x : request(s, kMsgC2GQuest, q))
        if (x.code == kMsgG2CQuest) answers.push_back(x.body);
    q.set_state(kQuestStateBattle3Start);  // out of date: the refusal is an answer too
    for (const Sent& x : request(s, kMsgC2GQuest, q))
        if (x.code == kMsgG2CQuest) answers.push_back(x.body);
    ASSERT_EQ(answers.size(), 2u);
    G2CQuest battle;
    ASSERT_TRUE(battle.ParseFromString(read(file(2))));
    // The first recorded answer can be parsed on its own and holds the battle.
    EXPECT_TRUE(battle.has_battle());
    // The earlier file keeps its text and numbers 2 and 3 follow it, while a missing file 4 shows
    // that nothing else was recorded.
    EXPECT_EQ(read(file(1)), "earlier");
    EXPECT_EQ(read(file(2)), answers[0]);
    EXPECT_EQ(read(file(3)), answers[1]);
    EXPECT_EQ(read(file(4)), "<missing>");
}

TEST_F(DevserverGame, CollectionFollowsWhatWasObtained) {
    // A scanned character is entered in the collection in its one-star form, under its template id
    // and not under its character id.
    const test::SessionId s = newPlayer(10001, "Hero");
    C2GScanCharacter scan;
    scan.set_code("collect-me");
    const std::vector<Sent> sent = request(s, kMsgC2GScanCharacter, scan);
    const G2CCharacter got = only<G2CCharacter>(sent, kMsgG2CCharacter);
    const G2CGetCollection all =
        only<G2CGetCollection>(request(s, kMsgC2GGetCollection), kMsgG2CGetCollection);
    EXPECT_TRUE(std::any_of(all.collection().begin(), all.collection().end(), [&](const Collection& c) {
        return c.type() == kCollectionTypeCharacterStar1 && c.item_id() == got.template_id();
    }));
}

// ---- payment ----

TEST_F(DevserverGame, GemsComeFromTheChannelsNoticeOnly) {
    // A player's own request cannot raise the gems; only a signed notice can, and each order is
    // credited once.
    const test::SessionId s = newPlayer(10001, "Hero");
    C2GTempAddRes claim;
    claim.set_type(kResTypeGem);
    claim.set_count(99999);
    // The request asks for 99999 gems and is answered with the unchanged balance, which makes it a
    // way to read the gems below.
    EXPECT_EQ(resources(request(s, kMsgC2GTempAddRes, claim)).second, devserver::rules::kStartGems);

    // Any pack from the table will do; its name and price must match the notice.
    const devserver::GemInfo& pack = tables.gems().begin()->second;
    devauth::PaymentNotice n;
    n.memberId = "10001";
    n.orderId = "order-1";
    n.product = pack.name;
    n.price = devauth::formatPrice(pack.price);
    n.issuedAt = clock.now();
    const std::string sign = devauth::signPayment(test::testSecret(), n);
    using PS = devserver::Game::PayStatus;
    // Signed with another key. The order is not marked as used by this, because the same notice is
    // credited on the next try.
    EXPECT_EQ(game->onPaymentNotice(n, devauth::signPayment(devauth::Secret::fromKey("x"), n)),
              PS::kBadSignature);
    EXPECT_EQ(game->onPaymentNotice(n, sign), PS::kCredited);
    // The order id is remembered, so a notice that is sent again is recognised and adds nothing.
    EXPECT_EQ(game->onPaymentNotice(n, sign), PS::kAlreadyCredited);
    const std::int64_t credited = devserver::rules::kStartGems + devserver::Game::gemsForPrice(pack.price);
    EXPECT_EQ(resources(request(s, kMsgC2GTempAddRes, claim)).second, credited);

    devauth::PaymentNotice wrongPrice = n;
    // Each variant gets a new order id and a signature of its own, so neither the repeat check nor
    // the signature check can be what refuses it.
    wrongPrice.orderId = "order-2";
    wrongPrice.price = "0.01";
    EXPECT_EQ(game->onPaymentNotice(wrongPrice, devauth::signPayment(test::testSecret(), wrongPrice)),
              PS::kUnknownProduct);
    devauth::PaymentNotice noRole = n;
    noRole.orderId = "order-3";
    // No role belongs to this member, so there is nobody to credit.
    noRole.memberId = "20002";
    EXPECT_EQ(game->onPaymentNotice(noRole, devauth::signPayment(test::testSecret(), noRole)), PS::kNoRole);
    devauth::PaymentNotice old = n;
    old.orderId = "order-4";
    // One second older than the limit.
    old.issuedAt = clock.now() - devauth::kPaymentNoticeMaxAge - 1;
    EXPECT_EQ(game->onPaymentNotice(old, devauth::signPayment(test::testSecret(), old)), PS::kExpired);
    // Three refused notices later the balance is still that of the one credited order.
    EXPECT_EQ(resources(request(s, kMsgC2GTempAddRes, claim)).second, credited);
}

// ---- robustness ----

TEST_F(DevserverGame, BadRequestsCloseTheConnectionAndChangeNothing) {
    // A malformed request is not answered: the connection is closed, and neither the role nor
    // other players may feel it.
    const test::SessionId s = newPlayer(10001, "Hero");
    const test::SessionId bystander = newPlayer(10002, "Bystander");
    // Puts gold, gems, action points, characters, item counts and mails into one string, so a
    // single comparison shows a change in any of them.
    auto fingerprint = [&]() {
        devserver::RoleRow role = *store->roleByMember(10001);
        std::string f =
            std::to_string(role.gold) + "/" + std::to_string(role.gems) + "/" + std::to_string(role.ap);
        for (const auto& ch : store->characters(role.roleId)) f += "/c" + std::to_string(ch.id);
        for (const auto& it : store->items(role.roleId)) f += "/i" + std::to_string(it.count);
        for (const auto& m : store->mails(role.roleId, 1000)) f += "/m" + std::to_string(m.id);
        return f;
    };
    const std::string before = fingerprint();
    struct Case {
        const char* what;
        std::int32_t code;
        std::string body;
    };
    const Case cases[] = {
        {"unknown code", 6209999, ""},
        {"a server-to-client code", kMsgG2CQuest, ""},
        {"garbage body", kMsgC2GBuyItem, "\xff\xff\xff\xff"},
        {"required field missing", kMsgC2GBuyItem,
         [] {
             // The count is left out on purpose; SerializePartialAsString writes the message
             // without checking its required fields.
             C2GBuyItem m;
             m.set_item_template_id(30001);
             return m.SerializePartialAsString();
         }()},
        {"enum value outside its list", kMsgC2GUpdateCharacterEquip, std::string("\x08\x01\x10\x09", 4)},
        {"truncated body", kMsgC2GSendMail, std::string("\x08\x01\x12\x10hi", 5)},
    };
    for (const Case& c : cases) {
        // Each case ends with its connection closed, so the next one enters anew.
        const test::SessionId victim = enter(10001);
        const std::vector<Sent> sent = requestRaw(victim, c.code, c.body);
        EXPECT_TRUE(sent.empty()) << c.what;
        EXPECT_TRUE(net.closed.count(victim)) << c.what;
        // The recording transport only notes the close, so the test itself has to tell the game
        // that the connection is gone.
        game->onDisconnect(victim);
    }
    (void)s;
    EXPECT_EQ(fingerprint(), before);
    // Another player's connection lives through all the bad requests.
    EXPECT_FALSE(net.closed.count(bystander));
}

// Fills every field of a request with values from a seed: ids near the role's own and far away,
// counts around the edges, any enum value.
void fillRandom(google::protobuf::Message& msg, devserver::Rng& rng, const std::vector<std::int64_t>& ids) {
    using google::protobuf::FieldDescriptor;
    // Reflection lets one function fill any request type, so a new message needs no code here.
    const auto* desc = msg.GetDescriptor();
    const auto* refl = msg.GetReflection();
    // Picks one of six kinds of number, so that one request can mix ids that exist with values at
    // the edges.
    auto number = [&]() -> std::int64_t {
        switch (rng.below(6)) {
            case 0:
                return ids.empty() ? 1 : ids[rng.below(static_cast<std::uint32_t>(ids.size()))];
            case 1:
                // Gives -2 to 3, which covers the empty slot -1, zero and small counts.
                return static_cast<std::int64_t>(rng.below(6)) - 2;
            case 2:
                return INT32_MAX;
            case 3:
                // Gives 30000 to 69999, a range in which item ids such as 30001 lie.
                return 30000 + rng.below(40000);
            case 4:
                return rng.below(120);
            default:
                // Shifting a 64-bit draw by 33 leaves 31 bits, so the value is not negative and
                // fits in an int32.
                return static_cast<std::int64_t>(rng.next() >> 33);
        }
    };
    for (int i = 0; i < desc->field_count(); ++i) {
        const FieldDescriptor* f = desc->field(i);
        // Required fields are set every time, or the message would not be well formed. An optional
        // one is left out one time in three.
        if (!f->is_required() && rng.below(3) == 0) continue;
        // A repeated field gets 0 to 6 entries, so a five-slot list comes too short, right and too
        // long.
        const int copies = f->is_repeated() ? static_cast<int>(rng.below(7)) : 1;
        for (int k = 0; k < copies; ++k) {
            const bool rep = f->is_repeated();
            switch (f->cpp_type()) {
                case FieldDescriptor::CPPTYPE_INT32: {
                    const auto v = static_cast<std::int32_t>(number());
                    rep ? refl->AddInt32(&msg, f, v) : refl->SetInt32(&msg, f, v);
                    break;
                }
                case FieldDescriptor::CPPTYPE_INT64:
                    rep ? refl->AddInt64(&msg, f, number()) : refl->SetInt64(&msg, f, number());
                    break;
                case FieldDescriptor::CPPTYPE_UINT64: {
                    const auto v = static_cast<std::uint64_t>(number());
                    rep ? refl->AddUInt64(&msg, f, v) : refl->SetUInt64(&msg, f, v);
                    break;
                }
                case FieldDescriptor::CPPTYPE_BOOL:
                    rep ? refl->AddBool(&msg, f, rng.below(2)) : refl->SetBool(&msg, f, rng.below(2));
                    break;
                case FieldDescriptor::CPPTYPE_DOUBLE: {
                    // Stretches the draw to -200 to 200, which goes beyond the valid latitudes and
                    // longitudes.
                    const double v = rng.unit() * 400 - 200;
                    rep ? refl->AddDouble(&msg, f, v) : refl->SetDouble(&msg, f, v);
                    break;
                }
                case FieldDescriptor::CPPTYPE_ENUM: {
                    const auto* e =
                        f->enum_type()->value(static_cast<int>(rng.below(f->enum_type()->value_count())));
                    rep ? refl->AddEnum(&msg, f, e) : refl->SetEnum(&msg, f, e);
                    break;
                }
                case FieldDescriptor::CPPTYPE_STRING: {
                    // Empty, short, ordinary, with a control character and with multi-byte
                    // characters: the kinds that the name and text checks tell apart.
                    static const char* const texts[] = {"", "abc", "HELLO-CODE", "x\x01y",
                                                        "\xe5\xbc\xa0\xe5\xbc\xa0"};
                    const std::string v = texts[rng.below(5)];
                    rep ? refl->AddString(&msg, f, v) : refl->SetString(&msg, f, v);
                    break;
                }
                case FieldDescriptor::CPPTYPE_MESSAGE:
                    // A nested message is filled by the same rules, its required fields included.
                    fillRandom(rep ? *refl->AddMessage(&msg, f) : *refl->MutableMessage(&msg, f), rng, ids);
                    break;
                default:
                    break;
            }
        }
    }
}

TEST_F(DevserverGame, RandomWellFormedRequestsKeepTheRules) {
    // Sends every request type with random content for 20 rounds. Answers may refuse, but they
    // must have a known type, and the connection must stay open.
    const test::SessionId s = newPlayer(10001, "Hero");
    const test::SessionId other = newPlayer(10002, "Other");
    // Ids of both players go in, so some requests aim at characters and roles that belong to the
    // other one.
    std::vector<std::int64_t> ids;
    for (test::SessionId who : {s, other}) {
        const G2CGetAllCharacter all = characters(who);
        ids.push_back(static_cast<std::int64_t>(all.role_id()));
        for (const auto& c : all.character()) ids.push_back(c.character_id());
    }
    const G2CGetAllMail box = only<G2CGetAllMail>(request(s, kMsgC2GGetAllMail), kMsgG2CGetAllMail);
    for (const Mail& m : box.mail()) ids.push_back(static_cast<std::int64_t>(m.mail_id()));
    ids.push_back(tables.firstTask());

    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    // A fixed seed, so a failing run can be repeated exactly.
    devserver::Rng rng(99);
    int answered = 0;
    for (int round = 0; round < 20; ++round) {
        for (const SMsgCodeBody& entry : kMsgC2SBodies) {
            // Login and entry change the session itself; they have tests of their own.
            if (entry.code == kMsgC2PLoginVostrik || entry.code == kMsgC2PCreateRole ||
                entry.code == kMsgC2PEnterGame)
                continue;
            // Stays empty for a request that has no body type.
            std::string body;
            if (entry.bodyType) {
                const auto* desc = pool->FindMessageTypeByName(entry.bodyType);
                ASSERT_NE(desc, nullptr) << entry.bodyType;
                // The factory makes a message from its descriptor alone; New hands over ownership,
                // which the unique_ptr takes.
                std::unique_ptr<google::protobuf::Message> msg(factory->GetPrototype(desc)->New());
                fillRandom(*msg, rng, ids);
                // Guards the test itself: a message with a missing required field would be closed
                // on as malformed.
                ASSERT_TRUE(msg->IsInitialized());
                body = msg->SerializeAsString();
            }
            // Time moves on between requests, so rules that depend on the clock are exercised as
            // well.
            clock.t += 17;
            for (const Sent& reply : requestRaw(s, entry.code, body)) {
                ++answered;
                const char* type = msgBodyType(kMsgS2CBodies, std::size(kMsgS2CBodies), reply.code);
                bool known = false;
                // The body type cannot answer this, since it is null for a known code without a
                // body too, so the table is searched by code.
                for (const SMsgCodeBody& b : kMsgS2CBodies) known |= b.code == reply.code;
                ASSERT_TRUE(known) << "code " << reply.code << " answering " << entry.code;
                if (!type) continue;
                std::unique_ptr<google::protobuf::Message> m(
                    factory->GetPrototype(pool->FindMessageTypeByName(type))->New());
                ASSERT_TRUE(m->ParseFromString(reply.body)) << type << " answering " << entry.code;
            }
            ASSERT_FALSE(net.closed.count(s))
                << "a well-formed request " << entry.code << " closed the connection";
        }
    }
    // Makes sure that the loops above had answers to check and did not pass on silence.
    EXPECT_GT(answered, 100);

    // Whatever was asked, the role's state still holds together.
    const devserver::RoleRow role = *store->roleByMember(10001);
    EXPECT_GE(role.gold, 0);
    EXPECT_GE(role.gems, 0);
    EXPECT_GE(role.ap, 0);
    EXPECT_LE(role.ap, devserver::rules::kApMax);
    // The first team slot must still hold the hero, after any number of team changes, dismissals
    // and combinations.
    const auto hero = store->character(role.roleId, role.team[0]);
    ASSERT_TRUE(hero);
    EXPECT_LE(hero->templateId, devserver::rules::kHeroTemplateMax);
    // A stack that was used up must be deleted and not kept with a count of 0.
    for (const auto& it : store->items(role.roleId)) EXPECT_GT(it.count, 0);
    // Slots of 0 or less are empty. The others must name a character that still exists, even after
    // dismissals and combinations.
    for (int id : role.team)
        if (id > 0) EXPECT_TRUE(store->character(role.roleId, id)) << id;
    // Worn equipment may not point to a character that is gone.
    for (const auto& e : store->equips(role.roleId))
        if (e.characterId > 0) EXPECT_TRUE(store->character(role.roleId, e.characterId)) << e.characterId;
    // The other player lost nothing to the spree.
    EXPECT_EQ(characters(other).character_size(), 5);
}

TEST_F(DevserverGame, RequestsForWhatTheRoleDoesNotOwn) {
    // Alice sends requests that name Bobby's character and Bobby's axe, and each must be treated
    // as something that does not exist for her.
    const test::SessionId a = newPlayer(10001, "Alice");
    const test::SessionId b = newPlayer(10002, "Bobby");
    // Ids are per role: Bob's scanned companion has an id that Alice has no character of.
    C2GScanCharacter scan;
    scan.set_code("BOBS-OWN");
    const int bobsMate =
        only<G2CScanCharacter>(request(b, kMsgC2GScanCharacter, scan), kMsgG2CScanCharacter).character_id();
    // Five starting characters and one scan make 6, an id that Alice's five characters do not
    // reach.
    ASSERT_EQ(bobsMate, 6);
    const G2CGetAllCharacter bobs = characters(b);
    C2GBuyEquip buy;
    buy.set_equip_template_id(20102);
    // The axe's id is real but belongs to Bobby, so it tests ownership and not mere existence.
    const std::uint64_t bobsAxe = only<Equip>(request(b, kMsgC2GBuyEquip, buy), kMsgG2CEquip).equip_id();

    C2GSellEquip sell;
    sell.set_equip_id(bobsAxe);
    EXPECT_EQ(only<G2CSellEquip>(request(a, kMsgC2GSellEquip, sell), kMsgG2CSellEquip).result(), 1);
    C2GDismissCharacter dismiss;
    dismiss.add_character_id(bobsMate);
    EXPECT_EQ(only<G2CDismissCharacter>(request(a, kMsgC2GDismissCharacter, dismiss), kMsgG2CDismissCharacter)
                  .result(),
              1);
    C2GEvolveCharacter evolve;
    evolve.set_character_id(bobsMate);
    EXPECT_EQ(
        only<G2CEvolveCharacter>(request(a, kMsgC2GEvolveCharacter, evolve), kMsgG2CEvolveCharacter).result(),
        1);
    C2GUpdateCharacterEquip wear;
    // The character is Alice's own hero, so the result 1 can only be about the piece.
    wear.set_character_id(characters(a).character(0).character_id());
    wear.set_type(kEquipTypeWeapon);
    wear.set_equip_id(bobsAxe);
    EXPECT_EQ(only<G2CUpdateCharacterEquip>(request(a, kMsgC2GUpdateCharacterEquip, wear),
                                            kMsgG2CUpdateCharacterEquip)
                  .result(),
              1);
    // Comparing the bytes covers every field of Bobby's characters, not just their number.
    EXPECT_EQ(characters(b).SerializeAsString(), bobs.SerializeAsString());
    EXPECT_EQ(equips(b).equip_size(), 1);
}

TEST_F(DevserverGame, StateSurvivesARestart) {
    // Buys something first, so the comparison covers a bag with content and not only the starting
    // state.
    const test::SessionId s = newPlayer(10001, "Hero");
    C2GBuyItem buy;
    buy.set_item_template_id(30001);
    buy.set_count(4);
    request(s, kMsgC2GBuyItem, buy);
    // Both answers are kept as bytes from before the restart and compared with those of the new
    // game on the same database.
    const std::string chars = characters(s).SerializeAsString();
    const std::string bag = items(s).SerializeAsString();
    restart();
    const test::SessionId again = enter(10001);
    EXPECT_EQ(characters(again).SerializeAsString(), chars);
    EXPECT_EQ(items(again).SerializeAsString(), bag);
}

}  // namespace
