/*
 * Fills the callback tables through which the network layer, the player data and the scenes' back
 * key reach concrete screens, so those layers need not call the views themselves. installGameHooks
 * is the single entry point, and the application's constructor runs it before the launch sequence.
 * Most handlers look up their target when they are called, not when they are installed, so a
 * screen may come and go in between. Handlers that read m_this directly test it for null first
 * where they go on to use the object.
 */
#include "app/GameHooks.h"

#include "Net/MessageDispatch.h"
#include "Net/NetHooks.h"
#include "data/PublicDataManager.h"
#include "guilde/GuideGate.h"
#include "engine/actions/InstantActions.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIMessageBox.h"
#include "Net/NetRequest.h"
#include "data/PlayerDataManager.h"
#include "engine/scene/Director.h"
#include "uicontroll/ResultBox.h"
#include "view/Waiting.h"
#include "view/fight/fightSystem/FightControl.h"
#include "view/login/LogOff.h"
#include "view/login/LoginScene.h"
#include "view/main/GuideScreens.h"
#include "view/main/HomeView.h"
#include "view/main/MainScene.h"
#include "view/SceneBase.h"
#include "view/settings/ExitShow.h"
#include "view/settings/Setting.h"
#include "view/settings/WebView.h"

namespace {
// Only a lost connection gets an OK callback, which hands control to the dispatcher's _onNetError;
// for other kinds the box is shown with no callback set here. When no box can be made, nothing is
// shown and _onNetError is not reached from here.
void showConnectionBox(ENetMessageBox kind) {
    GUIMessageBox* box = uictl::makeResultBox("lianjieshibai");
    if (box == nullptr) return;
    if (kind == ENetMessageBox::kConnectionLost) {
        box->setCallBack(engine::CallFuncN::create(CMessageDispatch::getHinstance(),
                                                   ENGINE_CALLFUNC_N(CMessageDispatch::_onNetError)));
    }
    box->show();
}
void openHub() {
    CMainScene* scene = CMainScene::getHinstance();
    // The home view is put into the scene before the director switches to it.
    scene->runWithView(CHomeView::getHinstance());
    engine::Director::getInstance()->replaceScene(scene);
}

void showResult(const std::string& title, std::function<void()> onOk) {
    GUIMessageBox* box = GUIMessageBox::createWithOneButton(GUIMessageBox::kDefaultPanel,
                                                            uictl::kResultBoxWidth, uictl::kResultBoxHeight);
    if (box == nullptr) return;
    box->setTitle(title);
    // onOk is captured by value because the box outlives this call; an empty function is never
    // wrapped, as calling it would throw.
    if (onOk) box->setCallBack(engine::CallFuncN::create([onOk](engine::Node*) { onOk(); }));
    box->show();
}

void installPlayerDataHooks() {
    CPlayerDataManager::Hooks& hooks = CPlayerDataManager::hooks();
    hooks.openHub = openHub;
    hooks.resumeQuest = [](const net_protocol::G2CGetQuest& quest) {
        CFightControl::getHinstance()->resumeQuest(quest);
    };
    hooks.showResult = showResult;
    hooks.isOnLoginScene = [] {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        // Without the null test, no running scene and no login scene would compare equal and count
        // as being on the login screen.
        return running != nullptr && running == CLoginScene::m_this;
    };
}
}  // namespace

void installGameHooks() {
    installPlayerDataHooks();
    NetHooks& hooks = netHooks();
    hooks.showConnectionLostBox = showConnectionBox;
    hooks.showWaiting = [](float timeout) { CWaiting::getHinstance()->show(timeout); };
    hooks.hideWaiting = [] {
        if (CWaiting::m_this != nullptr) CWaiting::m_this->hide();
    };
    hooks.isWaitingShown = [] { return CWaiting::m_this != nullptr && CWaiting::m_this->isShown(); };
    hooks.isDisconnectExpected = [] { return CPublicDataManager::getHinstance()->isExpectedDisconnect(); };
    hooks.frameHandled = &CNetRequest::onFrameHandled;
    // The OK of the lost-connection box and of a kick outside the login screen.
    hooks.logOff = &entry::logOffToLogin;
    hooks.destroyGuideController = &CGuideGate::destroyController;
    CGuideGate::setScreens(hubGuideScreens());
    // Without player data there is nothing to announce, so the pass ends silently.
    hooks.dispatchPassDone = [] {
        if (CPlayerDataManager::m_this != nullptr) CPlayerDataManager::m_this->announceChanges();
    };

    CSceneBase::BackKeyHooks back;
    back.isWebViewOpen = [] { return CWebView::m_this != nullptr && CWebView::m_this->isWebViewVisible(); };
    back.closeWebView = [] {
        if (CWebView::m_this != nullptr) CWebView::m_this->removeWebView(nullptr);
    };
    back.showExitPrompt = [] { CExitShow::getHinstance()->show(); };
    CSceneBase::setBackKeyHooks(back);
}
