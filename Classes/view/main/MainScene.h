#pragma once
// The hub: one content view at a time, chosen by its index on the navigation bar; the player's header;
// the answers to the action-point purchase and the daily login bonus.
//
// The scene owns its views' lifetime: when it is destroyed (the player goes back to login) it lets go of
// the bar, the header, every content view and its dialogs, so the next entry builds them afresh.

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "view/SceneBase.h"
#include "view/main/HubTable.h"

class CNavBar;
class CPlayerHeadInfo;

class CMainScene : public CSceneBase, public CSingleton<CMainScene> {
public:
    static constexpr int kBarZOrder = 20;

    CMainScene();
    ~CMainScene() override;

    // Stores the index and selects it on the bar; only 0 to 11 change the view.
    void switchToView(int index);
    void switchToView(View_Enum index) { switchToView(static_cast<int>(index)); }
    // The scene's view switch, then the bar shows the current index.
    void switchToView(engine::Node* view) override;
    void setCurrentIndex(int index);
    int getCurrentIndex() const { return m_curIndex; }
    // The content view of an index, created on first use; null outside 0 to 11.
    static engine::Node* viewForIndex(int index);

    void onEnter() override;

    void onNavbarButtonClicked(engine::Node* bar);
    void _onBuyActionResult(net_protocol::G2CBuyAP& msg);
    void _onLoginAwardResult(net_protocol::G2CLoginBonus& msg);

    CNavBar* getNavBar() const { return m_navBar; }
    CPlayerHeadInfo* getHeadInfo() const { return m_headInfo; }

private:
    int m_curIndex = kHomeView;
    CNavBar* m_navBar = nullptr;            // child
    CPlayerHeadInfo* m_headInfo = nullptr;  // child
};
