/*
 * Computes the game's numbers from the tables and the arguments alone: stats, experience, costs,
 * scan results and drops, along with the checks on player text. No state is kept between calls, so
 * equal input and tables give equal results. A missing table row is no error: it leads to a
 * built-in value, adds nothing, or yields 0 for "no item".
 */
#include "Rules.h"

#include <algorithm>
#include <cmath>

#include <openssl/sha.h>

namespace devserver {
namespace rules {

namespace {

// Rounds halves up: 100 at level 2 and star 2 is 100 * 1.375 = 137.5, giving 138. The cap comes
// before the cast because converting a double beyond int's range is undefined.
int scaled(int base, double factor) {
    const double v = std::floor(static_cast<double>(base) * factor + 0.5);
    return v > 2e9 ? 2000000000 : static_cast<int>(v);
}

}  // namespace

// Level and star multiply hp, atk and def, while dodge and crit grow by star only. With the
// fallback growth, level 11 and star 3 give 2.0 * 1.5 = 3, so hp is 3000 and dodge 500 + 40 = 540.
Stats baseStats(const Tables& t, int templateId, int level, int star) {
    GrowthInfo g{1000, 100, 80, 500, 500};
    if (const RoleInfo* r = t.role(templateId))
        if (const GrowthInfo* found = t.growth(r->growthType)) g = *found;
    level = std::clamp(level, 1, kMaxLevel);
    star = std::clamp(star, 1, 5);
    const double levelFactor = 1.0 + 0.1 * (level - 1);
    const double starFactor = 1.0 + 0.25 * (star - 1);
    Stats s;
    s.hp = scaled(g.hp, levelFactor * starFactor);
    s.atk = scaled(g.atk, levelFactor * starFactor);
    s.def = scaled(g.def, levelFactor * starFactor);
    s.dodge = g.dodge + 20 * (star - 1);
    s.crit = g.crit + 20 * (star - 1);
    return s;
}

Stats equipBonus(const Tables& t, const std::vector<int>& equipTemplates) {
    Stats s;
    for (int id : equipTemplates) {
        const EquipInfo* e = t.equip(id);
        if (!e) continue;
        s.hp += e->hp;
        s.atk += e->atk;
        s.def += e->def;
        s.dodge += e->dodge;
        s.crit += e->crit;
    }
    return s;
}

// The result is always positive, which addExp needs for its loop to use up experience.
std::int64_t expToNext(const Tables& t, int level) {
    const ExpInfo* e = t.exp(level);
    if (e && e->next > 0) return e->next;
    return 100 * static_cast<std::int64_t>(std::max(level, 1));
}

void addExp(const Tables& t, int* level, std::int64_t* exp, std::int64_t gained) {
    if (gained < 0) gained = 0;
    if (*level >= kMaxLevel) {
        *level = kMaxLevel;
        *exp = 0;
        return;
    }
    *exp += gained;
    // One gain can pass several levels. With no table rows, 350 gained at level 1 pays 100 and
    // 200, ending at level 3 with 50 left.
    while (*level < kMaxLevel) {
        const std::int64_t need = expToNext(t, *level);
        if (*exp < need) break;
        *exp -= need;
        ++*level;
    }
    if (*level >= kMaxLevel) *exp = 0;
}

// Step k costs 2k - 100, so going from 50 to 52 costs 2 + 4 = 6. A negative sum becomes 0.
std::int64_t boxOpenCost(int current, int target) {
    std::int64_t cost = 0;
    for (int k = current + 1; k <= target; ++k) cost += 2 * static_cast<std::int64_t>(k) - 100;
    return std::max<std::int64_t>(cost, 0);
}

ComposeCost composeCost(const Tables& t, const std::vector<Material>& materials) {
    // The client accumulates in double precision and truncates after every material; so do we.
    ComposeCost c;
    // Two materials with role exp 0 and total 32 add 25.6 each: 25, then 50.6 cut to 50, where one
    // final cut would give 51.
    for (const Material& m : materials) {
        double roleExp = 0;
        if (const RoleInfo* r = t.role(m.templateId)) roleExp = r->exp;
        double total = 0;
        if (const ExpInfo* e = t.exp(m.level)) total = static_cast<double>(e->total);
        c.exp = static_cast<std::int64_t>(std::floor(static_cast<double>(c.exp) + (roleExp + total * 0.8)));
        const double l = m.level;
        c.gold = static_cast<std::int64_t>(
            std::floor(static_cast<double>(c.gold) + ((l - 1) * (l - 1) * (l - 1) * 10 + l * 1500)));
    }
    return c;
}

// Star 3 at level 10 gives 300 + 180 = 480.
std::int64_t dismissGold(int star, int level) {
    return 100 * std::max(star, 1) + 20 * std::max(level - 1, 0);
}

// Accepts valid UTF-8 without control characters, so tabs and line breaks fail; empty text passes.
bool plainText(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must precede the loop, which would otherwise read past the end of a cut-off sequence.
        if (i + len > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not text.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0))
            return false;
        i += len;
    }
    return true;
}

// The limits count bytes, not characters.
bool scanCodeUsable(std::string_view code) {
    return code.size() >= 4 && code.size() <= 512 && plainText(code);
}

int scanTemplate(const Tables& t, std::string_view code, int boost) {
    // Companions by rarity (their highest star); rarer ones are found less often.
    std::vector<int> byRarity[6];
    // rareMax is used directly as an index, so the tables must keep it within 0 to 5.
    for (const auto& [id, role] : t.roles())
        if (id > kHeroTemplateMax) byRarity[role.rareMax].push_back(id);
    static const int weight[6] = {0, 40, 30, 18, 9, 3};

    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(code.data()), code.size(), digest);
    std::uint64_t v = 0;
    // The first eight digest bytes pick the rarity, the next eight the companion within it.
    for (int i = 0; i < 8; ++i) v = (v << 8) | digest[i];
    std::uint64_t w = 0;
    for (int i = 8; i < 16; ++i) w = (w << 8) | digest[i];

    int total = 0;
    for (int r = 1; r <= 5; ++r)
        if (!byRarity[r].empty()) total += weight[r];
    if (total == 0) return 0;
    // A scan item moves the roll towards the rare end of the scale.
    long roll = static_cast<long>(v % static_cast<std::uint64_t>(total)) + std::max(boost, 0) * total / 100;
    if (roll >= total) roll = total - 1;
    // With every rarity present the total is 100. A roll of 65 leaves 25 after rarity 1 and lands
    // in rarity 2; boost 20 makes it 85, which leaves 15 after two steps and lands in rarity 3.
    for (int r = 1; r <= 5; ++r) {
        if (byRarity[r].empty()) continue;
        if (roll < weight[r]) return byRarity[r][w % byRarity[r].size()];
        roll -= weight[r];
    }
    for (int r = 5; r >= 1; --r)
        if (!byRarity[r].empty()) return byRarity[r][w % byRarity[r].size()];
    return 0;
}

// Types 3 to 26 address three chapters of eight loot slots: type 13 gives k = 10, so chapter index
// 1, slot 2.
int dropItem(const Tables& t, const TaskInfo& task, int dropType) {
    if (dropType < 3 || dropType > 26) return 0;
    const int k = dropType - 3;
    const ChapterInfo* chapter = t.chapter(task.chapters[k / 8]);
    if (!chapter) return 0;
    const int item = chapter->loot[k % 8];
    return t.item(item) ? item : 0;
}

}  // namespace rules
}  // namespace devserver
