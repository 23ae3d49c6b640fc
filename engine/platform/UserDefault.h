#pragma once
// Key/value settings (string, int, bool, float) kept in "UserSettings.json" in the writable
// path. Every change is written at once: the file is written to a temporary name and renamed; the
// temporaries a killed process left are removed when the store opens. Values read from the file keep
// to the type asked for: numbers saturate to it, and a value of another kind (text read as a number)
// gives the default, as does a secret field that is not text.
// A protected slot holds one secret, encrypted at rest (AES-256-GCM) with a key the host supplies;
// it is never written in clear. Main thread.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserSettings.json";

    // Loads the file from the writable path the first time.
    static UserDefault* getInstance();
    // Drops the instance (tests, or after the writable path changed); nothing is lost since
    // every change was already written.
    static void destroyInstance();

    std::string getStringForKey(const char* key, const std::string& defaultValue = "") const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    float getFloatForKey(const char* key, float defaultValue = 0.f) const;
    bool hasKey(const char* key) const;

    void setStringForKey(const char* key, const std::string& value);
    void setIntegerForKey(const char* key, int value);
    void setBoolForKey(const char* key, bool value);
    void setFloatForKey(const char* key, float value);
    void removeKey(const char* key);

    // Writes everything now (temporary file + rename). False when the write failed; the
    // previous file is then left untouched.
    bool flush();
    std::string getFilePath() const { return m_path; }

    // The protected slot. setSecret fails (false, nothing stored) without a key provider.
    // getSecret returns "" when nothing is stored or the stored value cannot be decrypted.
    bool setSecret(const std::string& value);
    std::string getSecret() const;
    void clearSecret();
    bool hasSecret() const;

    // Supplies the 32-byte key; returns false when no key is available.
    using SecretKeyProvider = std::function<bool(std::vector<unsigned char>& key)>;
    static void setSecretKeyProvider(SecretKeyProvider provider);

private:
    UserDefault();
    void load();
    void removeStaleTemporaries() const;

    struct Value {
        enum class Type { String, Int, Bool, Float } type = Type::String;
        std::string s;
        double n = 0;
    };
    std::string m_path;
    std::map<std::string, Value> m_values;
    // Encrypted slot as stored: nonce, ciphertext and tag, hex encoded.
    std::string m_secretNonce, m_secretCipher, m_secretTag;
};

}  // namespace engine
