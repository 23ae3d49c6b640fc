#pragma once
// The base of every game scene: shows one view (a layer or node) at a time and handles the back key
// while it is the visible scene.

#include <functional>

#include "engine/input/KeypadDispatcher.h"
#include "engine/scene/Scene.h"

class CSceneBase : public engine::Scene, public engine::KeypadDelegate {
public:
    CSceneBase();
    ~CSceneBase() override;

    // Adds the view and makes it current; an earlier current view stays where it is.
    void runWithView(engine::Node* view);
    // Replaces the current view (removed with cleanup) by `view`; nothing happens if it is current.
    virtual void switchToView(engine::Node* view);
    void setDefaultView(engine::Node* view) { m_defaultView = view; }
    engine::Node* getDefaultView() const { return m_defaultView; }
    void switchToDefaultView() {}
    engine::Node* getCurrentView() const { return m_currentView; }

    // Back key: closes the in-game web view when it is open, otherwise shows the exit prompt.
    void keyBackClicked() override;
    void keyMenuClicked() override {}

    // Only the visible scene listens to the keypad: from the end of its entering transition to the
    // start of its exit transition.
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    // How the back key reaches the web view and the exit prompt, which live with the settings screens.
    struct BackKeyHooks {
        std::function<bool()> isWebViewOpen;  // default: never open
        std::function<void()> closeWebView;
        std::function<void()> showExitPrompt;  // default: nothing
    };
    static void setBackKeyHooks(BackKeyHooks hooks);
    static const BackKeyHooks& backKeyHooks();

protected:
    engine::Node* m_defaultView = nullptr;
    engine::Node* m_currentView = nullptr;

private:
    bool isOwnChild(const engine::Node* node) const;
};
