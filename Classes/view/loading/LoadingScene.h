#pragma once
// The first scene: queues the twenty configuration tables, shows their progress one table per frame and,
// at 100 %, starts the network, asks for the server list and hands over to the login scene.
// The singleton holds one reference of its own (the director another while it runs): whoever is done
// with the loading scene (the login scene, once it is on the stage) releases CLoadingScene::m_this.

#include <functional>

#include "Singleton.h"
#include "view/SceneBase.h"

class GUIProgressBar;
class GUILabelFont;

class CLoadingScene : public CSceneBase, public CSingleton<CLoadingScene> {
public:
    // Text of the small maker's mark at the bottom right.
    static constexpr const char* kMakerMark = "varnok";
    static constexpr float kLabelSize = 12;
    static constexpr float kPercentSize = 24;  // the percentage on the bar

    CLoadingScene();
    // Destroys the loading queue with it (the queue's callback points here).
    ~CLoadingScene() override;

    void onEnterTransitionDidFinish() override;

    // Run after each loader: shows the percentage; at 100 % starts the hand-off (once).
    void onProgress();

    GUIProgressBar* getProgressBar() const { return m_progressBar; }
    GUILabelFont* getVersionLabel() const { return m_versionLabel; }
    GUILabelFont* getMakerLabel() const { return m_makerLabel; }
    bool hasHandedOver() const { return m_handedOver; }

    // What happens at 100 % after the network is started. By default the server manager asks the gate for
    // the list and the login scene with the login view replaces this scene; tests of the loading screen
    // alone replace either step (an empty member keeps the default).
    struct HandOffHooks {
        std::function<void()> requestServerList;
        std::function<void()> enterLogin;
    };
    static void setHandOffHooks(HandOffHooks hooks);

private:
    GUIProgressBar* m_progressBar = nullptr;
    GUILabelFont* m_versionLabel = nullptr;
    GUILabelFont* m_makerLabel = nullptr;
    bool m_handedOver = false;
};
