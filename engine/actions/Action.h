#pragma once
// Action base classes. An action runs on a node through the action manager; interval actions
// map elapsed time to a progress 0..1 passed to update(t).

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Called when the action starts on `target` (also on every restart by Repeat).
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed; clears the target.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances by dt seconds.
    virtual void step(float dt) {}
    // Progress, 0 to 1.
    void update(float t) override {}

    // The node the action runs on. Also the slot a call object passes to its function when it is
    // executed directly: holders set it before execute().
    Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    Node* getOriginalTarget() const { return m_originalTarget; }

    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
};

// An action with a known duration (instant actions have 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }

protected:
    float m_duration = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_elapsed >= m_duration; }
    float getElapsed() const { return m_elapsed; }

protected:
    float m_elapsed = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_done; }

protected:
    bool m_done = false;
};

}  // namespace engine
