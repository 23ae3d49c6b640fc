#pragma once
// Base of the controls (button, slider): states, control events sent to registered targets,
// one touch at a time through the targeted path. A control takes touches only while it and all
// its ancestors are visible.

#include <functional>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class Control;

class Control : public Layer {
public:
    enum class State { NORMAL = 1, HIGHLIGHTED = 2, DISABLED = 4, SELECTED = 8 };
    // Bit flags; several may be combined when registering.
    enum EventType : unsigned {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    typedef void (Ref::*Handler)(Ref* sender, EventType event);

    bool init() override;
    ~Control() override;

    // The target is not retained. Registering the same target and handler twice for an event
    // keeps one registration.
    void addTargetWithActionForControlEvents(Ref* target, Handler action, unsigned events);
    void removeTargetWithActionForControlEvents(Ref* target, Handler action, unsigned events);
    void addHandler(unsigned events, std::function<void(Control*, EventType)> fn);
    virtual void sendActionsForControlEvents(unsigned events);

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    State getState() const;

    // The touch lies inside the control's content rectangle.
    virtual bool isTouchInside(Touch* touch) const;
    bool hasVisibleParents() const;
    virtual void needsLayout() {}

    void registerWithTouchDispatcher() override;

protected:
    Control();
    struct Target {
        Ref* target;
        Handler action;
        std::function<void(Control*, EventType)> fn;
        unsigned events;
    };
    std::vector<Target> m_targets;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    int m_activeTouch = -1;  // id of the touch being followed, -1 none
};

}  // namespace engine

#define ENGINE_CONTROL_SELECTOR(sel) static_cast<::engine::Control::Handler>(&sel)
