#include "app/GameApp.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include <google/protobuf/stubs/common.h>

#include "app/GameHooks.h"
#include "GameLog.h"
#include "Tools.h"
#include "VersionFile.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "host/bridge/HostMethods.h"
#include "host/bridge/NativeEntry.h"
#include "platform/NativeBridge.h"
#include "view/loading/LoadingScene.h"

namespace {
CGameApp* g_app = nullptr;
bool g_shutdownLibraries = true;
host::JavaVm* g_javaVm = nullptr;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// What the program keeps in the writable folder besides downloads: never part of a patch.
bool isKeptFile(const std::string& name) {
    return startsWith(name, engine::UserDefault::kFileName) ||
           startsWith(name, CPublicDataManager::kLogFileName);
}

void hostDelete(const std::string& path) {
    host::callStaticVoid(host::kActivityClass, "deleteFiles", "(Ljava/lang/String;)V", {host::JValue{path}});
}
}  // namespace

CGameApp::CGameApp() {
    srand48(static_cast<long>(std::time(nullptr)));
    if (g_app == nullptr) g_app = this;
    // Log lines go to the public data's "gamelog.txt" (the manager is made on the first line if needed).
    CPublicDataManager::installAsLogProvider();
    installGameHooks();
    // The host's answers (login, payment, location, scan) are taken from now on, on the main thread.
    installNativeBridge();
}

CGameApp::~CGameApp() {
    if (g_app == this) uninstallNativeBridge();
    engine::AudioEngine::getInstance()->end();
    if (g_shutdownLibraries) google::protobuf::ShutdownProtobufLibrary();
    if (g_app == this) g_app = nullptr;
}

CGameApp* CGameApp::getInstance() { return g_app; }

void CGameApp::setShutdownLibrariesOnDestroy(bool on) { g_shutdownLibraries = on; }

bool CGameApp::applicationDidFinishLaunching() {
    if (m_launched) return true;
    m_launched = true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::Director* director = engine::Director::getInstance();

    // 1. Every byte the file loader reads is unmasked from now on.
    files->setDecodeHook(uncryptoFile);

    // 2, 3. Display: 60 frames a second, the whole 960 x 640 design area shown. (Alpha blending is the
    // renderer's default, and the texture loader already turns premultiplied PVR colours back.)
    director->setAnimationInterval(1.0 / 60.0);
    director->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ShowAll);

    // 4. Only the package is on the search paths yet: this is the installed package's version file.
    files->getStringFromFile("ver.txt", m_packagedVersion);

    // 5. The writable folder goes first, and holds downloads unless there is external storage.
    const std::string writable = files->getWritablePath();
    CTools::setFirstSearchPath(writable);
    m_dataFolder = writable;

    // 6, 7. External storage: downloads go to their own folder there, searched before everything.
    const std::string root = CTools::getWritePath();
    if (!root.empty()) {
        m_dataFolder = root + kExternalDataFolder;
        // Owner-writable only (the process's file-creation mask applies too): files found here are loaded
        // before the package's. A failure is ignored; the folder is still searched first. Nothing is logged
        // yet: the first log line makes the public data, which must not read a patch about to be deleted.
        ::mkdir(m_dataFolder.c_str(), 0755);
        CTools::setFirstSearchPath(m_dataFolder);
    }

    // 8.
    checkNeedDeletePatch();

    // 9.
    CPublicDataManager::getHinstance()->setStoragePath(m_dataFolder);

    // 10.
    engine::AudioEngine::getInstance()->preloadBackgroundMusic("mainScene");
    engine::AudioEngine::getInstance()->preloadBackgroundMusic("fightScene");

    // The player data handles the account server's refusal (6100001) from the first login on, and every
    // message of the entry after it: it registers its handlers before any connection opens.
    CPlayerDataManager::getHinstance();

    // 11.
    director->runWithScene(CLoadingScene::getHinstance());
    return true;
}

void CGameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void CGameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

void CGameApp::checkNeedDeletePatch() {
    std::string packaged = m_packagedVersion;
    applyResourceMask(packaged);
    const long packageNumber = downloadedVersionOf(packaged);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string patchFile = m_dataFolder + "ver.txt";
    if (!files->isFileExist(patchFile)) return;
    std::string patch;
    readVersionFile(patchFile, patch);
    const long patchNumber = downloadedVersionOf(patch);
    if (packageNumber <= patchNumber) return;

    if (m_dataFolder != files->getWritablePath()) {
        // A folder of downloads only.
        hostDelete(m_dataFolder);
    } else {
        // Downloads share the writable folder with the settings and the log: delete everything else.
        std::vector<std::string> entries;
        if (DIR* dir = ::opendir(m_dataFolder.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name == "." || name == ".." || isKeptFile(name)) continue;
                entries.push_back(name);
            }
            ::closedir(dir);
        }
        for (const std::string& name : entries) hostDelete(m_dataFolder + name);
    }
    files->purgeCachedEntries();
    CGameLog("obsolete patch %ld (package %ld) deleted from %s", patchNumber, packageNumber,
             m_dataFolder.c_str());
}

// ---------------------------------------------------------------- native entry points

extern "C" host::jint JNI_OnLoad(host::JavaVm* vm, void*) {
    g_javaVm = vm;
    return host::kJniVersion1_4;
}

extern "C" void Java_com_varnok_qdz_TestGame_onSurfaceCreated(host::JniEnv*, host::jobject, host::jint width,
                                                              host::jint height) {
    engine::Director* director = engine::Director::getInstance();
    if (g_app == nullptr) {
        director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        CGameApp* app = new CGameApp();  // lives until the process ends
        app->applicationDidFinishLaunching();
        return;
    }
    // The surface came back (the drawing context was lost): no second application, only the drawing
    // state is restored. Textures are rebuilt on their next draw.
    engine::TextureCache::getInstance()->releaseBackendHandles();
}
