/*
 * Builds the loading screen and queues the tables in the constructor, but nothing loads until the
 * scene is fully on the stage and starts the queue. The queue then calls onProgress after a loader
 * has run, and the bar shows the queue's percentage. At 100 the hand-off runs once: the network
 * first, then the server list request, then the login scene. The last two steps go through one
 * static set of hooks, so they can be replaced before loading ends.
 */
#include "view/loading/LoadingScene.h"

#include "GameLog.h"
#include "Net/NetServer.h"
#include "Tools.h"
#include "data/PublicDataManager.h"
#include "engine/actions/InstantActions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "res/ResConfig.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"
#include "view/loading/ResLoading.h"
#include "view/login/LoginScene.h"
#include "view/login/ServerManager.h"

namespace {
CLoadingScene::HandOffHooks& handOff() {
    static CLoadingScene::HandOffHooks hooks;
    return hooks;
}

}  // namespace

// Replaces the whole set: a step given in an earlier call and left empty in this one goes back to
// its default.
void CLoadingScene::setHandOffHooks(HandOffHooks hooks) { handOff() = std::move(hooks); }

CLoadingScene::CLoadingScene() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(38, 38, 50, 255)));

    if (engine::Sprite* tip = CTools::createSprite("ui/loading/loadingTip.png", "wufachakan.png")) {
        tip->setPosition(win.width / 2, win.height / 2 + 50);
        addChild(tip);
    }

    CTools::setFontInfo(30, engine::Color3B(255, 0, 0), "");
    m_progressBar = GUIProgressBar::create("ui/loading/bar_1.png", "ui/loading/bar_0.png");
    m_progressBar->setPosition(win.width / 2, win.height / 2 - 100);
    m_progressBar->enableLabel(true);
    m_progressBar->updateLabel("0%", 1);
    // The percentage reads at a glance on the bar, filled or not: large, white, outlined in black.
    if (GUILabelFont* label = m_progressBar->getLabel()) {
        label->setFontSize(kPercentSize);
        label->setColor(engine::Color3B(255, 255, 255));
        if (engine::LabelTTF* text = label->getTextLabel()) text->enableStroke(engine::Color3B(0, 0, 0), 2);
    }
    addChild(m_progressBar);
    CTools::setFontInfo(30, engine::Color3B(255, 255, 255), "");

    // Set before the queue is started, so the first loader's step is already reported.
    CResLoading::getHinstance()->setProgressChangeCallback(
        engine::CallFunc::create(this, ENGINE_CALLFUNC(CLoadingScene::onProgress)));

    CPublicDataManager* data = CPublicDataManager::getHinstance();
    // Size 12 is this scene's own: a label made without a font name would take the default size.
    m_versionLabel = GUILabelFont::create("v" + data->getVersionCode(), "", kLabelSize);
    m_versionLabel->setFontSize(kLabelSize);
    // The font size is set first because x is the label's own width: a longer version text moves
    // right instead of off the left edge.
    m_versionLabel->setPosition(m_versionLabel->getContentSize().width, 40);
    addChild(m_versionLabel);

    m_makerLabel = GUILabelFont::create(kMakerMark, "", kLabelSize);
    m_makerLabel->setFontSize(kLabelSize);
    m_makerLabel->setPosition(win.width - 140, 40);
    addChild(m_makerLabel);

    // Tables load in this order, first in, first out; each needs its file name before its turn
    // comes.
    for (const sLoadingTable& t : loadingTables()) {
        t.table->setLoadingFile(t.file);
        CResLoading::getHinstance()->pushLoading(t.table);
    }
}

CLoadingScene::~CLoadingScene() {
    if (CResLoading::m_this != nullptr) CResLoading::m_this->release();
}

void CLoadingScene::onEnterTransitionDidFinish() {
    CSceneBase::onEnterTransitionDidFinish();
    CTools::setFontSize(20);
    CResLoading::getHinstance()->Loading();
}

void CLoadingScene::onProgress() {
    const int p = CResLoading::getHinstance()->getLoadPercentage();
    m_progressBar->setPercentage(static_cast<float>(p));
    m_progressBar->updateLabel(std::to_string(p) + "%", 1);
    // The percentage is a share of the loaders waiting at each step: with three left it shows 33,
    // then 50, then 100. The flag is set before the hand-off, so a later 100 cannot run it again.
    if (p != 100 || m_handedOver) return;
    m_handedOver = true;

    NetServer::InitServer();
    const HandOffHooks& hooks = handOff();
    if (hooks.requestServerList)
        hooks.requestServerList();
    else
        CServerManager::getHinstance()->reauestServerList();
    if (hooks.enterLogin)
        hooks.enterLogin();
    else
        CLoginScene::enterFromLoading();
}
