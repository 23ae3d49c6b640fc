/*
 * Sends back and menu key presses to the registered delegates and lets them add or remove
 * delegates from inside the callback. During a dispatch m_delegates keeps its size: a removal
 * blanks the entry to null, and changes are queued in m_pending for replay after the loop. Live
 * dispatchers are listed so that a dying delegate can withdraw from each of them.
 */
#include "engine/input/KeypadDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<KeypadDispatcher*>& liveDispatchers() {
    static std::vector<KeypadDispatcher*> list;
    return list;
}
}  // namespace

KeypadDelegate::~KeypadDelegate() {
    for (KeypadDispatcher* d : liveDispatchers()) d->forgetDelegate(this);
}

KeypadDispatcher::KeypadDispatcher() { liveDispatchers().push_back(this); }

KeypadDispatcher::~KeypadDispatcher() {
    auto& l = liveDispatchers();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    if (m_dispatching) {
        m_pending.push_back({true, delegate});
        return;
    }
    if (!isRegistered(delegate)) m_delegates.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    if (m_dispatching) {
        // Gets nothing more from this dispatch.
        std::replace(m_delegates.begin(), m_delegates.end(), delegate, static_cast<KeypadDelegate*>(nullptr));
        // Queued as well as blanked, so the replay undoes an add queued earlier in the same
        // dispatch. Remove followed by add leaves the delegate registered, now at the end.
        m_pending.push_back({false, delegate});
        return;
    }
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
}

void KeypadDispatcher::forgetDelegate(const KeypadDelegate* delegate) {
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const Pending& p) { return p.delegate == delegate; }),
                    m_pending.end());
    // Its queued changes are gone by now, so the replay cannot add a dead pointer. A removal
    // queued here only compares the address.
    removeDelegate(const_cast<KeypadDelegate*>(delegate));
}

void KeypadDispatcher::removeAllDelegates() {
    if (m_dispatching) {
        for (KeypadDelegate* d : m_delegates)
            if (d) m_pending.push_back({false, d});
        std::fill(m_delegates.begin(), m_delegates.end(), nullptr);
        return;
    }
    m_delegates.clear();
    m_pending.clear();
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

bool KeypadDispatcher::dispatchKeypad(KeypadKey key) {
    // A key sent from inside a callback is dropped, not queued.
    if (m_dispatching) return false;
    m_dispatching = true;
    bool delivered = false;
    const size_t count = m_delegates.size();
    for (size_t i = 0; i < count; ++i) {
        KeypadDelegate* d = m_delegates[i];
        // Entries are read afresh on each turn: with A, B and C registered, if A removes B, B's
        // slot reads null and C is called next.
        if (!d) continue;
        delivered = true;
        if (key == KeypadKey::Back)
            d->keyBackClicked();
        else
            d->keyMenuClicked();
    }
    // Cleared before the replay; otherwise addDelegate and removeDelegate would queue the changes
    // again.
    m_dispatching = false;
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), nullptr), m_delegates.end());
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (const Pending& p : pending) {
        if (p.add)
            addDelegate(p.delegate);
        else
            removeDelegate(p.delegate);
    }
    return delivered;
}

}  // namespace engine
