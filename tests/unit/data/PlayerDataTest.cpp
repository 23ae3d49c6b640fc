// The player data's handlers and queries, with the faults mended: short team messages,
// 16-bit capacities, team messages outside the entry, the kick's disconnect, the table texts used as formats.

#include <gtest/gtest.h>
#include "PlayerDataAccess.h"

#include <climits>

#include "Net/MsgHandlerManager.h"
#include "host/bridge/NativeCallbacks.h"
#include "PlayerDataFixture.h"
#include "data/PublicDataManager.h"
#include "engine/actions/InstantActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "res/ResConfig.h"
#include "Net/NetHooks.h"
#include "view/fight/CountView.h"
#include "view/fight/fightSystem/FightControl.h"
#include "view/fight/gameobject/GameObject.h"
#include "view/game/FightScene.h"
#include "view/login/LoginScene.h"
#include "view/main/MainScene.h"

namespace {

using datatest::PlayerDataTest;
using namespace net_protocol;

// Reads the string table when called, so expected titles follow the loaded table and not a wording
// copied into the test. A test that replaces an entry would get the replaced text here too.
std::string text(const char* key) { return (*CStringConfig::getHinstance())[key]; }

// ---------------------------------------------------------------- team

struct TeamCase {
    // The ids as sent, in slot order; the list may be shorter or longer than the team's five
    // slots.
    std::vector<int> ids;
    // What teamSlots() must return afterwards: five entries in every case, with -1 for an empty
    // slot.
    std::vector<int> slots;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TeamCase. A failing case is then named by its ids, not by a dump of its bytes.
void PrintTo(const TeamCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.ids); }

// PlayerDataTest already brings the gtest base, so only WithParamInterface is added for
// GetParam(). Each case runs its own SetUp and so starts from a fresh connection.
class TeamMessageTest : public PlayerDataTest, public ::testing::WithParamInterface<TeamCase> {};

// Two messages reach the same client, and only the second comes from the case. With {1, 2, 3} the
// slots go from 11..15 to 1, 2, 3, -1, -1; a 14 or 15 left in the last two would mean that only
// the sent slots were written.
TEST_P(TeamMessageTest, FillsTheFiveSlotsFromSlotZeroAndEmptiesTheRest) {
    // Stale ids first, so a short message that left them would show.
    deliver(kMsgG2CTeam, datatest::team({11, 12, 13, 14, 15}));
    deliver(kMsgG2CTeam, datatest::team(GetParam().ids));
    // Comparing whole vectors checks the length as well, so seven ids must still give five
    // entries.
    EXPECT_EQ(teamSlots(), GetParam().slots);
}

// The lengths are none, one, some, exactly five and too many. In the last case 6 and 7 are dropped
// and do not push out the first ids.
INSTANTIATE_TEST_SUITE_P(Lengths, TeamMessageTest,
                         ::testing::Values(TeamCase{{}, {-1, -1, -1, -1, -1}},
                                           TeamCase{{1}, {1, -1, -1, -1, -1}},
                                           TeamCase{{1, 2, 3}, {1, 2, 3, -1, -1}},
                                           TeamCase{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
                                           TeamCase{{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5}}));

// The team handler must separate storing the ids from any scene change: the data is updated at
// once, while the scene on top stays where it is.
TEST_F(PlayerDataTest, ATeamMessageOutsideTheEntryChangesTheTeamButNotTheScene) {
    // A battle on top, as when the server sends the team mid-battle.
    engine::Scene* battle = engine::Scene::create();
    engine::Director::getInstance()->pushScene(battle);
    // The director switches scenes in the course of its frames, so the push is given time before
    // the running scene is looked at.
    client().step(2);
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), battle);

    deliver(kMsgG2CTeam, datatest::team({3, 4, 5, 6, 7}));
    // deliver() runs a single frame. The further frames let a scene change asked for by the
    // handler become visible before the checks.
    client().step(3);
    EXPECT_EQ(teamSlots(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), battle);
    // Not even a main scene hidden below the battle may have been made.
    EXPECT_EQ(CMainScene::m_this, nullptr);
}

// The ids travel unchanged, with -1 for an empty slot, because the position in the list is the
// slot number. Leaving out the -1 would move 9 and 2 one slot forward.
TEST_F(PlayerDataTest, RequestUpdateTeamSendsTheFiveIdsAndNothingWithoutThem) {
    // Comes first, while the list of sent messages is still empty from SetUp, so hasSent() speaks
    // of this call alone.
    data->requestUpdateTeamInfo(nullptr);
    EXPECT_FALSE(server().hasSent(kMsgC2GUpdateTeam));
    // The request takes a bare pointer without a length, so the array has to hold all five slots.
    const int ids[5] = {1, 7, -1, 9, 2};
    data->requestUpdateTeamInfo(ids);
    // Stops the test when nothing was sent, since the next line needs a message to read.
    ASSERT_EQ(server().countSent(kMsgC2GUpdateTeam), 1);
    const Team sent = server().lastSent<Team>(kMsgC2GUpdateTeam);
    // The repeated field is copied into a vector so that gtest can compare it and print both sides
    // on a failure.
    EXPECT_EQ(std::vector<int>(sent.character_id().begin(), sent.character_id().end()),
              (std::vector<int>{1, 7, -1, 9, 2}));
    // The team changes only with the reply.
    EXPECT_EQ(teamSlots(), (std::vector<int>{-1, -1, -1, -1, -1}));
}

// Ties one result code of the team reply to what the player sees.
struct TeamResultCase {
    int result;
    const char* titleKey;  // null: no box; "" : a box without title
    bool formatted;        // the key's text used as a format with the result
};

void PrintTo(const TeamResultCase& c, std::ostream* os) { *os << "result " << c.result; }

class TeamResultTest : public PlayerDataTest, public ::testing::WithParamInterface<TeamResultCase> {};

// The reply carries the held team in reverse order, so the slots tell whether it was taken over:
// 5, 4, 3, 2, 1 after result 0, and still 1, 2, 3, 4, 5 after any other result in the cases.
TEST_P(TeamResultTest, AcceptsSilentlyOrShowsTheResultsBoxLeavingTheTeam) {
    deliver(kMsgG2CTeam, datatest::team({1, 2, 3, 4, 5}));
    G2CUpdateTeam reply;
    reply.set_result(GetParam().result);
    *reply.mutable_team() = datatest::team({5, 4, 3, 2, 1});
    deliver(kMsgG2CUpdateTeam, reply);
    client().step(1);

    // A null key marks the accepted case, which must be handled before the key is dereferenced
    // further down.
    if (GetParam().titleKey == nullptr) {
        EXPECT_TRUE(boxTitles().empty());
        EXPECT_EQ(teamSlots(), (std::vector<int>{5, 4, 3, 2, 1}));
        return;
    }
    // A refused reply also contains a team, and that one must be ignored.
    EXPECT_EQ(teamSlots(), (std::vector<int>{1, 2, 3, 4, 5}));
    // An empty key stands for an empty title and is not looked up in the table.
    std::string expected = *GetParam().titleKey ? text(GetParam().titleKey) : "";
    // With a conversion in the text the title would differ from the raw table entry, and the
    // comparison below would fail for a misleading reason. The assertion names the real cause.
    if (GetParam().formatted) {
        // The table's text holds no conversion: printf would show it as it is, so does the safe formatter.
        ASSERT_EQ(CStringConfig::conversionsOf(expected), "");
    }
    // The one-element vector also demands that exactly one box is open.
    EXPECT_EQ(boxTitles(), std::vector<std::string>{expected});
}

// Result 3 shows the leader text as it is, while 4, 5 and 8 pass it through the formatter with the
// number. 10 and -3 have no text of their own and give a box with an empty title.
INSTANTIATE_TEST_SUITE_P(
    Results, TeamResultTest,
    ::testing::Values(TeamResultCase{0, nullptr, false}, TeamResultCase{1, "teamcounterror", false},
                      TeamResultCase{2, "servererror", false}, TeamResultCase{3, "leaderposerror", false},
                      TeamResultCase{4, "leaderposerror", true}, TeamResultCase{5, "leaderposerror", true},
                      TeamResultCase{8, "leaderposerror", true}, TeamResultCase{9, "duiyuanchongfu", false},
                      TeamResultCase{10, "", false}, TeamResultCase{-3, "", false}));

// The same result is delivered twice with different table texts. With %d the 5 is put in; with %s
// the type does not match, so the formatter is not given the number and the title falls back to
// the key.
TEST_F(PlayerDataTest, TheLeaderPositionTextIsFormattedOnlyWhenItsConversionIsTheNumber) {
    // Other contents of the text than the shipped table's.
    CStringConfig* table = CStringConfig::getHinstance();
    G2CUpdateTeam reply;
    reply.set_result(5);

    // The handler looks the text up when the message arrives, so the entry has to be replaced
    // before deliver().
    table->set("leaderposerror", "Slot %d must hold your hero.");
    deliver(kMsgG2CUpdateTeam, reply);
    // The test does not close the first box before the second one arrives. The titles are in
    // drawing order, so back() is the newest.
    EXPECT_EQ(boxTitles().back(), "Slot 5 must hold your hero.");

    // A text asking for a string must never read the number as one: the key is shown instead.
    table->set("leaderposerror", "Slot %s must hold your hero.");
    deliver(kMsgG2CUpdateTeam, reply);
    EXPECT_EQ(boxTitles().back(), "leaderposerror");
}

// ---------------------------------------------------------------- capacities

struct CapacityCase {
    // The value put into the message, where the field is wider than 16 bits.
    int wire;
    // The value the manager must hold afterwards, within -32768 to 32767.
    int stored;
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.wire << " -> " << c.stored; }

class CapacityTest : public PlayerDataTest, public ::testing::WithParamInterface<CapacityCase> {};

// One value is sent through three messages into four fields, so each of them has to clamp on its
// own. Cut to 16 bits, 70000 would become 4464 and -40000 would become 25536; clamped they are
// 32767 and -32768.
TEST_P(CapacityTest, SixteenBitFieldsClampInsteadOfWrapping) {
    G2CGetAllCharacter all;
    all.set_role_id(1);
    all.set_deck_size(GetParam().wire);
    all.set_remain_scan_count(GetParam().wire);
    deliver(kMsgG2CGetAllCharacter, all);
    G2CGetAllItem items;
    items.set_box_size(GetParam().wire);
    deliver(kMsgG2CGetAllItem, items);
    G2CGetAllEquip equips;
    equips.set_box_size(GetParam().wire);
    deliver(kMsgG2CGetAllEquip, equips);

    EXPECT_EQ(PlayerDataTestAccess::deckSize(data), GetParam().stored);
    EXPECT_EQ(PlayerDataTestAccess::remainScanCount(data), GetParam().stored);
    EXPECT_EQ(PlayerDataTestAccess::itemBoxSize(data), GetParam().stored);
    EXPECT_EQ(PlayerDataTestAccess::equipBoxSize(data), GetParam().stored);
}

// 32767 and 32768 stand on both sides of the upper limit and give the same result. -5 shows that a
// negative value within the range is kept and not raised to zero.
INSTANTIATE_TEST_SUITE_P(Values, CapacityTest,
                         ::testing::Values(CapacityCase{0, 0}, CapacityCase{120, 120},
                                           CapacityCase{32767, 32767}, CapacityCase{32768, 32767},
                                           CapacityCase{70000, 32767}, CapacityCase{INT_MAX, 32767},
                                           CapacityCase{-5, -5}, CapacityCase{-40000, -32768}));

// ---------------------------------------------------------------- kick

struct KickCase {
    // Becomes the suffix of the test's name through the lambda below. gtest wants it unique, and
    // made of letters, digits and underscores.
    const char* name;
    // False leaves the notice out of the message altogether, which differs from a notice of type 0
    // without texts.
    bool hasNotice;
    // Used only when there is a notice.
    int type;
    // The server's texts in order. For type 0 the first one is the title; in the SmallType case
    // the text is ignored.
    std::vector<std::string> texts;
    std::string title;  // "@key": the string-table text of key
};

class KickTest : public PlayerDataTest, public ::testing::WithParamInterface<KickCase> {};

// The notice's type decides where the title comes from. Without a notice it is a fixed table text,
// type 0 takes the first server text, types up to 9999 share "systemError", and a larger type is
// appended to that key, so 10002 looks up "systemError10002". 12345 has no entry, so the key
// itself is shown.
TEST_P(KickTest, TheBoxIsTitledByTheNotice) {
    P2CKick kick;
    if (GetParam().hasNotice) {
        // mutable_notice() creates the submessage, so the notice counts as present even with type
        // 0 and no texts.
        kick.mutable_notice()->set_type(GetParam().type);
        for (const std::string& t : GetParam().texts) kick.mutable_notice()->add_text(t);
    }
    deliver(kMsgP2CKick, kick);
    const std::string& want = GetParam().title;
    // "@systemError" becomes the table text of "systemError", with + 1 stepping over the mark. A
    // title without the mark is compared as written, which the server's own text and the unknown
    // key need.
    const std::string expected = !want.empty() && want[0] == '@' ? text(want.c_str() + 1) : want;
    EXPECT_EQ(boxTitles(), std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(
    Notices, KickTest,
    ::testing::Values(KickCase{"NoNotice", false, 0, {}, "@userorpwderror"},
                      // The server's own text, shown verbatim: never a format.
                      KickCase{"ServerText", true, 0, {"100% full: %s%n", "second"}, "100% full: %s%n"},
                      KickCase{"ServerTextMissing", true, 0, {}, ""},
                      KickCase{"SmallType", true, 7, {"ignored"}, "@systemError"},
                      KickCase{"TypeAtBound", true, 9999, {}, "@systemError"},
                      KickCase{"LargeType", true, 10002, {}, "@systemError10002"},
                      KickCase{"UnknownLargeType", true, 12345, {}, "systemError12345"}),
    [](const ::testing::TestParamInfo<KickCase>& info) { return std::string(info.param.name); });

// The kick must set the expected-disconnect flag before the connection goes away, because the
// later close reads that flag to decide whether to open a box of its own.
TEST_F(PlayerDataTest, AKickIsAnExpectedDisconnectSoOnlyItsBoxShows) {
    // Starts from a known false, so the true found below can only come from the kick.
    CPublicDataManager::getHinstance()->setExpectedDisconnect(false);
    P2CKick kick;
    kick.mutable_notice()->set_type(10002);
    deliver(kMsgP2CKick, kick);
    EXPECT_TRUE(CPublicDataManager::getHinstance()->isExpectedDisconnect());

    // The server closes after the kick.
    server().dropConnection();
    // Leaves several frames for the client to notice the close and for a second box, if one were
    // opened, to reach the stage.
    client().step(5);
    EXPECT_FALSE(NetServer::isConnected());
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("systemError10002")});
}

// The kick box's button: on the login scene it closes the connection; anywhere else it logs off.
TEST_F(PlayerDataTest, TheKickBoxOnTheLoginSceneClosesTheConnection) {
    // The button acts according to the running scene, so the test first makes sure that it is the
    // login scene.
    ASSERT_NE(CLoginScene::m_this, nullptr);
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), CLoginScene::m_this);
    // Has to come before the tap: it swaps the log-off hook for a counter, so a log-off is counted
    // and not carried out. TearDown puts the hook back.
    watchLogOff();
    deliver(kMsgP2CKick, P2CKick());
    GUIMessageBox* box = testsupport::findFirst<GUIMessageBox>(nullptr, true);
    ASSERT_NE(box, nullptr);
    // The tap goes through the real button, so the callback bound to the kick box is what runs.
    ASSERT_TRUE(client().tap(box->getOkButton()));
    client().step(2);
    EXPECT_FALSE(NetServer::isConnected());
    // A closed connection alone could also follow from a log-off; the zero count rules that way
    // out.
    EXPECT_EQ(logOffs, 0);
    EXPECT_TRUE(boxTitles().empty());
}

TEST_F(PlayerDataTest, TheKickBoxElsewhereLogsOff) {
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    // The replacement has to take effect before the kick arrives, or the login scene could still
    // be the running one.
    client().step(2);
    watchLogOff();
    deliver(kMsgP2CKick, P2CKick());
    GUIMessageBox* box = testsupport::findFirst<GUIMessageBox>(nullptr, true);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(client().tap(box->getOkButton()));
    client().step(2);
    // Exactly one, so a single tap does not log off twice.
    EXPECT_EQ(logOffs, 1);
}

TEST_F(PlayerDataTest, WithoutAKickALostConnectionShowsItsBox) {
    // The contrast to the test above: the same close, not expected.
    CPublicDataManager::getHinstance()->setExpectedDisconnect(false);
    server().dropConnection();
    client().step(5);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("lianjieshibai")});
}

// ---------------------------------------------------------------- base data, resources, characters

TEST_F(PlayerDataTest, BaseDataFillsTheActionPointsAndAppliesEachResource) {
    G2CInitData init;
    init.set_level(7);
    init.set_exp(120);
    init.set_ap(30);
    init.set_ap_max(50);
    init.set_ap_buff(2);
    // The entry belongs to the message, so the pointer stays valid as long as init does and is not
    // freed here.
    G2CRes* gold = init.add_res();
    gold->set_type(kResTypeGold);
    gold->set_value(900);
    deliver(kMsgG2CInitData, init);
    EXPECT_EQ(PlayerDataTestAccess::baseData(data).level(), 7);
    EXPECT_EQ(PlayerDataTestAccess::actionPoint(data), 30);
    EXPECT_EQ(PlayerDataTestAccess::actionPointMax(data), 50);
    EXPECT_EQ(PlayerDataTestAccess::actionPointBuff(data), 2);
    EXPECT_EQ(PlayerDataTestAccess::gold(data), 900);
    EXPECT_TRUE(client().logContains("act:30,maxAct:50"));
    EXPECT_TRUE(client().logContains("update my gold,count->900"));
}

TEST_F(PlayerDataTest, AResourceUpdateWithGoldAndGemsRefreshesTheHeadOnceAndReplacesBoth) {
    // The starting amounts differ from those sent, so 100 and 7 prove a replacement; adding would
    // give 105 and 13.
    PlayerDataTestAccess::gold(data) = 5;
    PlayerDataTestAccess::gems(data) = 6;
    int heads = 0;
    // Counts the head's announcements only. The listener holds a reference to the local counter,
    // so it has to be removed before the test returns.
    const int id = data->addChangeListener([&](EPlayerDataPart p) { heads += p == EPlayerDataPart::kHead; });
    // Earlier messages may already have raised the revision, so only the difference from here on
    // is checked.
    const unsigned before = data->getRevision(EPlayerDataPart::kHead);
    G2CUpdateRes update;
    G2CRes* g = update.add_res();
    g->set_type(kResTypeGold);
    g->set_value(100);
    G2CRes* m = update.add_res();
    m->set_type(kResTypeGem);
    m->set_value(7);
    deliver(kMsgG2CUpdateRes, update);
    data->removeChangeListener(id);
    EXPECT_EQ(PlayerDataTestAccess::gold(data), 100);
    EXPECT_EQ(PlayerDataTestAccess::gems(data), 7);
    // Two changes of the head in one dispatch pass: two revisions, one announcement.
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(data->getRevision(EPlayerDataPart::kHead), before + 2);

    // The wire's value is unsigned 32-bit, the field signed: a larger value saturates.
    g->set_value(3000000000u);
    // Removes one entry from index 1, the gem. The gold entry at index 0 is untouched, so g still
    // points at it and the message now holds gold alone.
    update.mutable_res()->DeleteSubrange(1, 1);
    deliver(kMsgG2CUpdateRes, update);
    // 3000000000 lies above 2147483647; a plain conversion to the signed field would turn it into
    // -1294967296.
    EXPECT_EQ(PlayerDataTestAccess::gold(data), INT32_MAX);
}

// Marking only notes the part; the listeners hear of it in the next frame. Three marks on two
// parts give two calls, because the repeated kItems is merged.
TEST_F(PlayerDataTest, AChangeOutsideADispatchPassIsAnnouncedOnceAtTheNextFrame) {
    std::vector<EPlayerDataPart> seen;
    const int id = data->addChangeListener([&](EPlayerDataPart p) { seen.push_back(p); });
    data->markChanged(EPlayerDataPart::kItems);
    data->markChanged(EPlayerDataPart::kItems);
    data->markChanged(EPlayerDataPart::kTeam);
    // No listener may run from inside markChanged() itself.
    EXPECT_TRUE(seen.empty());
    client().step(1);
    EXPECT_EQ(seen, (std::vector<EPlayerDataPart>{EPlayerDataPart::kItems, EPlayerDataPart::kTeam}));
    // A second frame without new marks must stay silent, which shows that the pending parts were
    // emptied after the first.
    client().step(1);
    EXPECT_EQ(seen.size(), 2u);
    data->removeChangeListener(id);
}

// The values are taken as they are and not added to what was there.
TEST_F(PlayerDataTest, ActionPointUpdateReplacesPointsBuffAndPurchases) {
    G2CUpdateAP ap;
    ap.set_ap(12);
    ap.set_ap_buff(3);
    ap.set_remain_buy_count(4);
    deliver(kMsgG2CUpdateAP, ap);
    EXPECT_EQ(PlayerDataTestAccess::actionPoint(data), 12);
    EXPECT_EQ(PlayerDataTestAccess::actionPointBuff(data), 3);
    EXPECT_EQ(PlayerDataTestAccess::remainBuyApCount(data), 4);
    EXPECT_TRUE(client().logContains("update action:12"));
}

// The leader is the character in the team's first slot, here id 1. Raising character 2 to 9 leaves
// the player's level at 3, while raising character 1 to 12 sets it to 12 as well.
TEST_F(PlayerDataTest, ALeaderPropertyUpdateSetsThePlayersLevelAnotherCharactersDoesNot) {
    G2CGetAllCharacter all;
    all.set_role_id(1);
    all.set_deck_size(50);
    all.set_remain_scan_count(3);
    *all.add_character() = datatest::character(1, 0, 3);
    *all.add_character() = datatest::character(2, 6, 3);
    deliver(kMsgG2CGetAllCharacter, all);
    deliver(kMsgG2CTeam, datatest::team({1, 2}));
    // A known starting level, different from 9, 12 and 50, so each check below can tell which
    // update reached it.
    PlayerDataTestAccess::baseData(data).set_level(3);

    G2CUpdateCharacterProperty other;
    other.set_character_id(2);
    other.set_level(9);
    deliver(kMsgG2CUpdateCharacterProperty, other);
    EXPECT_EQ(data->getMyRoleByCharId(2)->level(), 9);
    EXPECT_EQ(PlayerDataTestAccess::baseData(data).level(), 3);

    G2CUpdateCharacterProperty leader;
    leader.set_character_id(1);
    leader.set_level(12);
    leader.set_atk(99);
    deliver(kMsgG2CUpdateCharacterProperty, leader);
    const G2CCharacter* c = data->getMyRoleByCharId(1);
    EXPECT_EQ(c->level(), 12);
    EXPECT_EQ(c->atk(), 99);
    EXPECT_EQ(c->hp(), 100);  // absent: kept
    EXPECT_EQ(PlayerDataTestAccess::baseData(data).level(), 12);

    // Unknown id: nothing.
    G2CUpdateCharacterProperty unknown;
    unknown.set_character_id(77);
    unknown.set_level(50);
    deliver(kMsgG2CUpdateCharacterProperty, unknown);
    // Still the leader's 12: the 50 sent for an id nobody holds has not leaked into the player's
    // level.
    EXPECT_EQ(PlayerDataTestAccess::baseData(data).level(), 12);
}

TEST_F(PlayerDataTest, CharactersAreAddedRemovedAndNamed) {
    PlayerDataTestAccess::roleProfile(data).set_name("Hero");
    deliver(kMsgG2CCharacter, datatest::character(4, 0));
    deliver(kMsgG2CCharacter, datatest::character(5, 1));
    // Template 4242 is not in the role table, yet the character is still stored; only its name
    // lookup falls back below.
    deliver(kMsgG2CCharacter, datatest::character(6, 4242));
    ASSERT_EQ(data->getMyRoles().size(), 3u);
    // Indices follow the order of arrival, counted from 0.
    EXPECT_EQ(data->getMyRoleByIndex(1)->character_id(), 5);
    // With three characters the valid indices are 0 to 2, so 3 is the first one past the end; both
    // ends give null and do not read outside the list.
    EXPECT_EQ(data->getMyRoleByIndex(3), nullptr);
    EXPECT_EQ(data->getMyRoleByIndex(-1), nullptr);
    // The argument lists the character to leave out, so two of three remain.
    EXPECT_EQ(data->getMyRoles({5}).size(), 2u);
    EXPECT_EQ(data->getRoleNameByRoleDBId(5, false),
              CRoleConfig::getHinstance()->getRoleConfigById(1)->Character_Name_Name);
    // With true the profile's name is returned in place of the template's.
    EXPECT_EQ(data->getRoleNameByRoleDBId(5, true), "Hero");
    EXPECT_EQ(data->getRoleNameByRoleDBId(6, false), "null");   // no such template
    EXPECT_EQ(data->getRoleNameByRoleDBId(99, false), "null");  // no such character

    G2CRemoveCharacter remove;
    remove.set_character_id(5);
    deliver(kMsgG2CRemoveCharacter, remove);
    // Nobody holds 55, so this second removal must change nothing: two characters remain, not one.
    remove.set_character_id(55);
    deliver(kMsgG2CRemoveCharacter, remove);
    EXPECT_EQ(data->getMyRoles().size(), 2u);
    EXPECT_EQ(data->getMyRoleByCharId(5), nullptr);
}

// ---------------------------------------------------------------- items and equipment

TEST_F(PlayerDataTest, StacksOfOneTemplateCountTogetherAndBattleItemsTakeTheFirstStack) {
    G2CGetAllItem all;
    all.set_box_size(40);
    *all.add_item() = datatest::item(1, 30001, 5);   // battle potion
    *all.add_item() = datatest::item(2, 30010, 3);   // material
    *all.add_item() = datatest::item(3, 30001, 99);  // the same potion again
    *all.add_item() = datatest::item(4, 30004, 1);   // battle tonic
    deliver(kMsgG2CGetAllItem, all);

    EXPECT_EQ(data->getItemCountByTemplateId(30001), 104);
    EXPECT_EQ(data->getItemByTemplateId(30001)->item_id(), 1u);
    const std::vector<Item> fight = data->getFightItems({});
    // Four stacks shrink to two: the material is no battle item, and the second potion stack is
    // represented by the first.
    ASSERT_EQ(fight.size(), 2u);
    EXPECT_EQ(fight[0].item_id(), 1u);
    EXPECT_EQ(fight[1].item_id(), 4u);
    // The argument names templates to leave out; without 30001 only the tonic remains.
    EXPECT_EQ(data->getFightItems({30001}).size(), 1u);
    EXPECT_EQ(data->getMyAllItemsWithFilterTemplateId({30001}).size(), 2u);
}

// Adding, changing and deleting a held stack each run the callback once. An id that is not held
// runs nothing, so the count goes 1, 2, 2, 3.
TEST_F(PlayerDataTest, ItemChangesRunTheItemCallbackOnlyForStacksHeld) {
    int calls = 0;
    data->setItemChangCall(engine::CallFunc::create([&] { ++calls; }));
    deliver(kMsgG2CItem, datatest::item(8, 30002, 2));
    EXPECT_EQ(calls, 1);
    G2CUpdateItem update;
    update.set_item_id(8);
    update.set_count(6);
    deliver(kMsgG2CUpdateItem, update);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(data->getItemCountByTemplateId(30002), 6);
    // Stack 9 was never received, so both the update and the deletion for it must leave the count
    // at 2.
    update.set_item_id(9);
    deliver(kMsgG2CUpdateItem, update);
    G2CDeleteItem del;
    del.set_item_id(9);
    deliver(kMsgG2CDeleteItem, del);
    EXPECT_EQ(calls, 2);
    del.set_item_id(8);
    deliver(kMsgG2CDeleteItem, del);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(data->getItemByTemplateId(30002), nullptr);
    // The callback refers to the local counter, so it must be taken out before the test returns.
    data->setItemChangCall(nullptr);
}

// A piece counts as worn when its character id is above zero; 0 and -1 both mean free. Of the
// weapons 100, 101 and 103 the axe 101 is therefore left out, and the cap has another type.
TEST_F(PlayerDataTest, EquipmentByTypeNeverHoldsAWornPiece) {
    G2CGetAllEquip all;
    all.set_box_size(30);
    *all.add_equip() = datatest::equip(100, 20101, 0);   // sword, free
    *all.add_equip() = datatest::equip(101, 20102, 3);   // axe, worn by character 3
    *all.add_equip() = datatest::equip(102, 20201, 0);   // cap
    *all.add_equip() = datatest::equip(103, 20103, -1);  // spear, not worn
    deliver(kMsgG2CGetAllEquip, all);

    std::vector<Equip> weapons = data->getEquipsByType(kEquipTypeWeapon, {});
    ASSERT_EQ(weapons.size(), 2u);
    EXPECT_EQ(weapons[0].equip_id(), 100u);
    EXPECT_EQ(weapons[1].equip_id(), 103u);
    EXPECT_TRUE(client().logContains("getEquipsByType has role:3"));
    // This list holds equipment ids to leave out, whereas the one for getEquips() below holds
    // template ids.
    EXPECT_EQ(data->getEquipsByType(kEquipTypeWeapon, {100}).size(), 1u);
    // getEquips() does not look at the wearer, so the worn axe is counted: four pieces less the
    // sword.
    EXPECT_EQ(data->getEquips({20101}).size(), 3u);
    EXPECT_EQ(data->getEquipsById(102)->template_id(), 20201);
    EXPECT_EQ(data->getEquipsByTemplateId(20103)->equip_id(), 103u);

    // Taking the axe off makes it free; the update runs no callback.
    int calls = 0;
    data->setEquipChangCall(engine::CallFunc::create([&] { ++calls; }));
    G2CUpdateEquip off;
    off.set_equip_id(101);
    off.set_character_id(0);
    deliver(kMsgG2CUpdateEquip, off);
    EXPECT_EQ(data->getEquipsByType(kEquipTypeWeapon, {}).size(), 3u);
    EXPECT_EQ(calls, 0);
    G2CDeleteEquip del;
    del.set_equip_id(100);
    deliver(kMsgG2CDeleteEquip, del);
    // Deleting runs the callback, while the addition below does not, unlike items, where an
    // addition runs it as well.
    EXPECT_EQ(calls, 1);
    deliver(kMsgG2CEquip, datatest::equip(104, 20104, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(data->getEquips({}).size(), 4u);
    data->setEquipChangCall(nullptr);
}

// ---------------------------------------------------------------- quest progress, guide, clearing

TEST_F(PlayerDataTest, QuestProgressWithoutACurrentQuestOpensNothing) {
    engine::Scene* before = engine::Director::getInstance()->getRunningScene();
    deliver(kMsgG2CGetQuest, datatest::quest(10002, 0, kQuestStateInvalid, kQuestStateBattle1Start));
    client().step(2);
    EXPECT_TRUE(client().logContains("msg.current_quest_id()==0"));
    EXPECT_EQ(data->getTaskState().quest_id(), 10002);
    EXPECT_EQ(CPublicDataManager::getHinstance()->getOpenCityIndex(), CPublicDataManager::openCityFor(10002));
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), before);
}

// An interrupted quest reopens over the main scene through the fight control: by state, the fight
// requested again, or the own fighters dressed from the team when the player stopped between two battles, or
// the summary; the scene is pushed after the reply.
class QuestResumeTest : public PlayerDataTest {
protected:
    void SetUp() override {
        PlayerDataTest::SetUp();
        // A fatal gtest failure leaves only the function it happened in, so the base SetUp's
        // result has to be checked before going on.
        if (HasFatalFailure()) return;
        // Prepares a challenge on purpose, so resume() can show that the quest takes its place.
        CFightControl::getHinstance()->setFightRequest(SFightRequest::challenge(42, "Me", "Them"));
        G2CGetAllCharacter all;
        all.set_role_id(1);
        all.set_deck_size(50);
        all.set_remain_scan_count(0);
        *all.add_character() = datatest::character(1, 0, 5);
        *all.add_character() = datatest::character(2, 6, 5);
        deliver(kMsgG2CGetAllCharacter, all);
        // Slot 1 empty, slot 2 a character the player does not hold.
        deliver(kMsgG2CTeam, datatest::team({1, -1, 99, 2, -1}));
        // Drops what the preparation sent, so the tests count only the requests made by the
        // resumed quest.
        server().clearSent();
        below = engine::Director::getInstance()->getRunningScene();
    }

    // The pair of states decides the way back: state is where the player stopped, next is what
    // comes after it. The checks here hold for every way, so the tests add only what differs.
    void resume(EQuestState state, EQuestState next) {
        deliver(kMsgG2CGetQuest, datatest::quest(10001, 10001, state, next));
        client().step(2);
        EXPECT_EQ(data->getTaskState().current_quest_id(), 10001);
        EXPECT_EQ(data->getTaskState().current_quest_state(), state);
        // The resumed battle is the quest, whatever was prepared before.
        EXPECT_FALSE(CFightControl::getHinstance()->isChallenge());
        EXPECT_EQ(CFightControl::getHinstance()->getFightRequest().questId, 10001);
    }

    engine::Scene* running() const { return engine::Director::getInstance()->getRunningScene(); }

    // The scene that ran before the quest message, for the test in which nothing may be opened.
    engine::Scene* below = nullptr;
};

TEST_F(QuestResumeTest, ANotYetBegunQuestRequestsItsFirstBattleAndPushesTheFight) {
    resume(kQuestStateInvalid, kQuestStateBattle1Start);
    ASSERT_EQ(server().countSent(kMsgC2GQuest), 1);
    const C2GQuest sent = server().lastSent<C2GQuest>(kMsgC2GQuest);
    EXPECT_EQ(sent.quest_id(), 10001);
    EXPECT_EQ(sent.state(), kQuestStateBattle1Start);
    // The cast to the base class gives both sides the same pointer type for the comparison.
    EXPECT_EQ(running(), static_cast<engine::Scene*>(CPublicDataManager::getHinstance()->getFightScene()));
}

// The same state twice means the battle was begun but not finished, so it is requested from its
// start.
TEST_F(QuestResumeTest, AQuestStoppedInABattleRequestsThatBattleAgain) {
    resume(kQuestStateBattle1Start, kQuestStateBattle1Start);
    ASSERT_EQ(server().countSent(kMsgC2GQuest), 1);
    EXPECT_EQ(server().lastSent<C2GQuest>(kMsgC2GQuest).state(), kQuestStateBattle1Start);
    EXPECT_EQ(running(), static_cast<engine::Scene*>(CPublicDataManager::getHinstance()->getFightScene()));
}

// Differing battle states mean the first battle is over and the second not begun. No request goes
// out, and the fighters have to be built from the team and the characters held.
TEST_F(QuestResumeTest, BetweenTwoBattlesTheFightersAreDressedFromTheTeamSkippingEmptyAndMissingSlots) {
    resume(kQuestStateBattle1Start, kQuestStateBattle2Start);
    EXPECT_FALSE(server().hasSent(kMsgC2GQuest)) << "the player goes on with the next-wave arrow";
    CFightScene* fight = CPublicDataManager::getHinstance()->getFightScene();
    ASSERT_EQ(running(), static_cast<engine::Scene*>(fight));
    // Follows from the team {1, -1, 99, 2, -1}: slots 1 and 4 are empty and 99 is not held, so
    // only slots 0 and 3 show a fighter.
    const std::vector<bool> shown = {true, false, false, true, false};
    for (int slot = 0; slot < 5; ++slot) {
        IGameObject* fighter = fight->getMyRoleAtPos(slot);
        // Each slot has its fighter object even when nobody stands there; an unused one is hidden,
        // not missing.
        ASSERT_NE(fighter, nullptr) << slot;
        EXPECT_EQ(fighter->isVisible(), shown[static_cast<std::size_t>(slot)]) << "slot " << slot;
    }
    // The tag holds the character id, so slot 3 has tag 2: characters keep their slot and do not
    // move up over the gaps.
    EXPECT_EQ(fight->getMyRoleAtPos(0)->getTag(), 1);
    EXPECT_EQ(fight->getMyRoleAtPos(3)->getTag(), 2);
}

TEST_F(QuestResumeTest, AQuestStoppedAtTheSummaryOpensTheSummaryScene) {
    resume(kQuestStateSummaryStart, kQuestStateSummaryEnd);
    // The cast gives null when the running scene is of another type, so this checks the kind of
    // scene without needing its pointer.
    EXPECT_NE(dynamic_cast<CCountScene*>(running()), nullptr);
}

TEST_F(QuestResumeTest, AQuestWhoseSummaryEndedOnlyLogs) {
    resume(kQuestStateSummaryEnd, kQuestStateInvalid);
    EXPECT_TRUE(client().logContains("kQuestStateSummaryEnd taskState:7"));
    EXPECT_FALSE(server().hasSent(kMsgC2GQuest));
    // The scene is the very one from SetUp, so nothing was pushed over it.
    EXPECT_EQ(running(), below);
}

TEST_F(PlayerDataTest, TheGuideStepIsStored) {
    G2CGetGuide guide;
    guide.set_step(4);
    deliver(kMsgG2CGetGuide, guide);
    EXPECT_EQ(PlayerDataTestAccess::guideStep(data), 4);
}

TEST_F(PlayerDataTest, ClearingEmptiesThePlayersPossessionsAndKeepsTheProfile) {
    PlayerDataTestAccess::roleProfile(data).set_name("Hero");
    PlayerDataTestAccess::gold(data) = 10;
    PlayerDataTestAccess::gems(data) = 20;
    PlayerDataTestAccess::guideStep(data) = 3;
    deliver(kMsgG2CCharacter, datatest::character(1, 0));
    deliver(kMsgG2CItem, datatest::item(1, 30001, 1));
    deliver(kMsgG2CEquip, datatest::equip(1, 20101, 0));
    deliver(kMsgG2CTeam, datatest::team({1, 2, 3, 4, 5}));
    // A quest whose summary has ended opens no scene, yet it leaves a current quest id of 10004
    // for the clearing to reset.
    deliver(kMsgG2CGetQuest, datatest::quest(10004, 10004, kQuestStateSummaryEnd, kQuestStateInvalid));

    data->clearCurrentPlayerData();
    EXPECT_TRUE(data->getMyRoles().empty());
    EXPECT_TRUE(data->getMyAllItemsWithFilterTemplateId({}).empty());
    EXPECT_TRUE(data->getEquips({}).empty());
    EXPECT_EQ(teamSlots(), (std::vector<int>{-1, -1, -1, -1, -1}));
    for (int slot = 0; slot < 5; ++slot) EXPECT_TRUE(data->isTeamMember(-1));
    EXPECT_FALSE(data->isTeamMember(1));
    EXPECT_EQ(data->getTaskState().current_quest_id(), 0);
    // Only the current quest is reset; quest_id keeps its value, as do the guide step and the
    // profile's name.
    EXPECT_EQ(data->getTaskState().quest_id(), 10004);
    EXPECT_EQ(PlayerDataTestAccess::gold(data), 0);
    EXPECT_EQ(PlayerDataTestAccess::gems(data), 0);
    EXPECT_EQ(PlayerDataTestAccess::guideStep(data), 3);
    EXPECT_EQ(PlayerDataTestAccess::roleProfile(data).name(), "Hero");
}

// Made at start-up, before any connection: a refused login (6100001) finds its handler.
class PlayerDataStartUpTest : public testsupport::ScreenTest {};

TEST_F(PlayerDataStartUpTest, TheManagerAndTheHostHandlersExistBeforeAnyAnswer) {
    // Reads m_this directly, so the check does not go through getHinstance() and sees only what
    // start-up has made.
    EXPECT_NE(CPlayerDataManager::m_this, nullptr);
    EXPECT_TRUE(CGameMsgHandlerManager::getHinstance()->IsRegistered(kMsgP2CKick));
    EXPECT_TRUE(static_cast<bool>(host::nativeHandlers().onLoginSuccess));
    EXPECT_TRUE(static_cast<bool>(host::nativeHandlers().onScanEnd));
}

// Uses EXPECT and prints the code, so one run names every code that lacks a handler and does not
// stop at the first.
TEST_F(PlayerDataTest, EveryHandlerIsRegisteredForItsCode) {
    for (EMsgS2CCode code : {kMsgP2CKick,
                             kMsgP2CEnterGame,
                             kMsgG2CInitData,
                             kMsgG2CEnterWorld,
                             kMsgG2CUpdateRes,
                             kMsgG2CUpdateAP,
                             kMsgG2CGetAllCharacter,
                             kMsgG2CCharacter,
                             kMsgG2CRemoveCharacter,
                             kMsgG2CUpdateCharacterProperty,
                             kMsgG2CGetAllItem,
                             kMsgG2CItem,
                             kMsgG2CDeleteItem,
                             kMsgG2CUpdateItem,
                             kMsgG2CGetAllEquip,
                             kMsgG2CEquip,
                             kMsgG2CDeleteEquip,
                             kMsgG2CUpdateEquip,
                             kMsgG2CTeam,
                             kMsgG2CUpdateTeam,
                             kMsgG2CGetQuest,
                             kMsgG2CGetGuide})
        EXPECT_TRUE(CGameMsgHandlerManager::getHinstance()->IsRegistered(code)) << code;
}

}  // namespace
