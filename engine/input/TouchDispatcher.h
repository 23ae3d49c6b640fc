#pragma once
// Routes touches. Order: targeted delegates by ascending priority (the latest registered first at
// equal priority), then standard delegates in the same order.
// A targeted delegate claims a touch by returning true from touchBegan; moved, ended and cancelled
// of that touch then go to it (and to any other claimer). A swallowing claimer hides the touch
// from every later handler. Registrations, removals and priority changes made during a dispatch
// apply after it; a delegate removed during a dispatch gets nothing more from it.
// Delegates are not retained; a destroyed delegate removes itself. Main thread.

#include <cstdint>
#include <vector>

namespace engine {

class Touch;

// Override the targeted (one touch at a time) or the standard (all touches of an event) set.
class TouchDelegate {
public:
    virtual ~TouchDelegate();

    // Targeted. Return true to claim the touch.
    virtual bool touchBegan(Touch* touch) { return false; }
    virtual void touchMoved(Touch* touch) {}
    virtual void touchEnded(Touch* touch) {}
    virtual void touchCancelled(Touch* touch) {}

    // Standard: every touch of the event that no swallowing claimer took.
    virtual void touchesBegan(const std::vector<Touch*>& touches) {}
    virtual void touchesMoved(const std::vector<Touch*>& touches) {}
    virtual void touchesEnded(const std::vector<Touch*>& touches) {}
    virtual void touchesCancelled(const std::vector<Touch*>& touches) {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();

    // A delegate is registered once; registering it again replaces its kind, priority and swallow.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* delegate);
    bool isRegistered(const TouchDelegate* delegate) const;
    // Priority of a registered delegate (0 when not registered).
    int getPriority(const TouchDelegate* delegate) const;

    void setDispatchEvents(bool enabled) { m_enabled = enabled; }
    bool isDispatchEvents() const { return m_enabled; }

    void touchesBegan(const std::vector<Touch*>& touches) { dispatch(TouchPhase::Began, touches); }
    void touchesMoved(const std::vector<Touch*>& touches) { dispatch(TouchPhase::Moved, touches); }
    void touchesEnded(const std::vector<Touch*>& touches) { dispatch(TouchPhase::Ended, touches); }
    void touchesCancelled(const std::vector<Touch*>& touches) { dispatch(TouchPhase::Cancelled, touches); }
    void dispatch(TouchPhase phase, const std::vector<Touch*>& touches);

private:
    friend class TouchDelegate;
    struct Handler {
        TouchDelegate* delegate = nullptr;
        int priority = 0;
        bool targeted = false;
        bool swallows = false;
        uint64_t arrival = 0;
        bool removed = false;               // removed during a dispatch; erased after it
        std::vector<const Touch*> claimed;  // targeted: touches this delegate claimed
    };
    struct Pending {
        enum class Op { Add, Remove, Priority, RemoveAll } op;
        Handler handler;
    };
    Handler* find(const TouchDelegate* delegate);
    const Handler* find(const TouchDelegate* delegate) const;
    void insertSorted(Handler handler);
    void eraseHandler(const TouchDelegate* delegate);
    void applyPending();
    void forgetDelegate(const TouchDelegate* delegate);
    void forgetTouch(const Touch* touch);

    std::vector<Handler> m_handlers;  // targeted first, then standard; each by (priority, newest)
    std::vector<Pending> m_pending;
    uint64_t m_arrival = 0;
    int m_dispatchDepth = 0;
    bool m_enabled = true;
};

}  // namespace engine
