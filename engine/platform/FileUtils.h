#pragma once
// File access through search paths. Every byte read passes through the decode hook, on whatever
// thread reads. Lookups are thread-safe; failures are soft (false / empty, never a crash).

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

typedef void (*DecodeHook)(unsigned char* bytes, unsigned long length);

class FileUtils {
public:
    static FileUtils* getInstance();
    // Drops the instance (tests); the next getInstance() starts from defaults.
    static void destroyInstance();

    // Root against which relative search paths are resolved (the installed package);
    // "" means the current directory. Always stored with a trailing "/" when not empty.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // Search paths in order; each is stored with a trailing "/". Changing them clears the
    // full-path cache. The default is one entry, "" (the resource root itself).
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    void addSearchPath(const std::string& path, bool front = false);

    // The folder for files the program writes (settings, logs, downloads); ends with "/".
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Absolute names are returned when the file exists. Relative names are tried against each
    // search path in order; the first existing file wins and is cached. "" when not found.
    std::string fullPathForFilename(const std::string& filename);
    bool isFileExist(const std::string& filename);
    static bool isAbsolutePath(const std::string& path);
    bool isDirectoryExist(const std::string& path) const;
    // Creates the folder and its parents (mode 0755). True when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    void purgeCachedEntries();

    // Whole file, decoded. False and empty output when missing or unreadable.
    bool getFileData(const std::string& filename, std::vector<unsigned char>& out);
    std::vector<unsigned char> getFileData(const std::string& filename);
    bool getStringFromFile(const std::string& filename, std::string& out);
    std::string getStringFromFile(const std::string& filename);

    // Raw write, not through the decode hook. Writes a temporary file beside the target and
    // renames it, so a crash never leaves a torn file.
    bool writeFileAtomically(const std::string& fullPath, const void* data, std::size_t size) const;

    void setDecodeHook(DecodeHook hook);
    DecodeHook getDecodeHook() const;

private:
    FileUtils();
    std::string resolveSearchPath(const std::string& searchPath) const;
    static std::string withSlash(const std::string& path);
    static bool isRegularFile(const std::string& path);

    mutable std::mutex m_mutex;
    std::string m_resourceRoot;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
    std::unordered_map<std::string, std::string> m_fullPathCache;
    DecodeHook m_decodeHook = nullptr;
};

}  // namespace engine
