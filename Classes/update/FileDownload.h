#pragma once
// One file fetched over HTTP on a worker of its own. The file appears under its target path only when
// complete (it is written to a temporary file beside it and renamed), stored masked like every resource
// so that the file loader reads it back plain. Exactly one of the finished and error callbacks runs, on
// the main thread (through the main-thread queue), with the download as its node.
//
// The download keeps itself alive from startDownload() until its callback has returned, so its owner may
// let go of it at any time, inside its callback too.

#include <atomic>
#include <string>
#include <thread>

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class CFileDownload : public engine::Node {
public:
    static constexpr long kDefaultTimeoutSeconds = 60;
    static constexpr long kConnectTimeoutSeconds = 10;
    // Larger answers are given up (notice pictures are small).
    static constexpr long long kMaxBytes = 16LL * 1024 * 1024;

    static CFileDownload* create();
    ~CFileDownload() override;

    // Stores both; starts at once when `start` is true.
    void download(const std::string& url, const std::string& path, bool start);
    // False when nothing was started: running already, no target, or not an http or https URL (the
    // error callback then runs on the next frame all the same).
    bool startDownload();
    bool isRunning() const { return m_running; }

    void setFinishedCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getFinishedCallback() const { return m_finished; }
    void setErrorCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getErrorCallback() const { return m_error; }
    void setProcessCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getProcessCallback() const { return m_process; }

    const std::string& getUrl() const { return m_url; }
    const std::string& getPath() const { return m_path; }
    // A text the owner carries with the download (the notice's content URL).
    void setUserString(const std::string& text) { m_userString = text; }
    const std::string& getUserString() const { return m_userString; }
    // Whole transfer, in seconds.
    void setTimeout(long seconds) { m_timeout = seconds; }
    bool succeeded() const { return m_succeeded; }

    static bool isHttpUrl(const std::string& url);

protected:
    CFileDownload() = default;

private:
    void work();
    void post(bool ok);
    void finish(bool ok);

    std::string m_url;
    std::string m_path;
    std::string m_userString;
    long m_timeout = kDefaultTimeoutSeconds;
    engine::CallFuncN* m_finished = nullptr;  // retained
    engine::CallFuncN* m_error = nullptr;     // retained
    engine::CallFuncN* m_process = nullptr;   // retained, never run
    std::thread m_worker;
    bool m_running = false;  // main thread
    bool m_succeeded = false;
};
