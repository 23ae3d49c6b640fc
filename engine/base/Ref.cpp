/*
 * Counts references, deletes an object when the last one goes, and clears schedules and actions
 * aimed at a dying object. Schedulers and action managers are entered in two process-wide lists
 * through the detail functions. The destructor of an object flagged m_knownToScheduler walks both
 * lists; unflagged objects skip that cost.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scheduler/ActionManager.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {
std::vector<Scheduler*>& schedulers() {
    static std::vector<Scheduler*> list;
    return list;
}
std::vector<ActionManager*>& actionManagers() {
    static std::vector<ActionManager*> list;
    return list;
}
}  // namespace

namespace detail {
void refDestroyed(Ref* ref) {
    for (Scheduler* s : schedulers()) s->unscheduleAllForTarget(ref);
    for (ActionManager* m : actionManagers()) m->targetDestroyed(ref);
}
void addLiveScheduler(Scheduler* s) { schedulers().push_back(s); }
void removeLiveScheduler(Scheduler* s) {
    auto& l = schedulers();
    l.erase(std::remove(l.begin(), l.end(), s), l.end());
}
void addLiveActionManager(ActionManager* m) { actionManagers().push_back(m); }
void removeLiveActionManager(ActionManager* m) {
    auto& l = actionManagers();
    l.erase(std::remove(l.begin(), l.end(), m), l.end());
}
}  // namespace detail

Ref::Ref() = default;

Ref::~Ref() {
    if (m_knownToScheduler) detail::refDestroyed(this);
}

void Ref::retain() {
    ENGINE_ASSERT(m_referenceCount > 0, "reference count should be greater than 0");
    ++m_referenceCount;
}

void Ref::release() {
    // The count is already 0 while the delete below runs, so a release made from inside the
    // destructor also ends here and cannot start a second delete.
    if (m_referenceCount == 0) {
        // Over-release: report it and leave the object alone rather than deleting it twice.
        ENGINE_ASSERT(false, "reference count should be greater than 0");
        return;
    }
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace engine
