#pragma once
// The game's use of the package updater: it points the updater at the update server and the data
// folder, and turns the updater's delegate calls into node callbacks (the update scene's).
//
// Error codes 0 (no package file), 1 (network) and 3 (unpacking) all run the error callback, so the
// scene can offer a retry whatever failed; 2 (nothing new) runs the no-update callback.

#include <string>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "update/AssetsManager.h"

class CResUpdate : public qdz::AssetsManagerDelegateProtocol, public CSingleton<CResUpdate> {
public:
    static constexpr unsigned int kConnectionTimeoutSeconds = 10;

    CResUpdate();
    ~CResUpdate() override;

    // qdz::AssetsManagerDelegateProtocol
    void onError(qdz::AssetsManager::ErrorCode errorCode) override;
    void onProgress(int percent) override;
    void onSuccess() override;

    engine::CallFuncN* getUpdateEndCallback() const { return m_updateEnd; }
    void setUpdateEndCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getProgressCallback() const { return m_progress; }
    void setProgressCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getErrorCallback() const { return m_error; }
    void setErrorCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getNoUpdateCallback() const { return m_noUpdate; }
    void setNoUpdateCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getHaveUpdateCallback() const { return m_haveUpdate; }
    void setHaveUpdateCallback(engine::CallFuncN* callback);

    // The synchronous check; runs the have-update callback when it finds a new version.
    bool chechUpdate();
    // Downloads and installs the package set with setPackageId.
    void startUpdate();
    // The package to download next is "package_<id>.zip" below the update server. False (and no package
    // URL) for an id that is not letters and digits only.
    bool setPackageId(const std::string& id);
    static bool isSafePackageId(const std::string& id);

    // The update server's base URL, ending in "/" (the host's development override or the deployment's).
    static std::string updateBaseUrl();

    int getProgress() const { return m_percent; }
    int getLastError() const { return m_lastError; }
    const std::string& getPackageUrl() const { return m_packageUrl; }
    const std::string& getVersionFileUrl() const { return m_versionFileUrl; }
    qdz::AssetsManager* getAssetsManager() { return &m_manager; }

private:
    void run(engine::CallFuncN* callback);

    std::string m_packageUrl;
    std::string m_versionFileUrl;
    int m_percent = 0;
    int m_lastError = -1;
    qdz::AssetsManager m_manager;
    engine::CallFuncN* m_updateEnd = nullptr;   // retained
    engine::CallFuncN* m_progress = nullptr;    // retained
    engine::CallFuncN* m_error = nullptr;       // retained
    engine::CallFuncN* m_noUpdate = nullptr;    // retained
    engine::CallFuncN* m_haveUpdate = nullptr;  // retained
};
