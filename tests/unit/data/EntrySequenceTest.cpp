// The entry into the game: each reply triggers the next request, and the team reply opens the main
// scene with the home view. The fake server answers every request as the game server does, so the order of
// what the client sent and of what it logged can be read off the frames and the log.

#include <gtest/gtest.h>
#include "PlayerDataAccess.h"

#include <algorithm>

#include "PlayerDataFixture.h"
#include "data/PublicDataManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "res/ResConfig.h"
#include "view/Waiting.h"
#include "view/game/FightScene.h"
#include "view/main/HomeView.h"
#include "view/main/MainScene.h"
#include "view/scan/ScanView.h"

namespace {

using datatest::PlayerDataTest;
using namespace net_protocol;

// One id for the profile, the enter-game request and the character list, so that the three agree.
constexpr std::uint64_t kRoleId = 42;

// Plays the game server from a frame hook: a test calls requestEnterGame and steps the client, and
// each request that comes in is answered by its code. The fields at the end shape the answers and
// are read when a request arrives, so a test sets them before it starts the entry.
class EntrySequenceTest : public PlayerDataTest {
protected:
    void SetUp() override {
        PlayerDataTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only; without this check
        // the lines below would go on with a fixture that is half built.
        if (HasFatalFailure()) return;
        server().setOnFrame([this](const testsupport::FakeServer::Frame& f) { answer(f.code); });
        // The tests begin at requestEnterGame, with no login before it, so the role is written
        // straight into the profile.
        PlayerDataTestAccess::roleProfile(data).set_role_id(kRoleId);
        PlayerDataTestAccess::roleProfile(data).set_name("Hero");
        PlayerDataTestAccess::roleProfile(data).set_type(kRoleTypeAtkMale);
    }

    // The game server's answers to the entry's requests.
    void answer(std::int32_t code) {
        switch (code) {
            case kMsgC2PEnterGame:
                // The kick takes the place of the enter-game answer, so the chain stops at its
                // first link and no later request is provoked.
                if (kickInsteadOfEntry) {
                    P2CKick kick;
                    kick.mutable_notice()->set_type(10002);
                    server().reply(kMsgP2CKick, kick);
                } else {
                    server().reply(kMsgP2CEnterGame);
                }
                break;
            case kMsgC2GEnterWorld: {
                // One request gets two replies, and their order matters: the init data fills
                // level, points and gold first, then the enter-world reply sets off the requests
                // for the characters and the guide.
                G2CInitData init;
                init.set_level(4);
                init.set_exp(10);
                init.set_ap(20);
                init.set_ap_max(40);
                init.set_ap_buff(0);
                G2CRes* gold = init.add_res();
                gold->set_type(kResTypeGold);
                gold->set_value(1500);
                server().reply(kMsgG2CInitData, init);
                server().reply(kMsgG2CEnterWorld);
                break;
            }
            case kMsgC2GGetAllCharacter: {
                G2CGetAllCharacter all;
                all.set_role_id(kRoleId);
                // Template ids come out as 0, 7 and 8 for the characters 1, 2 and 3.
                for (int id = 1; id <= 3; ++id)
                    *all.add_character() = datatest::character(id, id == 1 ? 0 : 5 + id);
                all.set_deck_size(50);
                all.set_remain_scan_count(5);
                server().reply(kMsgG2CGetAllCharacter, all);
                break;
            }
            case kMsgC2GGetGuide: {
                G2CGetGuide guide;
                guide.set_step(2);
                server().reply(kMsgG2CGetGuide, guide);
                break;
            }
            case kMsgC2GGetAllItem: {
                G2CGetAllItem items;
                items.set_box_size(40);
                *items.add_item() = datatest::item(1, 30001, 3);
                server().reply(kMsgG2CGetAllItem, items);
                break;
            }
            case kMsgC2GGetAllEquip: {
                G2CGetAllEquip equips;
                equips.set_box_size(30);
                *equips.add_equip() = datatest::equip(1, 20101, 1);
                server().reply(kMsgG2CGetAllEquip, equips);
                break;
            }
            case kMsgC2GGetTeam:
                // Fewer than five ids may be sent; the slots without one read -1 afterwards, so
                // {1, 2, 3} becomes {1, 2, 3, -1, -1}.
                server().reply(kMsgG2CTeam, datatest::team(teamIds));
                break;
            case kMsgC2GGetQuest:
                // questInProgress switches the current quest id between 10001 and 0. With 0 the
                // log reads msg.current_quest_id()==0 and the main scene stays on top; with 10001
                // the fight opens over it.
                server().reply(kMsgG2CGetQuest,
                               datatest::quest(10001, questInProgress ? 10001 : 0, questState,
                                               questInProgress ? questState : kQuestStateBattle1Start));
                break;
            // Other requests, such as those the main scene sends once it is open, stay unanswered.
            default:
                break;
        }
    }

    bool mainSceneRuns() const {
        // The null check keeps a stage without a running scene from passing, as null would equal
        // null. A scene pushed over the main scene makes this false too, though the main scene
        // still exists.
        return CMainScene::m_this != nullptr &&
               engine::Director::getInstance()->getRunningScene() == CMainScene::m_this;
    }

    // Whether `wanted` appear in `lines` in this order (each a substring of a line; others may come between).
    static ::testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                              const std::vector<std::string>& wanted) {
        auto at = lines.begin();
        for (const std::string& w : wanted) {
            // The search goes on from the line after the last match, so one line cannot serve two
            // entries. With lines {"b", "a"} and wanted {"a", "b"}, "a" is found in the second
            // line, nothing is left for "b", and the failure names "b".
            at = std::find_if(at, lines.end(),
                              [&](const std::string& l) { return l.find(w) != std::string::npos; });
            if (at == lines.end())
                return ::testing::AssertionFailure() << "\"" << w << "\" missing or out of order";
            ++at;
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<int> teamIds = {1, 2, 3};
    bool kickInsteadOfEntry = false;
    bool questInProgress = false;
    EQuestState questState = kQuestStateInvalid;
};

TEST_F(EntrySequenceTest, EachReplyTriggersTheNextRequestAndTheTeamOpensTheMainScene) {
    data->requestEnterGame(kRoleId);
    ASSERT_TRUE(client().stepUntil([&] { return mainSceneRuns(); }, 30)) << logText();
    client().step(2);

    // What the server received, in order, and with what (the main scene's own requests come after).
    const std::vector<std::int32_t> entry = {kMsgC2PEnterGame, kMsgC2GEnterWorld, kMsgC2GGetAllCharacter,
                                             kMsgC2GGetGuide,  kMsgC2GGetAllItem, kMsgC2GGetAllEquip,
                                             kMsgC2GGetTeam,   kMsgC2GGetQuest};
    const std::vector<std::int32_t> sent = server().sentCodes();
    // Guards the iterator arithmetic below, which would run past the end of a shorter list. Only
    // the first eight codes are compared, so later requests do not disturb the check.
    ASSERT_GE(sent.size(), entry.size());
    EXPECT_EQ(std::vector<std::int32_t>(sent.begin(), sent.begin() + static_cast<long>(entry.size())), entry);
    EXPECT_EQ(server().lastSent<C2PEnterGame>(kMsgC2PEnterGame).role_id(), kRoleId);

    // The log tells the same story, each handler's line between its reply and the request it sends.
    const std::vector<std::string> log = logSince("send code : 6000004");
    // The four sends after _onRecvPlayerRoles stand before the first of their replies: items,
    // equipment, team and quest are asked for together, none waiting for another's answer. The
    // team lines count positions from 1, while getTeamInfo() counts from 0.
    EXPECT_TRUE(
        inOrder(log, {"send code : 6000004",        "recv code : 6100005",     "_onEnterGame",
                      "send code : 6200001",        "recv code : 6300001",     "act:20,maxAct:40",
                      "update my gold,count->1500", "recv code : 6300002",     "send code : 6200200",
                      "send code : 6201400",        "recv code : 6300200",     "_onRecvPlayerRoles",
                      "send code : 6200300",        "send code : 6200400",     "send code : 6200500",
                      "send code : 6200600",        "recv code : 6300300",     "recv code : 6300400",
                      "_onGetAllEquipsResult",      "recv code : 6300500",     "team pos: 1 , Role id:1",
                      "team pos: 2 , Role id:2",    "team pos: 3 , Role id:3", "team pos: 4 , Role id:-1",
                      "team pos: 5 , Role id:-1",   "recv code : 6300600",     "msg.current_quest_id()==0"}));

    // The data the entry filled.
    EXPECT_EQ(PlayerDataTestAccess::baseData(data).level(), 4);
    // The 1500 arrived as a resource entry of the init data, not as a field of its own, so this
    // also checks that the entry was sorted by its type.
    EXPECT_EQ(PlayerDataTestAccess::gold(data), 1500);
    EXPECT_EQ(data->getMyRoles().size(), 3u);
    EXPECT_EQ(PlayerDataTestAccess::deckSize(data), 50);
    EXPECT_EQ(data->getItemCountByTemplateId(30001), 3);
    EXPECT_EQ(data->getEquips({}).size(), 1u);
    EXPECT_EQ(data->getTeamInfo(), (std::vector<int>{1, 2, 3, -1, -1}));
    EXPECT_EQ(PlayerDataTestAccess::guideStep(data), 2);
    EXPECT_FALSE(data->isEnteringGame());

    // The main scene opened with the home view; the tutorial, two steps done, resumes at the third,
    // which wants the scan view.
    EXPECT_EQ(CMainScene::m_this->getCurrentView(), CScanView::m_this);
}

// Steps one frame at a time to catch the very frame in which the team arrives. Slot 0 tells it: -1
// before, 1 after, since teamIds begins with 1. Up to that frame the indicator must be shown; in
// it the indicator is gone but the main scene does not run yet, as the switch waits for a later
// frame.
TEST_F(EntrySequenceTest, TheBusyIndicatorStaysUpUntilTheTeamAndTheSceneChangesAfterTheReply) {
    data->requestEnterGame(kRoleId);
    ASSERT_NE(CWaiting::m_this, nullptr);
    EXPECT_TRUE(CWaiting::m_this->isShown());
    bool teamSeen = false;
    for (int frame = 0; frame < 30 && !mainSceneRuns(); ++frame) {
        const bool hadTeam = data->getTeamInfo()[0] != -1;
        client().step(1);
        if (!hadTeam && data->getTeamInfo()[0] != -1) {
            teamSeen = true;
            // The frame that handled the team did not switch the scene from inside the handler.
            EXPECT_FALSE(mainSceneRuns());
            EXPECT_FALSE(CWaiting::m_this->isShown());
        } else if (!teamSeen) {
            EXPECT_TRUE(CWaiting::m_this->isShown()) << "frame " << frame;
        }
    }
    // The loop also ends when its 30 frames run out, and its checks could then pass without a team
    // ever arriving; these two rule that out.
    EXPECT_TRUE(teamSeen);
    EXPECT_TRUE(mainSceneRuns());
}

TEST_F(EntrySequenceTest, ALaterTeamMessageMidBattleLeavesTheBattleRunning) {
    data->requestEnterGame(kRoleId);
    ASSERT_TRUE(client().stepUntil([&] { return mainSceneRuns(); }, 30));

    // An empty scene stands in for the battle. It is pushed, not swapped in, so the main scene
    // stays below it.
    engine::Scene* battle = engine::Scene::create();
    engine::Director::getInstance()->pushScene(battle);
    client().step(2);
    // Without this the last check would prove nothing, as the battle might never have been on the
    // stage.
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), battle);
    // During the entry this same message opens the main scene; once the entry is over it may only
    // rewrite the slots.
    server().reply(kMsgG2CTeam, datatest::team({2, 3, 1, 4, 5}));
    client().step(3);
    EXPECT_EQ(data->getTeamInfo(), (std::vector<int>{2, 3, 1, 4, 5}));
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), battle);
}

TEST_F(EntrySequenceTest, ASecondEntryAfterClearingOpensTheMainSceneAgain) {
    data->requestEnterGame(kRoleId);
    ASSERT_TRUE(client().stepUntil([&] { return mainSceneRuns(); }, 30));

    // Log-off: the data is cleared and another scene takes over.
    data->clearCurrentPlayerData();
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    client().step(2);
    ASSERT_FALSE(mainSceneRuns());
    // The first entry's frames are dropped, so the count of one team request below belongs to the
    // second entry alone.
    server().clearSent();

    data->requestEnterGame(kRoleId);
    ASSERT_TRUE(client().stepUntil([&] { return mainSceneRuns(); }, 30));
    EXPECT_EQ(server().countSent(kMsgC2GGetTeam), 1);
    // Looked at as soon as the scene runs, while the view is still the home view. The first test
    // steps two frames more and finds the scan view.
    EXPECT_EQ(CMainScene::m_this->getCurrentView(), CHomeView::m_this);
    EXPECT_EQ(data->getTeamInfo(), (std::vector<int>{1, 2, 3, -1, -1}));
}

TEST_F(EntrySequenceTest, AnInterruptedQuestOpensItsFightOverTheMainScene) {
    // Both fields have to be set before the request, as the quest answer is built from them during
    // the steps below.
    questInProgress = true;
    questState = kQuestStateBattle1Start;
    data->requestEnterGame(kRoleId);
    // Fetched up front so that the running scene can be compared with this very object, not just
    // with some fight scene.
    CFightScene* fight = CPublicDataManager::getHinstance()->getFightScene();
    ASSERT_NE(fight, nullptr);
    ASSERT_TRUE(client().stepUntil(
        [&] {
            return engine::Director::getInstance()->getRunningScene() == static_cast<engine::Scene*>(fight);
        },
        30))
        << logText();
    // The main scene opened first and stays below the fight.
    ASSERT_NE(CMainScene::m_this, nullptr);
    // Existing but not running is what tells a fight pushed over the main scene from one that
    // replaced it.
    EXPECT_FALSE(CMainScene::m_this->isRunning());
    EXPECT_EQ(server().lastSent<C2GQuest>(kMsgC2GQuest).quest_id(), 10001);
    // The quest request follows the quest reply, which itself comes after the team: the fight is
    // resumed from the server's answer, not from anything the client kept.
    EXPECT_TRUE(inOrder(logSince("send code : 6000004"),
                        {"team pos: 1 , Role id:1", "recv code : 6300600", "send code : 6200601"}));
}

TEST_F(EntrySequenceTest, AKickInsteadOfTheEntryShowsOneBoxAndNeverTheMainScene) {
    kickInsteadOfEntry = true;
    // Makes a lost connection count as an error. Otherwise the drop below might pass in silence,
    // and a single box would not show that the kick's message holds back the one for the lost
    // connection.
    CPublicDataManager::getHinstance()->setExpectedDisconnect(false);
    data->requestEnterGame(kRoleId);
    client().step(2);
    // The kick alone ends the entry and takes the indicator down; the connection is still open at
    // this point.
    EXPECT_FALSE(data->isEnteringGame());
    EXPECT_FALSE(CWaiting::m_this->isShown());
    server().dropConnection();
    client().step(5);
    // The title is looked up by the kick's notice type, 10002. Comparing the whole list also fails
    // on a second box for the drop.
    EXPECT_EQ(boxTitles(), std::vector<std::string>{(*CStringConfig::getHinstance())["systemError10002"]});
    EXPECT_FALSE(mainSceneRuns());
}

}  // namespace
