#pragma once
// What the player data's source files share (the manager is split by area: PlayerDataManager.cpp the core,
// PlayerEntry.cpp the entry and resources, PlayerRoster.cpp characters and team, PlayerInventory.cpp items
// and equipment, PlayerProgress.cpp quest and guide).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TextFormat.h"
#include "Net/NetHooks.h"
#include "data/PlayerDataManager.h"
#include "res/ResConfig.h"

namespace playerdata_detail {

// A 32-bit id as the excluded lists hold it: sign-extended.
inline std::uint64_t widen(std::int32_t id) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(id));
}

inline bool contains(const std::vector<std::uint64_t>& list, std::uint64_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

inline std::string tableText(const std::string& key) { return tableString(key); }

inline void showBox(const std::string& title, std::function<void()> onOk = nullptr) {
    if (CPlayerDataManager::hooks().showResult)
        CPlayerDataManager::hooks().showResult(title, std::move(onOk));
}

inline void hideWaiting() { nethooks::hideWaiting(); }

template <class T, class Pred>
inline T* findFirst(std::vector<T>& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

template <class T, class Pred>
inline bool eraseFirst(std::vector<T>& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace playerdata_detail
