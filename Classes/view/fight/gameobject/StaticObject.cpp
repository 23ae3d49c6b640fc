/*
 * Shows a monster as a single sprite and animates it with actions on that sprite, while the node
 * itself keeps its place in the formation. Attacks and hurts are sequences whose last step,
 * onActionEnd, reports the end. Death runs beside them: a timer starts an effect, and the effect's
 * end puts up the tombstone. updateShow remembers the normal picture, and restoreImage brings it
 * back and cancels what is still running.
 */
#include "view/fight/gameobject/StaticObject.h"

#include "Tools.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/TouchableSprite.h"
#include "view/fight/fightSystem/EffectAnimation.h"

namespace {
constexpr const char* kSource = "Classes/view/fight/gameobject/StaticObject";
constexpr float kJump = 100.f, kJumpOut = 0.1f, kJumpBack = 0.1f;
constexpr float kRecoil = 30.f, kRecoilOut = 0.05f, kRecoilBack = 0.1f, kHurtWait = 1.f;
constexpr float kDeathDelay = 0.3f;
}  // namespace

CStaticObject* CStaticObject::create() {
    auto* monster = new CStaticObject();
    if (!monster->init()) {
        delete monster;
        return nullptr;
    }
    monster->autorelease();
    return monster;
}

// Pairs with the retain in updateShow.
CStaticObject::~CStaticObject() {
    if (m_normalFrame != nullptr) m_normalFrame->release();
}

bool CStaticObject::init() {
    if (!IGameObject::init()) return false;
    m_backDirection = 1;
    m_sprite = TouchableSprite::create();
    // With the anchor at the middle of the lower edge, the position is already the monster's
    // centre, so getPositionAtScreen needs no shift as for a player.
    m_sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_sprite->setTouchable(false);
    addChild(m_sprite);
    if (GUIProgressBar* bar = getHpBar()) {
        // The bar moves from the node to the sprite so that it follows the jumps. Removing it
        // drops the parent's reference, and without this extra one the bar could be freed before
        // the sprite takes it.
        bar->retain();
        bar->removeFromParentAndCleanup(false);
        m_sprite->addChild(bar, 2);
        bar->release();
    }
    return true;
}

void CStaticObject::placeBar() {
    const engine::Size s = m_sprite->getContentSize();
    if (GUIProgressBar* bar = getHpBar()) bar->setPosition(s.width / 2, s.height);
}

// If neither the named picture nor the replacement is found, the old one stays. Size and bar are
// set anew because pictures differ in height.
void CStaticObject::setImage(const std::string& frameName) {
    engine::SpriteFrame* frame = CTools::getSpriteFrame(frameName, CTools::kMissingPicture);
    if (frame != nullptr) m_sprite->setDisplayFrame(frame);
    setContentSize(m_sprite->getContentSize());
    setEnableHpBar(true);
    placeBar();
}

void CStaticObject::updateShow() {
    const sMonsterInfo* info = CMonsterConfig::getHinstance()->getMonsterById(m_templateId);
    setImage(info != nullptr ? info->Monster_Icon : std::string());
    engine::SpriteFrame* shown = m_sprite->getDisplayFrame();
    // The new frame is retained before the old one is released, since both may be the same object
    // when the monster does not change.
    if (shown != nullptr) shown->retain();
    if (m_normalFrame != nullptr) m_normalFrame->release();
    m_normalFrame = shown;
}

engine::Vec2 CStaticObject::getPositionAtScreen() { return IGameObject::getPositionAtScreen(); }

engine::Size CStaticObject::getImageSize() { return m_sprite->getContentSize(); }

void CStaticObject::onActionEnd(engine::Node*) {
    if (getAnimationPlayEndCallback() == nullptr) {
        engine::assertLog(kSource, "onActionEnd", __LINE__);
        engine::assertFailed("m_ActionEndCall  != nullptr");
        return;
    }
    runEndCallback();
}

// The two moves cancel out, and the end is reported after 0.2 seconds.
void CStaticObject::jumpAttack() {
    m_sprite->runAction(engine::Sequence::create(
        engine::MoveBy::create(kJumpOut, engine::Vec2(-kJump, 0)),
        engine::MoveBy::create(kJumpBack, engine::Vec2(kJump, 0)),
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStaticObject::onActionEnd))));
}

void CStaticObject::doShortRange() { jumpAttack(); }
void CStaticObject::doRemoteAttack() { jumpAttack(); }
void CStaticObject::doMagicAttack() { jumpAttack(); }

// The end comes from this sequence whether the monster survives or not, after 1 second for a heal
// and 1.15 for a hit. doDeath therefore reports none of its own.
void CStaticObject::doHurt(int change, int hitType) {
    engine::CallFuncN* end = engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStaticObject::onActionEnd));
    if (isHealType(m_hitSkillType)) {
        m_sprite->runAction(engine::Sequence::create(engine::DelayTime::create(kHurtWait), end));
    } else {
        m_sprite->runAction(
            engine::Sequence::create(engine::MoveBy::create(kRecoilOut, engine::Vec2(-kRecoil, 0)),
                                     engine::MoveBy::create(kRecoilBack, engine::Vec2(kRecoil, 0)),
                                     engine::DelayTime::create(kHurtWait), end));
    }
    changeCurrentHp(change, hitType);
}

void CStaticObject::doDeath() {
    // The delay of 0.3 seconds is longer than the recoil of 0.15, so the sprite is back in place
    // when the effect starts.
    scheduleOnce(ENGINE_SCHEDULE(CStaticObject::startDeathEffect), kDeathDelay);
    engine::AudioEngine::getInstance()->playEffect("music/death.mp3");
}

void CStaticObject::startDeathEffect(float) {
    const sEffectInfo* effect = CEffectConfig::getHinstance()->getEffectById(kDeathEffectId);
    engine::CallFuncN* done =
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStaticObject::onDeathEffectEnd));
    engine::ActionInterval* anim = fightfx::animation(effect, done);
    // The null test has to come first, because the second one dereferences effect.
    if (anim == nullptr || fightfx::repeats(*effect) == 0) {
        // Without an effect that ends, the tombstone shows at once.
        onDeathEffectEnd(nullptr);
        return;
    }
    m_sprite->runAction(anim);
}

void CStaticObject::onDeathEffectEnd(engine::Node*) {
    if (!isDeath()) return;  // revived for a new battle meanwhile
    if (engine::SpriteFrame* frame = CTools::getSpriteFrame(kTombstone)) m_sprite->setDisplayFrame(frame);
}

// Also drops an onActionEnd still waiting in a sequence, so an interrupted attack reports no end.
void CStaticObject::doWaiting() { m_sprite->stopAllActions(); }

// The timer and the actions go first, or a late death effect could cover the restored picture. A
// jump cut off halfway leaves the sprite displaced, hence the reset to 0, 0.
void CStaticObject::restoreImage() {
    unschedule(ENGINE_SCHEDULE(CStaticObject::startDeathEffect));
    m_sprite->stopAllActions();
    if (m_normalFrame != nullptr) m_sprite->setDisplayFrame(m_normalFrame);
    m_sprite->setPosition(0, 0);
    placeBar();
}
