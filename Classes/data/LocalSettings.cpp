/*
 * Typed access to the settings kept in the engine's key-value store, which holds the only state;
 * nothing is cached here, so each getter reads the store again. The password goes through the
 * store's separate secret functions instead of an ordinary key. Range checks happen on reading,
 * not on writing: the setters pass values on as given. No setter calls flush, so a caller that
 * needs the outcome of a flush calls it itself.
 */
#include "data/LocalSettings.h"

#include "engine/platform/UserDefault.h"

namespace settings {
namespace {
engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

// A stored number outside the key's range (a hand-edited or damaged file) reads as the default, never
// as a value clamped to the integer limits.
int rangedInteger(const char* key, int defaultValue, int lo, int hi) {
    // With a range of 0 to 100 and a default of 50, a stored 250 reads as 50, not 100. Both limits
    // are themselves accepted.
    const int value = store()->getIntegerForKey(key, defaultValue);
    return value < lo || value > hi ? defaultValue : value;
}
}  // namespace

std::string getUsername() { return store()->getStringForKey(kUsername, ""); }
void setUsername(const std::string& name) { store()->setStringForKey(kUsername, name); }

std::string getPassword() { return store()->getSecret(); }

// The plain entry is removed first, so it is gone even when storing the secret fails. An empty
// hash clears the secret and counts as success; otherwise the result is that of setSecret.
bool setPassword(const std::string& hash) {
    // A plain copy must never exist beside the protected one.
    if (store()->hasKey(kPassword)) store()->removeKey(kPassword);
    if (hash.empty()) {
        store()->clearSecret();
        return true;
    }
    return store()->setSecret(hash);
}

// A secret of 30 characters is still refused, one of 31 is accepted.
bool hasRestorableAccount() { return !getUsername().empty() && getPassword().size() > 30; }

LastServer getLastServer() {
    LastServer s;
    s.name = store()->getStringForKey(kHostName, "");
    s.ip = store()->getStringForKey(kHostIp, "");
    s.port = rangedInteger(kHostPort, kDefaultHostPort, kMinPort, kMaxPort);
    // Unlike the port, the id is returned as stored, with no range check.
    s.id = store()->getIntegerForKey(kHostId, kDefaultHostId);
    return s;
}

void setLastServer(const LastServer& server) {
    store()->setStringForKey(kHostName, server.name);
    store()->setStringForKey(kHostIp, server.ip);
    store()->setIntegerForKey(kHostPort, server.port);
    store()->setIntegerForKey(kHostId, server.id);
}

int getMusicValue() {
    return rangedInteger(kMusicValue, kDefaultVolumeValue, kMinVolumeValue, kMaxVolumeValue);
}
int getEffectValue() {
    return rangedInteger(kEffectValue, kDefaultVolumeValue, kMinVolumeValue, kMaxVolumeValue);
}
bool isMusicClosed() { return store()->getBoolForKey(kIsCloseMusic, false); }
bool isEffectClosed() { return store()->getBoolForKey(kIsCloseEffect, false); }
void setMusicValue(int value) { store()->setIntegerForKey(kMusicValue, value); }
void setEffectValue(int value) { store()->setIntegerForKey(kEffectValue, value); }
void setMusicClosed(bool closed) { store()->setBoolForKey(kIsCloseMusic, closed); }
void setEffectClosed(bool closed) { store()->setBoolForKey(kIsCloseEffect, closed); }
// A stored 50 gives 0.5. Closing the music yields 0 but leaves the stored value alone, so
// reopening brings the former volume back.
float musicVolume() { return isMusicClosed() ? 0.f : static_cast<float>(getMusicValue()) / 100.f; }
float effectVolume() { return isEffectClosed() ? 0.f : static_cast<float>(getEffectValue()) / 100.f; }

std::string getCurrentVersionCode() { return store()->getStringForKey(kCurrentVersionCode, ""); }
std::string getDownloadedVersionCode() { return store()->getStringForKey(kDownloadedVersionCode, ""); }
void setCurrentVersionCode(const std::string& code) { store()->setStringForKey(kCurrentVersionCode, code); }
void setDownloadedVersionCode(const std::string& code) {
    store()->setStringForKey(kDownloadedVersionCode, code);
}

bool flush() { return store()->flush(); }

}  // namespace settings
