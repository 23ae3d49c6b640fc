#pragma once
// The input method (soft keyboard). One delegate at a time is attached and receives typed text
// and backspaces; every delegate hears when the keyboard shows and hides. The platform shows the
// keyboard through the keyboard hook (the window backend starts text input there).

#include <functional>
#include <string>
#include <vector>

namespace engine {

class IMEDelegate {
public:
    // Registers with the input method; the destructor detaches and unregisters.
    IMEDelegate();
    virtual ~IMEDelegate();

    // Asks the input method to send text here (opens the keyboard). False when refused.
    virtual bool attachIME();
    // Stops receiving text (closes the keyboard). False when not attached or refused.
    virtual bool detachIME();
    bool isAttachedIME() const;

    // Asked before attach/detach; notified after.
    virtual bool canAttachIME() { return true; }
    virtual void didAttachIME() {}
    virtual bool canDetachIME() { return true; }
    virtual void didDetachIME() {}

    // From the keyboard (UTF-8; a line feed ends input).
    virtual void insertText(const std::string& text) {}
    virtual void deleteBackward() {}
    virtual std::string getContentText() { return std::string(); }

    virtual void keyboardShown() {}
    virtual void keyboardHidden() {}
};

class IMEDispatcher {
public:
    static IMEDispatcher* getInstance();

    bool attach(IMEDelegate* delegate);
    bool detach(IMEDelegate* delegate);
    IMEDelegate* getAttached() const { return m_attached; }
    bool isKeyboardShown() const { return m_keyboardShown; }

    // From the platform (or tests): typed text and backspace go to the attached delegate.
    void dispatchInsertText(const std::string& text);
    void dispatchDeleteBackward();
    void dispatchKeyboardShown();
    void dispatchKeyboardHidden();

    // Called with true when a delegate attaches and false when the last one detaches. Null: none.
    void setKeyboardHook(std::function<void(bool show)> hook) { m_keyboardHook = std::move(hook); }

    // Detaches the attached delegate without asking it and forgets the keyboard state (tests).
    void reset();

private:
    friend class IMEDelegate;
    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    std::vector<IMEDelegate*> m_delegates;
    IMEDelegate* m_attached = nullptr;
    bool m_keyboardShown = false;
    std::function<void(bool)> m_keyboardHook;
};

}  // namespace engine
