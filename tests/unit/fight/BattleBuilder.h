#pragma once
// Quest answers for tests, the fuzz target and the benchmark: fighters, turns and actions written the
// way the server writes them.

#include <initializer_list>

#include "NP_Client.pb.h"

namespace battletest {

constexpr int kQuest = 70324;   // the first quest of the first task point
constexpr int kStrike = 40001;  // melee, flight 19504, attack effect 11001, hit effect 12001
constexpr int kShot = 40002;    // ranged, flight 19500 (PlayTime 0.4)
constexpr int kMeteor = 40004;  // falls from above (PlayTime 0.6)
constexpr int kHeal = 40008;    // Skill_Type 2
constexpr int kMonster = 50001;

inline net_protocol::G2CBattleCharData* addFighter(net_protocol::G2CQuest& q, bool myself, int pos, int hp,
                                                   int attack = kStrike, int skill = kShot) {
    net_protocol::G2CBattleCharData* c = q.add_char_();
    c->set_myself(myself);
    c->set_pos(pos);
    c->set_name(myself ? "Hero" : "Wolf");
    c->set_level(5);
    c->set_hp(hp);
    c->set_attack_id(attack);
    c->set_skill_id(skill);
    c->set_char_or_monster(myself);
    c->set_char_or_monster_template_id(myself ? 1 : kMonster);
    if (myself) c->set_char_id(pos + 1);
    return c;
}

struct Hit {
    int endPos;
    int hp;
    int type = 0;
};

// An action of `from` (side, slot) on the other side (or `toMyself`), one wave per list of hits.
inline net_protocol::G2CBattleAction* addAction(net_protocol::G2CBattleTurn& turn, bool fromMyself,
                                                int startPos, bool toMyself,
                                                std::initializer_list<std::initializer_list<Hit>> waves,
                                                int skillId = 0) {
    net_protocol::G2CBattleAction* a = turn.add_action();
    a->set_start_from_myself(fromMyself);
    a->set_end_to_myself(toMyself);
    a->set_start_pos(startPos);
    a->set_skill(false);
    if (skillId != 0) a->set_skill_id(skillId);
    for (const auto& wave : waves) {
        net_protocol::G2CBattleAction_TeamAction* t = a->add_team_action();
        for (const Hit& h : wave) {
            net_protocol::G2CBattleAction_CharAction* ca = t->add_char_action();
            ca->set_end_pos(h.endPos);
            ca->set_type(h.type);
            ca->set_hp_change(h.hp);
        }
    }
    return a;
}

inline void addDrop(net_protocol::G2CBattleAction& a, int randomId, net_protocol::EDropType type, int count) {
    net_protocol::G2CBattleAction_Drop* d = a.add_drop();
    d->set_random_id(randomId);
    d->set_type(type);
    d->set_count(count);
}

// A wave of battle `battleId`: two heroes against two wolves, a few turns, a drop of each kind.
inline net_protocol::G2CQuest sampleWave(int battleId, int nextState, int result = 0) {
    net_protocol::G2CQuest q;
    q.set_result(0);
    q.set_next_state(static_cast<net_protocol::EQuestState>(nextState));
    addFighter(q, true, 0, 500);
    addFighter(q, true, 1, 400);
    addFighter(q, false, 0, 300);
    addFighter(q, false, 1, 200);
    net_protocol::G2CQuestBattle* b = q.mutable_battle();
    b->set_quest_id(kQuest);
    b->set_battle_id(battleId);
    b->set_result(static_cast<net_protocol::EBattleResult>(result));
    net_protocol::G2CBattleTurn* t1 = b->add_turn();
    t1->set_turn_id(1);
    addDrop(*addAction(*t1, true, 0, false, {{{0, -150}}}), 101 + battleId * 10, net_protocol::kDropTypeGold,
            35);
    addAction(*t1, false, 0, true, {{{0, -40, 2}}});
    addDrop(*addAction(*t1, true, 1, false, {{{1, -90, 4}}}, kShot), 102 + battleId * 10,
            net_protocol::kDropTypeItem1, 1);
    net_protocol::G2CBattleTurn* t2 = b->add_turn();
    t2->set_turn_id(2);
    addDrop(*addAction(*t2, true, 0, false, {{{0, -150}, {1, -110}}}, kMeteor), 103 + battleId * 10,
            net_protocol::kDropTypeExp, 20);
    return q;
}

}  // namespace battletest
