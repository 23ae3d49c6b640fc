// The team, strengthening and scan screens against the real devserver: a returning player puts a new
// companion in team slot 1 (the server keeps the five ids sent), the leader's slot and a piece above the
// member's level are refused on the spot, one composition, one evolution and one evolution item used
// from the storehouse each show the server's answer, and a scanned code brings a companion shown on its
// card. The role's history is played by a protocol client before the game logs in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DevServerTest.h"
#include "Harness.h"
#include "NP_Client.pb.h"
#include "ProtoClient.h"
#include "data/PlayerDataManager.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/PaymentNotice.h"
#include "protocol/MsgCodes.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/TouchableSprite.h"
#include "uicontroll/UIMenuBar.h"
#include "view/characters/EquipItemCell.h"
#include "view/characters/IconContainer.h"
#include "view/characters/ItemSelectListView.h"
#include "view/characters/StarBar.h"
#include "view/main/LoginAward.h"
#include "view/main/MainScene.h"
#include "view/scan/ScanGetRoleShow.h"
#include "view/scan/ScanView.h"
#include "view/storehouse/ItemDetailDialog.h"
#include "view/storehouse/StoreHouse.h"
#include "view/storehouse/StoreItem.h"
#include "view/strengthen/ComposeView.h"
#include "view/strengthen/EvolutionView.h"
#include "view/strengthen/StrengthenView.h"
#include "view/team/RoleImageNode.h"
#include "view/team/RoleSheet.h"
#include "view/team/TeamMemberInfo.h"
#include "view/team/TeamView.h"

#ifndef TEAM_SCREENSHOT_DIR
// Fallback for builds that don't define the directory: pictures then go to the working directory.
#define TEAM_SCREENSHOT_DIR "."
#endif

namespace {

using namespace net_protocol;
// Limit handed to logIn, claimLoginBonus and wait(), so an answer that doesn't come ends the wait
// and fails the assertion around it instead of hanging the run.
constexpr long kFrames = 3600;
constexpr int kIronAxe = 20102;    // a weapon from level 5
constexpr int kStarShard = 30010;  // two of them evolve a one-star character
constexpr const char* kRoleName = "Warden";

// Expected titles and labels are looked up by key in the game's own string table, so a reworded
// string doesn't break the tests while a wrong key on the screen does.
std::string text(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }
std::string valueOf(CColorfulLable* row) { return row->getValueLabel()->getString(); }
// Both arguments count hundredths of a percent, and the result is their sum with two decimals:
// 1250 with a bonus of 50 gives 12.5 + 0.5, shown as "13.00%".
std::string hundredths(int value, int bonus) {
    char out[32];
    std::snprintf(out, sizeof out, "%.2f%%", value / 100.0 + bonus / 100.0);
    return out;
}

// Each test first plays the role's past in an inner block, so the ProtoClient is destroyed before
// startGame() logs the game in with the same account. From then on the test acts by taps and reads
// three places: the widgets, the shared player data and the game's log. The proto helpers talk to
// the server directly, while open(), wait(), answered() and chooseRow() drive the running game and
// need startGame() to have succeeded.
class TeamE2E : public testsupport::DevServerTest {
protected:
    // ---- the role's history, played by a protocol client before the game logs in
    // Logs the account in, creating its role the first time.
    void protoLogin(e2e::ProtoClient& c) {
        // The steps depend on each other: login tells whether a role exists, creation supplies its
        // id if not, and that id is needed to enter the game and then the world. Each request
        // waits for its answer before the next is sent. A failed ASSERT leaves this helper but not
        // the calling test, so callers check the values they go on to use.
        ASSERT_TRUE(c.connect(dev->gamePort()));
        C2PLoginVostrik msg;
        msg.set_member_id(member);
        msg.set_token(host::desktop::makeDevLoginToken(std::to_string(member)).value_or(""));
        c.send(kMsgC2PLoginVostrik, msg);
        P2CLogin answer;
        ASSERT_TRUE(c.expect(kMsgP2CLogin, &answer));
        // An account seen before brings its role id in the login answer; 0 holds the place until
        // the creation answer below supplies one.
        std::uint64_t roleId = answer.has_role() ? answer.role().role_id() : 0;
        if (!answer.has_role()) {
            C2PCreateRole create;
            create.set_name(kRoleName);
            create.set_type(kRoleTypeDefMale);
            c.send(kMsgC2PCreateRole, create);
            P2CCreateRole made;
            ASSERT_TRUE(c.expect(kMsgP2CCreateRole, &made));
            ASSERT_EQ(made.result(), 0);
            roleId = made.role().role_id();
        }
        C2PEnterGame enter;
        enter.set_role_id(roleId);
        c.send(kMsgC2PEnterGame, enter);
        ASSERT_TRUE(c.waitFor(kMsgP2CEnterGame));
        c.send(kMsgC2GEnterWorld);
        ASSERT_TRUE(c.waitFor(kMsgG2CEnterWorld));
        // Messages that came along with entering are dropped, so the next expect() starts from an
        // empty queue.
        c.clearPending();
    }
    // The companion a code brings (0 when the scan fails).
    static int protoScan(e2e::ProtoClient& c, const std::string& code) {
        // ASSERT macros need a function returning void, so the helpers that return a value report
        // failure through it. A lost answer and a refused code both give 0, which the tests rule
        // out with ASSERT_GT(..., 0).
        C2GScanCharacter scan;
        scan.set_code(code);
        c.send(kMsgC2GScanCharacter, scan);
        G2CScanCharacter found;
        if (!c.expect(kMsgG2CScanCharacter, &found) || found.result() != 0) return 0;
        c.clearPending();
        return found.character_id();
    }
    static std::vector<int> protoTeam(e2e::ProtoClient& c) {
        // Clearing first keeps a team message that arrived earlier from being taken for the answer
        // to this request. The ids come back in slot order, index 0 being the leader, and an empty
        // list means no answer came.
        c.clearPending();
        c.send(kMsgC2GGetTeam);
        Team team;
        if (!c.expect(kMsgG2CTeam, &team)) return {};
        return {team.character_id().begin(), team.character_id().end()};
    }
    static std::vector<G2CCharacter> protoRoster(e2e::ProtoClient& c) {
        c.clearPending();
        c.send(kMsgC2GGetAllCharacter);
        G2CGetAllCharacter all;
        if (!c.expect(kMsgG2CGetAllCharacter, &all)) return {};
        return {all.character().begin(), all.character().end()};
    }
    static void protoBuyItems(e2e::ProtoClient& c, int templateId, int count) {
        C2GBuyItem buy;
        buy.set_item_template_id(templateId);
        buy.set_count(count);
        c.send(kMsgC2GBuyItem, buy);
        G2CBuyItem answer;
        ASSERT_TRUE(c.expect(kMsgG2CBuyItem, &answer));
        // An answer alone isn't enough: a refused purchase is answered too, with a non-zero
        // result.
        ASSERT_EQ(answer.result(), 0);
        c.clearPending();
    }
    static void protoBuyEquip(e2e::ProtoClient& c, int templateId) {
        C2GBuyEquip buy;
        buy.set_equip_template_id(templateId);
        c.send(kMsgC2GBuyEquip, buy);
        G2CBuyEquip answer;
        ASSERT_TRUE(c.expect(kMsgG2CBuyEquip, &answer));
        ASSERT_EQ(answer.result(), 0);
        c.clearPending();
    }

    // ---- the game
    void startGame() {
        // Login counts as finished once the main scene is running; the login bonus is claimed
        // after that, before a test opens its first screen.
        logIn(
            std::to_string(member), [] { return running(CMainScene::m_this); }, kFrames);
        claimLoginBonus(kFrames);
    }
    void open(int view) {
        CMainScene::getHinstance()->switchToView(view);
        // The new view gets 20 frames to build itself before a test reads or taps it.
        game->step(20);
    }
    bool wait(const std::function<bool()>& condition) { return game->waitFor(condition, kFrames); }
    bool idle() {
        return wait([] { return !busy(); });
    }
    // Waits for the answer and for the busy indicator to go.
    bool answered(int code) {
        // The log line proves that the message arrived, and the busy indicator is looked at
        // afterwards. The && makes the order matter: if the line doesn't appear within the limit,
        // the second wait is skipped and the result is false.
        const std::string line = "recv code : " + std::to_string(code);
        return wait([this, line] { return game->logContains(line); }) && idle();
    }
    // One entry per message box, and a box without a title adds an empty string. Comparing the
    // whole list with a single title therefore also proves that no second box is open, and an
    // empty list means no box at all.
    std::vector<std::string> boxTitles() {
        std::vector<std::string> titles;
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>()) {
            std::string t;
            if (box->getTitle() != nullptr) testsupport::labelTextOf(box->getTitle(), t);
            titles.push_back(t);
        }
        return titles;
    }
    void closeBoxes() {
        // The boxes are collected before the first tap; the frames afterwards let them close
        // before the test looks again.
        for (GUIMessageBox* box : game->findAll<GUIMessageBox>()) game->tap(box->getOkButton());
        game->step(3);
    }
    void shot(const std::string& name) {
        // The running test's name goes into the file name, so "1-team" and "1-leader" style names
        // can be reused across tests without overwriting each other's pictures.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(game->screenshot(std::string(TEAM_SCREENSHOT_DIR) + "/" + test + "-" + name + ".png"));
    }
    static bool choiceShown() {
        // The dialog's instance may exist while it is not on the screen, so being attached to a
        // parent is what counts as open. The function is static so that it can be passed to wait()
        // by address.
        return CItemSelectListView::m_this != nullptr && CItemSelectListView::m_this->getParent() != nullptr;
    }
    // The object ids of the rows the open selection dialog offers.
    static std::vector<std::int64_t> offered() {
        // Character ids and equip ids are brought to one type so that chooseRow() can search
        // either kind. The order is that of the dialog's rows, and chooseRow() uses the index as
        // the row number.
        std::vector<std::int64_t> ids;
        const CItemSelectListView* list = CItemSelectListView::getHinstance();
        if (list->getListKind() == kItemTypeRole) {
            for (const G2CCharacter& c : list->getRoles()) ids.push_back(c.character_id());
        } else {
            for (const Equip& e : list->getEquips()) ids.push_back(static_cast<std::int64_t>(e.equip_id()));
        }
        return ids;
    }
    // Taps the open selection dialog's row showing `objectId`, as the player does, with the list scrolled
    // so that the row shows.
    bool chooseRow(std::int64_t objectId) {
        if (!wait(&TeamE2E::choiceShown)) return false;
        game->step(10);
        const std::vector<std::int64_t> ids = offered();
        const auto at = std::find(ids.begin(), ids.end(), objectId);
        if (at == ids.end()) return false;
        GUITableView* table = CItemSelectListView::getHinstance()->getTable();
        const float rows = static_cast<float>(table->getNumOfCells());
        const float row = static_cast<float>(at - ids.begin());
        // Row 0 lies at the top of the content and y grows upwards, so the row's top edge is (rows
        // - row) cell heights above the content's bottom. The offset puts that edge at the top of
        // the view. With 10 rows of 100 in a view of 300, row 2 gives -800 + 300 = -500. Row 9
        // would give +200, which the min below limits to 0, the end of the list.
        const float y = -(rows - row) * table->getCellSize().height + table->getViewSize().height;
        table->setViewOffset(engine::Vec2(0, std::min(0.f, y)), false);
        game->step(2);
        for (EquipItemCell* cell : testsupport::findAll<EquipItemCell>(table, true)) {
            // After scrolling several cells are on show, so the one to tap is found by its object
            // id and not by its place among the cells.
            if (cell->getObjectId() != objectId) continue;
            if (!game->tap(cell)) return false;
            game->step(3);
            // Success means that the tap closed the dialog. It says nothing about whether the
            // choice was accepted: a piece refused for its level closes it too.
            return !choiceShown();
        }
        return false;
    }
    static CPlayerDataManager* data() { return CPlayerDataManager::getHinstance(); }
    // The result is null for a character the player doesn't own, and otherwise points to the
    // player data itself. Tests copy what they want to compare before a server answer changes that
    // data.
    static const G2CCharacter* owned(int characterId) { return data()->getMyRoleByCharId(characterId); }
    // The first owned character whose template can take one more star.
    static const G2CCharacter* evolvable(int except = 0) {
        // Characters without a template are skipped, and the star must be strictly below the
        // template's limit, which is stored as text: 1 of 5 qualifies, 5 of 5 doesn't. The default
        // 0 for `except` leaves nobody out.
        for (const G2CCharacter& c : data()->getCharacters()) {
            const sRoleInfo* role = CRoleConfig::getHinstance()->getRoleConfigById(c.template_id());
            if (role != nullptr && c.character_id() != except &&
                c.star() < resconfig::toInt(role->Rare_Max.c_str()))
                return &c;
        }
        return nullptr;
    }

    // The protocol client and the game both log in with this id; that is how the game finds the
    // role and the goods prepared for it.
    std::int64_t member = 43001;
};

TEST_F(TeamE2E, AReturningPlayerPutsACompanionInSlotOneAndTheServerKeepsTheNewFive) {
    int companion = 0;
    std::vector<int> before;
    {
        e2e::ProtoClient c;
        protoLogin(c);
        companion = protoScan(c, "TEAM-E2E-0001");
        before = protoTeam(c);
    }
    ASSERT_GT(companion, 0);
    // The loop below indexes `before` by slot, so an empty list from a failed request has to stop
    // the test here.
    ASSERT_EQ(before.size(), 5u);
    startGame();
    open(kTeamView);
    CTeamView* view = CTeamView::getHinstance();
    for (int slot = 0; slot < CTeamView::kSlots; ++slot) EXPECT_EQ(view->getTeamCopy(slot), before[slot]);
    EXPECT_EQ(view->getSelectedSlot(), 0);
    shot("1-team");

    ASSERT_TRUE(game->tap(view->getMemberIcon(1)->getBorderImage()));
    game->step(5);
    ASSERT_EQ(view->getSelectedSlot(), 1);
    const G2CCharacter* former = owned(before[1]);
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(view->getMemberInfo()->getRoleImageNode()->getRoleTemplateId(), former->template_id());
    shot("2-member-1");
    ASSERT_TRUE(game->tap(view->getMemberInfo()->getRoleImageNode()->getFrame()));
    ASSERT_TRUE(wait(&TeamE2E::choiceShown));
    game->step(10);
    shot("3-choice");
    // No team member is offered; the one in the slot shows as the slot's current one.
    EXPECT_EQ(offered(), std::vector<std::int64_t>{companion});
    EXPECT_TRUE(CItemSelectListView::getHinstance()->getCurrentPanel()->isVisible());
    // The member about to be replaced is shown apart from the rows on offer, in the dialog's
    // current panel.
    EXPECT_EQ(CItemSelectListView::getHinstance()->getCurrentCell()->getObjectId(), before[1]);

    ASSERT_TRUE(chooseRow(companion));
    // The request is expected in the log without waiting: picking the row sends it at once, with
    // no confirmation in between.
    ASSERT_TRUE(game->logContains("send code : 6200501"));
    ASSERT_TRUE(answered(kMsgG2CUpdateTeam));
    game->step(10);
    // The whole list is compared, not just the new id, so a change to another slot is caught as
    // well: {a, b, c, d, e} must become {a, companion, c, d, e}.
    std::vector<int> expected = before;
    expected[1] = companion;
    EXPECT_EQ(data()->getTeamInfo(), expected);
    // The screen keeps its own copy of the team beside the player data, and both must have taken
    // the change.
    EXPECT_EQ(view->getTeamCopy(1), companion);
    const sRoleInfo* role = CRoleConfig::getHinstance()->getRoleConfigById(owned(companion)->template_id());
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(view->getMemberIcon(1)->getIconFile(), role->Character_Icon1);
    EXPECT_EQ(view->getMemberInfo()->getRoleImageNode()->getRoleTemplateId(),
              owned(companion)->template_id());
    EXPECT_TRUE(boxTitles().empty());
    shot("4-changed");

    // What the server stored is the five ids the screen sent.
    game.reset();
    // The role exists by now, so protoLogin() takes the path that skips creation and reads back
    // what the first session left on the server.
    e2e::ProtoClient c;
    protoLogin(c);
    EXPECT_EQ(protoTeam(c), expected);
}

TEST_F(TeamE2E, TheLeaderStaysAndAPieceAboveTheMembersLevelIsRefusedWithoutAsking) {
    {
        e2e::ProtoClient c;
        protoLogin(c);
        protoBuyEquip(c, kIronAxe);
    }
    startGame();
    open(kTeamView);
    CTeamView* view = CTeamView::getHinstance();
    ASSERT_EQ(view->getSelectedSlot(), CTeamView::kLeaderSlot);
    ASSERT_TRUE(game->tap(view->getMemberInfo()->getRoleImageNode()->getFrame()));
    game->step(5);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("duizhangbunengbian")});
    // The box replaces the selection dialog for the leader; the tap must not open both.
    EXPECT_FALSE(choiceShown());
    shot("1-leader");
    closeBoxes();
    EXPECT_TRUE(boxTitles().empty());

    // Member 1 is at level 1; the axe asks for level 5.
    ASSERT_TRUE(game->tap(view->getMemberIcon(1)->getBorderImage()));
    game->step(5);
    const G2CCharacter* member1 = owned(view->getTeamCopy(1));
    ASSERT_NE(member1, nullptr);
    ASSERT_LT(member1->level(), 5);
    // The bag holds exactly the one purchase, which is why index 0 can be taken as the axe.
    ASSERT_EQ(data()->getEquipList().size(), 1u);
    const std::int64_t axe = static_cast<std::int64_t>(data()->getEquipList()[0].equip_id());
    CIconContainer* weapon = view->getMemberInfo()->getEquipSlot(kEquipTypeWeapon);
    ASSERT_TRUE(game->tap(weapon->getBorderImage()));
    ASSERT_TRUE(wait(&TeamE2E::choiceShown));
    game->step(10);
    // The dialog lists the axe although the member's level is too low; the level is checked when
    // the row is picked.
    EXPECT_EQ(offered(), std::vector<std::int64_t>{axe});
    shot("2-weapons");
    ASSERT_TRUE(chooseRow(axe));
    game->step(5);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("UpdateCharacterEquip7")});
    // No wait is needed before looking for the request, since the refusal box is already up and
    // comes from the game itself, not from an answer.
    EXPECT_FALSE(game->logContains("send code : 6200206"));
    EXPECT_FALSE(busy());
    shot("3-level-too-low");
    closeBoxes();
    // Nothing changed: the slot stays empty and the axe in the bag.
    EXPECT_EQ(weapon->getIconFile(), CIconContainer::kBorderPicture);
    EXPECT_EQ(owned(view->getTeamCopy(1))->weapon(), 0u);
    // A character id of 0 or below marks a piece that nobody wears.
    EXPECT_LE(data()->getEquipList()[0].character_id(), 0);
}

TEST_F(TeamE2E, ACompositionAnEvolutionAndAnEvolutionItemEachShowTheServersAnswer) {
    int material = 0;
    {
        e2e::ProtoClient c;
        protoLogin(c);
        // A code is refused the second time it is scanned, as the last test shows, so this test
        // uses one of its own.
        material = protoScan(c, "TEAM-E2E-0002");
        // Four shards cover two evolutions at two each: the stock goes from 4 to 2 on the
        // evolution page and from 2 to 0 through the storehouse.
        protoBuyItems(c, kStarShard, 4);
    }
    ASSERT_GT(material, 0);
    startGame();
    open(kStrengthenView);
    CStrengthenView* strengthen = CStrengthenView::getHinstance();
    ASSERT_EQ(strengthen->getPage(), CStrengthenView::kComposeTab);
    CComposeView* compose = CComposeView::getHinstance();
    shot("1-compose");

    // Composition: the hero takes the scanned companion.
    const int hero = data()->getTeamInfo()[0];
    // A copy, because the object behind owned() changes with the server's answer and the old level
    // and exp are compared afterwards.
    const G2CCharacter heroBefore = *owned(hero);
    ASSERT_TRUE(game->tap(compose->getMainFigure()->getFrame()));
    ASSERT_TRUE(chooseRow(hero));
    ASSERT_TRUE(compose->hasMain());
    EXPECT_EQ(compose->getMainId(), hero);
    ASSERT_TRUE(game->tap(compose->getSlot(0)->getBorderImage()));
    ASSERT_TRUE(wait(&TeamE2E::choiceShown));
    // Neither the team nor the avatar roles are offered as material.
    EXPECT_EQ(offered(), std::vector<std::int64_t>{material});
    ASSERT_TRUE(chooseRow(material));
    ASSERT_EQ(compose->getMaterials(), std::vector<int>{material});
    // The gain worked out by the page's own function is held against the labels here, and further
    // down against the gold and exp the server's answer left.
    const CComposeView::Gain gain = CComposeView::gainOf({material});
    EXPECT_EQ(valueOf(compose->getGainLabel()), std::to_string(gain.exp));
    EXPECT_EQ(valueOf(compose->getGoldLabel()), std::to_string(gain.gold));
    shot("2-compose-ready");
    const int goldBefore = data()->getGold();
    ASSERT_TRUE(game->tap(compose->getComposeButton()));
    ASSERT_TRUE(answered(kMsgG2CCombineCharacter));
    game->step(10);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("hechengjieguo0")});
    shot("3-composed");
    closeBoxes();
    EXPECT_EQ(owned(material), nullptr);
    EXPECT_EQ(data()->getGold(), goldBefore - gain.gold);
    const G2CCharacter* heroAfter = owned(hero);
    // Without a level-up the exp must grow by exactly the gain: 10 with a gain of 30 gives 40.
    // After a level-up the exp is no longer a plain sum, so the higher level is enough.
    EXPECT_TRUE(heroAfter->level() > heroBefore.level() || (heroAfter->level() == heroBefore.level() &&
                                                            heroAfter->exp() == heroBefore.exp() + gain.exp));
    // The consumed companion must leave the material slot too, or the page would still hold an id
    // that is no longer owned.
    EXPECT_TRUE(compose->getMaterials().empty());

    // Evolution: a one-star character with the two shards and the gold of the recipe.
    ASSERT_TRUE(game->tap(strengthen->getTabs()->getItemSpriteByTag(CStrengthenView::kEvolutionTab)));
    game->step(10);
    CEvolutionView* evolution = CEvolutionView::getHinstance();
    ASSERT_NE(evolution->getParent(), nullptr);
    const G2CCharacter* target = evolvable();
    ASSERT_NE(target, nullptr);
    // Id and star are copied out now; after the answer the character is looked up again by id, and
    // `target` is not used any more.
    const int targetId = target->character_id();
    const int starBefore = target->star();
    // The price and shard count expected below belong to the recipe for one star, so a target with
    // more stars would make them wrong.
    ASSERT_EQ(starBefore, 1);
    ASSERT_TRUE(game->tap(evolution->getCurrentFigure()->getFrame()));
    ASSERT_TRUE(chooseRow(targetId));
    EXPECT_EQ(evolution->getTargetId(), targetId);
    EXPECT_EQ(evolution->getGoldLabel()->getString(), "2000");
    // The label reads owned/needed: four shards in the bag, two asked for.
    EXPECT_EQ(evolution->getMaterialSlot(0)->getCountLabel()->getString(), "4/2");
    shot("4-evolution-ready");
    const int goldBeforeEvolution = data()->getGold();
    ASSERT_TRUE(game->tap(evolution->getEvolveButton()));
    ASSERT_TRUE(answered(kMsgG2CEvolveCharacter));
    game->step(10);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("jinhuajieguo0")});
    shot("5-evolved");
    closeBoxes();
    EXPECT_EQ(owned(targetId)->star(), starBefore + 1);
    EXPECT_EQ(data()->getGold(), goldBeforeEvolution - 2000);
    EXPECT_EQ(data()->getItemCountByTemplateId(kStarShard), 2);

    // The storehouse's shard: used on another one-star character, answered through the evolution page.
    open(kStoreHouseView);
    CStoreHouse* store = CStoreHouse::getHinstance();
    CStoreItem* shardSlot = nullptr;
    // The slots are searched by template because the shard's position depends on what else the
    // player owns; a position without a slot gives null and is passed over.
    for (int p = 0; p < static_cast<int>(store->getItemList().size()); ++p)
        if (store->findSlot(p) != nullptr && store->findSlot(p)->m_templateId == kStarShard)
            shardSlot = store->findSlot(p);
    ASSERT_NE(shardSlot, nullptr);
    ASSERT_TRUE(game->tap(shardSlot->getImage()->getBorderImage()));
    ASSERT_TRUE(wait([this] { return game->find<CItemDetailDialog>() != nullptr; }));
    game->step(10);
    CItemDetailDialog* details = CItemDetailDialog::getHinstance();
    ASSERT_TRUE(details->getButton(CItemDetailDialog::kUseTag)->isVisible());
    shot("6-shard");
    ASSERT_TRUE(game->tap(details->getButton(CItemDetailDialog::kUseTag)));
    // The character evolved above may still be able to take another star and would come first
    // again, so it is left out.
    const G2CCharacter* second = evolvable(targetId);
    ASSERT_NE(second, nullptr);
    const int secondId = second->character_id();
    const int secondStar = second->star();
    ASSERT_TRUE(chooseRow(secondId));
    // Using the item ends in the same server message as the evolution button, and in the same
    // result box.
    ASSERT_TRUE(answered(kMsgG2CEvolveCharacter));
    game->step(10);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("jinhuajieguo0")});
    shot("7-shard-used");
    closeBoxes();
    EXPECT_EQ(owned(secondId)->star(), secondStar + 1);
    EXPECT_EQ(data()->getItemCountByTemplateId(kStarShard), 0);
}

TEST_F(TeamE2E, AScannedCodeBringsACompanionShownOnItsCard) {
    {
        e2e::ProtoClient c;
        // Logging in is all the history needed here: it creates the role, so the game meets a
        // returning player instead of role creation.
        protoLogin(c);
    }
    startGame();
    open(kScanView);
    CScanView* scan = CScanView::getHinstance();
    const int scansBefore = data()->getRemainScanCount();
    ASSERT_GT(scansBefore, 0);
    EXPECT_EQ(scan->getCountLabel()->getString(), std::to_string(scansBefore) + text("ci"));
    shot("1-scan");
    const std::size_t rosterBefore = data()->getCharacters().size();
    // The code stays set on the host, so the second tap on the start button further down scans the
    // same one again.
    game->host().setScanCode("TEAM-E2E-SCAN-0001");
    ASSERT_TRUE(game->tap(scan->getStartButton()));
    ASSERT_TRUE(wait([this] { return game->find<CScanGetRoleShow>() != nullptr; }));
    ASSERT_TRUE(idle());
    game->step(30);
    shot("2-companion");
    EXPECT_TRUE(game->logContains("send code : 6200201"));
    EXPECT_TRUE(boxTitles().empty());
    ASSERT_EQ(data()->getCharacters().size(), rosterBefore + 1);
    // The roster grew by exactly one and the newcomer is at its end. It is copied, so the checks
    // below don't depend on the roster staying where it is.
    const G2CCharacter found = data()->getCharacters().back();
    EXPECT_TRUE(game->logContains("scan get->" + std::to_string(found.character_id())));
    CScanGetRoleShow* card = CScanGetRoleShow::getHinstance();
    EXPECT_EQ(card->getRoleId(), found.character_id());
    EXPECT_EQ(card->getTemplateId(), found.template_id());
    const sRoleInfo* role = CRoleConfig::getHinstance()->getRoleConfigById(found.template_id());
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(card->getNameLabel()->getString(), role->Character_Name_Name);
    CRoleSheet* sheet = card->getSheet();
    // The rows show the base value plus its change: 100 hp with a change of 20 reads "120". Dodge
    // and critical are added the same way but shown as percentages.
    EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kHp)), std::to_string(found.hp() + found.hp_change()));
    EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kAttack)), std::to_string(found.atk() + found.atk_change()));
    EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kDefence)), std::to_string(found.def() + found.def_change()));
    EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kDodge)), hundredths(found.dodge(), found.dodge_change()));
    EXPECT_EQ(valueOf(sheet->getRow(CRoleSheet::kCritical)), hundredths(found.crit(), found.crit_change()));
    EXPECT_NE(card->getPlayer(), nullptr);
    // The count follows the server's answer.
    EXPECT_EQ(data()->getRemainScanCount(), scansBefore - 1);
    EXPECT_EQ(scan->getCountLabel()->getString(), std::to_string(scansBefore - 1) + text("ci"));

    // The same code again: the server refuses it and the card stays closed.
    ASSERT_TRUE(game->tap(card->getOkButton()));
    game->step(5);
    // The first card must be gone before the second scan, otherwise it could not be told from one
    // opened for the refused code.
    ASSERT_EQ(game->find<CScanGetRoleShow>(), nullptr);
    ASSERT_TRUE(game->tap(scan->getStartButton()));
    // A refusal opens a message box instead of a card, so the wait is for the box.
    ASSERT_TRUE(wait([this] { return !boxTitles().empty(); }));
    ASSERT_TRUE(idle());
    game->step(5);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{text("saomiaoresult1")});
    // Still one more than at the start: the refused scan added nobody.
    EXPECT_EQ(data()->getCharacters().size(), rosterBefore + 1);
    shot("3-code-used");
}

}  // namespace
