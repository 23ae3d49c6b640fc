#pragma once
// Flight patterns of projectiles: where a projectile starts, how it moves and when it arrives. Each
// adds the projectile to the battlefield, plays the attack effect on it and, on arrival, plays the hit
// effect beside it and reports the hit through its end callback (the projectile as the node).

#include <string>

#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "view/fight/gameobject/GameObject.h"

struct sEffectInfo;
class IGameObject;
class IStrategy;

// One hit carried by a projectile.
class CBullet : public engine::Sprite {
public:
    static CBullet* create();
    engine::RefPtr<IGameObject> m_target;
    int m_hpChange = 0;
    int m_hpMaxChange = 0;
    int m_endPos = 0;
    int m_type = 0;
    bool m_isLast = false;
    // Keeps the flight pattern alive while the projectile flies.
    engine::RefPtr<IStrategy> m_strategy;

private:
    CBullet() = default;
};

class IStrategy : public engine::Ref {
public:
    static constexpr int kBulletZOrder = 20;
    static constexpr float kFallHeight = 300.f;
    static constexpr float kBackOffset = 100.f;

    ~IStrategy() override;
    int getStrategyType() const { return m_type; }

    virtual void setStrategyEndcall(engine::CallFuncN* callback);
    // Starts the flight in `layer`. The base pattern ends at once, without a projectile.
    virtual void executeStrategy(CBullet* bullet, const engine::Vec2& from, const engine::Vec2& to,
                                 engine::Node* layer);
    virtual void onMoveToEnemyEnd(engine::Node* bullet);
    virtual void onAniEnd(engine::Node* node);
    // A fresh pattern of the same number (effects, sizes and callback are not copied).
    engine::RefPtr<IStrategy> copy() const;

    const sEffectInfo* m_hitEffect = nullptr;
    const sEffectInfo* m_attackEffect = nullptr;
    engine::Size m_executerSize;
    engine::Size m_targetSize;

    // Seconds of flight for the patterns that move, and until arrival for those that do not.
    float moveSeconds() const;
    float arrivalSeconds() const;

protected:
    explicit IStrategy(int type) : m_type(type) {}
    friend class CStartegyManager;
    // Where the projectile starts, where it ends, whether it moves.
    struct Flight {
        engine::Vec2 start, end;
        bool moves = false;
        bool arrivesWithMove = true;  // the falling pattern arrives when it lands, whatever PlayTime says
    };
    virtual Flight plan(const engine::Vec2& from, const engine::Vec2& to) const;
    void report(engine::Node* bullet);

    int m_type = 0;
    engine::CallFuncN* m_endCall = nullptr;  // retained
};

class CStartegyManager {
public:
    enum {
        kLeftToRightWithAttackEffect = 19500,
        kDirectByButtom = 19501,
        kTopToBottomWithAttackEffect = 19502,
        kDirectTop = 19503,
        kDirectCenter = 19504,
        kDirectBottom = 19505,
        kEnemyBackAttack = 19506,
    };
    // Null for a number that names no pattern.
    static engine::RefPtr<IStrategy> getStrategy(int strategyType);
};

// The seven patterns (start point / movement / arrival).
class CLeftToRightWithAttackEffect : public IStrategy {  // from the executer's middle to the target's
public:
    CLeftToRightWithAttackEffect() : IStrategy(CStartegyManager::kLeftToRightWithAttackEffect) {}
    Flight plan(const engine::Vec2& from, const engine::Vec2& to) const override;
};
class CDirectByButtomStrategy : public IStrategy {  // from the executer's feet to the target's
public:
    CDirectByButtomStrategy() : IStrategy(CStartegyManager::kDirectByButtom) {}
    Flight plan(const engine::Vec2& from, const engine::Vec2& to) const override;
};
class CTopToBottomWithAttackEffect : public IStrategy {  // falls onto the target from above
public:
    CTopToBottomWithAttackEffect() : IStrategy(CStartegyManager::kTopToBottomWithAttackEffect) {}
    Flight plan(const engine::Vec2& from, const engine::Vec2& to) const override;
};
class CDirectTopStrategy : public IStrategy {  // appears over the target's head
public:
    CDirectTopStrategy() : IStrategy(CStartegyManager::kDirectTop) {}
    Flight plan(const engine::Vec2& from, const engine::Vec2& to) const override;
};
class CDirectCenterStrategy : public IStrategy {  // appears on the target's middle
public:
    CDirectCenterStrategy() : IStrategy(CStartegyManager::kDirectCenter) {}
    Flight plan(const engine::Vec2& from, const engine::Vec2& to) const override;
};
class CDirectBottomrStrategy : public IStrategy {  // appears at the target's feet
public:
    CDirectBottomrStrategy() : IStrategy(CStartegyManager::kDirectBottom) {}
    Flight plan(const engine::Vec2& from, const engine::Vec2& to) const override;
};
class CEnemyBackAttackStrategy : public IStrategy {  // appears behind the target
public:
    CEnemyBackAttackStrategy() : IStrategy(CStartegyManager::kEnemyBackAttack) {}
    Flight plan(const engine::Vec2& from, const engine::Vec2& to) const override;
};
