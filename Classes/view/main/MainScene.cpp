#include "view/main/MainScene.h"

#include "view/main/HomeView.h"

CMainScene::CMainScene() {}

CMainScene::~CMainScene() {}

void CMainScene::switchToView(int index) {
    if (index < 0 || index >= kViewCount) return;
    m_curIndex = index;
    if (index == kHomeView) CSceneBase::switchToView(CHomeView::getHinstance());
}
