/*
 * Puts battle drops on the scene as short-lived touchable sprites and collects the ones the player
 * touches. DropAtPosition creates a sprite tagged with the drop's random id and files the drop
 * under that id, so _onItemTouch can find it again, move it to the picked list and update the bar.
 * The per-frame update ages the sprites and removes expired ones, but only between star and stop.
 * A scene must be set before drops can appear.
 */
#include "view/fight/DropSystem.h"

#include <chrono>

#include "GameLog.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "res/ResConfig.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/TouchableSprite.h"
#include "view/fight/FightUI.h"
#include "view/fight/fightSystem/EffectAnimation.h"

CDropSystem::CDropSystem()
    : m_random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

// The scheduler holds this object as a target and the sprites' touch callbacks point back to it,
// so both are detached before it goes.
CDropSystem::~CDropSystem() {
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    clearAllItems();
    uictl::replaceCallback(m_touchCallback, nullptr);
}

void CDropSystem::setScene(engine::Node* scene, CFightUI* bar) {
    m_scene = scene;
    m_bar = bar;
}

void CDropSystem::star() {
    m_running = true;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
}

// Freezes the remaining lifetimes; sprites already on the field stay there and can still be
// touched.
void CDropSystem::stop() {
    m_running = false;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void CDropSystem::setItemTouchCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_touchCallback, callback);
}

// The pointers are borrowed from m_field, and picked sprites are included, hidden, until their
// life runs out.
std::vector<TouchableSprite*> CDropSystem::getFieldItems() const {
    std::vector<TouchableSprite*> out;
    for (const PickUp& p : m_field) out.push_back(p.sprite.get());
    return out;
}

void CDropSystem::DropAtPosition(const Drop& drop, const engine::Vec2& point) {
    int effectId = 0;
    switch (drop.type()) {
        case net_protocol::kDropTypeInvalid:
            return;
        case net_protocol::kDropTypeGold:
            effectId = kGoldEffect;
            break;
        case net_protocol::kDropTypeExp:
            effectId = kExpEffect;
            CGameLog("drop exp");
            break;
        default:
            effectId = kItemEffect;
            CGameLog("drop item");
            break;
    }
    if (m_scene == nullptr) return;
    // Checked before anything is recorded, so a drop refused here can't be picked up later.
    if (m_field.size() >= kMaxOnField) {
        CGameLog("drop %d not shown: %zu pick-ups on the field", drop.random_id(), m_field.size());
        return;
    }
    TouchableSprite* sprite = TouchableSprite::create();
    sprite->setContentSize(engine::Size(140, 140));
    sprite->setTouchRect(engine::Rect(50, 50, 50, 50));
    sprite->setTouchPriority(kTouchPriority);
    sprite->setEnabled(true);
    sprite->setTag(drop.random_id());
    sprite->setTouchEndCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CDropSystem::_onItemTouch)));
    sprite->setPosition(point);
    m_field.push_back({engine::RefPtr<TouchableSprite>(sprite), kLifeSeconds});
    m_shown[drop.random_id()] = drop;

    const sEffectInfo* effect = CEffectConfig::getHinstance()->getEffectById(effectId);
    if (effect != nullptr) {
        sprite->runAction(fightfx::animation(effect, engine::Hide::create()));
        if (effect->repet != "0") {
            // Both moves share x, so the sprite drifts left by twice its value: a random 250 gives
            // x = -50 and 100 units in 0.3 seconds. The first move rises 20 to 99, the second 0 to
            // 29.
            const float x = -static_cast<float>(m_random() % 100);
            const float y1 = static_cast<float>(m_random() % 80 + 20);
            const float y2 = static_cast<float>(m_random() % 30);
            sprite->runAction(engine::Sequence::create(engine::MoveBy::create(0.135f, engine::Vec2(x, y1)),
                                                       engine::MoveBy::create(0.165f, engine::Vec2(x, y2))));
        }
    }
    m_scene->addChild(sprite, kZOrder);
}

void CDropSystem::update(float dt) {
    for (auto it = m_field.begin(); it != m_field.end();) {
        it->life -= dt;
        if (it->life <= 0) {
            it->sprite->removeFromParent();
            // erase returns the next element, so the iterator advances only in the other branch.
            it = m_field.erase(it);
        } else {
            ++it;
        }
    }
}

void CDropSystem::clearAllItems() {
    std::vector<PickUp> field;
    // Emptying the member first means the loop walks a private list that nothing called during
    // removal can change.
    field.swap(m_field);
    for (PickUp& p : field) p.sprite->removeFromParent();
    m_shown.clear();
}

void CDropSystem::_onItemTouch(engine::Node* node) {
    auto* sprite = dynamic_cast<TouchableSprite*>(node);
    if (sprite == nullptr) return;
    // The touch callback at the end may clear the field, which would drop the list's reference
    // while the sprite is still in use.
    engine::RefPtr<TouchableSprite> keep(sprite);
    sprite->setVisible(false);
    auto found = m_shown.find(sprite->getTag());
    if (found != m_shown.end()) {
        const Drop drop = found->second;
        // Erasing the entry makes a second touch skip the counters, though the touch callback
        // still runs.
        m_shown.erase(found);  // a drop counts once
        m_picked.push_back(drop);
        if (m_bar != nullptr) {
            if (drop.type() == net_protocol::kDropTypeGold) {
                m_bar->addGold(drop.count());
            } else if (drop.type() == net_protocol::kDropTypeExp) {
                m_bar->addGem(drop.count());
            } else {
                m_bar->addBoxCount(1);
            }
        }
        CGameLog("pickup Item:%d", drop.random_id());
    }
    uictl::runCallback(m_touchCallback, sprite);
}
