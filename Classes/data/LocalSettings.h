#pragma once
// The values kept across runs in the engine's key/value settings store: every key with its type and
// default. A missing key reads as its default. The password hash is not a key of the store: it lives only
// in the store's protected slot (encrypted at rest with the host's key), never in the settings file.

#include <string>

namespace settings {

// Keys, exactly as stored.
inline constexpr const char* kUsername = "username";                        // text, ""
inline constexpr const char* kPassword = "password";                        // text, "" (protected slot only)
inline constexpr const char* kHostName = "hostName";                        // text, ""
inline constexpr const char* kHostIp = "hostIp";                            // text, ""
inline constexpr const char* kHostPort = "hostPort";                        // integer, 0
inline constexpr const char* kHostId = "hostId";                            // integer, -1
inline constexpr const char* kMusicValue = "musicValue";                    // integer 0..100, 100
inline constexpr const char* kEffectValue = "effectValue";                  // integer 0..100, 100
inline constexpr const char* kIsCloseMusic = "isCloseMusic";                // boolean, false
inline constexpr const char* kIsCloseEffect = "isCloseEffect";              // boolean, false
inline constexpr const char* kCurrentVersionCode = "current-version-code";  // text, ""
inline constexpr const char* kDownloadedVersionCode = "downloaded-version-code";  // text, ""

inline constexpr int kDefaultHostPort = 0;
inline constexpr int kDefaultHostId = -1;
inline constexpr int kDefaultVolumeValue = 100;
// Ranges of the numeric keys: a stored value outside reads as the default.
inline constexpr int kMinVolumeValue = 0;
inline constexpr int kMaxVolumeValue = 100;
inline constexpr int kMinPort = 1;
inline constexpr int kMaxPort = 65535;

// The last account. The password is the hash the login view held; stored in the protected slot.
std::string getUsername();
void setUsername(const std::string& name);
std::string getPassword();
// False when the protected slot could not store it (no key from the host); nothing is then kept, and
// nothing is ever written in clear. An empty value clears the slot.
bool setPassword(const std::string& hash);
// The login view restores the pair only when the name is set and the hash is longer than 30 characters.
bool hasRestorableAccount();

// The last game server.
struct LastServer {
    std::string name;
    std::string ip;
    int port = kDefaultHostPort;
    int id = kDefaultHostId;
    // Preselected only with a name, an address, a port and an id.
    bool usable() const { return !name.empty() && !ip.empty() && port != 0 && id != -1; }
};
LastServer getLastServer();
void setLastServer(const LastServer& server);

// Sound. Values are 0 to 100; the volumes are 0 when closed, else value / 100.
int getMusicValue();
int getEffectValue();
bool isMusicClosed();
bool isEffectClosed();
void setMusicValue(int value);
void setEffectValue(int value);
void setMusicClosed(bool closed);
void setEffectClosed(bool closed);
float musicVolume();
float effectVolume();

// Resource versions (the resource update writes both).
std::string getCurrentVersionCode();
std::string getDownloadedVersionCode();
void setCurrentVersionCode(const std::string& code);
void setDownloadedVersionCode(const std::string& code);

// Makes every change durable (the store writes a temporary file and renames it). False on failure.
bool flush();

}  // namespace settings
