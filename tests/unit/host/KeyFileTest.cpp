/*
 * Checks a key file that is made with random content on first use and read back afterwards. The
 * file holds 64 hexadecimal digits, which become a key of 32 bytes. Loading refuses a file that
 * others may access, that has the wrong content, or that is reached through a symbolic link, and
 * it takes no relative path. The path itself comes from environment variables, which the last test
 * sets and restores.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/desktop/KeyFile.h"

namespace fs = std::filesystem;
using host::desktop::loadOrCreateKey;

namespace {

// Gives each test a private temporary folder and removes it with everything inside afterwards.
class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/host-key-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
    }
    void TearDown() override { fs::remove_all(base); }
    fs::path base;
};

TEST_F(KeyFileTest, MadeOnceWithMode0600AndReadBackTheSame) {
    // Neither cfg nor cfg/cardgame exists yet, so loading has to make the folders as well as the
    // file.
    std::string path = (base / "cfg/cardgame/settings-key").string();
    std::string error;
    auto first = loadOrCreateKey(path, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->size(), 32u);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((base / "cfg/cardgame").c_str(), &st), 0);
    // The folder must give no rights to group or others; the owner's bits are left open.
    EXPECT_EQ(st.st_mode & 077, 0u);

    auto second = loadOrCreateKey(path, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(*first, *second);
    // Two fresh keys differ (random, not built in).
    auto other = loadOrCreateKey((base / "other-key").string(), &error);
    ASSERT_TRUE(other);
    EXPECT_NE(*first, *other);
}

TEST_F(KeyFileTest, RefusesFilesOthersCanReadOrThatHoldNoKey) {
    const std::string good(64, 'a');
    // Each row breaks one condition and keeps the others valid, so a refusal can be traced to that
    // condition. 62 digits are too few, 66 too many, and "g" is no hexadecimal digit.
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
    } cases[] = {
        {"group-readable", good, 0640},        {"world-writable", good, 0602},
        {"short", std::string(62, 'a'), 0600}, {"not-hex", std::string(63, 'a') + "g", 0600},
        {"long", good + "00", 0600},
    };
    for (const Case& c : cases) {
        fs::path p = base / c.name;
        std::ofstream(p) << c.content;
        // Set explicitly, because the mode of a newly created file depends on the process's umask.
        ASSERT_EQ(chmod(p.c_str(), c.mode), 0);
        std::string error;
        EXPECT_FALSE(loadOrCreateKey(p.string(), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A well-formed private file is accepted (with or without the final line break).
    fs::path ok = base / "ok";
    std::ofstream(ok) << good << "\n";
    chmod(ok.c_str(), 0600);
    auto key = loadOrCreateKey(ok.string());
    ASSERT_TRUE(key);
    // Two digits make one byte, so "aa" becomes 0xaa.
    EXPECT_EQ((*key)[0], 0xaa);
}

TEST_F(KeyFileTest, RefusesALinkAndARelativePath) {
    fs::path target = base / "real";
    // The target is a valid key file, so the refusal below can only be due to the link.
    ASSERT_TRUE(loadOrCreateKey(target.string()));
    fs::create_symlink(target, base / "link");
    EXPECT_FALSE(loadOrCreateKey((base / "link").string()));
    EXPECT_FALSE(loadOrCreateKey("relative/key"));
}

// Sets an environment variable for the scope and restores it afterwards.
struct EnvVar {
    // A null value unsets the variable for the scope. The name is kept as a pointer, so it must
    // outlive the object, as a string literal does.
    EnvVar(const char* n, const char* v) : name(n) {
        // The old value is copied because setenv() may invalidate the pointer from getenv(). `had`
        // tells a variable that was unset from one that was empty.
        if (const char* old = std::getenv(n)) saved = old, had = true;
        if (v)
            setenv(n, v, 1);
        else
            unsetenv(n);
    }
    ~EnvVar() {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    std::string saved;
    bool had = false;
};

TEST(KeyFilePath, FollowsTheConfigFolder) {
    EnvVar config("XDG_CONFIG_HOME", "/cfg-home");
    {
        EnvVar file("CARDGAME_SETTINGS_KEY_FILE", nullptr);
        EXPECT_EQ(host::desktop::settingsKeyPath(), "/cfg-home/cardgame/settings-key");
    }
    // The config folder variable is still set here, so this shows that the explicit file path wins
    // over it.
    EnvVar file("CARDGAME_SETTINGS_KEY_FILE", "/tmp/k");
    EXPECT_EQ(host::desktop::settingsKeyPath(), "/tmp/k");
}

}  // namespace
