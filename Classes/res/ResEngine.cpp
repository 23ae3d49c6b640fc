/*
 * Gives the configuration tables their file reading, path lookup and asset registration, mostly by
 * passing each call on to an engine singleton. Reading is the exception: the engine resolves the
 * path, the bytes come straight from the system file calls, and the engine's decode hook, when one
 * is set, then changes them in place. No state is kept here.
 */
#include "res/ResEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include "engine/armature/Armature.h"
#include "engine/render/SpriteFrameCache.h"

namespace resconfig {

bool engineReadFile(const std::string& path, std::string& out) {
    out.clear();
    if (path.empty()) return false;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty()) return false;
    // One read into a string of the file's size: no staging buffer, no copy.
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        // A single read may return fewer bytes than asked for, so the loop goes on from `got`
        // until the buffer is full. A call interrupted by a signal is simply repeated.
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, &out[got], out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;  // an error, or the file got shorter meanwhile
            got += static_cast<size_t>(n);
        }
        // Cuts off the zero bytes left over when the file ended before the size reported by fstat.
        out.resize(got);
    }
    ::close(fd);
    // A read error discards the partial content, whereas an empty or shortened file still counts
    // as success.
    if (!ok) {
        out.clear();
        return false;
    }
    // Every byte through the decode hook, as the engine's file loader does.
    if (engine::DecodeHook hook = files->getDecodeHook(); hook && !out.empty())
        hook(reinterpret_cast<unsigned char*>(&out[0]), static_cast<unsigned long>(out.size()));
    return true;
}

void engineAssert(const char* file, const char* function, int line) {
    engine::assertLog(file, function, line);
}

std::string engineWritablePath() { return engine::FileUtils::getInstance()->getWritablePath(); }

bool engineFileExists(const std::string& path) { return engine::FileUtils::getInstance()->isFileExist(path); }

std::string engineFullPath(const std::string& path) {
    return engine::FileUtils::getInstance()->fullPathForFilename(path);
}

bool engineAddSpriteSheet(const std::string& plist, const std::string& texture) {
    return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, texture);
}

bool engineAddArmature(const std::string& png, const std::string& plist, const std::string& json) {
    return engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(png, plist, json);
}

}  // namespace resconfig
