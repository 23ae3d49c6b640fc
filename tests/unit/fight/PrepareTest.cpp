// The fight preparation: the team on its pedestals with the leader locked, the item rules, and the
// start that sends the quest request once with the slot order and the chosen items.

#include <gtest/gtest.h>
#include "PlayerDataAccess.h"

#include "FightFixture.h"
#include "Layout.h"
#include "engine/render/Sprite.h"
#include "uicontroll/DragContainer.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/GUIMessageBox.h"
#include "view/fight/FightPrepare.h"
#include "view/fight/gameobject/Player.h"

using net_protocol::C2GQuest;

namespace {

// Adds one helper to the fight fixture. The tests differ in when they set the player up: data the
// screen needs while it is built has to be in place before open(), while the item rules read the
// player at the moment of the call.
class PrepareTest : public FightTest {
protected:
    // Opens the screen for the test quest and steps the client until it is on stage, within a
    // limit of 10. The predicate tests m_this for null first because the screen may not exist yet
    // during the early steps. Two further steps let the entered screen settle before a test reads
    // it.
    CFightPrepare* open() {
        CFightPrepare::open(battletest::kQuest, "ui/map/scene/1_bingyong.jpg");
        client().stepUntil(
            [] { return CFightPrepare::m_this != nullptr && CFightPrepare::m_this->isRunning(); }, 10);
        client().step(2);
        return CFightPrepare::getHinstance();
    }
};

TEST_F(PrepareTest, TheTeamStandsOnItsPedestalsWithTheLeaderLocked) {
    CFightPrepare* prepare = open();
    CDragContainer* team = prepare->getTeam();
    ASSERT_EQ(team->getPointSize(), 5u);
    // The container hands out plain nodes, so the cast both gives access to the fighter and proves
    // that slot 0 holds one. The assertion after it stops the test before a null pointer is used.
    auto* leader = dynamic_cast<CPlayer*>(team->getNodeAtIndex(0));
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->getTag(), 1);
    // User data serves as the lock mark: set on the leader, null on the hero in slot 1, who may be
    // dragged.
    EXPECT_NE(leader->getUserData(), nullptr) << "the leader cannot be dragged";
    EXPECT_EQ(leader->getName(), "Ayla") << "the leader is the player's own hero";
    EXPECT_EQ(team->getNodeAtIndex(1)->getUserData(), nullptr);
    EXPECT_FALSE(team->getNodeAtIndex(2)->isVisible()) << "an empty slot shows nobody";
}

TEST_F(PrepareTest, TheTitleStaysClearOfEveryFightersNameAndBar) {
    setUpPlayer(10);
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    // A full team, so that the back row stands under the title.
    for (int id = 3; id <= 5; ++id) {
        // A copy of the first character, so giving it ids 3, 4 and 5 in turn leaves the source
        // entry alone. The ids must match the team array below, which names 1 to 5.
        net_protocol::G2CCharacter c = PlayerDataTestAccess::characters(data).front();
        c.set_character_id(id);
        PlayerDataTestAccess::characters(data).push_back(c);
    }
    int team[5] = {1, 2, 3, 4, 5};
    std::copy(team, team + 5, PlayerDataTestAccess::team(data));
    // Opened after the characters and the team are written, so that the screen is built with five
    // fighters.
    CFightPrepare* prepare = open();
    const engine::Rect title = layouttest::worldRect(prepare->getTitle());
    for (unsigned slot = 0; slot < 5; ++slot) {
        auto* fighter = dynamic_cast<CPlayer*>(prepare->getTeam()->getNodeAtIndex(slot));
        ASSERT_NE(fighter, nullptr);
        ASSERT_TRUE(fighter->isVisible());
        // The casts give both entries the one type a braced list in a range-for needs. Name and
        // bar are measured apart, as the fighter's own rectangle would not tell which of them
        // touches the title.
        for (engine::Node* part : {static_cast<engine::Node*>(fighter->getNameLabel()),
                                   static_cast<engine::Node*>(fighter->getHpBar())}) {
            const layouttest::Box box{"slot " + std::to_string(slot), layouttest::worldRect(part)};
            EXPECT_FALSE(layouttest::overlaps(box.rect, title)) << layouttest::describe(box);
        }
    }
}

TEST_F(PrepareTest, ItemsAreRefusedBelowTheirLevelAndWhenAnotherSlotHasOneOfTheSameKind) {
    CFightPrepare* prepare = open();
    // The level changes while the screen is already open: 30002 is refused for slot 0 at level 5
    // and accepted for the same slot at level 10 further down, so the rule must look at the
    // current level.
    setUpPlayer(5);
    EXPECT_FALSE(prepare->_isCanUseItem(30002, 0)) << "level 10 needed";
    EXPECT_TRUE(client().findLabel("Your level is too low for this item."));
    EXPECT_TRUE(prepare->_isCanUseItem(30001, 0));
    // Writes the slot directly, because _isCanUseItem only answers the question and the choice has
    // to be in place before the same-kind rule can apply.
    prepare->m_items[0] = 30001;
    setUpPlayer(10);
    EXPECT_FALSE(prepare->_isCanUseItem(30002, 1)) << "another item of function 1 in slot 0";
    EXPECT_TRUE(client().findLabel("An item of this kind is already chosen."));
    EXPECT_TRUE(prepare->_isCanUseItem(30002, 0)) << "its own slot may change";
    EXPECT_TRUE(prepare->_isCanUseItem(30004, 1));
}

TEST_F(PrepareTest, StartSendsTheRequestOnceWithTheOrderAndTheItemsAndOpensTheBattle) {
    CFightPrepare* prepare = open();
    prepare->m_items[0] = 30001;
    // Slots 0 and 3 are filled with a gap between them. The request is expected to carry two
    // items, so 30004 from slot 3 arrives at position 1.
    prepare->m_items[3] = 30004;
    // The second hero dragged to slot 2.
    CDragContainer* team = prepare->getTeam();
    engine::Node* second = team->getNodeAtIndex(1);
    engine::Node* empty = team->getNodeAtIndex(2);
    // Each setNode puts a node in the place of another, which could drop the last reference to the
    // one replaced. The extra references keep both alive until the swap is complete, and the
    // releases balance them.
    second->retain();
    empty->retain();
    team->setNode(1, empty);
    team->setNode(2, second);
    second->release();
    empty->release();
    ASSERT_TRUE(client().tap(prepare->getStartButton()));
    // The result of the second tap is not asserted, since the button may no longer take it. What
    // counts is that one request was sent.
    client().tap(prepare->getStartButton());
    client().step(3);
    EXPECT_EQ(server().countSent(kMsgC2GQuest), 1);
    const C2GQuest q = server().lastSent<C2GQuest>(kMsgC2GQuest);
    EXPECT_EQ(q.quest_id(), battletest::kQuest);
    EXPECT_EQ(q.state(), net_protocol::kQuestStateBattle1Start);
    ASSERT_EQ(q.char_id_size(), 5);
    // Unlike the items, the heroes keep their slot positions: five entries, with -1 for the slot
    // hero 2 left and his id at index 2.
    EXPECT_EQ(q.char_id(1), -1);
    EXPECT_EQ(q.char_id(2), 2);
    ASSERT_EQ(q.item_template_id_size(), 2);
    EXPECT_EQ(q.item_template_id(1), 30004);
    EXPECT_NE(dynamic_cast<CFightScene*>(engine::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_EQ(CPlayerDataManager::getHinstance()->getTaskState().current_quest_id(), battletest::kQuest);
}

TEST_F(PrepareTest, BackReturnsToTheSceneBelow) {
    // Counted before the screen opens, so the test holds however many scenes the fixture has
    // already put on the stack.
    const std::size_t scenes = engine::Director::getInstance()->getSceneCount();
    CFightPrepare* prepare = open();
    ASSERT_TRUE(client().tap(prepare->getBackButton()));
    client().step(2);
    EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), scenes);
}

}  // namespace
