#pragma once
// The back and menu keys, sent to every registered delegate (in registration order).
// Changes made during a dispatch apply after it. Delegates are not retained; a destroyed delegate
// removes itself.

#include <vector>

namespace engine {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

enum class KeypadKey { Back, Menu };

class KeypadDispatcher {
public:
    KeypadDispatcher();
    ~KeypadDispatcher();

    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    // True when some delegate got the key.
    bool dispatchKeypad(KeypadKey key);

private:
    friend class KeypadDelegate;
    void forgetDelegate(const KeypadDelegate* delegate);
    struct Pending {
        bool add;
        KeypadDelegate* delegate;
    };
    std::vector<KeypadDelegate*> m_delegates;
    std::vector<Pending> m_pending;
    bool m_dispatching = false;
};

}  // namespace engine
