#pragma once
// The battle scene: the scrolling background, the three formations (own characters, monsters, enemy
// characters of a challenge), the battle bars, the speed switch, the next-wave arrow and the end of
// battle animation. One exists at a time; the public data holds it (getFightScene / releaseFightScene).

#include <vector>

#include "NP_Client.pb.h"
#include "engine/base/CallFunc.h"
#include "view/SceneBase.h"
#include "view/fight/fightSystem/FightField.h"

class CChallengeUi;
class CDragContainer;
class CFightUI;
class CMapControl;
class CPlayer;
class CStaticObject;
class GUIButton;
class IGameObject;
class TouchableSprite;
namespace engine {
class Sprite;
}

enum RoleState { kRoleWaiting = 0, kRoleAttacking = 1, kRoleRunning = 2, kRoleDying = 3 };

class CFightScene : public CSceneBase, public IFightField {
public:
    static constexpr float kMapSpeed = 200.f;
    static constexpr float kEndDelaySeconds = 3.f;
    static constexpr int kWinEffect = 10004, kLoseEffect = 10005;

    static CFightScene* create();
    ~CFightScene() override;

    std::vector<IGameObject*> getMyTeam() const;
    std::vector<IGameObject*> getEnemyTeam() const;
    IGameObject* getMyRoleAtPos(int pos) const;
    IGameObject* getEnemyRoleAtPos(int pos) const;
    CFightUI* getFightUI() const { return m_fightUI; }
    CChallengeUi* getChallengeUI() const { return m_challengeUI; }
    void setMapImage(const std::string& loop, int count, const std::string& end);
    void setIsMonsterAsEnemy(bool monsters);
    bool isMonsterAsEnemy() const { return m_monstersAreEnemy; }
    void initObject(const net_protocol::G2CBattleCharData& data);
    void updateShowRoleEquip();
    void playFightAction();
    void onFightDataCompleted(engine::Node* node = nullptr);
    void onPlayerFightEnd(engine::Node* node = nullptr);
    void onRequestEndCurrentFight(engine::Node* node = nullptr);
    void _setTeamState(bool mySide, RoleState state);
    // Names and dresses the five own fighters from the current team (a quest resumed between waves).
    void dressOwnTeamFromPlayerData();

    // IFightField
    IGameObject* fighterAt(bool myself, int pos) override;
    engine::Node* effectLayer() override { return this; }

    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    void _onRequestStartMoveMap(engine::Node* node);
    void _onMoveMapEnd(engine::Node* node);
    void _onAddSpeed(engine::Node* node);
    // The end animation is over: the summary follows.
    void _onEndAnimationDone(engine::Node* node);

    GUIButton* getArrow() const { return m_arrow; }
    TouchableSprite* getSpeedButton(bool doubled) const { return doubled ? m_speed2 : m_speed1; }
    CDragContainer* getOwnFormation() const { return m_own; }
    CMapControl* getMapControl() const { return m_map; }
    engine::Node* getEndNode() const { return m_endNode; }
    bool isEndShown() const;

    // Where a finished battle goes (the summary by default); the replay tool sets its own.
    static void setEndHandler(std::function<void(CFightScene*)> handler);

private:
    CFightScene() = default;
    bool init() override;
    void buildFormations();
    void showSpeed(float factor);
    CDragContainer* currentEnemy() const;
    void lockLeader();

    engine::Node* m_endNode = nullptr;
    engine::Sprite* m_endHolder = nullptr;
    CMapControl* m_map = nullptr;
    CFightUI* m_fightUI = nullptr;
    CChallengeUi* m_challengeUI = nullptr;
    GUIButton* m_arrow = nullptr;
    TouchableSprite* m_speed2 = nullptr;
    TouchableSprite* m_speed1 = nullptr;
    CDragContainer* m_monsters = nullptr;
    CDragContainer* m_enemyPlayers = nullptr;
    CDragContainer* m_own = nullptr;
    bool m_monstersAreEnemy = true;
    bool m_playPending = false;
    bool m_ending = false;
};
