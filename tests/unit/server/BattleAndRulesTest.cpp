// The server's numbers against the real tables: what the client shows must be what the server charges.

#include <gtest/gtest.h>

#include <set>

#include "Battle.h"
#include "Rules.h"
#include "Tables.h"

namespace {

using namespace devserver;

// Loaded on first use and shared as const, so no test can change the numbers another one reads.
// Warnings are dropped here, since RealFilesLoad makes its own load to check them.
const Tables& tables() {
    static const Tables t = [] {
        Tables x;
        std::vector<std::string> warnings;
        x.load(DEVSERVER_TEST_CONFIG, &warnings);
        return x;
    }();
    return t;
}

TEST(DevserverTables, RealFilesLoad) {
    Tables t;
    std::vector<std::string> warnings;
    t.load(DEVSERVER_TEST_CONFIG, &warnings);
    // front() is evaluated only when the expectation fails, which means when there is a warning to
    // show.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_FALSE(t.tasks().empty());
    EXPECT_FALSE(t.roles().empty());
    EXPECT_GT(t.guideStepCount(), 0);
    // Every item drop of every quest names an item the item table knows.
    for (const auto& [id, task] : t.tasks())
        for (int type = 3; type <= 26; ++type)
            EXPECT_NE(rules::dropItem(t, task, type), 0) << id << " " << type;
}

// A missing folder is reported through the warnings and not as a failed load: the tables stay
// usable, and lookups in them find nothing.
TEST(DevserverTables, MissingFolderLeavesTablesEmptyWithWarnings) {
    Tables t;
    std::vector<std::string> warnings;
    t.load("/nonexistent-config-folder", &warnings);
    EXPECT_TRUE(t.tasks().empty());
    EXPECT_FALSE(warnings.empty());
    EXPECT_EQ(t.itemByIcon("item_potion_s.png"), 0);
}

TEST(DevserverRules, CompositionMatchesTheClientFormula) {
    // Level-1 materials: Character_Exp + ExpTotal(1) * 0.8 experience, 0 + 1 * 1500 gold each.
    const int exp7 = tables().role(7)->exp;
    rules::ComposeCost two = rules::composeCost(tables(), {{7, 1}, {7, 1}});
    // Equality with twice the role's own experience also requires that the level-1 share of the
    // total adds nothing after truncation.
    EXPECT_EQ(two.exp, 2 * exp7);
    EXPECT_EQ(two.gold, 3000);
    // Level 3: 2^3 * 10 + 3 * 1500 gold; ExpTotal(3) * 0.8 truncated with the rest.
    rules::ComposeCost three = rules::composeCost(tables(), {{7, 3}});
    // 2^3 * 10 = 80 and 3 * 1500 = 4500, together 4580.
    EXPECT_EQ(three.gold, 4580);
    EXPECT_EQ(three.exp, static_cast<std::int64_t>(exp7 + tables().exp(3)->total * 0.8));
}

TEST(DevserverRules, SlotPricesFollowTheStorehouse) {
    // The price of going from 50 to 53 slots is 3 * 4 = 12. Slot by slot that is 2 for the 51st, 4
    // for the 52nd and 6 for the 53rd, so opening them singly or together costs the same.
    const std::int64_t expected = 3 * (50 + 53 - 99);
    EXPECT_EQ(rules::boxOpenCost(50, 53), expected);
    EXPECT_EQ(rules::boxOpenCost(50, 51), 2);
    // With no slot to open the first factor is 0, whatever the size of the storehouse.
    EXPECT_EQ(rules::boxOpenCost(60, 60), 0);
}

TEST(DevserverRules, ExperienceLevelsUpAndStopsAtTheTop) {
    int level = 1;
    std::int64_t exp = 0;
    const std::int64_t need1 = rules::expToNext(tables(), 1);
    const std::int64_t need2 = rules::expToNext(tables(), 2);
    // One call has to cross two levels. It uses up need1 and need2 in turn, which leads from level
    // 1 to 3, and leaves the remaining 7 in exp.
    rules::addExp(tables(), &level, &exp, need1 + need2 + 7);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(exp, 7);
    rules::addExp(tables(), &level, &exp, INT32_MAX);
    rules::addExp(tables(), &level, &exp, INT32_MAX);
    // The bound of 1000 makes a level that stops rising fail the check below instead of looping
    // forever.
    for (int i = 0; i < 1000 && level < rules::kMaxLevel; ++i)
        rules::addExp(tables(), &level, &exp, INT32_MAX);
    EXPECT_EQ(level, rules::kMaxLevel);
    // At the top level nothing is carried over: the surplus of these huge gains is dropped.
    EXPECT_EQ(exp, 0);
}

// By type = 3 + 8 * chapter index + slot, type 11 is chapter 1, slot 0, and type 26 is chapter 2,
// slot 7. The comment below counts slots from 1, so its slot number is the type minus 2.
TEST(DevserverRules, DropTypesMapThroughTheQuestsChapters) {
    const TaskInfo& task = tables().tasks().begin()->second;
    // Item slot 9 is the first loot of the second chapter, slot 24 the last of the third.
    EXPECT_EQ(rules::dropItem(tables(), task, 11), tables().chapter(task.chapters[1])->loot[0]);
    EXPECT_EQ(rules::dropItem(tables(), task, 26), tables().chapter(task.chapters[2])->loot[7]);
    EXPECT_EQ(rules::dropItem(tables(), task, 3), tables().chapter(task.chapters[0])->loot[0]);
    // Types 1 and 27 lie outside the item range 3 to 26 and give 0 instead of reading past the
    // chapters or their loot.
    EXPECT_EQ(rules::dropItem(tables(), task, 1), 0);
    EXPECT_EQ(rules::dropItem(tables(), task, 27), 0);
}

TEST(DevserverRules, ScanCodesYieldTheSameCompanionForEveryone) {
    std::set<int> found;
    for (int i = 0; i < 200; ++i) {
        const std::string code = "CODE-" + std::to_string(i);
        const int t = rules::scanTemplate(tables(), code, 0);
        // Templates up to kHeroTemplateMax are heroes, which a scan must not hand out.
        EXPECT_GT(t, rules::kHeroTemplateMax);
        // Asking again with the same code must give the same answer, so the result may not depend
        // on earlier calls or on a running random state.
        EXPECT_EQ(t, rules::scanTemplate(tables(), code, 0));
        found.insert(t);
    }
    // A function that returned one fixed companion would pass the checks in the loop; this one
    // demands a spread over the 200 codes.
    EXPECT_GT(found.size(), 10u);
    // A strong scan item finds rarer companions on average.
    int plain = 0, boosted = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string code = "R-" + std::to_string(i);
        plain += tables().role(rules::scanTemplate(tables(), code, 0))->rareMax;
        // Both sums run over the same codes, so the scan strength is the only difference. Totals
        // are compared because a single code need not give a rarer companion.
        boosted += tables().role(rules::scanTemplate(tables(), code, 30))->rareMax;
    }
    EXPECT_GT(boosted, plain);
}

TEST(DevserverRules, TextChecks) {
    struct Case {
        const char* text;
        bool plain;
    };
    // Control characters such as the tab are refused, and empty text passes. Bytes beyond ASCII
    // appear among both the accepted and the refused cases, so the check has to look at whole
    // sequences and not merely at single high bytes.
    const Case cases[] = {
        {"Aldric", true},     {"\xe5\xbc\xa0\xe4\xb8\x89", true},
        {"tab\there", false}, {"nul\x01", false},
        {"\xc0\xaf", false},  {"\xed\xa0\x80", false},
        {"\xe5\xbc", false},  {"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::plainText(c.text), c.plain) << c.text;
    // Three characters are too few and four are enough, while 513 lies above the upper limit.
    EXPECT_FALSE(rules::scanCodeUsable("abc"));
    EXPECT_TRUE(rules::scanCodeUsable("abcd"));
    EXPECT_FALSE(rules::scanCodeUsable(std::string(513, 'a')));
}

// ---- battles ----

std::vector<Fighter> side(bool mine, int count, int hp, int atk) {
    std::vector<Fighter> out;
    for (int pos = 0; pos < count; ++pos) {
        Fighter f;
        f.mySide = mine;
        f.pos = pos;
        f.name = "f" + std::to_string(pos);
        f.hp = hp;
        f.atk = atk;
        f.def = 50;
        f.dodge = 1500;
        f.crit = 1500;
        f.attackId = 40001;
        f.skillIds = {40003, 40008};  // an area attack and a heal
        out.push_back(f);
    }
    return out;
}

// Replays the hit-point changes the way the client does and checks what it relies on.
void checkReplay(const BattleOutcome& o, const std::vector<Fighter>& mine,
                 const std::vector<Fighter>& theirs) {
    std::map<std::pair<bool, int>, std::pair<int, int>> hp;  // (side, pos) -> (current, max)
    for (const Fighter& f : mine) hp[{true, f.pos}] = {f.hp, f.hp};
    for (const Fighter& f : theirs) hp[{false, f.pos}] = {f.hp, f.hp};
    ASSERT_LE(o.battle.turn_size(), rules::kMaxTurns);
    for (const auto& turn : o.battle.turn()) {
        for (const auto& action : turn.action()) {
            const std::pair<bool, int> executer{action.start_from_myself(), action.start_pos()};
            ASSERT_TRUE(hp.count(executer)) << "executer slot without fighter";
            // Hits are applied in the order of the actions, so this reads the hit points at the
            // moment of acting: a fighter felled earlier in the same turn must not act any more.
            EXPECT_GT(hp[executer].first, 0) << "a fallen fighter acts";
            ASSERT_TRUE(action.has_skill_id());
            ASSERT_NE(tables().skill(action.skill_id()), nullptr);
            ASSERT_GT(action.team_action_size(), 0) << "an action without hits never ends in the replay";
            for (const auto& wave : action.team_action()) {
                ASSERT_GT(wave.char_action_size(), 0);
                for (const auto& hit : wave.char_action()) {
                    ASSERT_GE(hit.end_pos(), 0);
                    ASSERT_LE(hit.end_pos(), 4);
                    // The target's side is stored once for the whole action and the slot in each
                    // hit, so one action cannot hit both teams.
                    auto it = hp.find(std::make_pair(action.end_to_myself(), hit.end_pos()));
                    ASSERT_NE(it, hp.end()) << "target slot without fighter";
                    // The type is a set of bits, so dodging is tested with a mask and may be
                    // combined with other flags.
                    if (hit.type() & rules::kHitDodge) EXPECT_EQ(hit.hp_change(), 0);
                    // Damage is a negative change. Only the upper end is limited: 1400 of 1500
                    // plus a heal of 500 gives 1500, while a heavy blow may take the value below
                    // zero, which counts as fallen.
                    it->second.first = std::min(it->second.second, it->second.first + hit.hp_change());
                }
            }
        }
    }
    bool mineAlive = false, theirsAlive = false;
    for (const auto& [key, v] : hp) (key.first ? mineAlive : theirsAlive) |= v.first > 0;
    // Winning needs a survivor on the own side and none on the other. If both teams still stand at
    // the turn limit, the battle is lost.
    EXPECT_EQ(o.won, mineAlive && !theirsAlive);
    EXPECT_EQ(o.battle.result(), o.won ? net_protocol::kBattleResultWin : net_protocol::kBattleResultLose);
}

TEST(DevserverBattle, SameSeedSameBattleAndTheReplayAddsUp) {
    const auto mine = side(true, 5, 1500, 180);
    const auto theirs = side(false, 4, 1200, 150);
    const BattleOutcome a = resolveBattle(tables(), mine, theirs, {}, 42, 70324, 0);
    const BattleOutcome b = resolveBattle(tables(), mine, theirs, {}, 42, 70324, 0);
    // Only the seed differs from the two calls above, so a difference in the serialized battle
    // comes from the seed alone.
    const BattleOutcome c = resolveBattle(tables(), mine, theirs, {}, 43, 70324, 0);
    EXPECT_EQ(a.battle.SerializeAsString(), b.battle.SerializeAsString());
    EXPECT_NE(a.battle.SerializeAsString(), c.battle.SerializeAsString());
    checkReplay(a, mine, theirs);
    checkReplay(c, mine, theirs);
    // Uneven teams over 29 seeds take the replay rules through many different courses of battle,
    // with the own side outnumbered.
    for (std::uint64_t seed = 1; seed < 30; ++seed)
        checkReplay(
            resolveBattle(tables(), side(true, 3, 900, 120), side(false, 5, 800, 130), {}, seed, 1, 2),
            side(true, 3, 900, 120), side(false, 5, 800, 130));
}

TEST(DevserverBattle, OutcomeFollowsStrengthAndKillsAreRecorded) {
    const auto strong = side(true, 5, 5000, 600);
    const auto weak = side(false, 3, 300, 20);
    const BattleOutcome won = resolveBattle(tables(), strong, weak, {}, 7, 1, 0);
    EXPECT_TRUE(won.won);
    std::set<int> killed;
    for (const KillRecord& k : won.kills) {
        EXPECT_FALSE(k.victimMySide);
        killed.insert(k.victimPos);
        // The kill's turn and action are indexes into the battle. The turn is checked first
        // because the next line uses it to look up the actions.
        ASSERT_LT(k.turn, won.battle.turn_size());
        ASSERT_LT(k.action, won.battle.turn(k.turn).action_size());
    }
    // The set ignores repeated positions, so 3 means that each of the three weak fighters has a
    // kill record.
    EXPECT_EQ(killed.size(), 3u);
    const BattleOutcome lost =
        resolveBattle(tables(), side(true, 1, 100, 5), side(false, 5, 5000, 600), {}, 7, 1, 0);
    EXPECT_FALSE(lost.won);
}

TEST(DevserverBattle, EndlessBattleStopsAtTheTurnLimitAsALoss) {
    // Nobody can hurt anybody enough: the own side loses after the last round.
    auto a = side(true, 1, 1000000, 1);
    auto b = side(false, 1, 1000000, 1);
    const BattleOutcome o = resolveBattle(tables(), a, b, {}, 3, 1, 0);
    // The count must reach the limit exactly: a battle cut short earlier would fail here.
    EXPECT_EQ(o.battle.turn_size(), rules::kMaxTurns);
    EXPECT_FALSE(o.won);
}

TEST(DevserverBattle, PotionsHealWhenTheTeamIsLow) {
    auto mine = side(true, 2, 1000, 100);
    // Without the heal skill, an action from the own side onto itself can only be a potion, and
    // that is what potionsUsed() counts.
    for (Fighter& f : mine) f.skillIds = {40003, 0};  // no healer of their own
    const auto theirs = side(false, 3, 2000, 260);
    auto potionsUsed = [&](const BattleItems& items) {
        // The seed stays fixed, so the two runs differ only in their items. checkReplay() holds
        // potion actions to the same rules as attacks: a known skill, a living executer and at
        // least one hit.
        const BattleOutcome o = resolveBattle(tables(), mine, theirs, items, 11, 1, 0);
        checkReplay(o, mine, theirs);
        int used = 0;
        for (const auto& turn : o.battle.turn())
            for (const auto& action : turn.action())
                if (action.start_from_myself() && action.end_to_myself()) ++used;
        return used;
    };
    BattleItems items;
    items.heals.push_back({500, false});
    items.heals.push_back({500, true});
    // The run without items shows that the count is 0 when there is nothing to drink, so the 2
    // below comes from the two potions.
    EXPECT_EQ(potionsUsed({}), 0);
    EXPECT_EQ(potionsUsed(items), 2);
}

}  // namespace
