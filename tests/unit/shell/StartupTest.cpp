// The start-up sequence: decoding, display, the data folder and the search order (with and without
// external storage), the obsolete-patch check, the public data, music and the first scene.

#include <sys/stat.h>

#include <algorithm>

#include "app/GameApp.h"
#include "ShellFixture.h"
#include "host/bridge/NativeEntry.h"

namespace {
using shelltest::ShellTest;

// Runs the application's own start-up against the fixture's folders. Tests use the pointer from
// launch but don't own it: TearDown deletes the application through getInstance.
class StartupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // One process makes and deletes many applications here, so deleting one must not shut down
        // libraries the next still needs.
        CGameApp::setShutdownLibrariesOnDestroy(false);
        // "1.0.2" is the version shown, and 5 is the number that patches are compared with.
        putPackage("ver.txt", "1.0.2#5");
        // Hooks that do nothing, so the loading scene hands off to no further screen.
        CLoadingScene::setHandOffHooks({[] {}, [] {}});
    }
    void TearDown() override {
        // The application goes first, while the singletons and folders it was started with still
        // exist.
        delete CGameApp::getInstance();
        ShellTest::TearDown();
    }
    // The host's storage methods; deletion really deletes, and notes what the start-up had done by then.
    void installHost(bool external) {
        // Registers all three methods; two are then registered again below and the later
        // registration has to win. "getSDCardPath" stays as the base made it.
        installStorageHost(external ? sdcard : "");
        host::HostMethods& hm = host::HostMethods::instance();
        hm.addStatic(host::kActivityClass, "ExistSDCard", "()Z",
                     [this, external](const host::JObject*, const host::JArgs&) {
                         // A snapshot taken during the call, from which a test can tell what
                         // start-up had already done to the search order.
                         pathsWhenAskedForStorage = engine::FileUtils::getInstance()->getSearchPaths();
                         return host::JValue{external};
                     });
        hm.addStatic(host::kActivityClass, "deleteFiles", "(Ljava/lang/String;)V",
                     [this](const host::JObject*, const host::JArgs& a) {
                         const std::string path = std::get<std::string>(a.at(0));
                         deleted.push_back(path);
                         // Records whether the public data had been created before the old files
                         // went. The walk below accepts a single file as well as a folder.
                         publicDataExistedAtDeletion = CPublicDataManager::m_this != nullptr;
                         ::nftw(path.c_str(), shelltest::removeEntry, 16, FTW_DEPTH | FTW_PHYS);
                         return host::JValue{};
                     });
    }
    CGameApp* launch() {
        // Not stored here; later code finds it through CGameApp::getInstance.
        auto* app = new CGameApp;
        EXPECT_TRUE(app->applicationDidFinishLaunching());
        return app;
    }
    std::vector<std::string> pathsWhenAskedForStorage;
    // Holds the answer from the latest deletion and stays false when nothing has been deleted.
    bool publicDataExistedAtDeletion = false;
};

TEST_F(StartupTest, WithoutExternalStorageTheWritableFolderHoldsDownloadsAndIsSearchedOnce) {
    installHost(false);
    CGameApp* app = launch();
    engine::FileUtils* fu = engine::FileUtils::getInstance();

    EXPECT_EQ(fu->getDecodeHook(), &uncryptoFile);
    // Read through the decode hook: the plain file comes back masked, as its readers expect.
    EXPECT_EQ(app->getPackagedVersion(), shelltest::masked("1.0.2#5"));
    EXPECT_EQ(app->getDataFolder(), writable);
    const auto paths = fu->getSearchPaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], writable);
    // Data folder and writable folder are the same here, so adding both would list the path twice.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), writable), 1);
    EXPECT_EQ(pathsWhenAskedForStorage, paths);  // the writable folder was first before storage was asked
    // Without external storage there is no path to ask for.
    EXPECT_TRUE(host::HostMethods::instance().callsOf("getSDCardPath").empty());

    engine::Director* d = engine::Director::getInstance();
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(d->getDesignResolutionSize(), engine::Size(960, 640));
    ASSERT_NE(CPublicDataManager::m_this, nullptr);
    EXPECT_EQ(CPublicDataManager::m_this->getStoragePath(), writable);
    EXPECT_EQ(CPublicDataManager::m_this->getVersionCode(), "1.0.2");

    std::vector<std::string> preloaded;
    // The null device keeps a list of calls, from which only the preloads are picked. The
    // comparison below also checks their order.
    for (const auto& c : engine::AudioEngine::getInstance()->getNullDevice()->calls())
        if (c.op == "preloadBackgroundMusic") preloaded.push_back(c.path);
    EXPECT_EQ(preloaded, (std::vector<std::string>{"mainScene", "fightScene"}));

    // The running scene is compared only after the director has made one step.
    stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), CLoadingScene::m_this);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(StartupTest, WithExternalStorageDownloadsGoToTheirOwnFolderSearchedFirst) {
    installHost(true);
    CGameApp* app = launch();
    const std::string data = sdcard + "/.zqvGameqdz/";
    EXPECT_EQ(app->getDataFolder(), data);
    struct stat st;
    // Fatal on failure, because the next lines read `st`.
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // 0022 covers the write bits of group and others: 0755 passes, 0775 or 0777 would not.
    EXPECT_EQ(st.st_mode & 0022, 0u);  // not writable by others
    const auto paths = engine::FileUtils::getInstance()->getSearchPaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], data);
    EXPECT_EQ(paths[1], writable);
    EXPECT_EQ(CPublicDataManager::m_this->getStoragePath(), data);

    // A downloaded file wins over the writable folder's and the package's.
    shelltest::writeRaw(data + "config/x.xml", shelltest::masked("from data"));
    // The same name gets a different text in each of the three places, so the text read back tells
    // which folder won.
    shelltest::writeRaw(writable + "config/x.xml", shelltest::masked("from writable"));
    putPackage("config/x.xml", "from package");
    // The files were written after launch, so lookups remembered from start-up have to be
    // forgotten first.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile("config/x.xml"), "from data");
}

// What decides is the number after the last "#", compared with the package's 5. Patch 3 is older
// and is deleted, 7 is newer and stays, and 5 is equal and stays although its version text
// differs.
TEST_F(StartupTest, AnObsoletePatchIsDeletedOnlyWhenThePackageIsNewer) {
    struct Case {
        const char* what;
        bool external;
        const char* patch;  // nullptr: no "ver.txt" in the data folder
        bool deletes;
    } cases[] = {
        {"newer package, external", true, "1.0.1#3", true},
        {"same package number", true, "1.0.3#5", false},
        {"newer patch", true, "1.0.3#7", false},
        {"no patch", true, nullptr, false},
        {"newer package, writable folder", false, "1.0.1#3", true},
        {"newer patch, writable folder", false, "1.0.3#7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each row rebuilds by hand the state it needs.
        delete CGameApp::getInstance();
        shelltest::dropShellSingletons();
        // Needed again, because dropShellSingletons has just emptied the hooks.
        CLoadingScene::setHandOffHooks({[] {}, [] {}});
        engine::FileUtils::destroyInstance();
        engine::FileUtils* fu = engine::FileUtils::getInstance();
        fu->setDefaultResourceRootPath(package);
        fu->setSearchPaths({""});
        fu->setWritablePath(writable);
        // Removes the methods of the row before, which answered for its own kind of storage.
        host::HostMethods::instance().clear();
        deleted.clear();
        installHost(c.external);

        const std::string data = c.external ? sdcard + "/.zqvGameqdz/" : writable;
        // Removes what earlier rows left. Paths that don't exist make nftw fail, which is ignored.
        for (const std::string& old : {sdcard + "/.zqvGameqdz", writable + "ver.txt", writable + "ui"})
            ::nftw(old.c_str(), shelltest::removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        ::mkdir(data.c_str(), 0755);
        // Settings and log sit in the writable folder. Without external storage they are
        // neighbours of the downloads, so that folder can't simply be deleted as a whole.
        shelltest::writeRaw(writable + engine::UserDefault::kFileName, "{}");
        shelltest::writeRaw(writable + "gamelog.txt", "old log\n");
        if (c.patch != nullptr) {
            // Written plain, like the package's "ver.txt", while the other download is masked.
            shelltest::writeRaw(data + "ver.txt", c.patch);
            shelltest::writeRaw(data + "ui/common.plist", shelltest::masked("<plist/>"));
        }

        launch();
        if (!c.deletes) {
            EXPECT_TRUE(deleted.empty());
            if (c.patch != nullptr) EXPECT_TRUE(shelltest::exists(data + "ui/common.plist"));
            continue;
        }
        // Old files must be gone before the public data is created, or it could take its version
        // from them.
        EXPECT_FALSE(publicDataExistedAtDeletion);
        EXPECT_FALSE(shelltest::exists(data + "ver.txt"));
        EXPECT_FALSE(shelltest::exists(data + "ui/common.plist"));
        // The settings and the log never go with the downloads.
        EXPECT_TRUE(shelltest::exists(writable + engine::UserDefault::kFileName));
        EXPECT_TRUE(shelltest::exists(writable + "gamelog.txt"));
        if (c.external) {
            // The external folder holds downloads only, so one call removes it whole.
            EXPECT_EQ(deleted, std::vector<std::string>{data});
        } else {
            // Sorted, so that the test doesn't depend on the order in which the entries were
            // deleted.
            std::sort(deleted.begin(), deleted.end());
            EXPECT_EQ(deleted, (std::vector<std::string>{writable + "ui", writable + "ver.txt"}));
        }
        // The version shown is the package's again.
        EXPECT_EQ(CPublicDataManager::m_this->getVersionCode(), "1.0.2");
    }
}

TEST_F(StartupTest, BackgroundAndForeground) {
    installHost(false);
    CGameApp* app = launch();
    // Music has to be playing beforehand, or the pause and resume checks would prove nothing.
    engine::AudioEngine::getInstance()->playBackgroundMusic("mainScene", true);
    app->applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    app->applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(StartupTest, TheNativeEntryMakesOneApplicationForAllSurfaces) {
    installHost(false);
    host::JavaVm vm;
    EXPECT_EQ(JNI_OnLoad(&vm, nullptr), host::kJniVersion1_4);
    // Called directly with null for the Java environment and class, so the entry can use neither.
    Java_com_varnok_qdz_TestGame_onSurfaceCreated(nullptr, nullptr, 1280, 720);
    CGameApp* first = CGameApp::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getFrameSize(), engine::Size(1280, 720));
    stepFrames(1);
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    // A second surface, as Android reports when the old one was lost. Application and scene are
    // compared by address, so equal replacements would not pass.
    Java_com_varnok_qdz_TestGame_onSurfaceCreated(nullptr, nullptr, 1280, 720);
    stepFrames(1);
    EXPECT_EQ(CGameApp::getInstance(), first);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
    // Start-up asks for storage once, so a single recorded call shows that it didn't run again.
    EXPECT_EQ(host::HostMethods::instance().callsOf("ExistSDCard").size(), 1u);
}

}  // namespace
