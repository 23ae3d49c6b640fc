/*
 * Turns one fuzz input into one G2CQuest by drawing its values in a fixed order. build() fills the
 * fighters first and then the battle, nested as turns, actions, waves and hits, with the drops
 * after an action's waves; pick(), skillId() and hp() mix plausible values with arbitrary ones.
 * The order and kind of the draws are in effect the corpus format: adding, removing or moving one
 * changes what stored inputs decode to. An input that runs out still gives an answer, because the
 * provider then returns false or the lower bound.
 */
#pragma once
// Quest answers built from arbitrary bytes, as the server could send them: any slot, skill, hit, drop
// or count (the wire format itself is the message fuzzers' business). Shared by the fuzz target and the
// test that replays its corpus.

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <initializer_list>

#include "NP_Client.pb.h"

namespace fightgen {

using namespace net_protocol;

// Caps that keep one answer small: at most 6 * 6 = 36 actions, each with up to 4 * 6 = 24 hits, so
// 864 hits in all.
constexpr int kMaxFighters = 12, kMaxTurns = 6, kMaxActions = 6, kMaxWaves = 4, kMaxHits = 6, kMaxDrops = 3;

// One draw decides between an arbitrary int32 and an entry of `known`. The list must not be empty,
// as its last index is the upper bound of the draw. Once the input is used up the first entry is
// returned.
inline int pick(FuzzedDataProvider& in, std::initializer_list<int> known) {
    if (in.ConsumeBool()) return in.ConsumeIntegral<int32_t>();
    const int index = in.ConsumeIntegralInRange<int>(0, static_cast<int>(known.size()) - 1);
    return *(known.begin() + index);
}

inline int skillId(FuzzedDataProvider& in) {
    return pick(in, {40001, 40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009, 40010, 40011, 40012,
                     40013, 40014, 40015, 40016, 0});
}

// Serves for hit points and for their changes, hence the negative values. Draws 2 and 3 share the
// default, so about half the values are moderate and the rest are arbitrary or extreme.
inline int hp(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            return in.ConsumeIntegral<int32_t>();
        case 1:
            return pick(in, {INT32_MIN, INT32_MAX, 0, -1});
        default:
            return in.ConsumeIntegralInRange<int>(-2000, 500);
    }
}

inline G2CQuest build(FuzzedDataProvider& in) {
    G2CQuest q;
    // Draws 0 to 7 give result 0, so about eight in ten answers carry it; 8 and 9 lead to a second
    // draw from 1 to 10.
    q.set_result(in.ConsumeIntegralInRange<int>(0, 9) < 8 ? 0 : in.ConsumeIntegralInRange<int>(1, 10));
    if (in.ConsumeBool()) q.set_next_state(static_cast<EQuestState>(in.ConsumeIntegralInRange<int>(0, 7)));
    const int fighters = in.ConsumeIntegralInRange<int>(0, kMaxFighters);
    for (int i = 0; i < fighters; ++i) {
        G2CBattleCharData* c = q.add_char_();
        c->set_myself(in.ConsumeBool());
        c->set_pos(in.ConsumeIntegralInRange<int>(-2, 7));
        c->set_name(in.ConsumeRandomLengthString(16));
        c->set_level(in.ConsumeIntegral<int32_t>());
        c->set_hp(hp(in));
        c->set_attack_id(skillId(in));
        c->set_skill_id(skillId(in));
        c->set_char_or_monster(in.ConsumeBool());
        c->set_char_or_monster_template_id(pick(in, {1, 2, 3, 4, 5, 50001, 50006, 50012, 0}));
        // Optional fields are set after a draw of their own, so the reader also meets fighters
        // without them.
        if (in.ConsumeBool()) c->set_weapon_template_id(pick(in, {20001, 20002, 0}));
        if (in.ConsumeBool()) c->set_helmet_template_id(pick(in, {20101, 0}));
        if (in.ConsumeBool()) c->set_char_id(in.ConsumeIntegralInRange<int>(-1, 9));
    }
    // Also taken when the input is used up, since the draw is then 0: empty input gives result 0,
    // no fighters and no battle.
    if (in.ConsumeIntegralInRange<int>(0, 9) == 0) return q;  // no battle at all
    G2CQuestBattle* b = q.mutable_battle();
    b->set_quest_id(pick(in, {70324, 70330, 70359}));
    b->set_battle_id(in.ConsumeIntegralInRange<int>(-1, 4));
    b->set_result(in.ConsumeBool() ? kBattleResultWin : kBattleResultLose);
    const int turns = in.ConsumeIntegralInRange<int>(0, kMaxTurns);
    for (int t = 0; t < turns; ++t) {
        G2CBattleTurn* turn = b->add_turn();
        // Drawn without regard to `t`, so turn ids can repeat, run backwards or be negative.
        turn->set_turn_id(in.ConsumeIntegralInRange<int>(-5, 40));
        const int actions = in.ConsumeIntegralInRange<int>(0, kMaxActions);
        for (int a = 0; a < actions; ++a) {
            G2CBattleAction* action = turn->add_action();
            action->set_start_from_myself(in.ConsumeBool());
            action->set_end_to_myself(in.ConsumeBool());
            action->set_start_pos(in.ConsumeIntegralInRange<int>(-1, 6));
            action->set_skill(in.ConsumeBool());
            if (in.ConsumeBool()) action->set_skill_id(skillId(in));
            const int waves = in.ConsumeIntegralInRange<int>(0, kMaxWaves);
            for (int w = 0; w < waves; ++w) {
                G2CBattleAction_TeamAction* wave = action->add_team_action();
                const int hits = in.ConsumeIntegralInRange<int>(0, kMaxHits);
                for (int h = 0; h < hits; ++h) {
                    G2CBattleAction_CharAction* hit = wave->add_char_action();
                    hit->set_end_pos(in.ConsumeIntegralInRange<int>(-1, 6));
                    hit->set_type(in.ConsumeIntegralInRange<int>(0, 7));
                    hit->set_hp_change(hp(in));
                    if (in.ConsumeBool()) hit->set_hpmax_change(hp(in));
                }
            }
            const int drops = in.ConsumeIntegralInRange<int>(0, kMaxDrops);
            for (int d = 0; d < drops; ++d) {
                G2CBattleAction_Drop* drop = action->add_drop();
                drop->set_random_id(in.ConsumeIntegral<int32_t>());
                drop->set_type(static_cast<EDropType>(in.ConsumeIntegralInRange<int>(0, 26)));
                drop->set_count(in.ConsumeIntegral<int32_t>());
            }
        }
    }
    return q;
}

// Sums the actions over the turns; 0 for an answer without a battle.
inline int actionCount(const G2CQuest& q) {
    int n = 0;
    if (q.has_battle())
        for (const G2CBattleTurn& t : q.battle().turn()) n += t.action_size();
    return n;
}

}  // namespace fightgen
