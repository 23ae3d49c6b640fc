// `client --replay`: a battle recorded by the devserver (--record-quest) played back headless without a
// server, twice, frame for frame the same, and alive (the pictures change while it plays).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FightE2E.h"
#include "Harness.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "ProtoClient.h"
#include "host/desktop/PaymentNotice.h"

#ifndef FIGHT_CLIENT_PATH
#define FIGHT_CLIENT_PATH "client"
#endif

namespace {

using namespace net_protocol;
namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, because the failed stream's iterator
// already equals the end iterator. A picture missing from one replay therefore shows up as a
// difference, not as a crash.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ReplayE2E : public ::testing::Test {
protected:
    // The record folder exists before the server is started with its path. A skip or a failed
    // assertion in here keeps the test body from running, but TearDown still runs, with dev
    // possibly null.
    void SetUp() override {
        testsupport::isolateUserFiles();
        // The process id keeps test processes running side by side apart. Both tests of one
        // process share the name, so whatever is left there is removed first.
        folder = fs::temp_directory_path() / ("fight-replay-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "record");
        testsupport::DevServerConfig config;
        config.extraArgs = {"--guide-done", "--record-quest", (folder / "record").string()};
        testsupport::DevServerStart started = testsupport::startDevServer(config);
        if (!started.skipReason.empty()) GTEST_SKIP() << started.skipReason;
        ASSERT_TRUE(started.server) << started.error;
        dev = std::move(started.server);
    }
    void TearDown() override {
        // The server goes before its folder does, so nothing is still recording into a directory
        // that is being deleted.
        dev.reset();
        if (std::getenv("FIGHT_KEEP_REPLAY") == nullptr)
            fs::remove_all(folder);  // set it to look at the frames
    }

    // The first battle of the first quest, answered by the server and recorded by it.
    fs::path recordFirstBattle() {
        e2e::ProtoClient c;
        const P2CCreateRole made = fighte2e::createRole(c, dev->gamePort(), 61001, "Replayer");
        C2PEnterGame enter;
        enter.set_role_id(made.role().role_id());
        c.send(kMsgC2PEnterGame, enter);
        // These checks are EXPECT and not ASSERT because the function returns a path, and ASSERT
        // only works in functions returning void. After a failure the function runs on, and the
        // caller's check for an empty path decides.
        EXPECT_TRUE(c.waitFor(kMsgP2CEnterGame));
        c.send(kMsgC2GEnterWorld);
        EXPECT_TRUE(c.waitFor(kMsgG2CEnterWorld));
        c.clearPending();
        C2GQuest q;
        q.set_quest_id(70324);
        q.set_state(kQuestStateBattle1Start);
        c.send(kMsgC2GQuest, q);
        G2CQuest battle;
        EXPECT_TRUE(c.expect(kMsgG2CQuest, &battle));
        EXPECT_TRUE(battle.has_battle());
        // Returns whichever entry the iterator gives first, in no defined order, so it counts on
        // this one battle being the only recording. An empty folder gives an empty path.
        for (const auto& e : fs::directory_iterator(folder / "record")) return e.path();
        return {};
    }

    int replay(const fs::path& file, const std::string& name) {
        const fs::path shots = folder / name;
        // Creates the picture folder along with its writable subfolder. Both must be there before
        // the command runs, since the shell opens out.txt in the picture folder before it starts
        // the client.
        fs::create_directories(shots / "writable");
        const std::string cmd = std::string("timeout 300 '") + FIGHT_CLIENT_PATH + "' --headless --replay '" +
                                file.string() + "' --screenshots '" + shots.string() + "' --writable '" +
                                (shots / "writable").string() + "' > '" + (shots / "out.txt").string() +
                                "' 2>&1";
        // The result is 0 only if the client itself ended with 0. A client that hangs is stopped
        // by timeout after 300 seconds, which also gives a nonzero status.
        return std::system(cmd.c_str());
    }

    fs::path folder;
    std::unique_ptr<testsupport::DevServer> dev;
};

TEST_F(ReplayE2E, ARecordedBattlePlaysBackTheSameEveryTimeAndLooksAlive) {
    const fs::path file = recordFirstBattle();
    ASSERT_FALSE(file.empty()) << "the devserver recorded nothing";
    ASSERT_EQ(replay(file, "a"), 0) << readAll(folder / "a" / "out.txt");
    ASSERT_EQ(replay(file, "b"), 0) << readAll(folder / "b" / "out.txt");
    int pictures = 0, changes = 0;
    std::string previous;
    // The loop ends at the first number without a picture in folder a, so the names must run on
    // from replay-000.png without a gap.
    for (int second = 0;; ++second) {
        char name[32];
        std::snprintf(name, sizeof name, "replay-%03d.png", second);
        if (!fs::exists(folder / "a" / name)) break;
        const std::string a = readAll(folder / "a" / name);
        EXPECT_EQ(a, readAll(folder / "b" / name)) << name << " differs between two replays";
        // The first picture has no predecessor and never counts as a change, so n pictures give at
        // most n - 1 changes.
        changes += !previous.empty() && a != previous;
        previous = a;
        ++pictures;
    }
    EXPECT_GE(pictures, 5) << "a battle lasts a few seconds";
    // With 7 pictures, up to 6 changes are possible and 7 / 2 = 3 are enough.
    EXPECT_GE(changes, pictures / 2) << "the battle moves from second to second (the end holds still)";
    EXPECT_TRUE(fs::exists(folder / "a" / "final.png"));
}

TEST_F(ReplayE2E, AFileThatIsNotAnAnswerIsRefused) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the client reads them.
    std::ofstream(folder / "junk.bin") << "\xff\xff\xff not a message";
    EXPECT_NE(replay(folder / "junk.bin", "junk"), 0);
    // A crash or a timeout would give a nonzero status too; the message shows that the client
    // refused the file for its content.
    EXPECT_NE(readAll(folder / "junk" / "out.txt").find("not a quest answer"), std::string::npos);
}

}  // namespace
