/*
 * Keeps one secret key in a private file and uses it to sign and check login tokens.
 * Secret::loadOrCreate makes the file when there is none and then reads it back, so the creator
 * and a later reader get the key by the same path. makeLoginToken and verifyLoginToken both build
 * the signed text with loginMessage and pass it to Secret::hmacHex, so old tokens stop verifying
 * if that text changes in any byte. The overloads that take no Secret load the file on each call
 * and drop the reason for a failure.
 */
#include "devauth/DevAuth.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace devauth {

namespace {

constexpr std::size_t kKeyBytes = 32;

// High half first, so 0xA7 becomes "a7". The letters stay lower case because signatures are
// compared as text, and "A7" would not match.
std::string toHex(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.resize(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each pair gives one byte: "4f" is 4 * 16 + 15 = 79. An odd length returns before *out is
// touched, while a bad digit leaves it empty.
bool fromHex(std::string_view hex, std::string* out) {
    if (hex.size() % 2 != 0) return false;
    out->assign(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out->size(); ++i) {
        const int hi = hexValue(hex[2 * i]);
        const int lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            // The pairs decoded so far may be part of a key, and clear() alone only resets the
            // length.
            OPENSSL_cleanse(&(*out)[0], out->size());
            out->clear();
            return false;
        }
        (*out)[i] = static_cast<char>(hi * 16 + lo);
    }
    return true;
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// mkdir -p for the folders above `path`, each new one 0700.
bool makeParents(const std::string& path, std::string* error) {
    // Starting at 1 skips the root slash. For "/a/b/f" this makes "/a" and "/a/b"; the part after
    // the last slash is the file and is left alone.
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string dir = path.substr(0, pos);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            setError(error, "cannot create folder " + dir + ": " + std::strerror(errno));
            return false;
        }
    }
    return true;
}

// The checks use fstat on the open descriptor, not the path, so they describe the very file that
// is read even if the path is replaced meanwhile.
bool readSecretFile(const std::string& path, std::string* key, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        setError(error, path + " is not a regular file");
        return false;
    }
    // Any group or other bit is refused: 0640 & 077 is 040, while 0600 & 077 is 0.
    if ((st.st_mode & 077) != 0) {
        close(fd);
        setError(error, path + " may be read or written by others; make it private (chmod 600)");
        return false;
    }
    if (st.st_uid != geteuid()) {
        close(fd);
        setError(error, path + " belongs to another user");
        return false;
    }
    char buf[256];
    std::size_t len = 0;
    while (len < sizeof buf) {
        const ssize_t n = read(fd, buf + len, sizeof buf - len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        len += static_cast<std::size_t>(n);
    }
    close(fd);
    std::string_view text(buf, len);
    // createSecretFile ends the line with a newline, so the end is trimmed before the length test.
    // A leading blank stays and makes the text 65 long, which fails.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    const bool ok = text.size() == kKeyBytes * 2 && fromHex(text, key);
    OPENSSL_cleanse(buf, sizeof buf);
    if (!ok) setError(error, path + " does not hold a development secret (64 hex digits)");
    return ok;
}

// Writes a new secret beside the target and links it into place, so a concurrent reader never sees a
// half-written file and two creators agree on one secret.
bool createSecretFile(const std::string& path, std::string* error) {
    unsigned char raw[kKeyBytes];
    if (RAND_bytes(raw, sizeof raw) != 1) {
        setError(error, "no random bytes for a new development secret");
        return false;
    }
    std::string hex = toHex(raw, sizeof raw);
    OPENSSL_cleanse(raw, sizeof raw);
    hex.push_back('\n');

    // The process id keeps two creating processes off each other's file. A leftover with the same
    // name is removed first, because O_EXCL would refuse it.
    const std::string tmp = path + ".tmp." + std::to_string(getpid());
    unlink(tmp.c_str());
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        OPENSSL_cleanse(&hex[0], hex.size());
        setError(error, "cannot create " + tmp + ": " + std::strerror(errno));
        return false;
    }
    // The umask can take bits away from the mode given to open, so the exact mode is set again
    // here.
    bool ok = fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < hex.size()) {
        const ssize_t n = write(fd, hex.data() + done, hex.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the link below gives it its final name, so that name does not
    // stand for unwritten contents.
    ok = ok && fsync(fd) == 0;
    close(fd);
    OPENSSL_cleanse(&hex[0], hex.size());
    if (!ok) {
        unlink(tmp.c_str());
        setError(error, "cannot write " + tmp);
        return false;
    }
    // link fails when the target exists, whereas rename would replace a secret that another
    // process has just put there.
    const int linked = link(tmp.c_str(), path.c_str());
    // Saved at once, because the unlink below may change errno.
    const int linkErrno = errno;
    unlink(tmp.c_str());
    // EEXIST counts as success: the other creator was first, and loadOrCreate goes on to read that
    // file.
    if (linked != 0 && linkErrno != EEXIST) {
        setError(error, "cannot create " + path + ": " + std::strerror(linkErrno));
        return false;
    }
    return true;
}

bool parseInt64(std::string_view text, std::int64_t* value) {
    if (text.empty() || text.size() > 19) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const int d = c - '0';
        // Tested before multiplying, so v cannot overflow. With v at 922337203685477580, a last
        // digit 7 gives exactly INT64_MAX and passes, while 8 is refused.
        if (v > (INT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    *value = v;
    return true;
}

// Member 42 at time 1000 gives "login:42:1000". Payment signatures start with "pay:" under the
// same key, so neither kind can pass for the other.
std::string loginMessage(std::string_view memberId, std::int64_t issuedAt) {
    std::string m = "login:";
    m.append(memberId.data(), memberId.size());
    m += ':';
    m += std::to_string(issuedAt);
    return m;
}

}  // namespace

std::string secretFilePath() {
    if (const char* env = std::getenv(kSecretFileEnv); env && *env) return env;
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead. An empty variable counts as
    // unset throughout.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        return std::string();
    }
    return base + "/cardgame/dev-secret";
}

std::optional<Secret> Secret::loadOrCreate(std::string* error) {
    const std::string path = secretFilePath();
    if (path.empty()) {
        setError(error,
                 "no place for the development secret: neither CARDGAME_DEV_SECRET_FILE nor HOME is set");
        return std::nullopt;
    }
    return loadOrCreate(path, error);
}

std::optional<Secret> Secret::loadOrCreate(const std::string& path, std::string* error) {
    std::string key;
    struct stat st {};
    // lstat looks at a link itself, so a dangling link counts as present and is then refused by
    // readSecretFile instead of leading to a new file.
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            setError(error, "cannot read " + path + ": " + std::strerror(errno));
            return std::nullopt;
        }
        if (!makeParents(path, error) || !createSecretFile(path, error)) return std::nullopt;
    }
    if (!readSecretFile(path, &key, error)) return std::nullopt;
    return Secret(std::move(key));
}

Secret Secret::fromKey(std::string key) { return Secret(std::move(key)); }

Secret& Secret::operator=(const Secret& other) {
    if (this != &other) {
        // The old key is overwritten first, since assignment may free or reuse the buffer with its
        // bytes still in it.
        wipe();
        m_key = other.m_key;
    }
    return *this;
}

// Copying and then wiping leaves the source empty with its bytes overwritten, which moving a
// string does not promise.
Secret::Secret(Secret&& other) noexcept : m_key(other.m_key) { other.wipe(); }

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        wipe();
        m_key = other.m_key;
        other.wipe();
    }
    return *this;
}

Secret::~Secret() { wipe(); }

void Secret::wipe() {
    if (!m_key.empty()) OPENSSL_cleanse(&m_key[0], m_key.size());
    m_key.clear();
}

std::string Secret::hmacHex(std::string_view message) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    HMAC(EVP_sha256(), m_key.data(), static_cast<int>(m_key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &macLen);
    return toHex(mac, macLen);
}

bool equalSecretText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// One spelling per number: "0" and "42" pass, "042" does not, so two texts cannot stand for one
// member.
bool isMemberIdText(std::string_view text) {
    std::int64_t v = 0;
    return parseInt64(text, &v) && (text.size() == 1 || text[0] != '0');
}

// The member id is not checked here. A colon in it would shift the fields that verifyLoginToken
// splits at the first two colons.
std::string makeLoginToken(const Secret& secret, std::string_view memberId, std::int64_t issuedAt) {
    std::string token(memberId);
    token += ':';
    token += std::to_string(issuedAt);
    token += ':';
    token += secret.hmacHex(loginMessage(memberId, issuedAt));
    return token;
}

std::optional<std::string> makeLoginToken(std::string_view memberId, std::int64_t issuedAt) {
    // Checked before the secret is loaded, so a bad id does not create a secret file.
    if (!isMemberIdText(memberId)) return std::nullopt;
    const std::optional<Secret> secret = Secret::loadOrCreate(nullptr);
    if (!secret) return std::nullopt;
    return makeLoginToken(*secret, memberId, issuedAt);
}

bool verifyLoginToken(const Secret& secret, std::string_view token, std::int64_t now, std::int64_t maxAge,
                      std::string* memberId) {
    const std::size_t first = token.find(':');
    if (first == std::string_view::npos) return false;
    const std::size_t second = token.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view member = token.substr(0, first);
    const std::string_view issuedText = token.substr(first + 1, second - first - 1);
    const std::string_view mac = token.substr(second + 1);
    std::int64_t issuedAt = 0;
    if (!isMemberIdText(member) || !parseInt64(issuedText, &issuedAt)) return false;
    // The issue time is signed as its decimal form; any other spelling of the same number is refused.
    if (std::to_string(issuedAt) != issuedText) return false;
    // Both ends are included: with now 1000 and maxAge 300, issue times from 700 to 1060 pass.
    if (issuedAt > now + kClockSkewSeconds || now - issuedAt > maxAge) return false;
    if (!equalSecretText(mac, secret.hmacHex(loginMessage(member, issuedAt)))) return false;
    // Written after the last check, so a refused token leaves the caller's string as it was.
    if (memberId) memberId->assign(member.data(), member.size());
    return true;
}

bool verifyLoginToken(std::string_view token, std::int64_t now, std::int64_t maxAge, std::string* memberId) {
    const std::optional<Secret> secret = Secret::loadOrCreate(nullptr);
    return secret && verifyLoginToken(*secret, token, now, maxAge, memberId);
}

}  // namespace devauth
