/*
 * Turns file names into full paths and reads or writes whole files. A read goes from the name
 * through fullPathForFilename(), which joins resource root, search path and name, then loads the
 * bytes and hands them to the decode hook in place. One mutex guards the root, search paths,
 * writable path, cache and hook, and it is released before file contents are read. Writing,
 * directory creation and removal take the path as given and use neither the search paths nor the
 * cache.
 */
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::unique_ptr<FileUtils>& instance() {
    static std::unique_ptr<FileUtils> p;
    return p;
}
std::mutex g_instanceMutex;

std::string currentDirectory() {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) return std::string(buf) + "/";
    return "./";
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!instance()) instance().reset(new FileUtils());
    return instance().get();
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    instance().reset();
}

// The writable path starts as the current directory at construction; a later chdir does not move
// it.
FileUtils::FileUtils() : m_searchPaths{""}, m_writablePath(currentDirectory()) {}

// Empty stays empty: turning "" into "/" would make a relative location point at the file system
// root.
std::string FileUtils::withSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// stat() follows symbolic links, so a link to a regular file counts, while a directory of the same
// name does not.
bool FileUtils::isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resourceRoot = withSlash(path);
    // Cached paths were built from the old root and would keep winning over the new one.
    m_fullPathCache.clear();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_resourceRoot;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_searchPaths.clear();
    for (const auto& p : paths) m_searchPaths.push_back(withSlash(p));
    m_fullPathCache.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_searchPaths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string p = withSlash(path);
    if (front)
        m_searchPaths.insert(m_searchPaths.begin(), p);
    else
        m_searchPaths.push_back(p);
    m_fullPathCache.clear();
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writablePath = withSlash(path);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writablePath;
}

// Reads m_resourceRoot without locking, so the caller must already hold m_mutex; the mutex is not
// recursive.
std::string FileUtils::resolveSearchPath(const std::string& searchPath) const {
    if (isAbsolutePath(searchPath)) return searchPath;
    return m_resourceRoot + searchPath;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) {
    if (filename.empty()) return std::string();
    // Absolute names skip the lock and the cache, so the disk is checked on every call.
    if (isAbsolutePath(filename)) return isRegularFile(filename) ? filename : std::string();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_fullPathCache.find(filename);
    // A hit is not checked against the disk again. Misses are not cached, so a file that appears
    // later is found, but one placed in an earlier search path is not noticed until the cache is
    // cleared.
    if (it != m_fullPathCache.end()) return it->second;
    for (const auto& sp : m_searchPaths) {
        // With root "/app/", search path "img/" and name "a.png" this tries "/app/img/a.png"; an
        // absolute search path leaves the root out.
        std::string candidate = resolveSearchPath(sp) + filename;
        if (isRegularFile(candidate)) {
            m_fullPathCache.emplace(filename, candidate);
            return candidate;
        }
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& filename) { return !fullPathForFilename(filename).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    if (isDirectoryExist(path)) return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // The search starts one past the last slash, which also skips a leading "/". For "/a/b"
        // the prefixes are "/a" and then, once no slash is left, the whole path.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || isDirectoryExist(partial)) continue;
        // EEXIST is tolerated because another thread or process may create the folder between the
        // check and mkdir(); the final check still fails if the name belongs to a plain file.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return isDirectoryExist(path);
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fullPathCache.clear();
}

bool FileUtils::getFileData(const std::string& filename, std::vector<unsigned char>& out) {
    out.clear();
    std::string full = fullPathForFilename(filename);
    if (full.empty()) return false;
    FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread() returns 0 both at the end and on an error, so the stream must be asked before it is
    // closed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        out.clear();
        return false;
    }
    // The hook is copied under the lock and called after its release. It gets a pointer and a
    // length, so it can change bytes but not the size; an empty file is not passed to it.
    DecodeHook hook = getDecodeHook();
    if (hook && !out.empty()) hook(out.data(), static_cast<unsigned long>(out.size()));
    return true;
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& filename) {
    std::vector<unsigned char> out;
    getFileData(filename, out);
    return out;
}

bool FileUtils::getStringFromFile(const std::string& filename, std::string& out) {
    std::vector<unsigned char> data;
    bool ok = getFileData(filename, data);
    out.assign(data.begin(), data.end());
    return ok;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    std::string s;
    getStringFromFile(filename, s);
    return s;
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const void* data, std::size_t size) const {
    static std::atomic<unsigned> counter{0};
    // Process id plus counter keep concurrent writers from sharing a temporary file. UserDefault
    // recognises leftovers by this exact name form.
    std::string tmp = fullPath + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    // The data must reach the disk before the rename makes it visible under the real name. Putting
    // "&& ok" last runs every step even after a failure, so the stream is still closed.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), fullPath.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

void FileUtils::setDecodeHook(DecodeHook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_decodeHook = hook;
}

DecodeHook FileUtils::getDecodeHook() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_decodeHook;
}

}  // namespace engine
