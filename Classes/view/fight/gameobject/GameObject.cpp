/*
 * Keeps a fighter's hit points, bar and name, and turns replay commands into movements. A hit goes
 * through changeCurrentHp, which shows the number or the dodge, changes the hit points and starts
 * doDeath. An attack goes through doAttack, which picks one of the virtual movement methods by the
 * skill's strategy. Whoever gave the command learns of the end through the end callback, so a
 * movement has to lead to runEndCallback, directly or by the timer of endAfter. The bar and its
 * label may be missing, and the methods that use them test for that.
 */
#include "view/fight/gameobject/GameObject.h"

#include <algorithm>
#include <climits>

#include "GameLog.h"
#include "Tools.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/NodeCallback.h"
#include "view/fight/gameobject/AttackEffect.h"

namespace {
constexpr float kBarSeconds = 0.5f;
constexpr float kDodgeDistance = 100.f;
constexpr float kDodgeSeconds = 0.1f;

// Sums of hit points are made in 64 bits and cut back here, because overflow of a signed int is
// undefined: 2147483647 + 1 gives 2147483647 again.
int clampToInt(int64_t v) {
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v)));
}
}  // namespace

IGameObject::~IGameObject() {
    uictl::replaceCallback(m_endCallback, nullptr);
    uictl::replaceCallback(m_startCallback, nullptr);
}

// Without the bar pictures the fighter still comes up, with neither bar nor label, so both
// pointers have to be tested before use.
bool IGameObject::init() {
    m_hpBar = GUIProgressBar::create("xiaoxuetiao.png", "xiaoxuecao.png");
    if (m_hpBar != nullptr) {
        m_hpBar->setPercentage(100.f);
        addChild(m_hpBar, 2);
        CTools::setFontInfo(18, engine::Color3B(0, 0, 0), CTools::getFontName());
        m_nameLabel = GUILabelFont::create(m_name, "", 18);
        m_nameLabel->setColor(engine::Color3B(0, 0, 0));
        m_nameLabel->setPosition(0, m_hpBar->boundingBox().size.height + 10);
        m_hpBar->addChild(m_nameLabel);
    }
    return true;
}

// Adds one level of parent and ignores the parent's scale and rotation, so the formation has to
// stand unscaled in the scene.
engine::Vec2 IGameObject::getPositionAtScreen() {
    engine::Vec2 p = getPosition();
    if (getParent() != nullptr) p = p + getParent()->getPosition();
    return p;
}

void IGameObject::setName(const std::string& name) {
    m_name = name;
    if (m_nameLabel != nullptr) m_nameLabel->updateData(name);
}

// Computed in double, so 100 times the hit points cannot overflow. 30 of 120 gives 25, and a
// negative value left by a heavy hit gives 0.
float IGameObject::getHpPercentage() const {
    if (m_maxHp <= 0) return 0.f;
    const double percent = 100.0 * static_cast<double>(m_currentHp) / static_cast<double>(m_maxHp);
    return static_cast<float>(std::max(0.0, std::min(100.0, percent)));
}

void IGameObject::showHpBarAt(float percent) {
    if (m_hpBar == nullptr) return;
    m_hpBar->setVisible(m_currentHp > 0);
    if (m_currentHp > 0) m_hpBar->setPercentage(percent);
}

// Sets the value without playing a death. A positive value also clears m_deathShown, so a revived
// fighter can die again.
void IGameObject::setcurrentHp(int hp) {
    m_currentHp = hp;
    m_deathShown = hp <= 0 && m_deathShown;
    showHpBarAt(getHpPercentage());
}

// The current hit points stay as they are, even above a lowered maximum; the cap in
// changeCurrentHp brings them down at the next hit.
void IGameObject::addMaxHp(int change) { m_maxHp = std::max(0, clampToInt(int64_t(m_maxHp) + change)); }

bool IGameObject::checkCanContinue() {
    if (isDeath()) CGameLog("already death");
    return true;
}

void IGameObject::setEnableHpBar(bool enable) {
    if (m_hpBar != nullptr) m_hpBar->setVisible(enable);
}

void IGameObject::setAnimationPlayEndCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_endCallback, callback);
}

void IGameObject::setAnimationPlayStartCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_startCallback, callback);
}

void IGameObject::runEndCallback() { uictl::runCallback(m_endCallback, this, this); }
void IGameObject::runStartCallback() { uictl::runCallback(m_startCallback, this, this); }

void IGameObject::endAfter(float seconds) {
    scheduleOnce(ENGINE_SCHEDULE(IGameObject::onDelayedEnd), seconds);
}
void IGameObject::onDelayedEnd(float) { runEndCallback(); }

void IGameObject::logNotImplemented(const char* operation) { CGameLog("not implementation %s", operation); }

// A negative change hurts and a positive one heals. The result is capped at the maximum but not at
// 0: 90 of 100 with +20 gives 100, while 10 with -50 gives -40, which counts as dead.
void IGameObject::changeCurrentHp(int change, int hitType) {
    const engine::Vec2 at = getPositionAtScreen();
    CAttackEffect* effect = CAttackEffect::create();
    effect->setPosition(at.x, at.y + getImageSize().height / 2);
    CGameLog("%s-> pos:%d Hp:%d/%d  hurt:%d ", m_isMyself ? "myself" : "enemy", m_pos, m_currentHp, m_maxHp,
             change);
    // Tested before the critical bit, so a type of 6 (both bits) is a dodge. The return leaves hit
    // points, bar and death untouched.
    if (hitType & kHitDodge) {
        CGameLog("HT_ShanBi");
        effect->addToSceneOf(this);
        effect->setPosition(at.x, at.y);
        effect->ShowImageEffect("miss.png");
        doShanBi();
        engine::AudioEngine::getInstance()->playEffect("music/dodge.mp3");
        return;
    }
    if (hitType & kHitCritical) {
        CGameLog("HT_BaoJi");
        effect->setScale(2.f);
    }
    effect->addToSceneOf(this);
    effect->ShowWithNumber(change);

    // Has to be read before the hit points change. Both conditions are needed: a fighter put to 0
    // by setcurrentHp has shown no death yet and still plays it at the next hit.
    const bool wasDead = isDeath() && m_deathShown;
    m_currentHp = clampToInt(std::min<int64_t>(int64_t(m_currentHp) + change, m_maxHp));
    if (m_hpBar != nullptr) {
        m_hpBar->setVisible(m_currentHp > 0);
        if (m_currentHp > 0) m_hpBar->animFromTo(kBarSeconds, -1, getHpPercentage(), nullptr);
    }
    // A fighter dies once: later hits on the dead show their number and nothing more.
    if (isDeath() && !wasDead) {
        // Set before the call, so a hit that arrives from within doDeath does not start a second
        // death.
        m_deathShown = true;
        doDeath();
    }
}

// Two relative moves that cancel out, 0.2 seconds in all: with m_backDirection -1 the fighter goes
// 100 to the left and back. No end callback is run from here.
void IGameObject::doShanBi() {
    const float dx = m_backDirection * kDodgeDistance;
    runAction(engine::Sequence::create(engine::MoveBy::create(kDodgeSeconds, engine::Vec2(dx, 0)),
                                       engine::MoveBy::create(kDodgeSeconds, engine::Vec2(-dx, 0))));
}

void IGameObject::doAttack(int skillId) {
    const sSkillInfo* skill = CSkillConfig::getHinstance()->getSkillById(skillId);
    if (skill == nullptr) {
        doNoActionAttack();
        return;
    }
    switch (resconfig::toInt(skill->ActionStrategy.c_str())) {
        case 1:
            doShortRange();
            break;
        case 2:
            doRemoteAttack();
            break;
        case 3:
            doMagicAttack();
            break;
        case 4:
            doNoActionAttack();
            break;
        default:
            // No movement exists for it; without an end the replay would wait for ever.
            CGameLog("skill %d: ActionStrategy %s has no movement", skillId, skill->ActionStrategy.c_str());
            doNoActionAttack();
            break;
    }
}

// Nothing moves, yet the end callback still comes, after half a second, so the replay can go on.
void IGameObject::doNoActionAttack() { endAfter(kNoActionSeconds); }

// The stubs from here on only log and report no end. A fighter that can be sent one of the attack
// movements has to override it, or the caller waits in vain.
void IGameObject::doRun() { logNotImplemented("doRun"); }
void IGameObject::doWaiting() { logNotImplemented("doWaiting"); }
void IGameObject::doHurt(int, int) { logNotImplemented("doHurt"); }
void IGameObject::restoreImage() { logNotImplemented("restoreImage"); }
engine::Size IGameObject::getImageSize() { return engine::Size(); }
void IGameObject::doMagicAttack() { logNotImplemented("doMagicAttack"); }
void IGameObject::doRemoteAttack() { logNotImplemented("doRemoteAttack"); }
void IGameObject::doShortRange() { logNotImplemented("doShortRange"); }
