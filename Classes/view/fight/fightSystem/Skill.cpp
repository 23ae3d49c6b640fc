/*
 * Plays one skill action: the executer's attack, then waves of projectiles, then the targets'
 * reactions. run waits for the attack animation, attackToTeam fires one wave per interval, and
 * each landing comes back through onOneActionEnd, which applies the hit. The action ends once,
 * through finish, when every wave is fired, nothing is in flight and the last target has reacted;
 * m_allFired, m_inFlight and m_lastReacted record this because the events can arrive in different
 * orders. Two timers end it if a report never comes. Callbacks given to fighters and strategies
 * hold a reference to the action.
 */
#include "view/fight/fightSystem/Skill.h"

#include <cmath>

#include "GameLog.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "res/ResConfig.h"
#include "uicontroll/NodeCallback.h"
#include "view/fight/DropSystem.h"
#include "view/fight/fightSystem/FightField.h"
#include "view/fight/fightSystem/Strategy.h"
#include "view/fight/gameobject/GameObject.h"

namespace {
engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

// A node callback that keeps the action alive until it runs or is dropped.
template <class Fn>
engine::CallFuncN* keepingCallback(ISkill* skill, Fn fn) {
    engine::RefPtr<ISkill> keep(skill);
    return engine::CallFuncN::create([keep, fn](engine::Node* node) { fn(node); });
}

IGameObject* asFighter(engine::Node* node) { return dynamic_cast<IGameObject*>(node); }
}  // namespace

// Turns the flight direction into a sprite rotation between -180 (excluded) and 180. Flying from
// (0,0) to (100,100) is 45 degrees and gives -45. A mirrored picture already points left, so from
// (100,0) to (0,100), 135 degrees, gives 180 - 135 = 45.
float bulletRotation(const engine::Vec2& from, const engine::Vec2& to, bool mirrored) {
    const double degrees = std::atan2(to.y - from.y, to.x - from.x) * 180.0 / M_PI;
    double r = mirrored ? 180.0 - degrees : -degrees;
    while (r > 180.0) r -= 360.0;
    while (r <= -180.0) r += 360.0;
    return static_cast<float>(r);
}

// ---------------------------------------------------------------- ISkill

ISkill::~ISkill() {
    // The scheduler is handed a bare `this`, so its entries have to go before the object does.
    scheduler()->unscheduleAllForTarget(this);
    uictl::replaceCallback(m_effectEndCall, nullptr);
}

void ISkill::setEffectEndCall(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_effectEndCall, callback);
}

// Waves are appended, so a second call adds to the first, while addDropItemInfos replaces its
// list.
void ISkill::setActionInfo(const google::protobuf::RepeatedPtrField<TeamAction>& actions) {
    for (const TeamAction& wave : actions) {
        if (m_waves.size() >= static_cast<std::size_t>(kMaxWaves)) {
            CGameLog("skill %d: %d waves, only %d played", m_skillId, actions.size(), kMaxWaves);
            break;
        }
        m_waves.push_back(wave);
    }
}

void ISkill::addDropItemInfos(const std::vector<Drop>& drops) {
    m_drops.assign(drops.begin(), drops.begin() + std::min<std::size_t>(drops.size(), kMaxDrops));
}

// The field interface is not reference counted, so `m_field` is a plain pointer and `owner` is the
// counted object that keeps it valid. Both are let go together when the action ends.
void ISkill::setField(IFightField* field, engine::Ref* owner) {
    m_field = field;
    m_fieldOwner.reset(owner);
}

void ISkill::finish(const char* why) {
    if (m_ended) return;
    // Set before the callback runs, so a second end reported from inside it returns at the top and
    // the queue is told once.
    m_ended = true;
    scheduler()->unscheduleAllForTarget(this);
    if (why != nullptr) CGameLog("turn %d skill %d ended: %s", m_turnId, m_skillId, why);
    // The end callback may drop the last outside reference to this action, which must outlive the
    // call.
    engine::RefPtr<ISkill> keep(this);
    // Fighters may still hold callbacks into this action; they find it ended and must not keep the
    // field alive through it.
    m_field = nullptr;
    m_fieldOwner.reset();
    uictl::runCallback(m_effectEndCall, nullptr);
}

// Ends the action without reporting it. Unlike finish, it also sets m_abandoned, so projectiles
// still in flight are removed on landing and do no harm; after a plain finish a late projectile
// still applies its hit.
void ISkill::abandon() {
    m_ended = true;
    m_abandoned = true;
    scheduler()->unscheduleAllForTarget(this);
    m_field = nullptr;
    m_fieldOwner.reset();
    uictl::replaceCallback(m_effectEndCall, nullptr);
}

void ISkill::onWatchdog(float) {
    CGameLog("watchdog: turn %d skill %d not ended after %.0f s", m_turnId, m_skillId, kWatchdogSeconds);
    finish("watchdog");
}

// ---------------------------------------------------------------- CSinglebodySkill

CSinglebodySkill* CSinglebodySkill::create() {
    auto* skill = new CSinglebodySkill();
    skill->autorelease();
    return skill;
}

void CSinglebodySkill::run() {
    // Started before anything else, so it also covers an attack animation that never reports its
    // end.
    scheduler()->scheduleOnce(ENGINE_SCHEDULE(ISkill::onWatchdog), this, kWatchdogSeconds);
    IGameObject* executer =
        m_field != nullptr ? m_field->fighterAt(m_executerMyself, m_executerPos) : nullptr;
    if (executer == nullptr) {
        onExecuterActionEnd(nullptr);
        return;
    }
    executer->setAnimationPlayEndCallback(
        keepingCallback(this, [this](engine::Node* n) { onExecuterActionEnd(n); }));
    executer->doAttack(m_skillId);
}

void CSinglebodySkill::onExecuterActionEnd(engine::Node* node) {
    // A fighter's animation left over from an earlier action may report here first; the waves start once.
    if (m_executerEnded || m_ended) return;
    m_executerEnded = true;
    if (IGameObject* executer = asFighter(node)) {
        // Cleared before waiting starts, so that animation does not report here; clearing also
        // lets go of the fighter's hold on this action.
        executer->setAnimationPlayEndCallback(nullptr);
        if (!executer->isDeath()) executer->doWaiting();
    }
    // The interval is passed as the delay too: the first wave leaves one interval after the attack
    // ends.
    scheduler()->schedule(ENGINE_SCHEDULE(CSinglebodySkill::attackToTeam), this, m_interval,
                          engine::Scheduler::kRepeatForever, m_interval, false);
}

void CSinglebodySkill::attackToTeam(float) {
    if (m_ended) return;
    if (!m_waves.empty()) {
        const TeamAction wave = m_waves.front();
        m_waves.pop_front();
        IGameObject* executer =
            m_field != nullptr ? m_field->fighterAt(m_executerMyself, m_executerPos) : nullptr;
        const int hits = std::min(wave.char_action_size(), kMaxHitsPerWave);
        if (wave.char_action_size() > hits)
            CGameLog("skill %d: wave of %d hits, %d played", m_skillId, wave.char_action_size(), hits);
        // The wave has already been taken off the list, so `m_waves.empty()` is true during the
        // final one. With waves of 2 and 3 hits, only the fifth projectile is marked last.
        for (int i = 0; i < hits; ++i) fire(executer, wave.char_action(i), m_waves.empty() && i == hits - 1);
    }
    if (m_waves.empty()) {
        scheduler()->unschedule(ENGINE_SCHEDULE(CSinglebodySkill::attackToTeam), this);
        // Checked at once as well, because there may have been no waves, no targets, or only
        // projectiles that have already landed.
        m_allFired = true;
        checkLanded();
    }
}

bool CSinglebodySkill::fire(IGameObject* executer, const net_protocol::G2CBattleAction_CharAction& hit,
                            bool last) {
    IGameObject* target = m_field != nullptr ? m_field->fighterAt(m_targetMyself, hit.end_pos()) : nullptr;
    if (target == nullptr) {
        CGameLog("skill %d: no fighter at end_pos %d (%s side), hit skipped", m_skillId, hit.end_pos(),
                 m_targetMyself ? "own" : "enemy");
        return false;
    }
    // Each projectile gets its own copy, because the end callback, sizes and effects set below
    // belong to a single shot.
    engine::RefPtr<IStrategy> strategy = m_strategy ? m_strategy->copy() : engine::RefPtr<IStrategy>();
    if (!strategy) return false;
    strategy->setStrategyEndcall(keepingCallback(this, [this](engine::Node* b) { onOneActionEnd(b); }));

    CBullet* bullet = CBullet::create();
    bullet->m_target.reset(target);
    bullet->m_hpChange = hit.hp_change();
    bullet->m_hpMaxChange = hit.has_hpmax_change() ? hit.hpmax_change() : 0;
    bullet->m_endPos = hit.end_pos();
    bullet->m_type = hit.type();
    bullet->m_isLast = last;

    // Without an executer the projectile starts on its target, so it is not flipped and its angle
    // is 0.
    const engine::Vec2 from =
        executer != nullptr ? executer->getPositionAtScreen() : target->getPositionAtScreen();
    const engine::Vec2 to = target->getPositionAtScreen();
    bool mirrored = false;
    if (m_attackEffect != nullptr && m_attackEffect->E_FlipX && from.x > to.x) {
        bullet->setFlipX(true);
        mirrored = true;
    }
    if (m_attackEffect != nullptr && m_attackEffect->E_Rotate)
        bullet->setRotation(bulletRotation(from, to, mirrored));
    if (!m_sound.empty()) engine::AudioEngine::getInstance()->playEffect(m_sound);

    strategy->m_hitEffect = m_hitEffect;
    strategy->m_attackEffect = m_attackEffect;
    bullet->setAnchorPoint(m_anchor);
    // The fighters' content sizes: 120 x 160 for a character, the picture's for a monster.
    strategy->m_executerSize = executer != nullptr ? executer->getContentSize() : engine::Size();
    strategy->m_targetSize = target->getContentSize();
    // Counted before the strategy starts: one that reports its end inside the call would otherwise
    // find nothing to subtract, and the action would wait for the watchdog.
    ++m_inFlight;
    ++m_launched;
    strategy->executeStrategy(bullet, from, to, m_field->effectLayer());
    return true;
}

void CSinglebodySkill::onOneActionEnd(engine::Node* node) {
    if (m_inFlight > 0) --m_inFlight;
    auto* bullet = dynamic_cast<CBullet*>(node);
    if (m_abandoned) {
        if (bullet != nullptr) bullet->removeFromParent();
        return;
    }
    if (bullet == nullptr || !bullet->m_target) {
        CGameLog("onEffectActionEnd(nullptr);");
        onEffectActionEnd(nullptr);
        return;
    }
    // Keeps the projectile, and through it the target, alive until the hit has been applied.
    engine::RefPtr<CBullet> keep(bullet);
    IGameObject* target = bullet->m_target.get();
    const engine::Vec2 at = target->getPositionAtScreen();
    for (const Drop& drop : m_drops) CDropSystem::getHinstance()->DropAtPosition(drop, at);
    // The drops fall where the first projectile lands; emptying the list keeps later hits from
    // dropping them again.
    m_drops.clear();

    // Only the last hit's reaction ends the action; the others just return their fighter to
    // waiting. The callback is set before doHurt so that the reaction can report to it.
    if (bullet->m_isLast) {
        target->setAnimationPlayEndCallback(
            keepingCallback(this, [this](engine::Node* n) { onEffectActionEnd(n); }));
    } else {
        target->setAnimationPlayEndCallback(engine::CallFuncN::create([](engine::Node* n) {
            IGameObject* fighter = asFighter(n);
            if (fighter != nullptr && !fighter->isDeath()) fighter->doWaiting();
        }));
    }
    target->m_hitSkillType = m_skillType;
    // The maximum changes first, so the hit-point change is applied under the new maximum.
    target->addMaxHp(bullet->m_hpMaxChange);
    target->doHurt(bullet->m_hpChange, bullet->m_type);
    bullet->removeFromParent();
    checkLanded();
}

void CSinglebodySkill::checkLanded() {
    if (m_ended || !m_allFired || m_inFlight > 0) return;
    if (m_lastReacted) {
        finish(nullptr);
        return;
    }
    if (m_launched == 0) {
        // Nothing was fired at anyone: the action is over with its executer's movement.
        finish(nullptr);
        return;
    }
    // Everything has landed but the last reaction is outstanding. It may never report, for
    // instance when the last hit had no target, so a time limit starts, and a limit already
    // running is not restarted.
    if (!scheduler()->isScheduled(ENGINE_SCHEDULE(CSinglebodySkill::onReactionBound), this))
        scheduler()->scheduleOnce(ENGINE_SCHEDULE(CSinglebodySkill::onReactionBound), this, kReactionBound);
}

void CSinglebodySkill::onReactionBound(float) { finish("no reaction reported after the last hit"); }

void CSinglebodySkill::onEffectActionEnd(engine::Node* node) {
    if (m_ended) return;
    IGameObject* fighter = asFighter(node);
    if (fighter != nullptr) {
        fighter->setAnimationPlayEndCallback(nullptr);
        if (!fighter->isDeath()) fighter->doWaiting();
    }
    onTargetActionEnd(node);
}

void CSinglebodySkill::onTargetActionEnd(engine::Node*) {
    // Slower projectiles of earlier waves may still be on their way: the action ends when they land.
    if (m_inFlight > 0) {
        m_lastReacted = true;
        return;
    }
    finish(nullptr);
}

// ---------------------------------------------------------------- factory

CGroupAttackSkills* CGroupAttackSkills::create() {
    auto* skill = new CGroupAttackSkills();
    skill->autorelease();
    return skill;
}

// The RefPtr takes its own reference, so the autoreleased skill outlives the pool. An unknown type
// gives an empty pointer.
engine::RefPtr<ISkill> CSkillEffectFactory::getSkillEffect(int skillType) {
    switch (skillType) {
        case kSinglebody:
            return engine::RefPtr<ISkill>(CSinglebodySkill::create());
        case kGroupAttack:
            return engine::RefPtr<ISkill>(CGroupAttackSkills::create());
        default:
            return engine::RefPtr<ISkill>();
    }
}
