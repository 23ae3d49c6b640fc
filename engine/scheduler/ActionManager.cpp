/*
 * Keeps one element per target, with a slot for each of its actions, and steps them in update().
 * Starting, stepping and stopping an action can call back into the manager, so removal only clears
 * a slot or marks an element dead, and compact() erases the leftovers once no tick is running. A
 * filled slot owns one reference, taken in addAction() and given back when the action leaves.
 * beginFrame() and update() share the frame counter that holds new actions back.
 */
#include "engine/scheduler/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

struct ActionManager::Element {
    Node* target = nullptr;
    struct Slot {
        Action* action;  // retained; null once removed
        // Value of m_frame when added; update() skips the slot until the counter has moved past
        // it.
        uint64_t addedFrame;
    };
    std::vector<Slot> slots;
    bool paused = false;
    // Set when the target's actions are dropped as a whole; find() then ignores the element, so a
    // later addAction() builds a new one.
    bool dead = false;
};

ActionManager::ActionManager() { detail::addLiveActionManager(this); }

ActionManager::~ActionManager() {
    detail::removeLiveActionManager(this);
    for (auto& e : m_elements)
        for (auto& s : e->slots)
            if (s.action) s.action->release();
}

void ActionManager::beginFrame() {
    ++m_frame;
    m_frameBegun = true;
}

ActionManager::Element* ActionManager::find(const void* target) const {
    for (const auto& e : m_elements)
        if (!e->dead && e->target == target) return e.get();
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENGINE_ASSERT(false, "ActionManager::addAction needs an action and a target");
        return;
    }
    Element* e = find(target);
    if (!e) {
        m_elements.push_back(std::make_unique<Element>());
        e = m_elements.back().get();
        e->target = target;
        e->paused = paused;
        static_cast<Ref*>(target)->m_knownToScheduler = true;
    }
    for (const auto& s : e->slots)
        if (s.action == action) {
            ENGINE_ASSERT(false, "action already running");
            return;
        }
    action->retain();
    // Stored before startWithTarget(), so the action can already be found if starting it calls
    // back in.
    e->slots.push_back({action, m_frame});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : m_elements) {
        if (e->dead) continue;
        for (auto& s : e->slots) {
            if (s.action != action) continue;
            // Cleared before stop(), so a nested removal of the same action finds nothing and
            // can't release it twice.
            s.action = nullptr;
            m_needsCompact = true;
            action->stop();
            action->release();
            if (!m_ticking) compact();
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Taken out first: stop() may start or stop other actions.
    std::vector<Action*> taken;
    for (auto& s : e->slots)
        if (s.action) {
            taken.push_back(s.action);
            s.action = nullptr;
        }
    // From here find() misses this element, so an action started by a stop() below lands in a
    // fresh one.
    e->dead = true;
    m_needsCompact = true;
    for (Action* a : taken) {
        a->stop();
        a->release();
    }
    if (!m_ticking) compact();
}

void ActionManager::removeAllActions() {
    // Copied first because each removal may compact m_elements.
    std::vector<Node*> targets;
    for (auto& e : m_elements)
        if (!e->dead) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::targetDestroyed(const void* target) {
    // The target is being destroyed: release its actions without stop(), which could touch it.
    for (auto& e : m_elements) {
        if (e->target != target) continue;
        // Also ends the slot loop in update() if the target dies during its own action's step.
        e->dead = true;
        for (auto& s : e->slots)
            if (s.action) {
                Action* a = s.action;
                s.action = nullptr;
                a->setTarget(nullptr);
                a->release();
            }
    }
    m_needsCompact = true;
    if (!m_ticking) compact();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Element* e = find(target);
    if (!e || tag == Action::kInvalidTag) return nullptr;
    for (const auto& s : e->slots)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    return static_cast<std::size_t>(std::count_if(
        e->slots.begin(), e->slots.end(), [](const Element::Slot& s) { return s.action != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    // Without a live element nothing is remembered: a later addAction() goes by its own paused
    // argument.
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::compact() {
    if (m_ticking || !m_needsCompact) return;
    for (auto& e : m_elements)
        e->slots.erase(std::remove_if(e->slots.begin(), e->slots.end(),
                                      [](const Element::Slot& s) { return s.action == nullptr; }),
                       e->slots.end());
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                    [](const auto& e) { return e->dead || e->slots.empty(); }),
                     m_elements.end());
    m_needsCompact = false;
}

void ActionManager::update(float dt) {
    if (m_ticking) return;
    // With no beginFrame() the tick counts its own frame: an action added at m_frame 4 meets 5
    // here and steps. If beginFrame() has already made it 5, one added before update() is stamped
    // 5 and waits for 6.
    if (!m_frameBegun) ++m_frame;
    m_frameBegun = false;
    m_ticking = true;
    // Elements added during the loop lie beyond this count. A push may reallocate m_elements, but
    // e points at the heap object and stays valid.
    const size_t elements = m_elements.size();
    for (size_t i = 0; i < elements; ++i) {
        Element* e = m_elements[i].get();
        if (e->dead || e->paused) continue;
        const size_t slots = e->slots.size();
        for (size_t j = 0; j < slots && !e->dead; ++j) {
            Action* a = e->slots[j].action;
            if (!a || e->slots[j].addedFrame >= m_frame) continue;
            a->retain();  // the step may remove it (or destroy its target)
            a->step(dt);
            // Indexed afresh, since step() may have grown the slots. A cleared slot means the
            // removal has already given back the slot's reference.
            if (!e->dead && e->slots[j].action == a && a->isDone()) {
                e->slots[j].action = nullptr;
                m_needsCompact = true;
                a->stop();
                a->release();
            }
            a->release();
            // A step that pauses its own target also holds back the actions after it in this tick.
            if (e->paused) break;
        }
    }
    m_ticking = false;
    m_needsCompact = true;  // drop emptied elements
    compact();
}

}  // namespace engine
