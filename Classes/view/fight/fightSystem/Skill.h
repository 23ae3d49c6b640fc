#pragma once
// One action of the server's battle record played on the field: the executer strikes, then every
// 0.45 s a wave of hits is fired, each as a projectile along the skill's flight pattern; a hit lands
// when its projectile arrives, the action's drops appear at the first hit, and the action reports its
// end to the action manager.
//
// Every action ends exactly once, whatever it was given: normally when the last hit's target has
// finished its reaction; otherwise a while after the last projectile landed (a skipped or lost last
// hit, a wave without hits, a reaction that never reports); and in any case after a watchdog bound.

#include <deque>
#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"
#include "view/fight/fightSystem/Strategy.h"

struct sEffectInfo;
class IFightField;
class IGameObject;
class IStrategy;
class CBullet;

class ISkill : public engine::Ref {
public:
    using TeamAction = net_protocol::G2CBattleAction_TeamAction;
    using Drop = net_protocol::G2CBattleAction_Drop;

    static constexpr float kWaveInterval = 0.45f;
    // After the last projectile landed, the longest a target's reaction is waited for.
    static constexpr float kReactionBound = 2.5f;
    // An action still running after this long is ended (logged).
    static constexpr float kWatchdogSeconds = 30.f;
    // Server-given counts kept to what a battlefield of ten fighters can show.
    static constexpr int kMaxWaves = 32;
    static constexpr int kMaxHitsPerWave = 16;
    static constexpr int kMaxDrops = 32;

    ~ISkill() override;

    virtual void setEffectEndCall(engine::CallFuncN* callback);
    virtual void run() = 0;
    virtual void onExecuterActionEnd(engine::Node* node) = 0;
    virtual void onEffectActionEnd(engine::Node* node) = 0;
    virtual void onTargetActionEnd(engine::Node* node) = 0;
    // Appends the team actions as waves, in order.
    virtual void setActionInfo(const google::protobuf::RepeatedPtrField<TeamAction>& actions);
    virtual void addDropItemInfos(const std::vector<Drop>& drops);

    // The field the action plays on; `owner` (the field's object) is kept alive by the action.
    void setField(IFightField* field, engine::Ref* owner);
    bool hasEnded() const { return m_ended; }
    // Stops the action without reporting its end (the battle is being thrown away).
    void abandon();
    std::size_t getWaveCount() const { return m_waves.size(); }
    const std::vector<Drop>& getDrops() const { return m_drops; }

    std::string m_name;
    engine::RefPtr<IStrategy> m_strategy;  // prototype, copied per hit
    const sEffectInfo* m_attackEffect = nullptr;
    const sEffectInfo* m_hitEffect = nullptr;
    int m_turnId = 0;
    int m_skillId = 0;
    int m_executerPos = -1;
    bool m_executerMyself = true;
    bool m_targetMyself = false;
    float m_interval = kWaveInterval;
    int m_skillType = 0;
    engine::Vec2 m_anchor{0.5f, 0.5f};
    std::string m_sound;

    // The watchdog's tick: ends an action that is still running.
    void onWatchdog(float);

protected:
    ISkill() = default;
    // Ends the action (once): stops its timers and calls the effect-end callback.
    void finish(const char* why);

    IFightField* m_field = nullptr;
    engine::RefPtr<engine::Ref> m_fieldOwner;
    engine::CallFuncN* m_effectEndCall = nullptr;  // retained
    std::deque<TeamAction> m_waves;
    std::vector<Drop> m_drops;
    bool m_ended = false;
    bool m_abandoned = false;
};

class CSinglebodySkill : public ISkill {
public:
    static CSinglebodySkill* create();
    void run() override;
    void onExecuterActionEnd(engine::Node* node) override;
    void onEffectActionEnd(engine::Node* node) override;
    void onTargetActionEnd(engine::Node* node) override;

    // One tick of the wave schedule.
    void attackToTeam(float dt);
    // A projectile arrived (null: a pattern that ended without one).
    void onOneActionEnd(engine::Node* bullet);

    int getInFlight() const { return m_inFlight; }
    int getLaunched() const { return m_launched; }

private:
    CSinglebodySkill() { m_name = "CSinglebodySkill"; }
    bool fire(IGameObject* executer, const net_protocol::G2CBattleAction_CharAction& hit, bool last);
    void checkLanded();
    void onReactionBound(float);

    bool m_executerEnded = false;
    bool m_lastReacted = false;  // the last target is done, projectiles of earlier waves still fly
    bool m_allFired = false;
    int m_inFlight = 0;
    int m_launched = 0;
};

// Not used by the replay; it ends as soon as it runs.
class CGroupAttackSkills : public ISkill {
public:
    static CGroupAttackSkills* create();
    void run() override { finish("group attack"); }
    void onExecuterActionEnd(engine::Node*) override {}
    void onEffectActionEnd(engine::Node*) override {}
    void onTargetActionEnd(engine::Node*) override {}

private:
    CGroupAttackSkills() { m_name = "CGroupAttackSkills"; }
};

class CSkillEffectFactory {
public:
    enum { kSinglebody = 200001, kGroupAttack = 200002 };
    // Null for any other kind.
    static engine::RefPtr<ISkill> getSkillEffect(int skillType);
};

// Rotation in degrees (clockwise) that turns a projectile pointing right (or left when mirrored) along
// the line from `from` to `to`.
float bulletRotation(const engine::Vec2& from, const engine::Vec2& to, bool mirrored);
