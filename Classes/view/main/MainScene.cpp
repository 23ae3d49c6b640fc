/*
 * Builds the hub scene from the navigation bar and the player header and turns bar touches into
 * view switches. A touch stores the new index, finds its view through the hub table and passes it
 * to the base scene, then finishes the guide step tied to that entry if it is the current one.
 * Entering the scene picks between starting the tutorial run and unlocking the bar, with a login
 * bonus request when no quest is running. Server answers go through afterReply before they open a
 * dialog or a result box.
 */
#include "view/main/MainScene.h"

#include <string>
#include <utility>

#include "GameLog.h"
#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "data/PlayerDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "guilde/GuideGate.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIMessageBox.h"
#include "Net/NetRequest.h"
#include "uicontroll/ResultBox.h"
#include "view/main/HubTable.h"
#include "view/main/LoginAward.h"
#include "view/main/NavBar.h"
#include "view/main/PlayerHeadInfo.h"
#include "view/storehouse/LackMoneyDialog.h"

namespace {
constexpr const char* kMusic = "music/mainScene.mp3";
// Lack of gems in the purchase answer.
constexpr int kBuyApNoMoney = 3;

}  // namespace

CMainScene::CMainScene() {
    CGameMsgHandlerManager* registry = CGameMsgHandlerManager::getHinstance();
    registry->Register<CMainScene, kMsgG2CBuyAP, net_protocol::G2CBuyAP>(this,
                                                                         &CMainScene::_onBuyActionResult);
    registry->Register<CMainScene, kMsgG2CLoginBonus, net_protocol::G2CLoginBonus>(
        this, &CMainScene::_onLoginAwardResult);
    // Two message codes share one handler because both carry G2CLoginBonus; the handler drops a
    // message whose received() is set.
    registry->Register<CMainScene, kMsgG2CLoginBonusReceived, net_protocol::G2CLoginBonus>(
        this, &CMainScene::_onLoginAwardResult);

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_navBar = CNavBar::getHinstance();
    m_navBar->setItemTouchedCall(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CMainScene::onNavbarButtonClicked)));
    m_navBar->setPosition(win.width - 80, win.height / 2);
    m_navBar->setAnchorPoint(engine::Vec2(0, 0));
    addChild(m_navBar, kBarZOrder);

    m_headInfo = CPlayerHeadInfo::getHinstance();
    m_headInfo->setPosition(225, 576);
    addChild(m_headInfo, kBarZOrder);
    // Selecting on the bar does not run the touched callback, so this only highlights the starting
    // entry and switches no view.
    m_navBar->setSelected(m_curIndex);
}

CMainScene::~CMainScene() {
    // Nothing here may ask for a singleton: that would build one while the scene goes away.
    if (CSingleton<CMainScene>::m_this == this) CSingleton<CMainScene>::m_this = nullptr;
    releaseHubSingletons();
}

engine::Node* CMainScene::viewForIndex(int index) {
    const SHubEntry* entry = hubEntry(index);
    return entry != nullptr ? entry->view() : nullptr;
}

void CMainScene::setCurrentIndex(int index) {
    m_curIndex = index;
    m_navBar->setSelected(index);
}

// The index is stored even when no view belongs to it. After switchToView(12) the old view stays
// on the stage, no row of the bar is highlighted and getCurrentIndex() returns 12.
void CMainScene::switchToView(int index) {
    setCurrentIndex(index);
    // Every content view is reached with the bar (the map hides it inside a city and shows it again).
    if (hubEntry(index) != nullptr) m_navBar->setVisible(true);
    // Only real indexes switch: anything else (negative, 12 and above) keeps the current view.
    engine::Node* view = viewForIndex(index);
    // The qualified call skips this class's override, whose only addition is selecting the index
    // that setCurrentIndex has already selected.
    if (view != nullptr) CSceneBase::switchToView(view);
}

void CMainScene::switchToView(engine::Node* view) {
    CSceneBase::switchToView(view);
    m_navBar->setSelected(m_curIndex);
}

void CMainScene::onNavbarButtonClicked(engine::Node*) {
    const int index = m_navBar->getCurrentSelect();
    CGameLog("Touched:%d", index);
    switchToView(index);
    // Read after the switch, so the comparison uses the guide step as the new view left it. A
    // guideStep of 0 marks an entry tied to no step.
    const int step = CGuideGate::getCurrentStepId();
    CGameLog("curIndex,%d", step);
    const SHubEntry* entry = hubEntry(index);
    if (entry != nullptr && entry->guideStep != 0 && step == entry->guideStep)
        CGuideGate::finishStepIf(entry->guideStep, m_navBar);
}

void CMainScene::onEnter() {
    CSceneBase::onEnter();
    m_navBar->setVisible(true);
    CGuideGate::clearStopRequest();
    engine::AudioEngine::getInstance()->playBackgroundMusic(kMusic, true);

    const CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    const bool questRunning = data->getQuestState().current_quest_id() != 0;
    // A quest id of 0 means no quest is running. The early return keeps the bar from being dragged
    // and sends no bonus request during the tutorial; with a quest running, dragging is allowed
    // but the request is still held back.
    if (!CGuideGate::isTutorialOver(data->getGuideStep()) && !questRunning) {
        CGuideGate::startRun();
        m_navBar->setDragEnable(false);
        return;
    }
    CGuideGate::removeTouchGate();
    m_navBar->setDragEnable(true);
    if (!questRunning) CNetRequest::send(kMsgC2GGetLoginBonus, kMsgG2CLoginBonus);
}

void CMainScene::_onBuyActionResult(net_protocol::G2CBuyAP& msg) {
    const int result = msg.result();
    // The lambda takes the number by value, so it does not depend on the message reference when it
    // runs.
    CNetRequest::afterReply([result] {
        if (result == kBuyApNoMoney) {
            CLackMoneyDialog::getHinstance()->show();
            return;
        }
        uictl::showResultBox("apBuyResult", result);
    });
}

void CMainScene::_onLoginAwardResult(net_protocol::G2CLoginBonus& msg) {
    if (msg.received()) return;
    // Copied for the same reason: the lambda owns its message.
    net_protocol::G2CLoginBonus bonus = msg;
    CNetRequest::afterReply([bonus] { CLoginAward::getHinstance()->onLoginAwardResult(bonus); });
}
