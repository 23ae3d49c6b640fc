#pragma once
// Resolves one battle between two sides of up to five fighters into the turns and actions the client
// replays. The outcome depends only on the fighters, the items and the seed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "Tables.h"

namespace devserver {

struct Fighter {
    bool mySide = true;
    int pos = 0;  // 0 to 4
    std::string name;
    int level = 1;
    int hp = 1, atk = 1, def = 0, dodge = 0, crit = 0;  // dodge and crit in hundredths of a percent
    int attackId = 0;
    std::array<int, 2> skillIds{};  // used in turn; the first is the one the client is told of
    bool isCharacter = false;
    int templateId = 0;
    int helmet = 0, chest = 0, pants = 0, weapon = 0;  // equipment templates shown (0 = none)
    int characterId = 0;                               // own characters only
};

// Effects of the battle items the player took into this battle.
struct BattleItems {
    int atkPercent = 0;
    int defPercent = 0;
    int dodgeBonus = 0;  // hundredths of a percent
    struct Heal {
        int amount = 0;
        bool wholeTeam = false;
    };
    std::vector<Heal> heals;  // used, one each, when an own fighter falls below 40 % of its life
};

struct KillRecord {
    int turn = 0;    // index into battle.turn()
    int action = 0;  // index into that turn's actions
    bool victimMySide = false;
    int victimPos = 0;
};

struct BattleOutcome {
    net_protocol::G2CQuestBattle battle;
    bool won = false;
    std::vector<KillRecord> kills;
};

BattleOutcome resolveBattle(const Tables& tables, const std::vector<Fighter>& mine,
                            const std::vector<Fighter>& theirs, const BattleItems& items, std::uint64_t seed,
                            int questId, int battleId);

// The fighter as the client builds it.
void fillCharData(const Fighter& f, net_protocol::G2CBattleCharData* out);

}  // namespace devserver
