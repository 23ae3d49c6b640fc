// Fighters, their numbers, the drops and the background scroller on the manual clock.

#include <gtest/gtest.h>

#include <climits>

#include "FightFixture.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/TouchableSprite.h"
#include "view/fight/FightUI.h"
#include "view/fight/MapControl.h"
#include "view/fight/gameobject/AttackEffect.h"
#include "view/fight/gameobject/Player.h"
#include "view/fight/gameobject/StaticObject.h"

namespace {

// Puts fighters on a bare scene without a fight scene behind them. The base fixture still supplies
// the client, the loaded config and the player.
class FighterTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        stage = engine::Scene::create();
        engine::Director::getInstance()->pushScene(stage);
        // Two frames, so the stage is running before a test adds anything to it.
        client().step(2);
    }
    // Returns the fighter as the type it came in, so that a test can create, place and keep it in
    // one line. The stage takes it as a child.
    template <class F>
    F* place(F* fighter, int maxHp, int hp) {
        fighter->setMaxHp(maxHp);
        fighter->setcurrentHp(hp);
        fighter->setPosition(400, 200);
        stage->addChild(fighter);
        return fighter;
    }
    // Kept alive by the director's scene stack, not by this pointer.
    engine::Scene* stage = nullptr;
};

TEST_F(FighterTest, HitPointsNumbersAndTheBar) {
    struct Case {
        int maxHp, hp, change, type;
        int hpAfter;
        // 499 of 1000 gives 49.9, so whole-number division would fail this case. At 0 hit points
        // the bar is hidden and no percentage is compared.
        float barAfter;  // percent, -1: hidden
        const char* picture;
    } cases[] = {
        {1000, 980, 50, 0, 1000, 100.f, "font/numlv.png"},   // a heal stops at the maximum
        {1000, 500, -1, 0, 499, 49.9f, "font/numhong.png"},  // not rounded to 49
        {1000, 500, -120, 2, 500, 50.f, nullptr},            // a dodge: "miss.png", nothing changes
        {1000, 300, -300, 0, 0, -1.f, "font/numhong.png"},   // exactly 0: the bar hides
        {0, 0, 25, 0, 0, -1.f, "font/numlv.png"},            // a maximum of 0 divides nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        CStaticObject* monster = place(CStaticObject::create(), c.maxHp, c.hp);
        monster->m_templateId = battletest::kMonster;
        monster->updateShow();
        // Set again after updateShow, so each case starts from its own number whatever the
        // template brings with it.
        monster->setcurrentHp(c.hp);
        monster->changeCurrentHp(c.change, c.type);
        EXPECT_EQ(monster->getcurrentHp(), c.hpAfter);
        if (c.barAfter < 0) {
            EXPECT_FALSE(monster->getHpBar()->isVisible());
        } else {
            // The bar moves to its new value over time, so it is read after 40 frames.
            client().step(40);
            EXPECT_NEAR(monster->getHpBar()->getPercentage(), c.barAfter, 0.01);
        }
        if (c.picture == nullptr) EXPECT_TRUE(client().findPicture("miss.png"));
    }
    // The magnitude of INT_MIN is one more than INT_MAX, 2147483648 against 2147483647, so
    // negating it as an int would overflow.
    EXPECT_EQ(CAttackEffect::magnitudeText(INT_MIN), "2147483648");
    EXPECT_EQ(CAttackEffect::magnitudeText(-120), "120");
}

TEST_F(FighterTest, ACriticalHitShowsItsNumberAtTwiceTheSize) {
    CStaticObject* monster = place(CStaticObject::create(), 1000, 1000);
    monster->changeCurrentHp(-120, IGameObject::kHitCritical);
    CAttackEffect* effect = client().find<CAttackEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->getScaleX(), 2.f);
    // 95 frames are about 1.58 s, just past the 1.5 s the number lives.
    client().step(95);
    EXPECT_EQ(client().find<CAttackEffect>(), nullptr) << "the number rises 1.5 s and goes";
}

// A hit's number starts at the fighter's point on the field raised by half its picture: a monster's
// picture is its own, a character has none (its number rises from its feet through its figure).
TEST_F(FighterTest, AHitNumberStartsHalfThePictureAboveTheFighter) {
    CStaticObject* monster = place(CStaticObject::create(), 1000, 1000);
    monster->m_templateId = battletest::kMonster;
    monster->updateShow();
    // Read after updateShow, which gives the monster its picture. The check that follows keeps the
    // test from passing with a height of 0, where both cases would expect the same.
    const float pictureHeight = monster->getSprite()->getContentSize().height;
    ASSERT_GT(pictureHeight, 0.f);
    CPlayer* hero = place(CPlayer::create(), 1000, 1000);
    // Away from the monster at (400, 200), so a number placed at the wrong fighter is noticed.
    hero->setPosition(100, 150);
    struct Case {
        IGameObject* fighter;
        float raisedBy;
    } cases[] = {{monster, pictureHeight / 2}, {hero, 0.f}};
    for (const Case& c : cases) {
        c.fighter->changeCurrentHp(-30, 0);
        CAttackEffect* effect = client().find<CAttackEffect>();
        ASSERT_NE(effect, nullptr);
        const engine::Vec2 at = c.fighter->getPositionAtScreen();
        EXPECT_FLOAT_EQ(effect->getPositionX(), at.x);
        EXPECT_FLOAT_EQ(effect->getPositionY(), at.y + c.raisedBy);
        // Taken away by hand, as find would otherwise still meet this number in the next pass.
        effect->removeFromParent();
    }
}

// The first hit takes 150 from 100 and turns the monster into its tombstone. The second finds it
// dead: its number is shown, and the picture stays.
TEST_F(FighterTest, AMonsterDiesOnceAndShowsItsTombstone) {
    CStaticObject* monster = place(CStaticObject::create(), 100, 100);
    monster->m_templateId = battletest::kMonster;
    monster->updateShow();
    monster->setcurrentHp(100);
    // Does nothing, but has to be there: a monster that ends a movement without a callback logs an
    // assertion.
    monster->setAnimationPlayEndCallback(engine::CallFuncN::create([](engine::Node*) {}));
    monster->doHurt(-150, 0);
    client().step(90);
    EXPECT_EQ(monster->getSprite()->getPictureName(), "mubei_6.png");
    monster->doHurt(-10, 0);
    client().step(90);
    EXPECT_EQ(monster->getSprite()->getPictureName(), "mubei_6.png");
    EXPECT_EQ(logCount("enemy-> pos:0"), 2) << "both hits show their number";
}

TEST_F(FighterTest, AMonsterWithoutEndCallbackLogsItsAssertionAndCallsNothing) {
    CStaticObject* monster = place(CStaticObject::create(), 100, 100);
    monster->doShortRange();
    client().step(20);
    // The two spaces before "!=" are part of the logged text.
    EXPECT_TRUE(client().logContains("m_ActionEndCall  != nullptr"));
}

// Part pictures are named by folder, part and a template number filled up to five digits, so 32
// becomes 00032. Without equipment some parts fall back to a bare picture and others stay empty.
TEST_F(FighterTest, ACharacterIsDressedFromItsTemplateAndEquipment) {
    CPlayer* player = place(CPlayer::create(), 100, 100);
    EXPECT_EQ(CPlayer::templatePartFile(1, 32), "bodypart/1/1_00032.png");
    EXPECT_EQ(player->getBoneTexture(kBodyPart15), "") << "no weapon";
    EXPECT_EQ(player->getBoneTexture(kBodyPart5), "bodypart/5/5_20001.png");

    player->m_templateId = 1;
    player->updateShow();
    EXPECT_EQ(player->getBoneTexture(kBodyPart1), "bodypart/1/1_00001.png");
    const std::string head = player->getBoneTexture(kBodyPart14);
    // Equipment 0 is not treated alike for all kinds: a helmet of 0 leaves the head as it was, a
    // chest of 0 puts the bare picture on part 3 and empties part 6.
    player->changeEquip(kEquipHelmet, 0);
    EXPECT_EQ(player->getBoneTexture(kBodyPart14), head) << "helmet 0 leaves the head";
    player->changeEquip(kEquipChest, 0);
    EXPECT_EQ(player->getBoneTexture(kBodyPart3), "bodypart/3/3_20001.png");
    EXPECT_EQ(player->getBoneTexture(kBodyPart6), "");

    // A picture already in the frame cache is used from there (it used to give an empty skin).
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("miss.png");
    ASSERT_NE(frame, nullptr);
    player->setBoneTexture(kBodyPart2, "miss.png");
    EXPECT_EQ(player->getBoneTexture(kBodyPart2), "miss.png");
    // A picture that cannot be found empties the part; the one set just before does not stay.
    player->setBoneTexture(kBodyPart2, "no/such/picture.png");
    EXPECT_EQ(player->getBoneTexture(kBodyPart2), "");
}

TEST_F(FighterTest, AnEmptySlotShowsTheBareFigure) {
    CPlayer* player = place(CPlayer::create(), 100, 100);
    // Dresses the figure first, so that the update without a character has something to take off.
    player->changeEquip(kEquipChest, 20101);
    player->updateShow(nullptr);
    EXPECT_EQ(player->getBoneTexture(kBodyPart5), "bodypart/5/5_20001.png");
}

// The fight moves on when a fighter reports its end, so each of the four ways must report: an
// attack, a heal, a death and a hit on the dead. The waits compare with ==, so a report too many
// is noticed at a later step.
TEST_F(FighterTest, ACharacterReportsTheEndOfItsMovements) {
    CPlayer* player = place(CPlayer::create(), 100, 100);
    int ends = 0;
    player->setAnimationPlayEndCallback(engine::CallFuncN::create([&](engine::Node*) { ++ends; }));
    player->doShortRange();
    ASSERT_TRUE(client().stepUntil([&] { return ends == 1; }, 60));
    player->m_hitSkillType = 2;  // a heal: no hurt movement, the idle loop reports
    // A heal plays no movement of its own, so the end comes from the idle loop, which must be
    // running already.
    player->doWaiting();
    player->doHurt(10, 0);
    ASSERT_TRUE(client().stepUntil([&] { return ends == 2; }, 90));
    player->m_hitSkillType = 1;
    player->doHurt(-500, 0);  // dies
    ASSERT_TRUE(client().stepUntil([&] { return ends == 3; }, 90));
    player->doHurt(-5, 0);  // already dead: still reports
    ASSERT_TRUE(client().stepUntil([&] { return ends == 4; }, 90));
}

TEST_F(FighterTest, DropsLastFiveSecondsAndCountWhenTapped) {
    CFightUI* bar = CFightUI::create();
    stage->addChild(bar);
    CDropSystem* drops = CDropSystem::getHinstance();
    // The drops need a scene to appear in and a bar to count on, and star() comes before the first
    // drop.
    drops->setScene(stage, bar);
    drops->star();
    net_protocol::G2CBattleAction_Drop gold, item, none;
    gold.set_random_id(1), gold.set_type(net_protocol::kDropTypeGold), gold.set_count(35);
    item.set_random_id(2), item.set_type(net_protocol::kDropTypeItem9), item.set_count(4);
    none.set_random_id(3), none.set_type(net_protocol::kDropTypeInvalid), none.set_count(1);
    drops->DropAtPosition(gold, {300, 300});
    drops->DropAtPosition(item, {600, 300});
    drops->DropAtPosition(none, {450, 300});
    ASSERT_EQ(drops->getFieldCount(), 2u) << "type 0 shows nothing";
    const std::vector<TouchableSprite*> field = drops->getFieldItems();
    const engine::Vec2 a = field[0]->getPosition();
    // Gives the drops time to scatter. Their start points, 300 and 600, are subtracted below so
    // that the offsets themselves are compared.
    client().step(20);
    // The scatter of two drops differs: one generator, not reseeded per drop.
    EXPECT_NE(field[0]->getPosition().x - 300, field[1]->getPosition().x - 600);
    (void)a;
    ASSERT_TRUE(client().tap(field[0]));
    ASSERT_TRUE(client().tap(field[1]));
    EXPECT_FALSE(client().tap(field[0])) << "a picked drop is hidden: it cannot be picked twice";
    // Calls the handler directly, past the hidden sprite that stopped the tap. The gold stays at
    // 35 and the list at two entries.
    drops->_onItemTouch(field[0]);
    EXPECT_EQ(bar->getGold(), 35);
    EXPECT_EQ(bar->getBoxCount(), 1) << "an item counts one whatever its count";
    EXPECT_TRUE(client().logContains("pickup Item:1"));
    EXPECT_EQ(drops->getAllPlayerGetItems().size(), 2u);

    drops->DropAtPosition(gold, {300, 300});
    // 290 frames. With the 20 stepped earlier the first two drops are past 300 frames, which is 5
    // s, while the one just dropped is not.
    client().step(4 * 60 + 50);
    EXPECT_EQ(drops->getFieldCount(), 1u) << "the first two went 5 s after they fell";
    client().step(20);
    EXPECT_EQ(drops->getFieldCount(), 0u) << "gone after 5 s, tapped or not";
    // The third drop was not tapped, so it left the field without joining the picked ones. The
    // picked ones stay listed after their sprites are gone.
    EXPECT_EQ(drops->getAllPlayerGetItems().size(), 2u);
    // The drop system outlives the test, so it is stopped and detached before the stage and the
    // bar go.
    drops->stop();
    drops->setScene(nullptr, nullptr);
}

TEST_F(FighterTest, TheBackgroundLaysOutItsPicturesAndScrollsAtItsSpeed) {
    CMapControl* map = CMapControl::create();
    stage->addChild(map);
    map->setSpeed(200);
    // The count includes the closing picture: 3 means two loop pictures and the end, 1 means the
    // end alone.
    map->setMapImage("ui/map/scene/1_gonggongbufen.jpg", 3, "ui/map/scene/1_bingyong.jpg");
    EXPECT_EQ(map->getMapNode()->getChildrenCount(), 3u);
    map->setMapImage("ui/map/scene/1_gonggongbufen.jpg", 1, "ui/map/scene/1_bingyong.jpg");
    EXPECT_EQ(map->getMapNode()->getChildrenCount(), 1u);
    map->setMapImage("x", -5, "y");
    EXPECT_EQ(map->getMapNode()->getChildrenCount(), 1u) << "a count below 1 still shows the end";
    // The upper limit applies to the loop pictures, and the closing one comes on top of it.
    map->setMapImage("x", 1000000, "y");
    EXPECT_EQ(map->getMapNode()->getChildrenCount(),
              static_cast<std::size_t>(CMapControl::kMaxLoopPictures + 1));

    int moved = 0;
    map->setMoveEndCallback(engine::CallFuncN::create([&](engine::Node*) { ++moved; }));
    map->moveHorizontalByDistance(960);
    // 282 frames, 4.7 s, just short of the arrival. The 12 frames after it bring the time to 4.9
    // s.
    client().step(static_cast<long>(4.7 * 60));
    EXPECT_EQ(moved, 0);
    client().step(static_cast<long>(0.2 * 60));
    EXPECT_EQ(moved, 1) << "960 points at 200 a second: 4.8 s";
}

// The text keeps 30 as its second number although the total was set to 12. After reset the gold
// reads 0 and the wave is back at 1.
TEST_F(FighterTest, TheRoundReadsAgainstThirtyAndTheBarsResetWhenTheBattleIsLeft) {
    CFightUI* bar = CFightUI::create();
    bar->setTotalRound(12);
    bar->setCurrentRound(7);
    EXPECT_EQ(bar->roundItem()->getString(), "7/30");
    bar->setGold(5);
    bar->reset();
    EXPECT_EQ(bar->goldItem()->getString(), "0");
    EXPECT_EQ(bar->getCurrentWave(), 1);
}

}  // namespace
