// The storehouse and the album on the fake server: the sale capped by what is owned and by Item_Keep,
// the widening price (none below the free slots), the sale guards for empty slots, the team marker with
// empty team places, and the album's record of collected entries.

#include <string>
#include <vector>

#include "HubFixture.h"
#include "uicontroll/UIEditBox.h"
#include "uicontroll/UIMenuBar.h"
#include "view/storehouse/ItemDetailDialog.h"
#include "view/storehouse/LackMoneyDialog.h"
#include "view/storehouse/StoreHouse.h"
#include "view/storehouse/StoreItem.h"
#include "view/team/RoleInfoShow.h"
#include "view/team/RoleSheet.h"
#include "view/tujian/TuJian.h"

using hubtest::HubTest;
using namespace net_protocol;
using testsupport::msg::character;
using testsupport::msg::equip;
using testsupport::msg::item;

namespace {
constexpr int kSmallPotion = 30001;  // Item_Keep 99
constexpr int kGoldenLens = 30009;   // Item_Keep 10
constexpr int kIronAxe = 20102;

class StoreHouseTest : public HubTest {
protected:
    // Gives the three boxes the same known capacity of 50. Tests that need another size overwrite
    // it before they open the store.
    void SetUp() override {
        HubTest::SetUp();
        PlayerDataTestAccess::itemBoxSize(data) = PlayerDataTestAccess::equipBoxSize(data) =
            PlayerDataTestAccess::deckSize(data) = 50;
    }
    // Player data has to be set before this call, since the slots are filled when the view opens.
    // The other tabs are reached by a tap, as a player would. The sent messages are cleared last,
    // so that requests made on the way do not count in the test.
    void openStore(int tab = CStoreHouse::kTabItems) {
        openHub();
        CMainScene::getHinstance()->switchToView(kStoreHouseView);
        client().step(2);
        store = CStoreHouse::getHinstance();
        if (tab != CStoreHouse::kTabItems) {
            ASSERT_TRUE(client().tap(store->getMenuBar()->getItemSpriteByTag(tab)));
            client().step(1);
        }
        server().clearSent();
    }
    // The position counts from 0 across the rows. The tap goes to the border image inside the
    // slot, and findSlot has to know the slot, so a position further down needs the table scrolled
    // first.
    void touch(int position) {
        CStoreItem* slot = store->findSlot(position);
        ASSERT_NE(slot, nullptr) << position;
        ASSERT_TRUE(client().tap(slot->getImage()->getBorderImage()));
        client().step(1);
    }
    // Takes the last box found as the one in front. The result is null without a box, which
    // several tests use to check that nothing was opened.
    GUIMessageBox* topBox() {
        std::vector<GUIMessageBox*> boxes = testsupport::findAll<GUIMessageBox>(nullptr, true);
        return boxes.empty() ? nullptr : boxes.back();
    }
    // Checks that the dialog is in the scene before it uses the singleton, which can exist without
    // being shown.
    void pressDialog(int tag) {
        ASSERT_NE(testsupport::findFirst<CItemDetailDialog>(nullptr, true), nullptr);
        ASSERT_TRUE(client().tap(CItemDetailDialog::getHinstance()->getButton(tag)));
        client().step(1);
    }
    CStoreHouse* store = nullptr;
};
}  // namespace

TEST_F(StoreHouseTest, SortsByTemplateAndLevelWithTheTeamFirst) {
    // Items 2 and 4 share template 30001 and stand together at the front; item 3 with 30003 and
    // item 1 with 30005 follow, which gives 2, 4, 3, 1.
    std::vector<Item> items = {item(1, 30005, 1), item(2, 30001, 1), item(3, 30003, 1), item(4, 30001, 2)};
    CStoreHouse::sortMyItems(items);
    std::vector<int> order;
    for (const Item& i : items) order.push_back(static_cast<int>(i.item_id()));
    EXPECT_EQ(order, (std::vector<int>{2, 4, 3, 1}));

    // The team is 9, 4 and three empty places. The empty ones have to be skipped when the members
    // are moved to the front.
    PlayerDataTestAccess::team(data)[0] = 9;
    PlayerDataTestAccess::team(data)[1] = 4;
    for (int i = 2; i < 5; ++i) PlayerDataTestAccess::team(data)[i] = CPlayerDataManager::kEmptySlot;
    std::vector<G2CCharacter> roles = {character(3, 6, 5), character(4, 7, 9), character(5, 8, 3),
                                       character(9, 1, 7)};
    CStoreHouse::sortMyRoles(roles);
    // By level alone the order is 5, 3, 9, 4. Bringing 9 and 4 forward must leave the others as
    // they were sorted, 5 before 3, so the sort has to come first.
    CStoreHouse::_teamMeamberToFront(roles);
    order.clear();
    for (const G2CCharacter& c : roles) order.push_back(c.character_id());
    // Levels 3, 5, 7, 9, then the two team members moved ahead of the others.
    EXPECT_EQ(order, (std::vector<int>{9, 4, 5, 3}));
}

TEST_F(StoreHouseTest, TheTeamMarkerNeverShowsOnEmptySlotsWhenTheTeamHasEmptyPlaces) {
    // Only the leader is set: the other places hold -1, which is also what an empty slot carries.
    PlayerDataTestAccess::characters(data) = {character(1, 1, 5), character(2, 6, 3)};
    // Ten open slots for two characters leave positions 2 to 9 open and empty, which are the ones
    // the loop at the end goes through.
    PlayerDataTestAccess::deckSize(data) = 10;
    PlayerDataTestAccess::team(data)[0] = 1;
    for (int i = 1; i < 5; ++i) PlayerDataTestAccess::team(data)[i] = CPlayerDataManager::kEmptySlot;
    // The value -1 does stand in the team array here, so a plain search would find it. It has to
    // be ruled out before the places are compared.
    EXPECT_FALSE(CStoreHouse::isOnTeam(-1));
    ASSERT_NO_FATAL_FAILURE(openStore(CStoreHouse::kTabRoles));
    EXPECT_TRUE(store->findSlot(0)->isTeamMarkerVisible());
    EXPECT_EQ(store->findSlot(0)->m_objectId, 1);
    EXPECT_FALSE(store->findSlot(1)->isTeamMarkerVisible());
    for (int empty = 2; empty < 10; ++empty) {
        EXPECT_EQ(store->findSlot(empty)->m_objectId, CStoreItem::kNoObject);
        EXPECT_FALSE(store->findSlot(empty)->isTeamMarkerVisible()) << empty;
    }
}

TEST_F(StoreHouseTest, SlotsFollowTheCapacityAndShowAtMostAHundred) {
    PlayerDataTestAccess::items(data) = {item(11, kSmallPotion, 7)};
    PlayerDataTestAccess::itemBoxSize(data) = 120;
    ASSERT_NO_FATAL_FAILURE(openStore());
    CStoreItem* potion = store->findSlot(0);
    // A filled slot shows the item's picture and the size of its stack; the open empty slot next
    // to it shows the bare frame and hides its count.
    EXPECT_EQ(potion->getImage()->getIconFile(), "item_potion_s.png");
    EXPECT_EQ(potion->getImage()->getCountLabel()->getString(), "7");
    EXPECT_TRUE(potion->getImage()->getCountLabel()->isVisible());
    CStoreItem* empty = store->findSlot(1);
    EXPECT_EQ(empty->getImage()->getIconFile(), "xiaokuang.png");
    EXPECT_FALSE(empty->getImage()->getCountLabel()->isVisible());
    // An empty open slot does nothing.
    touch(1);
    EXPECT_EQ(testsupport::findFirst<CItemDetailDialog>(nullptr, true), nullptr);
    EXPECT_EQ(topBox(), nullptr);
    // 13 rows of 8: the last four positions never show, whatever the capacity.
    GUITableView* table = store->getTable();
    // Offset 0 brings the end of the list into view, so that the last row exists and can be
    // checked.
    table->setViewOffset(engine::Vec2(0, 0), false);
    client().step(1);
    ASSERT_NE(store->findSlot(99), nullptr);
    EXPECT_TRUE(store->findSlot(99)->isVisible());
    // Row 13 covers positions 96 to 103. Its cells exist up to 103 because rows are made whole, so
    // the surplus ones have to be hidden one by one, even with a capacity of 120.
    for (int hidden = 100; hidden < 104; ++hidden)
        EXPECT_FALSE(store->findSlot(hidden)->isVisible()) << hidden;
}

TEST_F(StoreHouseTest, TheSaleIsCappedByWhatIsOwnedAndByItemKeep) {
    struct Case {
        int templateId;
        std::vector<int> stacks;
        int cap;
    };
    const Case cases[] = {
        {kGoldenLens, {8, 7}, 10},  // 15 owned, Item_Keep 10
        {kGoldenLens, {4}, 4},      // fewer owned than Item_Keep
        {kSmallPotion, {8}, 8},
    };
    for (const Case& c : cases) {
        PlayerDataTestAccess::items(data).clear();
        std::uint64_t id = 100;
        // Each stack gets its own id, and the ids start at 100 again for each case because the
        // list was cleared.
        for (int count : c.stacks)
            PlayerDataTestAccess::items(data).push_back(item(id++, c.templateId, count));
        // The limit is the smaller of two numbers: the sum over all stacks of the template and
        // Item_Keep. Stacks of 8 and 7 make 15, which Item_Keep cuts to 10; a single stack of 4
        // stays 4.
        EXPECT_EQ(CStoreHouse::sellLimit(c.templateId), c.cap) << c.templateId;
    }
    PlayerDataTestAccess::items(data) = {item(1, kGoldenLens, 8), item(2, kGoldenLens, 7)};
    ASSERT_NO_FATAL_FAILURE(openStore());
    touch(0);
    pressDialog(CItemDetailDialog::kSellTag);
    GUIMessageBox* howMany = topBox();
    ASSERT_NE(howMany, nullptr);
    ASSERT_NE(howMany->getInputBox(), nullptr);
    EXPECT_EQ(howMany->getMaxInputValue(), 10);
    // Typing more than the cap keeps the cap; the sale asks for that many.
    howMany->getInputBox()->setString("15");
    // Setting the text does not stand for typing by itself, so the change handler is called with
    // the same field, and it replaces 15 by 10.
    howMany->onInputChanged(howMany->getInputBox());
    EXPECT_EQ(howMany->getInputString(), "10");
    ASSERT_TRUE(client().tap(howMany->getOkButton()));
    client().step(1);
    ASSERT_TRUE(server().hasSent(kMsgC2GSellItem));
    const C2GSellItem sale = server().lastSent<C2GSellItem>(kMsgC2GSellItem);
    EXPECT_EQ(sale.item_template_id(), kGoldenLens);
    // Ten is more than the touched stack of 8. The request names the template and a count, not a
    // stack, so the sale can reach into the second one.
    EXPECT_EQ(sale.count(), 10);
    G2CSellItem answer;
    answer.set_result(0);
    deliver(kMsgG2CSellItem, answer);
    // The result number completes the text key, so result 0 shows the text of
    // "daojuchushoujieguo0".
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("daojuchushoujieguo0")});
}

TEST_F(StoreHouseTest, CancellingASaleSendsNothing) {
    PlayerDataTestAccess::items(data) = {item(1, kSmallPotion, 3)};
    PlayerDataTestAccess::equips(data) = {equip(5, kIronAxe, 0)};
    ASSERT_NO_FATAL_FAILURE(openStore());
    // Items ask for a number and equipment for a plain confirmation, so the two sales take
    // different ways to a box, and cancelling is checked for both.
    for (int tab : {CStoreHouse::kTabItems, CStoreHouse::kTabEquips}) {
        ASSERT_TRUE(client().tap(store->getMenuBar()->getItemSpriteByTag(tab)));
        client().step(1);
        touch(0);
        pressDialog(CItemDetailDialog::kSellTag);
        GUIMessageBox* box = topBox();
        ASSERT_NE(box, nullptr) << tab;
        ASSERT_TRUE(client().tap(box->getCancelBtn()));
        client().step(1);
        // Nothing is cleared between the rounds, so this covers all that was sent since the store
        // was opened.
        EXPECT_TRUE(server().sent().empty()) << tab;
    }
}

TEST_F(StoreHouseTest, APieceWithoutARealIdIsNeverSold) {
    // An empty slot carries -1 and a broken record 0; the guard once tested 0 alone.
    PlayerDataTestAccess::equips(data) = {equip(0, kIronAxe, 0),
                                          equip(static_cast<std::uint64_t>(-1), kIronAxe + 1, 0)};
    ASSERT_NO_FATAL_FAILURE(openStore(CStoreHouse::kTabEquips));
    for (int position : {0, 1}) {
        touch(position);
        // The id sent as the largest unsigned 64-bit value arrives in the dialog as -1. The two
        // pieces have neighbouring template ids, which puts the one with id 0 in the first slot.
        EXPECT_EQ(CItemDetailDialog::getHinstance()->m_objectId, position == 0 ? 0 : -1);
        pressDialog(CItemDetailDialog::kSellTag);
        GUIMessageBox* confirm = topBox();
        ASSERT_NE(confirm, nullptr);
        // The sale is really confirmed here, so the test reaches the guard behind the box. A check
        // that only kept the box from opening would fail the assertion above.
        ASSERT_TRUE(client().tap(confirm->getOkButton()));
        client().step(1);
        EXPECT_FALSE(server().hasSent(kMsgC2GSellEquip)) << position;
    }
    EXPECT_TRUE(client().logContains("invalid char id"));
}

TEST_F(StoreHouseTest, WideningIsPricedFromTheFreeSlotsOn) {
    // The prices fit 2 * (n - 50) gold for slot n: opening 51, 52 and 53 costs 2 + 4 + 6 = 12. The
    // first argument is the present capacity, so its own slot is not charged.
    EXPECT_EQ(CStoreHouse::openCost(50, 53), 12);
    EXPECT_EQ(CStoreHouse::openCost(50, 51), 2);
    // Slot 50 is the turning point, 2 * (50 - 50) = 0. This is a valid price and must stay
    // different from kNoCost.
    EXPECT_EQ(CStoreHouse::openCost(49, 50), 0);
    EXPECT_EQ(CStoreHouse::openCost(10, 12), CStoreHouse::kNoCost);
    // Slots 54 to 100 are 47 slots costing from 8 to 100 gold, 54 on average, hence 47 * 54.
    EXPECT_EQ(CStoreHouse::openCost(53, 100), 47 * 54);

    // Below the free slots the formula goes negative: no price shown, nothing asked.
    PlayerDataTestAccess::itemBoxSize(data) = 10;
    ASSERT_NO_FATAL_FAILURE(openStore());
    // Position 11 is the twelfth slot, as positions start at 0. With a capacity of 10 it would
    // open slots 11 and 12, whose prices by the same rule are -78 and -76.
    touch(11);
    EXPECT_EQ(topBox(), nullptr);
    EXPECT_TRUE(server().sent().empty());
    EXPECT_TRUE(client().logContains("CStoreHouse: no price for opening slots 11 to 12"));
}

TEST_F(StoreHouseTest, WideningAsksWithThePriceAndNeedsMoreGoldThanItCosts) {
    PlayerDataTestAccess::itemBoxSize(data) = 50;
    PlayerDataTestAccess::gold(data) = 12;  // exactly the price of slots 51 to 53: not enough
    ASSERT_NO_FATAL_FAILURE(openStore());
    // Scrolls the table so that position 52 is drawn and can be tapped.
    store->getTable()->setViewOffset(engine::Vec2(0, -500), false);
    client().step(1);
    // Position 52 is slot 53, so with 50 open the request is for three more slots, not for the
    // touched one alone.
    touch(52);
    EXPECT_NE(testsupport::findFirst<CLackMoneyDialog>(nullptr, true), nullptr);
    EXPECT_TRUE(server().sent().empty());
    // Hidden so that the search for this dialog further down finds the one raised by the server's
    // refusal and not this one.
    CLackMoneyDialog::getHinstance()->hide();

    // One coin above the price is the smallest amount that passes; the 12 tried before is refused
    // because the comparison is strict.
    PlayerDataTestAccess::gold(data) = 13;
    touch(52);
    ASSERT_EQ(boxTitles(), std::vector<std::string>{"Pay 12 gold to open 3 more slots?"});
    ASSERT_TRUE(client().tap(topBox()->getOkButton()));
    client().step(1);
    ASSERT_TRUE(server().hasSent(kMsgC2GAddItemBoxSize));
    // The request carries the new total capacity, 53, and not the number of added slots.
    EXPECT_EQ(server().lastSent<C2GAddItemBoxSize>(kMsgC2GAddItemBoxSize).size(), 53);

    // Refused for money: the prompt alone; granted: the new capacity and the result.
    G2CAddItemBoxSize answer;
    answer.set_result(3);
    answer.set_size(50);
    deliver(kMsgG2CAddItemBoxSize, answer);
    // One box in all, and it is the prompt for money: result 3 must not open a result message as
    // well.
    EXPECT_TRUE(boxTitles().size() == 1 &&
                testsupport::findFirst<CLackMoneyDialog>(nullptr, true) != nullptr);
    // The answer's size is 50, so a refusal leaves the capacity where it was.
    EXPECT_EQ(data->getItemBoxSize(), 50);
    CLackMoneyDialog::getHinstance()->hide();
    answer.set_result(0);
    answer.set_size(53);
    deliver(kMsgG2CAddItemBoxSize, answer);
    EXPECT_EQ(data->getItemBoxSize(), 53);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("kaiqijieguo0")});
    // The touched slot now shows the picture of an open empty slot. The view has to refresh its
    // cells after the capacity grew, not just the number behind them.
    EXPECT_EQ(store->findSlot(52)->getImage()->getIconFile(), "xiaokuang.png");
}

TEST_F(StoreHouseTest, ACharactersSlotOpensItsCardWhichSellsOnlyOutsideTheTeam) {
    // Character id 6 with template 7 and level 12. The id and the template differ on purpose in
    // the checks below: the card is found by the id, while its name and picture come from the
    // template.
    G2CCharacter orla = character(6, 7, 12);
    orla.set_star(2);
    orla.set_hp(500);
    orla.set_hp_change(40);
    orla.set_atk(90);
    orla.set_crit(250);
    orla.set_crit_change(50);
    PlayerDataTestAccess::characters(data) = {character(1, 0, 3), character(2, 6, 3), character(3, 6, 3),
                                              character(4, 6, 3), character(5, 6, 3), orla};
    ASSERT_NO_FATAL_FAILURE(openStore(CStoreHouse::kTabRoles));
    // The five team members come first; Orla, outside the team, is the sixth.
    ASSERT_EQ(store->findSlot(5)->m_objectId, 6);
    touch(5);
    CRoleInfoShow* card = CRoleInfoShow::getHinstance();
    ASSERT_NE(testsupport::findFirst<CRoleInfoShow>(nullptr, true), nullptr);
    EXPECT_EQ(testsupport::findFirst<CItemDetailDialog>(nullptr, true), nullptr);
    EXPECT_EQ(card->getRoleId(), 6);
    EXPECT_EQ(card->getTemplateId(), 7);
    EXPECT_EQ(card->getNameLabel()->getString(), "Orla");
    EXPECT_EQ(card->getLevelLabel()->getValueLabel()->getString(), "12");
    EXPECT_EQ(card->getIcon()->getIconFile(),
              CRoleConfig::getHinstance()->getRoleConfigById(7)->Character_Icon1);
    // The sheet adds the base value and its change: 500 + 40 = 540. For attack no change was set,
    // so 90 stays as it is.
    EXPECT_EQ(card->getSheet()->getRow(CRoleSheet::kHp)->getValueLabel()->getString(), "540");
    EXPECT_EQ(card->getSheet()->getRow(CRoleSheet::kAttack)->getValueLabel()->getString(), "90");
    // Critical is kept in hundredths of a percent: 250 + 50 = 300 is shown as 3.00%.
    EXPECT_EQ(card->getSheet()->getRow(CRoleSheet::kCritical)->getValueLabel()->getString(), "3.00%");
    EXPECT_TRUE(card->getSellButton()->isVisible());

    // Selling asks first; the confirmation dismisses exactly this character.
    ASSERT_TRUE(client().tap(card->getSellButton()));
    client().step(1);
    // The card closes before the question appears, so the two do not lie over each other, and the
    // id has to be carried on into the confirmation.
    EXPECT_EQ(testsupport::findFirst<CRoleInfoShow>(nullptr, true), nullptr);
    ASSERT_EQ(boxTitles(), std::vector<std::string>{text("querenchushou")});
    EXPECT_TRUE(server().sent().empty());
    ASSERT_TRUE(client().tap(topBox()->getOkButton()));
    client().step(1);
    ASSERT_TRUE(server().hasSent(kMsgC2GDismissCharacter));
    const C2GDismissCharacter dismiss = server().lastSent<C2GDismissCharacter>(kMsgC2GDismissCharacter);
    // The message can hold several ids, so the count is checked before the entry: one character
    // and no other may be dismissed.
    ASSERT_EQ(dismiss.character_id_size(), 1);
    EXPECT_EQ(dismiss.character_id(0), 6);
    G2CDismissCharacter answer;
    answer.set_result(2);
    deliver(kMsgG2CDismissCharacter, answer);
    ASSERT_EQ(boxTitles(), std::vector<std::string>{text("chushoujieguo2")});
    // Closes the result box so that it does not cover the slots touched next. With result 2 the
    // characters stay as they were, and the positions below are still right.
    ASSERT_TRUE(client().tap(topBox()->getOkButton()));
    client().step(1);

    // A team member's card has no sell button; an empty slot opens nothing.
    touch(1);
    // The card is the same object as before, so its id and the state of its sell button must be
    // set anew for character 2, who is in the team.
    ASSERT_NE(testsupport::findFirst<CRoleInfoShow>(nullptr, true), nullptr);
    EXPECT_EQ(card->getRoleId(), 2);
    EXPECT_FALSE(card->getSellButton()->isVisible());
    ASSERT_TRUE(client().tap(card->getCancelButton()));
    client().step(1);
    EXPECT_EQ(testsupport::findFirst<CRoleInfoShow>(nullptr, true), nullptr);
    // Six characters fill positions 0 to 5, so position 7 is open and empty.
    touch(7);
    EXPECT_EQ(testsupport::findFirst<CRoleInfoShow>(nullptr, true), nullptr);
}

// ---- the album

namespace {
class TuJianTest : public HubTest {
protected:
    // Unlike the store's helper, this one does not clear the sent messages, because the first test
    // checks that opening the album asks for the collection.
    void openAlbum() {
        openHub();
        CMainScene::getHinstance()->switchToView(kTuJianView);
        client().step(2);
        album = CTuJian::getHinstance();
    }
    // Searches by both values, since a character has one entry for each star. Star indexes count
    // from 0, and -1 as the result means that the album has no such entry.
    int positionOf(int id, int star) const {
        const std::vector<sTuJianItemInfo>& entries = album->getEntries();
        for (std::size_t p = 0; p < entries.size(); ++p)
            if (entries[p].id == id && entries[p].starIndex == star) return static_cast<int>(p);
        return -1;
    }
    // Returns null for an entry the album does not have. It also scrolls the table, so a slot
    // fetched earlier may no longer be the one drawn for its entry, and the tests fetch slots
    // again after a change.
    CStoreItem* slotOf(int id, int star) {
        const int p = positionOf(id, star);
        if (p < 0) return nullptr;
        // Bring the row to the top of the list so that it is drawn.
        GUITableView* table = album->getTable();
        const float rows = static_cast<float>(table->getNumOfCells());
        // The integer division gives the row: with five slots to a row, position 7 is in row 1.
        // The offset counts from the bottom, and the minimum below keeps it from going past the
        // end of the list for the last rows.
        const float y =
            -(rows - static_cast<float>(p / CTuJian::kSlotsPerRow)) * table->getCellSize().height +
            table->getViewSize().height;
        table->setViewOffset(engine::Vec2(0, std::min(0.f, y)), false);
        client().step(1);
        return album->findSlot(p);
    }
    CTuJian* album = nullptr;
};

Collection collected(ECollectionType type, int id) {
    Collection c;
    c.set_type(type);
    c.set_item_id(id);
    return c;
}
}  // namespace

TEST_F(TuJianTest, EachStarIsRevealedByItsOwnRecordAndNewEntriesFollow) {
    ASSERT_NO_FATAL_FAILURE(openAlbum());
    EXPECT_TRUE(server().hasSent(kMsgC2GGetCollection));
    // Keyed by the id text: "10" comes before "6".
    ASSERT_LT(positionOf(10, 0), positionOf(6, 0));
    G2CGetCollection all;
    *all.add_collection() = collected(kCollectionTypeCharacterStar1, 8);
    *all.add_collection() = collected(kCollectionTypeCharacterStar3, 8);
    *all.add_collection() = collected(kCollectionTypeEquip, 8);  // equipment 8 is nothing; kept, never shown
    deliver(kMsgG2CGetCollection, all);

    struct Expect {
        int star;
        bool shown;
    };
    // Star indexes 0 and 2 match the records for Star1 and Star3. Star2 was not delivered, so
    // index 1 stays hidden although a higher star is known.
    for (const Expect e : {Expect{0, true}, Expect{1, false}, Expect{2, true}}) {
        CStoreItem* slot = slotOf(8, e.star);
        ASSERT_NE(slot, nullptr) << e.star;
        EXPECT_EQ(slot->getImage()->getIconFile() != CTuJian::kHiddenPicture, e.shown) << e.star;
        EXPECT_EQ(slot->getNameLabel()->getString() == "?", !e.shown) << e.star;
        // The index counts from 0 and the stars from 1, so index 2 shows three stars. A hidden
        // entry shows none, so as not to tell which star it is.
        EXPECT_EQ(slot->visibleStars(), e.shown ? e.star + 1 : 0) << e.star;
    }
    // Character 8 has Rare_Max 3: three entries and no fourth.
    EXPECT_EQ(positionOf(8, 3), -1);

    // A new entry is added to the record; a new whole record replaces it.
    deliver(kMsgG2CCollection, collected(kCollectionTypeCharacterStar2, 8));
    // The single record is added to those of the first delivery, and the table shows it without a
    // new request for the whole collection.
    EXPECT_NE(slotOf(8, 1)->getImage()->getIconFile(), CTuJian::kHiddenPicture);
    G2CGetCollection fresh;
    *fresh.add_collection() = collected(kCollectionTypeCharacterStar1, 6);
    deliver(kMsgG2CGetCollection, fresh);
    EXPECT_FALSE(album->isCollected(kCollectionTypeCharacterStar1, 8));
    // The entry is still in the album after the record was replaced; it only goes back to the
    // hidden picture.
    EXPECT_EQ(slotOf(8, 0)->getImage()->getIconFile(), CTuJian::kHiddenPicture);
    EXPECT_NE(slotOf(6, 0)->getImage()->getIconFile(), CTuJian::kHiddenPicture);
}

TEST_F(TuJianTest, TheEquipmentPageShowsOnlyAlbumPiecesInFullRows) {
    ASSERT_NO_FATAL_FAILURE(openAlbum());
    // An empty record: the entries come from the configuration, so the page is filled although
    // nothing has been collected.
    deliver(kMsgG2CGetCollection, G2CGetCollection());
    ASSERT_TRUE(client().tap(album->getMenuBar()->getItemSpriteByTag(CTuJian::kPageEquips)));
    client().step(1);
    const std::size_t n = album->getEntries().size();
    ASSERT_GT(n, 0u);
    for (const sTuJianItemInfo& e : album->getEntries()) {
        // Equipment has no stars, so each piece has one entry, and -1 marks that there is no star
        // index.
        EXPECT_EQ(e.starIndex, -1);
        EXPECT_EQ(CEquipConfig::getHinstance()->getEquipById(e.id)->Atlas, "1");
    }
    EXPECT_EQ(album->getTable()->getNumOfCells(), CTuJian::rowsFor(n));
    EXPECT_EQ(CTuJian::rowsFor(12), 3u);
    // Ten entries fill two rows of five exactly and must not add an empty third row, while twelve
    // need one for the last two.
    EXPECT_EQ(CTuJian::rowsFor(10), 2u);
    // Collects the first piece by the id the album itself lists, so the test does not depend on
    // which equipment the configuration puts first.
    deliver(kMsgG2CCollection, collected(kCollectionTypeEquip, album->getEntries()[0].id));
    CStoreItem* first = album->findSlot(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getImage()->getIconFile(), album->getEntries()[0].picture);
    EXPECT_EQ(first->visibleStars(), 0);
}
