/*
 * Drives the package updater and passes its results on as node callbacks. The constructor sets the
 * storage folder and the version file URL; setPackageId() must then succeed before startUpdate(),
 * which hands both URLs to the manager. Progress, success and errors come back through the
 * delegate methods, which store the value first and then run the matching callback.
 */
#include "update/ResUpdate.h"

#include <cctype>

#include "data/PublicDataManager.h"
#include "engine/platform/FileUtils.h"
#include "host/bridge/Endpoints.h"
#include "uicontroll/NodeCallback.h"

CResUpdate::CResUpdate() : m_manager("", "", engine::FileUtils::getInstance()->getWritablePath()) {
    m_manager.setDelegate(this);
    // Without the data manager or a storage path, the writable path given to m_manager above stays
    // in use.
    if (CPublicDataManager* data = CPublicDataManager::m_this;
        data != nullptr && !data->getStoragePath().empty())
        m_manager.setStoragePath(data->getStoragePath());
    m_versionFileUrl = updateBaseUrl() + "version.txt";
    m_manager.setConnectionTimeout(kConnectionTimeoutSeconds);
}

CResUpdate::~CResUpdate() {
    // Detached first, so the manager cannot call back into an object that is being torn down.
    m_manager.setDelegate(nullptr);
    for (engine::CallFuncN** slot : {&m_updateEnd, &m_progress, &m_error, &m_noUpdate, &m_haveUpdate})
        uictl::replaceCallback(*slot, nullptr);
}

std::string CResUpdate::updateBaseUrl() {
    std::string base = host::updateUrl();
    // "a/b" becomes "a/b/", so file names can be appended directly.
    if (base.empty() || base.back() != '/') base += "/";
    return base;
}

// The id becomes part of a URL, so "12a" passes while "../x", an empty id or one of 33 characters
// does not.
bool CResUpdate::isSafePackageId(const std::string& id) {
    if (id.empty() || id.size() > 32) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c)) return false;
    return true;
}

bool CResUpdate::setPackageId(const std::string& id) {
    if (!isSafePackageId(id)) {
        // Forgets the earlier package, so a refused id cannot leave its URL for startUpdate().
        m_packageUrl.clear();
        return false;
    }
    m_packageUrl = updateBaseUrl() + "package_" + id + ".zip";
    return true;
}

void CResUpdate::setUpdateEndCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_updateEnd, callback);
}
void CResUpdate::setProgressCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_progress, callback);
}
void CResUpdate::setErrorCallback(engine::CallFuncN* callback) { uictl::replaceCallback(m_error, callback); }
void CResUpdate::setNoUpdateCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_noUpdate, callback);
}
void CResUpdate::setHaveUpdateCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_haveUpdate, callback);
}

void CResUpdate::run(engine::CallFuncN* callback) { uictl::runCallback(callback, nullptr); }

bool CResUpdate::chechUpdate() {
    m_manager.setVersionFileUrl(m_versionFileUrl);
    const bool found = m_manager.checkUpdate();
    if (found) run(m_haveUpdate);
    return found;
}

void CResUpdate::startUpdate() {
    m_manager.setVersionFileUrl(m_versionFileUrl);
    m_manager.setPackageUrl(m_packageUrl);
    m_percent = 0;
    m_manager.update();
}

void CResUpdate::onError(qdz::AssetsManager::ErrorCode errorCode) {
    // Stored before the callback runs, so the callback can read it through getLastError().
    m_lastError = errorCode;
    if (errorCode == qdz::AssetsManager::kNoNewVersion)
        run(m_noUpdate);
    else
        run(m_error);
}

void CResUpdate::onProgress(int percent) {
    m_percent = percent;
    run(m_progress);
}

void CResUpdate::onSuccess() { run(m_updateEnd); }
