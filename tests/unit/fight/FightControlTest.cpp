// The fight control and the fight scene: what the quest requests carry, the replay of an answer to its
// end whatever the answer holds, the waves, the arrow, errors, the speed switch and the end of a quest.

#include <gtest/gtest.h>

#include "FightFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scheduler/Scheduler.h"
#include "uicontroll/DragContainer.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/TouchableSprite.h"
#include "res/ResConfig.h"
#include "Net/NetRequest.h"
#include "view/fight/CountView.h"
#include "view/fight/FightUI.h"
#include "view/fight/MapControl.h"
#include "view/fight/gameobject/GameObject.h"
#include "view/fight/gameobject/Player.h"
#include "engine/armature/Armature.h"

using namespace battletest;
using net_protocol::C2GQuest;
using net_protocol::G2CQuest;

namespace {
// Looks through the calls the null audio device has recorded. With any other device the cast gives
// null and the answer is false, so an expectation that a sound played fails instead of crashing.
bool audioPlayed(const std::string& path) {
    auto* device = dynamic_cast<engine::NullAudioDevice*>(engine::AudioEngine::getInstance()->getDevice());
    if (device == nullptr) return false;
    for (const engine::AudioCall& c : device->calls())
        if (c.path == path) return true;
    return false;
}
}  // namespace

// The fixture's team holds heroes 1 and 2 in slots 0 and 1. The first request keeps that order and
// carries the items, the second changes the order and carries none, so both optional lists are
// seen filled and empty.
TEST_F(FightTest, TheFirstRequestCarriesStateOneTheItemsOnceAndRoleIdsOnlyWhenTheOrderDiffers) {
    CFightControl* control = CFightControl::getHinstance();
    // Five item slots, of which three are zero and are left out of the request. The fourth value
    // is wider than 32 bits: 0x100007532 loses its upper half and goes out as 0x7532, which is
    // 30002.
    const int64_t items[5] = {0, 30001, 0, 0x100007532LL, 0};
    control->setFightItems(items);
    // One entry per slot, -1 for an empty one. This equals the team set up by the fixture, so the
    // request leaves char_id empty.
    const int sameOrder[5] = {1, 2, -1, -1, -1};
    control->requestFight(kQuest, net_protocol::kQuestStateBattle1Start, sameOrder);
    client().step(1);
    C2GQuest first = server().lastSent<C2GQuest>(kMsgC2GQuest);
    EXPECT_EQ(first.quest_id(), kQuest);
    EXPECT_EQ(first.state(), net_protocol::kQuestStateBattle1Start);
    EXPECT_EQ(first.char_id_size(), 0) << "the same order as the team is not sent";
    ASSERT_EQ(first.item_template_id_size(), 2);
    EXPECT_EQ(first.item_template_id(0), 30001);
    EXPECT_EQ(first.item_template_id(1), 30002) << "the low 32 bits of the template id";

    // Hero 2 moves from slot 1 to slot 2. Once the order differs, all five slots are sent and the
    // index is the slot, hence char_id(2) == 2 below.
    const int swapped[5] = {1, -1, 2, -1, -1};
    control->requestFight(kQuest, net_protocol::kQuestStateBattle1Start, swapped);
    client().step(1);
    C2GQuest second = server().lastSent<C2GQuest>(kMsgC2GQuest);
    // setFightItems was not called again, so the items handed over at the start were used up by
    // the first request.
    EXPECT_EQ(second.item_template_id_size(), 0) << "items go with one request only";
    ASSERT_EQ(second.char_id_size(), 5);
    EXPECT_EQ(second.char_id(2), 2);
}

// Follows one wave through its stages: the answer starts the replay, the end of the replay sends
// the report with the picked drops, the closing answer shows the arrow, and the arrow leads to the
// request for the next battle.
TEST_F(FightTest, AWaveIsReplayedToItsEndAndTheReportCarriesThePickedDropsAndNoRoleIds) {
    CFightScene* scene = runFightScene();
    answer(sampleWave(0, net_protocol::kQuestStateBattle1End));
    // The logged size counts the actions of all turns together: three in the first turn and one in
    // the second.
    ASSERT_TRUE(client().logContains("enter fight,actionSize:4,"));
    EXPECT_TRUE(scene->getEnemyRoleAtPos(0)->isVisible());
    EXPECT_EQ(scene->getFightUI()->waveItem()->getString(), "1/3");

    // Tap every drop while the battle goes on.
    CDropSystem* drops = CDropSystem::getHinstance();
    // The end is recognised by this count rising, so the mark has to be taken before stepping
    // begins.
    const int before = logCount("Fight action play end!");
    ASSERT_TRUE(client().stepUntil(
        [&] {
            // Runs again on each check, because drops appear one after another and vanish after
            // five seconds. Hidden sprites are passed over, as a drop that was already picked is
            // hidden.
            for (TouchableSprite* s : drops->getFieldItems())
                if (s->isVisible()) client().tap(s);
            return logCount("Fight action play end!") > before;
        },
        60 * kFramesPerSecond));
    client().step(2);
    const C2GQuest report = server().lastSent<C2GQuest>(kMsgC2GQuest);
    EXPECT_EQ(report.state(), net_protocol::kQuestStateBattle1End);
    EXPECT_EQ(report.char_id_size(), 0);
    // Three drops were sent and all were tapped. The gold of the first action, id 101, comes
    // first. The bar shows 35 gold, one box for the item, and the 20 experience points under the
    // gem counter.
    ASSERT_EQ(report.drop_size(), 3);
    EXPECT_EQ(report.drop(0).random_id(), 101);
    EXPECT_EQ(scene->getFightUI()->getGold(), 35);
    EXPECT_EQ(scene->getFightUI()->getBoxCount(), 1);
    EXPECT_EQ(scene->getFightUI()->getGem(), 20);

    // The server closes the wave: the arrow, the team may be reordered, the enemies go.
    G2CQuest closed;
    // This answer has no battle in it, just the next state. That makes it close the wave instead
    // of starting another replay.
    closed.set_result(0);
    closed.set_next_state(net_protocol::kQuestStateBattle2Start);
    answer(closed);
    EXPECT_TRUE(client().logContains("end fight ok!"));
    EXPECT_TRUE(scene->getArrow()->isVisible());
    EXPECT_TRUE(scene->getOwnFormation()->m_dragEnabled);

    // The arrow: the background scrolls one screen at 200 points a second, then the next wave is asked for.
    server().clearSent();
    // The sent messages were cleared just before, so a request found from here on was caused by
    // the arrow. The tap also empties the list of picked drops, which keeps them out of a later
    // report.
    ASSERT_TRUE(client().tap(scene->getArrow()));
    EXPECT_EQ(drops->getAllPlayerGetItems().size(), 0u);
    // The two checks enclose the arrival: nothing may be sent after 4.7 s (282 frames), and the
    // request must be there after 5.0 s (300 frames in all).
    client().step(static_cast<long>(4.7 * kFramesPerSecond));
    EXPECT_FALSE(server().hasSent(kMsgC2GQuest));
    client().step(static_cast<long>(0.3 * kFramesPerSecond));
    ASSERT_TRUE(server().hasSent(kMsgC2GQuest));
    const C2GQuest next = server().lastSent<C2GQuest>(kMsgC2GQuest);
    EXPECT_EQ(next.state(), net_protocol::kQuestStateBattle2Start);
    EXPECT_EQ(next.char_id_size(), 0) << "the order was not changed";
}

// Answers the server may send that must still reach the end of the replay, each with what it must log.
struct StallCase {
    // Becomes the last part of the test's name through the lambda at the end of the instantiation.
    // googletest wants such names unique and made of letters and digits.
    const char* name;
    // Changes the good sample answer before it is sent. Some cases leave the answer alone and
    // change a config entry instead.
    std::function<void(G2CQuest&)> spoil;
    // Text the log must contain afterwards. An empty string means that reaching the end is all
    // that is asked.
    const char* logged;
};

class FightStallTest : public FightTest, public ::testing::WithParamInterface<StallCase> {};

// The spoiling happens after the scene runs and before the answer goes out, so the replay meets
// both a changed message and a changed config entry.
TEST_P(FightStallTest, TheReplayReachesItsEnd) {
    runFightScene();
    G2CQuest q = sampleWave(0, net_protocol::kQuestStateBattle1End);
    GetParam().spoil(q);
    answer(q);
    // The mark is 0 and not the default "now": answer() has already stepped two frames, and a
    // battle without turns may have ended within them. A mark taken here would then wait for a
    // second end that must not come.
    const bool ended = playToEnd(120, 0);
    EXPECT_TRUE(ended) << "the replay stalled";
    // Setting FIGHT_LOG prints the log of a passing case too.
    if (!ended || getenv("FIGHT_LOG")) {
        const std::vector<std::string> log = client().log();
        // Starts at the last 40 lines. The size is compared first because the subtraction is
        // unsigned and would wrap to a huge index for a shorter log.
        for (std::size_t i = log.size() > 40 ? log.size() - 40 : 0; i < log.size(); ++i)
            std::cerr << log[i] << "\n";
    }
    if (GetParam().logged[0] != '\0') EXPECT_TRUE(client().logContains(GetParam().logged));
    // Each action ends once: the queue plays to its end exactly once.
    client().step(5 * kFramesPerSecond);
    // Counts over the whole log and not from a mark, after five more seconds, so a late callback
    // that ends the queue a second time fails here.
    EXPECT_EQ(logCount("Fight action play end!"), 1);
}

// Points into `q` itself: hero 0's strike on wolf 0 for 150, with the gold drop attached. The
// pointer holds as long as `q` lives and its first turn stays.
net_protocol::G2CBattleAction* firstAction(G2CQuest& q) {
    return q.mutable_battle()->mutable_turn(0)->mutable_action(0);
}

// The cases cover slots outside the field, empty slots, empty or absent waves, unknown skills,
// repeated hits on one target, odd config entries and odd battles. A new case needs a name, a
// change to the answer or the config, and the log text or "".
INSTANTIATE_TEST_SUITE_P(
    Answers, FightStallTest,
    ::testing::Values(
        StallCase{"FighterSlotOutOfRange", [](G2CQuest& q) { q.mutable_char_(2)->set_pos(7); },
                  "initObject pos 7 out of range"},
        StallCase{"StartPosOutOfRange", [](G2CQuest& q) { firstAction(q)->set_start_pos(9); },
                  "no fighter at start_pos 9"},
        StallCase{"StartPosOfAnEmptySlot", [](G2CQuest& q) { firstAction(q)->set_start_pos(3); },
                  "no fighter at start_pos 3"},
        StallCase{"EndPosOutOfRange",
                  [](G2CQuest& q) {
                      // The executer stays valid here; the hit has no target. The wave holds just
                      // this one hit, so nothing else in it can bring the action to its end.
                      firstAction(q)->mutable_team_action(0)->mutable_char_action(0)->set_end_pos(-1);
                  },
                  "no fighter at end_pos -1"},
        StallCase{"AWaveWithNoHits",
                  [](G2CQuest& q) { firstAction(q)->mutable_team_action(0)->clear_char_action(); }, ""},
        StallCase{"AnEmptyLastWave", [](G2CQuest& q) { firstAction(q)->add_team_action(); }, ""},
        StallCase{"NoTeamActionAtAll", [](G2CQuest& q) { firstAction(q)->clear_team_action(); }, ""},
        StallCase{"AnUnknownSkill", [](G2CQuest& q) { firstAction(q)->set_skill_id(99999); },
                  "action skipped"},
        StallCase{"ASkippedLastHit",
                  [](G2CQuest& q) {
                      // The last action of the battle, with two hits in one wave. Moving the
                      // second hit to the empty slot 4 makes the skipped hit the last one of the
                      // whole replay, where no later action could cover up a missing end.
                      auto* a = q.mutable_battle()->mutable_turn(1)->mutable_action(0);
                      a->mutable_team_action(0)->mutable_char_action(1)->set_end_pos(4);
                  },
                  "no fighter at end_pos 4"},
        StallCase{"OverlappingWavesOnOneTarget",
                  [](G2CQuest& q) {
                      // A slow projectile first, then fast ones on the same target: the later waves land
                      // first and replace the target's end callback.
                      auto* a = firstAction(q);
                      a->set_skill_id(kMeteor);
                      // Three copies of the first wave make four waves on wolf 0. Copying from the
                      // list while it grows works because protobuf keeps the elements of a
                      // repeated message field at their addresses.
                      for (int i = 0; i < 3; ++i)
                          a->add_team_action()->add_char_action()->CopyFrom(a->team_action(0).char_action(0));
                  },
                  ""},
        StallCase{"HitsOnTheDead",
                  [](G2CQuest& q) {
                      // The first hit takes 100000 from a wolf with 300 hit points, so the three
                      // copied waves, and the hit on slot 0 in the second turn, land on a dead
                      // fighter.
                      auto* a = firstAction(q);
                      a->mutable_team_action(0)->mutable_char_action(0)->set_hp_change(-100000);
                      for (int i = 0; i < 3; ++i)
                          a->add_team_action()->add_char_action()->CopyFrom(a->team_action(0).char_action(0));
                  },
                  ""},
        StallCase{
            "AnActionStrategyOutsideOneToFour",
            [](G2CQuest&) { CSkillConfig::getHinstance()->getSkillById(kStrike)->ActionStrategy = "7"; },
            "ActionStrategy 7 has no movement"},
        StallCase{"AnEffectRepeatedForEverWithANegativePlayTime",
                  [](G2CQuest&) {
                      // The answer stays as it was; the effect's config entry is changed instead,
                      // so the end of the replay cannot hang on this effect ending by itself.
                      sEffectInfo* arrow = CEffectConfig::getHinstance()->getEffectById(11002);
                      arrow->repet = "0";
                      arrow->PlayTime = -1;
                  },
                  ""},
        StallCase{"BattleIdOutOfRange", [](G2CQuest& q) { q.mutable_battle()->set_battle_id(5); },
                  "battle_id 5 out of range"},
        StallCase{"ABattleWithoutTurns", [](G2CQuest& q) { q.mutable_battle()->clear_turn(); },
                  "fight error,actionSize:0,"}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// Both kinds of missing executer go through the same scene one after the other, so the checks work
// with marks and with texts that differ between the passes.
TEST_F(FightTest, AnActionWithoutAnExecuterStillPlaysItsHitsAndDrops) {
    runFightScene();
    for (int slot : {-1, 3}) {
        G2CQuest q = sampleWave(0, net_protocol::kQuestStateBattle1End);
        net_protocol::G2CBattleAction* a = q.mutable_battle()->mutable_turn(0)->mutable_action(0);
        a->set_start_pos(slot);  // -1: nobody; 3: a slot the answer leaves empty
        // The sample's first action names no skill. With no fighter at the start slot there is no
        // attack id to take one from, so the action names it itself.
        a->set_skill_id(kStrike);
        // A different number in each pass, as are the drop ids 9099 and 9103. The log keeps the
        // first pass, and equal texts would let it satisfy the checks of the second.
        const int hurt = slot < 0 ? -77 : -78;
        a->mutable_team_action(0)->mutable_char_action(0)->set_hp_change(hurt);
        addDrop(*a, 9100 + slot, net_protocol::kDropTypeGold, 5);
        // Both marks are taken before answer(), which already steps two frames and so writes the
        // "enter fight" line.
        const int before = logCount("Fight action play end!");
        const int entered = logCount("enter fight,actionSize:4,");
        answer(q);
        // Shows that this answer started a replay of its own, before the wait for its end.
        ASSERT_EQ(logCount("enter fight,actionSize:4,"), entered + 1) << slot;
        ASSERT_TRUE(client().stepUntil([&] { return logCount("Fight action play end!") > before; },
                                       60 * kFramesPerSecond))
            << slot;
        EXPECT_TRUE(client().logContains("hurt:" + std::to_string(hurt))) << slot;
        EXPECT_TRUE(client().logContains("DropId:" + std::to_string(9100 + slot))) << slot;
    }
}

// Four waves hit wolf 0, the first of them deadly. The death sound stands for the death movement,
// so counting its calls shows how often the fighter died.
TEST_F(FightTest, DeathIsPlayedOncePerFighter) {
    runFightScene();
    G2CQuest q = sampleWave(0, net_protocol::kQuestStateBattle1End);
    auto* a = firstAction(q);
    a->mutable_team_action(0)->mutable_char_action(0)->set_hp_change(-100000);
    for (int i = 0; i < 3; ++i)
        a->add_team_action()->add_char_action()->CopyFrom(a->team_action(0).char_action(0));
    // The second turn would bring wolf 1 from 110 to 0 (200 - 90 - 110) and add a death sound of
    // its own.
    q.mutable_battle()->mutable_turn()->RemoveLast();  // nobody else dies
    auto* device = dynamic_cast<engine::NullAudioDevice*>(engine::AudioEngine::getInstance()->getDevice());
    ASSERT_NE(device, nullptr);
    // Forgets the sounds made before this replay, so the count below belongs to it alone.
    device->clearCalls();
    answer(q);
    ASSERT_TRUE(playToEnd(120));
    int deaths = 0;
    for (const engine::AudioCall& c : device->calls()) deaths += c.path == "music/death.mp3";
    EXPECT_EQ(deaths, 1) << "four hits on one wolf, one death";
}

// A result other than 0 stops the answer before any battle: its text appears in a message box, and
// the box's button takes the fight scene off the stack.
TEST_F(FightTest, AnAnswerWithAResultShowsItsTextAndItsButtonLeavesTheFightButNeverTheLastScene) {
    CFightScene* scene = runFightScene();
    // Taken after the fight scene was pushed, so leaving it must give exactly one scene less.
    const std::size_t scenes = engine::Director::getInstance()->getSceneCount();
    G2CQuest refused;
    refused.set_result(2);
    answer(refused);
    ASSERT_TRUE(client().findLabel("This quest is not open yet."));
    GUIMessageBox* box = client().find<GUIMessageBox>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(client().tap(box->getOkButton()));
    client().step(2);
    EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), scenes - 1);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), scene);
}

// The answer as a whole succeeds (result 0), while the battle in it has result 1 and the next
// state is already the summary. The replay still runs to its end before the lose animation starts.
TEST_F(FightTest, ALostFirstBattleGoesToTheLoseAnimationAndTheSummary) {
    runFightScene();
    G2CQuest q = sampleWave(0, net_protocol::kQuestStateSummaryStart, 1);
    answer(q);
    ASSERT_TRUE(playToEnd(120));
    client().step(1);
    EXPECT_TRUE(audioPlayed("music/shibai.mp3"));
    // The hasSent test comes first so that lastSent is read only when there is a message to read.
    EXPECT_FALSE(server().hasSent(kMsgC2GQuest) && server().lastSent<C2GQuest>(kMsgC2GQuest).state() == 6);
    // The summary scene does not replace the fight at once; the lose animation gets up to six
    // seconds.
    ASSERT_TRUE(client().stepUntil(
        [] {
            return dynamic_cast<CCountScene*>(engine::Director::getInstance()->getRunningScene()) != nullptr;
        },
        6 * kFramesPerSecond));
    // Two frames for the new scene to start and send its own request.
    client().step(2);
    EXPECT_TRUE(server().hasSent(kMsgC2GQuestSummaryStart));
}

// The number of pictures follows the battle id: id 2 leaves one, the final background, and id 0
// gives three.
TEST_F(FightTest, ABattleOfTheThirdWaveLoadsOnlyTheFinalBackground) {
    CFightScene* scene = runFightScene();
    answer(sampleWave(2, net_protocol::kQuestStateSummaryStart));
    EXPECT_EQ(scene->getMapControl()->getMapNode()->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getFightUI()->waveItem()->getString(), "3/3");
    // Comes two frames after the first answer, with that replay still under way. The pictures are
    // laid out anew and not added to: three children, not four.
    answer(sampleWave(0, net_protocol::kQuestStateBattle1End));
    EXPECT_EQ(scene->getMapControl()->getMapNode()->getChildrenCount(), 3u);
}

// The level is checked when the switch is used, and the choice outlives the battle, while the
// doubled time scale applies just inside it.
TEST_F(FightTest, TheSpeedSwitchOpensAtLevelTenAndItsChoiceLastsIntoTheNextBattle) {
    setUpPlayer(9);
    CFightScene* scene = runFightScene();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Two buttons stand for the two states, and the one for the current state is visible. The test
    // taps whichever that is.
    ASSERT_TRUE(client().tap(scene->getSpeedButton(false)->isVisible() ? scene->getSpeedButton(false)
                                                                       : scene->getSpeedButton(true)));
    EXPECT_TRUE(client().logContains("host: alert: Double speed opens at level 10."));
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 1.0f);

    setUpPlayer(10);
    // Calls the handler directly, on the same scene, after the player's level was raised to 10.
    scene->_onAddSpeed(nullptr);
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 2.0f);
    EXPECT_TRUE(scene->getSpeedButton(true)->isVisible());
    EXPECT_FALSE(scene->getSpeedButton(false)->isVisible());
    engine::Director::getInstance()->popScene();
    client().step(2);
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 1.0f) << "outside battle the game runs at normal speed";
    // Entering the fight brings the chosen speed back. `scene` is used again below, so the test
    // relies on the scene surviving the pop; it is given up by releaseFightScene.
    runFightScene();
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 2.0f);
    scene->_onAddSpeed(nullptr);
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 1.0f);
}

// Several long-lived singletons hold the scene or callbacks into it. Each of them must have let go
// once the scene is released, or the next frame would call into a deleted object.
TEST_F(FightTest, ReleasingTheSceneLeavesNoCallbackIntoIt) {
    CFightScene* scene = runFightScene();
    answer(sampleWave(0, net_protocol::kQuestStateBattle1End));
    client().step(2 * kFramesPerSecond);  // drops on the field, an action under way
    // The pop comes first and gets its frames, so the scene has left the director before it is
    // released.
    engine::Director::getInstance()->popScene();
    client().step(2);
    CPublicDataManager::getHinstance()->releaseFightScene();
    client().step(2);
    (void)scene;
    EXPECT_EQ(CFightControl::getHinstance()->getReadyCllback(), nullptr);
    EXPECT_EQ(CFightActionManager::getHinstance()->getActionPlayEnd(), nullptr);
    EXPECT_EQ(CDropSystem::getHinstance()->getScene(), nullptr);
    EXPECT_EQ(CDropSystem::getHinstance()->getFieldCount(), 0u);
    // A late answer finds a fresh scene, not the old one.
    answer(sampleWave(0, net_protocol::kQuestStateBattle1End));
    // There is no expectation after this: ten seconds of replay in the new scene would run into
    // any pointer left over from the old one.
    client().step(10 * kFramesPerSecond);
}

TEST_F(FightTest, AQuestFoundInProgressReopensItsFightItsArrowOrItsSummary) {
    struct Case {
        // The state the quest is in and the one to come, as the server reports them when the
        // player returns.
        int current, next;
        // What must follow: the fight scene runs, its arrow shows, a quest request goes out, the
        // summary scene runs. With the arrow no request is sent yet, because the player's tap asks
        // for the next wave.
        bool fightRuns, arrow, requested, summary;
    } cases[] = {
        {net_protocol::kQuestStateInvalid, net_protocol::kQuestStateBattle1Start, true, false, true, false},
        {net_protocol::kQuestStateBattle1Start, net_protocol::kQuestStateBattle1End, true, false, true,
         false},
        {net_protocol::kQuestStateBattle1End, net_protocol::kQuestStateBattle2Start, true, true, false,
         false},
        {net_protocol::kQuestStateSummaryStart, net_protocol::kQuestStateSummaryEnd, false, false, false,
         true},
        {net_protocol::kQuestStateSummaryEnd, net_protocol::kQuestStateInvalid, false, false, false, false},
    };
    engine::Director* director = engine::Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        server().clearSent();
        // Starts from the player's present task state and replaces just the two states, so the
        // quest itself stays the one the fixture set.
        net_protocol::G2CGetQuest quest = CPlayerDataManager::getHinstance()->getTaskState();
        quest.set_current_quest_state(static_cast<net_protocol::EQuestState>(c.current));
        quest.set_next_quest_state(static_cast<net_protocol::EQuestState>(c.next));
        server().reply(kMsgG2CGetQuest, quest);
        client().step(3);
        CFightScene* fight = dynamic_cast<CFightScene*>(director->getRunningScene());
        EXPECT_EQ(fight != nullptr, c.fightRuns);
        if (fight != nullptr) EXPECT_EQ(fight->getArrow()->isVisible(), c.arrow);
        EXPECT_EQ(server().hasSent(kMsgC2GQuest), c.requested);
        EXPECT_EQ(dynamic_cast<CCountScene*>(director->getRunningScene()) != nullptr, c.summary);
        // Goes back to the bottom scene, which stays, and gives each pop two frames to take effect
        // before the next one.
        while (director->getSceneCount() > 1) {
            director->popScene();
            client().step(2);
        }
        // The requests sent by these cases get no answer, so the request state is cleared before
        // the next case begins.
        CNetRequest::reset();
    }
}

// Team poses reach every fighter of the side: a hero who fell in the wave runs to the next one with
// the others and waits there with them (every wave starts with full hit points on the server).
TEST_F(FightTest, AFallenHeroRunsAndWaitsWithTheTeamBetweenWaves) {
    CFightScene* scene = runFightScene();
    G2CQuest q = sampleWave(0, net_protocol::kQuestStateBattle1End);
    // Added behind the three actions of the first turn, so hero 1 still takes his shot before 1000
    // points take him from 400 to 0.
    addAction(*q.mutable_battle()->mutable_turn(0), false, 0, true, {{{1, -1000}}});
    answer(q);
    ASSERT_TRUE(playToEnd(120));
    client().step(2);
    auto* fallen = dynamic_cast<CPlayer*>(scene->getMyRoleAtPos(1));
    auto* standing = dynamic_cast<CPlayer*>(scene->getMyRoleAtPos(0));
    ASSERT_NE(fallen, nullptr);
    ASSERT_NE(standing, nullptr);
    ASSERT_TRUE(fallen->isDeath());
    ASSERT_EQ(fallen->getArmature()->getAnimation()->getCurrentMovementID(), "daodisiwang");

    G2CQuest closed;
    closed.set_result(0);
    closed.set_next_state(net_protocol::kQuestStateBattle2Start);
    answer(closed);
    ASSERT_TRUE(client().tap(scene->getArrow()));
    // Shortly after the tap the background is still scrolling, and both heroes must be in the
    // running movement.
    client().step(2);
    for (CPlayer* p : {standing, fallen})
        EXPECT_EQ(p->getArmature()->getAnimation()->getCurrentMovementID(), "paobu") << p->m_pos;
    // Longer than the scroll takes, so the team has arrived and both must have changed from
    // running to waiting.
    client().step(static_cast<long>(5.2 * kFramesPerSecond));
    for (CPlayer* p : {standing, fallen})
        EXPECT_EQ(p->getArmature()->getAnimation()->getCurrentMovementID(), "daiji") << p->m_pos;
}
