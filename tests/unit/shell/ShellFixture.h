/*
 * Surrounds each shell test with a scratch directory tree and known process-wide state. SetUp
 * creates the folders, drops leftover singletons and points a new FileUtils at the package and
 * writable folders, all before the test body runs; TearDown drops the state again and deletes the
 * tree. In between, tests write files through the helpers, register host methods that answer from
 * strings they choose, and move the engine on frame by frame with stepFrames. The log capture and
 * one host method hold a pointer to the fixture, so both have to be removed before the fixture
 * object dies.
 */
#pragma once
// A fresh engine for each shell test: a temporary package, writable folder and external-storage folder,
// the manual clock, an empty host-method registry with call recording, and a capture of console and
// assertion lines. Everything the shell creates as a process-wide instance is dropped afterwards.

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameLog.h"
#include "Tools.h"
#include "data/PublicDataManager.h"
#include "deployment/Deployment.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "host/bridge/HostMethods.h"
#include "view/Waiting.h"
#include "view/loading/LoadingScene.h"
#include "view/loading/ResLoading.h"

#ifndef SHELL_CONFIG_DIR
#define SHELL_CONFIG_DIR ""
#endif

namespace shelltest {

// Callback for nftw. A non-zero result from std::remove stops the walk.
inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// A file that can't be opened gives an empty string, the same as an empty file.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// True for folders as well as files; any failure of stat counts as absent.
inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Creates the parent folders first ("a/b/x.xml" needs "a/b"), then replaces any earlier content.
inline void writeRaw(const std::string& path, const std::string& data) {
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) engine::FileUtils::getInstance()->createDirectory(path.substr(0, slash));
    std::ofstream(path, std::ios::binary) << data;
}

// XOR with one constant undoes itself, so the same call masks plain text and unmasks masked text.
// Works on its own copy of the argument.
inline std::string masked(std::string data) {
    for (auto& c : data) c = static_cast<char>(c ^ deployment::kResourceMask);
    return data;
}

// Drops every process-wide object the shell makes, so the next test starts from nothing.
inline void dropShellSingletons() {
    engine::Director::getInstance()->reset();
    if (CLoadingScene::m_this != nullptr) CLoadingScene::m_this->release();
    if (CResLoading::m_this != nullptr) CResLoading::m_this->release();
    if (CWaiting::m_this != nullptr) CWaiting::m_this->release();
    // Deleting null does nothing, so no check is needed. The destructor has to reset m_this,
    // because the next call comes here again.
    delete CPublicDataManager::m_this;
    // Providers and hooks set by a test may capture its local variables, so none may stay
    // installed after it.
    setGameLogFileProvider(nullptr);
    CSceneBase::setBackKeyHooks({});
    CLoadingScene::setHandOffHooks({});
    CPublicDataManager::setQuestIdSource(nullptr);
    // Last, so that objects autoreleased by the steps above are freed too.
    engine::AutoreleasePool::getInstance()->drain();
}

// A derived SetUp calls this class's SetUp first, since it needs the folders, and a derived
// TearDown calls this one last.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array rather than a literal pointer, because mkdtemp writes the final name into it.
        char tmpl[] = "/tmp/shell_test_XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        // On failure SetUp returns here with root still empty, and TearDown then skips the
        // deletion.
        ASSERT_NE(d, nullptr);
        root = std::string(d) + "/";
        package = root + "package/";
        writable = root + "writable/";
        // No trailing slash, unlike the other folders: the code under test appends "/" and its own
        // folder name.
        sdcard = root + "sdcard";
        ::mkdir(package.c_str(), 0755);
        ::mkdir(writable.c_str(), 0755);
        ::mkdir(sdcard.c_str(), 0755);

        // Repeated here because plain TEST cases run without this fixture and may leave state
        // behind.
        dropShellSingletons();
        engine::Clock::setManual(true);
        // Must precede getInstance below, or the paths would be set on the old object and lost
        // with it.
        engine::FileUtils::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::UserDefault::setSecretKeyProvider(nullptr);
        engine::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        engine::AudioEngine::getInstance()->setDevice(nullptr);
        engine::FileUtils* fu = engine::FileUtils::getInstance();
        fu->setDefaultResourceRootPath(package);
        fu->setSearchPaths({""});
        fu->setWritablePath(writable);

        host::HostMethods& hm = host::HostMethods::instance();
        hm.clear();
        hm.clearCalls();
        // callsOf can only report calls made while recording is on.
        hm.setRecording(true);

        engine::setLogCapture(
            [this](engine::LogKind kind, const std::string& line) {
                (kind == engine::LogKind::Message ? console : asserts).push_back(line);
            },
            true);
    }

    void TearDown() override {
        // Done while the capture is still installed, so lines logged during destruction still
        // reach the fixture.
        dropShellSingletons();
        engine::setLogCapture(nullptr);
        host::HostMethods::instance().clear();
        host::HostMethods::instance().setRecording(false);
        host::HostMethods::instance().clearCalls();
        engine::UserDefault::destroyInstance();
        engine::UserDefault::setSecretKeyProvider(nullptr);
        engine::FileUtils::destroyInstance();
        engine::Clock::setManual(false);
        // FTW_DEPTH visits contents before their folder, as std::remove needs an empty one;
        // FTW_PHYS keeps the walk from following symbolic links out of the tree.
        if (!root.empty()) ::nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    // A file of the installed package, masked as the packer stores it ("ver.txt" stays plain).
    void putPackage(const std::string& rel, const std::string& text) {
        writeRaw(package + rel, rel == "ver.txt" ? text : masked(text));
    }
    // Copies the game's configuration tables into the package.
    void putConfigTables() {
        // A table absent from this folder ends up as an empty file in the package.
        const std::string dir = SHELL_CONFIG_DIR;
        for (const char* f : {"image.xml",
                              "Armature.xml",
                              "string.xml",
                              "item.xml",
                              "equip.xml",
                              "gem.xml",
                              "skill.xml",
                              "map.xml",
                              "taskpoint.xml",
                              "story.xml",
                              "task.xml",
                              "chapter.xml",
                              "achieve.xml",
                              "loginAward.xml",
                              "exp.xml",
                              "effect.xml",
                              "character.xml",
                              "characterevo.xml",
                              "charactergrowth.xml",
                              "monsterinfo.xml"})
            putPackage(std::string("config/") + f, readFile(dir + "/" + f));
    }

    // Host stand-ins of the storage methods; `sd` empty: no external storage.
    void installStorageHost(const std::string& sd) {
        // The lambdas copy `sd`, so the caller's string may be a temporary.
        host::HostMethods& hm = host::HostMethods::instance();
        hm.addStatic(host::kActivityClass, "ExistSDCard", "()Z",
                     [sd](const host::JObject*, const host::JArgs&) { return host::JValue{!sd.empty()}; });
        hm.addStatic(host::kActivityClass, "getSDCardPath", "()Ljava/lang/String;",
                     [sd](const host::JObject*, const host::JArgs&) { return host::JValue{sd}; });
        hm.addStatic(host::kActivityClass, "deleteFiles", "(Ljava/lang/String;)V",
                     [this](const host::JObject*, const host::JArgs& a) {
                         // Only noted, nothing is deleted. A missing or non-string argument
                         // throws.
                         deleted.push_back(std::get<std::string>(a.at(0)));
                         return host::JValue{};
                     });
    }

    // A plain 4 x 4 picture in the sprite-frame cache.
    void addFrame(const std::string& name, unsigned char shade) {
        engine::RawImage img;
        img.width = 4;
        img.height = 4;
        // Four bytes for each of the 16 pixels, 64 in all, every one equal to `shade`.
        img.rgba.assign(4 * 4 * 4, shade);
        engine::Texture2D* tex = engine::Texture2D::createWithImage(img);
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(engine::SpriteFrame::createWithTexture(tex),
                                                                name);
    }

    // Each step passes `dt` seconds to the director, so time depends on the arguments and not on
    // how fast the test runs.
    void stepFrames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->stepFrame(dt);
    }

    // Substring search in the message lines only; assertion lines are kept apart in `asserts`.
    bool consoleHas(const std::string& text) const {
        for (const auto& l : console)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::string root, package, writable, sdcard;
    std::vector<std::string> deleted;
    std::vector<std::string> console, asserts;
};

}  // namespace shelltest
