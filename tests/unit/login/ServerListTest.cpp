// The server list dialog: rows in reverse order with each server's state, what a touched row does, and
// a list that changes length while the dialog is open.

#include <gtest/gtest.h>

#include <map>

#include "EntryScreenTest.h"
#include "engine/render/Texture2D.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/TableView.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/TouchableSprite.h"
#include "view/login/ServerCellItem.h"
#include "view/login/ServerListView.h"

namespace {

using entrytest::EntryScreenTest;
using entrytest::text;
using testsupport::makeServer;

// Opens the server list dialog from the login view's plate and checks its rows, the choice a touch
// makes and how it copes with a list of another length. The tests fill the gate's list, and
// openList then touches the plate and waits for the refetch that the dialog starts itself, so the
// rows seen are those of the newest list. Rows run against the list's order: with n servers, row r
// shows the entry at n - 1 - r. A choice is read back as the login view's target server, and a
// touch closes the dialog whether or not it changes that target.
class ServerListTest : public EntryScreenTest {
protected:
    CServerListView* list() { return CServerListView::getHinstance(); }
    // Touches the plate and waits until the dialog's own refetch has been handled.
    bool openList() {
        // Counted before the tap, so that a list received earlier cannot end the wait.
        const int lists = logCount("recv code : 5000001");
        if (!client().tap(CLoginView::getHinstance()->getServerPlate())) return false;
        return client().stepUntil([&] { return logCount("recv code : 5000001") > lists; }, 60) &&
               (client().step(2), true);
    }
    // The rows on the stage by row id.
    std::map<int, CServerCellItem*> rows() {
        std::map<int, CServerCellItem*> byId;
        // Two items with the same id would fall together into one entry, which the tests notice by
        // comparing the map's size with the expected number of rows.
        for (CServerCellItem* item : client().findAll<CServerCellItem>()) byId[item->getId()] = item;
        return byId;
    }
    std::string targetName() { return CLoginView::getHinstance()->getTargetServerInfo().name(); }
};

TEST_F(ServerListTest, RowsShowTheLastServerFirstWithItsState) {
    gateServers().clear_info();
    *gateServers().add_info() = makeServer(1, "Test", "127.0.0.1", 9100, 10, 100);
    *gateServers().add_info() = makeServer(2, "Half", "127.0.0.1", 9101, 50, 100);
    *gateServers().add_info() = makeServer(3, "NoMax", "127.0.0.1", 9102, 5, -1);
    *gateServers().add_info() = makeServer(4, "ZeroMax", "127.0.0.1", 9103, 0, 0);
    *gateServers().add_info() = makeServer(5, "Closed", "127.0.0.1", 9104, -1, 100);
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(openList());
    ASSERT_EQ(list()->getList()->getNumOfCells(), 5u);

    struct Row {
        std::string name;
        const char* state;
        engine::Color3B color;
    };
    const engine::Color3B red(255, 0, 0), green(0, 255, 0), yellow(255, 255, 0);
    // A negative count, as in "Closed", and a maximum of -1 or 0 each give the maintenance state
    // in red. With a usable maximum the load decides: 50 of 100 is shown as crowded in yellow, 10
    // of 100 as smooth in green.
    const std::vector<Row> expected = {
        {"5" + text("qu") + ":Closed", "weihu", red},    {"4" + text("qu") + ":ZeroMax", "weihu", red},
        {"3" + text("qu") + ":NoMax", "weihu", red},     {"2" + text("qu") + ":Half", "yongji", yellow},
        {"1" + text("qu") + ":Test", "liuchang", green},
    };
    std::map<int, CServerCellItem*> shown = rows();
    ASSERT_EQ(shown.size(), expected.size());
    for (int row = 0; row < static_cast<int>(expected.size()); ++row) {
        SCOPED_TRACE(expected[row].name);
        // Indexing the map with a missing row yields a null pointer, which the assert below turns
        // into a test failure before it is used.
        CServerCellItem* item = shown[row];
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getNameLabel()->getString(), expected[row].name);
        EXPECT_EQ(item->getStateLabel()->getString(), text(expected[row].state));
        const engine::Color3B color = item->getStateLabel()->getTextLabel()->getColor();
        EXPECT_TRUE(color == expected[row].color)
            << int(color.r) << "," << int(color.g) << "," << int(color.b);
    }
}

TEST_F(ServerListTest, ATouchedRowChoosesItsServerUnlessInMaintenanceAndClosesTheDialog) {
    gateServers().clear_info();
    *gateServers().add_info() = makeServer(1, "Test", "127.0.0.1", 9100, 10, 100);
    *gateServers().add_info() = makeServer(2, "Half", "127.0.0.1", 9101, 50, 100);
    *gateServers().add_info() = makeServer(3, "NoMax", "127.0.0.1", 9102, 5, -1);
    *gateServers().add_info() = makeServer(4, "ZeroMax", "127.0.0.1", 9103, 0, 0);
    ASSERT_TRUE(reachLogin());
    struct Case {
        int row;
        std::string target;
    };
    // Rows run from the last server: row 0 is ZeroMax.
    for (const Case& c : std::vector<Case>{{0, "Test"}, {1, "Test"}, {2, "Half"}, {3, "Test"}}) {
        SCOPED_TRACE(c.row);
        // The touch in the previous round closed the dialog, so it is opened again each time, and
        // the rows are looked up afresh for the tap.
        ASSERT_TRUE(openList());
        ASSERT_TRUE(client().tap(rows()[c.row]));
        client().step(2);
        EXPECT_EQ(list()->getParent(), nullptr);
        EXPECT_EQ(targetName(), c.target);
        EXPECT_TRUE(client().logContains("Click:" + std::to_string(c.row)));
    }
}

TEST_F(ServerListTest, AListThatGrowsWhileTheDialogIsOpenIsShownWholeAndEveryRowIsBounded) {
    ASSERT_TRUE(reachLogin());
    // The dialog copies the one-server list on entry; its refetch brings four.
    gateServers().clear_info();
    // Ids 1 to 4 get ports 9101 to 9104, so the new list is longer than the one the dialog starts
    // with.
    for (int id = 1; id <= 4; ++id)
        *gateServers().add_info() = makeServer(id, "S" + std::to_string(id), "127.0.0.1", 9100 + id, 1, 100);
    ASSERT_TRUE(openList());
    // The dialog's copy of the list and the table's number of cells are checked separately, since
    // both have to follow the refetch.
    ASSERT_EQ(list()->getServers().size(), 4u);
    ASSERT_EQ(list()->getList()->getNumOfCells(), 4u);
    std::map<int, CServerCellItem*> shown = rows();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0]->getNameLabel()->getString(), "4" + text("qu") + ":S4");
    EXPECT_EQ(shown[3]->getNameLabel()->getString(), "1" + text("qu") + ":S1");

    // It shrinks back to one while open: a touch that still names a row of the longer list chooses nothing.
    gateServers().clear_info();
    *gateServers().add_info() = makeServer(9, "Only", "127.0.0.1", 9109, 1, 100);
    // Refetches without closing the dialog, so the four rows have to shrink in place.
    ASSERT_TRUE(refetchServerList());
    EXPECT_EQ(list()->getServers().size(), 1u);
    EXPECT_EQ(list()->getList()->getNumOfCells(), 1u);
    // With one server only row 0 exists; 1 is just past the end and -1 just before the start, and
    // both must give null.
    EXPECT_EQ(list()->serverAtRow(1), nullptr);
    EXPECT_EQ(list()->serverAtRow(-1), nullptr);
    const std::string before = targetName();
    engine::TableViewCell* stale = engine::TableViewCell::create();
    // Index 3 was the last row of the four-server list and lies outside the present one.
    stale->setIdx(3);
    // Puts the old cell in as the touched one by hand, then calls the handler as a touch would.
    list()->getList()->m_touchedCell = stale;
    list()->_onServerItemClicked(list()->getList());
    // Cleared before the client steps again, so the table does not keep a pointer to a cell that
    // was made only for this test.
    list()->getList()->m_touchedCell = nullptr;
    client().step(1);
    EXPECT_EQ(targetName(), before);
    EXPECT_EQ(list()->getParent(), nullptr);
}

// Ports that do not fit 16 bits would wrap into another port (-29105 to 36431): their rows are refused,
// so they are neither listed nor preselected.
TEST_F(ServerListTest, ARowWithAPortOutOfRangeIsRefused) {
    gateServers().clear_info();
    *gateServers().add_info() = makeServer(1, "Test", "127.0.0.1", 9100, 10, 100);
    for (int port : {0, -29105, 65536, 2147483647})
        *gateServers().add_info() = makeServer(100 + (port & 0xff), "Bad", "127.0.0.1", port, 1, 100);
    *gateServers().add_info() = makeServer(2, "Top", "127.0.0.1", 65535, 10, 100);
    ASSERT_TRUE(reachLogin());
    const auto& servers = CServerManager::getHinstance()->getAllServers();
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].name(), "Test");
    EXPECT_EQ(servers[1].name(), "Top");
    EXPECT_TRUE(client().logContains("port -29105 out of range, row refused"));
    ASSERT_TRUE(openList());
    EXPECT_EQ(list()->getList()->getNumOfCells(), 2u);
}

// A list longer than the view opens at its first row, the newest server, not at its oldest.
TEST_F(ServerListTest, ALongListOpensAtItsFirstRow) {
    gateServers().clear_info();
    for (int id = 1; id <= 30; ++id)
        *gateServers().add_info() = makeServer(id, "S" + std::to_string(id), "127.0.0.1", 9100 + id, 1, 100);
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(openList());
    ASSERT_EQ(list()->getList()->getNumOfCells(), 30u);
    std::map<int, CServerCellItem*> shown = rows();
    ASSERT_EQ(shown.count(0), 1u);
    EXPECT_EQ(shown[0]->getNameLabel()->getString(), "30" + text("qu") + ":S30");
    // The first row is inside the list's view, at its top.
    const engine::Rect view = list()->getList()->visibleRect();
    const engine::Vec2 first = shown[0]->convertToWorldSpace(
        engine::Vec2(shown[0]->getContentSize().width / 2, shown[0]->getContentSize().height / 2));
    EXPECT_TRUE(view.containsPoint(first)) << first.x << "," << first.y;
    EXPECT_GT(first.y, view.getMidY());
}

// Two servers named with 100 KB of text each (the whole list just within the largest body), on the plate and
// in the open list: every label's picture stays within its bounds, and all of them together cost a few
// megabytes.
TEST_F(ServerListTest, HundredKilobyteNamesCostAFewMegabytesAtMost) {
    gateServers().clear_info();
    *gateServers().add_info() = makeServer(1, std::string(100 * 1000, 'N'), "127.0.0.1", 9100, 10, 100);
    *gateServers().add_info() = makeServer(2, std::string(100 * 1000, 'M'), "127.0.0.1", 9101, 10, 100);
    ASSERT_TRUE(reachLogin());
    ASSERT_TRUE(openList());
    client().step(2);
    std::size_t bytes = 0;
    int labels = 0;
    for (engine::LabelTTF* label : client().findAll<engine::LabelTTF>()) {
        if (label->getTexture() == nullptr) continue;
        const std::size_t w = static_cast<std::size_t>(label->getTexture()->getPixelsWide());
        const std::size_t h = static_cast<std::size_t>(label->getTexture()->getPixelsHigh());
        EXPECT_LE(w, static_cast<std::size_t>(engine::kMaxLabelWidth));
        EXPECT_LE(h, static_cast<std::size_t>(engine::kMaxLabelHeight));
        bytes += w * h * 4;
        ++labels;
    }
    EXPECT_GE(labels, 3);  // the plate and the two rows
    EXPECT_LT(bytes, 8u << 20) << bytes;
}

}  // namespace
