// The update scene before login, against an update server on loopback: the questions, the download with
// its bar, the restart request, the new installer, and every failure leaving the data as it was with the
// retry box.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "ScreenFixture.h"
#include "TextFormat.h"
#include "UpdateSupport.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUIProgressBar.h"
#include "update/ResUpdate.h"
#include "view/login/LoginScene.h"
#include "view/update/UpdateScene.h"

namespace updatetest {
namespace {

// Runs the client against an update server whose version and packages each test chooses. The
// client must not start before those are in place, so SetUp leaves it out and publish() starts it
// once the server is listening. The package route runs on the server's threads and shares the
// packages and the request counts with the test body under m_mutex.
class UpdateSceneTest : public testsupport::ScreenTest {
protected:
    bool startClientInSetUp() override { return false; }
    testsupport::ClientConfig clientConfig() override {
        testsupport::ClientConfig config;
        config.host.updateUrl = http.base();
        return config;
    }

    // Publishes `version` and the packages (id -> zip entries), then starts the client.
    void publish(const std::string& version, const std::map<std::string, std::vector<ZipEntry>>& packages) {
        m_version = version;
        for (const auto& [id, entries] : packages) {
            // The process id in the name: the suite's tests run side by side in their own processes.
            const std::string path =
                ::testing::TempDir() + "update_pkg_" + std::to_string(::getpid()) + "_" + id + ".zip";
            // Clears a leftover of the same name, so the new archive starts from nothing.
            std::filesystem::remove(path);
            ASSERT_TRUE(writeZip(path, entries));
            // The server answers from this copy in memory and the file is removed again, so a test
            // can alter the bytes after publishing. Id "1" is served as /package_1.zip.
            m_packages["/package_" + id + ".zip"] = readFile(path);
            std::filesystem::remove(path);
        }
        http.server().Get("/version.txt", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_version, "text/plain");
        });
        http.server().Get(
            R"(/(package_.*\.zip))", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Counted before the lookup, so a request for a package that was not published
                // counts as well.
                ++m_requests[req.path];
                const auto it = m_packages.find(req.path);
                if (it == m_packages.end()) {
                    res.status = 404;
                    return;
                }
                if (m_cut) {
                    // Copied and captured by value, because the provider runs after this handler
                    // has returned and given up the lock.
                    const std::string body = it->second;
                    res.set_content_provider(body.size(), "application/zip",
                                             [body](size_t offset, size_t, httplib::DataSink& sink) {
                                                 // The response announces the full length, but the
                                                 // first call writes only half and the next one
                                                 // returns false, which makes the server break off. A
                                                 // package of 1000 bytes stops after 500.
                                                 if (offset > 0) return false;
                                                 sink.write(body.data(), body.size() / 2);
                                                 return true;
                                             });
                    return;
                }
                res.set_content(it->second, "application/zip");
            });
        // The routes come first, then the server, then the client, so the client's first version
        // request already finds an answer.
        ASSERT_TRUE(http.start());
        ASSERT_TRUE(startClient());
        ASSERT_TRUE(finishLoading());
    }

    // A path nobody asked for gives 0, because operator[] creates the entry. That makes this a
    // write too, and the lock is needed even for a plain look.
    int requests(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests[path];
    }

    // The null check keeps a missing update scene from matching a missing running scene.
    static bool onUpdateScene() {
        return CUpdateScene::m_this != nullptr &&
               engine::Director::getInstance()->getRunningScene() == CUpdateScene::m_this;
    }
    engine::Node* label(const std::string& key) { return client().findLabel(tableString(key)); }
    // Finds the box that shows the table text of key. The label found by that text must be either
    // the box's title node or a node whose grandparent is the box. Boxes without a parent are
    // passed over, since they are not in the scene.
    GUIMessageBox* boxShowing(const std::string& key) {
        for (GUIMessageBox* box : client().findAll<GUIMessageBox>()) {
            engine::Node* title = box->getTitle();
            // The null test on title matters: label() may find nothing, and two null pointers
            // would otherwise compare equal.
            if (box->getParent() != nullptr && title != nullptr && title == label(key)) return box;
            if (box->getParent() != nullptr && label(key) != nullptr && label(key)->getParent() != nullptr &&
                label(key)->getParent()->getParent() == box)
                return box;
        }
        return nullptr;
    }
    // Waits (bounded, real time for the worker) until the box titled with `key` shows.
    GUIMessageBox* waitBox(const std::string& key) {
        // Holds the result of the last check, so it is null when the wait runs out; callers assert
        // on that.
        GUIMessageBox* found = nullptr;
        client().waitFor([&] { return (found = boxShowing(key)) != nullptr; }, 100000,
                         std::chrono::seconds(15));
        return found;
    }
    std::string installed(const std::string& file) { return readFile(client().writableFolder() + file); }

    TestHttp http;
    std::string m_version;
    std::map<std::string, std::string> m_packages;
    std::map<std::string, int> m_requests;
    std::mutex m_mutex;
    bool m_cut = false;
};

// The ver.txt in a package becomes the installed one. With "1.0.1#2" in place, the two-package
// test goes on to ask for package_2.zip, so the part after # names the next package.
const std::vector<ZipEntry> kPackage1 = {{"extra/hello.txt", "hello 1"}, {"ver.txt", "1.0.1#2"}};

TEST_F(UpdateSceneTest, ANewMinorVersionIsAskedForDownloadedWithAMovingBarInstalledAndARestartAsked) {
    publish("1.0.1", {{"1", kPackage1}});
    GUIMessageBox* ask = waitBox("xinshuju");
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(onUpdateScene()) << "asked on the update scene, over the login scene";
    EXPECT_EQ(client().findAll<GUIMessageBox>().size(), 1u) << "one question";
    ASSERT_TRUE(client().tap(ask->getOkButton()));
    GUIMessageBox* done = waitBox("gengxinchenggong");
    ASSERT_NE(done, nullptr);
    CUpdateScene* scene = CUpdateScene::m_this;
    EXPECT_EQ(scene->getProgressBar()->getPercentage(), 100.f);
    EXPECT_EQ(scene->getProgressLabel()->getString(), formatFromTable("gengxinzhong", "d", 100));
    EXPECT_EQ(installed("extra/hello.txt"), "hello 1");
    EXPECT_EQ(installed("ver.txt"), "1.0.1#2");
    EXPECT_TRUE(client().logContains("update end"));
    // Once the package is in, the installed 1.0.1 equals the server's version, and this line has
    // to be in the log as well.
    EXPECT_TRUE(client().logContains("noupdate"));
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    ASSERT_TRUE(client().tap(done->getOkButton()));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded()) << "the player restarts to load the new data";
}

TEST_F(UpdateSceneTest, ANewMajorVersionSendsThePlayerToTheNewInstaller) {
    // The installed data is 1.0.0, so 2.0 differs in its first number. That leads to the installer
    // question and not to a package download, as the count of 0 at the end confirms.
    publish("2.0", {{"1", kPackage1}});
    GUIMessageBox* ask = waitBox("xiazaiapk");
    ASSERT_NE(ask, nullptr);
    // In this box it is the cancel button that opens the installer's address and ends the game.
    ASSERT_TRUE(client().tap(ask->getCancelBtn()));
    EXPECT_TRUE(client().logContains("host: openUrl"));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    EXPECT_EQ(requests("/package_1.zip"), 0);
}

TEST_F(UpdateSceneTest, TheSameVersionLeavesTheLoginScreen) {
    // The line break at the end, as a text file often has, must not make the version count as a
    // different one.
    publish("1.0.0\n", {{"1", kPackage1}});
    client().step(30);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), CLoginScene::m_this);
    EXPECT_TRUE(client().findAll<GUIMessageBox>().empty());
    EXPECT_EQ(requests("/package_1.zip"), 0);
}

TEST_F(UpdateSceneTest, TwoPackagesInSequenceInstallWithOneQuestion) {
    // The server names 1.0.2 while the first package brings only 1.0.1, so the second one is
    // needed before the versions match.
    publish("1.0.2", {{"1", kPackage1}, {"2", {{"extra/hello.txt", "hello 2"}, {"ver.txt", "1.0.2#3"}}}});
    GUIMessageBox* ask = waitBox("xinshuju");
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(client().tap(ask->getOkButton()));
    bool askedAgain = false;
    GUIMessageBox* done = nullptr;
    client().waitFor(
        [&] {
            // Gathered on each check, because a question shown briefly between the two packages
            // would be gone by the time the final box appears.
            askedAgain = askedAgain || boxShowing("xinshuju") != nullptr;
            return (done = boxShowing("gengxinchenggong")) != nullptr;
        },
        100000, std::chrono::seconds(15));
    // The streamed details, the joined log included, are evaluated only when the assertion fails.
    ASSERT_NE(done, nullptr) << "package_1 " << requests("/package_1.zip") << ", package_2 "
                             << requests("/package_2.zip") << ", version " << requests("/version.txt")
                             << ", retry box " << (boxShowing("gengxinshibai") != nullptr) << "\n"
                             << [this] {
                                    std::string all;
                                    for (const std::string& line : client().log()) all += line + "\n";
                                    return all;
                                }();
    EXPECT_FALSE(askedAgain);
    EXPECT_EQ(requests("/package_1.zip"), 1);
    EXPECT_EQ(requests("/package_2.zip"), 1);
    EXPECT_EQ(installed("extra/hello.txt"), "hello 2");
    EXPECT_EQ(installed("ver.txt"), "1.0.2#3");
}

TEST_F(UpdateSceneTest, APackageThatDoesNotAdvanceIsInstalledOnceAndTheUpdateStops) {
    // Its ver.txt names itself again: the next check would ask for it for ever.
    publish("1.0.1", {{"1", {{"extra/hello.txt", "hello"}, {"ver.txt", "1.0.0#1"}}}});
    GUIMessageBox* ask = waitBox("xinshuju");
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(client().tap(ask->getOkButton()));
    GUIMessageBox* stop = waitBox("gengxinbupipei");
    ASSERT_NE(stop, nullptr);
    // The installed 1.0.0#1 still points at package 1, so a count of one shows that it was not
    // fetched again.
    EXPECT_EQ(requests("/package_1.zip"), 1);
    ASSERT_TRUE(client().tap(stop->getOkButton()));
    client().step(5);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), CLoginScene::m_this) << "back to login";
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

// Every failure of the download or the unpacking shows the retry box and leaves the installed data as it
// was; the retry downloads again.
struct FailureCase {
    const char* what;
    std::vector<ZipEntry> entries;  // empty: no package (404)
    // The server breaks off halfway through the body, so the transfer itself fails.
    bool cut = false;
    // The archive is halved before it is served, so the transfer succeeds and the unpacking has to
    // notice the damage.
    bool truncateZip = false;
    // GoogleTest uses this to print the parameter, giving the short description instead of the raw
    // bytes of the struct.
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }
};

class UpdateFailureTest : public UpdateSceneTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateFailureTest, ShowsTheRetryBoxAndChangesNothing) {
    const FailureCase& c = GetParam();
    m_cut = c.cut;
    std::map<std::string, std::vector<ZipEntry>> packages;
    // With no entries nothing is published, and the route answers 404 for /package_1.zip.
    if (!c.entries.empty()) packages["1"] = c.entries;
    publish("1.0.1", packages);
    if (c.truncateZip) {
        // The client is already running, but it downloads only after the question below is
        // answered, so the change comes in time. The lock is needed because the handler reads the
        // same map on another thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string& zip = m_packages["/package_1.zip"];
        zip.resize(zip.size() / 2);
    }
    // Taken before OK is tapped, so the whole download and unpacking lie between the two
    // snapshots.
    const auto before = snapshot(client().writableFolder());
    GUIMessageBox* ask = waitBox("xinshuju");
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(client().tap(ask->getOkButton()));
    GUIMessageBox* retry = waitBox("gengxinshibai");
    ASSERT_NE(retry, nullptr) << c.what;
    client().step(2);
    auto after = snapshot(client().writableFolder());
    // The log and the settings file change on their own.
    auto strip = [](std::vector<std::pair<std::string, std::string>> files) {
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [](const auto& f) {
                                       return f.first.find("gamelog") != std::string::npos ||
                                              f.first.find("UserSettings") != std::string::npos;
                                   }),
                    files.end());
        return files;
    };
    // Compares paths and contents alike. In the case with "../evil.txt" the harmless
    // extra/hello.txt listed before it must not stay behind either: a package goes in whole or not
    // at all.
    EXPECT_EQ(strip(after), strip(before)) << c.what;
    // No package has been installed in this test, so a ver.txt here could come only from the
    // failed one.
    EXPECT_FALSE(exists(client().writableFolder() + "ver.txt"));
    ASSERT_TRUE(client().tap(retry->getOkButton()));
    ASSERT_TRUE(
        client().waitFor([&] { return requests("/package_1.zip") >= 2 || boxShowing("gengxinshibai"); },
                         100000, std::chrono::seconds(15)));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateFailureTest,
    ::testing::Values(FailureCase{"no package 404", {}},
                      FailureCase{"a ../ entry",
                                  {{"extra/hello.txt", "x"}, {"../evil.txt", "x"}, {"ver.txt", "1.0.1#2"}}},
                      FailureCase{"a truncated package", kPackage1, false, true},
                      FailureCase{"the server stops mid-download", kPackage1, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        // Test names may hold only letters, digits and underscores, so everything but letters and
        // digits is dropped: "a ../ entry" becomes "aentry". Two descriptions must not shrink to
        // the same name, since names in a suite have to be unique.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(PackageId, OnlyLettersAndDigitsNameAPackage) {
    for (const char* id : {"1", "12", "a7", "Z9z"}) EXPECT_TRUE(CResUpdate::isSafePackageId(id)) << id;
    // The id becomes part of the request path /package_<id>.zip, so characters that could change
    // the path or add a query are refused, and so is an empty id.
    for (const char* id : {"", "../1", "1/2", "1?x=2", "1.zip", "1 2", "%2e", "1\n"})
        EXPECT_FALSE(CResUpdate::isSafePackageId(id)) << id;
    // The major part is the text before the first dot: the whole string when there is no dot, and
    // empty when the dot comes first.
    EXPECT_EQ(CUpdateScene::majorOf("1.2.3"), "1");
    EXPECT_EQ(CUpdateScene::majorOf("12"), "12");
    EXPECT_EQ(CUpdateScene::majorOf(".5"), "");
}

}  // namespace
}  // namespace updatetest
