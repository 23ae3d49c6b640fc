#pragma once
// Development authentication shared by the desktop host and the development server.
//
// Both sides hold the same development secret: 32 random bytes written as 64 hex digits to
// ${XDG_CONFIG_HOME:-~/.config}/cardgame/dev-secret (mode 0600), or to the file named by the
// environment variable CARDGAME_DEV_SECRET_FILE. Whoever needs it first creates it. Nothing here
// ever logs the secret or a signature made with it.
//
// Channel login token: "<memberId>:<issuedAt>:<hex HMAC-SHA256 of "login:<memberId>:<issuedAt>">".
// Payment notice: see PaymentNotice.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devauth {

// Environment variable that names the secret file instead of the default place.
constexpr const char* kSecretFileEnv = "CARDGAME_DEV_SECRET_FILE";
// Tokens issued this far in the future still count (clocks of two processes on one machine).
constexpr std::int64_t kClockSkewSeconds = 60;

// The secret file's path: $CARDGAME_DEV_SECRET_FILE, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/cardgame/dev-secret. Empty when neither that variable nor HOME is set.
std::string secretFilePath();

class Secret {
public:
    // Reads the secret file, creating it first (with its folder, 0700) when it does not exist.
    // Refuses a file that others may read or write, a link, or one that does not hold 64 hex digits.
    static std::optional<Secret> loadOrCreate(std::string* error = nullptr);
    static std::optional<Secret> loadOrCreate(const std::string& path, std::string* error);
    // A secret from raw key bytes (tests).
    static Secret fromKey(std::string key);

    Secret(const Secret& other) = default;
    Secret& operator=(const Secret& other);
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    ~Secret();

    // Lower-case hex HMAC-SHA256 of the message under this secret.
    std::string hmacHex(std::string_view message) const;

private:
    explicit Secret(std::string key) : m_key(std::move(key)) {}
    void wipe();
    std::string m_key;
};

// Constant-time comparison of two texts of equal length (false when the lengths differ).
bool equalSecretText(std::string_view a, std::string_view b);

// "<memberId>:<issuedAt>:<hex hmac>". memberId must be 1 to 19 decimal digits.
std::string makeLoginToken(const Secret& secret, std::string_view memberId, std::int64_t issuedAt);
// The same with the secret of the secret file; nullopt when the file cannot be read or made, or the
// member id is not a decimal number.
std::optional<std::string> makeLoginToken(std::string_view memberId, std::int64_t issuedAt);

// True when the token is well formed, signed with the secret and issued no more than maxAge seconds
// before `now` (and no more than kClockSkewSeconds after it). On success *memberId gets its member id.
bool verifyLoginToken(const Secret& secret, std::string_view token, std::int64_t now, std::int64_t maxAge,
                      std::string* memberId = nullptr);
bool verifyLoginToken(std::string_view token, std::int64_t now, std::int64_t maxAge,
                      std::string* memberId = nullptr);

// True for 1 to 19 decimal digits without a leading zero (a channel member id that fits an int64).
bool isMemberIdText(std::string_view text);

}  // namespace devauth
