// The battle against the real devserver: the first quest of the first task point fought through its
// three waves (drops picked, the arrow between waves) to the summary, whose values are the server's; a
// lost battle; leaving mid-battle and between waves and resuming after a new login; the speed switch.

#include <gtest/gtest.h>
#include "PlayerDataAccess.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "DevServerTest.h"
#include "FightE2E.h"
#include "Harness.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "ProtoClient.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "host/desktop/PaymentNotice.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/TouchableSprite.h"
#include "view/Waiting.h"
#include "view/fight/CountView.h"
#include "view/fight/DropSystem.h"
#include "view/fight/FightPrepare.h"
#include "view/fight/FightUI.h"
#include "view/fight/fightSystem/FightActionManager.h"
#include "view/game/FightScene.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/main/LoginAward.h"
#include "view/main/MainScene.h"

#ifndef FIGHT_SCREENSHOT_DIR
#define FIGHT_SCREENSHOT_DIR "."
#endif

namespace {

using namespace net_protocol;
// 7200 frames, two minutes at 60 frames a second. It bounds each wait and each wave separately,
// not a whole test.
constexpr long kFrames = 60 * 120;
// Winning it must open the quest with the next id, 70325.
constexpr int kFirstQuest = 70324;

engine::Director* director() { return engine::Director::getInstance(); }
template <class T>
T* runningAs() {
    // Gives null when no scene runs or when it is of another type, so the same call serves as a
    // test and as access to the scene.
    return dynamic_cast<T*>(director()->getRunningScene());
}

// Each test makes its role over the protocol, may change it in the database, and only then starts
// the client, which logs in as the same member. Battle progress is read from the client's log,
// with waves remembering how many waves have been consumed.
class FightE2E : public testsupport::DevServerTest {
protected:
    // A role made through the protocol, so that the game logs straight in.
    void createRole() {
        // The client is local, so it is gone before the game logs in to the same account.
        e2e::ProtoClient c;
        fighte2e::createRole(c, dev->gamePort(), member, "Fighter");
    }
    // Changes the role in the server's database (between logins).
    void sql(const std::string& statement) {
        // The statement stands between double quotes in a shell command, so it must not contain
        // double quotes, dollar signs or backticks. The updates name no role and therefore change
        // every row.
        const std::string cmd = "sqlite3 '" + dev->databasePath() + "' \"" + statement + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    void startGame() {
        logIn(
            std::to_string(member),
            [] {
                return running(CMainScene::m_this) || runningAs<CFightScene>() || runningAs<CCountScene>();
            },
            kFrames);
        // A failed assertion inside logIn returns only from there, and the client may not be
        // usable afterwards.
        if (HasFatalFailure()) return;
        game->step(30);
        // The reward window doesn't appear at every login. When it does it would cover the
        // buttons, so it is claimed and its closing awaited; the instance alone isn't enough, it
        // must be found on screen.
        if (CLoginAward::m_this != nullptr && game->find<CLoginAward>() != nullptr) {
            game->step(20);
            game->tap(CLoginAward::getHinstance()->getClaimButton());
            wait([this] { return game->find<CLoginAward>() == nullptr && !busy(); });
        }
        game->step(5);
    }
    void openPrepare(int quest) {
        const sTaskInfo* task = CTaskConfig::getHinstance()->getTaskById(quest);
        ASSERT_NE(task, nullptr);
        CFightPrepare::open(quest, task->Battle_Scenes_ID);
        ASSERT_TRUE(wait([] { return running(CFightPrepare::m_this); }));
        game->step(20);
    }
    CFightScene* startBattle() {
        CFightPrepare* prepare = CFightPrepare::getHinstance();
        EXPECT_TRUE(game->tap(prepare->getStartButton()));
        // The result is ignored because the button may already be gone.
        game->tap(prepare->getStartButton());  // a double tap starts once
        EXPECT_TRUE(wait([] { return runningAs<CFightScene>() != nullptr; }));
        // Null when the battle never opened, so callers that use the scene check it first.
        return runningAs<CFightScene>();
    }
    // Plays the wave on screen, tapping every drop; true once the replay reported its end.
    bool fightWave(const std::string& name) {
        // The log keeps growing, so the end of this wave is one line more than before: with one
        // wave finished, before is 1 and the second ends at 2.
        const int before = count("Fight action play end!");
        // Compares with the waves already consumed and not with a fresh count, because the line
        // for this wave may have been logged before the call. Example: with waves at 1 it waits
        // for the second such line.
        if (!wait([this] { return count("enter fight,actionSize:") > waves; })) return false;
        ++waves;
        long frame = 0;
        const bool ended = game->stepUntil(
            [&] {
                // Two pictures at fixed frames; a wave that ends earlier simply has fewer.
                if (++frame == 150) shot(name + "-a");
                if (frame == 400) shot(name + "-b");
                // Runs on every frame because drops appear during the replay. Hidden ones are
                // passed over.
                for (TouchableSprite* s : CDropSystem::getHinstance()->getFieldItems())
                    if (s->isVisible()) game->tap(s);
                return count("Fight action play end!") > before;
            },
            kFrames);
        return ended;
    }
    void nextWave(CFightScene* scene, const std::string& name) {
        // The arrow may show while a request is still open, so both conditions are needed before
        // the tap.
        ASSERT_TRUE(wait([scene] { return scene->getArrow()->isVisible() && !busy(); }));
        game->step(10);
        shot(name + "-arrow");
        ASSERT_TRUE(game->tap(scene->getArrow()));
    }

    int count(const std::string& text) {
        int n = 0;
        // Counts lines, not occurrences: a line holding the text twice still adds 1.
        for (const std::string& line : game->log()) n += line.find(text) != std::string::npos;
        return n;
    }
    bool wait(const std::function<bool()>& condition) { return game->waitFor(condition, kFrames); }
    void shot(const std::string& name) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(game->screenshot(std::string(FIGHT_SCREENSHOT_DIR) + "/" + test + "-" + name + ".png"));
    }

    std::int64_t member = 52001;
    // Waves consumed from the current client's log. A test that starts another client sets it back
    // to 0 before the next fightWave().
    int waves = 0;
};

TEST_F(FightE2E, TheFirstQuestIsFoughtThroughThreeWavesToTheSummaryAndTheNextQuestOpens) {
    createRole();
    startGame();
    openPrepare(kFirstQuest);
    shot("0-prepare");
    CFightScene* scene = startBattle();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(count("send code : 6200601"), 1) << "the double tap sent once";

    for (int wave = 1; wave <= 3; ++wave) {
        ASSERT_TRUE(fightWave("wave" + std::to_string(wave))) << "wave " << wave << " stalled";
        EXPECT_EQ(scene->getFightUI()->waveItem()->getString(), std::to_string(wave) + "/3");
        // Only the first two waves are followed by an arrow; after the third the battle goes to
        // its end screen.
        if (wave < 3) nextWave(scene, "wave" + std::to_string(wave));
    }
    EXPECT_GT(count("pickup Item:"), 0) << "drops were picked";
    ASSERT_TRUE(wait([scene] { return scene->isEndShown(); }));
    game->step(30);
    shot("4-victory");

    // Read before the summary opens, so that the gold of this battle isn't in it yet.
    const int goldBefore = PlayerDataTestAccess::gold(CPlayerDataManager::getHinstance());
    ASSERT_TRUE(wait([] { return runningAs<CCountScene>() != nullptr; }));
    ASSERT_TRUE(wait([] { return CItemCountView::getHinstance()->getOkButton()->isEnable() && !busy(); }));
    game->step(90);
    shot("5-rewards");
    // The rows show the server's figures: the gold the server then reports is what they add up to.
    const std::string goldRow = CItemCountView::getHinstance()->row(3)->getString();
    int gold = 0, goldExtra = 0;
    // The row has the form "120 + 30". That example would give 120 and 30, and the player's gold
    // would have to rise by 150.
    ASSERT_EQ(std::sscanf(goldRow.c_str(), "%d + %d", &gold, &goldExtra), 2) << goldRow;
    EXPECT_GT(gold, 0);
    EXPECT_TRUE(wait([&] {
        return PlayerDataTestAccess::gold(CPlayerDataManager::getHinstance()) ==
               goldBefore + gold + goldExtra;
    })) << "gold "
        << PlayerDataTestAccess::gold(CPlayerDataManager::getHinstance()) << " before " << goldBefore
        << " row " << goldRow;

    ASSERT_TRUE(game->tap(CItemCountView::getHinstance()->getOkButton()));
    // A second tap again, to show below that the request went out once.
    game->tap(CItemCountView::getHinstance()->getOkButton());
    ASSERT_TRUE(wait(
        [] { return CExpCountView::m_this != nullptr && CExpCountView::m_this->isRunning() && !busy(); }));
    EXPECT_EQ(count("send code : 6200603"), 1);
    // 360 frames for the experience display to run to its end before the picture.
    game->step(60 * 6);
    shot("6-characters");
    // Compares the summary's final level with the player's own character data, so an update missed
    // on either side shows.
    for (const G2CQuestSummaryStart::CharSummary& s : CExpCountView::getHinstance()->getRoleData()) {
        const G2CCharacter* c = CPlayerDataManager::getHinstance()->getMyRoleByCharId(s.char_id());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->level(), s.level_end()) << "character " << s.char_id();
    }
    EXPECT_TRUE(wait([] {
        return CPlayerDataManager::getHinstance()->getTaskState().quest_id() == kFirstQuest + 1;
    })) << "the next quest opens";
    ASSERT_TRUE(game->tap(CExpCountView::getHinstance()->getOkButton()));
    ASSERT_TRUE(wait([] { return running(CMainScene::m_this); }));
}

TEST_F(FightE2E, ALostBattleEndsInTheLoseAnimationAndTheSummary) {
    createRole();
    // The last quest of the chain against a level-1 team.
    sql("UPDATE role SET quest_reached=70359, ap=200;");
    // The database was changed before this login, so the client starts with the altered role.
    startGame();
    openPrepare(70359);
    CFightScene* scene = startBattle();
    ASSERT_NE(scene, nullptr);
    // A lost wave also finishes its replay, so fightWave() returns true here; the defeat itself is
    // checked further down.
    ASSERT_TRUE(fightWave("wave1"));
    ASSERT_TRUE(wait([scene] { return scene->isEndShown(); }));
    game->step(30);
    shot("1-defeat");
    // Either sign is enough: the defeat music in the log or the recorded result 1.
    EXPECT_TRUE(game->logContains("music/shibai.mp3") ||
                CFightActionManager::getHinstance()->m_battleResult == 1);
    ASSERT_TRUE(wait([] { return runningAs<CCountScene>() != nullptr; }));
    ASSERT_TRUE(wait([] { return CItemCountView::getHinstance()->getOkButton()->isEnable() && !busy(); }));
    game->step(30);
    shot("2-summary");
}

TEST_F(FightE2E, LeavingMidBattleAndBetweenWavesResumesAfterTheNextLogin) {
    createRole();
    startGame();
    openPrepare(kFirstQuest);
    startBattle();
    ASSERT_TRUE(wait([this] { return count("enter fight,actionSize:") > 0; }));
    game->step(60);
    // Destroys the client only. The devserver keeps running and with it the battle that the next
    // login has to find.
    game.reset();  // gone in the middle of the first wave

    startGame();
    ASSERT_TRUE(wait([] { return runningAs<CFightScene>() != nullptr; })) << "the fight reopens";
    CFightScene* scene = runningAs<CFightScene>();
    // The new client's log starts again, so the count of consumed waves must as well, or
    // fightWave() would wait for a line too many.
    waves = 0;
    ASSERT_TRUE(fightWave("resumed-wave1"));
    ASSERT_TRUE(wait([scene] { return scene->getArrow()->isVisible() && !busy(); }));
    game->step(20);
    game.reset();  // gone between the first and the second wave

    startGame();
    ASSERT_TRUE(wait([] { return runningAs<CFightScene>() != nullptr; }));
    scene = runningAs<CFightScene>();
    // The first wave isn't fought again: the scene comes back at the point where it was left.
    ASSERT_TRUE(wait([scene] { return scene->getArrow()->isVisible(); })) << "back at the arrow";
    game->step(20);
    shot("between-waves");
    waves = 0;
    ASSERT_TRUE(game->tap(scene->getArrow()));
    ASSERT_TRUE(fightWave("resumed-wave2"));
    // waves counts log lines of this client only, whereas the label shows the battle's own
    // progress, so it reads 2 although this is the first wave replayed here.
    EXPECT_EQ(scene->getFightUI()->waveItem()->getString(), "2/3");
}

TEST_F(FightE2E, TheSpeedSwitchDoublesTheReplayAndTheChoiceLastsIntoTheNextWave) {
    createRole();
    sql("UPDATE role SET level=12;");
    startGame();
    openPrepare(kFirstQuest);
    CFightScene* scene = startBattle();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(wait([this] { return count("enter fight,actionSize:") > 0; }));
    // The argument selects which of the two buttons is returned: false for the one shown at normal
    // speed, true for the one checked at the end of the test.
    ASSERT_TRUE(game->tap(scene->getSpeedButton(false)));
    EXPECT_FLOAT_EQ(director()->getScheduler()->getTimeScale(), 2.0f);
    // The first wave has already been logged but not consumed, so fightWave() starts with it at
    // once.
    waves = 0;
    ASSERT_TRUE(fightWave("fast-wave1"));
    nextWave(scene, "fast");
    ASSERT_TRUE(fightWave("fast-wave2"));
    // Checked again after a change of wave, since the time scale belongs to the director's
    // scheduler and has to survive that change.
    EXPECT_FLOAT_EQ(director()->getScheduler()->getTimeScale(), 2.0f);
    EXPECT_TRUE(scene->getSpeedButton(true)->isVisible());
}

}  // namespace
