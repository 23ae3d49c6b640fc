// The hub reads at a glance: the bar says it scrolls, the world map's cities stand clear of the header
// and the bar wherever the map is centred, the action points stay inside the header's frame and the
// position strip keeps its texts at a readable size.

#include "HubFixture.h"
#include "Layout.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "view/main/NavBar.h"
#include "view/main/PlayerHeadInfo.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"
#include "view/map/TaskPosPanel.h"

using hubtest::HubTest;

namespace {
// Measures the hub's screens in world coordinates to check that they can be read: the bar's sign
// for further entries, the cities against the header and the bar, the action points and the
// position strip. Each test brings the hub or the map into a state, steps the client so that the
// layout is up to date, and compares rectangles from the layout helpers. The header's plate is
// taken to be the first child of the head info, so the order of its children matters here.
class HubReadTest : public HubTest {
protected:
    CMapView* openMap() {
        openHub();
        CMainScene::getHinstance()->switchToView(kMapView);
        client().step(2);
        return CMapView::getHinstance();
    }
    // The header's plate on the screen, less its frame.
    static engine::Rect headerInside() {
        // Needs the hub to be open, as the head info is fetched from the main scene and its first
        // child is used unchecked.
        CPlayerHeadInfo* head = CMainScene::getHinstance()->getHeadInfo();
        const engine::Rect plate = layouttest::worldRect(head->getChildren().front());
        constexpr float kFrame = 14;
        // Takes the frame off on both sides: a plate of 200 by 100 at the origin leaves 172 by 72
        // starting at (14, 14).
        return engine::Rect(plate.getMinX() + kFrame, plate.getMinY() + kFrame, plate.size.width - 2 * kFrame,
                            plate.size.height - 2 * kFrame);
    }
};
}  // namespace

TEST_F(HubReadTest, TheBarShowsThatMoreEntriesLieBelowUntilItsEnd) {
    openHub();
    CNavBar* bar = CNavBar::getHinstance();
    ASSERT_NE(bar->getMoreBelowSign(), nullptr);
    client().step(1);
    EXPECT_TRUE(bar->getMoreBelowSign()->isVisible()) << "the sixth entry is cut at the bottom";
    engine::ScrollView* list = bar->getList()->getTableView();
    // Moves without animation, so the list is already at its end when the next step brings the
    // sign up to date.
    bar->moveByDistance(list->maxContainerOffset().y, false);
    client().step(1);
    EXPECT_FALSE(bar->getMoreBelowSign()->isVisible()) << "at the end";
    // Goes back to the other end, to show that the sign returns and is not just hidden once.
    bar->moveByDistance(list->minContainerOffset().y, false);
    client().step(1);
    EXPECT_TRUE(bar->getMoreBelowSign()->isVisible());
}

TEST_F(HubReadTest, WhereverTheWorldMapIsCentredNoCityLiesUnderTheHeaderOrTheBar) {
    CMapView* view = openMap();
    MapLayer* world = view->getWorldMap();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Rect header =
        layouttest::worldRect(CMainScene::getHinstance()->getHeadInfo()->getChildren().front());
    const engine::Vec2 barAt = CNavBar::getHinstance()->getPosition();
    // Built from the bar's position and not its nodes: 55 to either side over the full window
    // height, so a bar at x 900 covers 845 to 955.
    const engine::Rect bar(barAt.x - 55, 0, 110, win.height);
    const engine::Rect screen(0, 0, win.width, win.height);
    std::vector<int> cities;
    // City ids run from 1 without gaps; the first id without a sprite ends the list.
    for (int id = 1; world->getPointSprite(id) != nullptr; ++id) cities.push_back(id);
    // Keeps the loops below from passing on an empty or nearly empty map.
    ASSERT_GE(cities.size(), 3u);
    for (int centre : cities) {
        const engine::Vec2 at = world->getPointSprite(centre)->getPosition();
        // Asks for the offset that puts this city in the middle of the window: at x 700 in a
        // window 960 wide that is -(700 - 480) = -220.
        world->setMapOffset(static_cast<int>(-(at.x - win.width / 2)),
                            static_cast<int>(-(at.y - win.height / 2)));
        client().step(60);
        for (int id : cities) {
            const engine::Rect city = layouttest::worldRect(world->getPointSprite(id));
            // A city outside the window cannot be seen, so it may share coordinates with the
            // header or the bar.
            if (!layouttest::overlaps(city, screen)) continue;
            EXPECT_FALSE(layouttest::overlaps(city, header)) << "city " << id << " centred on " << centre;
            EXPECT_FALSE(layouttest::overlaps(city, bar)) << "city " << id << " centred on " << centre;
        }
    }
}

TEST_F(HubReadTest, TheActionPointsStayInsideTheHeadersFrame) {
    openHub();
    CPlayerHeadInfo* head = CMainScene::getHinstance()->getHeadInfo();
    // From two digits to five, so the label is tested at growing widths.
    for (int points : {40, 120, 99999}) {
        SCOPED_TRACE(points);
        PlayerDataTestAccess::baseData(data).set_ap(points);
        // The points are written straight into the player data, so the header has to be told to
        // show them.
        head->updateShow();
        EXPECT_TRUE(layouttest::inside(layouttest::worldRect(head->getActionLabel()), headerInside()))
            << layouttest::describe({"points", layouttest::worldRect(head->getActionLabel())});
    }
}

TEST_F(HubReadTest, ThePositionStripKeepsItsTextsReadableAndApart) {
    CMapView* view = openMap();
    for (int city = 1; city <= 3; ++city) {
        SCOPED_TRACE(city);
        view->onPlayerEnterWorldMap(view->getWorldMap()->getPointSprite(city));
        client().step(1);
        CTaskPosPanel* strip = view->getPosPanel();
        // A long name puts pressure on the strip, where shrinking the text too far or letting it
        // run into its neighbours would show.
        strip->setPointName("The old mill by the water");
        std::vector<layouttest::Box> boxes;
        for (GUILabelFont* label : {strip->getEarthLabel(), strip->getCityLabel(), strip->getPointLabel()}) {
            // A text may be squeezed to fit, but to no less than 80 percent of its width.
            EXPECT_GE(label->getScaleX(), 0.8f) << label->getString();
            boxes.push_back({label->getString(), layouttest::worldRect(label)});
        }
        for (const std::string& o : layouttest::overlapping(boxes)) ADD_FAILURE() << o;
        // Back to the world map, from which the next round enters its city.
        ASSERT_TRUE(client().tap(view->getReturnButton()));
        client().step(2);
    }
}
