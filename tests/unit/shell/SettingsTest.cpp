// Local settings: every key's default, values surviving a restart, and the password kept only in the
// protected slot.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "ShellFixture.h"
#include "data/LocalSettings.h"

namespace {
using shelltest::ShellTest;

class SettingsTest : public ShellTest {
protected:
    // Supplies a fixed 32-byte key and reports success. Being the same on each call, it lets a
    // password stored before restart() be read again afterwards. Tests that skip this call run
    // without a key.
    void useKey() {
        engine::UserDefault::setSecretKeyProvider([](std::vector<unsigned char>& key) {
            key.assign(32, 0x42);
            return true;
        });
    }
    // A restart: the store is dropped and read back from its file.
    void restart() { engine::UserDefault::destroyInstance(); }
    std::string settingsFile() { return shelltest::readFile(writable + engine::UserDefault::kFileName); }
};

TEST_F(SettingsTest, EveryKeyReadsItsDefaultWhenMissing) {
    EXPECT_EQ(settings::getUsername(), "");
    EXPECT_EQ(settings::getPassword(), "");
    const settings::LastServer s = settings::getLastServer();
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.ip, "");
    EXPECT_EQ(s.port, 0);
    // The default is -1 because 0 is a valid server id, as the first case of the preselection test
    // shows.
    EXPECT_EQ(s.id, -1);
    EXPECT_FALSE(s.usable());
    EXPECT_EQ(settings::getMusicValue(), 100);
    EXPECT_EQ(settings::getEffectValue(), 100);
    EXPECT_FALSE(settings::isMusicClosed());
    EXPECT_FALSE(settings::isEffectClosed());
    EXPECT_FLOAT_EQ(settings::musicVolume(), 1.f);
    EXPECT_EQ(settings::getCurrentVersionCode(), "");
    EXPECT_EQ(settings::getDownloadedVersionCode(), "");
}

TEST_F(SettingsTest, ValuesSurviveARestartAndThePasswordIsNeverInTheFile) {
    useKey();
    const std::string hash = "0123456789abcdef0123456789abcdef";  // 32 characters
    settings::setUsername("ann");
    ASSERT_TRUE(settings::setPassword(hash));
    settings::setLastServer({"Server 1", "127.0.0.1", 9100, 3});
    settings::setMusicValue(80);
    settings::setMusicClosed(true);
    settings::setEffectValue(35);
    settings::setCurrentVersionCode("1.0.3");
    settings::setDownloadedVersionCode("7");
    // Writes the settings out before the file is examined below; otherwise the search for the hash
    // could pass on an old or missing file.
    ASSERT_TRUE(settings::flush());

    const std::string onDisk = settingsFile();
    EXPECT_EQ(onDisk.find(hash), std::string::npos);
    // Neither the value nor a plain "password" key may appear in the file.
    EXPECT_EQ(onDisk.find("\"password\""), std::string::npos);

    restart();
    EXPECT_EQ(settings::getUsername(), "ann");
    EXPECT_EQ(settings::getPassword(), hash);
    // Needs a user name and a hash that is long enough; the 32 characters used here are, while the
    // five of "short" in the next test are not.
    EXPECT_TRUE(settings::hasRestorableAccount());
    const settings::LastServer s = settings::getLastServer();
    EXPECT_TRUE(s.usable());
    EXPECT_EQ(s.port, 9100);
    EXPECT_EQ(s.id, 3);
    EXPECT_FLOAT_EQ(settings::musicVolume(), 0.f);  // closed
    // Closing the music only mutes it: the stored 80 is untouched, so opening it again gives
    // 80/100 = 0.8.
    settings::setMusicClosed(false);
    EXPECT_FLOAT_EQ(settings::musicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(settings::effectVolume(), 0.35f);
    EXPECT_EQ(settings::getCurrentVersionCode(), "1.0.3");
    EXPECT_EQ(settings::getDownloadedVersionCode(), "7");
}

TEST_F(SettingsTest, WithoutAKeyThePasswordIsNotKeptAtAll) {
    // No key provider is set in this test yet, so the password is refused, and the false result
    // tells the caller that it was not kept.
    EXPECT_FALSE(settings::setPassword("secret-hash-that-must-not-leak-0123456789"));
    settings::setUsername("bob");
    // The name is written so that there is a file to search; the refused password must not have
    // slipped into it.
    settings::flush();
    EXPECT_EQ(settings::getPassword(), "");
    EXPECT_EQ(settingsFile().find("secret-hash"), std::string::npos);
    // A short hash is not restored even with a name.
    useKey();
    // With a key the value is stored, and the name "bob" is already set, so its length is the only
    // reason left for not restoring the account.
    ASSERT_TRUE(settings::setPassword("short"));
    EXPECT_FALSE(settings::hasRestorableAccount());
    // Setting an empty password counts as success and clears the stored one.
    EXPECT_TRUE(settings::setPassword(""));
    EXPECT_EQ(settings::getPassword(), "");
}

TEST_F(SettingsTest, ServerIsPreselectedOnlyWithAllFourValues) {
    // Each failing case spoils one of the four values: id -1, an empty name, an empty address or
    // port 0. The passing case uses id 0, the lowest valid one.
    struct Case {
        settings::LastServer s;
        bool usable;
    } cases[] = {
        {{"S", "1.2.3.4", 9100, 0}, true}, {{"S", "1.2.3.4", 9100, -1}, false},
        {{"", "1.2.3.4", 9100, 1}, false}, {{"S", "", 9100, 1}, false},
        {{"S", "1.2.3.4", 0, 1}, false},
    };
    for (const Case& c : cases) {
        settings::setLastServer(c.s);
        // Drops the values held in memory, so usable() judges what was stored and read back.
        restart();
        EXPECT_EQ(settings::getLastServer().usable(), c.usable) << c.s.name << c.s.ip << c.s.port << c.s.id;
    }
}

TEST_F(SettingsTest, AWriterKilledAtAnyMomentNeverLeavesATornFile) {
    // Each round a child process keeps changing the settings until it is killed; the file must always
    // read back whole, with a value the child had written.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string path = writable + engine::UserDefault::kFileName;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop, so it cannot go on into the rest of the test; only the
        // signal ends it.
        if (child == 0) {
            for (int i = 1;; ++i) {
                // Runs through 0 to 100, the whole valid range, so any value read back later has
                // to lie within it.
                settings::setMusicValue(i % 101);
                // The name is one letter repeated 200 to 499 times, for example 201 times 'b' for
                // i = 1. A name mixed from two writes would contain two letters, and a cut one
                // could be shorter than 200.
                settings::setUsername(
                    std::string(static_cast<size_t>(200 + i % 300), 'a' + static_cast<char>(i % 26)));
                settings::flush();
            }
        }
        // Let it get some writes done (bounded), then kill it wherever it is.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A name has at least 200 characters, so a file of 100 bytes or more shows that one has
        // been written. From the second round on, the file left by the round before already meets
        // this condition.
        while (std::chrono::steady_clock::now() < deadline && shelltest::readFile(path).size() < 100)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Adds 0 to 12 milliseconds depending on the round, so the kill falls at different moments
        // of the child's writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
        ::kill(child, SIGKILL);
        // The child is reaped before the file is read, so it can no longer change it.
        int status = 0;
        ::waitpid(child, &status, 0);

        const std::string text = shelltest::readFile(path);
        ASSERT_FALSE(text.empty());
        // The parser throws on text that is cut off or has something left over, so this alone
        // detects a partly written file.
        EXPECT_NO_THROW({
            auto parsed = nlohmann::json::parse(text);
            (void)parsed;
        }) << text.substr(0, 200);
        // Makes the getters read the file the child left and not a store this process may still
        // hold from an earlier round.
        restart();
        const std::string name = settings::getUsername();
        ASSERT_GE(name.size(), 200u);
        // Finds any character that differs from the first; npos means the name consists of a
        // single repeated letter.
        EXPECT_EQ(name.find_first_not_of(name[0]), std::string::npos);
        EXPECT_LE(settings::getMusicValue(), 100);
    }
}

}  // namespace

// Numbers stored outside their key's range (a hand-edited or damaged file) read as the key's default,
// never as a value clamped to the integer limits: no deafening volume, no wrapped port reported usable.
TEST_F(SettingsTest, NumbersOutsideTheirRangeReadAsTheDefault) {
    // `json` is pasted in after "musicValue":, so it begins with the bare music number and then
    // brings the other two keys. The accepted ranges are 0 to 100 for the volumes and 1 to 65535
    // for the port, and the last two cases sit on those limits. 4294967396 is 2^32 + 100 and would
    // turn into port 100 if cut to 32 bits.
    struct Case {
        const char* json;
        int music, effect, port;
        bool usable;
    } cases[] = {
        {"1e300, \"effectValue\": -1, \"hostPort\": 4294967396", 100, 100, 0, false},
        {"101, \"effectValue\": 2147483648, \"hostPort\": 65536", 100, 100, 0, false},
        {"-2147483649, \"effectValue\": 21000000, \"hostPort\": -29105", 100, 100, 0, false},
        {"0, \"effectValue\": 100, \"hostPort\": 65535", 0, 100, 65535, true},
        {"100, \"effectValue\": 0, \"hostPort\": 1", 100, 0, 1, true},
    };
    for (const Case& c : cases) {
        // The store is dropped before the file is replaced and again afterwards, so the getters
        // see the new text and not values kept from the previous case.
        restart();
        const std::string text = std::string(
                                     "{\"settings\": {\"hostName\": \"S\", \"hostIp\": \"1.2.3.4\", "
                                     "\"hostId\": 1, \"musicValue\": ") +
                                 c.json + "}}";
        shelltest::writeRaw(writable + engine::UserDefault::kFileName, text);
        restart();
        SCOPED_TRACE(c.json);
        EXPECT_EQ(settings::getMusicValue(), c.music);
        EXPECT_EQ(settings::getEffectValue(), c.effect);
        EXPECT_EQ(settings::getLastServer().port, c.port);
        EXPECT_EQ(settings::getLastServer().usable(), c.usable);
        EXPECT_LE(settings::musicVolume(), 1.f);
        EXPECT_LE(settings::effectVolume(), 1.f);
    }
}
