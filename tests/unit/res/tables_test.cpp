// The configuration tables on small fixture files, read through the engine's file loader (masked bytes).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Codecs.h"
#include "ResTestSupport.h"
#include "Sheet.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/SpriteFrameCache.h"
#include "res/ResConfig.h"

namespace {

// Fixture for the table tests. The test framework builds a new fixture object per test, so each
// test has its own `root` folder and starts with no table files. The usual path is: SetUp points
// the engine at that folder, `load` writes a masked fixture file there and has the table parse it,
// and the test then queries the table.
class Tables : public ::testing::Test {
protected:
    void SetUp() override { restest::useRoot(root.dir()); }
    // A test may change the search paths of the shared file loader, as the sheet test at the end
    // does. Destroying the instance keeps those settings from reaching the next test.
    void TearDown() override { engine::FileUtils::destroyInstance(); }
    // Loads `xml` as `file` into `table`.
    template <class T>
    void load(T& table, const std::string& file, const std::string& xml) {
        // The order matters: Loading() takes no argument, so both the file and its name must be in
        // place before the call. Loading a second table under the same name overwrites the earlier
        // file, which is fine once the first table has been parsed.
        root.putMasked(file, xml);
        table.setLoadingFile(file);
        table.Loading();
    }
    // TearDown runs before the fixture's members are destroyed, so this object outlives the file
    // loader instance that was pointed at its folder.
    restest::TempRoot root;
};

// Three points with a gap in the ids. 80001 has a position and a name while the other two lack
// them, which gives the missing-attribute checks something to read. 70359 is the highest task in
// the table.
const char* kPoints = R"(<taskpoint>
  <item id="80001" taskPosX="10" taskPosY="20" name="A" task1="70001" task2="70002" task3="70003" storyId="1"/>
  <item id="80002" task1="70004" task2="70005" task3="70006"/>
  <item id="80005" task1="70007" task2="70008" task3="70359"/>
</taskpoint>)";
// City 2 stands before city 1 so that ordering by id can be told from file order. City 1 names
// point 80999, which kPoints lacks, between two valid points. Unused slots hold 0.
const char* kCities = R"(<map>
  <item id="2" name="Second" taskPoint1="80005" taskPoint2="0" taskPoint3="0" taskPoint4="0"/>
  <item id="1" name="First" taskPoint1="80001" taskPoint2="80999" taskPoint3="80002" taskPoint4="0"/>
</map>)";

}  // namespace

// The two "zz" rows stand at opposite ends of the file and the two "dup" rows side by side, so
// replacement is checked both for distant and for neighbouring duplicates.
TEST_F(Tables, StringLookupsAndLaterRowsWin) {
    CStringConfig t;
    load(t, "config/string.xml", R"(<root>
    <string key="zz" value="early"/>
    <string key="hello" value="Hello"/>
    <string key="dup" value="first"/><string key="dup" value="second"/>
    <string key="novalue"/>
    <string key="fmt2" value="Spend %d gems for %d points"/>
    <string key="pct" value="Updating %d%%"/>
    <string key="evil" value="%s%n"/>
    <string key="zz" value="late"/>
  </root>)");
    // A key that is present without a value reads as empty text, while an absent key reads as the
    // key itself. The two cases must stay distinct, because showing the key makes a missing text
    // visible on screen.
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {{"hello", "Hello"}, {"dup", "second"},    {"zz", "late"},
                 {"novalue", ""},    {"absent", "absent"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(t[c.key], c.text) << c.key;

    // `conv` lists the conversions the caller will pass arguments for, one letter each. "%%" takes
    // no argument, so "pct" matches a single "d". "evil" has two conversions against one "s" and
    // falls back to its key. A key used as a fallback is itself a format, so the percent sign in
    // "absent%d" comes back doubled and will consume no argument.
    struct Fmt {
        const char* key;
        const char* conv;
        const char* expect;
    } fmts[] = {{"fmt2", "dd", "Spend %d gems for %d points"},
                {"fmt2", "d", "fmt2"},  // wrong count: the key is shown instead
                {"pct", "d", "Updating %d%%"},
                {"evil", "s", "evil"},
                {"hello", "", "Hello"},
                {"absent%d", "d", "absent%%d"}};
    for (const auto& f : fmts) EXPECT_EQ(t.getFormat(f.key, f.conv), f.expect) << f.key << " " << f.conv;
    // Traced left to right: "%5.2f" gives f, "%%" gives nothing, "%s" gives s, "%lld" gives ?, and
    // "%*d" gives ?. The last two do not take just one plain int: one needs a wider argument and
    // the other an extra width argument. Marking them ? keeps them from matching a "d".
    EXPECT_EQ(CStringConfig::conversionsOf("%5.2f%% %s %lld %*d"), "fs??");
}

TEST_F(Tables, StringTablesOfAnySizeFindEveryRow) {
    // A table whose whole text is shorter than a string's inline buffer, and one that outgrows the
    // first index many times over.
    CStringConfig tiny;
    load(tiny, "config/string.xml", R"(<root><string key="a" value="b"/><string key="c" value="d"/></root>)");
    EXPECT_EQ(tiny["a"], "b");
    EXPECT_EQ(tiny["c"], "d");
    // "b" occurs in the table only as a value, so a lookup that matched any stored text instead of
    // keys would fail here.
    EXPECT_FALSE(tiny.has("b"));
    EXPECT_EQ(tiny.size(), 2u);

    std::string xml = "<root>";
    for (int i = 0; i < 3000; ++i)
        xml += "<string key=\"k" + std::to_string(i) + "\" value=\"text number " + std::to_string(i) + "\"/>";
    // The repeated k7 comes after 2992 other rows, so the earlier entry has to be found through an
    // index that has already grown. It replaces a text and adds no row, which is why the size
    // stays at 3000.
    xml += "<string key=\"k7\" value=\"again\"/></root>";
    CStringConfig big;
    load(big, "config/string.xml", xml);
    EXPECT_EQ(big.size(), 3000u);
    // k7 is skipped because its text was replaced. ASSERT stops at the first bad row instead of
    // printing thousands of failures.
    for (int i = 0; i < 3000; ++i)
        if (i != 7) ASSERT_EQ(big["k" + std::to_string(i)], "text number " + std::to_string(i)) << i;
    EXPECT_EQ(big["k7"], "again");
    EXPECT_FALSE(big.has("k3000"));

    // Rows in file order; a key given twice keeps its first place and its last text.
    std::vector<std::pair<std::string, std::string>> rows;
    // Keys and texts are copied into owned strings, so the checks below do not depend on the
    // table's storage.
    for (const auto [key, text] : big.entries()) rows.emplace_back(key, text);
    ASSERT_EQ(rows.size(), 3000u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>("k0", "text number 0")));
    EXPECT_EQ(rows[7], (std::pair<std::string, std::string>("k7", "again")));
    EXPECT_EQ(rows[2999].first, "k2999");

    // Texts set later (one from the table's own text) are found like loaded ones, past the index's growth.
    std::size_t length = 0;
    // The length comes back through the second argument and is used to build the view below. That
    // view points at text held by the table, so `set` must cope with a source inside the storage
    // it is adding to. `own` is not used again after that call, since later additions may move the
    // text.
    const char* own = big.find("k5", &length);
    ASSERT_NE(own, nullptr);
    big.set("copy", std::string_view(own, length));
    for (int i = 0; i < 5000; ++i) big.set("n" + std::to_string(i), std::to_string(i));
    big.set("k7", "third");
    EXPECT_EQ(big["copy"], "text number 5");
    EXPECT_EQ(big["n4999"], "4999");
    EXPECT_EQ(big["k7"], "third");
    // 3000 loaded rows, plus "copy", plus 5000 "n" rows make 8001. Setting k7 again replaces its
    // text and adds nothing.
    EXPECT_EQ(big.size(), 8001u);
    EXPECT_EQ(big.find("absent"), nullptr);
    // The same kind of absent key gives null from `find` but the key's own text from the index
    // operator, so only `find` or `has` can tell whether a row exists.
    EXPECT_EQ(big["k3000"], "k3000");
}

// Rows are kept under the id text as written, and a numeric lookup turns the number into plain
// decimal first. Looking up 7 therefore searches for "7" and does not reach "07", which is found
// only through `find` with that exact text.
TEST_F(Tables, TextKeysAreLookedUpInPlainDecimal) {
    CItemConfig t;
    load(t, "config/item.xml", R"(<item>
    <item id="07" name="zero-seven"/><item id="7" name="seven" Icon="i7.png" price="12x"/>
    <item id="-3" name="minus"/>
    <item id="07" name="zero-seven again"/>
  </item>)");
    ASSERT_NE(t.getItemInfoByTemplateId(7), nullptr);
    EXPECT_EQ(t.getItemInfoByTemplateId(7)->name, "seven");
    EXPECT_EQ(t.getItemInfoByTemplateId(7)->price, "12x") << "text fields are kept unchanged";
    EXPECT_EQ(t.getItemInfoByTemplateId(-3)->name, "minus");
    EXPECT_EQ(t.find("07")->name, "zero-seven again")
        << "a later row with a used key replaces the earlier one";
    EXPECT_EQ(t.getItemInfoByTemplateId(8), nullptr);
    // Four rows but three distinct keys: "07", "7" and "-3".
    EXPECT_EQ(t.size(), 3u);
}

TEST_F(Tables, EquipmentTypeIconAndAlbum) {
    CEquipConfig t;
    load(t, "config/equip.xml", R"(<equip>
    <item id="20201" name="Helm" Equip_Type="1" Equip_Res="20201" Atlas="1"/>
    <item id="20101" name="Sword" Equip_Type="0" Equip_Res="777" Atlas="1"/>
    <item id="20501" name="Ring" Equip_Type="4" Equip_Res="20501" Atlas="0"/>
    <item id="20502" name="Charm" Equip_Type="4"/>
  </equip>)");
    // Types 0 to 4 appear in the fixture, and 5 is what a missing id returns, so callers can tell
    // it apart from those rows without a null check.
    EXPECT_EQ(t.getEquipTypeById(20201), 1);
    EXPECT_EQ(t.getEquipTypeById(20501), 4);
    EXPECT_EQ(t.getEquipTypeById(99999), 5) << "missing id";
    // The icon path is built from Equip_Res, not from the id: item 20101 has resource 777 and gets
    // "equip/777.png".
    EXPECT_EQ(t.getEquipById(20101)->icon, "equip/777.png");
    EXPECT_EQ(t.getEquipById(20502)->icon, "equip/.png") << "missing Equip_Res still builds the path";
    // The album takes rows whose Atlas is 1, in id order. 20501 has Atlas 0 and 20502 has no
    // Atlas, so both are left out, and 20101 comes before 20201 although the file lists them the
    // other way round. Equipment has one picture and no stars, hence the star index of -1.
    const auto album = t.getAllTuJianEquips();
    ASSERT_EQ(album.size(), 2u);
    EXPECT_EQ(album[0].id, 20101);
    EXPECT_EQ(album[0].picture, "equip/777.png");
    EXPECT_EQ(album[0].name, "Sword");
    EXPECT_EQ(album[0].starIndex, -1);
    EXPECT_EQ(album[1].id, 20201);
    // A second call must return the same two entries; appending to a kept list again would give
    // four.
    EXPECT_EQ(t.getAllTuJianEquips().size(), 2u) << "kept";
}

// A character yields one album entry per star, each with its own icon and a star index counted
// from 0.
TEST_F(Tables, CharacterAlbumEntries) {
    CRoleConfig t;
    // Character 9 has four icons but Rare_Max 3, so only n1 to n3 appear. Character 12 asks for 9
    // stars and is cut to five, g1 to g5 with indexes 0 to 4. Character 11 has Atlas 0 and yields
    // nothing.
    load(t, "config/character.xml", R"(<character>
    <item Character_ID="9" Character_Name_Name="Nine" Rare_Max="3" Atlas="1" Character_Icon1="n1" Character_Icon2="n2" Character_Icon3="n3" Character_Icon4="n4"/>
    <item Character_ID="10" Character_Name_Name="Ten" Rare_Max="1" Atlas="1" Character_Icon1="t1"/>
    <item Character_ID="11" Character_Name_Name="Hidden" Rare_Max="5" Atlas="0" Character_Icon1="h1"/>
    <item Character_ID="12" Character_Name_Name="Greedy" Rare_Max="9" Atlas="01" Character_Icon1="g1" Character_Icon2="g2" Character_Icon3="g3" Character_Icon4="g4" Character_Icon5="g5"/>
  </character>)");
    const auto album = t.getTuJianRoles();
    std::vector<std::string> got;
    for (auto& e : album)
        got.push_back(std::to_string(e.id) + ":" + e.picture + ":" + std::to_string(e.starIndex));
    // Text key order: "10" < "12" < "9"; Atlas "01" has the integer value 1; at most five stars.
    EXPECT_EQ(got, (std::vector<std::string>{"10:t1:0", "12:g1:0", "12:g2:1", "12:g3:2", "12:g4:3", "12:g5:4",
                                             "9:n1:0", "9:n2:1", "9:n3:2"}));
    EXPECT_EQ(album.back().name, "Nine");
    // Being left out of the album does not remove the row from the table itself.
    EXPECT_EQ(t.getRoleConfigById(11)->Character_Name_Name, "Hidden");
}

TEST_F(Tables, CityLookupsByTask) {
    // The city table is given no reference to the points, so they have to be loaded into the
    // shared instance, and before the first city lookup. A local CTaskPointConfig would not be
    // consulted.
    auto* points = CSingleton<CTaskPointConfig>::getHinstance();
    load(*points, "config/taskpoint.xml", kPoints);
    CCityMapConfig cities;
    load(cities, "config/map.xml", kCities);
    // `index` is the zero-based taskPoint slot within the city. For task 70005, city 1 has 80001
    // in slot 0, the missing 80999 in slot 1 and 80002 in slot 2, so the answer is 2 and not 1.
    // Task 80000 becomes 70359, which belongs to point 80005 in slot 0 of city 2.
    struct Case {
        int task, city, index;
    } cases[] = {
        {70001, 1, 0}, {70003, 1, 0},
        {70005, 1, 2},  // point 80999 is missing from the point table and skipped, index stays its slot
        {70008, 2, 0}, {70359, 2, 0},
        {80000, 2, 0},                   // above the last task: treated as 70359
        {70360, 2, 0}, {12345, -1, -1},  // in no point
        {0, -1, -1},
    };
    // Both lookups are checked on the same tasks because they must agree: a task without a city
    // gives -1 from each.
    for (const auto& c : cases) {
        EXPECT_EQ(cities.getCityIdByTaskId(c.task), c.city) << c.task;
        EXPECT_EQ(cities.getCityPointIndexByTaskId(c.task), c.index) << c.task;
    }
    // No row in kPoints names a button image, so this text is a default supplied by the table.
    EXPECT_EQ(points->getTaskPointById(80001)->buttonImage, "jinseanniu.png");
    EXPECT_EQ(points->getTaskPointById(80001)->taskPosY, 20);
    EXPECT_EQ(points->getTaskPointById(80002)->taskPosX, 0) << "missing int attribute reads 0";
    EXPECT_EQ(points->getTaskPointById(80002)->name, "") << "missing text attribute reads empty";
    // Walked in ascending id order whatever the file order.
    EXPECT_EQ(cities.getMap().begin()->first, 1);
}

// A flag is false when its attribute is absent or "0"; the other texts tried here, "1", "yes" and
// even an empty value, make it true. So E_FlipX="" on row 4 differs from leaving the attribute out
// on row 3. For reals, text that is not a number reads as 0.
TEST_F(Tables, EffectFlagsAndReals) {
    CEffectConfig t;
    load(t, "config/effect.xml", R"(<effect>
    <item id="1" E_FlipX="0" E_Rotate="1" PlayTime="-1" Coordinate="0.25"/>
    <item id="2" E_FlipX="1" E_Rotate="yes" PlayTime="0.6" Coordinate="abc"/>
    <item id="3"/>
    <item id="4" E_FlipX=""/>
  </effect>)");
    struct Case {
        int id;
        bool flip, rotate;
        float play, coord;
    } cases[] = {{1, false, true, -1.0f, 0.25f},
                 {2, true, true, 0.6f, 0.0f},
                 {3, false, false, 0, 0},
                 {4, true, false, 0, 0}};
    for (const auto& c : cases) {
        const sEffectInfo* e = t.getEffectById(c.id);
        ASSERT_NE(e, nullptr) << c.id;
        EXPECT_EQ(e->E_FlipX, c.flip) << c.id;
        EXPECT_EQ(e->E_Rotate, c.rotate) << c.id;
        // 0.6 has no exact binary form, so the reals are compared with a small tolerance rather
        // than for equality.
        EXPECT_FLOAT_EQ(e->PlayTime, c.play) << c.id;
        EXPECT_FLOAT_EQ(e->Coordinate, c.coord) << c.id;
    }
}

TEST_F(Tables, IntConversions) {
    // Parsing skips leading space, takes an optional sign and stops at the first non-digit, so
    // "12abc" gives 12 and "abc" gives 0. Values outside the int range are clamped to its ends.
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"42", 42},
                 {"-7", -7},
                 {"+3", 3},
                 {"12abc", 12},
                 {"abc", 0},
                 {"", 0},
                 {nullptr, 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1},
                 {" 5", 5}};
    // The null case gets a printable name, so the failure message does not stream a null pointer.
    for (const auto& c : cases) EXPECT_EQ(resconfig::toInt(c.text), c.value) << (c.text ? c.text : "null");
}

TEST_F(Tables, ListsKeepFileOrderAndExpIsKeyedBy16Bits) {
    CAchieveConfig ach;
    load(
        ach, "config/achieve.xml",
        R"(<achieve><item id="5" name="b" Award1_Num="3"/><item id="1" name="a"/><item id="5" name="again"/></achieve>)");
    // Two rows share id 5 and both stay, at positions 0 and 2. Keyed tables would have kept only
    // the later one.
    ASSERT_EQ(ach.getList().size(), 3u) << "a list keeps every row";
    EXPECT_EQ(ach.getList()[0]->Award1_Num, 3);
    EXPECT_EQ(ach.getList()[2]->name, "again");
    CLoginAwardConfig login;
    load(login, "config/loginAward.xml",
         R"(<loginaward><item day="2" Icon="b" itemCount="4"/><item day="1"/></loginaward>)");
    ASSERT_EQ(login.getList().size(), 2u);
    EXPECT_EQ(login.getList()[0]->day, 2);
    EXPECT_EQ(login.getList()[0]->itemCount, 4);
    CExpConfig exp;
    load(
        exp, "config/exp.xml",
        R"(<exp><item Lv="2" ExpNext="300" ExpTotal="100"/><item Lv="1" ExpNext="100" ExpTotal="0"/><item Lv="3"/><item Lv="2" ExpNext="301"/></exp>)");
    // The second Lv 2 row replaces the first, so ExpNext is 301 and not 300. Four rows leave three
    // levels, and the map starts at level 1 although the file starts at 2.
    EXPECT_EQ(exp.getExpByLevel(2)->ExpNext, "301");
    EXPECT_EQ(exp.size(), 3u);
    EXPECT_EQ(exp.getMap().begin()->first, 1);
    EXPECT_EQ(exp.getExpByLevel(70000), nullptr) << "beyond 16 bits";
}

// Every table kind: a missing file, an unparsable one and a wrong root each log one assertion line
// naming the table source and "Loading", and leave the table empty.
TEST_F(Tables, FailuresLogOneAssertionLineAndLoadNothing) {
    // One row per table class. The common interface offers loading only, so `size` casts back to
    // the concrete class; that cast is valid only while `make` and `size` in a row name the same
    // class. `root` is the element name the table expects at the top of its file.
    struct Kind {
        const char* root;
        std::function<std::unique_ptr<ILoadingInterface>()> make;
        std::function<size_t(ILoadingInterface*)> size;
    };
    // The lambdas below hold this one by reference, so it must stay alive as long as `kinds` is
    // used.
    auto keyed = [](auto* p) { return p->size(); };
    std::vector<Kind> kinds = {
        {"root", [] { return std::make_unique<CStringConfig>(); },
         [](ILoadingInterface* t) { return static_cast<CStringConfig*>(t)->size(); }},
        {"item", [] { return std::make_unique<CItemConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CItemConfig*>(t)); }},
        {"equip", [] { return std::make_unique<CEquipConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CEquipConfig*>(t)); }},
        {"gem", [] { return std::make_unique<CGemConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CGemConfig*>(t)); }},
        {"skill", [] { return std::make_unique<CSkillConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CSkillConfig*>(t)); }},
        {"map", [] { return std::make_unique<CCityMapConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CCityMapConfig*>(t)); }},
        {"story", [] { return std::make_unique<CStoryConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CStoryConfig*>(t)); }},
        {"task", [] { return std::make_unique<CTaskConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CTaskConfig*>(t)); }},
        {"chapter", [] { return std::make_unique<CChapterConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CChapterConfig*>(t)); }},
        {"achieve", [] { return std::make_unique<CAchieveConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CAchieveConfig*>(t)); }},
        {"loginaward", [] { return std::make_unique<CLoginAwardConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CLoginAwardConfig*>(t)); }},
        {"exp", [] { return std::make_unique<CExpConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CExpConfig*>(t)); }},
        {"effect", [] { return std::make_unique<CEffectConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CEffectConfig*>(t)); }},
        {"character", [] { return std::make_unique<CRoleConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CRoleConfig*>(t)); }},
        {"characterevo", [] { return std::make_unique<CEvoConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CEvoConfig*>(t)); }},
        {"charactergrowth", [] { return std::make_unique<CBaseAttrValueConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CBaseAttrValueConfig*>(t)); }},
        {"monsterinfo", [] { return std::make_unique<CMonsterConfig>(); },
         [&](ILoadingInterface* t) { return keyed(static_cast<CMonsterConfig*>(t)); }},
        {"root", [] { return std::make_unique<CImageConfig>(); },
         [](ILoadingInterface* t) { return static_cast<CImageConfig*>(t)->getRegisteredSheets().size(); }},
        {"root", [] { return std::make_unique<CArmatureConfig>(); },
         [](ILoadingInterface* t) { return static_cast<CArmatureConfig*>(t)->getArmatures().size(); }},
    };
    for (const auto& k : kinds) {
        // The "not xml" text opens with the right root but is cut off, so only the parse can fail.
        // The "wrong root" text is well formed and holds rows that look loadable, so a table that
        // skipped the root check would end up with a size above 0.
        struct Variant {
            const char* what;
            const char* file;  // null: the file is not there
            std::string content;
        } variants[] = {
            {"missing file", nullptr, ""},
            {"not xml", "config/t.xml", "<" + std::string(k.root) + "><item id=\"1\""},
            {"wrong root", "config/t.xml", "<other><item id=\"1\"/><string key=\"a\"/></other>"},
            {"empty file", "config/t.xml", ""},
        };
        for (const auto& v : variants) {
            // A new table per variant means a size of 0 cannot be left over from, or hidden by, an
            // earlier load. The file is rewritten for the next variant under the same name.
            auto table = k.make();
            if (v.file) root.putMasked(v.file, v.content);
            table->setLoadingFile(v.file ? v.file : "config/absent.xml");
            // The capture starts after the setup and ends with this pass of the loop, so the count
            // of one belongs to this Loading call alone.
            restest::AssertCapture cap;
            table->Loading();
            ASSERT_EQ(cap.lines.size(), 1u) << k.root << ": " << v.what;
            // `rfind` with position 0 tests for a prefix. The source line number that follows is
            // deliberately not compared, so edits to the table source do not break the test.
            EXPECT_EQ(cap.lines[0].rfind("Classes/res/ResConfig function:Loading line:", 0), 0u)
                << cap.lines[0];
            EXPECT_EQ(k.size(table.get()), 0u) << k.root << ": " << v.what;
        }
    }
}

TEST_F(Tables, MaskedFilesOnlyParseThroughTheHook) {
    CGemConfig t;
    // `putRaw` stores the text without masking. The loader still applies its unmasking, which
    // scrambles the plain XML and makes the parse fail.
    root.putRaw("config/plain.xml", R"(<gem><item id="35001" name="plain"/></gem>)");
    t.setLoadingFile("config/plain.xml");
    restest::AssertCapture cap;
    t.Loading();
    // This count has to be read before the next load, because the capture is still active then.
    // The same table object is reused below to show that a failed load does not stop a later one
    // from working.
    EXPECT_EQ(cap.lines.size(), 1u) << "a plain file is garbage once the loader unmasks it";
    EXPECT_EQ(t.getGemById(35001), nullptr);
    load(t, "config/gem.xml", R"(<gem><item id="35001" name="masked" Price="6"/></gem>)");
    ASSERT_NE(t.getGemById(35001), nullptr);
    EXPECT_EQ(t.getGemById(35001)->Price, "6");
}

TEST_F(Tables, AMissingAttributeStillLoadsTheRow) {
    CSkillConfig skills;
    load(skills, "config/skill.xml", R"(<skill><item id="40001" name="Strike"/></skill>)");
    const sSkillInfo* s = skills.getSkillById(40001);
    ASSERT_NE(s, nullptr);
    // Missing attributes do not reject a row: integer fields read 0 and text fields read empty.
    EXPECT_EQ(s->effectId, 0);
    EXPECT_EQ(s->moveStrategy, "");
    CEvoConfig evo;
    load(evo, "config/characterevo.xml",
         R"(<characterevo><item SR_Current="1" SR_Need1="30010" SR_Need1_NO="2"/></characterevo>)");
    ASSERT_NE(evo.getEvoInfo(1), nullptr);
    EXPECT_EQ(evo.getEvoInfo(1)->SR_Need2, "");
    CBaseAttrValueConfig growth;
    load(
        growth, "config/charactergrowth.xml",
        R"(<charactergrowth><item Growth_type="3" Character_HP="1600"/><item Growth_Type="4"/></charactergrowth>)");
    EXPECT_EQ(growth.getBaseAttrValue(3)->Character_HP, "1600");
    // The number 3 and the text "3" reach the same row, since the key is kept as text.
    EXPECT_EQ(growth.getBaseAttrValue("3")->Character_HP, "1600");
    // Attribute names are case-sensitive. The second row spells its key Growth_Type, so it counts
    // as having no key, and it is the row found under the empty text on the next check.
    EXPECT_EQ(growth.getBaseAttrValue(4), nullptr) << "the key attribute is Growth_type, lower-case t";
    EXPECT_NE(growth.getBaseAttrValue(""), nullptr) << "a row without its key is kept under the empty text";
    CChapterConfig ch;
    load(ch, "config/chapter.xml", R"(<chapter><item Chapter_ID="1" Loot_Item8="30018"/></chapter>)");
    EXPECT_EQ(ch.getChapterInfoById(1)->Loot_Item8, "30018");
    CTaskConfig tasks;
    load(
        tasks, "config/task.xml",
        R"(<task><item Quest_ID="70324" Chapter_Type="1" taskName="T"/><item Quest_ID="70325" Chapter_Type="0"/></task>)");
    EXPECT_TRUE(tasks.getTaskById(70324)->Chapter_Type);
    EXPECT_FALSE(tasks.getTaskById(70325)->Chapter_Type);
    CMonsterConfig mon;
    load(mon, "config/monsterinfo.xml",
         R"(<monsterinfo><item Monster_ID="50001" Monster_Icon="m.png"/></monsterinfo>)");
    EXPECT_EQ(mon.getMonsterById(50001)->Monster_Icon, "m.png");
    CStoryConfig story;
    load(story, "config/story.xml", R"(<story><item id="90001" desc="Line &amp; more"/></story>)");
    // The XML entity is decoded while parsing, so the stored text holds a plain ampersand.
    EXPECT_EQ(story.getStoryById(90001)->desc, "Line & more");
}

namespace {
// A one-frame sheet named `plist` (texture `tex`), both masked as the package stores them.
void putSheet(const restest::TempRoot& root, const std::string& folder, const std::string& base,
              const std::string& frame) {
    respack::PackedSheet sheet;
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on
    // without the sheet's files.
    ASSERT_TRUE(respack::packSheet({{frame, respack::Image(8, 8, {255, 0, 0, 255})}}, 64, sheet));
    // The plist names its texture by bare file name: base "ui/b" gives "b.pvr.ccz". With no slash
    // in `base`, `rfind` returns npos, adding 1 wraps to 0, and the whole name is kept.
    const std::string texName = base.substr(base.rfind('/') + 1) + ".pvr.ccz";
    root.putMasked(folder + base + ".plist", respack::sheetPlist(sheet, texName));
    respack::Bytes ccz;
    // The layers go on in a fixed order: pixels are encoded as PVR, wrapped as CCZ, and masked
    // last by `putMasked`. The bytes are passed with an explicit range because they may contain
    // zeros.
    ASSERT_TRUE(respack::wrapCcz(respack::encodePvr3Rgba8888(sheet.texture), ccz));
    root.putMasked(folder + base + ".pvr.ccz", std::string(ccz.begin(), ccz.end()));
}
}  // namespace

TEST_F(Tables, SheetsComeFromTheUpdateFolderWhenItHasThem) {
    // The frame cache is shared by the whole program, so it is emptied first; otherwise a frame
    // left by another test could satisfy or spoil the checks below.
    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->removeAllSpriteFrames();
    // Each frame name tells which folder its sheet came from, so the cache contents later show
    // which copy was loaded.
    putSheet(root, "", "ui/a", "packaged_a.png");
    putSheet(root, "", "ui/b", "packaged_b.png");
    putSheet(root, "writable/", "ui/b", "updated_b.png");
    putSheet(root, "data/", "ui/c", "data_c.png");
    root.putMasked("data/ui/c.pvr.ccz", "");  // broken on purpose: must not be used...
    putSheet(root, "", "ui/c", "packaged_c.png");
    putSheet(root, "data/", "ui/c", "data_c.png");  // ...and here it is whole again
    // The data folder comes first on the search paths, as the application sets them.
    engine::FileUtils::getInstance()->setSearchPaths({root.dir() + "data/", ""});
    CImageConfig t;
    // Five rows yield three sheets: the row without filePath and the one for "ui/none" register
    // nothing, and neither stops the others.
    load(
        t, "config/image.xml",
        R"(<root><image filePath="ui/a"/><image filePath="ui/b"/><image filePath="ui/c"/><image/><image filePath="ui/none"/></root>)");
    const auto& sheets = t.getRegisteredSheets();
    ASSERT_EQ(sheets.size(), 3u) << "a missing sheet registers nothing";
    EXPECT_EQ(sheets[0].first, root.dir() + "ui/a.plist");
    // The copy in the writable folder wins over the packaged one. Each registered pair holds the
    // plist first and its texture second, and both must come from the same folder, since mixing
    // folders could pair a plist with a texture of another layout.
    EXPECT_EQ(sheets[1].first, root.dir() + "writable/ui/b.plist");
    EXPECT_EQ(sheets[1].second, root.dir() + "writable/ui/b.pvr.ccz");
    EXPECT_EQ(sheets[2].first, root.dir() + "data/ui/c.plist");
    EXPECT_EQ(sheets[2].second, root.dir() + "data/ui/c.pvr.ccz") << "the texture of the same folder";
    EXPECT_TRUE(frames->hasSpriteFrame("packaged_a.png"));
    EXPECT_TRUE(frames->hasSpriteFrame("updated_b.png"));
    // The updated sheet replaces the packaged one instead of being loaded on top of it.
    EXPECT_FALSE(frames->hasSpriteFrame("packaged_b.png"));
    EXPECT_TRUE(frames->hasSpriteFrame("data_c.png"));
    // The cache gives up its frames first, then the pool gives up objects waiting for release, so
    // this test leaves none of its frames in the shared cache.
    frames->removeAllSpriteFrames();
    engine::AutoreleasePool::getInstance()->drain();  // what a frame of the game loop does
}
