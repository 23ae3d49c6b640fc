// The shop on the fake server: the request chosen by the offer's kind, quantities, gem packs whose price
// is not a number, and the payment outcome: the gems only ever come from the server's answer, and the
// host's callbacks, whatever thread calls them, run on the main thread.

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "HubFixture.h"
#include "host/bridge/NativeCallbacks.h"
#include "host/desktop/DesktopHost.h"
#include "platform/GameSdk.h"
#include "uicontroll/UIEditBox.h"
#include "uicontroll/UIMenuBar.h"
#include "view/main/PlayerHeadInfo.h"
#include "view/shop/ShopItemCell.h"
#include "view/shop/ShopLists.h"
#include "view/shop/ShopView.h"
#include "view/storehouse/ItemDetailDialog.h"

using hubtest::HubTest;
using namespace net_protocol;
using testsupport::msg::character;
using testsupport::msg::equip;
using testsupport::msg::item;

namespace {
// The template id of the first offer on the item page; several tests below reach it as
// offer(kPageItems, 0).
constexpr int kSmallPotion = 30001;

// The helpers use ASSERT macros, which leave only the helper they stand in. The tests wrap the
// calls in ASSERT_NO_FATAL_FAILURE so that a failed step ends the test as well.
class ShopTest : public HubTest {
protected:
    // The host's payment stand-in completes every payment without a server to tell.
    testsupport::ClientConfig clientConfig() override {
        // Starts from the hub's configuration and replaces one entry, so other settings of HubTest
        // still apply here.
        testsupport::ClientConfig config = HubTest::clientConfig();
        config.host.paymentNotice = host::desktop::NoticeEndpoint{};
        return config;
    }
    // Data that the offers depend on, such as owned items or a changed price, has to be set before
    // this call. It ends by clearing the sent messages, so tests see only what they cause
    // themselves.
    void openShop() {
        openHub();
        CMainScene::getHinstance()->switchToView(kShopView);
        client().step(2);
        shop = CShopView::getHinstance();
        server().clearSent();
    }
    // Looks the cell up by page and offer index. The result can be null, which buy() checks for
    // its callers.
    CShopItemCellBase* offer(int page, int index) { return shop->getList(page)->findOffer(index); }
    void buy(CShopItemCellBase* cell) {
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(client().tap(cell->getBuyButton()));
        client().step(1);
    }
    void confirm() {
        // getHinstance() returns the dialog's singleton and does not tell whether it is on screen,
        // so the search in the scene comes first.
        ASSERT_NE(testsupport::findFirst<CItemDetailDialog>(nullptr, true), nullptr);
        ASSERT_TRUE(client().tap(CItemDetailDialog::getHinstance()->getButton(CItemDetailDialog::kOkTag)));
        client().step(1);
    }
    CShopView* shop = nullptr;
};
}  // namespace

TEST_F(ShopTest, OffersComeTwoToARowWithTheirOwnedCounts) {
    // Two stacks of the same template: the cell has to add them up, 4 + 3 = 7, and not show the
    // first stack alone.
    PlayerDataTestAccess::items(data) = {item(1, kSmallPotion, 4), item(2, kSmallPotion, 3)};
    ASSERT_NO_FATAL_FAILURE(openShop());
    CShopListBase* items = shop->getList(CShopView::kPageItems);
    EXPECT_EQ(items->getTable()->getNumOfCells(), CShopListBase::rowsFor(items->getOffers().size()));
    // Five offers need three rows of two, the last one half filled. Plain integer division would
    // give 2 and drop the fifth offer.
    EXPECT_EQ(CShopListBase::rowsFor(5), 3u);
    CShopItemCellBase* potion = offer(CShopView::kPageItems, 0);
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(potion->m_templateId, kSmallPotion);
    EXPECT_EQ(potion->getCountOrLevel(), 7);
    EXPECT_EQ(potion->getNameLabel()->getString(), "Small Potion");
    // No item the shop does not sell (Item_Function 9) is offered.
    for (const sSellItemInfo& o : items->getOffers())
        EXPECT_NE(CItemConfig::getHinstance()->getItemInfoByTemplateId(o.id)->Item_Function, "9");
    // The conversion makes EXPECT_EQ compare the text. Two C strings would be compared by their
    // addresses.
    EXPECT_EQ(std::string(CShopItemCellBase::moneyIconOf(1)), "xiaojinbi.png");
    EXPECT_EQ(std::string(CShopItemCellBase::moneyIconOf(0)), "xiaobaoshi.png");
    EXPECT_EQ(std::string(CShopItemCellBase::moneyIconOf(2)), "renminbi.png");
}

namespace {
// Converts two opposite corners and sorts them, so a node mirrored by a negative scale still gives
// a rectangle with positive sides. It fits nodes that are not rotated; for a rotated one two
// corners do not give the outline.
engine::Rect worldRect(const engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(s.width, s.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
// The drawn texts of a label: its own, or the key's and the value's.
std::vector<engine::Rect> textRects(const engine::Node* label) {
    // Texts that are empty add no rectangle, and a node of neither label type gives an empty list,
    // so the loops over the result check nothing for it.
    std::vector<engine::Rect> rects;
    if (const auto* text = dynamic_cast<const GUILabelFont*>(label)) {
        if (!text->getString().empty()) rects.push_back(worldRect(text->getLabelNode()));
    } else if (const auto* pair = dynamic_cast<const GUIKeyValueLabel*>(label)) {
        for (const GUILabelFont* part : {pair->getKeyLabel(), pair->getValueLabel()})
            if (!part->getString().empty()) rects.push_back(worldRect(part->getLabelNode()));
    }
    return rects;
}
// Allows half a unit on each side, so that rounding in the coordinate conversion does not fail a
// text that ends right at the border.
bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
           inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
}
// The comparisons are strict: a text that ends at x = 100 does not overlap a button that begins at
// 100.
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}
}  // namespace

TEST_F(ShopTest, EveryOffersTextsStayInsideItsCellAndClearOfItsBuyButton) {
    ASSERT_NO_FATAL_FAILURE(openShop());
    for (int page : {CShopView::kPageItems, CShopView::kPageEquips, CShopView::kPageGems}) {
        // The gem page has no tab in the menu bar, so it is opened by a call; the other two are
        // reached by tapping their tabs.
        if (page == CShopView::kPageGems) {
            shop->showGemPage();
        } else {
            ASSERT_TRUE(client().tap(shop->getMenuBar()->getItemSpriteByTag(page)));
        }
        client().step(1);
        CShopListBase* list = shop->getList(page);
        GUITableView* table = list->getTable();
        const int offers = static_cast<int>(list->getOffers().size());
        // Without an offer the loop below would pass without checking anything.
        ASSERT_GT(offers, 0);
        for (int i = 0; i < offers; ++i) {
            // The offer's row at the top of the view, so that it is drawn.
            const float rows = static_cast<float>(table->getNumOfCells());
            // The offset is counted from the bottom of the content. With 10 rows of height 100 and
            // a view of 300, offer 5 is in row 5 / 2 = 2 and gives -(10 - 2) * 100 + 300 = -500,
            // which puts that row at the top.
            const float y = -(rows - static_cast<float>(i / 2)) * table->getCellSize().height +
                            table->getViewSize().height;
            // For the last rows the formula turns positive: row 9 in the same example gives -100 +
            // 300 = 200. The minimum with 0 stops the list at its end.
            table->setViewOffset(engine::Vec2(0, std::min(0.f, y)), false);
            client().step(1);
            CShopItemCellBase* cell = list->findOffer(i);
            ASSERT_NE(cell, nullptr) << page << " " << i;
            // Adds the page and the offer's name to each failure below, since the same checks run
            // for a whole series of cells.
            SCOPED_TRACE(testing::Message() << "page " << page << ", " << cell->getNameLabel()->getString());
            const engine::Rect box = worldRect(cell);
            const engine::Rect button = worldRect(cell->getBuyButton());
            ASSERT_TRUE(inside(button, box));
            // These labels are tested against the buy button as well as the cell's border. The
            // name and the count are tested against the border and against each other.
            std::vector<const engine::Node*> lower = {cell->getInfoLabel(), cell->getPriceLabel()};
            if (auto* equip = dynamic_cast<CShopEquipNode*>(cell)) lower.push_back(equip->getQualityLabel());
            std::vector<const engine::Node*> all = lower;
            all.push_back(cell->getNameLabel());
            // A hidden count is left out, as its text would not be drawn and its position does not
            // matter.
            if (cell->getCountLabel()->isVisible()) all.push_back(cell->getCountLabel());
            for (const engine::Node* label : all)
                for (const engine::Rect& r : textRects(label)) EXPECT_TRUE(inside(r, box));
            for (const engine::Node* label : lower)
                for (const engine::Rect& r : textRects(label)) EXPECT_FALSE(overlaps(r, button));
            if (cell->getCountLabel()->isVisible())
                for (const engine::Rect& name : textRects(cell->getNameLabel()))
                    for (const engine::Rect& count : textRects(cell->getCountLabel()))
                        EXPECT_FALSE(overlaps(name, count));
        }
    }
}

TEST_F(ShopTest, TheRequestFollowsTheOffersKindNotThePageInFront) {
    ASSERT_NO_FATAL_FAILURE(openShop());
    ASSERT_TRUE(client().tap(shop->getMenuBar()->getItemSpriteByTag(CShopView::kPageEquips)));
    client().step(1);
    // The cell is remembered here because the request is compared with its template id after the
    // page has changed.
    CShopItemCellBase* piece = offer(CShopView::kPageEquips, 0);
    ASSERT_NO_FATAL_FAILURE(buy(piece));
    // Equipment is bought one piece at a time, so the dialog offers no quantity for it.
    EXPECT_FALSE(CItemDetailDialog::getHinstance()->getQuantityChooser()->isVisible());
    // The page changes under the open dialog (the tab bar stays reachable to a script or a guide).
    shop->onSwitchPage(shop->getMenuBar()->getItemSpriteByTag(CShopView::kPageItems));
    ASSERT_NO_FATAL_FAILURE(confirm());
    ASSERT_TRUE(server().hasSent(kMsgC2GBuyEquip));
    EXPECT_FALSE(server().hasSent(kMsgC2GBuyItem));
    // With the item page in front, a choice made by the current page would have sent
    // kMsgC2GBuyItem. The dialog has to keep the offer's kind from the moment it was opened.
    EXPECT_EQ(server().lastSent<C2GBuyEquip>(kMsgC2GBuyEquip).equip_template_id(), piece->m_templateId);
    G2CBuyEquip answer;
    answer.set_result(3);
    deliver(kMsgG2CBuyEquip, answer);
    // The result number ends the text key: result 3 looks up "zhuangbeigoumai3".
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("zhuangbeigoumai3")});
}

TEST_F(ShopTest, QuantitiesStayWithinItemKeepAndZeroBuysNothing) {
    ASSERT_NO_FATAL_FAILURE(openShop());
    ASSERT_NO_FATAL_FAILURE(buy(offer(CShopView::kPageItems, 0)));
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    EXPECT_TRUE(dialog->getQuantityChooser()->isVisible());
    EXPECT_EQ(dialog->getMaxCount(), 99);
    UIEditBox* field = dialog->getQuantityField();
    field->setString("250");
    // The handler is called directly after setString to stand for typing, and it is this call that
    // brings 250 down to the limit of 99.
    dialog->_onQuantityTyped(field);
    EXPECT_EQ(dialog->getInputValue(), "99");
    dialog->_onPlus(nullptr);
    EXPECT_EQ(dialog->getInputValue(), "99");
    field->setString("1");
    dialog->_onMinus(nullptr);
    EXPECT_EQ(dialog->getInputValue(), "1");
    // Set without calling the handler, so the raw 0 is still in the field at confirmation and the
    // check there has to catch it.
    field->setString("0");
    ASSERT_NO_FATAL_FAILURE(confirm());
    EXPECT_FALSE(server().hasSent(kMsgC2GBuyItem));
    EXPECT_TRUE(client().logContains("1,30001,0"));

    ASSERT_NO_FATAL_FAILURE(buy(offer(CShopView::kPageItems, 0)));
    // The dialog is the same singleton as before; opening it for a new purchase puts the quantity
    // back to 1 instead of keeping the 0. Two presses of plus then make 3.
    EXPECT_EQ(dialog->getInputValue(), "1");
    dialog->_onPlus(nullptr);
    dialog->_onPlus(nullptr);
    ASSERT_NO_FATAL_FAILURE(confirm());
    ASSERT_TRUE(server().hasSent(kMsgC2GBuyItem));
    const C2GBuyItem sent = server().lastSent<C2GBuyItem>(kMsgC2GBuyItem);
    EXPECT_EQ(sent.item_template_id(), kSmallPotion);
    EXPECT_EQ(sent.count(), 3);
}

TEST_F(ShopTest, AGemPackPricedWithSomethingElseThanANumberIsRefused) {
    struct Case {
        const char* text;
        bool ok;
        float price;
    };
    // "6x", " 6", "1e3" and "nan" are texts that strtof would read at least in part, so the parser
    // has to be stricter: digits with an optional fraction, over the whole text. Zero passes as a
    // price, a sign does not.
    for (const Case& c :
         {Case{"6", true, 6.f}, Case{"6.5", true, 6.5f}, Case{"0", true, 0.f}, Case{"", false, 0},
          Case{"six", false, 0}, Case{"6x", false, 0}, Case{"-6", false, 0}, Case{"1e3", false, 0},
          Case{" 6", false, 0}, Case{"nan", false, 0}}) {
        float price = -1;
        EXPECT_EQ(CShopView::parsePrice(c.text, price), c.ok) << c.text;
        if (c.ok) EXPECT_FLOAT_EQ(price, c.price) << c.text;
    }
    sGemInfo* pouch = CGemConfig::getHinstance()->getGemById(35001);
    ASSERT_NE(pouch, nullptr);
    // The gem table is a singleton that outlives this test, so the real price is kept and put back
    // after the purchase was tried.
    const std::string kept = pouch->Price;
    pouch->Price = "six";
    ASSERT_NO_FATAL_FAILURE(openShop());
    shop->showGemPage();
    client().step(1);
    ASSERT_NO_FATAL_FAILURE(buy(offer(CShopView::kPageGems, 0)));
    pouch->Price = kept;
    EXPECT_TRUE(client().logContains("CShopView: gem pack 35001 refused: price \"six\" is not a number"));
    // The refusal has to come before the host is asked, so its payment line may not appear in the
    // log.
    EXPECT_FALSE(client().logContains("host: payment for"));
}

TEST_F(ShopTest, TheGemPageShowsNoTabSelectedUntilATabIsPressed) {
    ASSERT_NO_FATAL_FAILURE(openShop());
    shop->showGemPage();
    client().step(1);
    EXPECT_TRUE(shop->isGemPageShown());
    EXPECT_FALSE(shop->getList(CShopView::kPageItems)->isVisible());
    // The gem page belongs to neither tab, so both lose their selection. Otherwise the item tab
    // would look active with another list in front.
    EXPECT_FALSE(shop->getMenuBar()->getItemSpriteByTag(CShopView::kPageItems)->isSelected());
    EXPECT_FALSE(shop->getMenuBar()->getItemSpriteByTag(CShopView::kPageEquips)->isSelected());
    ASSERT_TRUE(client().tap(shop->getMenuBar()->getItemSpriteByTag(CShopView::kPageEquips)));
    client().step(1);
    EXPECT_FALSE(shop->isGemPageShown());
    EXPECT_TRUE(shop->getList(CShopView::kPageEquips)->isVisible());
}

TEST_F(ShopTest, AfterAPaymentOnlyTheServersBalanceCounts) {
    ASSERT_NO_FATAL_FAILURE(openShop());
    shop->showGemPage();
    client().step(1);
    ASSERT_NO_FATAL_FAILURE(buy(offer(CShopView::kPageGems, 0)));
    EXPECT_TRUE(client().logContains("host: payment for \"Pouch of 60 Gems\" at 6.00"));
    // The stand-in completes it on its worker thread; the game hears of it on the main thread.
    ASSERT_TRUE(client().stepUntil([&] { return server().hasSent(kMsgC2GTempAddRes); }, 600));
    const C2GTempAddRes ask = server().lastSent<C2GTempAddRes>(kMsgC2GTempAddRes);
    EXPECT_EQ(ask.type(), kResTypeGem);
    EXPECT_EQ(ask.count(), 0);  // a refresh, never a claim
    // The payment has succeeded, and still the balance is the old one: the client does not add the
    // pack's 60 gems by itself.
    EXPECT_EQ(data->getGems(), 100);
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with "dev-".
    EXPECT_EQ(CGameSdk::getHinstance()->getPayResult().rfind("dev-", 0), 0u);

    G2CUpdateRes balance;
    G2CRes* gems = balance.add_res();
    gems->set_type(kResTypeGem);
    // The value is the whole new balance, 100 + 60 = 160, and replaces the old one. Taken as an
    // amount to add, it would give 260.
    gems->set_value(160);
    deliver(kMsgG2CUpdateRes, balance);
    EXPECT_EQ(data->getGems(), 160);
    EXPECT_EQ(CPlayerHeadInfo::getHinstance()->getGemLabel()->getString(), "160");
}

TEST_F(ShopTest, AFailedPaymentAsksForNothingAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(openShop());
    // The host reports from a thread of its own: nothing runs before the next frame, then on this one.
    std::thread host([] { Java_com_varnok_qdz_TestGame_onPaymentError(nullptr, nullptr); });
    // The callback has returned once the thread is joined. That no box exists yet shows that it
    // only queued the work; the step after it runs that work.
    host.join();
    EXPECT_TRUE(boxTitles().empty());
    client().step(1);
    // After a failure not even a refresh of the balance is requested, unlike after a successful
    // payment.
    EXPECT_TRUE(server().sent().empty());
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("shopPayFailed")});
    EXPECT_EQ(data->getGems(), 100);
}
