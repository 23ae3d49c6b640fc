/*
 * Plays out a whole battle at once from two teams, battle items and a seed, and returns the record
 * of its turns with kills and result. Resolver places the fighters in slots, then run goes through
 * turns and slots; act attacks or supports, usePotion follows each action, and both write HP
 * changes into the current turn as they apply them. Side 0 is the player's. Rolls come from one
 * seeded generator, so adding or moving a draw shifts the ones after it.
 */
#include "Battle.h"

#include <algorithm>
#include <cmath>

#include "Rng.h"
#include "Rules.h"

namespace devserver {

namespace {

using net_protocol::G2CBattleAction;

enum class Kind { kDamage, kHeal, kGuard, kWarCry, kBlessing };

struct Unit {
    Fighter f;
    int maxHp = 1;
    int hp = 1;
    double atkMul = 1.0;
    double defMul = 1.0;
    int dodge = 0;
    int actions = 0;
    // Marks a filled slot. An empty one has the default hp of 1 and would otherwise count as
    // alive.
    bool present = false;
    bool alive() const { return present && hp > 0; }
};

struct Side {
    std::array<Unit, rules::kTeamSize> units;
    bool anyAlive() const {
        for (const Unit& u : units)
            if (u.alive()) return true;
        return false;
    }
};

// A missing skill or an unlisted type counts as damage, so a fighter can still attack.
Kind kindOf(const SkillInfo* s) {
    if (!s) return Kind::kDamage;
    switch (s->skillType) {
        case 2:
            return Kind::kHeal;
        case 3:
            return Kind::kGuard;
        case 4:
            return Kind::kWarCry;
        case 5:
            return Kind::kBlessing;
        default:
            return Kind::kDamage;
    }
}

class Resolver {
public:
    Resolver(const Tables& t, std::uint64_t seed) : m_t(t), m_rng(seed) {}

    BattleOutcome run(const std::vector<Fighter>& mine, const std::vector<Fighter>& theirs,
                      const BattleItems& items, int questId, int battleId) {
        place(m_sides[0], mine, items, true);
        place(m_sides[1], theirs, items, false);
        m_heals = items.heals;
        m_healSkill = findHealSkill();

        BattleOutcome out;
        out.battle.set_quest_id(questId);
        out.battle.set_battle_id(battleId);
        m_out = &out;

        // A side empty from the start means no turns at all; the player then wins only with a
        // living fighter.
        bool over = !m_sides[0].anyAlive() || !m_sides[1].anyAlive();
        for (int turn = 1; turn <= rules::kMaxTurns && !over; ++turn) {
            m_turn = out.battle.add_turn();
            m_turn->set_turn_id(turn);
            // An index from 0 for the kill list, while turn_id counts from 1.
            m_turnIndex = out.battle.turn_size() - 1;
            for (int pos = 0; pos < rules::kTeamSize && !over; ++pos) {
                // Own slot 0 acts first, then enemy slot 0, own slot 1 and so on. Damage applies
                // at once, so a fighter killed earlier in the turn loses its action.
                for (int s = 0; s < 2 && !over; ++s) {
                    Unit& u = m_sides[s].units[pos];
                    if (!u.alive()) continue;
                    act(s, u);
                    usePotion();
                    over = !m_sides[0].anyAlive() || !m_sides[1].anyAlive();
                }
            }
            if (m_turn->action_size() == 0) out.battle.mutable_turn()->RemoveLast();
        }
        // Reaching the turn limit with both sides alive counts as a loss.
        out.won = m_sides[0].anyAlive() && !m_sides[1].anyAlive();
        out.battle.set_result(out.won ? net_protocol::kBattleResultWin : net_protocol::kBattleResultLose);
        return out;
    }

private:
    void place(Side& side, const std::vector<Fighter>& fighters, const BattleItems& items, bool own) {
        for (const Fighter& f : fighters) {
            // Fighters outside the slots are dropped; of two with the same slot, the later one
            // replaces the earlier.
            if (f.pos < 0 || f.pos >= rules::kTeamSize) continue;
            Unit& u = side.units[f.pos];
            u.f = f;
            u.f.mySide = own;
            u.maxHp = std::max(f.hp, 1);
            u.hp = u.maxHp;
            u.dodge = f.dodge;
            u.present = true;
            if (own) {
                // Items help the player's side alone: an atkPercent of 20 gives a factor of 1.2.
                u.atkMul = 1.0 + items.atkPercent / 100.0;
                u.defMul = 1.0 + items.defPercent / 100.0;
                u.dodge += items.dodgeBonus;
            }
        }
    }

    // The skill a battle item's heal is shown with: the first healing skill of the table.
    int findHealSkill() const {
        for (const auto& [id, s] : m_t.skills())
            if (s.skillType == 2) return id;
        return 0;
    }

    // toOwnSide is seen from the player, not from the actor: an enemy attack passes true and an
    // enemy heal false.
    G2CBattleAction* begin(const Unit& actor, bool toOwnSide, int skillId, bool isSkill) {
        G2CBattleAction* a = m_turn->add_action();
        a->set_start_from_myself(actor.f.mySide);
        a->set_end_to_myself(toOwnSide);
        a->set_start_pos(actor.f.pos);
        a->set_skill_id(skillId);
        a->set_skill(isSkill);
        return a;
    }

    // Targets of one wave, in slot order.
    std::vector<Unit*> targets(Side& side, bool all, bool weakest) {
        std::vector<Unit*> out;
        for (Unit& u : side.units)
            if (u.alive()) out.push_back(&u);
        if (out.empty() || all) return out;
        // Compares the share of HP left, not the amount: 30 of 100 goes before 20 of 40. On a tie
        // the lower slot stays.
        if (weakest) {
            Unit* best = out.front();
            for (Unit* u : out)
                if (static_cast<double>(u->hp) / u->maxHp < static_cast<double>(best->hp) / best->maxHp)
                    best = u;
            return {best};
        }
        return {out.front()};
    }

    void act(int sideIndex, Unit& actor) {
        Side& own = m_sides[sideIndex];
        Side& foe = m_sides[1 - sideIndex];
        const int n = actor.actions++;
        int skillId = actor.f.attackId;
        bool isSkill = false;
        // Each third action is a skill, alternating between the two: n = 2 takes skill 0, n = 5
        // skill 1, n = 8 skill 0 again. An empty second slot falls back to the first, and with
        // both empty the normal attack remains.
        if (n % 3 == 2) {
            const int pick =
                actor.f.skillIds[(n / 3) % 2] ? actor.f.skillIds[(n / 3) % 2] : actor.f.skillIds[0];
            if (pick) {
                skillId = pick;
                isSkill = true;
            }
        }
        const SkillInfo* skill = m_t.skill(skillId);
        const Kind kind = kindOf(skill);
        const bool area = skill && skill->atkType == 2;
        const int waves = skill ? skill->atkTimes : 1;
        const double atk = actor.f.atk * actor.atkMul;

        if (kind == Kind::kDamage) {
            G2CBattleAction* a = begin(actor, !actor.f.mySide, skillId, isSkill);
            const int actionIndex = m_turn->action_size() - 1;
            const double power = isSkill ? (area ? 0.9 : 1.5) : 1.0;
            for (int w = 0; w < waves; ++w) {
                // Targets are chosen anew for each wave, so after a kill a single-target attack
                // moves on to the next living slot.
                const std::vector<Unit*> hit = targets(foe, area, false);
                if (hit.empty()) break;
                auto* wave = a->add_team_action();
                for (Unit* t : hit) {
                    auto* c = wave->add_char_action();
                    c->set_end_pos(t->f.pos);
                    // Dodge is in ten-thousandths: 2500 means 25 %, and anything above 5000 is
                    // held at 50 %.
                    if (m_rng.chance(std::min(0.5, t->dodge / 10000.0))) {
                        c->set_type(rules::kHitDodge);
                        c->set_hp_change(0);
                        continue;
                    }
                    // Defence of 100 halves the damage: atk 200 at power 1.0 gives 100. A unit()
                    // of 0.5 leaves that unchanged, and a critical hit makes it 150.
                    double dmg = atk * power * 100.0 / (100.0 + std::max(0.0, t->f.def * t->defMul));
                    dmg *= 0.9 + 0.2 * m_rng.unit();
                    int type = rules::kHitNormal;
                    if (m_rng.chance(std::min(0.5, actor.f.crit / 10000.0))) {
                        dmg *= 1.5;
                        type = rules::kHitCritical;
                    }
                    const int amount = std::max(1, static_cast<int>(std::lround(dmg)));
                    c->set_type(type);
                    // The full hit is recorded even if it exceeds the HP left; only the unit's own
                    // hp is held at 0.
                    c->set_hp_change(-amount);
                    t->hp -= amount;
                    if (t->hp <= 0) {
                        t->hp = 0;
                        m_out->kills.push_back({m_turnIndex, actionIndex, t->f.mySide, t->f.pos});
                    }
                }
            }
            return;
        }

        G2CBattleAction* a = begin(actor, actor.f.mySide, skillId, isSkill);
        for (int w = 0; w < waves; ++w) {
            // War cry and blessing reach the whole team; heal and guard go to the weakest fighter
            // unless the skill is an area one.
            const bool all = area || kind == Kind::kWarCry || kind == Kind::kBlessing;
            const std::vector<Unit*> hit = targets(own, all, true);
            if (hit.empty()) break;
            auto* wave = a->add_team_action();
            for (Unit* t : hit) {
                auto* c = wave->add_char_action();
                c->set_end_pos(t->f.pos);
                c->set_type(rules::kHitNormal);
                int heal = 0;
                if (kind == Kind::kHeal) heal = static_cast<int>(std::lround(atk * 0.8));
                if (kind == Kind::kBlessing) heal = static_cast<int>(std::lround(atk * 0.4));
                // Lasts for the rest of the battle. From 1.0, repeated guards give 1.3, 1.69 and
                // then the cap of 2.0.
                if (kind == Kind::kGuard) t->defMul = std::min(2.0, t->defMul * 1.3);
                if (kind == Kind::kWarCry) t->atkMul = std::min(1.5, t->atkMul * 1.1);
                // Limits healing to the HP missing; guard and war cry record a change of 0.
                heal = std::min(heal, t->maxHp - t->hp);
                t->hp += heal;
                c->set_hp_change(heal);
            }
        }
    }

    // A battle potion is drunk by the first living own fighter as soon as one of the team is low.
    void usePotion() {
        if (m_heals.empty()) return;
        Side& own = m_sides[0];
        Unit* low = nullptr;
        // Low means under 40 %: 39 of 100 gives 390 < 400, while 40 doesn't qualify.
        // Cross-multiplying picks the smallest share without rounding.
        for (Unit& u : own.units)
            if (u.alive() && u.hp * 10 < u.maxHp * 4 && (!low || u.hp * low->maxHp < low->hp * u.maxHp))
                low = &u;
        if (!low) return;
        Unit* user = nullptr;
        for (Unit& u : own.units)
            if (u.alive()) {
                user = &u;
                break;
            }
        // Each heal is used once, in list order, and at most one per action.
        const BattleItems::Heal heal = m_heals.front();
        m_heals.erase(m_heals.begin());
        const int skillId = m_healSkill ? m_healSkill : user->f.attackId;
        G2CBattleAction* a = begin(*user, true, skillId, true);
        auto* wave = a->add_team_action();
        std::vector<Unit*> hit;
        if (heal.wholeTeam) {
            for (Unit& u : own.units)
                if (u.alive()) hit.push_back(&u);
        } else {
            hit.push_back(low);
        }
        for (Unit* t : hit) {
            const int amount = std::min(heal.amount, t->maxHp - t->hp);
            t->hp += amount;
            auto* c = wave->add_char_action();
            c->set_end_pos(t->f.pos);
            c->set_type(rules::kHitNormal);
            c->set_hp_change(amount);
        }
    }

    const Tables& m_t;
    Rng m_rng;
    Side m_sides[2];
    std::vector<BattleItems::Heal> m_heals;
    int m_healSkill = 0;
    BattleOutcome* m_out = nullptr;
    net_protocol::G2CBattleTurn* m_turn = nullptr;
    int m_turnIndex = 0;
};

}  // namespace

BattleOutcome resolveBattle(const Tables& tables, const std::vector<Fighter>& mine,
                            const std::vector<Fighter>& theirs, const BattleItems& items, std::uint64_t seed,
                            int questId, int battleId) {
    // A fresh Resolver per battle is needed, because run doesn't clear the units of an earlier
    // one.
    Resolver r(tables, seed);
    return r.run(mine, theirs, items, questId, battleId);
}

void fillCharData(const Fighter& f, net_protocol::G2CBattleCharData* out) {
    out->set_myself(f.mySide);
    out->set_pos(f.pos);
    out->set_name(f.name);
    out->set_level(f.level);
    out->set_hp(f.hp);
    out->set_attack_id(f.attackId);
    // Just one skill is passed on; a fighter without one shows its normal attack.
    out->set_skill_id(f.skillIds[0] ? f.skillIds[0] : f.attackId);
    out->set_char_or_monster(f.isCharacter);
    out->set_char_or_monster_template_id(f.templateId);
    if (f.isCharacter) {
        out->set_helmet_template_id(f.helmet);
        out->set_chest_template_id(f.chest);
        out->set_pants_template_id(f.pants);
        out->set_weapon_template_id(f.weapon);
        if (f.mySide) out->set_char_id(f.characterId);
    }
}

}  // namespace devserver
