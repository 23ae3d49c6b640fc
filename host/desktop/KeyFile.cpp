/*
 * Keeps a random 32-byte key as hex text in a per-user file and hands it back as raw bytes.
 * loadOrCreateKey drives the rest: it makes the folder, tries to open the file, and calls
 * createKeyFile only when the open reports that nothing is there. It then opens the path again, so
 * a key just made passes the same owner, mode and format checks as an old one. Nothing is cached;
 * each call goes to the disk.
 */
#include "host/desktop/KeyFile.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host::desktop {

namespace {
constexpr size_t kKeyBytes = 32;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// write() may take fewer bytes than asked or be interrupted by a signal, so this loops until all n
// are out.
bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Writes a fresh key to a private temporary file and links it into place, so a reader never sees a
// half-written key and two first runs agree on one key (the loser of the race reads the winner's).
bool createKeyFile(const std::string& path, std::string* error) {
    unsigned char key[kKeyBytes];
    if (RAND_bytes(key, sizeof key) != 1) {
        if (error) *error = "no random bytes";
        return false;
    }
    static const char* digits = "0123456789abcdef";
    char text[kKeyBytes * 2 + 1];
    for (size_t i = 0; i < kKeyBytes; ++i) {
        // High half first: byte 0xA7 becomes "a7". loadOrCreateKey decodes in the same order.
        text[2 * i] = digits[key[i] >> 4];
        text[2 * i + 1] = digits[key[i] & 15];
    }
    // The newline takes the last slot, so text has no terminating NUL and must be written by its
    // size, 65 bytes.
    text[kKeyBytes * 2] = '\n';
    // A plain memset on a buffer that is not read again may be optimised away; this call is not.
    OPENSSL_cleanse(key, sizeof key);

    // The temporary file sits beside the target because link() cannot cross file systems.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());  // mode 0600
    if (fd < 0) {
        if (error) *error = std::string("cannot create key file: ") + std::strerror(errno);
        OPENSSL_cleanse(text, sizeof text);
        return false;
    }
    // The data is flushed before the link below gives it its final name.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, text, sizeof text) && ::fsync(fd) == 0;
    OPENSSL_cleanse(text, sizeof text);
    ::close(fd);
    // link() fails when the name exists, where rename() would replace the other process's key.
    // EEXIST counts as success, since the caller reopens `path` and reads whichever key won.
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        if (error) *error = std::string("cannot place key file: ") + std::strerror(errno);
        ok = false;
    }
    ::unlink(tmp.c_str());
    return ok;
}
}  // namespace

std::string userConfigFolder() {
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored and HOME is used instead.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.config";
    } else {
        return {};
    }
    return base + "/cardgame";
}

bool makePrivateFolders(const std::string& folder) {
    // Creates each missing component with 0700; existing ones are left as they are.
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips the leading slash: "/a/b" gives "/a", then "/a/b" with pos
        // at npos, which ends the loop.
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also reported for a plain file, so the end result is checked here.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string settingsKeyPath() {
    if (const char* f = std::getenv("CARDGAME_SETTINGS_KEY_FILE"); f && *f) return f;
    const std::string folder = userConfigFolder();
    return folder.empty() ? std::string() : folder + "/settings-key";
}

std::optional<std::vector<unsigned char>> loadOrCreateKey(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<unsigned char>> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (path.empty() || path[0] != '/') return fail("no config folder for the settings key");

    size_t slash = path.rfind('/');
    std::string folder = path.substr(0, slash);
    if (!folder.empty() && !makePrivateFolders(folder)) return fail("cannot create " + folder);

    // With O_NOFOLLOW a symlink at the last component fails with an error other than ENOENT, so it
    // is refused and no key is created.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!createKeyFile(path, error)) return std::nullopt;
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return fail("cannot open the settings key file: " + std::string(std::strerror(errno)));

    struct stat st {};
    // Checked on the open descriptor, not the path, so the file examined is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("the settings key file is not a regular file");
    }
    // Any group or other bit refuses the file: 0640 & 077 is 040. Mode 0400 passes.
    if ((st.st_mode & 077) != 0 || st.st_uid != ::getuid()) {
        ::close(fd);
        return fail("the settings key file must belong to the user and have mode 0600");
    }
    // 66 bytes hold the 64 digits plus "\r\n". A file with more digits leaves len at 65 or 66 and
    // fails the length test.
    char text[kKeyBytes * 2 + 2];
    size_t got = 0;
    while (got < sizeof text) {
        ssize_t r = ::read(fd, text + got, sizeof text - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    size_t len = got;
    while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r')) --len;
    std::optional<std::vector<unsigned char>> result;
    if (len == kKeyBytes * 2) {
        std::vector<unsigned char> key(kKeyBytes);
        bool ok = true;
        for (size_t i = 0; i < kKeyBytes && ok; ++i) {
            int hi = hexValue(text[2 * i]), lo = hexValue(text[2 * i + 1]);
            // One bad digit ends the loop, and the partly filled key is dropped.
            ok = hi >= 0 && lo >= 0;
            key[i] = static_cast<unsigned char>((hi << 4) | (lo & 15));
        }
        if (ok) result = std::move(key);
    }
    OPENSSL_cleanse(text, sizeof text);
    if (!result) return fail("the settings key file does not hold a 32-byte hex key");
    return result;
}

}  // namespace host::desktop
