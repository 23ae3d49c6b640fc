// Composition and evolution: the expected gain, the material slots, what is sent, the answers.

#include "TeamFixture.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "view/characters/IconContainer.h"
#include "view/strengthen/ComposeView.h"
#include "view/strengthen/EvolutionView.h"
#include "view/strengthen/StrengthenView.h"

using teamtest::character;
using teamtest::equip;
using teamtest::item;
using teamtest::team;
using teamtest::TeamTest;
using namespace net_protocol;

namespace {
// Copies the repeated field into a vector so that it can be compared with an expected list in one
// step.
std::vector<int> subs(const C2GCombineCharacter& m) {
    return std::vector<int>(m.character_id_sub().begin(), m.character_id_sub().end());
}
}  // namespace

TEST_F(TeamTest, TheGainIsTheMaterialsExperienceAndGold) {
    // Template 7 gives 100 experience; level 1 has 0 in total, level 3 has 553 (four fifths count).
    PlayerDataTestAccess::characters(data).push_back(character(20, 7, 1));
    PlayerDataTestAccess::characters(data).push_back(character(21, 7, 1));
    PlayerDataTestAccess::characters(data).push_back(character(22, 7, 3));
    struct Case {
        std::vector<int> materials;
        long long exp, gold;
    };
    // Worked through: two level 1 materials give 2 * 100 experience and 2 * 1500 = 3000 gold. The
    // level 3 one gives 100 + 442 = 542, the 442.4 being cut to a whole number, and 80 + 4500 =
    // 4580 gold. The gold thus has a part that grows with the cube of the level less one, and 1500
    // for each level.
    const Case cases[] = {
        {{20, 21}, 200, 2 * (0 + 1500)},
        {{22}, 100 + static_cast<long long>(553 * 0.8), 2 * 2 * 2 * 10 + 3 * 1500},
        {{20, -1, 999}, 100, 1500},  // an open slot and an unknown character count nothing
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        // The gain is worked out from the ids alone, looked up in the player data, so no page has
        // to be open.
        const CComposeView::Gain gain = CComposeView::gainOf(c.materials);
        EXPECT_EQ(gain.exp, c.exp);
        EXPECT_EQ(gain.gold, c.gold);
    }
}

TEST_F(TeamTest, ATouchPastTheSlotsInUseFillsTheNextOneAndClosingGivesItBack) {
    open(kStrengthenView);
    CComposeView* page = CComposeView::getHinstance();
    ASSERT_NE(page->getParent(), nullptr);
    // Character 1 becomes the main character, which must not be offered as its own material.
    page->setComposeRoleId(1);
    auto touchSlot = [&](int slot) {
        page->_onMaterialTouched(page->getSlot(slot));
        client().step(2);
    };
    // Three chosen (every companion outside the team, the hero and the main character never offered).
    PlayerDataTestAccess::characters(data).push_back(character(20, 7, 1));
    // Characters 6, 7 and 20 are the ones outside the team, enough for three rounds that each take
    // the first row.
    for (int n = 0; n < 3; ++n) {
        touchSlot(n);
        ASSERT_TRUE(dialogShown());
        for (long long id : listedIds()) {
            EXPECT_FALSE(data->isTeamMember(static_cast<int>(id))) << id;
            EXPECT_NE(id, 1);
        }
        chooseRow(0);
    }
    ASSERT_EQ(page->getUsedSlots(), 3);
    EXPECT_EQ(page->getMaterials().size(), 3u);
    EXPECT_FALSE(page->getSlot(2)->isClosed());

    // Slot 9 lies far past the three in use, yet the touch opens index 3, so the slots fill
    // without gaps. The dialog's user data names the slot the choice is meant for.
    touchSlot(9);
    EXPECT_EQ(page->getUsedSlots(), 4);
    EXPECT_EQ(CItemSelectListView::getHinstance()->getUserData(), page->getSlot(3));
    // Closing without a choice takes the open slot away again, so the count falls from 4 back to 3
    // and the chosen materials stay.
    ASSERT_TRUE(client().tap(CItemSelectListView::getHinstance()->getCloseButton()));
    client().step(2);
    EXPECT_EQ(page->getUsedSlots(), 3);
    EXPECT_EQ(page->getMaterials().size(), 3u);
    // Closing the dialog later for another screen leaves the materials alone.
    CItemSelectListView::getHinstance()->show(kItemTypeRole);
    client().step(1);
    ASSERT_TRUE(client().tap(CItemSelectListView::getHinstance()->getCloseButton()));
    client().step(2);
    EXPECT_EQ(page->getUsedSlots(), 3);
}

// The button is pressed with nothing chosen, then with materials but no main character, then with
// both. The first press lacks both and reports hechengjieguo3, so missing materials are noticed
// before a missing main character.
TEST_F(TeamTest, OnlyChosenMaterialsAreSent) {
    open(kStrengthenView);
    CComposeView* page = CComposeView::getHinstance();
    page->_onComposeBtn(nullptr);
    EXPECT_TRUE(boxShown("hechengjieguo3"));
    // A slot whose choice is open holds no character: the dialog went away without a choice.
    page->_onMaterialTouched(page->getSlot(0));
    client().step(2);
    chooseRow(0);
    page->_onMaterialTouched(page->getSlot(1));
    client().step(2);
    // Hiding the dialog directly, unlike tapping its close button, leaves the slot open, and its
    // entry remains in the list as kOpenSlot.
    CItemSelectListView::getHinstance()->hide();
    client().step(1);
    ASSERT_EQ(page->getMaterials().size(), 2u);
    ASSERT_EQ(page->getMaterials()[1], CComposeView::kOpenSlot);
    // The first slot holds a real character, so this press gets past the materials and stops at
    // the missing main character without sending.
    page->_onComposeBtn(nullptr);
    EXPECT_TRUE(boxShown("hechengjieguo5"));
    EXPECT_FALSE(server().hasSent(kMsgC2GCombineCharacter));

    page->setComposeRoleId(1);
    page->_onComposeBtn(nullptr);
    ASSERT_TRUE(server().hasSent(kMsgC2GCombineCharacter));
    const auto sent = server().lastSent<C2GCombineCharacter>(kMsgC2GCombineCharacter);
    EXPECT_EQ(sent.character_id_main(), 1);
    // The open slot is still in the page's list of two but must not reach the server as an id.
    EXPECT_EQ(subs(sent), (std::vector<int>{page->getMaterials()[0]}));

    G2CCombineCharacter answer;
    answer.set_result(0);
    *answer.mutable_character() = character(1, 0, 4);
    // Success empties the materials, as those characters are spent, but keeps the main character,
    // which returns here at level 4, ready for another round.
    deliver(kMsgG2CCombineCharacter, answer);
    EXPECT_TRUE(boxShown("hechengjieguo0"));
    EXPECT_TRUE(page->getMaterials().empty());
    EXPECT_TRUE(page->hasMain());
}

// A refusal keeps the chosen character, so the button can send it again. A success lets go of it,
// so the same press then finds nothing chosen.
TEST_F(TeamTest, AnEvolvedCharacterIsNotSentAgainButARefusedOneIs) {
    PlayerDataTestAccess::items(data) = {item(500, 30010, 150)};
    open(kStrengthenView);
    CStrengthenView::getHinstance()->showPage(CStrengthenView::kEvolutionTab);
    client().step(1);
    CEvolutionView* page = CEvolutionView::getHinstance();
    page->_onEvolveBtn(nullptr);
    EXPECT_TRUE(boxShown("jinhuajieguo1"));

    // Rows are searched by character id, so the test does not depend on the dialog's order. The
    // lambda returns nothing, which FAIL() requires, and a failure there ends only the lambda.
    auto choose = [&](int characterId) {
        page->_onCurrentTouched(nullptr);
        client().step(2);
        const auto& rows = CItemSelectListView::getHinstance()->getRoles();
        for (unsigned i = 0; i < rows.size(); ++i)
            if (rows[i].character_id() == characterId) return chooseRow(i);
        FAIL() << "character " << characterId << " not offered";
    };
    choose(kOutside1);  // template 7, star 1 of 2: needs two of item 30010
    // The held amount is capped at 99 for display, while the 2 after the slash is what this
    // evolution needs.
    EXPECT_EQ(page->getMaterialSlot(0)->getCountLabel()->getString(), "99/2");  // 150 held
    EXPECT_EQ(page->getGoldLabel()->getString(), "2000");

    G2CEvolveCharacter refused;
    refused.set_result(3);
    page->_onEvolveBtn(nullptr);
    deliver(kMsgG2CEvolveCharacter, refused);
    EXPECT_TRUE(boxShown("jinhuajieguo3"));
    // Removes the first request, so the character id read below can only come from the press after
    // the refusal.
    server().clearSent();
    page->_onEvolveBtn(nullptr);
    EXPECT_EQ(server().lastSent<C2GEvolveCharacter>(kMsgC2GEvolveCharacter).character_id(), kOutside1);

    G2CEvolveCharacter done;
    done.set_result(0);
    // This answers the second request, the one sent after the refusal.
    deliver(kMsgG2CEvolveCharacter, done);
    EXPECT_TRUE(boxShown("jinhuajieguo0"));
    server().clearSent();
    page->_onEvolveBtn(nullptr);
    EXPECT_FALSE(server().hasSent(kMsgC2GEvolveCharacter));
    EXPECT_TRUE(boxShown("jinhuajieguo1"));

    // At its highest star a character is refused on the spot.
    data->getMyRoleByCharId(kOutside1)->set_star(2);
    // The record now stands at star 2 of 2, and choosing it is enough to bring the message: the
    // evolve button is not pressed and the page takes no target.
    choose(kOutside1);
    EXPECT_TRUE(boxShown("jinhuajieguo2"));
    EXPECT_FALSE(page->hasTarget());
}
