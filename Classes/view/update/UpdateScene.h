#pragma once
// The update scene: before login it compares the installed data version ("ver.txt") with the one the
// update server publishes. A new minor version is offered as a package (downloaded with a moving bar,
// installed, then the player is asked to restart); a new major version sends the player to a new
// installer. The login view asks first (without a question) and pushes this scene when there is
// something new; the question is asked here.
//
// Each package is installed at most once in a run: a package that leaves the installed data naming the
// same package again (it did not bring the published version) stops the update with a message instead of
// downloading it for ever.

#include <set>
#include <string>

#include "Singleton.h"
#include "view/SceneBase.h"

class GUILabelFont;
class GUIProgressBar;
class GUIMessageBox;

class CUpdateScene : public CSceneBase, public CSingleton<CUpdateScene> {
public:
    CUpdateScene();
    ~CUpdateScene() override;
    static CUpdateScene* create() { return getHinstance(); }

    // Reads "ver.txt", then the synchronous check of the update server.
    bool checkUpdate();
    // The installed version and the package id from "ver.txt" (data folder first, else the package),
    // stored in the settings and the public data.
    bool loadVerConfig();
    // The login view's first check: it shows no question (the pushed scene asks).
    bool precheck();
    // False once an update was given up in this run (the login view then stops asking).
    bool shouldCheck() const { return !m_gaveUp; }

    void onHaveUpdate(engine::Node* sender);
    void onNoUpdate(engine::Node* sender);
    void onUpdateProgress(engine::Node* sender);
    void onUpdateError(engine::Node* sender);
    void onUpdateEnd(engine::Node* sender);

    void onUpdateResourcesSelect(engine::Node* box);
    void onDownloadNewApkSelect(engine::Node* box);
    void onRetry(engine::Node* box);
    void onReboot(engine::Node* box);
    void onCancelBtn(engine::Node* sender);
    void onGiveUp(engine::Node* box);

    void onEnterTransitionDidFinish() override;

    // The major version: the text before the first "." (the whole text without one).
    static std::string majorOf(const std::string& version);

    const std::string& getInstalledVersion() const { return m_installedVersion; }
    const std::string& getPackageId() const { return m_packageId; }
    bool isAsking() const { return m_asking; }
    GUIProgressBar* getProgressBar() const { return m_progressBar; }
    GUILabelFont* getProgressLabel() const { return m_progressLabel; }

private:
    GUIMessageBox* showBox(const std::string& key, bool twoButtons, engine::SEL_CallFuncN handler);
    void startPackage();

    std::string m_installedVersion;
    std::string m_packageId;
    std::string m_updatingId;              // the package being downloaded
    std::set<std::string> m_installedIds;  // packages installed in this run
    bool m_asking = true;
    bool m_precheck = false;
    bool m_gaveUp = false;
    GUIProgressBar* m_progressBar = nullptr;  // child
    GUILabelFont* m_progressLabel = nullptr;  // child
};
