#pragma once
// The resource package updater: checks the update server's version file, downloads the package (a zip)
// on a worker thread, unpacks it into the storage folder and puts that folder in front of the search
// paths. Its delegate hears of progress, errors and success on the main thread, one message a frame.
//
// The unpacking is all-or-nothing: entries are written into a staging folder beside the storage folder
// and moved into place only once every entry was written and checked, so a failed, refused or
// interrupted update leaves the installed data as it was.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Ref.h"

namespace qdz {

class AssetsManagerDelegateProtocol;

class AssetsManager {
public:
    enum ErrorCode {
        kCreateFile = 0,    // the package file cannot be created
        kNetwork = 1,       // the version file or the package could not be fetched
        kNoNewVersion = 2,  // the published version is the installed one
        kUncompress = 3,    // the package could not be unpacked (or was refused)
    };

    // The longest version file taken; a longer answer is a failed fetch.
    static constexpr std::size_t kMaxVersionLength = 256;
    // The longest entry name of a package.
    static constexpr std::size_t kMaxEntryName = 512;
    // The file name the package is downloaded to, in the storage folder.
    static constexpr const char* kPackageFileName = "package.zip";

    AssetsManager(const std::string& packageUrl = "", const std::string& versionFileUrl = "",
                  const std::string& storagePath = "");
    // Stops and joins a running worker; undelivered messages are dropped.
    virtual ~AssetsManager();
    AssetsManager(const AssetsManager&) = delete;
    AssetsManager& operator=(const AssetsManager&) = delete;

    // Synchronous: fetches the version file; true when it names a version other than the installed one.
    virtual bool checkUpdate();
    // Checks, then downloads and unpacks on the worker. Nothing happens while a worker runs.
    virtual void update();

    void setPackageUrl(const std::string& url) { m_packageUrl = url; }
    const std::string& getPackageUrl() const { return m_packageUrl; }
    void setVersionFileUrl(const std::string& url) { m_versionFileUrl = url; }
    const std::string& getVersionFileUrl() const { return m_versionFileUrl; }
    // Kept with a trailing "/" when not empty.
    void setStoragePath(const std::string& path);
    const std::string& getStoragePath() const { return m_storagePath; }
    // Connection time-out in seconds; 0 is the HTTP client's default.
    void setConnectionTimeout(unsigned int seconds) { m_connectionTimeout = seconds; }
    unsigned int getConnectionTimeout() const { return m_connectionTimeout; }
    // A transfer slower than `bytesPerSecond` for `seconds` is given up (a server that stops sending).
    void setLowSpeedLimit(long bytesPerSecond, long seconds);
    void setDelegate(AssetsManagerDelegateProtocol* delegate) { m_delegate = delegate; }
    AssetsManagerDelegateProtocol* getDelegate() const { return m_delegate; }

    // The version file's text as last fetched (trailing line breaks and blanks trimmed).
    const std::string& getNewVersionCode() const { return m_versionCode; }
    // The stored "current-version-code".
    std::string getVersion() const;
    void deleteVersion();

    // Whether a worker is running (or has finished and not been joined yet).
    bool isUpdating() const { return m_worker.joinable() && !m_workerDone.load(); }

    // The storage folder in front of the search paths, once (moved there when already present).
    void setSearchPath();

    // Unpacks `zipPath` into `storagePath` (ending in "/") through a staging folder beside it. False,
    // with the installed files untouched, when the archive cannot be read, an entry is refused (a name
    // with "..", an absolute name, a backslash, a NUL or over kMaxEntryName bytes) or fails its CRC or
    // size, or a file cannot be written. `cancel` (may be null) stops it between pieces.
    static bool uncompress(const std::string& zipPath, const std::string& storagePath,
                           const std::atomic<bool>* cancel = nullptr);
    // Whether a package entry name may be written below the storage folder.
    static bool isSafeEntryName(const char* name, std::size_t length);
    // The staging folder used for `storagePath`: beside it, named after it.
    static std::string stagingPathFor(const std::string& storagePath);
    // Makes every folder of `path` below nothing in particular (each prefix up to a "/"), mode 0755 under
    // the process's own file-creation mask. An existing folder is fine.
    static bool createDirectory(const std::string& path);

    // The message pump: scheduled every frame on the main thread, delivers at most one message a frame.
    class Helper : public engine::Ref {
    public:
        enum Kind { kUpdateSucceed = 0, kRecordDownloadedVersion = 1, kProgress = 2, kError = 3 };
        struct _Message {
            Kind what;
            int value;  // percent or error code
            AssetsManager* manager;
        };

        Helper();
        ~Helper() override;
        void sendMessage(Kind what, int value, AssetsManager* manager);
        void update(float dt) override;
        // Undelivered messages (tests).
        std::size_t pending() const;

    private:
        mutable std::mutex m_mutex;
        std::list<_Message> m_messages;
    };

    Helper* getHelper() const { return m_helper; }

private:
    friend void assetsManagerDownloadAndUncompress(AssetsManager* manager);
    friend int assetsManagerProgressFunc(void* manager, std::int64_t total, std::int64_t downloaded,
                                         std::int64_t, std::int64_t);

    bool downloadPackage();
    void joinFinishedWorker();

    std::string m_storagePath;
    std::string m_versionCode;
    std::string m_packageUrl;
    std::string m_versionFileUrl;
    unsigned int m_connectionTimeout = 0;
    long m_lowSpeedLimit = 1;
    long m_lowSpeedTime = 30;
    Helper* m_helper = nullptr;  // owned (one reference)
    AssetsManagerDelegateProtocol* m_delegate = nullptr;
    std::thread m_worker;
    std::atomic<bool> m_workerDone{true};
    std::atomic<bool> m_cancel{false};
    int m_lastPercent = -1;  // worker only
};

class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void onError(AssetsManager::ErrorCode errorCode) {}
    virtual void onProgress(int percent) {}
    virtual void onSuccess() {}
};

// The worker's body and the transfer's progress hook.
void assetsManagerDownloadAndUncompress(AssetsManager* manager);
int assetsManagerProgressFunc(void* manager, std::int64_t total, std::int64_t downloaded, std::int64_t,
                              std::int64_t);

}  // namespace qdz
