#pragma once
// Instant actions, including the call objects (target + member function) that holders also
// execute directly.

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/Selectors.h"

namespace engine {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

protected:
    Vec2 m_position;
};

// Removes the running node from its parent (with cleanup by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

protected:
    bool m_cleanup = true;
};

// Calls target->*selector() (or a function). The selector target is not retained: the holder
// keeps it alive or removes the call object first.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> function);

    // Runs the call now.
    virtual void execute();
    void update(float t) override { execute(); }

    Ref* getTargetCallback() const { return m_callTarget; }
    void setTargetCallback(Ref* target) { m_callTarget = target; }

protected:
    Ref* m_callTarget = nullptr;
    SEL_CallFunc m_selector = nullptr;
    std::function<void()> m_function;
};

// Calls target->*selector(node) with the node in the action-target slot: the node running it,
// or whatever a holder set with setTarget() before execute().
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    static CallFuncN* create(std::function<void(Node*)> function);

    void execute() override;

protected:
    SEL_CallFuncN m_selectorN = nullptr;
    std::function<void(Node*)> m_functionN;
};

}  // namespace engine
