/*
 * Stages the replay of a server battle: a scrolling map, the own formation, two alternative enemy
 * formations and the end-of-battle banner. Fighter records are written into figures that stay in
 * their slots from fight to fight, then the action manager plays the recorded actions and reports
 * back here. After a fight the scene either shows the arrow, lets the player rearrange the team,
 * scrolls the map and requests the next fight, or shows victory or defeat and moves on. The action
 * manager, drop system, fight control and scheduler outlive the scene, so whatever it hooks into
 * them is undone on exit or in the destructor.
 */
#include "view/game/FightScene.h"
#include "TextFormat.h"

#include <cmath>

#include "GameLog.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "platform/JavaHelper.h"
#include "res/ResConfig.h"
#include "uicontroll/DragContainer.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/TouchableSprite.h"
#include "view/fight/CountView.h"
#include "view/fight/DropSystem.h"
#include "view/fight/FightUI.h"
#include "view/fight/MapControl.h"
#include "view/fight/fightSystem/EffectAnimation.h"
#include "view/fight/fightSystem/FightActionManager.h"
#include "view/fight/fightSystem/FightControl.h"
#include "view/fight/gameobject/Player.h"
#include "view/fight/gameobject/StaticObject.h"

using namespace net_protocol;

namespace {
constexpr const char* kSource = "Classes/view/game/FightScene";
constexpr int kSlots = IFightField::kSlots;
constexpr const char* kEndBand = "fightendAni.png";
constexpr const char* kNormalSpeedPicture = "jiasu1.png";
constexpr float kEndBandScale = 12.35f;
// Any non-null user data locks a drag-container occupant.
int g_lockMark = 0;

engine::Size winSize() { return engine::Director::getInstance()->getWinSize(); }

// The handler is a function-local static, built on first use, so it can be set even while other
// files' globals are still being initialised.
std::function<void(CFightScene*)>& endHandler() {
    static std::function<void(CFightScene*)> handler;
    return handler;
}

// The logged method name is fixed to initObject, so this helper suits that method alone. Its
// callers still handle the null figure themselves and don't count on this call to stop them.
void assertion(const char* text, int line) {
    engine::assertLog(kSource, "initObject", line);
    engine::assertFailed(text);
}

// The public data's slot keeps one reference to the scene it made.
const bool g_factoryInstalled = [] {
    CPublicDataManager::setFightSceneFactory(
        [] {
            CFightScene* scene = CFightScene::create();
            // create() returns an autoreleased scene, so without this retain the slot's pointer
            // would dangle once the pool drains. The second lambda gives the same reference back.
            if (scene != nullptr) scene->retain();
            return scene;
        },
        [](CFightScene* scene) {
            if (scene != nullptr) scene->release();
        });
    return true;
}();
}  // namespace

void CFightScene::setEndHandler(std::function<void(CFightScene*)> handler) {
    endHandler() = std::move(handler);
}

CFightScene* CFightScene::create() {
    (void)g_factoryInstalled;
    // A scene whose init() fails is deleted directly, which is correct only because autorelease()
    // has not been called on it yet.
    auto* scene = new CFightScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Reads the singletons' instance pointers directly and skips those that are null. Each hook is
// removed only if it still points at this scene, because a newer scene may already have registered
// its own.
CFightScene::~CFightScene() {
    // Nothing that outlives the scene may call back into it.
    if (CDropSystem* drops = CSingleton<CDropSystem>::m_this) {
        if (drops->getScene() == this) {
            drops->clearAllItems();
            drops->setScene(nullptr, nullptr);
        }
    }
    if (CFightControl* control = CSingleton<CFightControl>::m_this) {
        if (control->getReadyCllback() != nullptr && control->getReadyCllback()->getTargetCallback() == this)
            control->setReadyCllback(nullptr);
        if (control->getEndFightCall() != nullptr && control->getEndFightCall()->getTargetCallback() == this)
            control->setEndFightCall(nullptr);
    }
    if (CFightActionManager* queue = CSingleton<CFightActionManager>::m_this) {
        if (queue->getActionPlayEnd() != nullptr && queue->getActionPlayEnd()->getTargetCallback() == this) {
            queue->setActionPlayEnd(nullptr);
            // The turn listener is a lambda holding `this` and has no target to compare. It is
            // dropped together with the action-end callback because playFightAction sets the two
            // as a pair.
            queue->setTurnListener(nullptr);
        }
    }
}

bool CFightScene::init() {
    if (!CSceneBase::init()) return false;
    const engine::Size win = winSize();

    m_endNode = engine::Node::create();
    m_endNode->setPosition(win.width / 2, win.height / 2);
    m_endNode->setVisible(false);
    for (int side = 0; side < 2; ++side) {
        // Two copies stretched 12.35 times, the right one mirrored, meeting at the centre.
        engine::Sprite* band = fightfx::sprite(kEndBand);
        band->setScaleY(kEndBandScale);
        // The left band is anchored at its right edge and the right band at its left edge, so both
        // touch at the node's origin, which is the screen centre.
        band->setAnchorPoint(side == 0 ? engine::Vec2(1, 0.5f) : engine::Vec2(0, 0.5f));
        if (side == 1) band->setFlipX(true);
        m_endNode->addChild(band);
    }
    // An empty sprite that carries the win or lose animation, 40 points above the centre. The end
    // sequence runs on it, so stopping its actions cancels the change of scene too.
    m_endHolder = engine::Sprite::create();
    m_endHolder->setPosition(0, 40);
    m_endNode->addChild(m_endHolder);
    // Above everything else, so the background never covers the end of battle.
    addChild(m_endNode, 50);

    m_map = CMapControl::create();
    m_map->setSpeed(kMapSpeed);
    m_map->setMoveEndCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightScene::_onMoveMapEnd)));
    addChild(m_map);

    m_fightUI = CFightUI::create();
    m_fightUI->setPosition(100, win.height - 18);
    addChild(m_fightUI);
    m_challengeUI = CChallengeUi::create();
    m_challengeUI->setPosition(-20, win.height - 50);
    addChild(m_challengeUI);

    m_arrow = GUIButton::create("jiantou.png", "jiantou.png");
    m_arrow->setPosition(win.width / 2, win.height / 2);
    m_arrow->SetCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightScene::_onRequestStartMoveMap)));
    m_arrow->setVisible(false);
    addChild(m_arrow);

    m_speed2 = TouchableSprite::create("jiasu2.png");
    m_speed1 = TouchableSprite::create(kNormalSpeedPicture);
    // A missing picture is replaced by an empty sprite, since the loop below and showSpeed use
    // both pointers without a null check.
    if (m_speed2 == nullptr) m_speed2 = TouchableSprite::create();
    if (m_speed1 == nullptr) m_speed1 = TouchableSprite::create();
    // Both buttons share one position and one callback; showSpeed keeps just one of them visible,
    // so they act as a single toggle.
    for (TouchableSprite* b : {m_speed2, m_speed1}) {
        b->setPosition(win.width / 2, 40);
        b->setTouchEndCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightScene::_onAddSpeed)));
        addChild(b);
    }
    m_speed1->setVisible(false);

    buildFormations();
    return true;
}

// Fills the three formations once; later fights only rewrite the figures. The two enemy formations
// use the same slot points, with the character one 60 points further right, and currentEnemy()
// picks the one in play. Enemy figures start hidden because visibility is what marks a slot as
// occupied.
void CFightScene::buildFormations() {
    const engine::Size win = winSize();
    CPublicDataManager* pub = CPublicDataManager::getHinstance();

    m_monsters = CDragContainer::create(400, 500);
    m_monsters->setPointArray(pub->getEnemyTeamMemberPos());
    m_monsters->m_dragEnabled = false;
    m_monsters->setTouchEnabled(false);
    m_monsters->setPosition(win.width / 2, 40);
    m_enemyPlayers = CDragContainer::create(400, 500);
    m_enemyPlayers->setPointArray(pub->getEnemyTeamMemberPos());
    m_enemyPlayers->m_dragEnabled = false;
    m_enemyPlayers->setTouchEnabled(false);
    m_enemyPlayers->setPosition(win.width / 2 + 60, 40);
    m_enemyPlayers->setVisible(false);
    m_own = CDragContainer::create(400, 500);
    m_own->setPointArray(pub->getMyTeamMemberPos());
    m_own->setPosition(70, 70);
    m_own->setTouchPriority(CDragContainer::kDefaultTouchPriority);
    m_own->m_dragEnabled = true;

    for (int slot = 0; slot < kSlots; ++slot) {
        CStaticObject* monster = CStaticObject::create();
        monster->setVisible(false);
        m_monsters->setNode(slot, monster);
        // Lower slots get the higher order: slot 0 gets 5 and slot 4 gets 1, so the figures
        // overlap in a fixed way. The other two formations use the same rule.
        m_monsters->reorderChild(monster, 5 - slot);

        CPlayer* enemy = CPlayer::create();
        enemy->setRotationY(180);
        enemy->setTopRotationY(180);
        enemy->m_backDirection = 1;
        enemy->setVisible(false);
        m_enemyPlayers->setNode(slot, enemy);
        m_enemyPlayers->reorderChild(enemy, 5 - slot);

        CPlayer* own = CPlayer::create();
        // Own figures get their side and slot here so that they are valid before a server record
        // arrives; fill() overwrites both later.
        own->m_isMyself = true;
        own->m_pos = slot;
        m_own->setNode(slot, own);
        m_own->reorderChild(own, 5 - slot);
    }
    addChild(m_monsters);
    addChild(m_enemyPlayers);
    addChild(m_own);
}

// Enemy lookups by slot go through this choice, so setIsMonsterAsEnemy has to be called before
// initObject. Otherwise the records land in the formation that is not being shown.
CDragContainer* CFightScene::currentEnemy() const { return m_monstersAreEnemy ? m_monsters : m_enemyPlayers; }

namespace {
// The index in the result is the slot number. Entries are null where a slot holds no fighter, so
// callers must check each one.
std::vector<IGameObject*> fightersOf(const CDragContainer* formation) {
    std::vector<IGameObject*> out;
    for (unsigned i = 0; i < formation->getPointSize(); ++i)
        out.push_back(dynamic_cast<IGameObject*>(formation->getNodeAtIndex(i)));
    return out;
}
IGameObject* fighterIn(const CDragContainer* formation, int pos) {
    // The range is checked before the cast to unsigned, where -1 would turn into a huge index.
    if (pos < 0 || pos >= kSlots) return nullptr;
    return dynamic_cast<IGameObject*>(formation->getNodeAtIndex(static_cast<unsigned>(pos)));
}
}  // namespace

std::vector<IGameObject*> CFightScene::getMyTeam() const { return fightersOf(m_own); }
std::vector<IGameObject*> CFightScene::getEnemyTeam() const { return fightersOf(currentEnemy()); }
IGameObject* CFightScene::getMyRoleAtPos(int pos) const { return fighterIn(m_own, pos); }
IGameObject* CFightScene::getEnemyRoleAtPos(int pos) const { return fighterIn(currentEnemy(), pos); }

// Every slot keeps its figure even when nobody fights there, so a hidden figure is reported as
// null, just like a slot out of range.
IGameObject* CFightScene::fighterAt(bool myself, int pos) {
    IGameObject* f = myself ? getMyRoleAtPos(pos) : getEnemyRoleAtPos(pos);
    return f != nullptr && f->isVisible() ? f : nullptr;
}

void CFightScene::setMapImage(const std::string& loop, int count, const std::string& end) {
    m_map->setMapImage(loop, count, end);
}

// Sets the flag and both visibilities together, so the formation on show is the one currentEnemy()
// returns.
void CFightScene::setIsMonsterAsEnemy(bool monsters) {
    m_monstersAreEnemy = monsters;
    m_monsters->setVisible(monsters);
    m_enemyPlayers->setVisible(!monsters);
}

bool CFightScene::isEndShown() const { return m_endNode->isVisible(); }

namespace {
// What both sides take from the server's fighter record.
void fill(IGameObject* f, const G2CBattleCharData& d) {
    // Showing the figure is what makes fighterAt() find it.
    f->setVisible(true);
    f->m_isMyself = d.myself();
    f->m_pos = d.pos();
    f->setName(d.name());
    f->m_level = d.level();
    // The record's one hit-point value serves as maximum and as current value, so a fighter starts
    // full: 500 gives 500 of 500.
    f->setMaxHp(d.hp());
    f->setcurrentHp(d.hp());
    f->m_attackId = d.attack_id();
    f->m_skillId = d.skill_id();
    f->m_isCharacter = d.char_or_monster();
    f->m_templateId = d.char_or_monster_template_id();
}
// Stores the four equipment template ids and starts the waiting animation, but changes no
// pictures. The figure takes its look from these ids when updateShow() runs, which
// updateShowRoleEquip does for a whole team.
void dress(CPlayer* p, const G2CBattleCharData& d) {
    p->m_helmetId = d.helmet_template_id();
    p->m_chestId = d.chest_template_id();
    p->m_pantsId = d.pants_template_id();
    p->m_weaponId = d.weapon_template_id();
    p->doWaiting();
}
}  // namespace

// Puts one fighter record into the figure of its slot. Own records go to the own formation and the
// others to the current enemy formation; a position outside 0 to kSlots - 1 is logged and skipped.
void CFightScene::initObject(const G2CBattleCharData& d) {
    if (d.pos() < 0 || d.pos() >= kSlots) {
        CGameLog("FightScene::initObject pos %d out of range, fighter skipped", d.pos());
        return;
    }
    if (d.myself()) {
        auto* player = dynamic_cast<CPlayer*>(getMyRoleAtPos(d.pos()));
        if (player == nullptr) {
            assertion("player!=null", __LINE__);
            return;
        }
        // The tag is the character id that _onMoveMapEnd later sends as the line-up. A record
        // without an id leaves the earlier tag in place.
        if (d.has_char_id()) player->setTag(d.char_id());
        fill(player, d);
        dress(player, d);
        CGameLog("FightScene::initObject  player-> pos:(%d) maxHp:(%d) ", d.pos(), d.hp());
        return;
    }
    IGameObject* enemy = getEnemyRoleAtPos(d.pos());
    if (enemy == nullptr) {
        assertion("monster!=null", __LINE__);
        return;
    }
    fill(enemy, d);
    if (auto* monster = dynamic_cast<CStaticObject*>(enemy)) monster->restoreImage();
    enemy->updateShow();
    // A character record needs a CPlayer figure, which among the enemy formations only
    // m_enemyPlayers holds. With the monster formation active the cast gives null and the
    // equipment is not stored.
    if (d.char_or_monster()) {
        auto* player = dynamic_cast<CPlayer*>(enemy);
        if (player == nullptr) {
            assertion("curPlayer!=nullptr", __LINE__);
        } else {
            dress(player, d);
        }
    }
    CGameLog("FightScene::initObject monster-> pos:(%d) maxHp:(%d) ", d.pos(), d.hp());
}

void CFightScene::updateShowRoleEquip() {
    for (IGameObject* f : getMyTeam())
        if (auto* p = dynamic_cast<CPlayer*>(f)) p->updateShow();
    // Enemies are re-dressed only in a challenge, and straight from m_enemyPlayers, whichever
    // formation is current.
    if (CFightControl::getHinstance()->isChallenge()) {
        for (IGameObject* f : fightersOf(m_enemyPlayers))
            if (auto* p = dynamic_cast<CPlayer*>(f)) p->updateShow();
    }
}

// Shows the own team from the player's data instead of a battle record. getTeamInfo() must return
// at least kSlots entries, because the list is indexed by slot without a size check.
void CFightScene::dressOwnTeamFromPlayerData() {
    CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const std::vector<int> team = data->getTeamInfo();
    for (int slot = 0; slot < kSlots; ++slot) {
        auto* player = dynamic_cast<CPlayer*>(getMyRoleAtPos(slot));
        if (player == nullptr) continue;
        const G2CCharacter* c = data->getMyRoleByCharId(team[static_cast<std::size_t>(slot)]);
        if (c == nullptr) {
            // An empty slot or a character not held: nobody stands there.
            player->setVisible(false);
            continue;
        }
        player->setVisible(true);
        player->setTag(c->character_id());
        player->setName(data->getRoleNameByRoleDBId(c->character_id(), slot == 0));
        player->m_templateId = c->template_id();
        player->updateShow(c);
    }
}

// Applies one state to a whole side, hidden figures included. Enemies get their image restored
// before the new state starts.
void CFightScene::_setTeamState(bool mySide, RoleState state) {
    for (IGameObject* f : mySide ? getMyTeam() : getEnemyTeam()) {
        if (f == nullptr) continue;
        if (!mySide) f->restoreImage();
        switch (state) {
            case kRoleWaiting:
                f->doWaiting();
                break;
            case kRoleAttacking:
                f->doAttack(0);
                break;
            case kRoleRunning:
                f->doRun();
                break;
            case kRoleDying:
                f->doDeath();
                break;
        }
    }
}

void CFightScene::onFightDataCompleted(engine::Node*) {
    if (!isRunning()) {
        // The answer came before the scene is on the stage: it plays when the scene has entered.
        m_playPending = true;
        return;
    }
    playFightAction();
}

void CFightScene::playFightAction() {
    // Cleared first so that a replay put off until the scene entered is not started a second time
    // on a later entry.
    m_playPending = false;
    currentEnemy()->setVisible(true);
    // The replay addresses fighters by slot, so the team must not be rearranged while it plays.
    m_own->m_dragEnabled = false;
    m_arrow->setVisible(false);
    CGameLog("playFightAction");
    CFightActionManager* queue = CFightActionManager::getHinstance();
    // The callback and the listener are in place before playAction(), so nothing it reports from
    // the start is lost. Both round displays are updated because only one of them is visible,
    // depending on the mode.
    queue->setActionPlayEnd(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightScene::onPlayerFightEnd)));
    queue->setTurnListener([this](int turn) {
        m_fightUI->setCurrentRound(turn);
        m_challengeUI->setCurrentRound(turn);
    });
    queue->playAction();
}

// Called when the replay has run out. Outside a challenge, a quest state other than the summary
// means another fight follows: the end-fight callback is set before the request goes out, and
// onRequestEndCurrentFight then opens the break between fights. Otherwise the battle is over and
// the result is shown.
void CFightScene::onPlayerFightEnd(engine::Node*) {
    const G2CGetQuest task = CPlayerDataManager::getHinstance()->getTaskState();
    CFightControl* control = CFightControl::getHinstance();
    const bool challenge = control->isChallenge();
    if (task.next_quest_state() != kQuestStateSummaryStart && !challenge) {
        control->setEndFightCall(
            engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightScene::onRequestEndCurrentFight)));
        control->requestFight(task.current_quest_id(), task.next_quest_state(), nullptr);
        return;
    }
    // Keeps a repeated report from starting the music and the end sequence twice; onExit clears
    // the flag.
    if (m_ending) return;
    m_ending = true;
    // A result of 0 is a win, and any other value counts as lost.
    const bool lost = CFightActionManager::getHinstance()->m_battleResult != 0;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playEffect(lost ? "music/shibai.mp3" : "music/shengli.mp3");
    m_endNode->setVisible(true);
    // The animation is used only if the effect exists and its repeat count is not 0. The delay of
    // kEndDelaySeconds then keeps the result on screen before _onEndAnimationDone leaves the
    // scene.
    const sEffectInfo* effect = CEffectConfig::getHinstance()->getEffectById(lost ? kLoseEffect : kWinEffect);
    engine::ActionInterval* anim =
        effect != nullptr && fightfx::repeats(*effect) != 0 ? fightfx::animation(effect, nullptr) : nullptr;
    m_endHolder->runAction(engine::Sequence::create(
        anim, engine::DelayTime::create(kEndDelaySeconds),
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightScene::_onEndAnimationDone))));
}

// An installed handler takes over completely and receives the scene; the count scene is opened
// only when there is none.
void CFightScene::_onEndAnimationDone(engine::Node*) {
    if (endHandler()) {
        endHandler()(this);
        return;
    }
    engine::Director::getInstance()->replaceScene(CCountScene::create());
}

// Opens the break between fights: the team can be dragged into a new order until the arrow is
// pressed. The hidden enemy formation is shown again by playFightAction.
void CFightScene::onRequestEndCurrentFight(engine::Node*) {
    m_arrow->setVisible(true);
    m_own->m_dragEnabled = true;
    currentEnemy()->setVisible(false);
}

// Dragging and the arrow are switched off before the map moves, so the line-up is fixed and a
// second press can't start another move. The map travels one screen width, and its end callback
// continues in _onMoveMapEnd.
void CFightScene::_onRequestStartMoveMap(engine::Node*) {
    CDropSystem* drops = CDropSystem::getHinstance();
    drops->clearAllItems();
    drops->clearPlayerGetItems();
    _setTeamState(true, kRoleRunning);
    m_own->m_dragEnabled = false;
    m_arrow->setVisible(false);
    m_map->moveHorizontalByDistance(static_cast<int>(winSize().width));
}

// Reads the character ids from the tags in slot order, so a rearranged team is sent as it now
// stands: if character 12 is in slot 0 and 7 in slot 1, the list begins 12, 7. A slot without a
// node sends -1. The array is local, so requestFight must be done with it when it returns.
void CFightScene::_onMoveMapEnd(engine::Node*) {
    int ids[kSlots] = {-1, -1, -1, -1, -1};
    for (int slot = 0; slot < kSlots; ++slot) {
        engine::Node* n = m_own->getNodeAtIndex(static_cast<unsigned>(slot));
        ids[slot] = n != nullptr ? n->getTag() : -1;
        CGameLog("move end %d->%d", slot, ids[slot]);
    }
    _setTeamState(true, kRoleWaiting);
    const G2CGetQuest task = CPlayerDataManager::getHinstance()->getTaskState();
    CFightControl::getHinstance()->requestFight(task.current_quest_id(), task.next_quest_state(), ids);
}

void CFightScene::_onAddSpeed(engine::Node*) {
    // Up to level 9 the button only shows a hint; the speed can be changed from level 10.
    if (CPlayerDataManager::getHinstance()->getBaseData().level() <= 9) {
        CJavaHelper::showAlert(tableString("jiasutishi"));
        return;
    }
    CPublicDataManager* pub = CPublicDataManager::getHinstance();
    // Switches between 1.0 and 2.0, with 1.2 as a threshold between them so that no exact float
    // comparison is needed. The factor is kept in the public data, from which
    // onEnterTransitionDidFinish applies it again.
    pub->m_speedFactor = pub->m_speedFactor > 1.2f ? 1.0f : 2.0f;
    engine::Director::getInstance()->getScheduler()->setTimeScale(pub->m_speedFactor);
    showSpeed(pub->m_speedFactor);
}

void CFightScene::showSpeed(float factor) {
    m_speed2->setVisible(factor > 1.2f);
    m_speed1->setVisible(factor <= 1.2f);
}

void CFightScene::lockLeader() {
    for (int slot = 0; slot < kSlots; ++slot) {
        // The lock belongs to the figure and not to the slot, so the other figures are explicitly
        // unlocked in case one of them stood in slot 0 before.
        if (engine::Node* n = m_own->getNodeAtIndex(static_cast<unsigned>(slot)))
            n->setUserData(slot == 0 ? &g_lockMark : nullptr);
    }
}

void CFightScene::onEnterTransitionDidFinish() {
    CSceneBase::onEnterTransitionDidFinish();
    CPublicDataManager* pub = CPublicDataManager::getHinstance();
    engine::Director::getInstance()->getScheduler()->setTimeScale(pub->m_speedFactor);
    showSpeed(pub->m_speedFactor);
    engine::AudioEngine::getInstance()->playBackgroundMusic("music/fightScene.mp3", true);
    CDropSystem* drops = CDropSystem::getHinstance();
    // The drop system is given this scene before star() is called, and the destructor and onExit
    // compare against it to decide whether they may clear it.
    drops->setScene(this, m_fightUI);
    drops->star();
    const bool challenge = CFightControl::getHinstance()->isChallenge();
    m_fightUI->setVisible(!challenge);
    m_challengeUI->setVisible(challenge);
    const std::vector<int> team = CPlayerDataManager::getHinstance()->getTeamInfo();
    for (int slot = 0; slot < kSlots; ++slot) {
        if (engine::Node* n = m_own->getNodeAtIndex(static_cast<unsigned>(slot))) {
            const int id = team[static_cast<std::size_t>(slot)];
            // Tags are written from the saved team here and replace those an earlier initObject
            // call may have set.
            n->setTag(id);
            if (id == CPlayerDataManager::kEmptySlot) n->setVisible(false);  // nobody stands in an empty slot
        }
    }
    lockLeader();
    // A waiting replay starts last, because it needs the drop system, the tags and the speed set
    // above, and it switches dragging off again.
    if (m_playPending) playFightAction();
}

void CFightScene::onExitTransitionDidStart() {
    CSceneBase::onExitTransitionDidStart();
    // The scheduler is shared by the whole application, so the next scene would otherwise run at
    // double speed. onExit repeats this for a scene that is taken down without this call.
    engine::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
}

// Returns the scene to its starting state, since the same object can be kept and entered again.
// Stopping the holder's actions cancels a pending end sequence, which would otherwise still change
// the scene.
void CFightScene::onExit() {
    engine::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
    m_endNode->setVisible(false);
    m_endHolder->stopAllActions();
    m_ending = false;
    CDropSystem* drops = CDropSystem::getHinstance();
    drops->stop();
    // Items and the scene pointer are cleared only while the drop system still belongs to this
    // scene, so a successor's registration survives.
    if (drops->getScene() == this) {
        drops->clearAllItems();
        drops->setScene(nullptr, nullptr);
    }
    CFightActionManager::getHinstance()->clear();
    // Monsters are the default enemy again. The figures in both enemy formations are hidden as
    // well, so that fighters of the last battle are not found by fighterAt() in the next; fill()
    // shows the ones that take part.
    setIsMonsterAsEnemy(true);
    for (CDragContainer* formation : {m_monsters, m_enemyPlayers})
        for (IGameObject* f : fightersOf(formation))
            if (f != nullptr) f->setVisible(false);
    m_fightUI->reset();
    CSceneBase::onExit();
}
