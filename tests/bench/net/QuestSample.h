/*
 * Builds one quest answer by hand for the frame benchmarks: fighters first, then the battle with
 * its turns, then the picked drops. Every value comes from the loop counters, with no randomness,
 * so each call gives the same message and sizes and times can be compared between runs.
 */
#pragma once
// A quest answer the size the game sees: ten fighters, three turns of ten actions, drops.

#include "NP_Client.pb.h"

namespace netbench {

inline net_protocol::G2CQuest makeQuest() {
    net_protocol::G2CQuest q;
    q.set_result(0);
    q.set_next_state(net_protocol::kQuestStateBattle1End);
    for (int i = 0; i < 10; ++i) {
        auto* c = q.add_char_();
        c->set_myself(i < 5);
        c->set_pos(i % 5);
        c->set_name(i < 5 ? "Fighter of the player" : "Monster");
        c->set_level(10 + i);
        c->set_hp(1200 + 37 * i);
        c->set_attack_id(1001 + i);
        c->set_skill_id(2001 + i);
        c->set_char_or_monster(i < 5);
        c->set_char_or_monster_template_id(30000 + i);
        // Only the player's five get gear and a character id; for monsters these fields stay unset
        // and take no room in the message.
        if (i < 5) {
            c->set_helmet_template_id(401 + i);
            c->set_chest_template_id(501 + i);
            c->set_weapon_template_id(601 + i);
            c->set_char_id(77 + i);
        }
    }
    auto* b = q.mutable_battle();
    b->set_quest_id(1203);
    b->set_battle_id(2);
    b->set_result(net_protocol::kBattleResultWin);
    int randomId = 9000;
    for (int t = 0; t < 3; ++t) {
        auto* turn = b->add_turn();
        turn->set_turn_id(t + 1);
        for (int a = 0; a < 10; ++a) {
            auto* act = turn->add_action();
            act->set_start_from_myself(a % 2 == 0);
            act->set_end_to_myself(a % 2 != 0);
            act->set_start_pos(a % 5);
            act->set_skill(a % 4 == 0);
            if (a % 4 == 0) act->set_skill_id(2001 + a % 5);
            auto* team = act->add_team_action();
            // Actions 0, 4 and 8 are skills with three hits, the others have one: 16 hits a turn.
            // Action 4 hits positions 4, 0 and 1 for -172, -173 and -174.
            for (int k = 0; k < (a % 4 == 0 ? 3 : 1); ++k) {
                auto* ca = team->add_char_action();
                ca->set_end_pos((a + k) % 5);
                ca->set_type(k == 0 && a % 7 == 0 ? 2 : 0);
                ca->set_hp_change(-120 - 13 * a - k);
                if (a == 9) ca->set_hpmax_change(-5);
            }
            // Actions 2, 5 and 8 drop something, so three turns use the ids 9000 to 9008; of these
            // actions only 5 drops gold.
            if (a % 3 == 2) {
                auto* d = act->add_drop();
                d->set_random_id(randomId++);
                d->set_type(a % 2 ? net_protocol::kDropTypeGold : net_protocol::kDropTypeItem3);
                d->set_count(1 + a);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto* p = q.add_picked();
        p->set_type(net_protocol::kDropTypeGold);
        p->set_count(50 * (i + 1));
    }
    return q;
}

}  // namespace netbench
