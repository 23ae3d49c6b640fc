#pragma once
// What a battle is about, handed from the preparation to the fight control: a quest, or a challenge
// against another player (the opponent, and the names the challenge bar shows), with the battle items
// chosen. The fight control keeps the request of the battle running; the fight scene, the summary and
// the preparation read it there instead of a process-wide flag.

#include <cstdint>
#include <string>

struct SFightRequest {
    enum class Kind { kQuest, kChallenge };
    static constexpr int kSlots = 5;

    Kind kind = Kind::kQuest;
    int questId = 0;
    std::uint64_t opponentRoleId = 0;
    std::string ownName;
    std::string opponentName;
    std::int64_t items[kSlots] = {0, 0, 0, 0, 0};  // template ids, 0 = empty slot

    bool isChallenge() const { return kind == Kind::kChallenge; }

    static SFightRequest quest(int questId) {
        SFightRequest r;
        r.questId = questId;
        return r;
    }
    static SFightRequest challenge(std::uint64_t opponent, const std::string& own,
                                   const std::string& theirs) {
        SFightRequest r;
        r.kind = Kind::kChallenge;
        r.opponentRoleId = opponent;
        r.ownName = own;
        r.opponentName = theirs;
        return r;
    }
};
