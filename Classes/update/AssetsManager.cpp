#include "update/AssetsManager.h"

#include <curl/curl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "GameLog.h"
#include "data/LocalSettings.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"

namespace fs = std::filesystem;

namespace qdz {

namespace {

constexpr std::size_t kCopyPiece = 8192;
// The whole version check runs on the main thread: it may not take longer than this on top of the
// connection time-out.
constexpr long kVersionTransferSeconds = 10;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string withSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

struct VersionSink {
    std::string* text;
    bool tooLong = false;
};

size_t appendVersion(char* data, size_t size, size_t count, void* user) {
    VersionSink* sink = static_cast<VersionSink*>(user);
    const size_t n = size * count;
    if (sink->text->size() + n > AssetsManager::kMaxVersionLength) {
        sink->tooLong = true;
        return 0;  // stops the transfer
    }
    sink->text->append(data, n);
    return n;
}

size_t writeToFile(char* data, size_t size, size_t count, void* user) {
    return std::fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

void trimTrailing(std::string& text) {
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
}

void removeTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Writes the current entry of `uf` to `target`; false (logged) on any failure.
bool extractEntry(unzFile uf, const std::string& name, const unz_file_info64& info, const std::string& target,
                  const std::atomic<bool>* cancel) {
    if (unzOpenCurrentFile(uf) != UNZ_OK) {
        CGameLog("can not open file %s", name.c_str());
        return false;
    }
    FILE* out = std::fopen(target.c_str(), "wb");
    if (out == nullptr) {
        CGameLog("can not open destination file %s", target.c_str());
        unzCloseCurrentFile(uf);
        return false;
    }
    std::vector<char> buffer(kCopyPiece);
    std::uint64_t written = 0;
    bool ok = true;
    for (;;) {
        if (cancel != nullptr && cancel->load()) {
            ok = false;
            break;
        }
        const int n = unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            CGameLog("can not read zip file %s, error code is %d", name.c_str(), n);
            ok = false;
            break;
        }
        if (n == 0) break;
        if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            CGameLog("can not write destination file %s", target.c_str());
            ok = false;
            break;
        }
        written += static_cast<std::uint64_t>(n);
    }
    if (std::fclose(out) != 0 && ok) {
        CGameLog("can not write destination file %s", target.c_str());
        ok = false;
    }
    const int closed = unzCloseCurrentFile(uf);
    if (ok && closed == UNZ_CRCERROR) {
        CGameLog("crc error in zip file %s", name.c_str());
        ok = false;
    } else if (ok && closed != UNZ_OK) {
        CGameLog("can not read zip file %s, error code is %d", name.c_str(), closed);
        ok = false;
    }
    if (ok && written != info.uncompressed_size) {
        CGameLog("size mismatch in zip file %s", name.c_str());
        ok = false;
    }
    return ok;
}

// Folders made once per unpacking: most entries share theirs.
struct FolderCache {
    std::set<std::string> made;
    bool make(const std::string& folder) {
        if (folder.empty() || made.count(folder) != 0) return true;
        if (!AssetsManager::createDirectory(folder)) return false;
        made.insert(folder);
        return true;
    }
};

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Moves everything below `from` into `to`: what `to` lacks goes over whole (a folder in one rename), a
// folder both have is merged, a file `to` has is replaced. `skip` (a name at this level) stays behind.
bool moveTree(const std::string& from, const std::string& to, const char* skip) {
    DIR* dir = ::opendir(from.c_str());
    if (dir == nullptr) return false;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || (skip != nullptr && name == skip)) continue;
        names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string source = from + name, target = to + name;
        struct stat src {
        }, dst{};
        if (::lstat(source.c_str(), &src) != 0) return false;
        const bool exists = ::lstat(target.c_str(), &dst) == 0;
        if (exists && S_ISDIR(src.st_mode) && S_ISDIR(dst.st_mode)) {
            if (!moveTree(source + "/", target + "/", nullptr)) return false;
            ::rmdir(source.c_str());
            continue;
        }
        if (exists && S_ISDIR(dst.st_mode)) {
            CGameLog("can not move %s into place: a folder is in the way", name.c_str());
            return false;
        }
        if (std::rename(source.c_str(), target.c_str()) != 0) {
            CGameLog("can not move %s into place: %s", name.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// Moves the staged files into place; "ver.txt" goes last, so that until everything else is in place the
// installed version still names the old data (a new check then installs the package again).
bool moveIntoPlace(const std::string& staging, const std::string& storage) {
    if (!AssetsManager::createDirectory(storage)) {
        CGameLog("can not create directory %s", storage.c_str());
        return false;
    }
    if (!moveTree(staging, storage, "ver.txt")) return false;
    struct stat st {};
    const std::string version = staging + "ver.txt";
    if (::lstat(version.c_str(), &st) == 0 &&
        std::rename(version.c_str(), (storage + "ver.txt").c_str()) != 0) {
        CGameLog("can not move ver.txt into place: %s", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- Helper

AssetsManager::Helper::Helper() {
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
}

AssetsManager::Helper::~Helper() {
    if (engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler())
        scheduler->unscheduleUpdate(this);
}

void AssetsManager::Helper::sendMessage(Kind what, int value, AssetsManager* manager) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(_Message{what, value, manager});
}

std::size_t AssetsManager::Helper::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

void AssetsManager::Helper::update(float) {
    _Message msg;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_messages.empty()) return;
        msg = m_messages.front();
        m_messages.pop_front();
    }
    AssetsManager* manager = msg.manager;
    AssetsManagerDelegateProtocol* delegate = manager->m_delegate;
    switch (msg.what) {
        case kUpdateSucceed: {
            manager->joinFinishedWorker();
            manager->setSearchPath();
            const std::string zip = manager->m_storagePath + kPackageFileName;
            if (std::remove(zip.c_str()) != 0) CGameLog("can not remove downloaded zip file %s", zip.c_str());
            if (delegate != nullptr) delegate->onSuccess();
            break;
        }
        case kRecordDownloadedVersion:
            break;
        case kProgress:
            if (delegate != nullptr) delegate->onProgress(msg.value);
            break;
        case kError:
            manager->joinFinishedWorker();
            if (delegate != nullptr) delegate->onError(static_cast<ErrorCode>(msg.value));
            break;
    }
}

// ---------------------------------------------------------------- AssetsManager

AssetsManager::AssetsManager(const std::string& packageUrl, const std::string& versionFileUrl,
                             const std::string& storagePath)
    : m_storagePath(withSlash(storagePath)), m_packageUrl(packageUrl), m_versionFileUrl(versionFileUrl) {
    initCurlOnce();
    m_helper = new Helper();
}

AssetsManager::~AssetsManager() {
    m_cancel = true;
    if (m_worker.joinable()) m_worker.join();
    if (m_helper != nullptr) m_helper->release();
}

void AssetsManager::setStoragePath(const std::string& path) { m_storagePath = withSlash(path); }

void AssetsManager::setLowSpeedLimit(long bytesPerSecond, long seconds) {
    m_lowSpeedLimit = bytesPerSecond;
    m_lowSpeedTime = seconds;
}

std::string AssetsManager::getVersion() const { return settings::getCurrentVersionCode(); }

void AssetsManager::deleteVersion() {
    settings::setCurrentVersionCode("");
    settings::flush();
}

void AssetsManager::joinFinishedWorker() {
    // Only reached once the worker has posted its last message: the join waits for its return only.
    if (m_worker.joinable() && m_workerDone.load()) m_worker.join();
}

void AssetsManager::setSearchPath() {
    if (m_storagePath.empty()) return;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.erase(std::remove(paths.begin(), paths.end(), m_storagePath), paths.end());
    paths.insert(paths.begin(), m_storagePath);
    // Also forgets where files were found before: the storage folder may hold new ones now.
    files->setSearchPaths(paths);
}

bool AssetsManager::checkUpdate() {
    if (m_versionFileUrl.empty()) return false;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        CGameLog("can not init curl");
        return false;
    }
    m_versionCode.clear();
    VersionSink sink{&m_versionCode};
    curl_easy_setopt(curl, CURLOPT_URL, m_versionFileUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendVersion);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (m_connectionTimeout != 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectionTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(m_connectionTimeout) + kVersionTransferSeconds);
    CURLcode res = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (res == CURLE_OK && status != 200) res = CURLE_HTTP_RETURNED_ERROR;
    if (res != CURLE_OK) {
        m_versionCode.clear();
        m_helper->sendMessage(Helper::kError, kNetwork, this);
        CGameLog("can not get version file content, error code is %d", static_cast<int>(res));
        return false;
    }
    trimTrailing(m_versionCode);
    if (m_versionCode.empty()) {
        m_helper->sendMessage(Helper::kError, kNetwork, this);
        CGameLog("can not get version file content, error code is %d", static_cast<int>(CURLE_GOT_NOTHING));
        return false;
    }
    if (m_versionCode == getVersion()) {
        m_helper->sendMessage(Helper::kError, kNoNewVersion, this);
        CGameLog("there is not new version");
        setSearchPath();
        return false;
    }
    CGameLog("there is a new version: %s", m_versionCode.c_str());
    return true;
}

void AssetsManager::update() {
    if (m_worker.joinable()) {
        if (!m_workerDone.load()) return;
        m_worker.join();
    }
    if (m_versionFileUrl.empty() || m_packageUrl.empty() || m_packageUrl.find(".zip") == std::string::npos) {
        CGameLog("no version file url, or no package url, or the package is not a zip file");
        return;
    }
    if (!checkUpdate()) return;
    m_cancel = false;
    m_workerDone = false;
    m_lastPercent = -1;
    m_worker = std::thread(assetsManagerDownloadAndUncompress, this);
}

bool AssetsManager::downloadPackage() {
    const std::string outFile = m_storagePath + kPackageFileName;
    if (!m_storagePath.empty()) createDirectory(m_storagePath);
    FILE* fp = std::fopen(outFile.c_str(), "wb");
    if (fp == nullptr) {
        m_helper->sendMessage(Helper::kError, kCreateFile, this);
        CGameLog("can not create file %s", outFile.c_str());
        return false;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        std::fclose(fp);
        std::remove(outFile.c_str());
        m_helper->sendMessage(Helper::kError, kNetwork, this);
        CGameLog("can not init curl");
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, m_packageUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, fp);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, assetsManagerProgressFunc);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (m_connectionTimeout != 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectionTimeout));
    if (m_lowSpeedTime > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, m_lowSpeedLimit);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_lowSpeedTime);
    }
    CURLcode res = curl_easy_perform(curl);
    long status = 0;
    curl_off_t expected = -1, received = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_cleanup(curl);
    const bool closed = std::fclose(fp) == 0;
    // A refusal (404 ...) or a short body is as much a failed transfer as a broken connection.
    const bool ok = res == CURLE_OK && status == 200 && (expected < 0 || expected == received) && closed;
    if (!ok) {
        std::remove(outFile.c_str());
        m_helper->sendMessage(Helper::kError, kNetwork, this);
        CGameLog("error when download package");
        return false;
    }
    CGameLog("succeed downloading package %s", m_packageUrl.c_str());
    return true;
}

void assetsManagerDownloadAndUncompress(AssetsManager* manager) {
    AssetsManager::Helper* helper = manager->m_helper;
    if (manager->downloadPackage()) {
        helper->sendMessage(AssetsManager::Helper::kRecordDownloadedVersion, 0, manager);
        const std::string zip = manager->m_storagePath + AssetsManager::kPackageFileName;
        if (AssetsManager::uncompress(zip, manager->m_storagePath, &manager->m_cancel)) {
            helper->sendMessage(AssetsManager::Helper::kUpdateSucceed, 0, manager);
        } else {
            std::remove(zip.c_str());
            helper->sendMessage(AssetsManager::Helper::kError, AssetsManager::kUncompress, manager);
        }
    }
    manager->m_workerDone = true;
}

int assetsManagerProgressFunc(void* ptr, std::int64_t total, std::int64_t downloaded, std::int64_t,
                              std::int64_t) {
    AssetsManager* manager = static_cast<AssetsManager*>(ptr);
    // The size is not known until the answer's head arrives: nothing is reported until then.
    if (total > 0) {
        std::int64_t percent = downloaded * 100 / total;
        if (percent > 100) percent = 100;
        if (percent < 0) percent = 0;
        if (percent != manager->m_lastPercent) {
            manager->m_lastPercent = static_cast<int>(percent);
            manager->m_helper->sendMessage(AssetsManager::Helper::kProgress, static_cast<int>(percent),
                                           manager);
        }
    }
    // Only the manager's destruction stops a transfer.
    return manager->m_cancel.load() ? 1 : 0;
}

// ---------------------------------------------------------------- unpacking

bool AssetsManager::isSafeEntryName(const char* name, std::size_t length) {
    if (name == nullptr || length == 0 || length > kMaxEntryName) return false;
    if (std::memchr(name, '\0', length) != nullptr) return false;
    if (std::memchr(name, '\\', length) != nullptr) return false;
    if (name[0] == '/') return false;
    // Every part between slashes is a plain name: no "..", no ".", no empty part (a trailing slash
    // marks a folder and is allowed).
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start;
        while (end < length && name[end] != '/') ++end;
        const std::size_t part = end - start;
        if (part == 0) return false;
        if (part == 1 && name[start] == '.') return false;
        if (part == 2 && name[start] == '.' && name[start + 1] == '.') return false;
        start = end + 1;
    }
    return true;
}

std::string AssetsManager::stagingPathFor(const std::string& storagePath) {
    std::string base = storagePath;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + ".staging/";
}

bool AssetsManager::createDirectory(const std::string& path) {
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (!path.empty() && path.back() != '/' && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AssetsManager::uncompress(const std::string& zipPath, const std::string& storagePathIn,
                               const std::atomic<bool>* cancel) {
    const std::string storagePath = withSlash(storagePathIn);
    unzFile uf = unzOpen64(zipPath.c_str());
    if (uf == nullptr) {
        CGameLog("can not open downloaded zip file %s", zipPath.c_str());
        return false;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(uf, &global) != UNZ_OK) {
        CGameLog("can not read file global info of %s", zipPath.c_str());
        unzClose(uf);
        return false;
    }
    CGameLog("start uncompressing");
    const std::string staging = stagingPathFor(storagePath);
    // What an interrupted earlier run left.
    if (::access(staging.c_str(), F_OK) == 0) removeTree(staging);
    FolderCache folders;
    bool ok = folders.make(staging);
    if (!ok) CGameLog("can not create directory %s", staging.c_str());
    for (ZPOS64_T i = 0; ok && i < global.number_entry; ++i) {
        char name[kMaxEntryName + 1];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            CGameLog("can not read file info");
            ok = false;
            break;
        }
        // A longer name was cut to the buffer: refused like every other unsafe name.
        const std::size_t length = static_cast<std::size_t>(info.size_filename);
        if (length > kMaxEntryName || !isSafeEntryName(name, length)) {
            name[std::min(length, kMaxEntryName)] = '\0';
            CGameLog("refused zip entry %s", name);
            ok = false;
            break;
        }
        const std::string entry(name, length);
        const std::string target = staging + entry;
        if (!folders.make(folderOf(target))) {
            CGameLog("can not create directory %s", folderOf(target).c_str());
            ok = false;
            break;
        }
        if (entry.back() != '/') {
            if (!extractEntry(uf, entry, info, target, cancel)) {
                ok = false;
                break;
            }
        }
        if (i + 1 < global.number_entry && unzGoToNextFile(uf) != UNZ_OK) {
            CGameLog("can not read next file");
            ok = false;
        }
    }
    unzClose(uf);
    if (ok) {
        ok = moveIntoPlace(staging, storagePath);
        if (ok) CGameLog("end uncompressing");
    }
    // After a complete move only the (empty) staging folder itself is left.
    if (::rmdir(staging.c_str()) != 0) removeTree(staging);
    return ok;
}

}  // namespace qdz
