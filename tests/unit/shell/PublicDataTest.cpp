// The public data: log file, version code, formations, pictures by template id, open city and point,
// and the shop's offer lists.

#include "ShellFixture.h"
#include "res/ResConfig.h"

namespace {
using shelltest::ShellTest;

class PublicDataTest : public ShellTest {
protected:
    // Writes small tables and loads them through the real loaders. The ids leave gaps and include
    // end values, so lookups can be tried on, between and just beyond existing records.
    void loadTables() {
        engine::FileUtils::getInstance()->setDecodeHook(uncryptoFile);
        putPackage("config/item.xml",
                   "<item><item id=\"30001\" Icon=\"item/a.png\" Item_Function=\"1\"/>"
                   "<item id=\"30002\" Icon=\"item/b.png\" Item_Function=\"9\"/>"
                   "<item id=\"30100\" Icon=\"item/c.png\" Item_Function=\"2\"/></item>");
        putPackage(
            "config/gem.xml",
            "<gem><item id=\"35000\" Icon=\"gem/a.png\"/><item id=\"35009\" Icon=\"gem/z.png\"/></gem>");
        // The two records differ in quality: the shop test expects only 20001, with quality 1, to
        // be offered. Equip_Res is a bare name that the icon lookup turns into "equip/sword.png",
        // while the item and gem tables hold the whole path.
        putPackage("config/equip.xml",
                   "<equip><item id=\"20001\" quality=\"1\" Equip_Res=\"sword\"/>"
                   "<item id=\"20002\" quality=\"0\" Equip_Res=\"stick\"/></equip>");
        putPackage("config/character.xml",
                   "<character><item Character_ID=\"6\" Character_Icon1=\"role/six.png\"/>"
                   "<item Character_ID=\"999\" Character_Icon1=\"role/last.png\"/></character>");
        putPackage(
            "config/map.xml",
            "<map><item id=\"1\" taskPoint1=\"11\" taskPoint2=\"12\" taskPoint3=\"13\" taskPoint4=\"14\"/>"
            "<item id=\"2\" taskPoint1=\"21\" taskPoint2=\"22\" taskPoint3=\"23\" taskPoint4=\"24\"/>"
            "<item id=\"3\" taskPoint1=\"31\" taskPoint2=\"32\" taskPoint3=\"33\" taskPoint4=\"34\"/></map>");
        std::string points = "<taskpoint>";
        for (int city = 1; city <= 3; ++city)
            for (int p = 1; p <= 4; ++p) {
                // The point id is the city digit followed by the point digit, and its tasks carry
                // the same digits: city 2, point 3 gives id 23, base 70230 and tasks 70231 to
                // 70233. The cases in OpenCityAndOpenPoint rely on this scheme.
                const int id = city * 10 + p;
                const int base = 70000 + city * 100 + p * 10;
                points += "<item id=\"" + std::to_string(id) + "\" task1=\"" + std::to_string(base + 1) +
                          "\" task2=\"" + std::to_string(base + 2) + "\" task3=\"" +
                          std::to_string(base + 3) + "\"/>";
            }
        points += "</taskpoint>";
        putPackage("config/taskpoint.xml", points);
        load<CItemConfig>("config/item.xml");
        load<CGemConfig>("config/gem.xml");
        load<CEquipConfig>("config/equip.xml");
        load<CRoleConfig>("config/character.xml");
        load<CCityMapConfig>("config/map.xml");
        load<CTaskPointConfig>("config/taskpoint.xml");
    }
    // Points the table's singleton at a file and reads it. It can be called again to load changed
    // contents, as the shop test does.
    template <class T>
    void load(const char* file) {
        T::getHinstance()->setLoadingFile(file);
        T::getHinstance()->Loading();
    }
};

TEST_F(PublicDataTest, WithoutAFactoryThereIsNoFightScene) {
    // The battle code installs its factory when it is linked in; without one the slot stays empty.
    CPublicDataManager::setFightSceneFactory({});
    EXPECT_EQ(CPublicDataManager::getHinstance()->getFightScene(), nullptr);
}

TEST_F(PublicDataTest, ConstructionOpensTheLogReadsTheVersionAndFillsTheFormations) {
    engine::FileUtils::getInstance()->setDecodeHook(uncryptoFile);
    putPackage("ver.txt", "1.0.3#7");
    // The first call constructs the manager, which reads the version, so ver.txt and the decode
    // hook have to be set up before it. Of "1.0.3#7" only the part before the '#' is the version
    // code.
    CPublicDataManager* data = CPublicDataManager::getHinstance();
    EXPECT_EQ(data->getVersionCode(), "1.0.3");
    EXPECT_FLOAT_EQ(data->m_speedFactor, 1.f);
    EXPECT_FALSE(data->isExpectedDisconnect());
    ASSERT_EQ(data->getMyTeamMemberPos().size(), 5u);
    EXPECT_EQ(data->getMyTeamMemberPos()[2], engine::Point(190, -40));
    EXPECT_EQ(data->getEnemyTeamMemberPos()[4], engine::Point(350, -5));
    ASSERT_NE(data->getLogFile(), nullptr);

    CPublicDataManager::installAsLogProvider();
    CGameLog("first %d", 1);
    // Deleting the manager writes the closing line and ends logging. The message after it must not
    // create a new manager either: that would start the log afresh, and the comparison of the
    // whole file would fail.
    delete data;
    CGameLog("after the end %d", 2);  // the file is gone: nothing
    EXPECT_EQ(shelltest::readFile(writable + "gamelog.txt"), " -> first 1\nend log file\n");

    // The next run starts a new log.
    CPublicDataManager::installAsLogProvider();
    // Constructing the manager is enough to open a fresh log; the result is discarded on purpose.
    // The text of the first run must be gone from the file afterwards.
    CPublicDataManager::getHinstance();
    CGameLog("second run");
    delete CPublicDataManager::m_this;
    EXPECT_EQ(shelltest::readFile(writable + "gamelog.txt"), " -> second run\nend log file\n");
}

TEST_F(PublicDataTest, TheFirstLogLineCreatesTheManagerWhenNeeded) {
    CPublicDataManager::installAsLogProvider();
    // m_this is read directly because getHinstance() would create the very object whose absence is
    // being checked.
    EXPECT_EQ(CPublicDataManager::m_this, nullptr);
    CGameLog("hello");
    ASSERT_NE(CPublicDataManager::m_this, nullptr);
    // The closing line is written by the destructor, so the manager is deleted before the file is
    // compared.
    delete CPublicDataManager::m_this;
    EXPECT_EQ(shelltest::readFile(writable + "gamelog.txt"), " -> hello\nend log file\n");
}

TEST_F(PublicDataTest, PictureByTemplateId) {
    loadTables();
    CPublicDataManager::installAsLogProvider();
    CPublicDataManager* data = CPublicDataManager::getHinstance();
    // An empty icon marks an id without a record. The misses sit next to hits: 30050 lies between
    // two items, 35010 just after the last gem, 1000 just after the last character and 29999 just
    // before the first item.
    struct Case {
        int id;
        const char* icon;
    } cases[] = {
        {30001, "item/a.png"},
        {30100, "item/c.png"},
        {30050, ""},
        {35000, "gem/a.png"},
        {35009, "gem/z.png"},
        {35010, ""},
        {20001, "equip/sword.png"},
        {20999, ""},
        {6, "role/six.png"},
        {999, "role/last.png"},
        {5, ""},
        {1000, ""},
        {-3, ""},
        {29999, ""},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an error reported for an earlier id cannot count for this one.
        console.clear();
        EXPECT_EQ(data->getItemIconById(c.id), c.icon) << c.id;
        const bool logged = consoleHas("CPublicDataManager::getItemIconById err:" + std::to_string(c.id));
        // Works in both directions: a missing picture must be reported with its id, and a found
        // one must not be reported.
        EXPECT_EQ(logged, std::string(c.icon).empty()) << c.id;
    }
}

TEST_F(PublicDataTest, OpenCityAndOpenPoint) {
    loadTables();
    int quest = -1;
    // The source captures `quest` by reference, so changing the variable in the loop is enough for
    // the same manager to see another quest.
    CPublicDataManager::setQuestIdSource([&] { return quest; });
    CPublicDataManager* data = CPublicDataManager::getHinstance();
    // Example: 70223 is a task of point 22, so city 2 is open with 22 as its point. City 1 lies
    // behind it and answers with its last point, 14, and city 3 has not been reached and answers
    // -1. A quest found in no city, such as 12, gives -1 throughout.
    struct Case {
        int quest;
        int openCity;
        int point1, point2, point3;  // open point of cities 1, 2, 3
    } cases[] = {
        {70111, 1, 11, -1, -1},                           // first task of the game
        {70142, 1, 14, -1, -1}, {70223, 2, 14, 22, -1},   // city 1 is done: its last point
        {70343, 3, 14, 24, 34}, {99999, -1, -1, -1, -1},  // capped to 70359, held by no city here
        {12, -1, -1, -1, -1},
    };
    // The manager is kept over all cases and the quest also goes down, from 70343 to 12, so the
    // answers must be worked out from the current quest on each call.
    for (const Case& c : cases) {
        quest = c.quest;
        EXPECT_EQ(data->getOpenCityIndex(), c.openCity) << c.quest;
        EXPECT_EQ(data->getOpenPointIndex(1), c.point1) << c.quest;
        EXPECT_EQ(data->getOpenPointIndex(2), c.point2) << c.quest;
        EXPECT_EQ(data->getOpenPointIndex(3), c.point3) << c.quest;
    }
}

TEST_F(PublicDataTest, ShopListsAreBuiltOnceInKeyOrder) {
    loadTables();
    CPublicDataManager* data = CPublicDataManager::getHinstance();
    // Held as a reference because the end of the test compares its address with that of a later
    // call.
    const auto& items = data->getSellItems();
    ASSERT_EQ(items.size(), 2u);  // Item_Function 9 is not sold
    EXPECT_EQ(items[0].id, 30001);
    EXPECT_EQ(items[1].id, 30100);
    EXPECT_EQ(items[0].value, 0);
    ASSERT_EQ(data->getSellEquips().size(), 1u);
    EXPECT_EQ(data->getSellEquips()[0].id, 20001);
    EXPECT_EQ(data->getSellGems().size(), 2u);
    // Kept for the process, whatever the tables hold later.
    putPackage("config/item.xml", "<item><item id=\"30003\" Icon=\"x\" Item_Function=\"1\"/></item>");
    // The table now names only item 30003. A list built again would have one entry, or three if
    // loading adds to the old records, so a size of two shows that the first list was kept.
    load<CItemConfig>("config/item.xml");
    EXPECT_EQ(&data->getSellItems(), &items);
    EXPECT_EQ(data->getSellItems().size(), 2u);
}

}  // namespace
