#pragma once
// A headless launch of the game as the phone starts it (library load, then the first surface), on the
// installed package the build made, with a temporary writable folder, the manual clock and the
// off-screen renderer. The loading scene's hand-off is replaced so no network is touched. Shared by the
// end-to-end test and the start-up benchmark.

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "GameLog.h"
#include "data/PublicDataManager.h"
#include "engine/backend/sdl/SdlRenderer.h"  // before Backend.h, which holds one in a unique_ptr
#include "engine/backend/Backend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "host/bridge/HostMethods.h"
#include "host/bridge/NativeEntry.h"
#include "view/Waiting.h"
#include "view/loading/LoadingScene.h"
#include "view/loading/ResLoading.h"

namespace shelllaunch {

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

class ShellLaunch {
public:
    static constexpr float kFrame = 1.f / 60.f;

    explicit ShellLaunch(const std::string& package) {
        char tmpl[] = "/tmp/shell_launch_XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        m_root = d != nullptr ? d : "";
        engine::Director::getInstance()->reset();
        engine::Clock::setManual(true);
        engine::FileUtils::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils* fu = engine::FileUtils::getInstance();
        fu->setDefaultResourceRootPath(package);
        fu->setSearchPaths({""});
        fu->setWritablePath(m_root + "/writable/");
        fu->createDirectory(m_root + "/writable/");

        host::HostMethods& hm = host::HostMethods::instance();
        hm.clear();
        hm.addStatic(host::kActivityClass, "ExistSDCard", "()Z",
                     [](const host::JObject*, const host::JArgs&) { return host::JValue{false}; });

        engine::BackendOptions options;
        options.headless = true;
        m_backend = engine::Backend::create(options);

        CLoadingScene::HandOffHooks hooks;
        hooks.requestServerList = [this] { ++m_serverListRequests; };
        hooks.enterLogin = [this] { ++m_loginHandOffs; };
        CLoadingScene::setHandOffHooks(hooks);
        CGameApp::setShutdownLibrariesOnDestroy(false);
    }

    ~ShellLaunch() {
        delete CGameApp::getInstance();
        engine::Director::getInstance()->reset();
        if (CLoadingScene::m_this != nullptr) CLoadingScene::m_this->release();
        if (CWaiting::m_this != nullptr) CWaiting::m_this->release();
        delete CPublicDataManager::m_this;
        setGameLogFileProvider(nullptr);
        CLoadingScene::setHandOffHooks({});
        engine::AutoreleasePool::getInstance()->drain();
        m_backend.reset();
        host::HostMethods::instance().clear();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::Clock::setManual(false);
        if (!m_root.empty()) ::nftw(m_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    bool ok() const { return m_backend != nullptr && !m_root.empty(); }

    // What the host does when the library loads and the first surface appears.
    void start(int width = 960, int height = 640) {
        host::JavaVm vm;
        JNI_OnLoad(&vm, nullptr);
        Java_com_varnok_qdz_TestGame_onSurfaceCreated(nullptr, nullptr, width, height);
    }

    void frame() { engine::Director::getInstance()->stepFrame(kFrame); }

    // Frames until the loading scene has handed over, at most `limit`; the frames run, or -1.
    int runUntilLoaded(int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (CLoadingScene::m_this != nullptr && CLoadingScene::m_this->hasHandedOver()) return i;
        }
        return -1;
    }

    engine::Backend* backend() const { return m_backend.get(); }
    const std::string& root() const { return m_root; }
    int serverListRequests() const { return m_serverListRequests; }
    int loginHandOffs() const { return m_loginHandOffs; }

private:
    std::string m_root;
    std::unique_ptr<engine::Backend> m_backend;
    int m_serverListRequests = 0;
    int m_loginHandOffs = 0;
};

}  // namespace shelllaunch
