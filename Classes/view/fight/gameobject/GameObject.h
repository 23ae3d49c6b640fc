#pragma once
// A figure on the battlefield: side, slot and hit points, a hit-point bar with the name, and the
// replay's commands (attack, hurt, dodge, die, run, wait) turned into animations. Fighters decide
// nothing; the skill actions call them and hear the end of each animation through a callback.

#include <cstdint>
#include <string>

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class GUIProgressBar;
class GUILabelFont;

class IGameObject : public engine::Node {
public:
    // Hit types the client tells apart (bits of CharAction.type).
    static constexpr int kHitDodge = 2;
    static constexpr int kHitCritical = 4;
    static constexpr float kNoActionSeconds = 0.5f;

    ~IGameObject() override;
    bool init() override;

    // Position on the battlefield: the fighter's position plus its formation's.
    virtual engine::Vec2 getPositionAtScreen();
    // One hit: number, dodge or critical, hit points, bar, death (once).
    virtual void changeCurrentHp(int change, int hitType);
    virtual void doRun();
    virtual void doWaiting();
    virtual void doHurt(int change, int hitType);
    virtual void doDeath() = 0;
    // Plays the attack movement the skill's ActionStrategy names. Anything the fighter cannot animate
    // (a missing skill, a strategy outside 1 to 4) ends like an attack without movement.
    virtual void doAttack(int skillId);
    virtual void restoreImage();
    virtual void doShanBi();
    virtual engine::Size getImageSize();
    virtual void updateShow() {}
    virtual void doMagicAttack();
    virtual void doRemoteAttack();
    virtual void doShortRange();
    virtual void doNoActionAttack();

    void setName(const std::string& name);
    const std::string& getName() const { return m_name; }
    void setcurrentHp(int hp);
    int getcurrentHp() const { return m_currentHp; }
    void setMaxHp(int hp) { m_maxHp = hp; }
    int getMaxHp() const { return m_maxHp; }
    // Raises (or lowers) the maximum; never below 0.
    void addMaxHp(int change);
    bool isDeath() const { return m_currentHp <= 0; }
    bool checkCanContinue();
    void setEnableHpBar(bool enable);
    // Percentage the bar shows for the current hit points (0 when the maximum is 0).
    float getHpPercentage() const;

    // Retained; the fighter is the node passed to it.
    void setAnimationPlayEndCallback(engine::CallFuncN* callback);
    void setAnimationPlayStartCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getAnimationPlayEndCallback() const { return m_endCallback; }

    // State filled by the fight scene from the server's fighter record.
    bool m_isMyself = false;
    int m_pos = 0;
    int m_level = 0;
    int m_attackId = 0;
    int m_skillId = 0;
    bool m_isCharacter = false;
    int m_templateId = 0;
    int64_t m_helmetId = 0, m_chestId = 0, m_pantsId = 0, m_weaponId = 0;
    int m_hitSkillType = 0;  // Skill_Type of the last hit received
    int m_backDirection = 1;

    GUIProgressBar* getHpBar() const { return m_hpBar; }
    GUILabelFont* getNameLabel() const { return m_nameLabel; }

protected:
    IGameObject() = default;
    void runEndCallback();
    void runStartCallback();
    // Calls the end callback after `seconds` (scheduled on the fighter).
    void endAfter(float seconds);
    void onDelayedEnd(float dt);
    void logNotImplemented(const char* operation);
    void showHpBarAt(float percent);
    static bool isHealType(int skillType) { return skillType >= 2 && skillType <= 5; }

    std::string m_name = "XXX";
    int m_maxHp = 0;
    int m_currentHp = 0;
    bool m_deathShown = false;
    GUIProgressBar* m_hpBar = nullptr;    // child
    GUILabelFont* m_nameLabel = nullptr;  // child of the bar
    engine::CallFuncN* m_endCallback = nullptr;
    engine::CallFuncN* m_startCallback = nullptr;
};
