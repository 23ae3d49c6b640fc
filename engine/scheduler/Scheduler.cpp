/*
 * Calls per-frame updates and interval timers, and runs the action manager, when there is one,
 * ahead of both. update() scales dt, ticks the actions, then goes through m_updates by priority
 * and m_timers in the order they were added. Callbacks may schedule and unschedule, so during
 * those loops entries are only marked dead and new updates wait in m_pendingUpdates until
 * compact() runs at the end. Targets are held as plain pointers and aren't retained. A timer sits
 * out the frame it was scheduled in, by its addedFrame stamp.
 */
#include "engine/scheduler/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scheduler/ActionManager.h"

namespace engine {

struct Scheduler::UpdateEntry {
    Ref* target = nullptr;
    int priority = 0;
    uint64_t arrival = 0;
    bool paused = false;
    bool dead = false;
};

// Comes in two forms: selector with refTarget, or callback with key. In both, target is the
// identity that lookups compare.
struct Scheduler::TimerEntry {
    void* target = nullptr;
    Ref* refTarget = nullptr;  // selector form
    SEL_Schedule selector = nullptr;
    Callback callback;  // function form
    std::string key;
    float interval = 0;
    // Calls after the first: 2 gives three calls in all.
    unsigned int repeat = 0;
    float delay = 0;
    // While true, delay stands in for interval; cleared after the first call.
    bool useDelay = false;
    float elapsed = 0;
    unsigned int executed = 0;
    bool paused = false;
    bool dead = false;
    uint64_t addedFrame = 0;
    uint32_t generation = 0;  // bumped when rescheduled, so a running callback can tell
};

Scheduler::Scheduler() { detail::addLiveScheduler(this); }

Scheduler::~Scheduler() { detail::removeLiveScheduler(this); }

// Timers scheduled from here on carry the new frame number; m_frameBegun keeps update() from
// counting the same frame twice.
void Scheduler::beginFrame() {
    ++m_frame;
    m_frameBegun = true;
    if (m_actionManager) m_actionManager->beginFrame();
}

Scheduler::UpdateEntry* Scheduler::findUpdate(const void* target) const {
    for (const auto& e : m_updates)
        if (!e->dead && e->target == target) return e.get();
    // Covers updates scheduled during the running tick, so asking twice in one tick doesn't create
    // a second live entry.
    for (const auto& e : m_pendingUpdates)
        if (!e->dead && e->target == target) return e.get();
    return nullptr;
}

Scheduler::TimerEntry* Scheduler::findTimer(const void* target, SEL_Schedule sel,
                                            const std::string& key) const {
    for (const auto& t : m_timers) {
        if (t->dead || t->target != target) continue;
        // A key never matches a selector timer, so the two forms can't replace or remove each
        // other.
        if (sel ? t->selector == sel : (!t->selector && t->key == key)) return t.get();
    }
    return nullptr;
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    // Keeps m_updates sorted by (priority, arrival): with priorities 0, 0, 5 present, a later 0
    // goes third.
    auto pos =
        std::upper_bound(m_updates.begin(), m_updates.end(), entry,
                         [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
                             if (a->priority != b->priority) return a->priority < b->priority;
                             return a->arrival < b->arrival;
                         });
    m_updates.insert(pos, std::move(entry));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused) {
    if (!target) return;
    if (UpdateEntry* e = findUpdate(target)) {
        // Same priority leaves the entry as it is, including its pause state, whatever `paused`
        // says.
        if (e->priority == priority) return;
        e->dead = true;  // re-added below with its new priority
        m_needsCompact = true;
        // A change of priority keeps the old pause state over the argument; the new arrival number
        // puts the entry behind others of equal priority.
        paused = e->paused;
    }
    target->m_knownToScheduler = true;
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->arrival = m_arrival++;
    entry->paused = paused;
    // Inserting now would shift entries under the index loop in update().
    if (m_ticking)
        m_pendingUpdates.push_back(std::move(entry));
    else {
        compact();
        insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    if (UpdateEntry* e = findUpdate(target)) {
        e->dead = true;
        m_needsCompact = true;
        if (!m_ticking) compact();
    }
}

bool Scheduler::isUpdateScheduled(Ref* target) const { return findUpdate(target) != nullptr; }

void Scheduler::addTimer(std::unique_ptr<TimerEntry> timer) {
    TimerEntry* existing = findTimer(timer->target, timer->selector, timer->key);
    if (existing) {
        // Same selector (or key) of the same target: new settings, counted afresh.
        existing->callback = std::move(timer->callback);
        existing->interval = timer->interval;
        existing->repeat = timer->repeat;
        existing->delay = timer->delay;
        existing->useDelay = timer->useDelay;
        existing->elapsed = 0;
        existing->executed = 0;
        existing->paused = timer->paused;
        existing->addedFrame = m_frame;
        existing->generation++;
        return;
    }
    timer->addedFrame = m_frame;
    m_timers.push_back(std::move(timer));
}

void Scheduler::schedule(SEL_Schedule sel, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!sel || !target) {
        ENGINE_ASSERT(false, "Scheduler::schedule needs a selector and a target");
        return;
    }
    target->m_knownToScheduler = true;
    auto t = std::make_unique<TimerEntry>();
    t->target = target;
    t->refTarget = target;
    t->selector = sel;
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.f, delay);
    // A delay of 0 or less means the first call waits one interval instead.
    t->useDelay = delay > 0;
    t->paused = paused;
    addTimer(std::move(t));
}

void Scheduler::schedule(SEL_Schedule sel, Ref* target, float interval, bool paused) {
    schedule(sel, target, interval, kRepeatForever, 0.f, paused);
}

void Scheduler::scheduleOnce(SEL_Schedule sel, Ref* target, float delay) {
    // With interval 0 and repeat 0 the timer fires at the first check that finds the delay passed,
    // and ends after that call.
    schedule(sel, target, 0.f, 0, delay, false);
}

void Scheduler::schedule(Callback callback, void* target, const std::string& key, float interval,
                         unsigned int repeat, float delay, bool paused) {
    if (!callback || !target) {
        ENGINE_ASSERT(false, "Scheduler::schedule needs a function and a target");
        return;
    }
    // The target serves only as an identity here, so it needn't be a Ref and gets no
    // m_knownToScheduler mark.
    auto t = std::make_unique<TimerEntry>();
    t->target = target;
    t->callback = std::move(callback);
    t->key = key;
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.f, delay);
    t->useDelay = delay > 0;
    t->paused = paused;
    addTimer(std::move(t));
}

void Scheduler::scheduleOnce(Callback callback, void* target, const std::string& key, float delay) {
    schedule(std::move(callback), target, key, 0.f, 0, delay, false);
}

void Scheduler::unschedule(SEL_Schedule sel, Ref* target) {
    if (!sel) return;
    if (TimerEntry* t = findTimer(target, sel, std::string())) {
        // The entry stays in memory until compact(), so a timer may unschedule itself from inside
        // its own call.
        t->dead = true;
        m_needsCompact = true;
        if (!m_ticking) compact();
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (TimerEntry* t = findTimer(target, nullptr, key)) {
        t->dead = true;
        m_needsCompact = true;
        if (!m_ticking) compact();
    }
}

bool Scheduler::isScheduled(SEL_Schedule sel, Ref* target) const {
    return sel && findTimer(target, sel, std::string()) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return findTimer(target, nullptr, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    for (auto& e : m_updates)
        if (e->target == target) e->dead = true;
    for (auto& e : m_pendingUpdates)
        if (e->target == target) e->dead = true;
    for (auto& t : m_timers)
        if (t->target == target) t->dead = true;
    m_needsCompact = true;
    if (!m_ticking) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& e : m_updates) e->dead = true;
    for (auto& e : m_pendingUpdates) e->dead = true;
    for (auto& t : m_timers) t->dead = true;
    m_needsCompact = true;
    if (!m_ticking) compact();
}

void Scheduler::pauseTarget(void* target) {
    // A paused timer keeps its elapsed time, since update() skips it before adding dt; after
    // resuming it carries on from there.
    for (auto& e : m_updates)
        if (e->target == target) e->paused = true;
    for (auto& e : m_pendingUpdates)
        if (e->target == target) e->paused = true;
    for (auto& t : m_timers)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (auto& e : m_updates)
        if (e->target == target) e->paused = false;
    for (auto& e : m_pendingUpdates)
        if (e->target == target) e->paused = false;
    for (auto& t : m_timers)
        if (t->target == target) t->paused = false;
}

// True only when the target has a live entry and every live one is paused. check() returns true
// for entries that don't speak against that, dead and foreign ones included. One running timer
// beside a paused update gives false.
bool Scheduler::isTargetPaused(void* target) const {
    bool any = false;
    auto check = [&](bool dead, const void* t, bool paused) {
        if (dead || t != target) return true;
        any = true;
        return paused;
    };
    for (const auto& e : m_updates)
        if (!check(e->dead, e->target, e->paused)) return false;
    for (const auto& e : m_pendingUpdates)
        if (!check(e->dead, e->target, e->paused)) return false;
    for (const auto& t : m_timers)
        if (!check(t->dead, t->target, t->paused)) return false;
    return any;
}

void Scheduler::compact() {
    if (m_ticking) return;
    if (m_needsCompact) {
        m_updates.erase(
            std::remove_if(m_updates.begin(), m_updates.end(), [](const auto& e) { return e->dead; }),
            m_updates.end());
        m_timers.erase(
            std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->dead; }),
            m_timers.end());
        m_needsCompact = false;
    }
    // Done even if nothing was marked dead; insertUpdate() places the late entries by priority,
    // not at the end.
    if (!m_pendingUpdates.empty()) {
        std::vector<std::unique_ptr<UpdateEntry>> pending;
        pending.swap(m_pendingUpdates);
        for (auto& e : pending)
            if (!e->dead) insertUpdate(std::move(e));
    }
}

void Scheduler::update(float dt) {
    if (m_ticking) {
        ENGINE_ASSERT(false, "Scheduler::update re-entered");
        return;
    }
    // Without beginFrame() the tick counts its own frame: a timer scheduled at m_frame 3 meets 4
    // here and can fire. If beginFrame() has already made it 4, one scheduled before update() is
    // stamped 4 and waits for 5.
    if (!m_frameBegun) {
        ++m_frame;
        if (m_actionManager) m_actionManager->beginFrame();
    }
    m_frameBegun = false;
    dt *= m_timeScale;
    // Runs before m_ticking is set: an update scheduled by an action goes straight into m_updates
    // and is called in this same tick, while a timer scheduled there carries the current frame
    // number and waits.
    if (m_actionManager) m_actionManager->update(dt);

    m_ticking = true;
    // Updates in priority order; entries added meanwhile wait in m_pendingUpdates.
    for (size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry* e = m_updates[i].get();
        // Checked at the entry's turn, so an earlier update can still pause or unschedule a later
        // one in this tick.
        if (e->dead || e->paused) continue;
        e->target->update(dt);
    }
    // Timers in arrival order; those added during this frame are skipped (and those appended
    // during the loop are beyond `count`).
    const size_t count = m_timers.size();
    for (size_t i = 0; i < count; ++i) {
        TimerEntry* t = m_timers[i].get();
        if (t->dead || t->paused || t->addedFrame >= m_frame) continue;
        t->elapsed += dt;
        float due = t->useDelay ? t->delay : t->interval;
        if (t->elapsed < due) continue;
        float passed = t->elapsed;
        // The call below may change this timer or add others. The entry stays valid: compact()
        // does nothing while ticking, and growing m_timers moves the pointers, not the entries.
        uint32_t generation = t->generation;
        if (t->selector)
            (t->refTarget->*(t->selector))(passed);
        else {
            Callback cb = t->callback;  // the entry may be rescheduled from inside
            cb(passed);
        }
        // Unscheduled or rescheduled from inside the call: its new state stands.
        if (t->dead || t->generation != generation) continue;
        // The excess carries over so the rhythm doesn't drift: an interval of 0.5 reached at 0.6
        // leaves 0.1. Reached at 1.3 it leaves 0.8, a further interval already due, so the next
        // line drops it to 0. Interval 0 resets every time, so each call gets one frame's dt.
        t->elapsed -= due;
        if (t->elapsed >= t->interval) t->elapsed = 0;  // no backlog after a long frame
        t->useDelay = false;
        ++t->executed;
        // With repeat 2, executed reaches 3 on the third call and the timer ends.
        if (t->repeat != kRepeatForever && t->executed > t->repeat) {
            t->dead = true;
            m_needsCompact = true;
        }
    }
    m_ticking = false;
    compact();
    ++m_tickCount;
}

}  // namespace engine
