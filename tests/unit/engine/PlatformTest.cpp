/*
 * Tests file lookup and reading, the saved settings, the clock, and posting work to the main
 * thread. The file tests recreate the FileUtils singleton for each test and root it in a temporary
 * folder. The settings tests build on that fixture, so the store writes below the same folder, and
 * they imitate a restart by destroying and reopening the UserDefault singleton. Several checks go
 * past the API and read, alter or plant files on disk directly. The clock and main-thread tests
 * use frame steps to move time and to run posted work.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/UserDefault.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
void writeFile(const std::string& path, const std::string& content) {
    // An ofstream does not create missing folders, so the parents are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Reads past FileUtils, so neither search paths nor the decode hook affect the result. A file that
// can't be opened gives an empty string.
std::string readRaw(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Atomic because several threads run the hook at the same time.
std::atomic<int> g_hookCalls{0};
std::atomic<unsigned long> g_hookBytes{0};
// Decodes in place and keeps the length. XOR with the same byte undoes itself, so masked()
// produces the form on disk and this hook restores the text.
void xorHook(unsigned char* bytes, unsigned long length) {
    ++g_hookCalls;
    g_hookBytes += length;
    for (unsigned long i = 0; i < length; ++i) bytes[i] ^= 0x5A;
}
std::string masked(std::string s) {
    for (char& c : s) c = static_cast<char>(c ^ 0x5A);
    return s;
}

class FileUtilsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Search paths and cached lookups live in the singleton, so a new instance is needed to
        // keep one test's state out of the next.
        FileUtils::destroyInstance();
        root = tempDir();
        fu = FileUtils::getInstance();
        fu->setDefaultResourceRootPath(root + "package");
        g_hookCalls = 0;
        g_hookBytes = 0;
    }
    void TearDown() override {
        // The instance goes before the base TearDown deletes the folder it is rooted in.
        FileUtils::destroyInstance();
        EngineTest::TearDown();
    }
    std::string root;
    FileUtils* fu = nullptr;
};
}  // namespace

TEST_F(FileUtilsTest, SearchPathsInOrderAndSoftFailures) {
    writeFile(root + "package/x.txt", "package");
    writeFile(root + "writable/x.txt", "writable");
    writeFile(root + "package/only.txt", "only");
    // The empty entry stands for the default resource root. x.txt is missing from data and found
    // in writable before package is tried; only.txt falls through to package.
    fu->setSearchPaths({root + "data", root + "writable", ""});
    EXPECT_EQ(fu->getStringFromFile("x.txt"), "writable");
    EXPECT_EQ(fu->fullPathForFilename("only.txt"), root + "package/only.txt");

    for (const char* name : {"nothing.txt", "", "sub", "/no/such/file"}) {
        SCOPED_TRACE(name);
        // Starts filled to show that a failed read empties the buffer instead of leaving old bytes
        // in it.
        std::vector<unsigned char> data{1, 2, 3};
        EXPECT_FALSE(fu->getFileData(name, data));
        EXPECT_TRUE(data.empty());
        EXPECT_FALSE(fu->isFileExist(name));
        EXPECT_EQ(fu->fullPathForFilename(name), "");
        EXPECT_EQ(fu->getStringFromFile(name), "");
    }
    std::filesystem::create_directories(root + "package/adir");
    EXPECT_FALSE(fu->isFileExist("adir")) << "a folder is not a file";
}

TEST_F(FileUtilsTest, CacheIsInvalidatedBySearchPathChanges) {
    writeFile(root + "package/a.txt", "package");
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "package");
    writeFile(root + "data/a.txt", "data");
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "package") << "cached";

    struct Change {
        const char* name;
        std::function<void()> apply;
        std::string expected;
    };
    // The rows share one FileUtils and depend on their order. data in front wins; resetting to the
    // root alone gives package; data at the back still loses to package; once the package file is
    // deleted and the cache purged, data is found.
    const Change changes[] = {
        {"add in front", [&] { fu->addSearchPath(root + "data", true); }, "data"},
        {"set paths", [&] { fu->setSearchPaths({""}); }, "package"},
        {"add at the back", [&] { fu->addSearchPath(root + "data"); }, "package"},
        {"purge",
         [&] {
             std::filesystem::remove(root + "package/a.txt");
             // The search paths stay the same in this row, so the purge is what makes the lookup
             // start over.
             fu->purgeCachedEntries();
         },
         "data"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_EQ(fu->getStringFromFile("a.txt"), c.expected);
    }
}

TEST_F(FileUtilsTest, WritablePathEndsWithSlashAndAbsolutePathsWork) {
    // Given without the slash and returned with one, so that a file name can be appended directly.
    fu->setWritablePath(root + "w");
    EXPECT_EQ(fu->getWritablePath(), root + "w/");
    writeFile(root + "w/ver.txt", "1.0#2");
    EXPECT_TRUE(fu->isFileExist(root + "w/ver.txt"));
    EXPECT_EQ(fu->getStringFromFile(root + "w/ver.txt"), "1.0#2");
    // Only w exists at this point, so the missing levels in between must be created too.
    EXPECT_TRUE(fu->createDirectory(root + "w/a/b/c"));
    EXPECT_TRUE(fu->isDirectoryExist(root + "w/a/b/c"));
}

TEST_F(FileUtilsTest, EveryReadPassesThroughTheDecodeHookOnAnyThread) {
    writeFile(root + "package/one.bin", masked("first file"));
    writeFile(root + "package/two.bin", masked("second"));
    writeFile(root + "abs.bin", masked("absolute"));
    writeFile(root + "package/empty.bin", "");
    fu->setDecodeHook(&xorHook);
    EXPECT_EQ(fu->getStringFromFile("one.bin"), "first file");
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(fu->getFileData("two.bin", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");
    EXPECT_EQ(fu->getStringFromFile(root + "abs.bin"), "absolute");
    // An empty file is a successful read of no bytes, unlike a missing file, which returns false.
    // The buffer still holds "second" and must be emptied.
    EXPECT_TRUE(fu->getFileData("empty.bin", bytes));
    EXPECT_TRUE(bytes.empty());

    std::string fromThread[4];
    std::vector<std::thread> threads;
    // i is captured by value because the loop changes it while the threads run. Each thread writes
    // its own slot, so the array needs no lock.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&, i] { fromThread[i] = FileUtils::getInstance()->getStringFromFile("one.bin"); });
    for (auto& t : threads) t.join();
    for (const auto& s : fromThread) EXPECT_EQ(s, "first file");
    // The main thread made four reads but three hook calls, as the empty file does not reach the
    // hook. Each of the four threads adds a call for the same file, so contents are read again
    // every time.
    EXPECT_EQ(g_hookCalls.load(), 3 + 4);
    // "first file" has 10 bytes, "second" 6 and "absolute" 8; the threads add 4 times 10, for 64
    // in all.
    EXPECT_EQ(g_hookBytes.load(), 10u + 6u + 8u + 4u * 10u);

    fu->setDecodeHook(nullptr);
    EXPECT_EQ(fu->getStringFromFile("two.bin"), masked("second"));
}

namespace {
class UserDefaultTest : public FileUtilsTest {
protected:
    void SetUp() override {
        FileUtilsTest::SetUp();
        // The writable path has to be set before a test first opens the store, because opening
        // loads the settings file from there.
        fu->setWritablePath(root + "writable");
        UserDefault::destroyInstance();
        UserDefault::setSecretKeyProvider(nullptr);
        settingsPath = root + "writable/" + UserDefault::kFileName;
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        // The provider is not part of the instance: reopen() relies on it outliving
        // destroyInstance(). It therefore has to be removed separately.
        UserDefault::setSecretKeyProvider(nullptr);
        FileUtilsTest::TearDown();
    }
    // The new instance must load everything from the file. Pointers taken earlier are no longer
    // valid, so callers go on with the returned one.
    static UserDefault* reopen() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    static void useKey(unsigned char fill) {
        // fill is copied into the provider, which is called after useKey() has returned. The key
        // has 32 bytes; a 16-byte key is among the failing cases below.
        UserDefault::setSecretKeyProvider([fill](std::vector<unsigned char>& key) {
            key.assign(32, fill);
            return true;
        });
    }
    std::string settingsPath;
};
}  // namespace

TEST_F(UserDefaultTest, ValuesSurviveARestart) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setStringForKey("current-version-code", "1.0.2");
    ud->setIntegerForKey("downloaded-version-code", 5);
    ud->setBoolForKey("music", false);
    ud->setFloatForKey("volume", 0.25f);
    ud->setStringForKey("name", "\xe5\x90\x8d\xe5\xad\x97");  // UTF-8 text
    ud = reopen();
    EXPECT_EQ(ud->getStringForKey("current-version-code"), "1.0.2");
    EXPECT_EQ(ud->getIntegerForKey("downloaded-version-code"), 5);
    // The default is the opposite of the stored value, so a lost entry would show.
    EXPECT_FALSE(ud->getBoolForKey("music", true));
    EXPECT_FLOAT_EQ(ud->getFloatForKey("volume"), 0.25f);
    EXPECT_EQ(ud->getStringForKey("name"), "\xe5\x90\x8d\xe5\xad\x97");
    // Missing keys give the default; types convert leniently.
    EXPECT_EQ(ud->getStringForKey("missing", "dflt"), "dflt");
    EXPECT_EQ(ud->getIntegerForKey("missing", -1), -1);
    // Conversion works one way: the number 5 reads as "5", but the text "12" read as an integer
    // gives the default.
    EXPECT_EQ(ud->getStringForKey("downloaded-version-code"), "5");
    ud->setStringForKey("numeric", "12");
    EXPECT_EQ(ud->getIntegerForKey("numeric", -1), -1) << "text is not read as a number";
    ud->removeKey("numeric");
    EXPECT_FALSE(reopen()->hasKey("numeric"));
}

TEST_F(UserDefaultTest, WritesGoThroughATemporaryFileAndARename) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("a", 1);
    struct stat before {};
    ASSERT_EQ(stat(settingsPath.c_str(), &before), 0);
    ud->setIntegerForKey("a", 2);
    struct stat after {};
    ASSERT_EQ(stat(settingsPath.c_str(), &after), 0);
    // The temporary exists beside the old file until the rename, so the two can't have the same
    // inode number. Rewriting in place would keep it.
    EXPECT_NE(before.st_ino, after.st_ino) << "replaced by rename, not rewritten in place";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(root + "writable")) {
        ++files;
        EXPECT_EQ(e.path().filename().string(), UserDefault::kFileName);
    }
    EXPECT_EQ(files, 1) << "no temporary file left behind";
    // With exceptions switched off, parse() reports bad JSON as a discarded value.
    EXPECT_FALSE(nlohmann::json::parse(readRaw(settingsPath), nullptr, false).is_discarded());
}

TEST_F(UserDefaultTest, ACorruptFileStartsEmptyInsteadOfFailing) {
    writeFile(settingsPath, "{ not json");
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("a", 7), 7);
    // The first write after a corrupt load must replace the bad file with one that loads again.
    ud->setIntegerForKey("a", 3);
    EXPECT_EQ(reopen()->getIntegerForKey("a"), 3);
}

TEST_F(UserDefaultTest, SecretIsEncryptedAtRestAndNeedsTheKey) {
    const std::string secret = "token-4f9a0c1d-very-secret";
    UserDefault* ud = UserDefault::getInstance();
    // Without a key the secret is refused, not stored as plain text.
    EXPECT_FALSE(ud->setSecret(secret)) << "no key provider";
    EXPECT_FALSE(ud->hasSecret());
    EXPECT_EQ(readRaw(settingsPath).find(secret), std::string::npos);

    useKey(0x11);
    ASSERT_TRUE(ud->setSecret(secret));
    ud->setStringForKey("other", "x");  // later writes keep it encrypted
    const std::string onDisk = readRaw(settingsPath);
    EXPECT_EQ(onDisk.find(secret), std::string::npos);
    // Searching for a part as well catches a secret that was written in pieces, which the full
    // search would miss.
    EXPECT_EQ(onDisk.find("very-secret"), std::string::npos);
    EXPECT_EQ(reopen()->getSecret(), secret);

    struct KeyCase {
        const char* name;
        std::function<void()> setup;
    };
    const KeyCase failing[] = {
        {"another key", [] { useKey(0x22); }},
        {"no key", [] { UserDefault::setSecretKeyProvider(nullptr); }},
        {"short key",
         [] {
             UserDefault::setSecretKeyProvider([](std::vector<unsigned char>& k) {
                 k.assign(16, 1);
                 return true;
             });
         }},
        {"provider refuses",
         [] { UserDefault::setSecretKeyProvider([](std::vector<unsigned char>&) { return false; }); }},
    };
    // Reopening for each row ensures that a secret decrypted earlier with the right key is not
    // simply returned again. Each failure gives an empty string, and the stored data must survive
    // for the step below.
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        c.setup();
        EXPECT_EQ(reopen()->getSecret(), "");
    }

    // A flipped byte in the stored ciphertext is detected.
    useKey(0x11);
    auto doc = nlohmann::json::parse(readRaw(settingsPath));
    std::string data = doc["secret"]["data"];
    // Guarantees a change whatever the first character is: '0' becomes '1', anything else becomes
    // '0'.
    data[0] = data[0] == '0' ? '1' : '0';
    doc["secret"]["data"] = data;
    writeFile(settingsPath, doc.dump());
    // The right key is back in place, so the altered data alone accounts for the empty result.
    EXPECT_EQ(reopen()->getSecret(), "");

    UserDefault::getInstance()->clearSecret();
    EXPECT_FALSE(reopen()->hasSecret());
}

TEST_F(UserDefaultTest, ValuesOfTheWrongKindOrSizeInTheFileAreHarmless) {
    writeFile(settingsPath, R"({"settings": {"ok": 7, "volume": 0.5, "name": "x", "big": 99999999999,
        "huge": 1e300, "tiny": -1e300, "unsigned": 18446744073709551615, "hostPort": "70000",
        "flag": "true", "list": [1, 2]},
        "secret": {"nonce": 5, "data": ["a"], "tag": {"t": 1}}})");
    UserDefault* ud = UserDefault::getInstance();  // no exception
    EXPECT_FALSE(ud->hasSecret());
    EXPECT_EQ(ud->getSecret(), "");
    struct IntCase {
        const char* key;
        int expected;  // with -1 as the default
    };
    // Numbers are cut or clamped to the int range: 0.5 gives 0, 99999999999 gives INT_MAX. The
    // value of "unsigned" is 2^64 - 1, which would turn into -1 if it were forced into a signed
    // 64-bit integer. Text and lists give the default.
    const IntCase ints[] = {
        {"ok", 7},         {"volume", 0},         {"big", INT_MAX}, {"huge", INT_MAX},
        {"tiny", INT_MIN}, {"unsigned", INT_MAX}, {"hostPort", -1},  // text, not a number
        {"name", -1},      {"list", -1},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ud->getIntegerForKey(c.key, -1), c.expected) << c.key;
    // 1e300 lies far outside the range of float, where a plain cast from double is undefined, so
    // the result is clamped.
    EXPECT_FLOAT_EQ(ud->getFloatForKey("huge"), FLT_MAX);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("tiny"), -FLT_MAX);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("hostPort", 2.f), 2.f);
    // The stored value is the text "true", not a boolean, so the default comes back both times.
    EXPECT_TRUE(ud->getBoolForKey("flag", true));
    EXPECT_FALSE(ud->getBoolForKey("flag", false));
    EXPECT_EQ(ud->getStringForKey("big"), "99999999999");

    // The store still writes, and keeps what the file held.
    ud->setIntegerForKey("new", 1);
    ud = reopen();
    EXPECT_EQ(ud->getIntegerForKey("new"), 1);
    EXPECT_EQ(ud->getIntegerForKey("ok"), 7);
    // Clamping applies to the integer read alone. Saving the file again keeps the full number, not
    // INT_MAX.
    EXPECT_EQ(ud->getStringForKey("big"), "99999999999");
    EXPECT_EQ(ud->getStringForKey("hostPort"), "70000");
}

TEST_F(UserDefaultTest, TemporariesOfKilledWritesAreRemovedOnOpen) {
    // A process that has ended: its pid is free.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit() skips the exit handlers and buffered output that the child copied from the test
    // process.
    if (child == 0) _exit(0);
    // Until it is waited for, an ended child still occupies its pid and would look like a running
    // process.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string self = std::to_string(getpid());
    const std::string alive = std::to_string(getppid());
    const std::string folder = root + "writable/";
    const std::string file = UserDefault::kFileName;
    struct Case {
        std::string name;
        bool removed;
    };
    // A name is removed when it is the settings file name, ".tmp.", a pid, a dot and a number,
    // lies directly in the folder, and the pid is not that of another live process. A missing
    // number, trailing letters, a pid that is not numeric, another base name or a subfolder each
    // keep the file.
    const Case cases[] = {
        {file + ".tmp." + dead + ".0", true},
        {file + ".tmp." + dead + ".117", true},
        {file + ".tmp." + self + ".3", true},    // an earlier store of this process, not writing now
        {file + ".tmp." + alive + ".1", false},  // a writer that may still rename it
        {file + ".tmp." + dead, false},
        {file + ".tmp." + dead + ".1x", false},
        {file + ".tmp.x.1", false},
        {file + ".bak", false},
        {"Other.json.tmp." + dead + ".0", false},
        {"sub/" + file + ".tmp." + dead + ".0", false},
    };
    writeFile(settingsPath, R"({"settings": {"kept": 1}})");
    for (const Case& c : cases) writeFile(folder + c.name, "partial");
    // The name fits the pattern, so this shows that folders are left alone.
    std::filesystem::create_directories(folder + file + ".tmp." + dead + ".9");  // not a file
    // Opening the store triggers the cleanup, and the real settings file must still load.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("kept"), 1);
    for (const Case& c : cases) EXPECT_EQ(!std::filesystem::exists(folder + c.name), c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder + file + ".tmp." + dead + ".9"));
}

using ClockTest = EngineTest;

TEST_F(ClockTest, ManualClockMovesWithFrames) {
    // The manual time is in microseconds: 1700000000 seconds plus 123456.
    Clock::setManualTime(1700000000LL * 1000000 + 123456);
    const int64_t ms = 1700000000LL * 1000 + 123;
    // The clock returns the low 32 bits of the millisecond count as a signed number, so it wraps
    // and can be negative. 1700000000123 modulo 2^32 is 3487918203, which reads as -807049093.
    EXPECT_EQ(Clock::millisecondNow(), static_cast<int32_t>(static_cast<uint32_t>(ms)));
    step(1, 0.5f);
    EXPECT_EQ(Clock::millisecondNow(), static_cast<int32_t>(static_cast<uint32_t>(ms + 500)));
    int64_t s = 0, us = 0;
    Clock::timeOfDay(s, us);
    EXPECT_EQ(s, 1700000000);
    // The half-second frame adds 500000 to 123456, with no carry into the seconds.
    EXPECT_EQ(us, 623456);
}

using MainThreadTest = EngineTest;

TEST_F(MainThreadTest, PostedWorkRunsAtTheStartOfTheNextFrame) {
    std::vector<std::string> order;
    std::thread([&] {
        postToMainThread([&] {
            order.push_back("posted");
            postToMainThread([&] { order.push_back("posted while draining"); });
        });
    }).join();
    // The thread has been joined, so the work is already queued; an empty list shows that posting
    // does not run it.
    EXPECT_TRUE(order.empty());
    step();
    // A frame runs what was queued when it began. Work posted meanwhile waits for the next one, so
    // work that posts itself again can't hold up a frame forever.
    EXPECT_EQ(order, (std::vector<std::string>{"posted"}));
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "posted while draining"}));
}

TEST_F(MainThreadTest, ManyThreadsPostSafely) {
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) postToMainThread([&] { ++ran; });
        });
    for (auto& t : threads) t.join();
    step();
    // Four threads post 250 items each, and a single frame must run them all. A lost post would
    // lower the count.
    EXPECT_EQ(ran.load(), 1000);
}
