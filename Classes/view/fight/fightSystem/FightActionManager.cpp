/*
 * Plays queued skills as a chain: addAction hooks each skill's end to playAction, which schedules
 * _playNextAction, which takes the next skill and runs it. Adding does not start the chain;
 * playAction has to be called once for that. An empty queue ends it with the play-end callback.
 */
#include "view/fight/fightSystem/FightActionManager.h"

#include "GameLog.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "uicontroll/NodeCallback.h"
#include "view/fight/fightSystem/Skill.h"

namespace {
engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
}  // namespace

CFightActionManager::CFightActionManager() {}

CFightActionManager::~CFightActionManager() {
    clear();
    uictl::replaceCallback(m_playEnd, nullptr);
}

void CFightActionManager::setActionPlayEnd(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_playEnd, callback);
}

void CFightActionManager::addAction(ISkill* action) {
    if (action == nullptr) return;
    action->setEffectEndCall(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CFightActionManager::playAction)));
    m_actions.emplace_back(action);
}

void CFightActionManager::clear() {
    // Unscheduled first, so a step already requested cannot fire after the queue is emptied.
    scheduler()->unschedule(ENGINE_SCHEDULE(CFightActionManager::_playNextAction), this);
    for (auto& action : m_actions) action->abandon();
    m_actions.clear();
    if (m_current) m_current->abandon();
    m_current.reset();
}

void CFightActionManager::playAction(engine::Node*) {
    scheduler()->scheduleOnce(ENGINE_SCHEDULE(CFightActionManager::_playNextAction), this, 0);
}

void CFightActionManager::_playNextAction(float) {
    // The action that just ended is let go here, after its own call stack has unwound.
    m_current.reset();
    if (m_actions.empty()) {
        CGameLog("Fight action play end!");
        // The callback may drop the last outside reference to this manager; keep holds it until
        // the call returns.
        engine::RefPtr<CFightActionManager> keep(this);
        uictl::runCallback(m_playEnd, nullptr);
        return;
    }
    m_current = m_actions.front();
    m_actions.pop_front();
    if (m_onTurn) m_onTurn(m_current->m_turnId);
    // If run leads to clear, m_current is reset; this second reference keeps the skill alive until
    // run returns.
    engine::RefPtr<ISkill> running = m_current;
    running->run();
}
