// The shipped package: the twenty tables load through the engine's file loader with no assertion line,
// and the sample content is coherent (every id a table names exists, every picture and sound it names
// is in the package).
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <map>
#include <set>

#include "Check.h"
#include "Pack.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureData.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SheetParser.h"
#include "ResTestSupport.h"
#include "res/ResConfig.h"

#ifndef GAME_PACKAGE_DIR
#error "GAME_PACKAGE_DIR must name the built package"
#endif

namespace {

// Filled once in SetUpTestSuite and then read through has(). Being a set of bare strings, it does
// not say which sheet a frame came from, and a name that occurs twice is held once.
std::set<std::string> g_names;  // files and sheet frames of the package

// The tables are singletons, so one load serves the whole suite: each test reads the state
// SetUpTestSuite left behind, and a test that changed a table would change it for those after it.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // This has to come before the tables load, since it sets the search path and the mask hook
        // and purges cached entries. The trailing slash matters: useRoot appends "writable/"
        // directly to the string it gets.
        restest::useRoot(std::string(GAME_PACKAGE_DIR) + "/");
        // The mask is passed in explicitly here, while the engine's loader gets it through the
        // hook that useRoot installs.
        g_names = respack::packageNames(GAME_PACKAGE_DIR, deployment::kResourceMask);
        // Declared after useRoot, so the lines collected are those of the table loading below.
        restest::AssertCapture cap;
        for (const sLoadingTable& t : loadingTables()) {
            // The file name has to be set before Loading(), which takes no argument.
            t.table->setLoadingFile(t.file);
            t.table->Loading();
        }
        // The capture and its lines end with this function, so they are copied out for the first
        // test to judge.
        s_assertLines = cap.lines;
    }
    // Static because SetUpTestSuite is static and gtest builds a new fixture object for each test.
    static std::vector<std::string> s_assertLines;

    // The match is exact: a file goes by its path inside the package, such as
    // "bodypart/5/5_20001.png", a sheet frame by its frame name alone.
    static bool has(const std::string& name) { return g_names.count(name) > 0; }
};
std::vector<std::string> Package::s_assertLines;

// Many table fields, and the keys of several maps, are kept as text; the range checks and lookups
// below need them as integers.
int num(const std::string& s) { return resconfig::toInt(s.c_str()); }

}  // namespace

TEST_F(Package, TwentyTablesLoadWithoutAssertionLines) {
    // front() is evaluated only when the expectation fails, which means the list has at least one
    // line. On success the streamed part is skipped, so the empty vector is not touched.
    EXPECT_TRUE(s_assertLines.empty()) << s_assertLines.front();
    EXPECT_GE(CStringConfig::getHinstance()->size(), 200u);
    EXPECT_GE(CItemConfig::getHinstance()->size(), 20u);
    // Exact counts mark tables with a fixed shape: 25 pieces are 5 slots of 5, 80 rows are the
    // levels 1 to 80, 7 rows are the login days. The lower bounds leave room for content to grow.
    EXPECT_EQ(CEquipConfig::getHinstance()->size(), 25u);
    EXPECT_GE(CGemConfig::getHinstance()->size(), 1u);
    EXPECT_GE(CSkillConfig::getHinstance()->size(), 7u);
    // The floors fit together: 3 cities with 4 points each need 12 points, and 3 tasks on each
    // point make 36 tasks.
    EXPECT_GE(CCityMapConfig::getHinstance()->size(), 3u);
    EXPECT_GE(CTaskPointConfig::getHinstance()->size(), 12u);
    EXPECT_GE(CTaskConfig::getHinstance()->size(), 36u);
    EXPECT_EQ(CExpConfig::getHinstance()->size(), 80u);
    EXPECT_EQ(CLoginAwardConfig::getHinstance()->size(), 7u);
    EXPECT_GE(CAchieveConfig::getHinstance()->size(), 1u);
    EXPECT_GE(CRoleConfig::getHinstance()->size(), 36u);
    EXPECT_GE(CMonsterConfig::getHinstance()->size(), 1u);
    EXPECT_EQ(CArmatureConfig::getHinstance()->getArmatures().size(), 1u);
}

TEST_F(Package, CharactersSkillsAndEffectsAreLinked) {
    auto* roles = CRoleConfig::getHinstance();
    auto* skills = CSkillConfig::getHinstance();
    auto* effects = CEffectConfig::getHinstance();
    auto* growth = CBaseAttrValueConfig::getHinstance();
    // Ids 0 to 5 are the heroes. They must be present by exact id, because the loop below would
    // not notice a missing one.
    for (int hero = 0; hero <= 5; ++hero)
        EXPECT_NE(roles->getRoleConfigById(hero), nullptr) << "hero " << hero;
    for (auto& [id, r] : roles->getMap()) {
        EXPECT_NE(growth->getBaseAttrValue(r->Growth_Type), nullptr) << "character " << id;
        const int stars = num(r->Rare_Max);
        EXPECT_TRUE(stars >= 1 && stars <= 5) << "character " << id;
        // A skill id of 0 gets no exemption here, unlike the hit effect below: each of the three
        // columns must name a real skill.
        for (auto* s : {&r->Character_Skill1, &r->Character_Skill2, &r->Character_Skill3})
            EXPECT_NE(skills->getSkillById(num(*s)), nullptr) << "character " << id << " skill " << *s;
        for (auto* icon : {&r->Character_Icon1, &r->Character_Icon2, &r->Character_Icon3, &r->Character_Icon4,
                           &r->Character_Icon5})
            EXPECT_TRUE(has(*icon)) << *icon;
        char part[64];
        // The id is padded to five digits, so character 12 needs "bodypart/1/1_00012.png" and
        // "bodypart/14/14_00012.png". Adding a character therefore means adding both pictures.
        std::snprintf(part, sizeof part, "bodypart/1/1_%05d.png", num(id));
        EXPECT_TRUE(has(part)) << part;
        std::snprintf(part, sizeof part, "bodypart/14/14_%05d.png", num(id));
        EXPECT_TRUE(has(part)) << part;
        if (num(id) > 5) EXPECT_LE(num(id), 999) << "companions use the ids 6 to 999";
    }
    // These collect the distinct codes the skills use, to be compared with the full lists after
    // the loop.
    std::set<int> strategies, actions;
    for (auto& [id, s] : skills->getMap()) {
        const sEffectInfo* atk = effects->getEffectById(s->effectId);
        // An ASSERT, since atk is dereferenced next; it ends the whole test at the first skill
        // without an effect.
        ASSERT_NE(atk, nullptr) << "skill " << id;
        // With a negative PlayTime the effect needs a repeat count of at least 1. A PlayTime of
        // zero or more is not held to this.
        if (atk->PlayTime < 0) EXPECT_GE(num(atk->repet), 1) << "effect " << atk->id << " would never land";
        // Zero stands for no hit effect; any other value must exist.
        if (s->Hit_EffectID != 0)
            EXPECT_NE(effects->getEffectById(s->Hit_EffectID), nullptr) << "skill " << id;
        strategies.insert(num(s->moveStrategy));
        actions.insert(num(s->ActionStrategy));
        EXPECT_TRUE(has(s->Skill_Sound)) << s->Skill_Sound;
    }
    // Set equality works both ways: it fails when the sample skills leave a strategy unused and
    // also when a skill carries a code outside the list.
    EXPECT_EQ(strategies, (std::set<int>{19500, 19501, 19502, 19503, 19504, 19505, 19506}));
    EXPECT_EQ(actions, (std::set<int>{1, 2, 3, 4}));
    // These ids are looked up directly, whether or not a skill row names them.
    for (int fixed : {10000, 10001, 10002, 10003, 10004, 10005, 10006, 18499})
        EXPECT_NE(effects->getEffectById(fixed), nullptr) << "effect " << fixed;
    for (auto& [id, e] : effects->getMap()) {
        EXPECT_TRUE(has(e->plistFiles)) << e->plistFiles;
        EXPECT_TRUE(has(e->imageFile)) << e->imageFile;
        // Frame numbers are appended without padding and the end is exclusive: start 3 with count
        // 4 asks for the frames ending in 3.png, 4.png, 5.png and 6.png.
        for (int n = num(e->startFramNum); n < num(e->startFramNum) + num(e->frameCount); ++n)
            EXPECT_TRUE(has(e->frameName + std::to_string(n) + ".png")) << "effect " << id << " frame " << n;
    }
    for (auto& [id, m] : CMonsterConfig::getHinstance()->getMap())
        EXPECT_TRUE(has(m->Monster_Icon)) << m->Monster_Icon;
}

TEST_F(Package, ItemsEquipmentAndRecipesAreLinked) {
    auto* items = CItemConfig::getHinstance();
    for (auto& [id, it] : items->getMap()) {
        // Both ends are inclusive. Items (30000 to 30100), gems (35000 to 35009) and equipment
        // (20000 to 20999) have ranges that do not overlap, so an id belongs to one kind.
        EXPECT_TRUE(num(id) >= 30000 && num(id) <= 30100) << id;
        EXPECT_TRUE(has(it->Icon)) << it->Icon;
    }
    int battleItems = 0, other = 0;
    // The conditional picks which counter to increment. Types are compared as text, and "0" and
    // "2" are the battle kinds; the sample must hold at least one item on each side.
    for (auto& [id, it] : items->getMap())
        (it->Item_Type == "0" || it->Item_Type == "2" ? battleItems : other)++;
    EXPECT_GT(battleItems, 0);
    EXPECT_GT(other, 0);
    for (auto& [id, g] : CGemConfig::getHinstance()->getMap()) {
        EXPECT_TRUE(num(id) >= 35000 && num(id) <= 35009) << id;
        EXPECT_TRUE(has(g->Icon)) << g->Icon;
    }
    // Indexed by equipment type, 0 to 4.
    int perSlot[5] = {0, 0, 0, 0, 0};
    for (auto& [id, e] : CEquipConfig::getHinstance()->getMap()) {
        EXPECT_TRUE(num(id) >= 20000 && num(id) <= 20999) << id;
        const int type = num(e->Equip_Type);
        // This must stay an ASSERT ahead of the next line: type indexes both perSlot and kBones,
        // and a value outside 0 to 4 would run past them.
        ASSERT_TRUE(type >= 0 && type <= 4) << id;
        ++perSlot[type];
        EXPECT_TRUE(has(e->icon)) << e->icon;
        // The quality value completes a text key, so quality 3 needs a text named "quality3".
        EXPECT_TRUE(CStringConfig::getHinstance()->has("quality" + e->quality)) << "quality" << e->quality;
        // The body parts each equipment type dresses, by type. Type 0 with resource 20001 needs
        // "bodypart/15/15_20001.png"; type 2 needs five pictures; type 4 has an empty list, so its
        // loop does not run and its icon is the one picture checked.
        static const std::vector<std::vector<int>> kBones = {
            {15}, {14}, {5, 6, 3, 4, 2}, {9, 7, 10, 8, 11}, {}};
        for (int bone : kBones[type]) {
            const std::string part =
                "bodypart/" + std::to_string(bone) + "/" + std::to_string(bone) + "_" + e->Equip_Res + ".png";
            EXPECT_TRUE(has(part)) << part;
        }
    }
    for (int n : perSlot) EXPECT_EQ(n, 5);
    // These parts are named outright, so they must stay in the package even if no equipment row
    // uses resource 20001.
    for (const char* def : {"bodypart/5/5_20001.png", "bodypart/3/3_20001.png", "bodypart/2/2_20001.png",
                            "bodypart/9/9_20001.png", "bodypart/7/7_20001.png", "bodypart/10/10_20001.png",
                            "bodypart/8/8_20001.png"})
        EXPECT_TRUE(has(def)) << def;
    for (auto& [star, evo] : CEvoConfig::getHinstance()->getMap()) {
        for (auto* need : {&evo->SR_Need1, &evo->SR_Need2, &evo->SR_Need3, &evo->SR_Need4, &evo->SR_Need5})
            if (num(*need) != 0)
                EXPECT_NE(items->getItemInfoByTemplateId(num(*need)), nullptr) << "recipe " << star;
    }
    for (auto& [id, ch] : CChapterConfig::getHinstance()->getMap()) {
        // Loot has no such exemption: each of the eight columns must name an existing item, so 0
        // passes only if an item had that id.
        for (auto* loot : {&ch->Loot_Item1, &ch->Loot_Item2, &ch->Loot_Item3, &ch->Loot_Item4,
                           &ch->Loot_Item5, &ch->Loot_Item6, &ch->Loot_Item7, &ch->Loot_Item8})
            EXPECT_NE(items->getItemInfoByTemplateId(num(*loot)), nullptr)
                << "chapter " << id << " loot " << *loot;
    }
    for (auto* a : CAchieveConfig::getHinstance()->getList()) {
        // Pairs each icon with its count. The first element spells out std::pair so that the list
        // has a type; the other two braces convert to it. An award with a count of 0 is unused and
        // its icon may be anything.
        for (auto [icon, n] : {std::pair{&a->Award1_icon, a->Award1_Num},
                               {&a->Award2_icon, a->Award2_Num},
                               {&a->Award3_icon, a->Award3_Num}})
            if (n > 0) EXPECT_TRUE(has(*icon)) << "achievement " << a->id << " " << *icon;
    }
    int day = 1;
    for (auto* l : CLoginAwardConfig::getHinstance()->getList()) {
        // Checks order as well as content: the list must run 1, 2, 3 and so on without a gap,
        // which with the seven rows expected above ends at day 7.
        EXPECT_EQ(l->day, day++);
        EXPECT_TRUE(has(l->Icon)) << l->Icon;
    }
}

TEST_F(Package, WorldTasksAndChaptersAreLinked) {
    auto* cities = CCityMapConfig::getHinstance();
    auto* points = CTaskPointConfig::getHinstance();
    auto* tasks = CTaskConfig::getHinstance();
    // Gathers the tasks reached through cities and points, first to catch repeats and then to find
    // tasks that nothing reaches.
    std::set<int> tasksInPoints;
    for (auto& [id, c] : cities->getMap()) {
        EXPECT_TRUE(has(c->icon)) << c->icon;
        EXPECT_TRUE(has(c->mapBackground)) << c->mapBackground;
        for (int p : {c->taskPoint1, c->taskPoint2, c->taskPoint3, c->taskPoint4}) {
            const sTaskPointInfo* tp = points->getTaskPointById(p);
            // Needed before tp is read for its story and tasks.
            ASSERT_NE(tp, nullptr) << "city " << id << " point " << p;
            EXPECT_NE(CStoryConfig::getHinstance()->getStoryById(tp->storyId), nullptr) << "point " << p;
            for (int t : {tp->task1, tp->task2, tp->task3}) {
                EXPECT_NE(tasks->getTaskById(t), nullptr) << "point " << p << " task " << t;
                // insert().second is false for a task already seen. A point shared by two cities
                // shows up here too, because its three tasks come round again.
                EXPECT_TRUE(tasksInPoints.insert(t).second) << "task " << t << " in two points";
                // The lookup from task back to city must agree with the links followed from city
                // to point to task.
                EXPECT_EQ(cities->getCityIdByTaskId(t), id);
            }
        }
    }
    // Task 70000 is the challenge's battle background, on no point.
    ASSERT_NE(tasks->getTaskById(70000), nullptr);
    EXPECT_EQ(tasksInPoints.count(70000), 0u);
    // The one added is task 70000. With 36 tasks on points the table must hold 37 rows; a larger
    // table means a task that no city leads to.
    EXPECT_EQ(tasksInPoints.size() + 1, tasks->size()) << "every other task belongs to a point";
    // The map's last key has to equal the constant, so a task added at the end of the table needs
    // kLastTaskId changed with it.
    EXPECT_EQ(tasks->getMap().rbegin()->first, CCityMapConfig::kLastTaskId);
    EXPECT_NE(points->getTaskPointById(80001), nullptr) << "the guide enters task point 80001 of city 1";
    // Pins the city the lookup gives for 80000: the same one as for 70359.
    EXPECT_EQ(cities->getCityIdByTaskId(80000), cities->getCityIdByTaskId(70359));
    for (auto& [id, t] : tasks->getMap()) {
        for (auto* ch : {&t->Chapter_ID1, &t->Chapter_ID2, &t->Chapter_ID3})
            EXPECT_NE(CChapterConfig::getHinstance()->getChapterInfoById(num(*ch)), nullptr) << "task " << id;
        EXPECT_TRUE(has(t->taskIcon)) << t->taskIcon;
        EXPECT_TRUE(has(t->loopImagId)) << t->loopImagId;
        EXPECT_TRUE(has(t->Battle_Scenes_ID)) << t->Battle_Scenes_ID;
        EXPECT_GE(num(t->turn), 1);
    }
    for (int lv = 1; lv <= 80; ++lv) {
        const sExpInfo* e = CExpConfig::getHinstance()->getExpByLevel(lv);
        ASSERT_NE(e, nullptr) << lv;
        // This includes level 80, which has no level after it but still needs a value above 0.
        EXPECT_GT(num(e->ExpNext), 0) << "level " << lv << ": the experience bar divides by it";
    }
}

TEST_F(Package, TextsUsedAsFormatsHoldExactlyTheirConversions) {
    auto* s = CStringConfig::getHinstance();
    // Each value lists the conversions of a text in order, so "dd" is a text that takes two
    // integers. A text whose conversions change must change here and at the place that formats it.
    const std::map<std::string, std::string> formats = {
        {"xingdonglitishi", "dd"}, {"kaiqixunwen", "dd"}, {"gengxinzhong", "d"}, {"loginAwardDay", "d"}};
    for (const auto [key, text] : s->entries()) {
        auto it = formats.find(std::string(key));
        // A key outside the map must have no conversion at all; an accidental one in an ordinary
        // text fails here.
        EXPECT_EQ(CStringConfig::conversionsOf(std::string(text)), it == formats.end() ? "" : it->second)
            << key << " = " << text;
    }
    // Keys the screens name, each with a text.
    const char* keys[] = {"lianjieshibai",
                          "fuwuqixuanze",
                          "qu",
                          "weihu",
                          "liuchang",
                          "yongji",
                          "shurunicheng",
                          "juesemiaoshu",
                          "czleixing",
                          "czleixing1",
                          "shengming",
                          "gongji",
                          "fangyu",
                          "shanbi",
                          "baoji",
                          "chuangjianshibai",
                          "duocichuangjian",
                          "nichengzhanyong",
                          "jiasutishi",
                          "manjijingyan",
                          "yijingpeizhi",
                          "xingdonglitishi",
                          "huifutishi",
                          "huanyinghuilai",
                          "nickname",
                          "leaderposerror",
                          "teamcounterror",
                          "duiwupeizhiok",
                          "servererror",
                          "duiyuanchongfu",
                          "userorpwderror",
                          "systemError",
                          "duizhangbunengbian",
                          "baoshibuzu",
                          "kaiqixunwen",
                          "querenchushou",
                          "fanmaishuliang",
                          "xuyaojinbi",
                          "huodejingyan",
                          "peizhibucunzai",
                          "ci",
                          "jinengshuoming",
                          "xingji",
                          "dengji",
                          "zhanji",
                          "haoyou",
                          "zuihoushangxian",
                          "tianyiqian",
                          "fasongzhe",
                          "tian",
                          "haoyoushanchushibai",
                          "miyinei",
                          "miyiwai",
                          "juliqujian",
                          "zhandoujiacheng",
                          "dangqianzhanli",
                          "zhanli",
                          "shengli",
                          "paiming",
                          "wujiangli",
                          "lingquchenggong",
                          "danjia",
                          "chiyoushuliang",
                          "xiaoguo",
                          "zhuangbeixinxi",
                          "xiandingdengji",
                          "pinzhi",
                          "xinxi",
                          "miaoshu",
                          "dangqiandengji",
                          "gengxinzhong",
                          "xiazaiapk",
                          "xinshuju",
                          "gengxinchenggong",
                          "gengxinshibai",
                          "quedingtuichu",
                          "faxinren",
                          "shengyushijian",
                          "guanbi",
                          "jinhuajieguo1",
                          "jinhuajieguo2",
                          "jinhuajieguo10",
                          "hechengjieguo3",
                          "hechengjieguo5",
                          "daojuchushoujieguo2",
                          "UpdateCharacterEquip7",
                          "saomiaoresult0"};
    for (const char* k : keys) EXPECT_TRUE(s->has(k)) << k;
    // Result texts are found by prefix and number, as in "jinhuajieguo0" to "jinhuajieguo10". The
    // 17 prefixes with 11 numbers each make 187 keys that must exist.
    for (const char* op :
         {"apBuyResult", "chengjiujieguo", "chushoujieguo", "daojuchushoujieguo", "daojugoumai",
          "duizhanjieguo", "hechengjieguo", "huoqufujian", "jiahaoyou", "jinhuajieguo", "kaiqijieguo",
          "mailfasongjieguo", "saomiaoresult", "UpdateCharacterEquip", "zhandoujieguo",
          "zhuangbeichushoujieguo", "zhuangbeigoumai"})
        for (int n = 0; n <= 10; ++n) EXPECT_TRUE(s->has(op + std::to_string(n))) << op << n;
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(s->has("jinnengleixing" + std::to_string(n)));
    for (int n = 0; n <= 6; ++n) EXPECT_TRUE(s->has("mailType" + std::to_string(n)));
    // Each growth type needs a text of its own, so a new row in the growth table also needs a new
    // "czleixing" key.
    for (auto& [g, v] : CBaseAttrValueConfig::getHinstance()->getMap())
        EXPECT_TRUE(s->has("czleixing" + g)) << g;
}

TEST_F(Package, AlbumsAndArmature) {
    const auto roles = CRoleConfig::getHinstance()->getTuJianRoles();
    EXPECT_FALSE(roles.empty());
    for (auto& e : roles) {
        // The index counts from zero, giving five values.
        EXPECT_TRUE(e.starIndex >= 0 && e.starIndex <= 4);
        EXPECT_TRUE(has(e.picture)) << e.picture;
    }
    const auto equips = CEquipConfig::getHinstance()->getAllTuJianEquips();
    EXPECT_FALSE(equips.empty());
    // Strictly smaller: an album that listed each piece of equipment would fail.
    EXPECT_LT(equips.size(), CEquipConfig::getHinstance()->size()) << "some pieces stay out of the album";
    const auto& arm = CArmatureConfig::getHinstance()->getArmatures()[0];
    for (auto* f : {&arm.pngFile, &arm.plistFiles, &arm.jsonFile}) EXPECT_TRUE(has(*f)) << *f;
    EXPECT_TRUE(arm.registered);
    const engine::ArmatureData* base = engine::ArmatureDataManager::getInstance()->getArmatureData("baseAni");
    ASSERT_NE(base, nullptr) << "the fighters create \"baseAni\" by name";
    EXPECT_EQ(base->bones.size(), 15u);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("baseAni_5.png")) << "its skins";
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("wufachakan.png")) << "the ui sheets";
    // Every sheet of config/image.xml is registered, found through the search paths (here: the package).
    const std::string root = std::string(GAME_PACKAGE_DIR) + "/";
    // The registered names are full paths, while has() expects paths inside the package, so the
    // root is cut off below.
    const auto& sheets = CImageConfig::getHinstance()->getRegisteredSheets();
    EXPECT_EQ(sheets.size(), 6u);
    for (auto& [plist, tex] : sheets) {
        // rfind with position 0 tests for a prefix. It guards the substr calls that follow, which
        // would cut a path from another root at the wrong place.
        ASSERT_EQ(plist.rfind(root, 0), 0u) << plist;
        EXPECT_TRUE(has(plist.substr(root.size()))) << plist;
        EXPECT_TRUE(has(tex.substr(root.size()))) << tex;
    }
}

TEST_F(Package, GuideTablesAreLinked) {
    // The guide's own loader lives elsewhere; its three files are plain tables read the same way.
    std::string steps, points, npcs;
    ASSERT_TRUE(resconfig::readFile("config/guideStep.xml", steps));
    ASSERT_TRUE(resconfig::readFile("config/enablePoint.xml", points));
    ASSERT_TRUE(resconfig::readFile("config/npcInfo.xml", npcs));
    // Turns a flat table into rows of attribute name to value. Rows are keyed by the attribute
    // attr, or numbered from 1 in file order when attr is null. A parse failure or a missing root
    // element gives an empty map, which the checks on the result then report.
    auto ids = [](const std::string& xml, const char* root, const char* attr) {
        tinyxml2::XMLDocument doc;
        std::map<int, std::map<std::string, std::string>> out;
        if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.FirstChildElement(root))
            return out;
        int n = 0;
        for (auto* e = doc.FirstChildElement(root)->FirstChildElement("item"); e;
             e = e->NextSiblingElement("item")) {
            // Two items with the same id share one row, the later attributes overwriting the
            // earlier, so duplicates are merged and not reported.
            auto& row = out[attr ? e->IntAttribute(attr) : ++n];
            for (auto* a = e->FirstAttribute(); a; a = a->Next()) row[a->Name()] = a->Value();
        }
        return out;
    };
    const auto stepRows = ids(steps, "guidestep", nullptr), pointRows = ids(points, "enablepoint", "id"),
               npcRows = ids(npcs, "npcinfo", "id");
    ASSERT_EQ(stepRows.size(), 25u) << "steps 1 to 25";
    for (auto& [n, st] : stepRows) {
        // The steps were numbered by position, so this demands that their ids run from 1 in file
        // order with no gap.
        EXPECT_EQ(num(st.at("id")), n);
        // Comes before the at() below, which would throw on a missing point instead of naming the
        // step.
        ASSERT_TRUE(pointRows.count(num(st.at("touchPoint")))) << "step " << n;
        EXPECT_TRUE(has(pointRows.at(num(st.at("touchPoint"))).at("maskImage"))) << "step " << n;
        const int npc = num(st.at("npcInfoId")), arrow = num(st.at("arrowPointId"));
        // An npc or arrow id of 0 means the step has none.
        if (npc) {
            ASSERT_TRUE(npcRows.count(npc)) << "step " << n;
            // The npc's own position is also a row of the point table, one link further on.
            EXPECT_TRUE(pointRows.count(num(npcRows.at(npc).at("npcPointId")))) << "npc " << npc;
        }
        if (arrow) EXPECT_TRUE(pointRows.count(arrow)) << "step " << n;
    }
    for (const char* f : {"config/userProtocol.xml", "config/gameStory.xml", "ui/loading/npc.png",
                          "ui/loading/xiaojiantou.png", "ui/loading/shouji.png", "queding2.png"})
        EXPECT_TRUE(has(f)) << f;
}

TEST_F(Package, VerTxtIsPlain) {
    std::string ver;
    ASSERT_TRUE(resconfig::readFile("ver.txt", ver));
    // XOR with the same value undoes itself: the loader's hook has already masked the plain bytes
    // once, and this second pass brings back the stored text.
    for (auto& c : ver) c = static_cast<char>(c ^ deployment::kResourceMask);  // the readers' second mask
    EXPECT_NE(ver.find('#'), std::string::npos) << ver;
    EXPECT_EQ(ver.find('\n'), std::string::npos);
}

// What the packer writes is what the engine's readers accept.
TEST_F(Package, EngineReadersAcceptSheetsTexturesAndTheArmature) {
    int sheets = 0;
    for (auto& f : respack::listFiles(GAME_PACKAGE_DIR)) {
        // The length test comes first because size() is unsigned: for a name under 6 characters,
        // size() - 6 would wrap to a huge position and compare would throw.
        if (f.size() < 6 || f.compare(f.size() - 6, 6, ".plist") != 0) continue;
        std::string xml;
        ASSERT_TRUE(resconfig::readFile(f, xml)) << f;
        engine::SheetDesc sheet;
        std::string err;
        ASSERT_TRUE(engine::parseSpriteSheet(xml.data(), xml.size(), sheet, &err)) << f << ": " << err;
        EXPECT_FALSE(sheet.frames.empty()) << f;
        // Keeps the folder with its slash, since the sheet names its texture relative to itself.
        // For a sheet at the package root rfind gives npos, and npos + 1 is 0, so dir is empty.
        const std::string dir = f.substr(0, f.rfind('/') + 1);
        std::vector<unsigned char> tex;
        ASSERT_TRUE(engine::FileUtils::getInstance()->getFileData(dir + sheet.textureFileName, tex)) << f;
        // Only .pvr.ccz textures are decoded and measured against their frames; for others it is
        // enough that the file can be read.
        if (sheet.textureFileName.size() > 8 &&
            sheet.textureFileName.compare(sheet.textureFileName.size() - 8, 8, ".pvr.ccz") == 0) {
            engine::RawImage img;
            ASSERT_TRUE(engine::decodePvrCcz(tex.data(), tex.size(), img, &err)) << f << ": " << err;
            for (auto& fr : sheet.frames) {
                // Equality is allowed because x + w is the first column past the frame: a frame at
                // 1000 with width 24 just fits a picture 1024 wide.
                EXPECT_LE(fr.x + fr.w, img.width) << fr.name;
                EXPECT_LE(fr.y + fr.h, img.height) << fr.name;
            }
        }
        ++sheets;
    }
    EXPECT_GE(sheets, 6);
    const auto& arm = CArmatureConfig::getHinstance()->getArmatures().at(0);
    std::string json;
    ASSERT_TRUE(resconfig::readFile(arm.jsonFile, json));
    // A fresh object parsed from the file, so this checks the packed JSON itself and not the copy
    // the manager already holds.
    engine::ArmatureData data;
    std::string err;
    ASSERT_TRUE(engine::parseArmatureJson(json.data(), json.size(), data, &err)) << err;
    EXPECT_EQ(data.name, "baseAni");
    // Bones are named by number, "1" to "15", and a negative index means the name was not found.
    // The body part folders checked earlier use the same kind of number.
    for (int b = 1; b <= 15; ++b) EXPECT_GE(data.boneIndex(std::to_string(b)), 0) << "bone " << b;
    for (const char* m : {"kanren", "shejian", "shifa", "shouji", "daiji", "paobu", "daodisiwang"})
        EXPECT_NE(data.movement(m), nullptr) << m;
    // A bone may have no picture of its own; only those that name one are checked.
    for (auto& bone : data.bones)
        if (!bone.display.empty()) EXPECT_TRUE(has(bone.display)) << bone.display;
}
