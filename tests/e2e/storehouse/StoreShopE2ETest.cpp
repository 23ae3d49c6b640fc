// The storehouse, the album and the shop against the real devserver: a role with a few things bought and
// a quest played browses its tabs, sells an item (the count falls, the gold rises as the server answers),
// widens a tab with and without the gold for it, sees its album, buys with gold and buys gems through the
// host's payment stand-in (the gems come from the server's answer; a failed payment changes nothing).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DevServerTest.h"
#include "Harness.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "ProtoClient.h"
#include "data/PlayerDataManager.h"
#include "host/desktop/PaymentNotice.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIEditBox.h"
#include "uicontroll/UIMenuBar.h"
#include "view/Waiting.h"
#include "view/characters/IconContainer.h"
#include "view/main/LoginAward.h"
#include "view/main/MainScene.h"
#include "view/main/PlayerHeadInfo.h"
#include "view/shop/ShopItemCell.h"
#include "view/shop/ShopLists.h"
#include "view/shop/ShopView.h"
#include "view/storehouse/ItemDetailDialog.h"
#include "view/storehouse/LackMoneyDialog.h"
#include "view/storehouse/StoreHouse.h"
#include "view/storehouse/StoreItem.h"
#include "view/team/RoleInfoShow.h"
#include "view/team/RoleSheet.h"
#include "view/tujian/TuJian.h"

#ifndef STORE_SCREENSHOT_DIR
#define STORE_SCREENSHOT_DIR "."
#endif

namespace {

using namespace net_protocol;
// Upper limit handed to the login, to the bonus claim and to each wait(); a condition that is not
// met within it makes the wait report false, which the tests assert on.
constexpr long kFrames = 3600;
constexpr int kFirstQuest = 70324;
constexpr int kSmallPotion = 30001;  // 100 gold, sells for 30
constexpr int kLargePotion = 30002;  // 400 gold
constexpr int kIronAxe = 20102;      // 800 gold

// Looks the text up in the client's own string table, so the expectations compare against whatever
// wording is configured instead of repeating it here.
std::string text(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }

// Two clients act for the same member, one after the other: a bare protocol client builds the
// role's history on the devserver, then the game logs in and has to show that history. The
// protocol part must therefore come before startGame(), and the game side is driven by taps and
// read back through labels, dialogs and the player data.
class StoreShopE2E : public testsupport::DevServerTest {
protected:
    // ---- the role's history, played by a protocol client before the game logs in
    void protoLogin(e2e::ProtoClient& c) {
        // The ASSERT macros return from the function they stand in, so helpers that use them have
        // to be void.
        ASSERT_TRUE(c.connect(dev->gamePort()));
        C2PLoginVostrik msg;
        msg.set_member_id(member);
        // The token is made from the same member id as the message; if none can be made, an empty
        // one is sent and the expected login answer decides the outcome.
        msg.set_token(host::desktop::makeDevLoginToken(std::to_string(member)).value_or(""));
        c.send(kMsgC2PLoginVostrik, msg);
        P2CLogin answer;
        ASSERT_TRUE(c.expect(kMsgP2CLogin, &answer));
        C2PCreateRole create;
        create.set_name("Keeper");
        create.set_type(kRoleTypeDefFemale);
        c.send(kMsgC2PCreateRole, create);
        P2CCreateRole made;
        ASSERT_TRUE(c.expect(kMsgP2CCreateRole, &made));
        ASSERT_EQ(made.result(), 0);
        C2PEnterGame enter;
        // The id comes from the server's creation answer, so creating the role has to succeed
        // before the game can be entered with it.
        enter.set_role_id(made.role().role_id());
        c.send(kMsgC2PEnterGame, enter);
        ASSERT_TRUE(c.waitFor(kMsgP2CEnterGame));
        c.send(kMsgC2GEnterWorld);
        ASSERT_TRUE(c.waitFor(kMsgG2CEnterWorld));
        // Drops what is still queued from entering the world, so the next exchange starts with an
        // empty queue.
        c.clearPending();
    }
    void buyItems(e2e::ProtoClient& c, int templateId, int count) {
        C2GBuyItem buy;
        buy.set_item_template_id(templateId);
        buy.set_count(count);
        c.send(kMsgC2GBuyItem, buy);
        G2CBuyItem answer;
        ASSERT_TRUE(c.expect(kMsgG2CBuyItem, &answer));
        // Zero is the success result; stopping here keeps a refused purchase from passing as part
        // of the history.
        ASSERT_EQ(answer.result(), 0);
        c.clearPending();
    }
    void buyEquip(e2e::ProtoClient& c, int templateId) {
        C2GBuyEquip buy;
        buy.set_equip_template_id(templateId);
        c.send(kMsgC2GBuyEquip, buy);
        G2CBuyEquip answer;
        ASSERT_TRUE(c.expect(kMsgG2CBuyEquip, &answer));
        ASSERT_EQ(answer.result(), 0);
        c.clearPending();
    }
    // A role that has bought a few things and fought the first quest.
    void prepareRole(bool spendGold) {
        // The client is local to this function, so it is gone before the game logs in as the same
        // member.
        e2e::ProtoClient c;
        protoLogin(c);
        buyItems(c, kSmallPotion, 3);
        buyEquip(c, kIronAxe);
        int battles = 0;
        c.send(kMsgC2GGetQuest);
        ASSERT_TRUE(c.waitFor(kMsgG2CGetQuest));
        // The helper reports a problem as text, so an empty string means the quest was played to
        // its end.
        ASSERT_EQ(e2e::playWholeQuest(c, kFirstQuest, kQuestStateBattle1Start, 10000, &battles), "");
        // Together with 3 * 100 for the small potions and 800 for the axe this spends 19100 gold,
        // which leaves the role too poor for the dearest storehouse slots even with the quest's
        // earnings.
        if (spendGold) buyItems(c, kLargePotion, 45);  // 18000 of the 20000
    }

    // ---- the game
    void startGame(const std::function<void(testsupport::ClientConfig&)>& adjust = {}) {
        // Logs in as the member the protocol client prepared and counts as done once the main
        // scene is running; adjust may change the client's configuration for a single test.
        logIn(
            std::to_string(member), [] { return running(CMainScene::m_this); }, kFrames, adjust);
        // The bonus is claimed before a test touches the screen. Tests read their starting gold
        // and counts after this point and check differences from there.
        claimLoginBonus(kFrames);
    }
    void open(int view) {
        CMainScene::getHinstance()->switchToView(view);
        // Gives the view some frames to build and settle before anything is looked up in it.
        game->step(20);
    }
    bool wait(const std::function<bool()>& condition) { return game->waitFor(condition, kFrames); }
    bool idle() {
        return wait([] { return !busy(); });
    }
    std::vector<std::string> boxTitles() {
        // One entry for each box on screen, empty for a box without a title. Comparing the whole
        // vector thus checks both the wording and that no further box is open.
        std::vector<std::string> titles;
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>()) {
            std::string t;
            if (box->getTitle() != nullptr) testsupport::labelTextOf(box->getTitle(), t);
            titles.push_back(t);
        }
        return titles;
    }
    GUIMessageBox* topBox() {
        std::vector<GUIMessageBox*> boxes = game->findAll<GUIMessageBox>();
        // The last box found is taken as the top one; with none open the result is null.
        return boxes.empty() ? nullptr : boxes.back();
    }
    void closeBoxes() {
        // The list is collected once before the first tap, so boxes that open in response are not
        // closed by this loop.
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>()) game->tap(box->getOkButton());
        game->step(2);
    }
    void shot(const std::string& name) {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests contain a slash, which would read as a directory in the
        // path: "GemsComeOnlyFromTheServersAnswer/ok" becomes
        // "GemsComeOnlyFromTheServersAnswer-ok".
        std::replace(test.begin(), test.end(), '/', '-');
        EXPECT_TRUE(game->screenshot(std::string(STORE_SCREENSHOT_DIR) + "/" + test + "-" + name + ".png"));
    }
    // The head labels are what the player reads, while gold() and gems() are the client's data;
    // tests compare both, so a label that was not refreshed is noticed.
    static std::string headGold() { return CPlayerHeadInfo::getHinstance()->getGoldLabel()->getString(); }
    static std::string headGems() { return CPlayerHeadInfo::getHinstance()->getGemLabel()->getString(); }
    static int gold() { return CPlayerDataManager::getHinstance()->getGold(); }
    static int gems() { return CPlayerDataManager::getHinstance()->getGems(); }
    // The storehouse slot at 0-based `position`, with the grid scrolled so that its row shows.
    CStoreItem* storeSlot(int position) {
        CStoreHouse* store = CStoreHouse::getHinstance();
        GUITableView* table = store->getTable();
        const float rows = static_cast<float>(table->getNumOfCells());
        // The integer division comes before the cast on purpose: all positions of one row must
        // give the same whole row number.
        const float row = static_cast<float>(position / CStoreHouse::kSlotsPerRow);
        // The first row sits at the top: the offset that brings row r up to the view's top edge.
        const float y = -(rows - row) * table->getCellSize().height + table->getViewSize().height;
        // The cap at 0 keeps the last rows from scrolling past the end: the 200 of row 18 becomes
        // 0, where the bottom of the grid is in view and that row still shows.
        table->setViewOffset(engine::Vec2(0, std::min(0.f, y)), false);
        // The grid needs frames to follow the new offset before the slot is looked up.
        game->step(2);
        return store->findSlot(position);
    }

    // Shared by the protocol login and the game's login; it is what ties the prepared history to
    // the role on screen.
    std::int64_t member = 42001;
};

// Goes from reading the grid to changing it: filled, empty and locked slots first, then a sale
// checked in the data, the head label and the slot, and last the two other tabs.
TEST_F(StoreShopE2E, BrowsingTheTabsAndSellingAnItemFollowsTheServer) {
    prepareRole(false);
    startGame();
    open(kStoreHouseView);
    shot("1-items");
    CStoreHouse* store = CStoreHouse::getHinstance();
    ASSERT_FALSE(store->getItemList().empty());
    // The potions are the lowest template: the first slot, with their count.
    CStoreItem* first = storeSlot(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_templateId, kSmallPotion);
    // Only a lower bound is known, since the role has also played a quest and claimed a bonus; the
    // exact count is read here and the later checks build on it.
    const int owned = CPlayerDataManager::getHinstance()->getItemCountByTemplateId(kSmallPotion);
    EXPECT_GE(owned, 3);
    EXPECT_TRUE(first->getImage()->getCountLabel()->isVisible());
    EXPECT_EQ(first->getImage()->getCountLabel()->getString(), std::to_string(owned));
    // An open slot without content shows the empty frame; the first locked one the lock.
    CStoreItem* empty = storeSlot(static_cast<int>(store->getItemList().size()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getImage()->getIconFile(), "xiaokuang.png");
    EXPECT_FALSE(empty->getImage()->getCountLabel()->isVisible());
    // The same counting from zero: with 50 open slots, positions 0 to 49 are open and position 50
    // is the first locked one.
    CStoreItem* locked = storeSlot(CPlayerDataManager::getHinstance()->getItemBoxSize());
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->getImage()->getIconFile(), "cangkuweikaiqi.png");

    // The details, then selling one.
    first = storeSlot(0);
    ASSERT_TRUE(game->tap(first->getImage()->getBorderImage()));
    ASSERT_TRUE(wait([this] { return game->find<CItemDetailDialog>() != nullptr; }));
    game->step(10);
    shot("2-details");
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    EXPECT_EQ(dialog->getNameLabel()->getString(), "Small Potion");
    EXPECT_TRUE(dialog->getButton(CItemDetailDialog::kSellTag)->isVisible());
    // This potion offers selling but no use from the storehouse.
    EXPECT_FALSE(dialog->getButton(CItemDetailDialog::kUseTag)->isVisible());
    const int goldBefore = gold();
    ASSERT_TRUE(game->tap(dialog->getButton(CItemDetailDialog::kSellTag)));
    game->step(5);
    GUIMessageBox* howMany = topBox();
    ASSERT_NE(howMany, nullptr);
    ASSERT_NE(howMany->getInputBox(), nullptr);
    // The number asked for is capped at what the role owns, so no more can be entered than there
    // is to sell.
    EXPECT_EQ(howMany->getMaxInputValue(), owned);
    shot("3-how-many");
    // The number is left as the box proposes it; the checks below hold only if that is one potion.
    ASSERT_TRUE(game->tap(howMany->getOkButton()));
    // The order matters: first the sale's answer must have arrived, then the client must be idle,
    // then a few frames let the labels catch up. Reading earlier could still show the old gold.
    ASSERT_TRUE(wait([this] { return game->logContains("recv code : 6300305"); }));
    ASSERT_TRUE(idle());
    game->step(5);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("daojuchushoujieguo0")});
    EXPECT_EQ(CPlayerDataManager::getHinstance()->getItemCountByTemplateId(kSmallPotion), owned - 1);
    EXPECT_EQ(gold(), goldBefore + 30);
    EXPECT_EQ(headGold(), std::to_string(goldBefore + 30));
    shot("4-sold");
    closeBoxes();
    // Looked up again after the boxes are closed, to check that the grid itself was refreshed and
    // not only the data behind it.
    EXPECT_EQ(storeSlot(0)->getImage()->getCountLabel()->getString(), std::to_string(owned - 1));

    // Equipment: the axe nobody wears; characters: the team first, with its marker.
    ASSERT_TRUE(game->tap(store->getMenuBar()->getItemSpriteByTag(CStoreHouse::kTabEquips)));
    game->step(10);
    shot("5-equipment");
    // Exactly one entry: the axe bought in prepareRole.
    ASSERT_EQ(store->getEquipList().size(), 1u);
    EXPECT_EQ(storeSlot(0)->m_templateId, kIronAxe);
    ASSERT_TRUE(game->tap(store->getMenuBar()->getItemSpriteByTag(CStoreHouse::kTabRoles)));
    game->step(10);
    shot("6-characters");
    ASSERT_FALSE(store->getRoleList().empty());
    EXPECT_TRUE(storeSlot(0)->isTeamMarkerVisible());
}

namespace {
std::string valueOf(CColorfulLable* row) { return row->getValueLabel()->getString(); }
// Value and bonus are both kept in hundredths of a percent and shown as their sum: 525 with a
// bonus of 50 gives 5.25 + 0.50, printed as "5.75%".
std::string hundredths(int value, int bonus) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", value / 100.0 + bonus / 100.0);
    return text;
}
}  // namespace

// Compares each character's card with the server's list field by field, then sells the one
// character that may go. It calls protoLogin directly because it needs no purchases or quest.
TEST_F(StoreShopE2E, ACharactersDetailsShowTheFiguresTheServerKeeps) {
    // A companion won by a scan, outside the team; the server's own list of the role's characters,
    // asked for on a second connection, is what the card must show.
    std::vector<G2CCharacter> roster;
    int companion = 0;
    {
        e2e::ProtoClient c;
        protoLogin(c);
        C2GScanCharacter scan;
        scan.set_code("STORE-CARD-0001");
        c.send(kMsgC2GScanCharacter, scan);
        G2CScanCharacter found;
        ASSERT_TRUE(c.expect(kMsgG2CScanCharacter, &found));
        ASSERT_EQ(found.result(), 0);
        // The server assigns this id; it later tells the companion apart from the team in the grid
        // and on the cards.
        companion = found.character_id();
        c.clearPending();
        c.send(kMsgC2GGetAllCharacter);
        G2CGetAllCharacter all;
        ASSERT_TRUE(c.expect(kMsgG2CGetAllCharacter, &all));
        // Copied out because the answer message ends with this block, while the list is needed
        // throughout the test.
        roster.assign(all.character().begin(), all.character().end());
    }
    // The team's five and the scanned companion; the fixed position 5 used for the dismissal
    // depends on this number.
    ASSERT_EQ(roster.size(), 6u);
    startGame();
    open(kStoreHouseView);
    CStoreHouse* store = CStoreHouse::getHinstance();
    ASSERT_TRUE(game->tap(store->getMenuBar()->getItemSpriteByTag(CStoreHouse::kTabRoles)));
    game->step(10);
    // The team's five first, the scanned companion last.
    ASSERT_EQ(store->getRoleList().size(), roster.size());
    ASSERT_EQ(store->getRoleList().back().character_id(), companion);

    // Fetched once and reused for each character; whether the card is actually open is asked
    // separately through find().
    CRoleInfoShow* card = CRoleInfoShow::getHinstance();
    for (const G2CCharacter& expected : roster) {
        // Adds the character's id to any failure inside the loop, which would otherwise not tell
        // which card was wrong.
        SCOPED_TRACE(expected.character_id());
        // The server's order need not be the grid's order, so the position is searched by id; -1
        // stays if the character is not listed, and the assertion then stops before it is used as
        // an index.
        int position = -1;
        for (std::size_t i = 0; i < store->getRoleList().size(); ++i)
            if (store->getRoleList()[i].character_id() == expected.character_id())
                position = static_cast<int>(i);
        ASSERT_GE(position, 0);
        ASSERT_TRUE(game->tap(storeSlot(position)->getImage()->getBorderImage()));
        ASSERT_TRUE(wait([this] { return game->find<CRoleInfoShow>() != nullptr; }));
        game->step(10);
        const sRoleInfo* role = CRoleConfig::getHinstance()->getRoleConfigById(expected.template_id());
        ASSERT_NE(role, nullptr);
        // Character 1 is the player's own and carries the name given at creation; the others show
        // the name from the configuration.
        const bool leader = expected.character_id() == 1;
        EXPECT_EQ(card->getNameLabel()->getString(), leader ? "Keeper" : role->Character_Name_Name);
        EXPECT_EQ(card->getLevelLabel()->getValueLabel()->getString(), std::to_string(expected.level()));
        CRoleSheet* sheet = card->getSheet();
        // The card shows one figure, base plus change: 100 hp with a change of 20 must read "120".
        EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kHp)),
                  std::to_string(expected.hp() + expected.hp_change()));
        EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kAttack)),
                  std::to_string(expected.atk() + expected.atk_change()));
        EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kDefence)),
                  std::to_string(expected.def() + expected.def_change()));
        EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kDodge)),
                  hundredths(expected.dodge(), expected.dodge_change()));
        EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kCritical)),
                  hundredths(expected.crit(), expected.crit_change()));
        EXPECT_EQ(card->getIcon()->getIconFile(), role->Character_Icon1);
        // Only the companion outside the team can be sold.
        EXPECT_EQ(card->getSellButton()->isVisible(), expected.character_id() == companion);
        if (leader) shot("1-leader");
        if (expected.character_id() == companion) shot("2-companion");
        // The card must be closed before the next round, since the next tap has to reach a slot of
        // the grid.
        ASSERT_TRUE(game->tap(card->getCancelButton()));
        game->step(5);
        ASSERT_EQ(game->find<CRoleInfoShow>(), nullptr);
    }

    // Dismissing the companion from its card: the server takes it, the grid loses it.
    ASSERT_TRUE(game->tap(storeSlot(5)->getImage()->getBorderImage()));
    ASSERT_TRUE(wait([this] { return game->find<CRoleInfoShow>() != nullptr; }));
    game->step(5);
    ASSERT_TRUE(game->tap(card->getSellButton()));
    game->step(5);
    // Selling a character asks first; the request goes out only after this box is confirmed.
    ASSERT_EQ(boxTitles(), std::vector<std::string>{text("querenchushou")});
    ASSERT_TRUE(game->tap(topBox()->getOkButton()));
    ASSERT_TRUE(wait([this] { return game->logContains("recv code : 6300203"); }));
    ASSERT_TRUE(idle());
    game->step(5);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("chushoujieguo0")});
    EXPECT_EQ(CPlayerDataManager::getHinstance()->getMyRoleByCharId(companion), nullptr);
    EXPECT_EQ(store->getRoleList().size(), roster.size() - 1);
    shot("3-dismissed");
}

// Runs both outcomes on one role: a widening it can pay for, then one it cannot, which must leave
// the capacity alone and end on the gem page.
TEST_F(StoreShopE2E, WideningWithTheGoldAndWithoutItLeadsToTheGemShop) {
    prepareRole(true);
    startGame();
    open(kStoreHouseView);
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const int capacity = data->getItemBoxSize();
    ASSERT_EQ(capacity, 50);
    const int goldBefore = gold();
    // 2538 is the price of the second widening below, 47 * 54. Holding less than that now
    // guarantees the later prompt, because the first widening only takes more away.
    ASSERT_LT(goldBefore, 2538);
    // Slots 51 to 53 cost 2 + 4 + 6 gold.
    ASSERT_TRUE(game->tap(storeSlot(52)->getImage()->getBorderImage()));
    game->step(5);
    shot("1-ask");
    ASSERT_EQ(boxTitles(), std::vector<std::string>{"Pay 12 gold to open 3 more slots?"});
    ASSERT_TRUE(game->tap(topBox()->getOkButton()));
    ASSERT_TRUE(wait([this] { return game->logContains("recv code : 6300306"); }));
    ASSERT_TRUE(idle());
    game->step(5);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("kaiqijieguo0")});
    EXPECT_EQ(data->getItemBoxSize(), 53);
    EXPECT_EQ(gold(), goldBefore - 12);
    EXPECT_EQ(storeSlot(52)->getImage()->getIconFile(), "xiaokuang.png");
    closeBoxes();

    // The last slot would cost 47 * 54 gold: the prompt leads to the shop's gem packs.
    ASSERT_TRUE(game->tap(storeSlot(99)->getImage()->getBorderImage()));
    game->step(5);
    ASSERT_NE(game->find<CLackMoneyDialog>(), nullptr);
    EXPECT_FALSE(game->logContains("send code : 6200303\n"));
    shot("2-not-enough");
    ASSERT_TRUE(game->tap(CLackMoneyDialog::getHinstance()->getOkButton()));
    game->step(20);
    EXPECT_EQ(CMainScene::getHinstance()->getCurrentView(), CShopView::m_this);
    EXPECT_TRUE(CShopView::getHinstance()->isGemPageShown());
    shot("3-gem-page");
    // Being led to the shop must not have opened any slots: the capacity is still that of the
    // first widening.
    EXPECT_EQ(data->getItemBoxSize(), 53);
}

TEST_F(StoreShopE2E, TheAlbumShowsWhatWasCollectedAndHidesTheRest) {
    prepareRole(false);
    startGame();
    open(kTuJianView);
    // The album's content comes from the server after the view opens, so the slots are read only
    // once that answer is in.
    ASSERT_TRUE(wait([this] { return game->logContains("recv code : 6301000"); }));
    ASSERT_TRUE(idle());
    game->step(10);
    shot("1-characters");
    CTuJian* album = CTuJian::getHinstance();
    ASSERT_FALSE(album->getCollected().empty());
    int shown = 0, hidden = 0;
    // Looks at the first ten entries at most, or fewer if the page is shorter.
    for (int p = 0; p < 10 && p < static_cast<int>(album->getEntries().size()); ++p) {
        CStoreItem* slot = album->findSlot(p);
        ASSERT_NE(slot, nullptr);
        const bool revealed = slot->getImage()->getIconFile() != CTuJian::kHiddenPicture;
        (revealed ? shown : hidden) += 1;
        // Checks both directions: a hidden entry must be named "?", and a revealed one must not
        // be.
        EXPECT_EQ(slot->getNameLabel()->getString() == "?", !revealed) << p;
    }
    EXPECT_GE(shown + hidden, 1);
    EXPECT_GE(hidden, 1);
    ASSERT_TRUE(game->tap(album->getMenuBar()->getItemSpriteByTag(CTuJian::kPageEquips)));
    game->step(10);
    shot("2-equipment");
    // The axe bought is collected.
    bool axe = false;
    // The flag stays false if the axe is missing from the page, so this demands both that the
    // album lists it and that it counts as collected.
    for (int p = 0; p < static_cast<int>(album->getEntries().size()); ++p)
        if (album->getEntries()[p].id == kIronAxe) axe = album->isCollected(kCollectionTypeEquip, kIronAxe);
    EXPECT_TRUE(axe);
}

// The shop is reached by tapping its picture, as a player would, and the purchase is then checked
// in the data, the head label and the offer's own count.
TEST_F(StoreShopE2E, BuyingAnItemWithGold) {
    prepareRole(false);
    startGame();
    ASSERT_TRUE(game->tap(game->findPicture("shangcheng.png")));
    game->step(20);
    ASSERT_EQ(CMainScene::getHinstance()->getCurrentView(), CShopView::m_this);
    shot("1-shop");
    CShopListBase* items = CShopView::getHinstance()->getList(CShopView::kPageItems);
    CShopItemCellBase* potion = items->findOffer(0);
    ASSERT_NE(potion, nullptr);
    ASSERT_EQ(potion->m_templateId, kSmallPotion);
    const int owned = CPlayerDataManager::getHinstance()->getItemCountByTemplateId(kSmallPotion);
    // The offer shows how many of the item the role already owns, which is why it has to rise by
    // one after the purchase.
    EXPECT_EQ(potion->getCountOrLevel(), owned);
    ASSERT_TRUE(game->tap(potion->getBuyButton()));
    game->step(10);
    shot("2-confirm");
    CItemDetailDialog* dialog = CItemDetailDialog::getHinstance();
    ASSERT_NE(game->find<CItemDetailDialog>(), nullptr);
    EXPECT_TRUE(dialog->getQuantityChooser()->isVisible());
    const int goldBefore = gold();
    // The quantity chooser is left untouched; the price of 100 and the count of one more below
    // rest on it starting at one.
    ASSERT_TRUE(game->tap(dialog->getButton(CItemDetailDialog::kOkTag)));
    ASSERT_TRUE(wait([this] { return game->logContains("recv code : 6300304"); }));
    ASSERT_TRUE(idle());
    game->step(5);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("daojugoumai0")});
    EXPECT_EQ(gold(), goldBefore - 100);
    EXPECT_EQ(headGold(), std::to_string(goldBefore - 100));
    EXPECT_EQ(items->findOffer(0)->getCountOrLevel(), owned + 1);
    shot("3-bought");
}

// The parameter tells whether the host's payment goes through; the rest of the fixture is shared.
class GemPaymentE2E : public StoreShopE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(GemPaymentE2E, GemsComeOnlyFromTheServersAnswer) {
    const bool succeeds = GetParam();
    prepareRole(false);
    // The outcome is put into the host's configuration as part of the login, so it is fixed before
    // the purchase begins.
    startGame([succeeds](testsupport::ClientConfig& c) { c.host.paymentSucceeds = succeeds; });
    ASSERT_TRUE(game->tap(game->findPicture("shangcheng.png")));
    game->step(20);
    CShopView::getHinstance()->showGemPage();
    game->step(5);
    shot("1-gems");
    CShopItemCellBase* pouch = CShopView::getHinstance()->getList(CShopView::kPageGems)->findOffer(0);
    ASSERT_NE(pouch, nullptr);
    const int before = gems();
    ASSERT_TRUE(game->tap(pouch->getBuyButton()));
    if (succeeds) {
        // The pack of price 6 is credited as 60 gems by the server, and only the server's count shows.
        ASSERT_TRUE(wait([this] { return game->logContains("send code : 6210100"); }));
        // Waits for the amount itself and not just for a message, since the gems change only when
        // the server's credit has been taken over.
        ASSERT_TRUE(wait([before] { return gems() == before + 60; }));
        ASSERT_TRUE(idle());
        game->step(5);
        EXPECT_EQ(headGems(), std::to_string(before + 60));
        // A successful payment ends without any message box.
        EXPECT_TRUE(boxTitles().empty());
    } else {
        ASSERT_TRUE(wait([this] { return !boxTitles().empty(); }));
        game->step(5);
        EXPECT_EQ(boxTitles(), std::vector<std::string>{text("shopPayFailed")});
        // Checked only after the failure box has appeared, when the payment is known to be over:
        // nothing was reported to the server, and so nothing could be credited.
        EXPECT_FALSE(game->logContains("send code : 6210100"));
        EXPECT_EQ(gems(), before);
        EXPECT_EQ(headGems(), std::to_string(before));
    }
    shot("2-after");
}

// Runs the test once for each outcome; the names "ok" and "error" become part of the test's name
// and, through shot(), of the screenshot files, so the two runs do not overwrite each other.
INSTANTIATE_TEST_SUITE_P(Payment, GemPaymentE2E, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "ok" : "error"; });

}  // namespace
