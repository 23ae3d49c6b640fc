// The team view: changing a member, the leader's slot, a refused change, equipment and its level limit,
// the jewelry answer, the attribute texts; the character page.

#include "TeamFixture.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "view/characters/IconContainer.h"
#include "view/fight/gameobject/Player.h"
#include "view/team/MemberAttribute.h"
#include "view/team/RoleImageNode.h"
#include "view/team/RoleInfoShow.h"
#include "view/team/RoleSheet.h"
#include "view/team/TeamMemberInfo.h"
#include "view/team/TeamView.h"

using teamtest::character;
using teamtest::equip;
using teamtest::item;
using teamtest::team;
using teamtest::TeamTest;
using namespace net_protocol;

namespace {
// Copies the message's repeated field into a vector, so that one comparison checks the whole team,
// its order included.
std::vector<int> ids(const Team& t) {
    return std::vector<int>(t.character_id().begin(), t.character_id().end());
}

// A row keeps its main figure and its bonus in two separate labels; these two helpers read them
// apart, and a row without a bonus gives an empty string.
std::string value(CColorfulLable* label) { return label->getValueLabel()->getString(); }
std::string bonus(CColorfulLable* label) { return label->getAppendLabel()->getString(); }
}  // namespace

TEST_F(TeamTest, ChangingMemberOneSendsTheFiveIdsWithTheNewOne) {
    open(kTeamView);
    CTeamView* view = CTeamView::getHinstance();
    ASSERT_TRUE(client().tap(view->getMemberIcon(1)->getBorderImage()));
    client().step(1);
    EXPECT_EQ(view->getSelectedSlot(), 1);
    ASSERT_TRUE(client().tap(view->getMemberInfo()->getRoleImageNode()->getFrame()));
    client().step(2);
    ASSERT_TRUE(dialogShown());
    // No team member is offered, the one in the slot included: it is the dialog's current one.
    EXPECT_EQ(listedIds(), (std::vector<long long>{kOutside2, kOutside1}));  // by level, ascending
    EXPECT_EQ(CItemSelectListView::getHinstance()->m_currentId, 2);
    // Rows count from 0 in the order checked above, so row 1 is kOutside1, the id expected in
    // place 1 of the message.
    chooseRow(1);
    ASSERT_TRUE(server().hasSent(kMsgC2GUpdateTeam));
    EXPECT_EQ(ids(server().lastSent<Team>(kMsgC2GUpdateTeam)), (std::vector<int>{1, kOutside1, 3, 4, 5}));
    EXPECT_EQ(view->getMemberInfo()->getRoleImageNode()->getRoleTemplateId(), 7);
    // The view does not wait: the answer's team is the player data's business.
    EXPECT_EQ(data->getTeamInfo()[1], 2);
}

TEST_F(TeamTest, TheLeaderCannotBeChanged) {
    open(kTeamView);
    CTeamView* view = CTeamView::getHinstance();
    // Slot 0 is the leader's and is already selected when the view opens, so the figure can be
    // tapped without choosing a member first.
    ASSERT_EQ(view->getSelectedSlot(), 0);
    ASSERT_TRUE(client().tap(view->getMemberInfo()->getRoleImageNode()->getFrame()));
    client().step(2);
    EXPECT_TRUE(boxShown("duizhangbunengbian"));
    EXPECT_FALSE(dialogShown());
    EXPECT_FALSE(server().hasSent(kMsgC2GUpdateTeam));
}

TEST_F(TeamTest, TheTeamShownFollowsTheAnswerAcceptedOrRefused) {
    open(kTeamView);
    CTeamView* view = CTeamView::getHinstance();
    // The slot and the role dialog are reached by direct calls here; the taps that lead to them
    // are covered by the first test.
    view->moveToMember(1);
    view->onSelectRole(nullptr);
    client().step(2);
    chooseRow(0);  // character 7
    ASSERT_EQ(view->getTeamCopy(1), kOutside2);
    // Refused (a duplicate): the view went on showing the team it proposed until the next entry.
    G2CUpdateTeam refused;
    refused.set_result(9);
    deliver(kMsgG2CUpdateTeam, refused);
    EXPECT_EQ(view->getTeamCopy(1), 2);
    EXPECT_EQ(view->getMemberInfo()->getRoleImageNode()->getRoleTemplateId(), 7);  // character 2 again
    EXPECT_TRUE(boxShown("duiyuanchongfu"));

    // The answer names kOutside1 although the view proposed kOutside2, so the last check passes
    // only if the slot was filled from the answer and not from the earlier proposal.
    G2CUpdateTeam accepted;
    accepted.set_result(0);
    *accepted.mutable_team() = team({1, kOutside1, 3, 4, 5});
    deliver(kMsgG2CUpdateTeam, accepted);
    EXPECT_EQ(view->getTeamCopy(1), kOutside1);
}

TEST_F(TeamTest, APieceAboveTheMembersLevelIsRefusedWithoutARequest) {
    struct Case {
        int piece, memberLevel;
        bool sent;
    };
    // The iron axe asks for level 5, the worn sword for 1; a level equal to the limit may wear it.
    const Case cases[] = {{20102, 3, false}, {20102, 5, true}, {20101, 3, true}};
    // Member level 3 against the axe's limit of 5 sends nothing, level 5 against 5 sends the
    // request, and level 3 against the sword's limit of 1 sends it too.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.piece) + " at level " + std::to_string(c.memberLevel));
        // The whole bag is replaced by a single piece with the instance id 900, so the list has
        // exactly one row and row 0 is the piece under test.
        PlayerDataTestAccess::equips(data) = {equip(900, c.piece, 0)};
        data->getMyRoleByCharId(2)->set_level(c.memberLevel);
        // Passing through the home view makes each round enter the team view again after the level
        // and the bag were changed.
        open(kHomeView);
        open(kTeamView);
        CTeamView* view = CTeamView::getHinstance();
        view->moveToMember(1);
        ASSERT_TRUE(client().tap(view->getMemberInfo()->getEquipSlot(kEquipTypeWeapon)->getBorderImage()));
        client().step(2);
        ASSERT_TRUE(dialogShown());
        ASSERT_EQ(CItemSelectListView::getHinstance()->getEquips().size(), 1u);
        // Requests of the opening steps and of earlier rounds are dropped, so hasSent below speaks
        // of this choice alone.
        server().clearSent();
        chooseRow(0);
        EXPECT_EQ(server().hasSent(kMsgC2GUpdateCharacterEquip), c.sent);
        // The box and the request exclude each other: a piece refused by its level shows the box,
        // an allowed one shows nothing until the server answers.
        EXPECT_EQ(boxShown("UpdateCharacterEquip7"), !c.sent);
        if (c.sent) {
            const auto msg = server().lastSent<C2GUpdateCharacterEquip>(kMsgC2GUpdateCharacterEquip);
            EXPECT_EQ(msg.character_id(), 2);
            EXPECT_EQ(msg.type(), kEquipTypeWeapon);
            // The request carries the instance id 900 of the owned piece, not its configuration
            // number such as 20102.
            EXPECT_EQ(msg.equip_id(), 900u);
            // Refused: the busy indicator goes, the box says why.
            G2CUpdateCharacterEquip refused;
            refused.set_result(8);
            deliver(kMsgG2CUpdateCharacterEquip, refused);
            EXPECT_TRUE(boxShown("UpdateCharacterEquip8"));
        }
        // Boxes left open would spoil the next round: the first case shows UpdateCharacterEquip7,
        // and the second expects that box to be absent.
        for (GUIMessageBox* box : testsupport::findAll<GUIMessageBox>(nullptr, true)) box->hide();
    }
}

TEST_F(TeamTest, AJewelryAnswerShowsThePieceAndLeavesTheFigureAlone) {
    PlayerDataTestAccess::equips(data) = {equip(900, 20501, 2), equip(901, 20101, 2)};
    data->getMyRoleByCharId(2)->set_jewelry(900);
    open(kTeamView);
    CTeamView* view = CTeamView::getHinstance();
    view->moveToMember(1);
    CPlayer* figure = view->getMemberInfo()->getRoleImageNode()->getPlayer();
    ASSERT_NE(figure, nullptr);
    // The textures are stored from index 0 while the body parts count from 1, which is why the
    // comparison further down reads before[bone - 1].
    std::vector<std::string> before;
    for (int bone = kBodyPart1; bone <= kBodyPart15; ++bone)
        before.push_back(figure->getBoneTexture(static_cast<BodyPart>(bone)));

    G2CUpdateCharacterEquip jewelry;
    jewelry.set_result(0);
    jewelry.set_character_id(2);
    jewelry.set_type(kEquipTypeJewelry);
    jewelry.set_equip_id(900);
    deliver(kMsgG2CUpdateCharacterEquip, jewelry);
    EXPECT_EQ(view->getMemberInfo()->getEquipSlot(kEquipTypeJewelry)->getIconFile(),
              CEquipConfig::getHinstance()->getEquipById(20501)->icon);
    for (int bone = kBodyPart1; bone <= kBodyPart15; ++bone)
        EXPECT_EQ(figure->getBoneTexture(static_cast<BodyPart>(bone)), before[bone - 1]) << bone;

    // A weapon does reach the figure's hand.
    data->getMyRoleByCharId(2)->set_weapon(901);
    // The copy keeps result 0 and character 2, so the type and the piece are all that differ from
    // the jewelry answer.
    G2CUpdateCharacterEquip weapon = jewelry;
    weapon.set_type(kEquipTypeWeapon);
    weapon.set_equip_id(901);
    deliver(kMsgG2CUpdateCharacterEquip, weapon);
    // The figure pointer was taken before both answers, so this also expects the view to redress
    // the same CPlayer instead of replacing it.
    EXPECT_EQ(figure->getBoneTexture(kBodyPart15), CPlayer::bodyPartFile(15, CPlayer::equipResource(20101)));
}

TEST_F(TeamTest, CriticalAndDodgeKeepTheirFractions) {
    G2CCharacter* c = data->getMyRoleByCharId(2);
    // Rates are held in hundredths of a percent: 250 reads 2.5%, a change of 50 reads +0.5, and
    // 1234 is cut to one decimal as 12.3%.
    c->set_crit(250);
    c->set_crit_change(50);
    c->set_dodge(1234);
    c->set_dodge_change(0);
    c->set_hp_change(30);
    open(kTeamView);
    CTeamView* view = CTeamView::getHinstance();
    view->moveToMember(1);
    CMemberAttribute* panel = view->getAttribute();
    EXPECT_EQ(value(panel->getRow(CMemberAttribute::kCritical)), "2.5%");
    EXPECT_EQ(bonus(panel->getRow(CMemberAttribute::kCritical)), "+0.5");
    EXPECT_EQ(value(panel->getRow(CMemberAttribute::kDodge)), "12.3%");
    // A change of 0 leaves the bonus label empty; it does not show "+0".
    EXPECT_EQ(bonus(panel->getRow(CMemberAttribute::kDodge)), "");
    EXPECT_EQ(value(panel->getRow(CMemberAttribute::kHp)), "100");
    EXPECT_EQ(bonus(panel->getRow(CMemberAttribute::kHp)), "+30");

    // The character page adds base and bonus.
    CRoleInfoShow* info = CRoleInfoShow::getHinstance();
    info->setRoleId(2);
    info->setTemplateId(7);
    info->show();
    client().step(1);
    // The page adds before it formats, with two decimals: (250 + 50) / 100 gives 3.00%. Hit points
    // are added as plain numbers, 100 + 30 = 130.
    EXPECT_EQ(value(info->getSheet()->getRow(CRoleSheet::kCritical)), "3.00%");
    EXPECT_EQ(value(info->getSheet()->getRow(CRoleSheet::kDodge)), "12.34%");
    EXPECT_EQ(value(info->getSheet()->getRow(CRoleSheet::kHp)), "130");
}

TEST_F(TeamTest, TheCharacterPageSellsOnlyWhenAllowedAndTellsWhichButton) {
    CRoleInfoShow* info = CRoleInfoShow::getHinstance();
    int sold = 0;
    // The callback gets the page itself as its node. It captures the local counter by reference,
    // so it must not stay set once this test returns.
    info->setBuyBtnCallback(engine::CallFuncN::create([&sold, info](engine::Node* node) {
        EXPECT_EQ(node, info);
        ++sold;
    }));
    const float width = engine::Director::getInstance()->getWinSize().width;
    // The round without selling runs first on the same page object, so the second round also
    // proves that the button layout and the tag are set anew.
    for (bool sell : {false, true}) {
        info->setRoleId(1);
        info->setTemplateId(0);
        info->setSellEnable(sell);
        info->show();
        client().step(1);
        // The leader shows the player's own name.
        EXPECT_EQ(info->getNameLabel()->getString(), "Tester");
        EXPECT_EQ(info->getSellButton()->isVisible(), sell);
        // Alone, the cancel button stands in the middle of the window; beside the sell button it
        // moves left to 0.4 of the width.
        EXPECT_FLOAT_EQ(info->getCancelButton()->getPositionX(), width * (sell ? 0.4f : 0.5f));
        GUIButton* pressed = sell ? info->getSellButton() : info->getCancelButton();
        ASSERT_TRUE(client().tap(pressed));
        client().step(1);
        // Either button takes the page off its parent, and the tag left on it then tells the
        // caller which one was pressed.
        EXPECT_EQ(info->getParent(), nullptr);
        EXPECT_EQ(info->getTag(), sell ? CRoleInfoShow::kSellTag : CRoleInfoShow::kCancelTag);
    }
    EXPECT_EQ(sold, 1);
    // The page is a shared instance that can outlive this function, so the callback holding a
    // reference to the local counter is cleared.
    info->setBuyBtnCallback(nullptr);
}
