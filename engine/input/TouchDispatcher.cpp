/*
 * Keeps one sorted list of handlers and walks it for each touch event: first the targeted ones,
 * touch by touch, then the standard ones with the touches left over. Callbacks may register,
 * remove or destroy delegates, so while a dispatch runs the list keeps its size: removals only set
 * a flag and other changes wait in a queue. The queue is replayed when the outermost dispatch
 * ends. A list of live dispatchers lets a dying delegate be dropped from each of them.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/input/Touch.h"

namespace engine {

namespace {
std::vector<TouchDispatcher*>& liveDispatchers() {
    static std::vector<TouchDispatcher*> list;
    return list;
}
}  // namespace

TouchDelegate::~TouchDelegate() {
    for (TouchDispatcher* d : liveDispatchers()) d->forgetDelegate(this);
}

TouchDispatcher::TouchDispatcher() { liveDispatchers().push_back(this); }

TouchDispatcher::~TouchDispatcher() {
    auto& l = liveDispatchers();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// Skips flagged entries, so a delegate removed during a dispatch counts as unregistered at once,
// while one added during it is not found until the queue is replayed.
TouchDispatcher::Handler* TouchDispatcher::find(const TouchDelegate* delegate) {
    for (Handler& h : m_handlers)
        if (h.delegate == delegate && !h.removed) return &h;
    return nullptr;
}

const TouchDispatcher::Handler* TouchDispatcher::find(const TouchDelegate* delegate) const {
    for (const Handler& h : m_handlers)
        if (h.delegate == delegate && !h.removed) return &h;
    return nullptr;
}

// Needs m_handlers already sorted by this same rule. For example, targeted handlers with
// priorities 0, 0 and -1 (arrivals 1, 2, 3) and a standard one with -5 end up as arrivals 3, 2, 1,
// then the standard one.
void TouchDispatcher::insertSorted(Handler handler) {
    // Targeted before standard; then ascending priority; then newest first.
    auto before = [](const Handler& a, const Handler& b) {
        if (a.targeted != b.targeted) return a.targeted;
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.arrival > b.arrival;
    };
    auto pos = std::upper_bound(m_handlers.begin(), m_handlers.end(), handler, before);
    m_handlers.insert(pos, std::move(handler));
}

void TouchDispatcher::eraseHandler(const TouchDelegate* delegate) {
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [&](const Handler& h) { return h.delegate == delegate; }),
                     m_handlers.end());
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate) return;
    Handler h;
    h.delegate = delegate;
    h.priority = priority;
    h.targeted = true;
    h.swallows = swallowsTouches;
    // Taken at the time of the call, even if the add is queued, so order among equal priorities
    // follows the order of the calls.
    h.arrival = ++m_arrival;
    if (m_dispatchDepth > 0) {
        m_pending.push_back({Pending::Op::Add, std::move(h)});
        return;
    }
    // Erasing first keeps one entry per delegate; the new entry starts without claims, so touches
    // claimed earlier no longer reach it.
    eraseHandler(delegate);
    insertSorted(std::move(h));
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    if (!delegate) return;
    Handler h;
    h.delegate = delegate;
    h.priority = priority;
    h.targeted = false;
    h.arrival = ++m_arrival;
    if (m_dispatchDepth > 0) {
        m_pending.push_back({Pending::Op::Add, std::move(h)});
        return;
    }
    eraseHandler(delegate);
    insertSorted(std::move(h));
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    if (m_dispatchDepth > 0) {
        // Nothing more from this dispatch; the entry goes when it ends.
        for (Handler& h : m_handlers)
            if (h.delegate == delegate) h.removed = true;
        Pending p{Pending::Op::Remove, Handler()};
        p.handler.delegate = delegate;
        m_pending.push_back(std::move(p));
        return;
    }
    eraseHandler(delegate);
}

void TouchDispatcher::removeAllDelegates() {
    if (m_dispatchDepth > 0) {
        for (Handler& h : m_handlers) h.removed = true;
        // On replay this also wipes adds queued before it, while adds queued later survive.
        m_pending.push_back({Pending::Op::RemoveAll, Handler()});
        return;
    }
    m_handlers.clear();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    if (!delegate) return;
    if (m_dispatchDepth > 0) {
        Pending p{Pending::Op::Priority, Handler()};
        p.handler.delegate = delegate;
        p.handler.priority = priority;
        m_pending.push_back(std::move(p));
        return;
    }
    Handler* h = find(delegate);
    if (!h || h->priority == priority) return;
    // h points into m_handlers and is invalid after the erase, hence the copy. It keeps the
    // arrival number and the claimed touches, so a touch in progress goes on. Changing the
    // priority in place would break the sort order.
    Handler copy = *h;
    copy.priority = priority;
    eraseHandler(delegate);
    insertSorted(std::move(copy));
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const { return find(delegate) != nullptr; }

int TouchDispatcher::getPriority(const TouchDelegate* delegate) const {
    const Handler* h = find(delegate);
    return h ? h->priority : 0;
}

void TouchDispatcher::forgetDelegate(const TouchDelegate* delegate) {
    // The delegate is being destroyed: it must never be called again, nor added later.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const Pending& p) { return p.handler.delegate == delegate; }),
                    m_pending.end());
    if (m_dispatchDepth > 0) {
        for (Handler& h : m_handlers)
            if (h.delegate == delegate) h.removed = true;
        // Queued after the older entries were purged, so it cannot cancel a registration made
        // later in the same dispatch.
        Pending p{Pending::Op::Remove, Handler()};
        p.handler.delegate = const_cast<TouchDelegate*>(delegate);
        m_pending.push_back(std::move(p));
    } else {
        eraseHandler(delegate);
    }
}

// Claims are raw pointers without a reference; a stale one could match a new touch created at the
// same address.
void TouchDispatcher::forgetTouch(const Touch* touch) {
    for (Handler& h : m_handlers)
        h.claimed.erase(std::remove(h.claimed.begin(), h.claimed.end(), touch), h.claimed.end());
}

void TouchDispatcher::applyPending() {
    std::vector<Pending> pending;
    // Takes the queue out first, so the loop works on a list that nothing else changes.
    pending.swap(m_pending);
    m_handlers.erase(
        std::remove_if(m_handlers.begin(), m_handlers.end(), [](const Handler& h) { return h.removed; }),
        m_handlers.end());
    // Replayed in call order: remove then add leaves the delegate registered, add then remove does
    // not.
    for (Pending& p : pending) {
        switch (p.op) {
            case Pending::Op::Add:
                eraseHandler(p.handler.delegate);
                insertSorted(std::move(p.handler));
                break;
            case Pending::Op::Remove:
                eraseHandler(p.handler.delegate);
                break;
            case Pending::Op::RemoveAll:
                m_handlers.clear();
                break;
            case Pending::Op::Priority:
                // The depth is zero by now, so this acts directly and does not queue again; an
                // unregistered delegate is ignored.
                setPriority(p.handler.priority, p.handler.delegate);
                break;
        }
    }
}

void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (!m_enabled || touches.empty()) return;
    // Copied and retained because a callback may change the caller's list or release a touch while
    // it is still in use here.
    std::vector<Touch*> all(touches);
    for (Touch* t : all) t->retain();
    std::vector<Touch*> remaining(all);
    // A counter and not a flag, since a callback may start another dispatch; the inner one must
    // not apply changes while the outer loop still indexes m_handlers.
    ++m_dispatchDepth;

    // Targeted handlers, one touch at a time. m_handlers does not change size during a dispatch.
    for (Touch* t : all) {
        // Relies on targeted handlers being sorted first: the loop stops at the first standard
        // one.
        for (size_t i = 0; i < m_handlers.size() && m_handlers[i].targeted; ++i) {
            if (m_handlers[i].removed) continue;
            TouchDelegate* d = m_handlers[i].delegate;
            bool claimedByThis;
            if (phase == TouchPhase::Began) {
                claimedByThis = d->touchBegan(t);
                // The delegate may have been destroyed inside the call, so from here on only its
                // handler entry is used.
                if (claimedByThis) m_handlers[i].claimed.push_back(t);
            } else {
                auto& c = m_handlers[i].claimed;
                // Claims are matched by pointer, so the same Touch object must be passed from
                // began to ended. A handler that refused the touch gets none of its later phases.
                claimedByThis = std::find(c.begin(), c.end(), t) != c.end();
                if (!claimedByThis) continue;
                if (phase == TouchPhase::Moved)
                    d->touchMoved(t);
                else if (phase == TouchPhase::Ended)
                    d->touchEnded(t);
                else
                    d->touchCancelled(t);
            }
            // With touches A and B, a swallowing claimer of A leaves only B for the standard
            // handlers. A claimer that does not swallow lets later handlers see the touch too.
            if (claimedByThis && m_handlers[i].swallows) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), t), remaining.end());
                break;
            }
        }
    }

    // Standard handlers get what nobody swallowed.
    if (!remaining.empty()) {
        for (size_t i = 0; i < m_handlers.size(); ++i) {
            // The removed flag is read again for each handler, so a delegate removed by an earlier
            // callback is skipped.
            if (m_handlers[i].targeted || m_handlers[i].removed) continue;
            TouchDelegate* d = m_handlers[i].delegate;
            switch (phase) {
                case TouchPhase::Began:
                    d->touchesBegan(remaining);
                    break;
                case TouchPhase::Moved:
                    d->touchesMoved(remaining);
                    break;
                case TouchPhase::Ended:
                    d->touchesEnded(remaining);
                    break;
                case TouchPhase::Cancelled:
                    d->touchesCancelled(remaining);
                    break;
            }
        }
    }

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (Touch* t : all) forgetTouch(t);
    // Must run after the claims are cleared and before the references taken above are dropped.
    if (--m_dispatchDepth == 0) applyPending();
    for (Touch* t : all) t->release();
}

}  // namespace engine
