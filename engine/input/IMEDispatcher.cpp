/*
 * Tracks the registered text input delegates, which one is attached and whether the keyboard is
 * shown, and routes typed text and backspaces to the attached one. Delegates register in their
 * constructor and leave in their destructor. attach and detach ask first, then change m_attached,
 * then notify, so the notified delegate sees the new state. The platform hears of the keyboard
 * through the hook, the delegates through a broadcast.
 */
#include "engine/input/IMEDispatcher.h"

#include <algorithm>

namespace engine {

IMEDelegate::IMEDelegate() { IMEDispatcher::getInstance()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::getInstance()->removeDelegate(this); }

bool IMEDelegate::attachIME() { return IMEDispatcher::getInstance()->attach(this); }
bool IMEDelegate::detachIME() { return IMEDispatcher::getInstance()->detach(this); }
bool IMEDelegate::isAttachedIME() const { return IMEDispatcher::getInstance()->getAttached() == this; }

IMEDispatcher* IMEDispatcher::getInstance() {
    static IMEDispatcher* d = new IMEDispatcher();  // kept for the process: delegates outlive statics
    return d;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    // Erased first, so the hidden broadcast below cannot reach the object being destroyed.
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
    if (m_attached == delegate) {
        // Destroyed while attached: the keyboard goes away with it, without calling it.
        m_attached = nullptr;
        if (m_keyboardHook) m_keyboardHook(false);
        dispatchKeyboardHidden();
    }
}

bool IMEDispatcher::attach(IMEDelegate* delegate) {
    if (!delegate) return false;
    if (delegate == m_attached) return true;
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) return false;
    if (!delegate->canAttachIME()) return false;
    if (m_attached) {
        // The newcomer has already agreed, so a refusal here leaves the current delegate attached
        // and nothing changed.
        if (!m_attached->canDetachIME()) return false;
        IMEDelegate* old = m_attached;
        m_attached = nullptr;
        old->didDetachIME();
    }
    m_attached = delegate;
    delegate->didAttachIME();
    // Handing over from one delegate to another keeps the keyboard up, so neither the hook nor the
    // broadcast runs then.
    if (!m_keyboardShown) {
        if (m_keyboardHook) m_keyboardHook(true);
        dispatchKeyboardShown();
    }
    return true;
}

bool IMEDispatcher::detach(IMEDelegate* delegate) {
    if (!delegate || delegate != m_attached) return false;
    if (!delegate->canDetachIME()) return false;
    m_attached = nullptr;
    delegate->didDetachIME();
    if (m_keyboardHook) m_keyboardHook(false);
    dispatchKeyboardHidden();
    return true;
}

void IMEDispatcher::dispatchInsertText(const std::string& text) {
    if (m_attached && !text.empty()) m_attached->insertText(text);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (m_attached) m_attached->deleteBackward();
}

void IMEDispatcher::dispatchKeyboardShown() {
    m_keyboardShown = true;
    // Callbacks may create or destroy delegates, so the loop walks a snapshot and looks each one
    // up again before calling it. Delegates added meanwhile are not told.
    std::vector<IMEDelegate*> copy(m_delegates);
    for (IMEDelegate* d : copy)
        if (std::find(m_delegates.begin(), m_delegates.end(), d) != m_delegates.end()) d->keyboardShown();
}

void IMEDispatcher::dispatchKeyboardHidden() {
    // A hook that itself reports the hide does not make delegates hear it twice.
    if (!m_keyboardShown) return;
    m_keyboardShown = false;
    std::vector<IMEDelegate*> copy(m_delegates);
    for (IMEDelegate* d : copy)
        if (std::find(m_delegates.begin(), m_delegates.end(), d) != m_delegates.end()) d->keyboardHidden();
}

void IMEDispatcher::reset() {
    // Registrations and the hook stay in place; neither is called.
    m_attached = nullptr;
    m_keyboardShown = false;
}

}  // namespace engine
