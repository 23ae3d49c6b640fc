/*
 * Fetches one file over HTTP on a worker thread and reports the outcome on the main thread.
 * startDownload() takes a reference and starts work(), which streams the masked body into a
 * ".part" file, checks the transfer and renames the file to its target. post() then queues a
 * Report, and finish() joins the worker, runs one callback and drops the reference. A refused URL
 * or path skips the worker but goes through the same post() and finish(), so callers see one kind
 * of ending.
 */
#include "update/FileDownload.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "GameLog.h"
#include "Tools.h"
#include "engine/platform/MainThread.h"
#include "uicontroll/NodeCallback.h"

namespace {

struct Sink {
    FILE* file = nullptr;
    long long written = 0;
    bool failed = false;
};

// Returning a count other than n makes curl abort the transfer. The size check comes before the
// write: with 16,777,000 bytes written, a chunk of 300 would pass the limit of 16,777,216 and is
// refused whole.
size_t writeMasked(char* data, size_t size, size_t count, void* user) {
    Sink* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->written + static_cast<long long>(n) > CFileDownload::kMaxBytes) {
        sink->failed = true;
        return 0;
    }
    // Masks curl's buffer in place, so it has to run before fwrite.
    uncryptoFile(reinterpret_cast<unsigned char*>(data), static_cast<unsigned long>(n));
    if (std::fwrite(data, 1, n, sink->file) != n) {
        sink->failed = true;
        return 0;
    }
    sink->written += static_cast<long long>(n);
    return n;
}

// The download's report to the main thread. Dropped unrun (the queue cleared at shutdown), it still lets
// go of the download's reference.
struct Report {
    CFileDownload* download = nullptr;
    bool ok = false;
    bool ran = false;
    // finish() releases the reference itself; `ran` keeps it from being released twice.
    ~Report() {
        if (!ran && download != nullptr) download->release();
    }
};

}  // namespace

CFileDownload* CFileDownload::create() {
    CFileDownload* download = new CFileDownload();
    download->init();
    download->autorelease();
    return download;
}

CFileDownload::~CFileDownload() {
    // Only reached once the worker has handed over (its report holds a reference until it ran).
    if (m_worker.joinable()) m_worker.join();
    for (engine::CallFuncN** slot : {&m_finished, &m_error, &m_process})
        uictl::replaceCallback(*slot, nullptr);
}

bool CFileDownload::isHttpUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

void CFileDownload::setFinishedCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_finished, callback);
}
void CFileDownload::setErrorCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_error, callback);
}
void CFileDownload::setProcessCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_process, callback);
}

void CFileDownload::download(const std::string& url, const std::string& path, bool start) {
    m_url = url;
    m_path = path;
    if (start) startDownload();
}

bool CFileDownload::startDownload() {
    // A second start gets no callback of its own; the running download still reports once.
    if (m_running) return false;
    m_running = true;
    m_succeeded = false;
    retain();  // handed to the report, which lets go after the callback
    if (m_path.empty() || !isHttpUrl(m_url)) {
        CGameLog("download refused: %s", m_url.c_str());
        // Queued rather than called directly, so the error callback goes through finish(), which
        // balances the retain above.
        post(false);
        return false;
    }
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Assigning over a joinable std::thread would end the program. finish() joins the old worker
    // before it clears m_running, so m_worker is free here.
    m_worker = std::thread(&CFileDownload::work, this);
    return true;
}

void CFileDownload::work() {
    // Only the file, the handle and the copies of the URL and path are touched here.
    const std::string url = m_url, path = m_path, temp = m_path + ".part";
    const long timeout = m_timeout;
    bool ok = false;
    Sink sink;
    sink.file = std::fopen(temp.c_str(), "wb");
    if (sink.file == nullptr) {
        CGameLog("create file faild");
    } else if (CURL* curl = curl_easy_init(); curl == nullptr) {
        CGameLog("can not init curl");
        std::fclose(sink.file);
        std::remove(temp.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals for time-outs, which do not suit a multi-threaded process.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeMasked);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        // With zero or less curl keeps its default of no overall limit; the connect time-out still
        // applies.
        if (timeout > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
        const CURLcode res = curl_easy_perform(curl);
        long status = 0;
        curl_off_t expected = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        curl_easy_cleanup(curl);
        // fclose flushes the last buffered bytes, so a full disk may show up only here.
        const bool closed = std::fclose(sink.file) == 0;
        // A 404 page can arrive with CURLE_OK, hence the status test. `expected` is -1 when the
        // server gave no length, and the size comparison is then skipped.
        ok = res == CURLE_OK && status == 200 && !sink.failed && closed &&
             (expected < 0 || expected == sink.written);
        if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
        if (!ok) {
            std::remove(temp.c_str());
            CGameLog("download failed: %s (error %d, status %ld)", url.c_str(), static_cast<int>(res),
                     status);
        }
    }
    // The last thing the worker does: from here on the main thread may destroy the download.
    post(ok);
}

void CFileDownload::post(bool ok) {
    auto report = std::make_shared<Report>();
    report->download = this;
    report->ok = ok;
    // The lambda shares one Report, so copying the lambda does not multiply the release in its
    // destructor.
    engine::postToMainThread([report] {
        report->ran = true;
        report->download->finish(report->ok);
    });
}

void CFileDownload::finish(bool ok) {
    if (m_worker.joinable()) m_worker.join();
    // State is settled before the callback, which can therefore read succeeded() or start the next
    // download on this object.
    m_running = false;
    m_succeeded = ok;
    uictl::runCallback(ok ? m_finished : m_error, this, this);
    // May destroy the download, so nothing may follow it.
    release();  // the reference startDownload() took
}
