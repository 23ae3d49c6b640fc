// Quests (up to three battles, then the two-stage summary) and challenges against other players.
//
// A role's quest progress: the quest reached and how often it was won (`quest_count`, out of the task's
// `turn`), and the run under way: its quest, the state last entered and the state the client is to ask
// for next. The answer to a battle state and the summary answer are kept, so a client that resumes a
// run after a restart is sent the same battle again instead of a new one.

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "Game.h"
#include "GameInternal.h"
#include "protocol/MsgCodes.h"
#include "Rng.h"

namespace devserver {

using namespace net_protocol;

namespace {

// One reward of a run. The id is what the client names when it reports or chooses a drop. The type
// stays abstract until rules::dropItem turns an item type into a real item at the moment it is
// given.
struct Drop {
    int id = 0;
    int type = 0;
    int count = 0;
};

// The part of a run that is kept as JSON in role.runState. Handlers work on a copy from loadRun,
// so a change is lost unless saveRun writes it back.
struct RunState {
    // Counts on through all battles of a run, so a drop of the second battle cannot share an id
    // with one of the first.
    int nextDropId = 1;
    std::vector<Drop> released;  // dropped in the last battle, not reported yet
    std::vector<Drop> picked;    // reported as picked, over the whole run
    std::vector<Drop> extra;     // box rewards offered by the summary (id = index)
};

// Each drop becomes a bare array in the order id, type, count, for example [3,1,50]. dropsFrom
// reads by position, so the two must change together.
nlohmann::json dropsJson(const std::vector<Drop>& drops) {
    nlohmann::json a = nlohmann::json::array();
    for (const Drop& d : drops) a.push_back({d.id, d.type, d.count});
    return a;
}

// A value that is not an array gives an empty list, and an entry without exactly three elements is
// skipped. An element that is not a number makes get throw.
std::vector<Drop> dropsFrom(const nlohmann::json& a) {
    std::vector<Drop> out;
    if (!a.is_array()) return out;
    for (const auto& d : a)
        if (d.is_array() && d.size() == 3) out.push_back({d[0].get<int>(), d[1].get<int>(), d[2].get<int>()});
    return out;
}

RunState loadRun(const RoleRow& role) {
    RunState r;
    if (role.runState.empty()) return r;
    // With exceptions switched off, text that does not parse gives a discarded value. That is not
    // an object, so the next check turns it into a fresh state.
    const nlohmann::json j = nlohmann::json::parse(role.runState, nullptr, false);
    if (!j.is_object()) return r;
    r.nextDropId = j.value("next", 1);
    if (j.contains("released")) r.released = dropsFrom(j["released"]);
    if (j.contains("picked")) r.picked = dropsFrom(j["picked"]);
    if (j.contains("extra")) r.extra = dropsFrom(j["extra"]);
    return r;
}

// Changes only the row in memory; the caller has to set c.roleDirty as well.
void saveRun(RoleRow& role, const RunState& r) {
    nlohmann::json j;
    j["next"] = r.nextDropId;
    j["released"] = dropsJson(r.released);
    j["picked"] = dropsJson(r.picked);
    j["extra"] = dropsJson(r.extra);
    role.runState = j.dump();
}

// Returns the role to the state in which battle 1 may start: onQuest takes curQuest 0 as no run
// under way. Quest progress, runSeq and battleLose stay; battleLose is reset when the next run
// starts.
void endRun(RoleRow& role) {
    role.curQuest = 0;
    role.curState = kQuestStateInvalid;
    role.nextState = kQuestStateBattle1Start;
    role.runState.clear();
    role.runBattle.clear();
    role.runSummary.clear();
}

// Moves the reported drops that the last battle released into the picked list; anything else is ignored.
template <class Picks>
void recordPicks(RunState& run, const Picks& picks) {
    for (const auto& p : picks) {
        // Id and type must both match. The count is never read from the report: the stored drop is
        // what gets copied to the picked list.
        const auto it = std::find_if(run.released.begin(), run.released.end(), [&](const Drop& d) {
            return d.id == p.random_id() && d.type == p.type();
        });
        if (it == run.released.end()) continue;
        run.picked.push_back(*it);
        // Erasing the match means that an id reported twice in one message counts once.
        run.released.erase(it);
    }
    // Drops that were not reported are lost here, so a later report cannot claim them.
    run.released.clear();
}

// Fallback for fighters whose own attack skill is unknown: the first skill of type 1 in table
// order, else the first skill there is, else 0 for an empty table.
int firstDamageSkill(const Tables& t) {
    for (const auto& [id, s] : t.skills())
        if (s.skillType == 1) return id;
    return t.skills().empty() ? 0 : t.skills().begin()->first;
}

}  // namespace

// ---- fighters ----

void Game::grantExp(Ctx& c, CharRow& ch, std::int64_t exp, G2CQuestSummaryStart::CharSummary* s) {
    // The stats are computed on both sides of addExp, which changes level and exp in place, so the
    // summary can show the old and the new values of the same character.
    const rules::Stats before = rules::baseStats(m_tables, ch.templateId, ch.level, ch.star);
    s->set_char_id(ch.id);
    s->set_level(ch.level);
    s->set_exp(clampI32(ch.exp));
    s->set_hp(before.hp);
    s->set_atk(before.atk);
    s->set_def(before.def);
    rules::addExp(m_tables, &ch.level, &ch.exp, exp);
    const rules::Stats after = rules::baseStats(m_tables, ch.templateId, ch.level, ch.star);
    s->set_level_end(ch.level);
    s->set_exp_end(clampI32(ch.exp));
    s->set_hp_end(after.hp);
    s->set_atk_end(after.atk);
    s->set_def_end(after.def);
    // Until this call the new level and experience exist only in the caller's copy of the row.
    m_store.saveCharacter(ch);
    syncHero(c, ch);
    sendCharacterUpdate(c.session.id, ch);
}

// Builds the battle form of a character: base stats from template, level and star, plus the bonus
// of what it wears. The ids of worn gear go along by slot. A template missing from the table gives
// an empty name, unless it is the hero, who carries the player's name.
Fighter Game::characterFighter(const CharRow& ch, const std::string& heroName, int pos, bool mySide) {
    Fighter f;
    f.mySide = mySide;
    f.pos = pos;
    f.level = ch.level;
    f.isCharacter = true;
    f.templateId = ch.templateId;
    f.characterId = ch.id;
    const RoleInfo* info = m_tables.role(ch.templateId);
    f.name = isHero(ch) ? heroName : (info ? info->name : std::string());
    std::vector<int> worn;
    for (const EquipRow& e : m_store.equipsWornBy(ch.roleId, ch.id)) {
        const EquipInfo* q = m_tables.equip(e.templateId);
        if (!q) continue;
        // Every piece the table knows counts towards the bonus, even one whose slot is none of the
        // four below.
        worn.push_back(e.templateId);
        switch (q->slot) {
            case kEquipTypeHelmet:
                f.helmet = e.templateId;
                break;
            case kEquipTypeChest:
                f.chest = e.templateId;
                break;
            case kEquipTypePants:
                f.pants = e.templateId;
                break;
            case kEquipTypeWeapon:
                f.weapon = e.templateId;
                break;
            default:
                break;
        }
    }
    const rules::Stats base = rules::baseStats(m_tables, ch.templateId, ch.level, ch.star);
    const rules::Stats bonus = rules::equipBonus(m_tables, worn);
    f.hp = base.hp + bonus.hp;
    f.atk = base.atk + bonus.atk;
    f.def = base.def + bonus.def;
    f.dodge = base.dodge + bonus.dodge;
    f.crit = base.crit + bonus.crit;
    // Only skills the table knows: the client skips an action whose skill it cannot find.
    auto known = [&](int id) { return m_tables.skill(id) ? id : 0; };
    // The first skill of the template is the plain attack and must not end up as 0 while the skill
    // table has entries, hence the fallback. The other two are optional and may stay 0.
    f.attackId = info ? known(info->skills[0]) : 0;
    if (!f.attackId) f.attackId = firstDamageSkill(m_tables);
    if (info) f.skillIds = {known(info->skills[1]), known(info->skills[2])};
    // Moves a lone second skill to the front: {0, 7} becomes {7, 0}, while {0, 0} stays as it is.
    if (!f.skillIds[0]) f.skillIds = {f.skillIds[1], 0};
    return f;
}

// Builds the fighters from the stored characters in slot order. The slot is also the position, so
// an empty slot leaves a gap instead of moving the others up. The result may be empty, which onPvp
// checks for the opponent.
std::vector<Fighter> Game::teamFighters(const RoleRow& role, bool mySide) {
    std::vector<Fighter> out;
    for (int slot = 0; slot < rules::kTeamSize; ++slot) {
        const int id = role.team[slot];
        if (id <= 0) continue;
        std::optional<CharRow> ch = m_store.character(role.roleId, id);
        // A slot whose character is missing or belongs to another role is left out instead of
        // failing the battle.
        if (!ch || ch->roleId != role.roleId) continue;
        out.push_back(characterFighter(*ch, role.name, slot, mySide));
    }
    return out;
}

std::vector<Fighter> Game::monsterWave(const TaskInfo& task, int wave) {
    std::vector<int> ids;
    for (const auto& [id, m] : m_tables.monsters()) ids.push_back(id);
    // Keeps the list from being empty, since its size is the divisor below.
    if (ids.empty()) ids.push_back(task.monster);
    // Starting point if the task's monster is not in the table: level 7 with 5 monsters starts at
    // index 2. The loop below overrides it when the monster is found.
    std::size_t first = static_cast<std::size_t>(task.level) % ids.size();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == task.monster) first = i;
    // Waves 0, 1 and 2 ask for 3, 4 and 5 monsters, limited to the team size.
    const int count = std::min(rules::kTeamSize, 3 + wave);
    const int level = task.level + wave;
    auto known = [&](int id) { return m_tables.skill(id) ? id : firstDamageSkill(m_tables); };

    std::vector<Fighter> out;
    for (int pos = 0; pos < count; ++pos) {
        Fighter f;
        f.mySide = false;
        f.pos = pos;
        // The wave takes consecutive monsters from the table, starting with the task's own, and
        // wraps at the end, so a short table repeats monsters.
        f.templateId = ids[(first + static_cast<std::size_t>(pos)) % ids.size()];
        if (const MonsterInfo* m = m_tables.monster(f.templateId)) f.name = m->name;
        f.level = level;
        // Stats grow linearly with the level: level 10 gives 780 hp, 125 attack and 50 defence.
        // Dodge grows too, but stops at 2000, which level 170 reaches.
        f.hp = 180 + 60 * level;
        f.atk = 35 + 9 * level;
        f.def = 10 + 4 * level;
        f.dodge = std::min(2000, 300 + 10 * level);
        f.crit = 300;
        f.attackId = known(f.templateId % 2 ? rules::kMonsterAttackB : rules::kMonsterAttackA);
        f.skillIds = {known(rules::kMonsterSkill), 0};
        // Only the first monster of the last wave is the boss. It has triple hp and half as much
        // attack again, rounded down: 125 becomes 187.
        if (task.boss && wave == rules::kQuestWaves - 1 && pos == 0) {
            f.hp *= 3;
            f.atk = f.atk * 3 / 2;
        }
        out.push_back(f);
    }
    return out;
}

bool Game::battleItems(Ctx& c, const google::protobuf::RepeatedField<std::int32_t>& ids, BattleItems* out,
                       int* result) {
    // Function numbers already used. Two different items with the same function are refused, just
    // like the same item listed twice.
    std::set<int> functions;
    std::set<int> seen;
    if (ids.size() > rules::kMaxBattleItems) {
        *result = kNotNow;
        return false;
    }
    for (int id : ids) {
        const ItemInfo* info = m_tables.item(id);
        if (!info || (info->type != 0 && info->type != 2) || itemCount(c.role, id) < 1 ||
            !seen.insert(id).second || !functions.insert(info->function).second) {
            *result = kNotNow;
            return false;
        }
        if (info->levelLimit > c.role.level) {
            *result = kItemLevelTooLow;
            return false;
        }
    }
    // The effects are collected in a second pass, so a refused list leaves *out untouched. The
    // first pass has proved that each id is in the table. Nothing is taken from the bag here; the
    // caller does that once its other checks have passed.
    for (int id : ids) {
        const ItemInfo* info = m_tables.item(id);
        if (info->type == 0) {
            BattleItems::Heal h;
            h.amount = info->effect;
            h.wholeTeam = info->function == 2;
            out->heals.push_back(h);
        } else if (info->function == 3) {
            out->atkPercent += info->effect;
        } else if (info->function == 4) {
            out->defPercent += info->effect;
        } else if (info->function == 5) {
            // The effect is scaled by 100 to fit the dodge values of fighters: an effect of 5 adds
            // 500.
            out->dodgeBonus += info->effect * 100;
        }
    }
    return true;
}

bool Game::reorderTeam(Ctx& c, const google::protobuf::RepeatedField<std::int32_t>& ids) {
    // An empty list means the client keeps the present order. Any other list must name every slot,
    // the empty ones included.
    if (ids.empty()) return true;
    if (ids.size() != rules::kTeamSize) return false;
    std::array<int, rules::kTeamSize> team{};
    // Multisets, because empty slots repeat. All ids of 0 or less become -1 on both sides, so the
    // two ways to write an empty slot compare as equal.
    std::multiset<int> now, asked;
    for (int slot = 0; slot < rules::kTeamSize; ++slot) {
        team[slot] = ids[slot] > 0 ? ids[slot] : -1;
        now.insert(c.role.team[slot] > 0 ? c.role.team[slot] : -1);
        asked.insert(team[slot]);
    }
    // The same members in another order, the hero still leading.
    if (now != asked || team[0] != c.role.team[0]) return false;
    if (team != c.role.team) {
        c.role.team = team;
        c.roleDirty = true;
        G2CUpdateTeam up;
        up.set_result(kOk);
        for (int id : team) up.mutable_team()->add_character_id(id);
        send(c.session.id, kMsgG2CUpdateTeam, up);
    }
    return true;
}

// ---- quests ----

void Game::sendQuestState(Ctx& c) {
    G2CGetQuest q;
    q.set_quest_id(c.role.questReached);
    q.set_quest_count(c.role.questCount);
    // A quest id of 0 means that no run is under way. Otherwise the current and next states tell
    // the client where to resume.
    q.set_current_quest_id(c.role.curQuest);
    q.set_current_quest_state(static_cast<EQuestState>(c.role.curState));
    q.set_next_quest_state(static_cast<EQuestState>(c.role.nextState));
    q.set_battle_lose(c.role.battleLose);
    send(c.session.id, kMsgG2CGetQuest, q);
}

void Game::onGetQuest(Ctx& c, const std::string&) { sendQuestState(c); }

// Serves two kinds of request: a start state fights a battle, an end state reports the drops
// picked up in battle 1 or 2. Battle 3 has no end report here; its picks arrive with
// onQuestSummaryStart.
void Game::onQuest(Ctx& c, const std::string& body) {
    C2GQuest msg;
    if (!parse(body, &msg)) throw BadRequest("quest body does not parse");
    G2CQuest reply;
    auto refuse = [&](int result) {
        reply.set_result(result);
        send(c.session.id, kMsgG2CQuest, reply);
    };
    const TaskInfo* task = m_tables.task(msg.quest_id());
    if (!task) return refuse(kQuestNotOpen);
    const int state = msg.state();
    RoleRow& role = c.role;
    const bool sameRun = role.curQuest == task->id;

    const bool battleState = state == kQuestStateBattle1Start || state == kQuestStateBattle2Start ||
                             state == kQuestStateBattle3Start;
    // This must come before the state checks, which would refuse the repeat because nextState has
    // already moved on. Nothing is charged, taken or rolled again.
    if (battleState && sameRun && role.curState == state && !role.runBattle.empty()) {
        // The client resumes a battle it has not finished showing: the same battle again.
        G2CQuest again;
        if (!again.ParseFromString(role.runBattle)) throw DbError("stored battle does not parse");
        send(c.session.id, kMsgG2CQuest, again);
        return;
    }

    RunState run = loadRun(role);
    if (state == kQuestStateBattle1End || state == kQuestStateBattle2End) {
        // After an accepted report curState is this end state and nextState the one after it; that
        // pair marks a repeat.
        if (sameRun && role.curState == state && role.nextState == state + 1) {
            // A repeated report: answer it again, count nothing twice.
        } else if (!sameRun || role.nextState != state) {
            return refuse(kQuestOutOfDate);
        } else {
            recordPicks(run, msg.drop());
            // Leaving the start state also ends the replay of that battle: asking for it again no
            // longer matches curState.
            role.curState = state;
            role.nextState = state + 1;
            saveRun(role, run);
            c.roleDirty = true;
        }
        reply.set_result(kOk);
        reply.set_next_state(static_cast<EQuestState>(role.nextState));
        // The answer lists the picks of the whole run, not just those of the battle that ended.
        for (const Drop& d : run.picked) {
            G2CQuest::PickedDrop* p = reply.add_picked();
            p->set_type(static_cast<EDropType>(d.type));
            p->set_count(d.count);
        }
        send(c.session.id, kMsgG2CQuest, reply);
        return;
    }
    if (!battleState) return refuse(kQuestOutOfDate);

    if (state == kQuestStateBattle1Start) {
        // A new run cannot replace an open one; onQuestSummaryEnd has to close it first. Earlier
        // quests may be played again, those beyond questReached may not.
        if (role.curQuest != 0) return refuse(kQuestOutOfDate);
        if (task->id > role.questReached) return refuse(kQuestNotOpen);
    } else if (!sameRun || role.nextState != state) {
        return refuse(kQuestOutOfDate);
    }

    // Brings the points up to date before they are compared with the cost. The role is marked
    // dirty at once, because a refusal further down does not undo this.
    refreshAp(role);
    c.roleDirty = true;
    if (state == kQuestStateBattle1Start && role.ap + role.apBuff < task->needAction)
        return refuse(kQuestNoAp);
    std::optional<CharRow> hero =
        role.team[0] > 0 ? m_store.character(role.roleId, role.team[0]) : std::nullopt;
    if (!hero || hero->roleId != role.roleId || !isHero(*hero)) return refuse(kQuestTeam);
    BattleItems items;
    int itemResult = kOk;
    if (!battleItems(c, msg.item_template_id(), &items, &itemResult)) return refuse(itemResult);
    // Last of the checks because it changes the team and informs the client; no refusal may follow
    // it. Items and action points are still untouched at this point.
    if (!reorderTeam(c, msg.char_id())) return refuse(kQuestTeam);

    if (state == kQuestStateBattle1Start) {
        // Action points: the regenerating ones first, then the bonus beside them.
        int cost = std::max(task->needAction, 0);
        // The regeneration time restarts only when the points fall from full to below full. If
        // they were already below, the running interval keeps its start.
        const bool wasFull = role.ap >= rules::kApMax;
        // With a cost of 6, 4 points and a bonus of 5, this takes 4 here and 2 from the bonus,
        // leaving 0 and 3.
        const int fromAp = std::min(cost, role.ap);
        role.ap -= fromAp;
        cost -= fromAp;
        role.apBuff -= std::min(cost, role.apBuff);
        if (wasFull && role.ap < rules::kApMax) role.apTime = m_clock.now();
        refreshAp(role);
        // A new run drops all picks and restarts the drop ids. Battles 2 and 3 skip this block, so
        // they cost no action points and keep what was picked.
        run = RunState();
        role.curQuest = task->id;
        role.battleLose = false;
        sendAp(c);
    }
    // Items are used up per battle, in all three of them. A resumed battle returns earlier and
    // takes none.
    for (int id : msg.item_template_id()) takeItem(c, id, 1);

    // Start and end states alternate, so start state 3 gives (3 - 1) / 2 = wave 1.
    const int wave = (state - 1) / 2;
    // Must follow reorderTeam, since the positions come from the order of role.team.
    const std::vector<Fighter> mine = teamFighters(role, true);
    const std::vector<Fighter> theirs = monsterWave(*task, wave);
    // runSeq goes up with each battle, so the same quest and wave played again gets another seed.
    const std::uint64_t seed =
        mixSeed({m_options.seed, role.roleId, static_cast<std::uint64_t>(role.runSeq++),
                 static_cast<std::uint64_t>(task->id), static_cast<std::uint64_t>(wave)});
    BattleOutcome outcome = resolveBattle(m_tables, mine, theirs, items, seed, task->id, wave);

    // Every fallen monster may leave a drop: gold, experience or one of the task's 24 item kinds.
    Rng dropRng(mixSeed({seed, 0x44524F50ull}));
    run.released.clear();
    for (const KillRecord& k : outcome.kills) {
        // Fallen team members are skipped before the chance is rolled, so they use up no random
        // number.
        if (k.victimMySide || !dropRng.chance(0.7)) continue;
        Drop d;
        d.id = run.nextDropId++;
        // Of 100 values, 35 give gold, 25 experience and 40 an item. At task level 10 gold starts
        // from 50 and experience from 30, each with a small random addition.
        const std::uint32_t roll = dropRng.below(100);
        if (roll < 35) {
            d.type = kDropTypeGold;
            d.count = 5 * task->level + dropRng.range(0, 10);
        } else if (roll < 60) {
            d.type = kDropTypeExp;
            d.count = 3 * task->level + dropRng.range(0, 5);
        } else {
            d.type = kDropTypeItem1 + static_cast<int>(dropRng.below(24));
            d.count = 1;
        }
        // The drop is attached to the very action that felled the monster; turn and action are
        // indexes into the battle that resolveBattle returned.
        G2CBattleAction_Drop* out = outcome.battle.mutable_turn(k.turn)->mutable_action(k.action)->add_drop();
        out->set_random_id(d.id);
        out->set_type(static_cast<EDropType>(d.type));
        out->set_count(d.count);
        run.released.push_back(d);
    }

    const bool last = state == kQuestStateBattle3Start;
    role.curState = state;
    // A defeat skips the remaining battles and goes straight to the summary, as does the last
    // battle whatever its result.
    role.nextState = (!outcome.won || last) ? kQuestStateSummaryStart : state + 1;
    if (!outcome.won) role.battleLose = true;
    if (outcome.won) reach(c, 1);

    reply.set_result(kOk);
    reply.set_next_state(static_cast<EQuestState>(role.nextState));
    for (const Fighter& f : mine) fillCharData(f, reply.add_char_());
    for (const Fighter& f : theirs) fillCharData(f, reply.add_char_());
    *reply.mutable_battle() = outcome.battle;
    for (const Drop& d : run.picked) {
        G2CQuest::PickedDrop* p = reply.add_picked();
        p->set_type(static_cast<EDropType>(d.type));
        p->set_count(d.count);
    }
    // This is the copy that the resume branch sends, so it has to be stored after the reply is
    // complete.
    role.runBattle = reply.SerializeAsString();
    saveRun(role, run);
    send(c.session.id, kMsgG2CQuest, reply);
}

void Game::onQuestSummaryStart(Ctx& c, const std::string& body) {
    C2GQuestSummaryStart msg;
    if (!parse(body, &msg)) throw BadRequest("summary body does not parse");
    RoleRow& role = c.role;
    G2CQuestSummaryStart reply;
    const TaskInfo* task = m_tables.task(msg.quest_id());
    // A repeated request gets the stored answer. Going on would give out the rewards a second
    // time.
    if (task && role.curQuest == task->id && role.curState == kQuestStateSummaryStart &&
        !role.runSummary.empty()) {
        G2CQuestSummaryStart again;
        if (!again.ParseFromString(role.runSummary)) throw DbError("stored summary does not parse");
        send(c.session.id, kMsgG2CQuestSummaryStart, again);
        return;
    }
    if (!task || role.curQuest != task->id || role.nextState != kQuestStateSummaryStart) {
        reply.set_result(kQuestOutOfDate);
        send(c.session.id, kMsgG2CQuestSummaryStart, reply);
        return;
    }
    RunState run = loadRun(role);
    // Takes the picks of the battle just fought, won or lost. Those of earlier battles are already
    // in the list.
    recordPicks(run, msg.drop());
    // Without a defeat, the summary can only follow battle 3; both conditions are checked here.
    const bool won = !role.battleLose && role.curState == kQuestStateBattle3Start;

    std::int64_t gold = 0, exp = 0;
    int index = 0;
    for (const Drop& d : run.picked) {
        if (d.type == kDropTypeGold) {
            gold += d.count;
        } else if (d.type == kDropTypeExp) {
            exp += d.count;
        } else {
            G2CQuestSummaryStart::ItemSummary* item = reply.add_item();
            item->set_index(index++);
            item->set_type(static_cast<EDropType>(d.type));
            item->set_count(d.count);
            giveItem(c, rules::dropItem(m_tables, *task, d.type), d.count, kMailTypeQuest);
        }
    }
    // The win bonus is added before the tenth is taken, so it raises the extra too. At level 10,
    // picked experience of 80 becomes 200 and the extra is 20.
    if (won) exp += 10 * task->level + 20;
    const std::int64_t goldExtra = won ? gold / 10 : 0;
    const std::int64_t expExtra = won ? exp / 10 : 0;

    // runSeq is read without raising it. It has already moved on with the battles of this run, so
    // the box rewards differ from run to run.
    Rng rng(mixSeed({m_options.seed, role.roleId, static_cast<std::uint64_t>(role.runSeq), 0x53554D4Dull}));
    run.extra.clear();
    if (won) {
        // One or two boxes, or three or four for a boss task. A lost run offers none.
        const int extras = 1 + (task->boss ? 2 : 0) + static_cast<int>(rng.below(2));
        for (int k = 0; k < extras; ++k) {
            // Ids start at 1 and are sent as the index; onQuestSummaryEnd accepts just these
            // values.
            Drop d{k + 1, kDropTypeItem1 + static_cast<int>(rng.below(24)), 1};
            run.extra.push_back(d);
            G2CQuestSummaryStart::ItemSummary* item = reply.add_item_extra();
            item->set_index(d.id);
            item->set_type(static_cast<EDropType>(d.type));
            item->set_count(d.count);
        }
    }

    // Gold and experience that were picked up are kept after a defeat; only the bonuses depend on
    // winning.
    role.gold += gold + goldExtra;
    for (int slot = 0; slot < rules::kTeamSize; ++slot) {
        if (role.team[slot] <= 0) continue;
        std::optional<CharRow> ch = m_store.character(role.roleId, role.team[slot]);
        if (!ch || ch->roleId != role.roleId) continue;
        // Each member receives the full experience, not a share of it.
        grantExp(c, *ch, exp + expExtra, reply.add_char_());
    }

    // Only the furthest quest counts towards progress. With a turn of 3, the third win opens the
    // next quest and resets the count; on the last quest the count stays at 3.
    if (won && task->id == role.questReached) {
        ++role.questCount;
        if (role.questCount >= task->turn) {
            if (const int next = m_tables.nextTask(task->id)) {
                role.questReached = next;
                role.questCount = 0;
            } else {
                role.questCount = task->turn;
            }
        }
    }

    reply.set_result(kOk);
    reply.set_gold(clampI32(gold));
    reply.set_gold_extra(clampI32(goldExtra));
    reply.set_exp(clampI32(exp));
    reply.set_exp_extra(clampI32(expExtra));
    // These states together with the stored summary make a repeated request take the resend branch
    // above.
    role.curState = kQuestStateSummaryStart;
    role.nextState = kQuestStateSummaryEnd;
    role.runSummary = reply.SerializeAsString();
    // Keeps the offered boxes in the role, so the choice can still be checked after a restart.
    saveRun(role, run);
    c.roleDirty = true;
    sendRes(c);
    send(c.session.id, kMsgG2CQuestSummaryStart, reply);
    checkAchievements(c);
}

void Game::onQuestSummaryEnd(Ctx& c, const std::string& body) {
    C2GQuestSummaryEnd msg;
    if (!parse(body, &msg)) throw BadRequest("summary end body does not parse");
    RoleRow& role = c.role;
    G2CQuestSummaryEnd reply;
    const TaskInfo* task = m_tables.task(msg.quest_id());
    const bool questSummary = task && role.curQuest == task->id && role.curState == kQuestStateSummaryStart;
    // An open quest summary goes first. The challenge flag then stays set for a later request.
    if (c.session.challengeSummaryOpen && !questSummary) {
        // The end of a challenge's summary: the rewards were given with the battle, nothing is left to take.
        c.session.challengeSummaryOpen = false;
        reply.set_result(msg.item_extra_index_size() == 0 ? kOk : kQuestOutOfDate);
        send(c.session.id, kMsgG2CQuestSummaryEnd, reply);
        return;
    }
    if (!questSummary) {
        reply.set_result(kQuestOutOfDate);
        send(c.session.id, kMsgG2CQuestSummaryEnd, reply);
        return;
    }
    RunState run = loadRun(role);
    // A set, so an index sent twice gives its reward once.
    std::set<int> chosen;
    for (int index : msg.item_extra_index()) {
        const bool offered =
            std::any_of(run.extra.begin(), run.extra.end(), [&](const Drop& d) { return d.id == index; });
        // One index that was not offered refuses the whole choice before anything is given. The
        // run stays open, so the client can ask again.
        if (!offered) {
            reply.set_result(kQuestOutOfDate);
            send(c.session.id, kMsgG2CQuestSummaryEnd, reply);
            return;
        }
        chosen.insert(index);
    }
    for (const Drop& d : run.extra)
        if (chosen.count(d.id))
            giveItem(c, rules::dropItem(m_tables, *task, d.type), d.count, kMailTypeQuest);
    // Closing the run makes a repeat of this request fail the check above, so the boxes are given
    // once.
    endRun(role);
    c.roleDirty = true;
    reply.set_result(kOk);
    send(c.session.id, kMsgG2CQuestSummaryEnd, reply);
}

// ---- challenges ----

void Game::onPvp(Ctx& c, const std::string& body) {
    C2GPVP msg;
    if (!parse(body, &msg)) throw BadRequest("challenge body does not parse");
    RoleRow& role = c.role;
    G2CPVP reply;
    auto refuse = [&](int result) {
        reply.set_result(result);
        send(c.session.id, kMsgG2CPVP, reply);
    };
    // A challenge to oneself is treated like an unknown opponent. The opponent's team is built
    // from stored data.
    std::optional<RoleRow> opponent =
        msg.role_id() != role.roleId ? m_store.role(msg.role_id()) : std::nullopt;
    if (!opponent) return refuse(kPvpNoOpponent);
    std::vector<Fighter> theirs = teamFighters(*opponent, false);
    if (theirs.empty()) return refuse(kPvpNoOpponent);
    refreshAp(role);
    c.roleDirty = true;
    if (role.ap + role.apBuff < rules::kPvpApCost) return refuse(kPvpNoAp);
    std::optional<CharRow> hero =
        role.team[0] > 0 ? m_store.character(role.roleId, role.team[0]) : std::nullopt;
    if (!hero || hero->roleId != role.roleId) return refuse(kNotNow);
    BattleItems items;
    int itemResult = kOk;
    if (!battleItems(c, msg.item_template_id(), &items, &itemResult)) return refuse(itemResult);
    // As in onQuest, this is the last check, because it already changes the role; only then are
    // points and items taken.
    if (!reorderTeam(c, msg.char_id())) return refuse(kNotNow);

    int cost = rules::kPvpApCost;
    const bool wasFull = role.ap >= rules::kApMax;
    const int fromAp = std::min(cost, role.ap);
    role.ap -= fromAp;
    cost -= fromAp;
    role.apBuff -= std::min(cost, role.apBuff);
    if (wasFull && role.ap < rules::kApMax) role.apTime = m_clock.now();
    refreshAp(role);
    for (int id : msg.item_template_id()) takeItem(c, id, 1);

    const std::vector<Fighter> mine = teamFighters(role, true);
    const std::uint64_t seed =
        mixSeed({m_options.seed, role.roleId, static_cast<std::uint64_t>(role.runSeq++), opponent->roleId,
                 0x50565000ull});
    const BattleOutcome outcome = resolveBattle(m_tables, mine, theirs, items, seed, 0, 0);

    // Against level 10 this is 350 gold and 220 experience; a defeat leaves a fifth, 70 and 44.
    std::int64_t gold = 30 * opponent->level + 50;
    std::int64_t exp = 20 * opponent->level + 20;
    if (!outcome.won) {
        gold /= 5;
        exp /= 5;
    }
    // Equal points give 20. An opponent 200 points ahead gives 30, and the limits are reached at
    // 400 ahead (40) and 300 behind (5). The winner gains all of it while the beaten opponent
    // loses half, here 15.
    const int delta = std::clamp(20 + (opponent->point - role.point) / 20, 5, 40);
    ++role.pvpTotal;
    ++opponent->pvpTotal;
    if (outcome.won) {
        ++role.pvpWin;
        role.point += delta;
        opponent->point = std::max(0, opponent->point - delta / 2);
        reach(c, 1);
    } else {
        ++opponent->pvpWin;
        // A defeat costs a fixed 10 points, whatever the difference, and never takes the total
        // below 0.
        role.point = std::max(0, role.point - 10);
        opponent->point += 5;
    }
    // The opponent is a separate row that c.roleDirty does not cover, so it is saved here.
    m_store.saveRole(*opponent);
    role.gold += gold;

    for (const Fighter& f : mine) {
        // A Fighter holds only battle values, so the row that receives the experience is read
        // again by id.
        std::optional<CharRow> ch = m_store.character(role.roleId, f.characterId);
        if (!ch) continue;
        grantExp(c, *ch, exp, reply.add_char_summary());
    }
    sendRes(c);
    sendAp(c);

    reply.set_result(kOk);
    for (const Fighter& f : mine) fillCharData(f, reply.add_char_());
    for (const Fighter& f : theirs) fillCharData(f, reply.add_char_());
    *reply.mutable_battle() = outcome.battle;
    reply.set_gold(clampI32(gold));
    reply.set_exp(clampI32(exp));
    // Lets onQuestSummaryEnd accept the end of this summary without a quest run. The flag belongs
    // to the session, not to the role.
    c.session.challengeSummaryOpen = true;
    send(c.session.id, kMsgG2CPVP, reply);
    checkAchievements(c);
}

}  // namespace devserver
