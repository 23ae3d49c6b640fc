// The fuzz target's corpus as a regression test: a sample of its generated quest answers replayed by the
// real fight control and scene, each to its end within the fuzz target's bound, none needing the watchdog.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FightAnswerGen.h"
#include "ScreenFixture.h"
#include "data/PublicDataManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "view/fight/DropSystem.h"
#include "view/fight/FightReplay.h"
#include "view/fight/fightSystem/Skill.h"

namespace {

// Replays stored fuzz inputs through the fight code in fixed steps of simulated time, so the
// result does not depend on the machine's speed. Each file's bytes are turned into a quest answer,
// played until the replay reports its end or a frame limit is reached, and then cleared away for
// the next one.
constexpr float kFrame = 0.1f;
// A target, not an exact count, because the stride is rounded down: 100 files give a stride of 2
// and 50 replays, while fewer than 40 files are all played.
constexpr std::size_t kSample = 40;

class CorpusReplayTest : public testsupport::ScreenTest {};

std::size_t watchdogs(const std::vector<std::string>& log) {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("watchdog:") != std::string::npos;
    }));
}

TEST_F(CorpusReplayTest, EveryBattleOfTheFuzzCorpusReachesItsEnd) {
    ASSERT_TRUE(finishLoading());
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(FIGHT_CORPUS_DIR)) files.push_back(e.path());
    // Directory order is unspecified, so sorting keeps the sample the same from run to run.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    const std::size_t stride = std::max<std::size_t>(1, files.size() / kSample);
    engine::Director* director = engine::Director::getInstance();
    for (std::size_t i = 0; i < files.size(); i += stride) {
        SCOPED_TRACE(files[i].filename().string());
        std::ifstream in(files[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The provider reads from bytes without copying them, so the string must outlive it.
        FuzzedDataProvider data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const net_protocol::G2CQuest answer = fightgen::build(data);
        // The log is not emptied between battles, so the count is compared with the one from
        // before this battle.
        const std::size_t watchdogsBefore = watchdogs(client().log());
        CFightReplay::play(answer);
        // The limit is 30 seconds plus the watchdog time and 2 seconds for each action, divided by
        // the frame time. An answer without actions gets about 300 frames.
        const long bound =
            static_cast<long>((30 + fightgen::actionCount(answer) * (ISkill::kWatchdogSeconds + 2)) / kFrame);
        long frames = 0;
        while (!CFightReplay::isOver() && frames < bound) {
            director->stepFrame(kFrame);
            ++frames;
        }
        EXPECT_TRUE(CFightReplay::isOver()) << "not ended after " << frames << " frames";
        EXPECT_EQ(watchdogs(client().log()), watchdogsBefore) << "an action needed the watchdog";
        CPublicDataManager::getHinstance()->releaseFightScene();
        CDropSystem::getHinstance()->clearPlayerGetItems();
        // An empty scene takes the fight's place, and the two frames run before the next battle
        // starts.
        director->replaceScene(engine::Scene::create());
        director->stepFrame(kFrame);
        director->stepFrame(kFrame);
    }
}

}  // namespace
