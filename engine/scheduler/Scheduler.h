#pragma once
// Per-frame updates by priority and timers. One tick: the action manager, then updates in
// ascending priority (arrival order at equal priority), then timers in arrival order.
// Anything scheduled or unscheduled during a tick is safe; new entries start next tick.
// Targets are not retained: a destroyed Ref loses all its schedules automatically.

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {

class ActionManager;

class Scheduler : public Ref {
public:
    static constexpr unsigned int kRepeatForever = UINT_MAX - 1;
    // Priority for engine work that must precede every ordinary update.
    static constexpr int kPrioritySystem = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Marks the start of a frame: timers and actions added from here on start next frame.
    // The director calls it first thing in every frame; without it each update() is a frame.
    void beginFrame();
    // One tick of dt seconds (scaled by the time scale).
    void update(float dt) override;
    uint64_t getTickCount() const { return m_tickCount; }

    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // The action manager ticked first in every tick (the director sets its own).
    void setActionManager(ActionManager* manager) { m_actionManager = manager; }
    ActionManager* getActionManager() const { return m_actionManager; }

    // target->update(dt) every tick. Scheduling an already scheduled target changes nothing
    // but its priority.
    void scheduleUpdate(Ref* target, int priority, bool paused);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(Ref* target) const;

    // Timers: `sel` runs every `interval` seconds (0 = every tick), `repeat` extra times after the
    // first (kRepeatForever for ever), the first time after `delay` seconds (or after `interval`
    // when there is no delay), with the time since its last run. Time counts from the next frame:
    // a timer never runs in the frame it was scheduled in.
    // Rescheduling the same selector of the same target replaces its settings.
    void schedule(SEL_Schedule sel, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_Schedule sel, Ref* target, float interval, bool paused);
    // One run after `delay` seconds; a zero delay runs next tick, once.
    void scheduleOnce(SEL_Schedule sel, Ref* target, float delay);
    void unschedule(SEL_Schedule sel, Ref* target);
    bool isScheduled(SEL_Schedule sel, Ref* target) const;

    // The same with a function and a key; `target` only groups entries (pause, unschedule all).
    using Callback = std::function<void(float)>;
    void schedule(Callback callback, void* target, const std::string& key, float interval,
                  unsigned int repeat, float delay, bool paused);
    void scheduleOnce(Callback callback, void* target, const std::string& key, float delay);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Update and timers of the target (not its actions).
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    // Pauses the target's current update and timers (actions have their own pause in the action
    // manager). What the target schedules later follows the `paused` argument of that call.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    // True when the target has something scheduled and all of it is paused.
    bool isTargetPaused(void* target) const;

private:
    struct UpdateEntry;
    struct TimerEntry;
    void sortUpdates();
    UpdateEntry* findUpdate(const void* target) const;
    TimerEntry* findTimer(const void* target, SEL_Schedule sel, const std::string& key) const;
    void addTimer(std::unique_ptr<TimerEntry> timer);
    void compact();

    void insertUpdate(std::unique_ptr<UpdateEntry> entry);

    std::vector<std::unique_ptr<UpdateEntry>> m_updates;         // sorted by (priority, arrival)
    std::vector<std::unique_ptr<UpdateEntry>> m_pendingUpdates;  // added during a tick
    std::vector<std::unique_ptr<TimerEntry>> m_timers;           // arrival order
    ActionManager* m_actionManager = nullptr;
    float m_timeScale = 1.f;
    uint64_t m_tickCount = 0;
    uint64_t m_frame = 0;
    bool m_frameBegun = false;
    uint64_t m_arrival = 0;
    bool m_ticking = false;
    bool m_needsCompact = false;
};

}  // namespace engine
