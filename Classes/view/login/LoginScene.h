#pragma once
// The login scene: holds the login view (later role creation), the version and the maker's mark. Once
// it is on the stage the scenes before it (loading, or the main scene after a log-off) are let go.

#include "Singleton.h"
#include "view/SceneBase.h"

class GUILabelFont;

class CLoginScene : public CSceneBase, public CSingleton<CLoginScene> {
public:
    static constexpr const char* kMusic = "music/biaoti.mp3";

    CLoginScene();
    ~CLoginScene() override;

    void onEnterTransitionDidFinish() override;
    // The version and the maker's mark belong to the login view: role creation and the story that
    // follows it show without them.
    void switchToView(engine::Node* view) override;

    GUILabelFont* getVersionLabel() const { return m_versionLabel; }
    GUILabelFont* getMakerLabel() const { return m_makerLabel; }

    // What the loading scene does at 100 %: the login scene with the login view replaces it.
    static void enterFromLoading();

private:
    void refreshVersion();

    GUILabelFont* m_versionLabel = nullptr;  // child
    GUILabelFont* m_makerLabel = nullptr;    // child
};
