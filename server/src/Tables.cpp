/*
 * Turns a folder of XML tables into typed records in memory and answers lookups on them. load
 * empties the object, then sends one file after another through loadRows, which passes the
 * matching rows to a lambda that fills a record; where the table has a numeric key, keyed checks
 * that key before storing the record in its map. A missing or malformed value does not drop a row:
 * it becomes empty text or 0, and a few fields are then clamped. The lookups at the end report
 * absence as a null pointer or 0, and some of them depend on the maps being sorted by id.
 */
#include "Tables.h"

#include "Rules.h"

#include <cstdlib>
#include <functional>

#include <tinyxml2.h>

namespace devserver {

namespace {

using tinyxml2::XMLElement;

// A missing attribute and an empty one give the same result. The null check is required, since
// building a std::string from a null pointer is undefined.
std::string text(const XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? std::string(v) : std::string();
}

// Plain decimal conversion as the client does it: leading digits count, anything else gives 0.
std::int64_t num(const XMLElement* e, const char* name) {
    // strtoll also accepts leading spaces and a sign, so "-5" gives -5 and "12abc" gives 12. A
    // value too large for 64 bits stops at the limit of the type.
    const char* v = e->Attribute(name);
    if (!v) return 0;
    return std::strtoll(v, nullptr, 10);
}

// Clamps instead of truncating: "3000000000" becomes 2147483647, where a bare cast would turn it
// into a negative number.
int num32(const XMLElement* e, const char* name) {
    const std::int64_t v = num(e, name);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

// Any non-empty text other than exactly "0" counts as true, so "00" and "false" are both true. A
// missing attribute is false.
bool flag(const XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v && std::string(v) != "0" && *v != '\0';
}

// A key is looked up by its plain decimal text, so only such text makes a reachable row.
bool key(const XMLElement* e, const char* name, int* out) {
    // Stricter than num: "0" and "42" pass, while "007", "+5", " 5" and "5x" are refused. On
    // failure *out is left untouched.
    const char* v = e->Attribute(name);
    if (!v || !*v) return false;
    const std::string s(v);
    // Nine digits reach at most 999999999, which fits an int, so the atoi below cannot overflow.
    if (s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    if (s.size() > 1 && s[0] == '0') return false;
    *out = std::atoi(v);
    return true;
}

// Calls fill for the elements named row directly under the top-level element root, in file order;
// other elements are skipped. A null warnings pointer silences the messages.
void loadRows(const std::string& dir, const char* file, const char* root, const char* row,
              std::vector<std::string>* warnings, const std::function<void(const XMLElement*)>& fill) {
    const std::string path = dir + "/" + file;
    // The document owns the elements and dies when this function returns, so fill must copy what
    // it needs and keep no XMLElement pointer or attribute text.
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        if (warnings) warnings->push_back(std::string(file) + ": cannot read (" + doc.ErrorStr() + ")");
        return;
    }
    const XMLElement* r = doc.FirstChildElement(root);
    if (!r) {
        if (warnings) warnings->push_back(std::string(file) + ": no root element <" + root + ">");
        return;
    }
    for (const XMLElement* e = r->FirstChildElement(row); e; e = e->NextSiblingElement(row)) fill(e);
}

// Stores make(id) under the row's key. make runs only once the key has been accepted, so a refused
// row costs one warning and leaves the map as it was.
template <class M, class F>
void keyed(M& map, const XMLElement* e, const char* keyName, const char* file,
           std::vector<std::string>* warnings, F&& make) {
    int id = 0;
    if (!key(e, keyName, &id)) {
        if (warnings) warnings->push_back(std::string(file) + ": row without a plain decimal " + keyName);
        return;
    }
    // Assignment, not insertion: when two rows share a key, the later one in the file replaces the
    // earlier.
    map[id] = make(id);
}

}  // namespace

// Starting from a fresh object keeps a second load from appending to the vectors and the guide
// step count. It also destroys the old records, so pointers and references to them must not be
// kept across a call.
void Tables::load(const std::string& dir, std::vector<std::string>* w) {
    *this = Tables();

    loadRows(dir, "item.xml", "item", "item", w, [&](const XMLElement* e) {
        keyed(m_items, e, "id", "item.xml", w, [&](int id) {
            ItemInfo i;
            i.id = id;
            i.name = text(e, "name");
            i.type = num32(e, "Item_Type");
            i.keep = num32(e, "Item_Keep");
            i.levelLimit = num32(e, "levelLimit");
            i.effect = num32(e, "Effect_NV");
            i.price = num(e, "price");
            i.moneyType = num32(e, "moneyType");
            i.sellingPrice = num(e, "SellingPrice");
            i.function = num32(e, "Item_Function");
            i.icon = text(e, "Icon");
            return i;
        });
    });
    // Runs after the items are in place, as it reads them. The map is walked by ascending id and
    // emplace keeps the first entry, so of items 3 and 8 with the same icon, 3 is found. Later
    // edits through mutableItems do not update this index.
    for (const auto& [id, info] : m_items)
        if (!info.icon.empty()) m_itemByIcon.emplace(info.icon, id);

    loadRows(dir, "equip.xml", "equip", "item", w, [&](const XMLElement* e) {
        keyed(m_equips, e, "id", "equip.xml", w, [&](int id) {
            EquipInfo q;
            q.id = id;
            q.name = text(e, "name");
            q.slot = num32(e, "Equip_Type");
            q.quality = num32(e, "quality");
            q.levelLimit = num32(e, "levelLimit");
            q.hp = num32(e, "Equip_HP");
            q.atk = num32(e, "Equip_Atk");
            q.def = num32(e, "Equip_Def");
            q.dodge = num32(e, "Equip_dodge");
            q.crit = num32(e, "Equip_Crit");
            q.price = num(e, "price");
            q.moneyType = num32(e, "moneyType");
            q.sellingPrice = num(e, "SellingPrice");
            // Compares the text exactly, so "01" is false here, while the numeric test used for
            // characters accepts it.
            q.atlas = text(e, "Atlas") == "1";
            return q;
        });
    });

    loadRows(dir, "gem.xml", "gem", "item", w, [&](const XMLElement* e) {
        keyed(m_gems, e, "id", "gem.xml", w, [&](int id) {
            GemInfo g;
            g.id = id;
            g.name = text(e, "name");
            // Keeps the price both as written and as a number. strtod stops at the first character
            // that does not fit, and gives 0 if the text does not begin with a number.
            g.priceText = text(e, "Price");
            g.price = std::strtod(g.priceText.c_str(), nullptr);
            return g;
        });
    });

    loadRows(dir, "character.xml", "character", "item", w, [&](const XMLElement* e) {
        keyed(m_roles, e, "Character_ID", "character.xml", w, [&](int id) {
            RoleInfo r;
            r.id = id;
            r.name = text(e, "Character_Name_Name");
            r.rareMax = num32(e, "Rare_Max");
            // Holds rareMax in 1 to 5: a missing attribute reads as 0 and becomes 1, and 9 becomes
            // 5.
            if (r.rareMax < 1) r.rareMax = 1;
            if (r.rareMax > 5) r.rareMax = 5;
            r.growthType = text(e, "Growth_Type");
            r.skills = {num32(e, "Character_Skill1"), num32(e, "Character_Skill2"),
                        num32(e, "Character_Skill3")};
            r.exp = num32(e, "Character_Exp");
            r.atlas = num32(e, "Atlas") == 1;
            return r;
        });
    });

    loadRows(dir, "characterevo.xml", "characterevo", "item", w, [&](const XMLElement* e) {
        keyed(m_evos, e, "SR_Current", "characterevo.xml", w, [&](int star) {
            EvoInfo v;
            v.star = star;
            for (int k = 0; k < 5; ++k) {
                // Builds the attribute names by position: k = 0 reads SR_Need1 and SR_Need1_NO, k
                // = 4 reads SR_Need5 and SR_Need5_NO.
                const std::string n = "SR_Need" + std::to_string(k + 1);
                v.needs[k].itemId = num32(e, n.c_str());
                v.needs[k].count = num32(e, (n + "_NO").c_str());
            }
            v.cost = num(e, "SR_Cost");
            return v;
        });
    });

    loadRows(dir, "charactergrowth.xml", "charactergrowth", "item", w, [&](const XMLElement* e) {
        GrowthInfo g;
        g.hp = num32(e, "Character_HP");
        g.atk = num32(e, "Character_Atk");
        g.def = num32(e, "Character_Def");
        g.dodge = num32(e, "Character_Dodge");
        g.crit = num32(e, "Character_Crit");
        // This table is keyed by text, so it goes around keyed and its number check. A repeated
        // Growth_type overwrites the earlier row.
        m_growth[text(e, "Growth_type")] = g;
    });

    loadRows(dir, "exp.xml", "exp", "item", w, [&](const XMLElement* e) {
        keyed(m_exps, e, "Lv", "exp.xml", w, [&](int lv) {
            ExpInfo x;
            x.level = lv;
            x.next = num(e, "ExpNext");
            x.total = num(e, "ExpTotal");
            return x;
        });
    });

    loadRows(dir, "skill.xml", "skill", "item", w, [&](const XMLElement* e) {
        keyed(m_skills, e, "id", "skill.xml", w, [&](int id) {
            SkillInfo s;
            s.id = id;
            s.name = text(e, "name");
            s.atkType = num32(e, "ATK_Type");
            s.atkTimes = num32(e, "ATK_Times");
            // Holds the count in 1 to 5, so a row without ATK_Times still gets one wave.
            if (s.atkTimes < 1) s.atkTimes = 1;
            if (s.atkTimes > 5) s.atkTimes = 5;
            s.skillType = num32(e, "Skill_Type");
            return s;
        });
    });

    loadRows(dir, "task.xml", "task", "item", w, [&](const XMLElement* e) {
        // The challenge's background row is no quest: it never joins the quest order.
        if (e->IntAttribute("Quest_ID", 0) == rules::kChallengeTask) return;
        keyed(m_tasks, e, "Quest_ID", "task.xml", w, [&](int id) {
            TaskInfo t;
            t.id = id;
            t.name = text(e, "taskName");
            t.needAction = num32(e, "needAction");
            t.level = num32(e, "Quest_LV");
            if (t.level < 1) t.level = 1;
            t.boss = flag(e, "Chapter_Type");
            t.turn = num32(e, "turn");
            if (t.turn < 1) t.turn = 1;
            t.chapters = {num32(e, "Chapter_ID1"), num32(e, "Chapter_ID2"), num32(e, "Chapter_ID3")};
            const std::string icon = text(e, "taskIcon");
            // compare copes with icons shorter than the prefix, which simply do not match. atoi
            // starts after the eight characters of "monster_" and stops at the first non-digit:
            // "monster_12.png" gives 12.
            if (icon.compare(0, 8, "monster_") == 0) t.monster = std::atoi(icon.c_str() + 8);
            return t;
        });
    });

    loadRows(dir, "chapter.xml", "chapter", "item", w, [&](const XMLElement* e) {
        keyed(m_chapters, e, "Chapter_ID", "chapter.xml", w, [&](int id) {
            ChapterInfo c;
            c.id = id;
            // The temporary name string lives until the end of the whole statement, long enough
            // for num32 to read it.
            for (int k = 0; k < 8; ++k) c.loot[k] = num32(e, ("Loot_Item" + std::to_string(k + 1)).c_str());
            return c;
        });
    });

    loadRows(dir, "monsterinfo.xml", "monsterinfo", "item", w, [&](const XMLElement* e) {
        keyed(m_monsters, e, "Monster_ID", "monsterinfo.xml", w, [&](int id) {
            MonsterInfo m;
            m.id = id;
            m.name = text(e, "Monster_Name");
            return m;
        });
    });

    loadRows(dir, "achieve.xml", "achieve", "item", w, [&](const XMLElement* e) {
        // Achievements go into a vector in file order with no key check, so repeated ids and rows
        // without an id are kept.
        AchieveInfo a;
        a.id = num32(e, "id");
        for (int k = 0; k < 3; ++k) {
            const std::string n = "Award" + std::to_string(k + 1);
            a.awardIcons[k] = text(e, (n + "_icon").c_str());
            a.awardCounts[k] = num32(e, (n + "_Num").c_str());
        }
        m_achievements.push_back(a);
    });

    loadRows(dir, "loginAward.xml", "loginaward", "item", w, [&](const XMLElement* e) {
        LoginAwardInfo l;
        l.day = num32(e, "day");
        l.icon = text(e, "Icon");
        l.count = num32(e, "itemCount");
        m_loginAwards.push_back(l);
    });

    loadRows(dir, "map.xml", "map", "item", w, [&](const XMLElement* e) {
        keyed(m_cities, e, "id", "map.xml", w, [&](int id) {
            CityInfo c;
            c.id = id;
            for (int k = 0; k < 4; ++k) c.points[k] = num32(e, ("taskPoint" + std::to_string(k + 1)).c_str());
            return c;
        });
    });

    loadRows(dir, "taskpoint.xml", "taskpoint", "item", w, [&](const XMLElement* e) {
        keyed(m_taskPoints, e, "id", "taskpoint.xml", w, [&](int id) {
            TaskPointInfo p;
            p.id = id;
            p.tasks = {num32(e, "task1"), num32(e, "task2"), num32(e, "task3")};
            return p;
        });
    });

    // Only the number of rows matters here; their attributes are not read.
    loadRows(dir, "guideStep.xml", "guidestep", "item", w, [&](const XMLElement*) { ++m_guideSteps; });
}

const GrowthInfo* Tables::growth(const std::string& type) const {
    const auto it = m_growth.find(type);
    return it == m_growth.end() ? nullptr : &it->second;
}

int Tables::itemByIcon(const std::string& icon) const {
    if (icon.empty()) return 0;
    const auto it = m_itemByIcon.find(icon);
    return it == m_itemByIcon.end() ? 0 : it->second;
}

// upper_bound finds the first key greater than id, so id itself need not exist: with tasks 1, 3
// and 7, both 3 and 4 give 7, and 7 gives 0.
int Tables::nextTask(int id) const {
    const auto it = m_tasks.upper_bound(id);
    return it == m_tasks.end() ? 0 : it->first;
}

// Takes the largest task id over the city's points, whatever their order: points holding {1, 2, 3}
// and {4, 5, 6} give 6. Points that are not in the table are skipped, and a city with none of its
// points known gives 0.
int Tables::lastTaskOfCity(int cityId) const {
    const CityInfo* city = find(m_cities, cityId);
    if (!city) return 0;
    int last = 0;
    for (int pointId : city->points) {
        const TaskPointInfo* p = find(m_taskPoints, pointId);
        if (!p) continue;
        for (int t : p->tasks)
            if (t > last) last = t;
    }
    return last;
}

// A linear scan with an exact, case-sensitive match; if several packs share a name, the lowest id
// wins. The pointer refers into m_gems and lasts until the next load.
const GemInfo* Tables::gemByName(const std::string& name) const {
    for (const auto& [id, gem] : m_gems)
        if (gem.name == name) return &gem;
    return nullptr;
}

}  // namespace devserver
