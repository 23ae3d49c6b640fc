/*
 * Implements the timed actions and the composites built from them. Simple actions record the
 * node's state in startWithTarget() and compute each value in update() from that start and the
 * progress, so a restart picks up the node's current state. Sequence, Spawn and Repeat turn their
 * own progress back into seconds and drive their children through startWithTarget(), update() and
 * stop(), while RepeatForever works in step(). A child may stop the whole composite from inside a
 * call, which clears m_target, so the composites test it after calls into children.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
// Sets the duration and autoreleases the action; a holder must retain it to keep it.
template <class T>
T* finish(T* p, float duration) {
    p->initWithDuration(duration);
    p->autorelease();
    return p;
}
}  // namespace

// --- move ---
MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    MoveBy* m = new MoveBy();
    m->m_delta = delta;
    return finish(m, duration);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not in create(), so that under Repeat each round moves on from where
    // the last one ended.
    m_start = target->getPosition();
}
void MoveBy::update(float t) {
    // Computed from the start instead of added up, so rounding errors do not pile up: from x = 10
    // with a delta of 40, t = 0.25 gives 20. Position changes made elsewhere during the move are
    // overwritten.
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    MoveTo* m = new MoveTo();
    m->m_end = position;
    return finish(m, duration);
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs m_start, so it must follow the base call. A node already at the end gets a zero delta.
    m_delta = m_end - m_start;
}

// --- rotate ---
RotateBy* RotateBy::create(float duration, float deltaAngle) {
    RotateBy* r = new RotateBy();
    r->m_delta = deltaAngle;
    return finish(r, duration);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}
void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

RotateTo* RotateTo::create(float duration, float angle) {
    RotateTo* r = new RotateTo();
    r->m_end = angle;
    return finish(r, duration);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // Brings the difference into -180..180. From 350 to 10 it is -340, which becomes 20, so the
    // node turns on through 360 instead of back almost a full circle.
    m_diff = std::fmod(m_end - m_start, 360.f);
    if (m_diff > 180.f) m_diff -= 360.f;
    if (m_diff < -180.f) m_diff += 360.f;
}
void RotateTo::update(float t) {
    if (!m_target) return;
    // Land exactly on the requested angle.
    m_target->setRotation(t >= 1.f ? m_end : m_start + m_diff * t);
}

// --- scale ---
ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    ScaleTo* s = new ScaleTo();
    s->m_endX = sx;
    s->m_endY = sy;
    return finish(s, duration);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}
void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(m_startX + m_deltaX * t);
    m_target->setScaleY(m_startY + m_deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    ScaleBy* s = new ScaleBy();
    s->m_endX = sx;  // factors until started
    s->m_endY = sy;
    return finish(s, duration);
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    // m_endX stays a factor and is not overwritten, so each restart multiplies again: scale 2 with
    // factor 1.5 gets delta 1 and ends at 3, and the next round ends at 4.5.
    m_deltaX = m_startX * m_endX - m_startX;
    m_deltaY = m_startY * m_endY - m_startY;
}

// --- fade ---
FadeTo* FadeTo::create(float duration, unsigned char opacity) {
    FadeTo* f = new FadeTo();
    f->m_to = opacity;
    return finish(f, duration);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!m_target) return;
    // Worked out in float because the difference may be negative, then clamped and rounded: from
    // 255 to 0 at t = 0.5 gives 127.5, stored as 128.
    float v = static_cast<float>(m_from) + (static_cast<float>(m_to) - static_cast<float>(m_from)) * t;
    m_target->setOpacity(static_cast<unsigned char>(std::lround(std::min(255.f, std::max(0.f, v)))));
}

FadeIn* FadeIn::create(float duration) {
    FadeIn* f = new FadeIn();
    f->m_to = 255;
    return finish(f, duration);
}

FadeOut* FadeOut::create(float duration) {
    FadeOut* f = new FadeOut();
    f->m_to = 0;
    return finish(f, duration);
}

// Has no update() of its own; only its elapsed time matters.
DelayTime* DelayTime::create(float duration) { return finish(new DelayTime(), duration); }

// --- progress ---
ProgressTo* ProgressTo::create(float duration, float percent) {
    ProgressTo* p = new ProgressTo();
    p->m_to = percent;
    return finish(p, duration);
}
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getPercentage();
}
void ProgressTo::update(float t) {
    if (m_target) m_target->setPercentage(m_from + (m_to - m_from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    ProgressFromTo* p = new ProgressFromTo();
    p->m_from = fromPercent;
    p->m_to = toPercent;
    return finish(p, duration);
}
// m_from comes from create() and is not read from the node, so each restart jumps back to it.
void ProgressFromTo::update(float t) {
    if (m_target) m_target->setPercentage(m_from + (m_to - m_from) * t);
}

// --- sequence ---
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    Sequence* s = new Sequence();
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->m_actions.push_back(a);
        // Each start is the sum of the durations before it: lengths 1 and 2 give starts 0 and 1
        // and a total of 3. They are fixed here, so a child's duration should not change
        // afterwards.
        s->m_starts.push_back(total);
        total += a->getDuration();
    }
    return finish(s, total);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_next = 0;
    m_nextStarted = false;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped in update() and later ones
    // have not started.
    if (m_next < m_actions.size() && m_nextStarted) m_actions[m_next]->stop();
    m_nextStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // Children start on this copy, while m_target tells whether the sequence still runs.
    Node* target = m_target;
    const float time = t * m_duration;
    // Loops so that one long frame can finish several children in order. With lengths 1 and 2, t =
    // 0.5 is 1.5 s: the first child gets update(1) and stop(), then the second starts and gets
    // (1.5 - 1) / 2 = 0.25.
    while (m_target && m_next < m_actions.size()) {
        FiniteTimeAction* a = m_actions[m_next];
        const float start = m_starts[m_next];
        const float d = a->getDuration();
        if (time < start && t < 1.f) break;
        if (!m_nextStarted) {
            m_nextStarted = true;
            a->startWithTarget(target);
            if (!m_target) return;  // stopped from inside
        }
        const bool last = m_next + 1 == m_actions.size();
        // A child ends when the next one's start is reached, and the last one only at t = 1, so
        // rounding cannot end it early. Zero-length children finish in the pass that starts them,
        // which also keeps the division below from seeing a zero d.
        const bool finished = d <= 0 || t >= 1.f || (!last && time >= m_starts[m_next + 1]);
        if (!finished) {
            a->update((time - start) / d);
            break;
        }
        a->update(1.f);
        if (!m_target) return;
        a->stop();
        m_nextStarted = false;
        // Advances only after stop(), so a stop of the sequence during the child's update() still
        // finds the right child.
        ++m_next;
    }
}

// --- spawn ---
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    Spawn* s = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->m_actions.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->m_finished.assign(s->m_actions.size(), false);
    return finish(s, longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    for (FiniteTimeAction* a : m_actions) {
        a->startWithTarget(target);
        // A child that stopped the spawn has had stop() run on all of them; starting the rest
        // would leave them running.
        if (!m_target) return;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (!m_finished[i]) m_actions[i]->stop();
    // Marking all as finished keeps a second stop() from reaching the children again.
    m_finished.assign(m_actions.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float time = t * m_duration;
    for (size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* a = m_actions[i];
        const float d = a->getDuration();
        // Each child runs on its own length: with lengths 1 and 4, t = 0.5 is 2 s, so the first is
        // complete and the second is at 0.5.
        const float ct = (d <= 0 || t >= 1.f) ? 1.f : std::min(1.f, time / d);
        a->update(ct);
        if (!m_target) return;
        if (ct >= 1.f) {
            // Set before stop(), so that a nested stop of the spawn skips this child.
            m_finished[i] = true;
            a->stop();
        }
    }
}

// --- repeat ---
Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        ENGINE_ASSERT(false, "Repeat needs an action");
        // If the assert lets execution go on, a zero-length delay stands in, so m_inner is not
        // null.
        action = DelayTime::create(0);
    }
    Repeat* r = new Repeat();
    action->retain();
    r->m_inner = action;
    r->m_times = times;
    return finish(r, action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() { m_inner->release(); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_total = 0;
    m_innerRunning = false;
}

void Repeat::stop() {
    if (m_innerRunning) m_inner->stop();
    m_innerRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = m_target;
    const float d = m_inner->getDuration();
    unsigned int completed;
    // A zero-length action has no time to divide by, so all its rounds run in one call.
    if (t >= 1.f || d <= 0)
        completed = m_times;
    else
        completed = std::min(m_times, static_cast<unsigned int>(std::floor(t * m_duration / d)));
    // Catches up on whole rounds, each with its own start, update(1) and stop(). For 3 rounds of 2
    // s, t = 0.75 is 4.5 s, so two rounds must be complete.
    while (m_target && m_total < completed) {
        if (!m_innerRunning) {
            m_innerRunning = true;
            m_inner->startWithTarget(target);
            if (!m_target) return;
        }
        m_inner->update(1.f);
        if (!m_target) return;
        m_inner->stop();
        m_innerRunning = false;
        ++m_total;
    }
    if (m_target && m_total < m_times) {
        if (!m_innerRunning) {
            m_innerRunning = true;
            m_inner->startWithTarget(target);
            if (!m_target) return;
        }
        // The rest goes into the open round: 4.5 s less 2 rounds of 2 s leaves 0.5 s, which is
        // progress 0.25.
        m_inner->update((t * m_duration - static_cast<float>(m_total) * d) / d);
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        ENGINE_ASSERT(false, "RepeatForever needs an action");
        action = DelayTime::create(0);
    }
    RepeatForever* r = new RepeatForever();
    action->retain();
    r->m_inner = action;
    // The duration stays 0, as step() and isDone() do not use it.
    r->autorelease();
    return r;
}

RepeatForever::~RepeatForever() { m_inner->release(); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    Node* target = m_target;
    m_inner->step(dt);
    // The inner step may have stopped this action; restarting the inner one would then bring it
    // back to life.
    if (!m_target) return;
    if (m_inner->isDone()) {
        // Carry the time past the end into the next round (at most one round per frame).
        float over = m_inner->getElapsed() - m_inner->getDuration();
        // Resets the inner elapsed time, so the overshoot has to be read before: a 1 s action at
        // 1.25 s starts again and steps by 0.25.
        m_inner->startWithTarget(target);
        if (over > 0 && m_inner->getDuration() > 0) m_inner->step(over);
    }
}

}  // namespace engine
