/*
 * Sets up the login scene with its two corner labels and shows them only beside the login view.
 * Entering from loading installs the view before the director swaps scenes, so the scene arrives
 * complete. Once it is on the stage it drops the earlier scenes, applies the stored volumes, reads
 * the version again and starts the music.
 */
#include "view/login/LoginScene.h"

#include "Tools.h"
#include "data/LocalSettings.h"
#include "data/PublicDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUILabelFont.h"
#include "view/loading/LoadingScene.h"
#include "view/login/EntryCommon.h"
#include "view/login/LoginView.h"
#include "view/main/MainScene.h"

namespace {
constexpr int kLabelZOrder = 10;
}  // namespace

CLoginScene::CLoginScene() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    CTools::setFontInfo(20, engine::Color3B(255, 0, 0), "");
    CTools::setFontInfo(30, engine::Color3B(255, 255, 255), "");

    // Created empty: refreshVersion fills and places it, so the label must exist before that call.
    m_versionLabel = GUILabelFont::create("");
    addChild(m_versionLabel, kLabelZOrder);
    refreshVersion();

    m_makerLabel = GUILabelFont::create(CLoadingScene::kMakerMark);
    m_makerLabel->setPosition(win.width - 140, 40);
    addChild(m_makerLabel, kLabelZOrder);
}

CLoginScene::~CLoginScene() {}

void CLoginScene::refreshVersion() {
    m_versionLabel->updateData("v" + CPublicDataManager::getHinstance()->getVersionCode());
    // Placed after the text is updated, since x is the width of the new text.
    m_versionLabel->setPosition(m_versionLabel->getContentSize().width, 40);
}

void CLoginScene::switchToView(engine::Node* view) {
    CSceneBase::switchToView(view);
    // Asked after the base class has switched, so the comparison is with the new view.
    const bool login = getCurrentView() == CLoginView::m_this;
    m_versionLabel->setVisible(login);
    m_makerLabel->setVisible(login);
}

void CLoginScene::onEnterTransitionDidFinish() {
    CSceneBase::onEnterTransitionDidFinish();
    // Both are off the stage now: the singleton's reference is the last one, so each goes through its
    // own destructor (the main scene's also lets go of its views' singletons).
    entry::releaseSingleton<CLoadingScene>();
    entry::releaseSingleton<CMainScene>();

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Both volumes are set before the music starts, so it begins at the stored level.
    audio->setBackgroundMusicVolume(settings::musicVolume());
    audio->setEffectsVolume(settings::effectVolume());
    refreshVersion();
    audio->playBackgroundMusic(kMusic, true);
}

void CLoginScene::enterFromLoading() {
    CLoginScene* scene = CLoginScene::getHinstance();
    scene->setDefaultView(scene);
    scene->runWithView(CLoginView::getHinstance());
    engine::Director::getInstance()->replaceScene(scene);
}
