#include "view/login/LogOff.h"

#include "GameLog.h"
#include "Net/NetServer.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/scene/Director.h"
#include "Net/NetRequest.h"
#include "view/Waiting.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/main/HomeView.h"

namespace entry {

void logOffToLogin() {
    CGameLog("log off to the login screen");
    // Our own close: nothing to report.
    CPublicDataManager::getHinstance()->setExpectedDisconnect(true);
    NetServer::Close();
    CNetRequest::reset();
    if (CWaiting::m_this != nullptr) CWaiting::m_this->hide();
    if (CHomeView::m_this != nullptr) CHomeView::m_this->clearNewMsgState();
    CPlayerDataManager::getHinstance()->clearCurrentPlayerData();

    CLoginScene* scene = CLoginScene::getHinstance();
    scene->setDefaultView(scene);
    CLoginView* view = CLoginView::getHinstance();
    if (scene->getCurrentView() == nullptr)
        scene->runWithView(view);
    else
        scene->switchToView(view);
    // A battle pushed over the hub goes with it: the hub never comes back on the stage on the way.
    engine::Director::getInstance()->replaceAllScenes(scene);
}

}  // namespace entry
