/*
 * Keeps typed settings in a map and one encrypted secret beside them, both stored in a single JSON
 * file under the writable path. The first getInstance() removes leftover temporary files and loads
 * the file; afterwards getters read memory, and each change rewrites the whole file through
 * flush(). The secret stays as hex text of nonce, ciphertext and tag, and is decrypted only when
 * getSecret() asks for it. The writable path must therefore be set before the first getInstance(),
 * and the key provider before the secret is used.
 */
#include "engine/platform/UserDefault.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
std::unique_ptr<UserDefault>& instance() {
    static std::unique_ptr<UserDefault> p;
    return p;
}
// Held apart from the instance, so a provider may be set before the first getInstance() and
// survives destroyInstance().
UserDefault::SecretKeyProvider& keyProvider() {
    static UserDefault::SecretKeyProvider p;
    return p;
}

constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
// Binds the ciphertext to its slot.
const char kSecretAad[] = "UserSettings.secret";

std::string toHex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

// Accepts both cases of letters; an odd length or a foreign character fails, and out may then hold
// the bytes decoded so far. An empty string succeeds with no bytes.
bool fromHex(const std::string& s, std::vector<unsigned char>& out) {
    out.clear();
    if (s.size() % 2) return false;
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        int h = nib(s[i]), l = nib(s[i + 1]);
        if (h < 0 || l < 0) return false;
        out.push_back(static_cast<unsigned char>(h * 16 + l));
    }
    return true;
}

// Wipes the key on every way out of setSecret() and getSecret(), including the early returns.
// OPENSSL_cleanse is used because a plain memset before freeing may be optimised away.
struct KeyBuffer {
    std::vector<unsigned char> bytes;
    ~KeyBuffer() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

bool fetchKey(KeyBuffer& key) {
    auto& provider = keyProvider();
    if (!provider) return false;
    // AES-256 reads exactly 32 bytes from the pointer it is given, so a key of another length is
    // refused here and wiped at once.
    if (!provider(key.bytes) || key.bytes.size() != kKeySize) {
        if (!key.bytes.empty()) OPENSSL_cleanse(key.bytes.data(), key.bytes.size());
        key.bytes.clear();
        return false;
    }
    return true;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A field of the file that must be text; anything else reads as absent.
std::string textField(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Numbers of any size may be in the file; what is read from them stays within the type asked for.
int saturatedInt(double v) {
    // The negated comparison also catches NaN, for which every comparison is false. The range is
    // checked first because casting an out-of-range double to int is undefined: 3e9 gives
    // 2147483647, and -2.7 is cut to -2.
    if (!(v > static_cast<double>(INT_MIN))) return std::isnan(v) ? 0 : INT_MIN;
    if (!(v < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(v);
}

float saturatedFloat(double v) {
    if (std::isnan(v)) return 0.f;
    // Infinities end here as well and become the largest finite float.
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// An integer as the file had it (it may be wider than int), written back as an integer when it can be.
nlohmann::json integerJson(double v) {
    // The bounds lie just inside the 64-bit ranges, which end near 9.22e18 signed and 1.84e19
    // unsigned, so both casts are defined. Anything larger is written as a floating-point number.
    if (v >= -9.0e18 && v <= 9.0e18) return static_cast<long long>(v);
    if (v > 0 && v <= 1.8e19) return static_cast<unsigned long long>(v);
    return v;
}

// "<file>.tmp.<pid>.<n>": what an interrupted atomic write of `file` leaves behind. The pid is given
// back when the name has exactly that form.
bool temporaryOf(const std::string& name, const std::string& file, long* pid) {
    const std::string prefix = file + ".tmp.";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const char* p = name.c_str() + prefix.size();
    char* end = nullptr;
    // strtol() would accept leading spaces or a sign, so the first character must be a digit.
    if (*p < '0' || *p > '9') return false;
    errno = 0;
    *pid = std::strtol(p, &end, 10);
    // errno catches a pid too large for long. For file "a", the name "a.tmp.812.3" yields 812,
    // while "a.tmp.812." and "a.tmp.812.3x" are refused.
    if (errno || *end != '.' || end[1] < '0' || end[1] > '9') return false;
    for (const char* q = end + 1; *q; ++q)
        if (*q < '0' || *q > '9') return false;
    return *pid > 0;
}
}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!instance()) {
        // The instance is stored before load() runs, so a missing or unreadable file still leaves
        // a usable object with empty settings.
        instance().reset(new UserDefault());
        instance()->load();
    }
    return instance().get();
}

void UserDefault::destroyInstance() { instance().reset(); }

void UserDefault::setSecretKeyProvider(SecretKeyProvider provider) { keyProvider() = std::move(provider); }

// The path is fixed here; a later setWritablePath() does not move the settings of an existing
// instance.
UserDefault::UserDefault() : m_path(FileUtils::getInstance()->getWritablePath() + kFileName) {}

// Scans the settings folder for names accepted by temporaryOf(). Signal 0 delivers nothing and
// only tests whether the process exists; ESRCH alone means it is gone, so a process that may not
// be signalled counts as running. The own pid counts as gone because this runs from load(), before
// this instance has written anything.
void UserDefault::removeStaleTemporaries() const {
    const auto slash = m_path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : m_path.substr(0, slash);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    int removed = 0;
    while (dirent* e = readdir(dir)) {
        long pid = 0;
        if (!temporaryOf(e->d_name, kFileName, &pid)) continue;
        // A writer that is still running may be about to rename its file; only the dead leave litter.
        const bool writerGone = pid == static_cast<long>(::getpid()) ||
                                (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        const std::string path = folder + "/" + e->d_name;
        struct stat st {};
        // lstat() does not follow links, so a symbolic link or folder with a matching name is left
        // in place.
        if (writerGone && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    if (removed) log("UserDefault: removed %d unfinished temporary file(s) of %s", removed, kFileName);
}

void UserDefault::load() {
    removeStaleTemporaries();
    FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f) return;  // first run
    std::string text;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    // With exceptions switched off, a syntax error comes back as a discarded value, which the next
    // check handles together with valid JSON that is not an object.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log("UserDefault: %s is not readable, starting with empty settings", m_path.c_str());
        return;
    }
    auto settings = doc.find("settings");
    if (settings != doc.end() && settings->is_object()) {
        for (auto it = settings->begin(); it != settings->end(); ++it) {
            Value v;
            const auto& j = it.value();
            if (j.is_string()) {
                v.type = Value::Type::String;
                v.s = j.get<std::string>();
            } else if (j.is_boolean()) {
                v.type = Value::Type::Bool;
                v.n = j.get<bool>() ? 1 : 0;
            } else if (j.is_number_unsigned()) {
                // Tested before the signed case because is_number_integer() is also true for
                // unsigned numbers; a value above the signed range would come out wrong through
                // long long.
                v.type = Value::Type::Int;
                v.n = static_cast<double>(j.get<unsigned long long>());
            } else if (j.is_number_integer()) {
                v.type = Value::Type::Int;
                v.n = static_cast<double>(j.get<long long>());
            } else if (j.is_number_float()) {
                v.type = Value::Type::Float;
                v.n = j.get<double>();
            } else {
                // Null, arrays and nested objects have no Value type and are left out of the map.
                continue;
            }
            m_values[it.key()] = v;
        }
    }
    // Only the hex text is taken over, so loading needs no key.
    auto secret = doc.find("secret");
    if (secret != doc.end() && secret->is_object()) {
        // A field of another type is as good as missing: the slot then reads as empty.
        m_secretNonce = textField(*secret, "nonce");
        m_secretCipher = textField(*secret, "data");
        m_secretTag = textField(*secret, "tag");
    }
}

bool UserDefault::hasKey(const char* key) const { return key && m_values.count(key) > 0; }

// Converts other types to text instead of returning the default: a Bool gives "true" or "false",
// an Int its digits. A Float keeps six significant digits, so 1234567.0 reads as "1.23457e+06".
std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) const {
    if (!key) return defaultValue;
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const Value& v = it->second;
    switch (v.type) {
        case Value::Type::String:
            return v.s;
        case Value::Type::Bool:
            return v.n != 0 ? "true" : "false";
        case Value::Type::Int: {
            char buf[64];
            // Integers are held in a double; "%.0f" prints them without a fraction or exponent.
            // The largest 64-bit value has 20 digits, well within the buffer.
            std::snprintf(buf, sizeof buf, "%.0f", v.n);
            return buf;
        }
        case Value::Type::Float: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", v.n);
            return buf;
        }
    }
    return defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) const {
    if (!key) return defaultValue;
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const Value& v = it->second;
    // Text is not a number here: a number written as text in the file reads as absent.
    if (v.type != Value::Type::Int && v.type != Value::Type::Float) return defaultValue;
    // A Float is accepted too and loses its fraction: 2.9 reads as 2.
    return saturatedInt(v.n);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) const {
    if (!key) return defaultValue;
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const Value& v = it->second;
    // Text gives the default even when it says "true"; for numbers, anything but zero is true.
    if (v.type == Value::Type::String) return defaultValue;
    return v.n != 0;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) const {
    if (!key) return defaultValue;
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const Value& v = it->second;
    if (v.type != Value::Type::Int && v.type != Value::Type::Float) return defaultValue;
    return saturatedFloat(v.n);
}

// Like the other setters, replaces value and type together, then writes the file. The result of
// flush() is not passed on: after a failed write the value stays in memory and goes out with the
// next successful flush.
void UserDefault::setStringForKey(const char* key, const std::string& value) {
    if (!key) return;
    Value v;
    v.type = Value::Type::String;
    v.s = value;
    m_values[key] = v;
    flush();
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    if (!key) return;
    Value v;
    v.type = Value::Type::Int;
    v.n = value;
    m_values[key] = v;
    flush();
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    if (!key) return;
    Value v;
    v.type = Value::Type::Bool;
    v.n = value ? 1 : 0;
    m_values[key] = v;
    flush();
}

void UserDefault::setFloatForKey(const char* key, float value) {
    if (!key) return;
    Value v;
    v.type = Value::Type::Float;
    // Widening to double is exact, so the same float comes back from getFloatForKey().
    v.n = value;
    m_values[key] = v;
    flush();
}

void UserDefault::removeKey(const char* key) {
    // An absent key changes nothing, so the file is not rewritten.
    if (key && m_values.erase(key)) flush();
}

// Rebuilds the document from memory alone, so the map and the three secret fields must be complete
// before the call. On failure it returns false and memory is unchanged.
bool UserDefault::flush() {
    nlohmann::json settings = nlohmann::json::object();
    for (const auto& [k, v] : m_values) {
        switch (v.type) {
            case Value::Type::String:
                settings[k] = v.s;
                break;
            case Value::Type::Bool:
                settings[k] = v.n != 0;
                break;
            case Value::Type::Int:
                settings[k] = integerJson(v.n);
                break;
            case Value::Type::Float:
                // JSON has no NaN or infinity; the library would write null, which load() skips,
                // and the key would be lost.
                settings[k] = std::isfinite(v.n) ? v.n : 0.0;
                break;
        }
    }
    nlohmann::json doc = {{"settings", settings}};
    // An encrypted empty string has no ciphertext but does have a tag, so the tag must count as
    // well.
    if (!m_secretCipher.empty() || !m_secretTag.empty())
        doc["secret"] = {{"nonce", m_secretNonce}, {"data", m_secretCipher}, {"tag", m_secretTag}};
    // Invalid UTF-8 in a value is replaced rather than failing the whole write.
    std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto slash = m_path.rfind('/');
    // The folder may not exist on a first run. The result needs no check, since the write below
    // fails and is logged if the folder is still missing.
    if (slash != std::string::npos) FileUtils::getInstance()->createDirectory(m_path.substr(0, slash));
    if (!FileUtils::getInstance()->writeFileAtomically(m_path, text.data(), text.size())) {
        log("UserDefault: cannot write %s", m_path.c_str());
        return false;
    }
    return true;
}

// Encrypts with AES-256-GCM under the provider's key. The stored fields are replaced only after
// every cipher step has succeeded, so an earlier failure keeps the old secret. If only the final
// flush() fails, the result is false but the new secret is already in memory.
bool UserDefault::setSecret(const std::string& value) {
    KeyBuffer key;
    if (!fetchKey(key)) {
        log("UserDefault: no key for the protected slot; secret not stored");
        return false;
    }
    unsigned char nonce[kNonceSize];
    // Each call needs a fresh nonce: using one twice with the same key breaks both the secrecy and
    // the integrity of GCM.
    if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return false;
    // GCM output is as long as its input. The spare bytes keep out.data() non-null for an empty
    // value, which matters because OpenSSL takes a null output as additional data.
    std::vector<unsigned char> out(value.size() + 16);
    unsigned char tag[kTagSize];
    int len = 0, total = 0;
    // The order is fixed: cipher, nonce length, then key and nonce. The first update has a null
    // output and feeds the 19 bytes of kSecretAad, without the terminator, as authenticated but
    // unencrypted data; the second encrypts the value.
    bool ok =
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kSecretAad),
                          sizeof kSecretAad - 1) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out.data(), &len, reinterpret_cast<const unsigned char*>(value.data()),
                          static_cast<int>(value.size())) == 1;
    // len now holds the count of the second update, which overwrote that of the additional data.
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) == 1;
    total += len;
    // The tag exists only after the final step.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!ok) return false;
    // Two digits per byte: the nonce takes 24 characters, the tag 32.
    m_secretNonce = toHex(nonce, sizeof nonce);
    m_secretCipher = toHex(out.data(), static_cast<size_t>(total));
    m_secretTag = toHex(tag, sizeof tag);
    OPENSSL_cleanse(out.data(), out.size());
    return flush();
}

// Reverses setSecret(). A missing secret, damaged fields, no key and a failed check all give an
// empty string; hasSecret() tells whether something is stored.
std::string UserDefault::getSecret() const {
    if (m_secretTag.empty()) return std::string();
    std::vector<unsigned char> nonce, cipher, tag;
    // Checked before the key is fetched: the cipher will read exactly 12 nonce and 16 tag bytes
    // from these buffers.
    if (!fromHex(m_secretNonce, nonce) || !fromHex(m_secretCipher, cipher) || !fromHex(m_secretTag, tag) ||
        nonce.size() != kNonceSize || tag.size() != kTagSize)
        return std::string();
    KeyBuffer key;
    if (!fetchKey(key)) return std::string();
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::string();
    std::vector<unsigned char> out(cipher.size() + 16);
    int len = 0, total = 0;
    bool ok =
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce.data()) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kSecretAad),
                          sizeof kSecretAad - 1) == 1 &&
        EVP_DecryptUpdate(ctx.get(), out.data(), &len, cipher.data(), static_cast<int>(cipher.size())) == 1;
    total = len;
    // The tag must be set before the final step, which compares it. Until that succeeds the bytes
    // in out are unverified; a wrong key, changed data or other additional data fails here.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), out.data() + total, &len) == 1;
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        log("UserDefault: the protected slot cannot be opened with the current key");
        return std::string();
    }
    total += len;
    std::string result(reinterpret_cast<char*>(out.data()), static_cast<size_t>(total));
    // The plaintext copy in the work buffer is wiped; result is the caller's to handle.
    OPENSSL_cleanse(out.data(), out.size());
    return result;
}

void UserDefault::clearSecret() {
    // Remembered before clearing, so the file is rewritten only when there was a secret. With the
    // fields empty, flush() leaves the "secret" object out.
    bool had = !m_secretTag.empty();
    m_secretNonce.clear();
    m_secretCipher.clear();
    m_secretTag.clear();
    if (had) flush();
}

// Looks only at the tag, so it is true for a stored empty string and also when the current key
// cannot open the secret.
bool UserDefault::hasSecret() const { return !m_secretTag.empty(); }

}  // namespace engine
