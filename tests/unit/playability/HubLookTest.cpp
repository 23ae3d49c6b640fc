// The hub as a player meets it: a way back from every view, a walk that ends with its map, and the
// label sizes and places the screens give whatever an earlier screen left as the default font.

#include "HubFixture.h"
#include "Tools.h"
#include "engine/text/LabelTTF.h"
#include "view/characters/EquipItemCell.h"
#include "view/main/ActionPurchase.h"
#include "view/main/MessageTip.h"
#include "view/main/NavBar.h"
#include "view/map/MapLayer.h"
#include "view/map/MapView.h"
#include "view/map/TaskListView.h"
#include "view/shop/ShopView.h"
#include "view/storehouse/LackMoneyDialog.h"

using hubtest::HubTest;

namespace {
// Drives the hub through a stepped client and checks leaving views, ending a walk on a city map,
// and the size and place of labels. Tests open the hub or the map, act through taps or direct
// calls on the view singletons, and then step the client so that the change takes effect before
// they look. The label tests plant an unusual default font first, so a label that merely inherits
// it shows up by its size.
class HubLookTest : public HubTest {
protected:
    CMapView* openMap() {
        openHub();
        CMainScene::getHinstance()->switchToView(kMapView);
        client().step(2);
        return CMapView::getHinstance();
    }
    // Calls the arrival handler directly with the city's sprite, so no walk across the world map
    // is needed.
    void enterCity(CMapView* view, int city) {
        view->onPlayerEnterWorldMap(view->getWorldMap()->getPointSprite(city));
        client().step(1);
    }
    // Gives -1 for a missing label or text node, so a comparison with a real size fails instead of
    // crashing.
    static float sizeOf(GUILabelFont* label) {
        return label != nullptr && label->getTextLabel() != nullptr ? label->getTextLabel()->getFontSize()
                                                                    : -1;
    }
};
}  // namespace

TEST_F(HubLookTest, TheLackOfGemsLeadsToTheShopWithTheBarToLeaveIt) {
    CMapView* view = openMap();
    enterCity(view, 1);
    // The bar is hidden inside a city, which makes its return together with the shop a real
    // change.
    ASSERT_FALSE(CNavBar::getHinstance()->isVisible());
    // Refill without gems: the lack-of-money dialog, whose OK opens the shop.
    CLackMoneyDialog* box = CLackMoneyDialog::getHinstance();
    box->show(nullptr);
    client().step(1);
    ASSERT_TRUE(client().tap(box->getOkButton()));
    client().step(2);
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentView(), CShopView::m_this);
    EXPECT_TRUE(CNavBar::getHinstance()->isVisible());
    // And the bar works from there.
    CMainScene::getHinstance()->switchToView(kHomeView);
    client().step(2);
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentView(), CHomeView::m_this);
}

TEST_F(HubLookTest, BackDuringAWalkStopsItWithoutOpeningThePoint) {
    CMapView* view = openMap();
    enterCity(view, 1);
    MapLayer* city = view->getCityMap();
    const int from = city->getPlayerPos();
    TouchableSprite* neighbour = city->getPointSprite(from + 1);
    ASSERT_NE(neighbour, nullptr);
    // The next point is opened before it is clicked; the isReady() check after the click then
    // confirms that a walk has begun.
    city->setOpenIndex(static_cast<unsigned>(from + 1));
    city->onMapPointClick(neighbour);
    ASSERT_FALSE(city->isReady());
    // A few steps put the tap in the middle of the walk. The 180 after it leave time for a late
    // arrival to open the task list, which must not happen.
    client().step(3);
    ASSERT_TRUE(client().tap(view->getReturnButton()));
    client().step(180);
    EXPECT_EQ(client().find<CTaskListView>(), nullptr);
    EXPECT_TRUE(view->getWorldMap()->isVisible());
    // The walk ended where it went: entering the city again finds the icon standing there.
    EXPECT_EQ(city->getPlayerPos(), from + 1);
    // The index and the icon's coordinates are checked separately, since one could move on without
    // the other.
    EXPECT_EQ(city->getPlayerPosition(), neighbour->getPosition());
}

TEST_F(HubLookTest, BackCentresTheWorldMapOnTheHeadAgain) {
    CMapView* view = openMap();
    // Lets the map come to rest, so that the offset read next is a settled reference.
    client().step(60);
    MapLayer* world = view->getWorldMap();
    const engine::Vec2 centred = world->getScrollView()->getContentOffset();
    // Moves the map away at once, without animation. If it stayed centred, the final comparison
    // would hold even if going back did nothing.
    world->getScrollView()->setContentOffset(engine::Vec2(-600, -400), false);
    enterCity(view, 1);
    ASSERT_TRUE(client().tap(view->getReturnButton()));
    client().step(60);
    EXPECT_EQ(world->getScrollView()->getContentOffset(), centred);
}

TEST_F(HubLookTest, LabelsShowTheirOwnSizeWhateverTheDefaultWas) {
    openHub();
    // Another screen left an odd default behind.
    CTools::setFontInfo(9, engine::Color3B(1, 2, 3), "");
    CActionPurchase* purchase = CActionPurchase::getHinstance();
    EXPECT_EQ(sizeOf(purchase->getCostLabel()), 25);
    EXPECT_EQ(sizeOf(purchase->getExplanationLabel()), 20);
    // Planted again before each further label, because building the previous one may itself have
    // changed the default.
    CTools::setFontInfo(9, engine::Color3B(1, 2, 3), "");
    EXPECT_EQ(sizeOf(CIconContainer::create()->getCountLabel()), 20);
    CTools::setFontInfo(9, engine::Color3B(1, 2, 3), "");
    EXPECT_EQ(sizeOf(EquipItemCell::create(engine::Size(300, 100))->getNameLabel()), 22);
}

TEST_F(HubLookTest, TheWelcomeKeepsItsSizeAfterAnotherScreenChangedTheDefault) {
    // The reverse order of the test above: the default is already odd when the hub builds its
    // welcome label.
    CTools::setFontInfo(9, engine::Color3B(1, 2, 3), "");
    openHub();
    EXPECT_EQ(sizeOf(CHomeView::getHinstance()->getWelcome()), 30);
}

TEST_F(HubLookTest, TheMailCountSitsOnTheEnvelope) {
    openHub();
    CMessageTip* tip = CHomeView::getHinstance()->getMessageTip();
    TouchableSprite* envelope = tip->getEnvelope();
    const engine::Size size = envelope->getContentSize();
    // The parent matters for the next check, as a position is relative to it. With an envelope of
    // 100 by 80 the label would belong at (80, 30).
    EXPECT_EQ(tip->getCountLabel()->getParent(), envelope);
    EXPECT_EQ(tip->getCountLabel()->getPosition(), engine::Vec2(size.width - 20, size.height - 50));
    EXPECT_EQ(sizeOf(tip->getCountLabel()), 25);
}
