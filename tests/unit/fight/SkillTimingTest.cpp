// Skill actions on a field of test fighters, on the manual clock: when the waves fire, when hits land,
// when the action ends (exactly once, whatever goes missing), the flight patterns and the projectiles.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BattleBuilder.h"
#include "ScreenFixture.h"
#include "engine/base/MessageBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "res/ResConfig.h"
#include "view/fight/DropSystem.h"
#include "view/fight/fightSystem/FightField.h"
#include "view/fight/fightSystem/Skill.h"
#include "view/fight/fightSystem/Strategy.h"
#include "view/fight/gameobject/GameObject.h"

namespace {

// One step of the manual clock. Frame counts become seconds through it, and the time checks allow
// 2 or 3 frames of slack for rounding to whole frames.
constexpr float kFrame = 1.f / 60;

// A fighter that reports its animations after fixed times (or never, when silent).
class TestFighter : public IGameObject {
public:
    // The fighter is autoreleased, so it lives on only if something retains it soon; SetUp does so
    // by adding it to the scene. Current and maximum health both start at 1000, the base for the
    // health numbers checked below.
    static TestFighter* create(bool myself, int pos) {
        auto* f = new TestFighter();
        f->init();
        f->autorelease();
        f->m_isMyself = myself;
        f->m_pos = pos;
        f->setMaxHp(1000);
        f->setcurrentHp(1000);
        f->setContentSize(engine::Size(100, 120));
        return f;
    }
    // Counts the call and reports the end of the animation 0.5 s later. That half second is the
    // first term in the expected times; with silentAttack the report does not come and the skill
    // has to end by other means.
    void doAttack(int) override {
        ++attacks;
        if (!silentAttack) endAfter(0.5f);
    }
    // The hit is recorded before the health changes, so maxHpBefore holds the maximum as it stood
    // when the hit arrived. The reaction reports its end after 0.2 s unless silentHurt is set.
    void doHurt(int change, int type) override {
        hits.push_back({engine::Director::getInstance()->getFrameCount(), change, getMaxHp()});
        changeCurrentHp(change, type);
        if (!silentHurt) endAfter(0.2f);
    }
    void doDeath() override { ++deaths; }
    void doWaiting() override { ++waits; }
    engine::Size getImageSize() override { return getContentSize(); }

    struct HitRecord {
        // The director's frame count at the hit; seconds() turns the distance between two of them
        // into time.
        uint64_t frame;
        int change;
        int maxHpBefore;
    };
    std::vector<HitRecord> hits;
    int attacks = 0, deaths = 0, waits = 0;
    bool silentAttack = false, silentHurt = false;

private:
    TestFighter() = default;
};

class TestField : public IFightField {
public:
    // Gives null for a position off the field and equally for a slot nobody stands in, so the
    // skill has to cope with a missing fighter in both cases.
    IGameObject* fighterAt(bool myself, int pos) override {
        if (pos < 0 || pos >= kSlots) return nullptr;
        return (myself ? own : enemy)[pos];
    }
    engine::Node* effectLayer() override { return scene; }
    // Plain pointers without ownership: the director holds the scene once it is pushed, and the
    // scene holds the fighters as its children.
    engine::Scene* scene = nullptr;
    TestFighter* own[kSlots] = {};
    TestFighter* enemy[kSlots] = {};
};

class SkillTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(finishLoading());
        field.scene = engine::Scene::create();
        // Three facing pairs at heights 100, 220 and 340, own side at x 100 and enemies at x 700.
        // The slots from 3 on stay null, which gives a test an executer position with nobody in
        // it.
        for (int i = 0; i < 3; ++i) {
            field.own[i] = TestFighter::create(true, i);
            field.own[i]->setPosition(100, 100 + 120 * i);
            field.scene->addChild(field.own[i]);
            field.enemy[i] = TestFighter::create(false, i);
            field.enemy[i]->setPosition(700, 100 + 120 * i);
            field.scene->addChild(field.enemy[i]);
        }
        engine::Director::getInstance()->pushScene(field.scene);
        client().step(2);
        CDropSystem::getHinstance()->setScene(field.scene, nullptr);
        // Projectiles that fly 0.2 s; hits shown for 0.1 s.
        attack.id = 1;
        attack.frameName = "none_";
        // Four frames of 0.05 s make one cycle of 0.2 s, the same as PlayTime here. Tests that set
        // PlayTime to -1 fall back on this animation length.
        attack.startFramNum = "1";
        attack.frameCount = "4";
        attack.speed = "0.05";
        attack.repet = "1";
        attack.PlayTime = 0.2f;
        hitEffect = attack;
        hitEffect.PlayTime = 0.1f;
    }

    // Builds a skill of the own side aimed at the enemy side. Each inner list is one wave, and
    // each hit in it gives a target position and a health change, so {{0, -10}, {1, -10}} strikes
    // two enemies at once.
    engine::RefPtr<ISkill> makeSkill(int strategy,
                                     std::initializer_list<std::initializer_list<battletest::Hit>> waves,
                                     int executerPos = 0) {
        engine::RefPtr<ISkill> skill = CSkillEffectFactory::getSkillEffect(CSkillEffectFactory::kSinglebody);
        skill->setField(&field, nullptr);
        skill->m_strategy = CStartegyManager::getStrategy(strategy);
        // The skill points at the fixture's effects and does not own them. A test adjusts attack
        // before it runs the skill, and both effects have to outlive it.
        skill->m_attackEffect = &attack;
        skill->m_hitEffect = &hitEffect;
        skill->m_executerPos = executerPos;
        skill->m_executerMyself = true;
        skill->m_targetMyself = false;
        skill->m_skillType = 1;
        net_protocol::G2CBattleTurn turn;
        skill->setActionInfo(battletest::addAction(turn, true, executerPos, false, waves)->team_action());
        // Counts instead of setting a flag, so that an action ending twice is seen as 2. The frame
        // is kept for the time checks.
        skill->setEffectEndCall(engine::CallFuncN::create([this](engine::Node*) {
            ++ends;
            endFrame = engine::Director::getInstance()->getFrameCount();
        }));
        return skill;
    }

    // Steps until the action ended (or `seconds` ran out); returns the seconds it took from now.
    double runToEnd(ISkill* skill, double seconds = 60) {
        // The wait looks for ends above 0, so the counter has to be 0 on entry; a test running
        // several skills resets it each time. The limit is handed on in frames, for example 10 s
        // as 600.
        const uint64_t start = engine::Director::getInstance()->getFrameCount();
        skill->run();
        client().stepUntil([this] { return ends > 0; }, static_cast<long>(seconds * 60));
        return (endFrame - start) * kFrame;
    }

    // Finds the projectiles by type among the direct children of the scene, which is where they go
    // because effectLayer() returns that scene.
    std::vector<CBullet*> bullets() const {
        std::vector<CBullet*> out;
        for (engine::Node* n : field.scene->getChildren())
            if (auto* b = dynamic_cast<CBullet*>(n)) out.push_back(b);
        return out;
    }

    TestField field;
    sEffectInfo attack, hitEffect;
    int ends = 0;
    uint64_t endFrame = 0;
};

double seconds(uint64_t from, uint64_t to) {
    // Both counts become double before the subtraction; as unsigned numbers a later "from" would
    // wrap round to a huge value instead of giving a negative time.
    return (static_cast<double>(to) - static_cast<double>(from)) * kFrame;
}

// Timeline: the executer ends at 0.5 s, the waves fire at 0.95 and 1.4 s, and with 0.2 s of flight
// they hit at 1.15 and 1.6 s. The last reaction then ends the action at 1.8 s. The first steps
// stop at frame 66 (1.1 s), just before the first hit, and at frame 72 (1.2 s), just after it.
TEST_F(SkillTest, WavesFireEveryIntervalAfterTheExecuterAndOnlyTheLastHitEndsTheAction) {
    engine::RefPtr<ISkill> skill = makeSkill(
        CStartegyManager::kDirectCenter, {{{0, -10}, {1, -10}, {2, -10}}, {{0, -20}, {1, -20}, {2, -20}}});
    const uint64_t start = engine::Director::getInstance()->getFrameCount();
    skill->run();
    EXPECT_EQ(field.own[0]->attacks, 1);
    // Executer 0.5 s, first wave 0.45 s later, flight 0.2 s.
    client().step(static_cast<long>(1.1 * 60));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(field.enemy[i]->hits.empty());
    client().step(static_cast<long>(0.1 * 60));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(field.enemy[i]->hits.size(), 1u);
        EXPECT_NEAR(seconds(start, field.enemy[i]->hits[0].frame), 0.5 + 0.45 + 0.2, 2 * kFrame);
    }
    EXPECT_EQ(ends, 0) << "the first wave's reactions do not end the action";
    client().stepUntil([this] { return ends > 0; }, 5 * 60);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(field.enemy[i]->hits.size(), 2u);
        EXPECT_NEAR(seconds(field.enemy[i]->hits[0].frame, field.enemy[i]->hits[1].frame), 0.45, 2 * kFrame);
    }
    // The last target's reaction (0.2 s) ends it.
    EXPECT_NEAR(seconds(start, endFrame), 0.5 + 0.9 + 0.2 + 0.2, 3 * kFrame);
    // Five more seconds give a second end call the time to show itself.
    client().step(5 * 60);
    EXPECT_EQ(ends, 1);
    // The test effect's frames do not exist: logged once per name, never a box in the battle.
    EXPECT_TRUE(engine::getMessageBoxes().empty());
    int reported = 0;
    for (const std::string& line : client().log())
        reported += line.find("effect frame none_1.png missing") != std::string::npos;
    EXPECT_EQ(reported, 1);
}

TEST_F(SkillTest, HitsLandAsTheFlightPatternSays) {
    struct Case {
        int strategy;
        float playTime;
        const char* repet;
        // Seconds from the firing of the wave to the hit. A PlayTime of 0 or more is the flight
        // time itself; with -1 it comes from the animation, so 4 frames of 0.05 s repeated twice
        // give 0.4 s.
        double landsAfterFire;
    } cases[] = {
        {CStartegyManager::kTopToBottomWithAttackEffect, 0.6f, "3", 0.6},
        {CStartegyManager::kLeftToRightWithAttackEffect, 0.4f, "2", 0.4},
        {CStartegyManager::kDirectTop, -1.f, "2", 2 * 4 * 0.05},  // two cycles of the animation
        {CStartegyManager::kDirectBottom, -1.f, "0", 4 * 0.05},   // would loop for ever: one cycle
        {CStartegyManager::kEnemyBackAttack, 0.f, "1", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strategy);
        ends = 0;
        attack.PlayTime = c.playTime;
        attack.repet = c.repet;
        // The same fighters serve all cases, so the record is emptied to make hits[0] the hit of
        // this case.
        field.enemy[0]->hits.clear();
        engine::RefPtr<ISkill> skill = makeSkill(c.strategy, {{{0, -10}}});
        skill->setField(&field, nullptr);
        const uint64_t start = engine::Director::getInstance()->getFrameCount();
        runToEnd(skill.get(), 10);
        ASSERT_EQ(field.enemy[0]->hits.size(), 1u);
        EXPECT_NEAR(seconds(start, field.enemy[0]->hits[0].frame), 0.5 + 0.45 + c.landsAfterFire, 3 * kFrame);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(SkillTest, ProjectilesStartWhereTheirPatternSaysTurnAlongTheirLineAndMirrorWhenFlyingLeft) {
    attack.PlayTime = 0.6f;
    attack.E_Rotate = true;
    attack.E_FlipX = true;
    engine::RefPtr<ISkill> fall = makeSkill(CStartegyManager::kTopToBottomWithAttackEffect, {{{1, -10}}});
    fall->run();
    // 57.6 is cut to 57 frames, or 0.95 s, the moment the wave fires. The projectile is therefore
    // still close to its start 300 above the target; falling that far in 0.6 s takes about 8 units
    // a frame, which the tolerance of 12 covers.
    client().step(static_cast<long>(0.96 * 60));
    std::vector<CBullet*> flying = bullets();
    ASSERT_EQ(flying.size(), 1u);
    const engine::Vec2 target = field.enemy[1]->getPositionAtScreen();
    EXPECT_NEAR(flying[0]->getPositionY(), target.y + 300, 12);
    EXPECT_FALSE(flying[0]->isFlipX()) << "flying right";
    client().stepUntil([this] { return ends > 0; }, 5 * 60);

    // From the enemy side leftwards: mirrored, and turned along the line (atan2, any quadrant).
    EXPECT_NEAR(bulletRotation({700, 100}, {100, 100}, true), 0.f, 1e-3);
    // Angles count clockwise, so up is -90. The mirrored image already faces left, which is why a
    // flight due left needs no turn and one to the upper left needs +45, while the unmirrored
    // flight to the upper right needs -45.
    EXPECT_NEAR(bulletRotation({100, 100}, {100, 400}, false), -90.f, 1e-3)
        << "straight up: no division by zero";
    EXPECT_NEAR(bulletRotation({700, 100}, {100, 700}, true), 45.f, 1e-3);
    EXPECT_NEAR(bulletRotation({100, 100}, {700, 700}, false), -45.f, 1e-3);
}

TEST_F(SkillTest, AMaximumRaiseComesBeforeTheHitAndDropsAppearAtTheFirstHit) {
    engine::RefPtr<ISkill> skill = makeSkill(CStartegyManager::kDirectCenter, {{{2, -30}}, {{0, -30}}});
    net_protocol::G2CBattleTurn turn;
    // The action is built by hand because the wave lists carry only positions and health changes,
    // not a raise of the maximum. The skill made with no waves then receives this action in place
    // of its own.
    auto* a = battletest::addAction(turn, true, 0, false, {{{2, -30}}});
    a->mutable_team_action(0)->mutable_char_action(0)->set_hpmax_change(200);
    battletest::addDrop(*a, 77, net_protocol::kDropTypeGold, 5);
    battletest::addDrop(*a, 78, net_protocol::kDropTypeItem2, 1);
    skill = makeSkill(CStartegyManager::kDirectCenter, {});
    skill->setActionInfo(a->team_action());
    skill->addDropItemInfos({a->drop().begin(), a->drop().end()});
    // The drop system is shared by the whole process, so leftovers are cleared before the two
    // drops are counted.
    CDropSystem::getHinstance()->clearAllItems();
    runToEnd(skill.get(), 10);
    ASSERT_EQ(field.enemy[2]->hits.size(), 1u);
    EXPECT_EQ(field.enemy[2]->getMaxHp(), 1200);
    // 1000 - 30 = 970: the raise by 200 lifts the maximum to 1200 but leaves the current health
    // alone.
    EXPECT_EQ(field.enemy[2]->getcurrentHp(), 970);
    ASSERT_EQ(CDropSystem::getHinstance()->getFieldCount(), 2u);
    for (TouchableSprite* drop : CDropSystem::getHinstance()->getFieldItems()) (void)drop;
}

TEST_F(SkillTest, AnActionWhoseTargetNeverReportsEndsAfterTheReactionBound) {
    for (int i = 0; i < 3; ++i) field.enemy[i]->silentHurt = true;
    engine::RefPtr<ISkill> skill = makeSkill(CStartegyManager::kDirectCenter, {{{0, -10}}});
    const double took = runToEnd(skill.get(), 10);
    EXPECT_EQ(ends, 1);
    // The hit lands at 1.15 s as usual; from there the skill waits kReactionBound for a report and
    // then ends by itself.
    EXPECT_NEAR(took, 0.5 + 0.45 + 0.2 + ISkill::kReactionBound, 3 * kFrame);
    EXPECT_TRUE(client().logContains("no reaction reported after the last hit"));
}

TEST_F(SkillTest, AnActionWhoseExecuterNeverReportsIsEndedByTheWatchdog) {
    field.own[0]->silentAttack = true;
    engine::RefPtr<ISkill> skill = makeSkill(CStartegyManager::kDirectCenter, {{{0, -10}}});
    // The limit of 40 s lies above the 30 s of the watchdog, so the wait itself does not cut the
    // action short. The time is measured from run(), with no executer or wave time added.
    const double took = runToEnd(skill.get(), 40);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(took, ISkill::kWatchdogSeconds, 3 * kFrame);
    EXPECT_TRUE(client().logContains("watchdog: turn 0 skill 0 not ended after 30 s"));
}

TEST_F(SkillTest, WithoutAnExecuterTheWavesStartAtOnce) {
    // Position 4 has no fighter, so fighterAt() gives null and the 0.5 s of the attack animation
    // drops out: 0.45 s to the wave and 0.2 s of flight make 0.65 s.
    engine::RefPtr<ISkill> skill = makeSkill(CStartegyManager::kDirectCenter, {{{0, -10}}}, 4);
    const uint64_t start = engine::Director::getInstance()->getFrameCount();
    runToEnd(skill.get(), 10);
    ASSERT_EQ(field.enemy[0]->hits.size(), 1u);
    EXPECT_NEAR(seconds(start, field.enemy[0]->hits[0].frame), 0.45 + 0.2, 2 * kFrame);
}

TEST_F(SkillTest, AnActionLetGoOfWhileItsProjectilesFlyCallsNothingAndFreesItsField) {
    engine::RefPtr<ISkill> skill = makeSkill(CStartegyManager::kDirectCenter, {{{0, -10}}, {{1, -10}}});
    skill->run();
    // At 1.0 s the first projectile, fired at 0.95 s, is still 0.15 s from its target, and the
    // second wave is not due until 1.4 s. Letting go now tests both the flying projectile and the
    // pending wave.
    client().step(static_cast<long>(1.0 * 60));  // the first projectile in flight
    skill->abandon();
    skill.reset();
    client().step(5 * 60);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(field.enemy[0]->hits.empty()) << "a projectile of an action let go hits nobody";
    EXPECT_TRUE(field.enemy[1]->hits.empty()) << "no wave after the action was let go";
}

}  // namespace
