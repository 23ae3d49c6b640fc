/*
 * Changes a node's position, angle, scale, opacity or percentage over a duration, and builds
 * larger actions out of smaller ones. Classes that depend on the node's present state override
 * startWithTarget() to prepare for the run, and update(t) then works from progress 0 to 1. The
 * composites retain their inner actions and are interval actions themselves, so they can be nested
 * in one another.
 */
#pragma once
// Actions that take time, and the composites (sequence, spawn, repeat).

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

// The offset is relative to where the node stands at the start. Repeat starts its action anew each
// time, so a delta of 10 run three times adds up to 30.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_delta, m_start;
};

// Reuses MoveBy::update(), which knows only a start and a delta, so the end point has to be turned
// into a delta at the start: from 10 to 50 that is 40.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

protected:
    Vec2 m_end;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_delta = 0, m_start = 0;
};

// Turns the shorter way round to the angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Going from 350 to 10 degrees the shorter way is a difference of +20, not -340.
    float m_end = 0, m_start = 0, m_diff = 0;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1, m_endY = 1, m_startX = 1, m_startY = 1, m_deltaX = 0, m_deltaY = 0;
};

// Multiplies the scale the node has when it starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    // There is no update() here: ScaleTo's runs, so this start has to leave the inherited end and
    // delta fields ready for it. A factor of 2 on a node scaled 1.5 ends at 3.
    void startWithTarget(Node* target) override;
};

// From the node's opacity when it starts to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, unsigned char opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // A fade down has m_to below m_from. Subtracting the two gives an int, so 0 - 255 is -255, but
    // stored in an unsigned char it would wrap to 1.
    unsigned char m_to = 255, m_from = 255;
};

// To full opacity.
class FadeIn : public FadeTo {
public:
    // Inherits FadeTo's start, so a node at opacity 128 rises from 128 and does not drop to 0
    // first.
    static FadeIn* create(float duration);
};

// To zero opacity.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

// Overrides neither start nor update; only its duration counts, as a gap inside a Sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
};

// Drives the target's setPercentage (progress timers) from its current percentage.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_to = 0, m_from = 0;
};

// Both ends are given at creation, so unlike ProgressTo it needs no start override to read the
// target.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    void update(float t) override;

protected:
    float m_to = 0, m_from = 0;
};

// Runs its actions one after the other. Null entries are skipped.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    // Takes mixed action types in one call, instant ones included. The argument pack fixes the
    // length, so no closing null is needed.
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
        return create(std::vector<FiniteTimeAction*>{one, two});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<float> m_starts;
    std::size_t m_next = 0;  // first action not finished
    // m_next may name an action that has not begun yet; this flag tells the two states apart.
    bool m_nextStarted = false;
};

// Runs its actions together; lasts as long as the longest. Null entries are skipped.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
        return create(std::vector<FiniteTimeAction*>{one, two});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    // One flag per action, as the shorter ones end early: with durations 1 and 3 the first is over
    // at a third of the progress.
    std::vector<bool> m_finished;
};

// Runs `action` `times` times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Counts completed runs in place of elapsed time. With times 0 it is done before its first
    // step.
    bool isDone() const override { return m_total >= m_times; }
    FiniteTimeAction* getInnerAction() const { return m_inner; }

protected:
    FiniteTimeAction* m_inner = nullptr;
    unsigned int m_times = 1;
    unsigned int m_total = 0;
    bool m_innerRunning = false;
};

// Runs `action` again and again; never done.
class RepeatForever : public ActionInterval {
public:
    // Takes an ActionInterval, so an instant action has to be wrapped, for example in a Sequence
    // with a delay.
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Overrides step() and not update(), since an action without an end has no progress from 0 to
    // 1. It runs until it is stopped from outside.
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    ActionInterval* m_inner = nullptr;
};

}  // namespace engine
