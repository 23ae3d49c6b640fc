#pragma once
// What the update tests share: an HTTP server on a free loopback port (cpp-httplib, its own thread), zip
// packages written with minizip (with hand-made entry names where a name cannot be written normally), and
// small file helpers.

#include <httplib.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace updatetest {

class TestHttp {
public:
    TestHttp() = default;
    ~TestHttp() { stop(); }
    httplib::Server& server() { return m_server; }
    // Binds a free port and serves on a thread; false when it cannot.
    bool start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) return false;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_server.is_running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_server.is_running();
    }
    void stop() {
        if (!m_thread.joinable()) return;
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    std::string url(const std::string& path) const { return base() + path; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Every file below `root` with its content, for "left exactly as it was" checks.
inline std::vector<std::pair<std::string, std::string>> snapshot(const std::string& root) {
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.emplace_back(it->path().string(), readFile(it->path().string()));
    std::sort(out.begin(), out.end());
    return out;
}

struct ZipEntry {
    std::string name;
    std::string content;
};

// Writes the entries (stored uncompressed when `stored`); names are written as given.
inline bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries, bool stored = false) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zf == nullptr) return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo zi;
        std::memset(&zi, 0, sizeof zi);
        if (zipOpenNewFileInZip64(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                  stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!e.content.empty() &&
            zipWriteInFileInZip(zf, e.content.data(), static_cast<unsigned>(e.content.size())) != ZIP_OK)
            ok = false;
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return ok;
}

// Replaces every occurrence of `from` in the file by `to` (same length): entry names that minizip cannot
// write (an embedded NUL) are made by renaming a placeholder in both headers.
inline bool patchFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string bytes = readFile(path);
    bool found = false;
    for (std::size_t pos = bytes.find(from); pos != std::string::npos; pos = bytes.find(from, pos + 1)) {
        bytes.replace(pos, from.size(), to);
        found = true;
    }
    return found && writeFile(path, bytes);
}

}  // namespace updatetest
