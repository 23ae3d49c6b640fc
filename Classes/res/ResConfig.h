#pragma once
// The configuration tables: one class per XML file under config/, each filled once by Loading() and
// read-only afterwards. Records are owned by their table; consumers keep plain pointers to them.
// Numeric attributes the game converts where it uses them are kept as text, as the files hold them.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Singleton.h"
#include "res/ILoadingInterface.h"

namespace tinyxml2 {
class XMLElement;
}

// ---------------------------------------------------------------- records

struct sItemConfigInfo {
    std::string id;
    std::string name;
    std::string desc1;
    std::string desc2;
    std::string Item_Type;
    std::string Item_Keep;
    std::string Icon;
    std::string levelLimit;
    std::string Item_Level;
    std::string Effect_NV;
    std::string price;
    std::string moneyType;
    std::string SellingPrice;
    std::string Item_Function;
};

struct sEquipInfo {
    std::string id;
    std::string name;
    std::string Equip_Type;  // 0 weapon, 1 helmet, 2 chest, 3 pants, 4 jewelry
    std::string quality;
    std::string Suit_ID;
    std::string levelLimit;
    std::string EquipS_Max;
    std::string Equip_HP;
    std::string Equip_Atk;
    std::string Equip_Def;
    std::string Equip_dodge;
    std::string Equip_Crit;
    std::string Equip_Water;
    std::string Equip_Fire;
    std::string Equip_Wood;
    std::string Equip_Light;
    std::string Equip_Dark;
    std::string Equip_Skill;
    std::string price;
    std::string moneyType;
    std::string SellingPrice;
    std::string icon;  // "equip/<Equip_Res>.png", built at load
    std::string Equip_Res;
    std::string desc1;
    std::string desc2;
    std::string Atlas;  // "1": shown in the collection album
};

struct sGemInfo {
    std::string id;
    std::string name;
    std::string Price;
    std::string moneyType;
    std::string Icon;
};

struct sRoleInfo {
    std::string Character_ID;  // 0 to 5: the player's own hero
    std::string Character_Name_Title;
    std::string Character_Name_Name;
    std::string Rare_Max;
    std::string Character_Gender;
    std::string Growth_Type;
    std::string Character_Match;
    std::string Character_Skill1;
    std::string Skill1_Level;
    std::string Character_Skill2;
    std::string Skill2_Level;
    std::string Character_Skill3;
    std::string Skill_Level;
    std::string Character_Exp;
    std::string Character_Icon;
    std::string Atlas;
    std::string Character_Des;
    std::string Character_Icon1;
    std::string Character_Icon2;
    std::string Character_Icon3;
    std::string Character_Icon4;
    std::string Character_Icon5;
};

struct sEvoInfo {
    std::string SR_Current;
    std::string SR_Need1;
    std::string SR_Need1_NO;
    std::string SR_Need2;
    std::string SR_Need2_NO;
    std::string SR_Need3;
    std::string SR_Need3_NO;
    std::string SR_Need4;
    std::string SR_Need4_NO;
    std::string SR_Need5;
    std::string SR_Need5_NO;
    std::string SR_Cost;
};

struct sBaseAttrValue {
    std::string Growth_type;
    std::string Character_HP;
    std::string Character_Atk;
    std::string Character_Def;
    std::string Character_Dodge;
    std::string Character_Crit;
};

struct sExpInfo {
    short Lv = 0;
    std::string ExpNext;
    std::string ExpTotal;
};

struct sChapterConfig {
    std::string Chapter_ID;
    std::string Loot_Item1;
    std::string Loot_Item2;
    std::string Loot_Item3;
    std::string Loot_Item4;
    std::string Loot_Item5;
    std::string Loot_Item6;
    std::string Loot_Item7;
    std::string Loot_Item8;
};

struct sSkillInfo {
    int id = 0;
    std::string name;
    int effectId = 0;
    int Hit_EffectID = 0;
    std::string moveStrategy;  // flight strategy 19500 to 19506
    std::string desc;
    std::string ATK_Type;
    std::string ATK_Times;
    std::string Skill_Type;
    std::string ActionStrategy;  // 1 melee, 2 ranged, 3 magic, 4 none
    std::string Skill_Sound;
};

struct sEffectInfo {
    int id = 0;
    std::string plistFiles;
    std::string imageFile;
    std::string frameName;
    std::string startFramNum;
    std::string frameCount;
    std::string speed;
    std::string repet;
    float PlayTime = 0;
    float Coordinate = 0;
    bool E_Rotate = false;
    bool E_FlipX = false;
};

struct sMonsterInfo {
    int Monster_ID = 0;
    std::string Monster_Name;
    std::string Monster_Icon;
};

struct sCityMapInfo {
    int id = 0;
    std::string name;
    int mapPosX = 0;
    int mapPosY = 0;
    std::string icon;
    std::string pos;
    std::string mapBackground;
    int taskPoint1 = 0;
    int taskPoint2 = 0;
    int taskPoint3 = 0;
    int taskPoint4 = 0;
};

struct sTaskPointInfo {
    int id = 0;
    int taskPosX = 0;
    int taskPosY = 0;
    std::string name;
    std::string buttonImage = "jinseanniu.png";
    int task1 = 0;
    int task2 = 0;
    int task3 = 0;
    int storyId = 0;
};

struct sStoryInfo {
    int id = 0;
    std::string desc;
};

struct sTaskInfo {
    int Quest_ID = 0;
    std::string taskName;
    std::string needAction;
    int Quest_LV = 0;
    bool Chapter_Type = false;
    std::string turn;
    std::string taskIcon;
    std::string loopImagId;
    std::string Battle_Scenes_ID;
    std::string Chapter_ID1;
    std::string Chapter_ID2;
    std::string Chapter_ID3;
};

struct sAchieveInfo {
    int id = 0;
    std::string name;
    std::string desc;
    std::string Award1_icon;
    int Award1_Num = 0;
    std::string Award2_icon;
    int Award2_Num = 0;
    std::string Award3_icon;
    int Award3_Num = 0;
};

struct sLoginAward {
    int day = 0;
    std::string Icon;
    int itemCount = 0;
};

// One entry of the collection album.
struct sTuJianItemInfo {
    int id = 0;           // Character_ID or equipment id
    std::string picture;  // shown once collected
    std::string name;
    int starIndex = -1;  // 0 to 4 for a character at star 1 to 5, -1 for equipment
};

// ---------------------------------------------------------------- conversions shared by the tables

namespace resconfig {
// Decimal conversion as the files are read: optional sign, digits up to the first other character,
// saturated to the int range; no digits gives 0.
int toInt(const char* text);
float toFloat(const char* text);
// True when the text is present and differs from "0".
bool toFlag(const char* text);
// Reads the whole file through the engine's file loader (search paths and resource mask apply).
bool readFile(const std::string& path, std::string& out);
// Parses `data`, returns the root element named `root` or null (then one assertion line is logged
// with `function` and `line`).
tinyxml2::XMLElement* parseRoot(void* doc, const std::string& data, const char* root, const char* function,
                                int line);
}  // namespace resconfig

// ---------------------------------------------------------------- tables

// Owns the records of a keyed table; a later row with a used key replaces (and frees) the earlier one.
template <class Key, class Rec>
class CKeyedTable {
public:
    using Map = std::map<Key, Rec*>;
    CKeyedTable() = default;
    CKeyedTable(const CKeyedTable&) = delete;
    CKeyedTable& operator=(const CKeyedTable&) = delete;
    ~CKeyedTable() { clearRecords(); }

    // Every record, in ascending key order.
    const Map& getMap() const { return m_map; }
    Rec* find(const Key& key) const {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }
    size_t size() const { return m_map.size(); }

protected:
    void insertRecord(const Key& key, Rec* rec) {
        // Files mostly list rows in key order: then the new key goes at the end without a search.
        auto it = (m_map.empty() || m_map.rbegin()->first < key) ? m_map.end() : m_map.lower_bound(key);
        if (it != m_map.end() && !(key < it->first)) {
            delete it->second;
            it->second = rec;
        } else {
            m_map.emplace_hint(it, key, rec);
        }
    }
    void clearRecords() {
        for (auto& kv : m_map) delete kv.second;
        m_map.clear();
    }
    Map m_map;
};

// Owns the records of a list table, in file order.
template <class Rec>
class CListTable {
public:
    CListTable() = default;
    CListTable(const CListTable&) = delete;
    CListTable& operator=(const CListTable&) = delete;
    ~CListTable() { clearRecords(); }
    const std::vector<Rec*>& getList() const { return m_list; }
    size_t size() const { return m_list.size(); }

protected:
    void clearRecords() {
        for (Rec* r : m_list) delete r;
        m_list.clear();
    }
    std::vector<Rec*> m_list;
};

// config/image.xml: registers each sprite sheet (filePath + ".plist" with filePath + ".pvr.ccz") with the
// engine's sprite-frame cache. A copy in the writable (update) folder wins; otherwise the sheet is taken
// where the search paths find it (the data folder first), with the texture of that same folder.
class CImageConfig : public ILoadingInterface, public CSingleton<CImageConfig> {
public:
    void Loading() override;
    // The sheets the last Loading() registered, as (sheet, texture) paths, in file order.
    const std::vector<std::pair<std::string, std::string>>& getRegisteredSheets() const { return m_sheets; }

private:
    std::vector<std::pair<std::string, std::string>> m_sheets;
};

// config/Armature.xml: registers each skeletal animation with the engine's armature data manager.
class CArmatureConfig : public ILoadingInterface, public CSingleton<CArmatureConfig> {
public:
    struct sArmatureFiles {
        std::string pngFile;
        std::string plistFiles;
        std::string jsonFile;
        bool registered = false;
    };
    void Loading() override;
    const std::vector<sArmatureFiles>& getArmatures() const { return m_rows; }

private:
    std::vector<sArmatureFiles> m_rows;
};

// config/string.xml: display text by key. Every key and text lives in one buffer; rows are views of it,
// found through a flat open-addressed index (no allocation per row).
class CStringConfig : public ILoadingInterface, public CSingleton<CStringConfig> {
public:
    void Loading() override;
    // The text for `key`; the key itself when the table has no such key.
    std::string operator[](const std::string& key) const;
    bool has(const std::string& key) const { return findRow(key) != kNoRow; }
    // The text for `key`, or null when absent. Valid until the table is loaded or changed again.
    const char* find(std::string_view key, std::size_t* length = nullptr) const;
    // Sets the text of `key` (added when absent).
    void set(std::string_view key, std::string_view text);
    std::size_t size() const { return m_rows.size(); }

    // Every key and its text, in file order (a key given twice keeps its first place and its last text).
    class Entries {
    public:
        class Iterator {
        public:
            std::pair<std::string_view, std::string_view> operator*() const { return m_table->entry(m_row); }
            Iterator& operator++() {
                ++m_row;
                return *this;
            }
            bool operator!=(const Iterator& o) const { return m_row != o.m_row; }

        private:
            friend class Entries;
            Iterator(const CStringConfig* t, std::size_t row) : m_table(t), m_row(row) {}
            const CStringConfig* m_table;
            std::size_t m_row;
        };
        Iterator begin() const { return Iterator(m_table, 0); }
        Iterator end() const { return Iterator(m_table, m_table->m_rows.size()); }

    private:
        friend class CStringConfig;
        explicit Entries(const CStringConfig* t) : m_table(t) {}
        const CStringConfig* m_table;
    };
    Entries entries() const { return Entries(this); }

    // The text for `key` when it is safe to use as a printf format with the given conversions, one letter
    // each in order (e.g. "dd" for two ints, "s" for one text, "" for none; "%%" is always allowed);
    // otherwise the key, with any '%' doubled so that it prints as itself.
    std::string getFormat(const std::string& key, const char* conversions) const;
    // The conversion letters a format holds, in order ("%5.2f" gives 'f'); '?' for one that is not simple.
    static std::string conversionsOf(const std::string& format);

private:
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
    struct Row {
        std::uint32_t key, keyLength, text, textLength;  // places in m_chars
    };
    std::size_t findRow(std::string_view key) const;
    std::pair<std::string_view, std::string_view> entry(std::size_t row) const;
    void clear();
    void indexFor(std::size_t rows);
    void add(std::string_view key, std::string_view text);

    std::string m_chars;                 // keys and texts one after another
    std::vector<Row> m_rows;             // file order
    std::vector<std::uint32_t> m_slots;  // row + 1 by key hash, 0 free; a power of two, at most half full
};

class CItemConfig : public ILoadingInterface,
                    public CKeyedTable<std::string, sItemConfigInfo>,
                    public CSingleton<CItemConfig> {
public:
    void Loading() override;
    sItemConfigInfo* getItemInfoByTemplateId(int id) const;
};

class CEquipConfig : public ILoadingInterface,
                     public CKeyedTable<std::string, sEquipInfo>,
                     public CSingleton<CEquipConfig> {
public:
    void Loading() override;
    sEquipInfo* getEquipById(int id) const;
    // Equip_Type of the piece, or 5 (one past the last slot) when the id is missing.
    int getEquipTypeById(int id) const;
    // Album entries (Atlas "1"), ascending key order; built on the first call and kept.
    std::vector<sTuJianItemInfo> getAllTuJianEquips();

private:
    std::vector<sTuJianItemInfo> m_tuJian;
    bool m_tuJianBuilt = false;
};

class CGemConfig : public ILoadingInterface,
                   public CKeyedTable<std::string, sGemInfo>,
                   public CSingleton<CGemConfig> {
public:
    void Loading() override;
    sGemInfo* getGemById(int id) const;
};

class CSkillConfig : public ILoadingInterface,
                     public CKeyedTable<int, sSkillInfo>,
                     public CSingleton<CSkillConfig> {
public:
    void Loading() override;
    sSkillInfo* getSkillById(int id) const { return find(id); }
};

class CCityMapConfig : public ILoadingInterface,
                       public CKeyedTable<int, sCityMapInfo>,
                       public CSingleton<CCityMapConfig> {
public:
    static constexpr int kLastTaskId = 70359;
    void Loading() override;
    sCityMapInfo* getCityMapById(int id) const { return find(id); }
    // City id (or point index 0 to 3) of the task point holding the task; -1 when none does. Task ids
    // above the last task count as the last task.
    int getCityIdByTaskId(int taskId) const;
    int getCityPointIndexByTaskId(int taskId) const;
};

class CTaskPointConfig : public ILoadingInterface,
                         public CKeyedTable<int, sTaskPointInfo>,
                         public CSingleton<CTaskPointConfig> {
public:
    void Loading() override;
    sTaskPointInfo* getTaskPointById(int id) const { return find(id); }
};

class CStoryConfig : public ILoadingInterface,
                     public CKeyedTable<int, sStoryInfo>,
                     public CSingleton<CStoryConfig> {
public:
    void Loading() override;
    sStoryInfo* getStoryById(int id) const { return find(id); }
};

class CTaskConfig : public ILoadingInterface,
                    public CKeyedTable<int, sTaskInfo>,
                    public CSingleton<CTaskConfig> {
public:
    void Loading() override;
    sTaskInfo* getTaskById(int questId) const { return find(questId); }
};

class CChapterConfig : public ILoadingInterface,
                       public CKeyedTable<std::string, sChapterConfig>,
                       public CSingleton<CChapterConfig> {
public:
    void Loading() override;
    sChapterConfig* getChapterInfoById(int id) const;
};

class CAchieveConfig : public ILoadingInterface,
                       public CListTable<sAchieveInfo>,
                       public CSingleton<CAchieveConfig> {
public:
    void Loading() override;
};

class CLoginAwardConfig : public ILoadingInterface,
                          public CListTable<sLoginAward>,
                          public CSingleton<CLoginAwardConfig> {
public:
    void Loading() override;
};

class CExpConfig : public ILoadingInterface,
                   public CKeyedTable<short, sExpInfo>,
                   public CSingleton<CExpConfig> {
public:
    void Loading() override;
    sExpInfo* getExpByLevel(int level) const;
};

class CEffectConfig : public ILoadingInterface,
                      public CKeyedTable<int, sEffectInfo>,
                      public CSingleton<CEffectConfig> {
public:
    void Loading() override;
    sEffectInfo* getEffectById(int id) const { return find(id); }
};

class CRoleConfig : public ILoadingInterface,
                    public CKeyedTable<std::string, sRoleInfo>,
                    public CSingleton<CRoleConfig> {
public:
    void Loading() override;
    sRoleInfo* getRoleConfigById(int id) const;
    // Album entries: per character with Atlas 1, one per star rank up to Rare_Max (at most five).
    std::vector<sTuJianItemInfo> getTuJianRoles();

private:
    std::vector<sTuJianItemInfo> m_tuJian;
    bool m_tuJianBuilt = false;
};

class CEvoConfig : public ILoadingInterface,
                   public CKeyedTable<std::string, sEvoInfo>,
                   public CSingleton<CEvoConfig> {
public:
    void Loading() override;
    sEvoInfo* getEvoInfo(int id) const;
};

class CBaseAttrValueConfig : public ILoadingInterface,
                             public CKeyedTable<std::string, sBaseAttrValue>,
                             public CSingleton<CBaseAttrValueConfig> {
public:
    void Loading() override;
    sBaseAttrValue* getBaseAttrValue(const std::string& growthType) const { return find(growthType); }
    sBaseAttrValue* getBaseAttrValue(int growthType) const;
};

class CMonsterConfig : public ILoadingInterface,
                       public CKeyedTable<int, sMonsterInfo>,
                       public CSingleton<CMonsterConfig> {
public:
    void Loading() override;
    sMonsterInfo* getMonsterById(int id) const { return find(id); }
};

// The twenty tables in the order the loading screen loads them, each with its file (the instance is
// made on first use). Later tables look rows of earlier ones up, so the order matters.
struct sLoadingTable {
    ILoadingInterface* table;
    const char* file;
};
std::vector<sLoadingTable> loadingTables();
