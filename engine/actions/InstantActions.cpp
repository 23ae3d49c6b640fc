/*
 * Actions that do their work in a single update() call and are then done. The node actions change
 * m_target and do nothing when it is null. The call objects go through execute(), which runs
 * either a stored function or a member function on a separate call target, so they also work
 * without an action manager.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {
// Autoreleases the new action; a caller that keeps it must retain it.
template <class T>
T* make(T* p) {
    p->autorelease();
    return p;
}
}  // namespace

Show* Show::create() { return make(new Show()); }
void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return make(new Hide()); }
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}

Place* Place::create(const Vec2& position) {
    Place* p = new Place();
    p->m_position = position;
    return make(p);
}
void Place::update(float) {
    if (m_target) m_target->setPosition(m_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    RemoveSelf* r = new RemoveSelf();
    r->m_cleanup = cleanup;
    return make(r);
}
// Removal may stop this action from within the call, so composites check their own target again
// after a child's update().
void RemoveSelf::update(float) {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    CallFunc* c = new CallFunc();
    c->m_callTarget = target;
    c->m_selector = selector;
    return make(c);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    CallFunc* c = new CallFunc();
    c->m_function = std::move(function);
    return make(c);
}

// A stored function wins over the selector. With neither set, nothing happens.
void CallFunc::execute() {
    if (m_function) {
        auto fn = m_function;  // the call may drop the last reference to this object
        fn();
    } else if (m_callTarget && m_selector) {
        (m_callTarget->*m_selector)();
    }
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    CallFuncN* c = new CallFuncN();
    c->m_callTarget = target;
    c->m_selectorN = selector;
    return make(c);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    CallFuncN* c = new CallFuncN();
    c->m_functionN = std::move(function);
    return make(c);
}

void CallFuncN::execute() {
    // Read before the call, which may change the slot or release this object. The node may be null
    // if no one set it.
    Node* node = m_target;
    if (m_functionN) {
        auto fn = m_functionN;
        fn(node);
    } else if (m_callTarget && m_selectorN) {
        (m_callTarget->*m_selectorN)(node);
    }
}

}  // namespace engine
