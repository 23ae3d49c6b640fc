/*
 * Flies one projectile from launch to hit report. executeStrategy asks the pattern's plan for
 * start and end points, puts the projectile into the layer and gives it a sequence of move, wait
 * and a call to onMoveToEnemyEnd, which shows the hit effect and passes the projectile to the end
 * callback. The patterns differ in plan alone, while the timing comes from the attack effect.
 * Effects, sizes and callback must be set before executeStrategy, and the receiver of the report
 * has to take the projectile off the layer.
 */
#include "view/fight/fightSystem/Strategy.h"

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "res/ResConfig.h"
#include "uicontroll/NodeCallback.h"
#include "view/fight/fightSystem/EffectAnimation.h"

CBullet* CBullet::create() {
    auto* bullet = new CBullet();
    bullet->init();
    bullet->autorelease();
    return bullet;
}

IStrategy::~IStrategy() { uictl::replaceCallback(m_endCall, nullptr); }

void IStrategy::setStrategyEndcall(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_endCall, callback);
}

engine::RefPtr<IStrategy> IStrategy::copy() const { return CStartegyManager::getStrategy(m_type); }

void IStrategy::report(engine::Node* bullet) {
    engine::RefPtr<IStrategy> keep(this);  // the receiver may drop the projectile holding this pattern
    uictl::runCallback(m_endCall, bullet);
}

IStrategy::Flight IStrategy::plan(const engine::Vec2&, const engine::Vec2& to) const {
    // The values are start, end, moves and arrivesWithMove; the fourth is read only when the third
    // is true.
    return {to, to, false, false};
}

float IStrategy::moveSeconds() const {
    if (m_attackEffect == nullptr) return 0.f;
    return m_attackEffect->PlayTime >= 0 ? m_attackEffect->PlayTime : fightfx::cycleSeconds(*m_attackEffect);
}

float IStrategy::arrivalSeconds() const {
    if (m_attackEffect == nullptr) return 0.f;
    if (m_attackEffect->PlayTime >= 0) return m_attackEffect->PlayTime;
    // At the end of the animation; one that repeats for ever would never arrive, so it arrives after
    // one cycle.
    const int times = fightfx::repeats(*m_attackEffect);
    // Three repeats of a 0.4 s cycle arrive after 1.2 s; a count of 0, meaning for ever, arrives
    // after 0.4 s.
    return fightfx::cycleSeconds(*m_attackEffect) * static_cast<float>(times == 0 ? 1 : times);
}

void IStrategy::executeStrategy(CBullet* bullet, const engine::Vec2& from, const engine::Vec2& to,
                                engine::Node* layer) {
    if (bullet == nullptr || layer == nullptr) {
        report(nullptr);
        return;
    }
    const Flight flight = plan(from, to);
    // The projectile holds the pattern, so the call at the end of the sequence finds it alive.
    bullet->m_strategy.reset(this);
    bullet->setPosition(flight.start);
    layer->addChild(bullet, kBulletZOrder);
    if (engine::ActionInterval* anim = fightfx::animation(m_attackEffect, nullptr)) bullet->runAction(anim);

    std::vector<engine::FiniteTimeAction*> steps;
    float wait = arrivalSeconds();
    if (flight.moves) {
        const float move = moveSeconds();
        steps.push_back(engine::MoveTo::create(move, flight.end));
        // Time left at the target after the move. With a negative PlayTime, a 0.4 s cycle and 3
        // repeats, the move takes 0.4 s and the wait is 1.2 - 0.4 = 0.8 s; with a PlayTime of 0.6
        // the move takes all of it and nothing is left.
        wait = flight.arrivesWithMove ? 0.f : std::max(0.f, wait - move);
    }
    if (wait > 0) steps.push_back(engine::DelayTime::create(wait));
    steps.push_back(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(IStrategy::onMoveToEnemyEnd)));
    bullet->runAction(engine::Sequence::create(steps));
}

void IStrategy::onMoveToEnemyEnd(engine::Node* bullet) {
    engine::RefPtr<IStrategy> keep(this);
    engine::RefPtr<engine::Node> keepBullet(bullet);  // the receiver takes it off the field
    // Fetched before the report, after which the projectile may have no parent. The hit sprite is
    // added beside the projectile, not under it, so it outlives the projectile's removal.
    engine::Node* parent = bullet != nullptr ? bullet->getParent() : nullptr;
    if (m_hitEffect == nullptr || parent == nullptr) {
        report(bullet);
        return;
    }
    engine::Sprite* spot = engine::Sprite::create();
    spot->setPosition(bullet->getPosition());
    parent->addChild(spot, kBulletZOrder);
    report(bullet);

    const sEffectInfo& hit = *m_hitEffect;
    engine::CallFuncN* remove = engine::CallFuncN::create([](engine::Node* n) {
        if (n != nullptr) n->removeFromParent();
    });
    // An untimed effect with a finite count removes its sprite when its own animation ends.
    if (hit.PlayTime < 0 && fightfx::repeats(hit) != 0) {
        spot->runAction(fightfx::animation(&hit, remove));
    } else {
        // A timed effect, or one that would loop for ever: removed after its time (or one cycle).
        spot->runAction(fightfx::animation(&hit, nullptr));
        const float t = hit.PlayTime >= 0 ? hit.PlayTime : fightfx::cycleSeconds(hit);
        spot->runAction(engine::Sequence::create(engine::DelayTime::create(t), remove));
    }
}

void IStrategy::onAniEnd(engine::Node* node) {
    if (node != nullptr) node->removeFromParent();
}

IStrategy::Flight CLeftToRightWithAttackEffect::plan(const engine::Vec2& from, const engine::Vec2& to) const {
    // Half the height lifts both ends from the feet to the middle: feet at y 50 and a height of
    // 120 start at y 110. The projectile then stays at the target until arrivalSeconds is over.
    return {engine::Vec2(from.x, from.y + m_executerSize.height / 2),
            engine::Vec2(to.x, to.y + m_targetSize.height / 2), true, false};
}
IStrategy::Flight CDirectByButtomStrategy::plan(const engine::Vec2& from, const engine::Vec2& to) const {
    return {from, to, true, false};
}
IStrategy::Flight CTopToBottomWithAttackEffect::plan(const engine::Vec2&, const engine::Vec2& to) const {
    // For a target at y 80 the fall starts at y 380. The final true makes the hit count on
    // landing, even if the animation has repeats left.
    return {engine::Vec2(to.x, to.y + kFallHeight), to, true, true};
}
IStrategy::Flight CDirectTopStrategy::plan(const engine::Vec2&, const engine::Vec2& to) const {
    const engine::Vec2 p(to.x, to.y + m_targetSize.height);
    return {p, p, false, false};
}
IStrategy::Flight CDirectCenterStrategy::plan(const engine::Vec2&, const engine::Vec2& to) const {
    const engine::Vec2 p(to.x, to.y + m_targetSize.height / 2);
    return {p, p, false, false};
}
IStrategy::Flight CDirectBottomrStrategy::plan(const engine::Vec2&, const engine::Vec2& to) const {
    return {to, to, false, false};
}
IStrategy::Flight CEnemyBackAttackStrategy::plan(const engine::Vec2&, const engine::Vec2& to) const {
    const engine::Vec2 p(to.x + kBackOffset, to.y);
    return {p, p, false, false};
}

engine::RefPtr<IStrategy> CStartegyManager::getStrategy(int type) {
    IStrategy* s = nullptr;
    switch (type) {
        case kLeftToRightWithAttackEffect:
            s = new CLeftToRightWithAttackEffect();
            break;
        case kDirectByButtom:
            s = new CDirectByButtomStrategy();
            break;
        case kTopToBottomWithAttackEffect:
            s = new CTopToBottomWithAttackEffect();
            break;
        case kDirectTop:
            s = new CDirectTopStrategy();
            break;
        case kDirectCenter:
            s = new CDirectCenterStrategy();
            break;
        case kDirectBottom:
            s = new CDirectBottomrStrategy();
            break;
        case kEnemyBackAttack:
            s = new CEnemyBackAttackStrategy();
            break;
        default:
            return engine::RefPtr<IStrategy>();
    }
    // A new object starts with one reference and the pointer adds a second, so the release leaves
    // one.
    engine::RefPtr<IStrategy> held(s);
    s->release();  // the pointer holds the only reference
    return held;
}
