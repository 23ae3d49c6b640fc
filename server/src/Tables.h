#pragma once
// The game tables the server's rules read: the same plain XML sources in Resources/config/ that the
// client reads, parsed here with tinyxml2 directly (no client classes). A missing or broken file leaves
// its table empty with a warning; rules that need a missing record refuse the request.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver {

enum MoneyType { kMoneyGems = 0, kMoneyGold = 1 };

struct ItemInfo {
    int id = 0;
    std::string name;
    int type = 0;  // Item_Type: 0 battle potion, 1 material, 2 battle tonic, 3 scan item, 4 loot
    int keep = 0;  // Item_Keep: the most one purchase or one sale may move
    int levelLimit = 0;
    int effect = 0;  // Effect_NV
    std::int64_t price = 0;
    int moneyType = kMoneyGold;
    std::int64_t sellingPrice = 0;
    int function = 0;  // Item_Function; 9 = not sold in the shop
    std::string icon;
};

struct EquipInfo {
    int id = 0;
    std::string name;
    int slot = 0;     // Equip_Type, numbered as EEquipType
    int quality = 0;  // 0 = not sold in the shop
    int levelLimit = 0;
    int hp = 0, atk = 0, def = 0, dodge = 0, crit = 0;
    std::int64_t price = 0;
    int moneyType = kMoneyGold;
    std::int64_t sellingPrice = 0;
    bool atlas = false;
};

struct GemInfo {
    int id = 0;
    std::string name;
    std::string priceText;
    double price = 0;
};

struct RoleInfo {
    int id = 0;
    std::string name;
    int rareMax = 1;
    std::string growthType;
    std::array<int, 3> skills{};  // Character_Skill1..3
    int exp = 0;                  // Character_Exp: what the character is worth as a composition material
    bool atlas = false;
};

struct EvoNeed {
    int itemId = 0;
    int count = 0;
};

struct EvoInfo {
    int star = 0;  // SR_Current: the star the recipe starts from
    std::array<EvoNeed, 5> needs{};
    std::int64_t cost = 0;
};

struct GrowthInfo {
    int hp = 0, atk = 0, def = 0, dodge = 0, crit = 0;
};

struct ExpInfo {
    int level = 0;
    std::int64_t next = 0;   // experience from this level to the next
    std::int64_t total = 0;  // experience at the start of this level
};

struct SkillInfo {
    int id = 0;
    std::string name;
    int atkType = 1;    // 1 one target, 2 every target of the side
    int atkTimes = 1;   // waves of hits
    int skillType = 1;  // 1 damage, 2 heal, 3 guard, 4 war cry, 5 blessing
};

struct TaskInfo {
    int id = 0;
    std::string name;
    int needAction = 0;
    int level = 1;
    bool boss = false;
    int turn = 1;                   // how many won runs clear the quest
    std::array<int, 3> chapters{};  // Chapter_ID1..3
    int monster = 0;                // monster named by the task icon ("monster_<id>.png"), 0 if none
};

struct ChapterInfo {
    int id = 0;
    std::array<int, 8> loot{};
};

struct MonsterInfo {
    int id = 0;
    std::string name;
};

struct AchieveInfo {
    int id = 0;
    std::array<std::string, 3> awardIcons;
    std::array<int, 3> awardCounts{};
};

struct LoginAwardInfo {
    int day = 0;
    std::string icon;
    int count = 0;
};

struct CityInfo {
    int id = 0;
    std::array<int, 4> points{};
};

struct TaskPointInfo {
    int id = 0;
    std::array<int, 3> tasks{};
};

class Tables {
public:
    // Loads every table from `dir`; problems go to `warnings` (one line each). Never fails as a whole.
    void load(const std::string& dir, std::vector<std::string>* warnings);

    const ItemInfo* item(int id) const { return find(m_items, id); }
    const EquipInfo* equip(int id) const { return find(m_equips, id); }
    const RoleInfo* role(int id) const { return find(m_roles, id); }
    const EvoInfo* evo(int star) const { return find(m_evos, star); }
    const GrowthInfo* growth(const std::string& type) const;
    const ExpInfo* exp(int level) const { return find(m_exps, level); }
    const SkillInfo* skill(int id) const { return find(m_skills, id); }
    const TaskInfo* task(int id) const { return find(m_tasks, id); }
    const ChapterInfo* chapter(int id) const { return find(m_chapters, id); }
    const MonsterInfo* monster(int id) const { return find(m_monsters, id); }

    const std::map<int, ItemInfo>& items() const { return m_items; }
    const std::map<int, EquipInfo>& equips() const { return m_equips; }
    const std::map<int, GemInfo>& gems() const { return m_gems; }
    const std::map<int, RoleInfo>& roles() const { return m_roles; }
    const std::map<int, TaskInfo>& tasks() const { return m_tasks; }
    const std::map<int, SkillInfo>& skills() const { return m_skills; }
    const std::map<int, MonsterInfo>& monsters() const { return m_monsters; }
    const std::map<int, CityInfo>& cities() const { return m_cities; }
    const std::map<int, TaskPointInfo>& taskPoints() const { return m_taskPoints; }
    const std::vector<AchieveInfo>& achievements() const { return m_achievements; }
    const std::vector<LoginAwardInfo>& loginAwards() const { return m_loginAwards; }
    int guideStepCount() const { return m_guideSteps; }

    // The item whose picture is `icon` (the lowest id when several share it), 0 if none: achievement and
    // login rewards name their items by picture.
    int itemByIcon(const std::string& icon) const;
    // The task after `id` in ascending order, 0 when `id` is the last.
    int nextTask(int id) const;
    int firstTask() const { return m_tasks.empty() ? 0 : m_tasks.begin()->first; }
    // The last task of a city (task3 of its last task point that exists), 0 when unknown.
    int lastTaskOfCity(int cityId) const;
    // The gem pack sold under this product name, or none.
    const GemInfo* gemByName(const std::string& name) const;

    // Test hooks: tables made in code.
    std::map<int, ItemInfo>& mutableItems() { return m_items; }
    std::map<int, TaskInfo>& mutableTasks() { return m_tasks; }

private:
    template <class M>
    static const typename M::mapped_type* find(const M& m, int id) {
        const auto it = m.find(id);
        return it == m.end() ? nullptr : &it->second;
    }

    std::map<int, ItemInfo> m_items;
    std::map<int, EquipInfo> m_equips;
    std::map<int, GemInfo> m_gems;
    std::map<int, RoleInfo> m_roles;
    std::map<int, EvoInfo> m_evos;
    std::map<std::string, GrowthInfo> m_growth;
    std::map<int, ExpInfo> m_exps;
    std::map<int, SkillInfo> m_skills;
    std::map<int, TaskInfo> m_tasks;
    std::map<int, ChapterInfo> m_chapters;
    std::map<int, MonsterInfo> m_monsters;
    std::map<int, CityInfo> m_cities;
    std::map<int, TaskPointInfo> m_taskPoints;
    std::vector<AchieveInfo> m_achievements;
    std::vector<LoginAwardInfo> m_loginAwards;
    std::map<std::string, int> m_itemByIcon;
    int m_guideSteps = 0;
};

}  // namespace devserver
