// Quest answers built from the fuzzer's bytes, as the server could send them (any slot, skill, hit, drop
// or count; the wire format itself is the message fuzzers' business), replayed by the real fight control
// and fight scene. Each battle must reach its end within a bound of frames; an action that needed the
// watchdog to end is a finding too (something stopped reporting its end).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FightAnswerGen.h"
#include "NP_Client.pb.h"
#include "data/PublicDataManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/desktop/ClientApp.h"
#include "view/fight/DropSystem.h"
#include "view/fight/FightReplay.h"
#include "view/fight/fightSystem/Skill.h"

namespace {

using namespace net_protocol;

constexpr float kFrame = 0.1f;  // coarse frames: timings stay the same, the battle runs faster

// Kept for the whole process and never destroyed: its destruction at exit would come after the host's
// own static tables are gone.
host::desktop::ClientApp* g_app = nullptr;
bool g_watchdog = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    host::desktop::ClientApp::Setup setup;
    setup.options.headless = true;
    setup.quietConsole = true;
    char folder[] = "/tmp/fuzz-fight-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    setup.options.writable = folder;
    g_app = new host::desktop::ClientApp(setup);
    std::string error;
    if (!g_app->start(&error)) {
        std::fprintf(stderr, "fuzz_fight_replay: %s\n", error.c_str());
        std::abort();
    }
    for (int i = 0; i < 3600 && !CFightReplay::isReady(); ++i) g_app->step(1);
    if (!CFightReplay::isReady()) std::abort();
    // Nothing is drawn (the battle's logic is under test) and the log is only watched, not kept.
    engine::Director::getInstance()->setRenderer(nullptr);
    engine::setLogCapture(
        [](engine::LogKind, const std::string& line) {
            if (line.find("watchdog:") != std::string::npos) g_watchdog = true;
        },
        true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const G2CQuest answer = fightgen::build(in);
    engine::Director* director = engine::Director::getInstance();
    g_watchdog = false;
    CFightReplay::play(answer);
    // Every action ends by its own bound at the latest; the battle as a whole within the sum.
    const double seconds = 30 + fightgen::actionCount(answer) * (ISkill::kWatchdogSeconds + 2);
    const long bound = static_cast<long>(seconds / kFrame);
    long frames = 0;
    while (!CFightReplay::isOver() && frames < bound) {
        director->stepFrame(kFrame);
        ++frames;
    }
    if (!CFightReplay::isOver()) {
        std::fprintf(stderr, "fuzz_fight_replay: the battle did not end within %ld frames\n", bound);
        std::abort();
    }
    if (g_watchdog) {
        std::fprintf(stderr, "fuzz_fight_replay: an action was ended by the watchdog\n");
        std::abort();
    }
    // A fresh scene for the next battle.
    CPublicDataManager::getHinstance()->releaseFightScene();
    CDropSystem::getHinstance()->clearPlayerGetItems();
    director->replaceScene(engine::Scene::create());
    director->stepFrame(kFrame);
    director->stepFrame(kFrame);
    return 0;
}
