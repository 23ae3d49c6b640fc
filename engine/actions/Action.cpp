/*
 * Base behaviour of actions: starting binds the target and resets progress, each step turns time
 * into a 0..1 value for update(), and stopping clears the target.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
}

void Action::stop() { m_target = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
    m_duration = std::max(0.f, duration);
    m_elapsed = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
}

void ActionInterval::step(float dt) {
    m_elapsed += dt;
    // A zero duration goes straight to 1 instead of dividing by zero; 0.5 s of 2 s gives 0.25.
    float t = m_duration > 0 ? std::min(1.f, std::max(0.f, m_elapsed / m_duration)) : 1.f;
    if (m_duration <= 0) m_elapsed = std::max(m_elapsed, 0.f);
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt) {
    m_done = true;
    update(1);
}

}  // namespace engine
