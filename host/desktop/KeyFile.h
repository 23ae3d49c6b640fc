#pragma once
// The key of the engine's protected settings slot, kept in a file of the user's config folder that only
// the user can read (mode 0600). Made of 32 random bytes on first use; never logged.

#include <optional>
#include <string>
#include <vector>

namespace host::desktop {

// ${XDG_CONFIG_HOME:-$HOME/.config}/cardgame: the user's own files of the client (empty without a home).
std::string userConfigFolder();
// Makes each missing folder of `folder` with mode 0700 (existing ones stay as they are). False when it
// is not a folder afterwards.
bool makePrivateFolders(const std::string& folder);

// ${CARDGAME_SETTINGS_KEY_FILE} when set (tests), else
// ${XDG_CONFIG_HOME:-$HOME/.config}/cardgame/settings-key.
std::string settingsKeyPath();

// Reads the key at `path`, creating the file (and its folder, mode 0700) when it does not exist. Refuses
// (std::nullopt, with `error` set) a file that is not a regular file, that others may read or write, or
// that does not hold exactly 32 bytes written as 64 hex digits.
std::optional<std::vector<unsigned char>> loadOrCreateKey(const std::string& path,
                                                          std::string* error = nullptr);

}  // namespace host::desktop
