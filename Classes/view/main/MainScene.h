#pragma once
// The hub: one content view at a time, chosen by its index.

#include "Singleton.h"
#include "view/SceneBase.h"

// The main scene's content views, in navigation-bar order.
enum View_Enum {
    kHomeView = 0,
    kScanView = 1,
    kChallengeView = 2,
    kMapView = 3,
    kShopView = 4,
    kTeamView = 5,
    kStrengthenView = 6,
    kStoreHouseView = 7,
    kSocialView = 8,
    kAchieveView = 9,
    kTuJianView = 10,
    kSettingView = 11,
    kViewCount = 12,
};

class CMainScene : public CSceneBase, public CSingleton<CMainScene> {
public:
    CMainScene();
    ~CMainScene() override;

    using CSceneBase::switchToView;
    void switchToView(int index);
    int getCurrentIndex() const { return m_curIndex; }

private:
    int m_curIndex = kHomeView;
};
