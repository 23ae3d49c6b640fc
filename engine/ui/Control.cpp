/*
 * Keeps a control's state flags and its list of event handlers, and delivers events to them. State
 * setters store the flag and then call needsLayout, the hook where a subclass updates its look
 * from getState. Subclasses handle the touches themselves, using isTouchInside and
 * hasVisibleParents, and report through sendActionsForControlEvents.
 */
#include "engine/ui/Control.h"

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"

namespace engine {

Control::Control() = default;
Control::~Control() = default;

bool Control::init() {
    Layer::init();
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_touchEnabled = true;
    m_touchMode = TouchMode::OneByOne;
    m_swallowsTouches = true;
    m_cascadeColor = true;
    m_cascadeOpacity = true;
    return true;
}

void Control::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority,
                                                                       m_swallowsTouches);
    m_touchRegistered = true;
}

// A known pair only gains event bits: TOUCH_DOWN (1) and later TOUCH_CANCEL (128) leave one entry
// with 129.
void Control::addTargetWithActionForControlEvents(Ref* target, Handler action, unsigned events) {
    for (Target& t : m_targets) {
        if (t.target == target && t.action == action && !t.fn) {
            t.events |= events;
            return;
        }
    }
    m_targets.push_back({target, action, nullptr, events});
}

// A null target or action matches any. An entry goes once its last event bit is cleared; functions
// from addHandler are skipped and stay.
void Control::removeTargetWithActionForControlEvents(Ref* target, Handler action, unsigned events) {
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        if (!it->fn && (!target || it->target == target) && (!action || it->action == action)) {
            it->events &= ~events;
            if (it->events == 0) {
                it = m_targets.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void Control::addHandler(unsigned events, std::function<void(Control*, EventType)> fn) {
    m_targets.push_back({nullptr, nullptr, std::move(fn), events});
}

void Control::sendActionsForControlEvents(unsigned events) {
    // Handlers may add or remove handlers, or drop the control: work on a copy, keep it alive.
    retain();
    const std::vector<Target> targets = m_targets;
    // Combined events go out one at a time, lowest bit first, so a handler registered for two of
    // them is called twice.
    for (unsigned bit = 1; bit <= VALUE_CHANGED; bit <<= 1) {
        if (!(events & bit)) continue;
        for (const Target& t : targets) {
            if (!(t.events & bit)) continue;
            if (t.fn) {
                t.fn(this, static_cast<EventType>(bit));
            } else if (t.target && t.action) {
                (t.target->*t.action)(this, static_cast<EventType>(bit));
            }
        }
    }
    release();
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    needsLayout();
}

// The order sets the priority: a disabled control reports DISABLED even while highlighted or
// selected.
Control::State Control::getState() const {
    if (!m_enabled) return State::DISABLED;
    if (m_highlighted) return State::HIGHLIGHTED;
    if (m_selected) return State::SELECTED;
    return State::NORMAL;
}

bool Control::isTouchInside(Touch* touch) const {
    // Testing in node space accounts for the control's own position, scale and rotation.
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(p);
}

// Looks at ancestors only; callers test the control's own visibility separately.
bool Control::hasVisibleParents() const {
    for (const Node* p = m_parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

}  // namespace engine
