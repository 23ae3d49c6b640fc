// The package updater: entry names, all-or-nothing unpacking, folder modes, the version check and the
// download's failures, against a real HTTP server on loopback.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ScreenFixture.h"
#include "UpdateSupport.h"
#include "data/LocalSettings.h"
#include "engine/platform/FileUtils.h"
#include "update/AssetsManager.h"

namespace updatetest {
namespace {

using qdz::AssetsManager;

// Keeps every report in a list instead of the last one, so a test can compare the whole sequence
// and a repeated report shows up as an extra element.
struct Recorder : qdz::AssetsManagerDelegateProtocol {
    std::vector<int> errors;
    std::vector<int> progress;
    int successes = 0;
    void onError(AssetsManager::ErrorCode code) override { errors.push_back(code); }
    void onProgress(int percent) override { progress.push_back(percent); }
    void onSuccess() override { ++successes; }
    // Stays true from the first success or error on; progress reports do not count as an end. A
    // test that waits a second time has to clear `errors` first.
    bool done() const { return successes > 0 || !errors.empty(); }
};

// Each test starts with a small installed release: two files below `storage`, whose contents tell
// old data from new after an update.
class UpdaterTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        testsupport::ScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would use a client that may not be ready.
        if (HasFatalFailure()) return;
        // The trailing slash is needed: the tests build paths by plain concatenation, as in
        // `storage + "ver.txt"`.
        storage = client().writableFolder() + "data/";
        std::filesystem::create_directories(storage);
        writeFile(storage + "config/a.txt", "old a");
        writeFile(storage + "ver.txt", "1.0.0#1");
        // The package lies beside `data/`, not inside it, so snapshot(storage) never lists it.
        zip = client().writableFolder() + "test.zip";
    }

    // Runs frames until the delegate heard the end (bounded).
    bool pump(AssetsManager& manager, Recorder& rec) {
        // An end report alone is not enough. With pending() at 0 as well, no queued message is
        // left that could change the counts after the test has compared them.
        return client().waitFor([&] { return rec.done() && manager.getHelper()->pending() == 0; }, 100000,
                                std::chrono::seconds(15));
    }

    std::string storage, zip;
};

TEST_F(UpdaterTest, EntryNamesThatCouldLeaveTheStorageFolderAreRefused) {
    struct Case {
        std::string name;
        bool safe;
    };
    // One byte over the longest accepted name; the 512-byte name in the table checks the other
    // side of the limit.
    const std::string longName(513, 'a');
    // The rule is about the form of the name, not only where it leads: "a/..", "a//b" and "./a"
    // would all stay inside the folder and are still refused. A single slash at the end, as in
    // "folder/", is accepted.
    const Case cases[] = {
        {"config/string.xml", true},
        {"ui/common.plist", true},
        {"folder/", true},
        {"ver.txt", true},
        {"../evil.txt", false},
        {"a/../../evil.txt", false},
        {"a/..", false},
        {"..", false},
        {"/etc/evil", false},
        {"a\\..\\evil", false},
        {"a//b", false},
        {"./a", false},
        {"", false},
        {longName, false},
        {std::string(512, 'b'), true},
        {std::string("a\0b", 3), false},
    };
    // The name goes in as pointer and size, so the bytes after an embedded NUL are judged too.
    // Read as a C string, the last case would be just "a".
    for (const Case& c : cases)
        EXPECT_EQ(AssetsManager::isSafeEntryName(c.name.data(), c.name.size()), c.safe)
            << c.name.substr(0, 40);
}

TEST_F(UpdaterTest, ARefusedOrBrokenPackageLeavesTheInstalledDataExactlyAsItWas) {
    // Taken once, before the first case. All cases are compared with this same state, so damage
    // done by one also fails those after it.
    const auto before = snapshot(storage);
    // `storage` is the writable folder plus "data/", so "../evil.txt" resolves to exactly this
    // path. The absolute case uses it as its entry name, and one check covers both.
    const std::string outside = client().writableFolder() + "evil.txt";
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        std::string patchFrom, patchTo;
        bool stored = false;
        bool flipContent = false;
        bool truncate = false;
    };
    // Every package begins with a valid config/a.txt. An unpacker that wrote straight into the
    // storage would already have replaced "old a" by the time it met the bad entry.
    const std::vector<Case> cases = {
        {"parent folder", {{"config/a.txt", "new a"}, {"../evil.txt", "x"}, {"ver.txt", "1.0.1#2"}}},
        {"absolute", {{"config/a.txt", "new a"}, {outside, "x"}}},
        {"backslash", {{"config/a.txt", "new a"}, {"..\\evil.txt", "x"}}},
        {"NUL",
         {{"config/a.txt", "new a"}, {"evilXname.txt", "x"}},
         "evilXname.txt",
         std::string("evil\0name.txt", 13)},
        {"name over 512 bytes", {{"config/a.txt", "new a"}, {std::string(600, 'n'), "x"}}},
        {"CRC", {{"config/a.txt", "new a"}, {"config/b.txt", "CONTENTCONTENT"}}, "", "", true, true},
        {"truncated archive",
         {{"config/a.txt", "new a"}, {"ver.txt", "1.0.1#2"}},
         "",
         "",
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(zip);
        ASSERT_TRUE(writeZip(zip, c.entries, c.stored));
        // Both names are 13 bytes long, so the lengths and offsets recorded in the archive still
        // fit after the placeholder is replaced.
        if (!c.patchFrom.empty()) ASSERT_TRUE(patchFile(zip, c.patchFrom, c.patchTo));
        // Works only because this case is stored uncompressed: the text stands literally in the
        // file. One byte changes while the recorded checksum still belongs to the old content.
        if (c.flipContent) ASSERT_TRUE(patchFile(zip, "CONTENTCONTENT", "CONTENTCONTENX"));
        // A zip keeps its central directory at the end, so half a file has lost the list of its
        // entries.
        if (c.truncate) std::filesystem::resize_file(zip, std::filesystem::file_size(zip) / 2);
        EXPECT_FALSE(AssetsManager::uncompress(zip, storage));
        // Compares the paths and bytes of regular files only; folders do not appear in a snapshot,
        // which is why the staging folder has a check of its own.
        EXPECT_EQ(snapshot(storage), before);
        EXPECT_FALSE(exists(outside));
        EXPECT_FALSE(exists(AssetsManager::stagingPathFor(storage))) << "the staging folder is removed";
    }
}

TEST_F(UpdaterTest, FoldersAreMadeUnderTheProcessMaskAndTheVersionFileMovesLast) {
    // The mask belongs to the whole process, not to this test, so the old value is kept to be put
    // back.
    const mode_t old = ::umask(027);
    ASSERT_TRUE(
        writeZip(zip, {{"ver.txt", "1.0.1#2"}, {"one/two/three.txt", "deep"}, {"config/a.txt", "new a"}}));
    const bool ok = AssetsManager::uncompress(zip, storage);
    ::umask(old);
    // Asserted only after the old mask is back, because a failing ASSERT leaves the test at once.
    ASSERT_TRUE(ok);
    EXPECT_EQ(readFile(storage + "one/two/three.txt"), "deep");
    EXPECT_EQ(readFile(storage + "config/a.txt"), "new a");
    EXPECT_EQ(readFile(storage + "ver.txt"), "1.0.1#2");
    for (const char* folder : {"one", "one/two"}) {
        struct stat st {};
        ASSERT_EQ(::stat((storage + folder).c_str(), &st), 0);
        // The `& 0777` drops the file type bits from st_mode. The mask 027 takes write from the
        // group and everything from others, so 0755 becomes 0750.
        EXPECT_EQ(st.st_mode & 0777, 0750u) << folder << ": 0755 under the mask 027, never 0777";
    }
    EXPECT_FALSE(exists(AssetsManager::stagingPathFor(storage)));
    EXPECT_TRUE(client().logContains("start uncompressing"));
    EXPECT_TRUE(client().logContains("end uncompressing"));
}

TEST_F(UpdaterTest, TheVersionTextIsTrimmedAndBoundedAndTheStorageGoesOnTheSearchPathsOnce) {
    TestHttp http;
    // The handler captures this string by reference and sends whatever it holds at the time. It is
    // changed only between calls of checkUpdate(), each of which has its answer when it returns.
    std::string version = "1.0.0\r\n";
    http.server().Get("/version.txt", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(version, "text/plain");
    });
    ASSERT_TRUE(http.start());
    settings::setCurrentVersionCode("1.0.0");
    // The package address can stay empty, since this test only asks for the version and never
    // calls update().
    AssetsManager manager("", http.url("version.txt"), storage);
    Recorder rec;
    manager.setDelegate(&rec);

    // With the line break kept, every start would see a new version for ever.
    EXPECT_FALSE(manager.checkUpdate());
    EXPECT_EQ(manager.getNewVersionCode(), "1.0.0");
    // The second call gives the same answer, and is also what could put the storage on the search
    // paths twice.
    EXPECT_FALSE(manager.checkUpdate());
    ASSERT_TRUE(pump(manager, rec));
    client().step(2);
    // One report for each of the two calls, neither merged nor repeated. The two extra frames
    // before this give a surplus report time to arrive.
    EXPECT_EQ(rec.errors, (std::vector<int>{AssetsManager::kNoNewVersion, AssetsManager::kNoNewVersion}));
    const auto paths = engine::FileUtils::getInstance()->getSearchPaths();
    EXPECT_EQ(paths.front(), storage);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), storage), 1);
    EXPECT_TRUE(client().logContains("there is not new version"));

    // A lone line feed is cut as well, as the log line checked below shows.
    version = "1.0.1\n";
    EXPECT_TRUE(manager.checkUpdate());
    EXPECT_TRUE(client().logContains("there is a new version: 1.0.1"));

    // One character over the limit. The text differs from the current version, yet it must count
    // as a failed request and not as a new version.
    version = std::string(AssetsManager::kMaxVersionLength + 1, '7');
    // Without this, done() would already be true from the earlier reports and the comparison below
    // would still see them.
    rec.errors.clear();
    EXPECT_FALSE(manager.checkUpdate());
    EXPECT_TRUE(manager.getNewVersionCode().empty());
    ASSERT_TRUE(pump(manager, rec));
    EXPECT_EQ(rec.errors, (std::vector<int>{AssetsManager::kNetwork}));
}

TEST_F(UpdaterTest, APackageUrlWithoutZipStartsAndReportsNothing) {
    AssetsManager manager("http://127.0.0.1:9/package_2", "http://127.0.0.1:9/version.txt", storage);
    Recorder rec;
    manager.setDelegate(&rec);
    // The address has no zip ending, so the call ends before a worker starts. The delegate hears
    // nothing and only the log tells why.
    manager.update();
    EXPECT_FALSE(manager.isUpdating());
    // A few frames, so that a report sent late would still be caught by the checks below.
    client().step(5);
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(rec.successes, 0);
    EXPECT_TRUE(
        client().logContains("no version file url, or no package url, or the package is not a zip file"));
}

// The download's failures: each is one network error, leaves no package file and no new data.
TEST_F(UpdaterTest, AFailedDownloadIsOneNetworkErrorAndChangesNothing) {
    // The package itself is valid and newer, so if any of it were installed the snapshot would
    // change; only the transfer fails.
    ASSERT_TRUE(writeZip(zip, {{"config/a.txt", "new a"}, {"ver.txt", "1.0.1#2"}}));
    const std::string good = readFile(zip);
    // These three are declared before the server because locals are destroyed in reverse order:
    // the server stops and joins its thread while the handlers' captured variables still exist.
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    TestHttp http;
    http.server().Get("/version.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("1.0.1", "text/plain");
    });
    http.server().Get("/missing.zip", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        // The error answer has a body, so bytes do arrive; the status has to make the download
        // fail.
        res.set_content("not here", "text/plain");
    });
    // Says the whole size, sends half, then the connection drops: a server that stops mid-download.
    http.server().Get("/cut.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(good.size(), "application/zip",
                                 [&](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The first call, at offset 0, sends half. The next one comes
                                     // with a larger offset, and returning false makes httplib
                                     // give up the response short of the announced size.
                                     if (offset > 0) return false;
                                     sink.write(good.data(), good.size() / 2);
                                     return true;
                                 });
    });
    // Sends half and then nothing more, until the test ends.
    http.server().Get("/stall.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(good.size(), "application/zip",
                                 [&](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) {
                                         sink.write(good.data(), good.size() / 2);
                                         return true;
                                     }
                                     std::unique_lock<std::mutex> lock(mutex);
                                     // The wait is bounded so that the server can still shut down
                                     // when an assertion ends the test before `release` is set.
                                     wake.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
                                     return false;
                                 });
    });
    ASSERT_TRUE(http.start());
    // Differs from the 1.0.1 the server offers, so update() gets past the version check and on to
    // the download.
    settings::setCurrentVersionCode("1.0.0");
    const auto before = snapshot(storage);
    for (const char* name : {"missing.zip", "cut.zip", "stall.zip"}) {
        SCOPED_TRACE(name);
        AssetsManager manager(http.url(name), http.url("version.txt"), storage);
        // Any transfer slower than 1 MiB/s for a second is given up: the stalled one is, at once.
        manager.setLowSpeedLimit(1 << 20, 1);
        Recorder rec;
        manager.setDelegate(&rec);
        manager.update();
        ASSERT_TRUE(pump(manager, rec));
        EXPECT_EQ(rec.errors, (std::vector<int>{AssetsManager::kNetwork}));
        EXPECT_EQ(rec.successes, 0);
        EXPECT_FALSE(manager.isUpdating()) << "the worker is joined";
        EXPECT_FALSE(exists(storage + AssetsManager::kPackageFileName));
        EXPECT_EQ(snapshot(storage), before);
    }
    {
        // Set under the mutex, so the handler cannot test the flag, miss the change and then go to
        // sleep.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    wake.notify_all();
    EXPECT_TRUE(client().logContains("error when download package"));
}

TEST_F(UpdaterTest, ASuccessfulUpdateInstallsReportsOnceAndRemovesThePackageFile) {
    ASSERT_TRUE(writeZip(zip, {{"config/a.txt", "new a"}, {"ver.txt", "1.0.1#2"}}));
    const std::string good = readFile(zip);
    TestHttp http;
    http.server().Get("/version.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("1.0.1", "text/plain");
    });
    http.server().Get("/package_1.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(good, "application/zip");
    });
    // No size in advance (chunked): the progress never divides by a total of 0.
    http.server().Get("/chunked_1.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= good.size()) {
                sink.done();
                return true;
            }
            // Pieces of at most 100 bytes: a package of 250 bytes would go out as 100, 100 and 50,
            // and the call at offset 250 ends the body with done().
            sink.write(good.data() + offset, std::min<size_t>(100, good.size() - offset));
            return true;
        });
    });
    ASSERT_TRUE(http.start());
    for (const char* name : {"package_1.zip", "chunked_1.zip"}) {
        SCOPED_TRACE(name);
        // Puts the old state back for the second round, which would otherwise find the "new a" of
        // the first and prove nothing.
        writeFile(storage + "config/a.txt", "old a");
        settings::setCurrentVersionCode("1.0.0");
        AssetsManager manager(http.url(name), http.url("version.txt"), storage);
        Recorder rec;
        manager.setDelegate(&rec);
        manager.update();
        manager.update();  // ignored while the worker runs
        ASSERT_TRUE(pump(manager, rec));
        // More frames after the end was heard, so a second success report would show in the count.
        client().step(3);
        EXPECT_EQ(rec.successes, 1);
        EXPECT_TRUE(rec.errors.empty());
        for (int p : rec.progress) EXPECT_TRUE(p >= 0 && p <= 100) << p;
        EXPECT_EQ(readFile(storage + "config/a.txt"), "new a");
        EXPECT_FALSE(exists(storage + AssetsManager::kPackageFileName));
        EXPECT_FALSE(manager.isUpdating());
        EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().front(), storage);
    }
    EXPECT_TRUE(client().logContains("succeed downloading package"));
}

TEST_F(UpdaterTest, AManagerDestroyedMidDownloadStopsAndJoinsItsWorker) {
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    // Atomic because the server's thread sets it while the test polls it without taking the mutex.
    std::atomic<bool> started{false};
    TestHttp http;
    http.server().Get("/version.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("1.0.1", "text/plain");
    });
    http.server().Get("/slow.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            1000, "application/zip", [&](size_t offset, size_t, httplib::DataSink& sink) {
                // Two of the announced 1000 bytes every 200 ms would take about 100 seconds, so
                // the transfer is surely unfinished when the manager goes out of scope.
                sink.write("PK", 2);
                started = true;
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait_for(lock, std::chrono::milliseconds(200), [&] { return release; });
                return !release;
            });
    });
    ASSERT_TRUE(http.start());
    settings::setCurrentVersionCode("1.0.0");
    {
        AssetsManager manager(http.url("slow.zip"), http.url("version.txt"), storage);
        manager.update();
        // Makes sure there is a running worker for the destructor to stop.
        ASSERT_TRUE(manager.isUpdating());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!started && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        ASSERT_TRUE(started.load());
    }  // the destructor cancels the transfer and joins
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    wake.notify_all();
    EXPECT_EQ(readFile(storage + "config/a.txt"), "old a");
}

}  // namespace
}  // namespace updatetest
