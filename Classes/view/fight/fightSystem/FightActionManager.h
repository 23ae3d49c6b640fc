#pragma once
// The queue of skill actions of one battle, played strictly one after another: each starts one frame
// after the previous one ended. An action taken out of the queue is held until it has ended.

#include <deque>
#include <functional>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"

class ISkill;

class CFightActionManager : public engine::Ref, public CSingleton<CFightActionManager> {
public:
    CFightActionManager();
    ~CFightActionManager() override;

    virtual engine::CallFuncN* getActionPlayEnd() const { return m_playEnd; }
    virtual void setActionPlayEnd(engine::CallFuncN* callback);

    void addAction(ISkill* action);
    int getActionSize() const { return static_cast<int>(m_actions.size()); }
    // Empties the queue and abandons the action playing (nothing more is reported).
    void clear();
    // Plays the next action on the next frame (each action's end calls this).
    void playAction(engine::Node* node = nullptr);
    void _playNextAction(float dt);

    // Told the turn number of each action as it starts (the fight scene shows it on its bars).
    void setTurnListener(std::function<void(int)> listener) { m_onTurn = std::move(listener); }

    ISkill* getCurrentAction() const { return m_current.get(); }
    bool isPlaying() const { return m_current.get() != nullptr; }
    int m_battleResult = 0;

private:
    std::deque<engine::RefPtr<ISkill>> m_actions;
    engine::RefPtr<ISkill> m_current;
    engine::CallFuncN* m_playEnd = nullptr;  // retained
    std::function<void(int)> m_onTurn;
};
