#pragma once
// The game's numbers: attributes, experience, costs, scans and drops. Everything the client computes
// for display (composition gain and cost, slot prices) follows the client's own formulas so that what
// the player is shown is what the server charges.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Tables.h"

namespace devserver {

namespace rules {

constexpr int kMaxLevel = 80;
constexpr int kHeroTemplateMax = 5;  // templates 0 to 5 are the player's own hero
constexpr int kTeamSize = 5;
// The tutorial step whose report ends its scan (the scanner's picture confirmed): the code it stands for
// gives the companion.
constexpr int kTutorialScanStep = 3;
constexpr const char* kTutorialScanCode = "tutorial-scan";
// The tutorial step whose report (the first quest chosen) brings potions for its preparation.
constexpr int kTutorialQuestStep = 21;
constexpr int kTutorialPotions = 3;
constexpr int kApMax = 120;
constexpr int kApBuyCostGems = 60;  // one purchase fills the action points
constexpr int kApBuysPerDay = 10;
constexpr int kPvpApCost = 5;
constexpr int kChallengeTask = 70000;  // task row of the challenge's battle background, not a quest
constexpr int kDailyScans = 5;
constexpr int kStartBoxSize = 50;  // slots up to 50 cost nothing: slot k costs 2k - 100
constexpr int kMaxBoxSize = 100;   // the storehouse shows at most 100 slots
constexpr std::int64_t kStartGold = 20000;
constexpr std::int64_t kStartGems = 100;
constexpr int kStartPoint = 1000;  // PVP points of a new role
constexpr int kMaxFriends = 30;
constexpr std::int64_t kMailLifetime = 7 * 24 * 3600;
constexpr std::size_t kMailMaxBytes = 512;
// The mail box and the friend requests are kept small enough that their answers always fit in one frame
// (a box of kMailBoxMax mails of the largest kind does). Players' mails may fill it to kMailBoxForPlayers;
// the rest is kept for the game's own mails (rewards that did not fit in the bag).
constexpr int kMailBoxMax = 300;
constexpr int kMailBoxForPlayers = 250;
constexpr int kMaxBuddyApplications = 50;
constexpr int kMaxStack = 9999;  // one stack per item template, up to this count
constexpr int kQuestWaves = 3;   // battles of one quest run
constexpr int kMaxTurns = 30;    // the challenge bar counts rounds out of 30
constexpr int kMaxMaterials = 12;
constexpr int kMaxBattleItems = 5;
constexpr int kNearbyRows = 20;
constexpr int kRankingRows = 20;

// Skills of monsters (they have no table of their own).
constexpr int kMonsterAttackA = 40010;
constexpr int kMonsterAttackB = 40011;
constexpr int kMonsterSkill = 40016;

// Hit types of a battle action: the client reads bit 2 as a dodge and bit 4 as a critical hit.
constexpr int kHitNormal = 1;
constexpr int kHitDodge = 2;
constexpr int kHitCritical = 4;

struct Stats {
    int hp = 0, atk = 0, def = 0, dodge = 0, crit = 0;
};

// Attributes of a character from its template's growth type, level and star.
Stats baseStats(const Tables& t, int templateId, int level, int star);
// Bonus of the worn equipment (templates).
Stats equipBonus(const Tables& t, const std::vector<int>& equipTemplates);

// Experience from `level` to the next (the client measures its bar against ExpNext).
std::int64_t expToNext(const Tables& t, int level);
// Adds experience; levels up while the level's need is met; at the highest level experience stays 0.
void addExp(const Tables& t, int* level, std::int64_t* exp, std::int64_t gained);

// Gold to raise a box from `current` to `target` slots: slot k costs 2k - 100.
std::int64_t boxOpenCost(int current, int target);

struct Material {
    int templateId = 0;
    int level = 1;
};
struct ComposeCost {
    std::int64_t exp = 0;
    std::int64_t gold = 0;
};
// Experience gained and gold paid for feeding these characters into another.
ComposeCost composeCost(const Tables& t, const std::vector<Material>& materials);

// Gold paid back for a dismissed character.
std::int64_t dismissGold(int star, int level);

// A scanned code is usable when it holds 4 to 512 bytes and no control characters.
bool scanCodeUsable(std::string_view code);
// The companion a code yields (the same for everyone), shifted towards rarer companions by a scan item's
// effect; 0 when the character table has no companion.
int scanTemplate(const Tables& t, std::string_view code, int boost);

// The item a drop of an item type stands for in this task: type 3 + k is Loot_Item(k mod 8 + 1) of the
// task's chapter k / 8 + 1. 0 when the type is not an item type or the tables lack an entry.
int dropItem(const Tables& t, const TaskInfo& task, int dropType);

// True for text that is valid UTF-8 without control characters.
bool plainText(std::string_view text);

}  // namespace rules

}  // namespace devserver
