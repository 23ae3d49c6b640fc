#pragma once
// Pieces shared by the files of the game's rules: result codes and small helpers.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace devserver {

// A request that no correct client sends: the connection closes and nothing is stored.
class BadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Kick notices (P2CSystemNotice.type): above 9999 the client shows its "systemError<type>" text.
constexpr int kNoticeGeneric = 1;
constexpr int kNoticeMaintenance = 10001;
constexpr int kNoticeSignedInElsewhere = 10002;
constexpr int kNoticeServerFull = 10004;
constexpr int kNoticeSessionExpired = 10005;

// Result codes. 0 is success everywhere; the other values follow one scheme across the answers so
// that the client's "<operation key><result>" texts read alike: 1 not possible / not found,
// 2 the specific refusal of the operation, 3 not enough gold or gems, 4 a level too low,
// 5 no room left, 6 the daily limit, 7 a character's level too low, 8 not possible now,
// 9 already done, 10 a battle item's level too low.
constexpr int kOk = 0;
constexpr int kNotPossible = 1;
constexpr int kNotEnoughMoney = 3;
constexpr int kNoRoom = 5;
constexpr int kDailyLimit = 6;
constexpr int kNotNow = 8;
constexpr int kAlreadyDone = 9;
constexpr int kItemLevelTooLow = 10;

// Role creation (the role creation screen's texts).
constexpr int kCreateOneRolePerAccount = 1;
constexpr int kCreateNameTaken = 2;
constexpr int kCreateBadName = 3;

// Action point purchase.
constexpr int kApNoPurchasesLeft = 1;
constexpr int kApFull = 2;

// Team change (the player data's team texts).
constexpr int kTeamCount = 1;
constexpr int kTeamNotOwned = 2;
constexpr int kTeamLeader = 3;
constexpr int kTeamDuplicate = 9;

// Scan.
constexpr int kScanCodeUsed = 1;
constexpr int kScanNothingFound = 2;
constexpr int kScanDeckFull = 3;

// Selling and dismissing: 2 is "in use" (worn, in the team) or "not that many".
constexpr int kSellInUse = 2;

// Buying: 2 is "the box is full".
constexpr int kBuyBoxFull = 2;

// Composition.
constexpr int kComposeNoGold = 1;
constexpr int kComposeBadMaterial = 2;
constexpr int kComposeNoMaterial = 3;
constexpr int kComposeNoMain = 5;

// Evolution.
constexpr int kEvolveNoCharacter = 1;
constexpr int kEvolveTopStar = 2;
constexpr int kEvolveNoGold = 3;
constexpr int kEvolveNoMaterial = 4;

// Equipping.
constexpr int kEquipNotOwned = 1;
constexpr int kEquipWrongSlot = 2;
constexpr int kEquipNoCharacter = 3;
constexpr int kEquipCharacterLevel = 7;

// Quests.
constexpr int kQuestNoAp = 1;
constexpr int kQuestNotOpen = 2;
constexpr int kQuestTeam = 3;
constexpr int kQuestOutOfDate = 4;

// Challenges.
constexpr int kPvpNoOpponent = 1;
constexpr int kPvpNoAp = 2;

// Buddies.
constexpr int kBuddyAlready = 1;
constexpr int kBuddyMyListFull = 2;
constexpr int kBuddyTheirListFull = 3;
constexpr int kBuddySelf = 4;

// Mail.
constexpr int kMailNoReceiver = 1;
constexpr int kMailBadText = 2;
constexpr int kAttachNothing = 1;
constexpr int kAttachBagFull = 2;

// Achievements.
constexpr int kAchieveNotReached = 1;
constexpr int kAchieveClaimed = 2;

inline std::uint32_t clampU32(std::int64_t v) {
    if (v < 0) return 0;
    if (v > UINT32_MAX) return UINT32_MAX;
    return static_cast<std::uint32_t>(v);
}

inline std::int32_t clampI32(std::int64_t v) {
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

}  // namespace devserver
