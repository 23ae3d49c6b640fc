#pragma once
// Nearby players (hub entry 2): the players the server reports near the player's position as heads on a
// radar, a panel on the one touched with challenge, friendship and mail, the player's own ranking place
// and points, and the challenge's answer that opens the battle.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "uicontroll/TouchableSprite.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"
#include "uicontroll/TouchPriority.h"

class CImageItemNode;
class GUIButton;
class GUIKeyValueLabel;
class GUILabelFont;
namespace engine {
class DrawNode;
class LabelAtlas;
}  // namespace engine

// One touchable head on the radar.
class nearbyPlayerIcon : public TouchableSprite {
public:
    static nearbyPlayerIcon* create(const std::string& frameName);
};

// The radar: rings drawn around its origin and a touchable background holding the heads.
class CRadar : public engine::Node {
public:
    // Tries to find a free place on a ring before a head is put on the last point tried: a ring holds only
    // a handful of heads 80 apart, and a long list would otherwise search for ever.
    static constexpr int kMaxPlacementTries = 64;
    static constexpr float kMinDistance = 80.f;

    static CRadar* create(int radius, int rings);
    ~CRadar() override;

    void setBackgroundCallback(engine::CallFuncN* callback);
    void addPlayerInfo(engine::Node* icon, int ring);
    void clearPlayerInfoList();
    // The touch-end callback of every head placed from now on.
    void setTouchCallback(engine::CallFuncN* callback);

    const std::vector<engine::Node*>& getIcons() const { return m_icons; }
    TouchableSprite* getBackground() const { return m_background; }
    // The random numbers placement draws (lrand48 by default; tests give their own).
    static void setRandomSource(std::function<long()> source);
    int lastPlacementTries() const { return m_lastTries; }

private:
    CRadar() = default;
    bool initRadar(int radius, int rings);
    engine::Vec2 _getPosByDistance(int ring);

    int m_radius = 240;
    int m_rings = 3;
    TouchableSprite* m_background = nullptr;       // child
    engine::DrawNode* m_drawing = nullptr;         // child
    engine::CallFuncN* m_touchCallback = nullptr;  // retained
    std::vector<engine::Node*> m_icons;            // children of the background
    int m_lastTries = 0;
};

// The panel describing the player touched; its tag is the player's index in the nearby list.
class CLocationPlayerInfo : public engine::Node {
public:
    static constexpr int kButtonPriority = touchprio::kChallengeButtons;
    static CLocationPlayerInfo* create();

    void setOnPkClick(engine::CallFuncN* callback);
    void setAddFriendClick(engine::CallFuncN* callback);
    void setSendEmilClick(engine::CallFuncN* callback);
    void show(const net_protocol::G2CGetNearRoleList_RoleData& role);

    GUILabelFont* getNameLabel() const { return m_name; }
    GUIKeyValueLabel* getLevelLabel() const { return m_level; }
    GUIKeyValueLabel* getDistanceLabel() const { return m_distance; }
    GUIKeyValueLabel* getBonusLabel() const { return m_bonus; }
    GUIKeyValueLabel* getPointsLabel() const { return m_points; }
    GUIButton* getPkButton() const { return m_pk; }
    GUIButton* getFriendButton() const { return m_friend; }
    GUIButton* getMailButton() const { return m_mail; }
    TouchableSprite* getHead() const { return m_head; }

    // The battle bonus in percent for a distance in metres.
    static int bonusFor(int metres);

private:
    CLocationPlayerInfo() = default;
    bool initPanel();

    TouchableSprite* m_head = nullptr;
    GUIKeyValueLabel* m_level = nullptr;
    GUILabelFont* m_name = nullptr;
    GUIKeyValueLabel* m_distance = nullptr;
    GUIKeyValueLabel* m_bonus = nullptr;
    GUIKeyValueLabel* m_points = nullptr;
    GUIButton* m_pk = nullptr;
    GUIButton* m_friend = nullptr;
    GUIButton* m_mail = nullptr;
};

class CChallengeView : public CHubView, public CSingleton<CChallengeView> {
public:
    // The Part's check: a challenge needs more than this many action points (plus bonus), though the
    // server takes exactly 5: a player with 5 is sent to the purchase first.
    static constexpr int kMinActionPoints = 5;
    static constexpr int kChallengeTask = 70000;  // its map is the challenge's battle background

    CChallengeView();
    ~CChallengeView() override;

    void setMyRankAndPower(int rank, int power);
    void onShowRank(engine::Node*);
    void onRefreshPlayer(engine::Node*);
    void onPlayerClick(engine::Node* icon);
    void onBackgroundTouched(engine::Node*);
    void onPkWithPlayer(engine::Node*);
    void onAddFriend(engine::Node*);
    void onSendEmail(engine::Node*);
    void onLocationChanged();
    void onLocationTimeout();
    void onFunctionBtnClicked(engine::Node*) {}

    void _onNearRoleList(net_protocol::G2CGetNearRoleList& msg);
    void _onApplyBuddy(net_protocol::G2CApplyBuddy& msg);
    void _onPvp(net_protocol::G2CPVP& msg);

    const net_protocol::G2CGetNearRoleList& getNearList() const { return m_near; }
    CRadar* getRadar() const { return m_radar; }
    CLocationPlayerInfo* getPanel() const { return m_panel; }
    CImageItemNode* getRankItem() const { return m_rankItem; }
    CImageItemNode* getPowerItem() const { return m_powerItem; }
    GUIButton* getRankButton() const { return m_rankButton; }
    GUIButton* getRefreshButton() const { return m_refreshButton; }
    bool isWaitingForLocation() const { return m_waitingLocation; }

protected:
    void onSetUp() override;
    void onEnterView() override;
    void onLeaveView() override;

private:
    // The entry the panel shows, or null when its tag names none of the current list.
    const net_protocol::G2CGetNearRoleList_RoleData* panelEntry() const;
    void askNearList();

    net_protocol::G2CGetNearRoleList m_near;
    bool m_iconTouched = false;
    bool m_waitingLocation = false;
    int m_rank = 0;
    int m_power = 0;
    CRadar* m_radar = nullptr;
    CLocationPlayerInfo* m_panel = nullptr;
    CImageItemNode* m_rankItem = nullptr;
    CImageItemNode* m_powerItem = nullptr;
    GUIButton* m_rankButton = nullptr;
    GUIButton* m_refreshButton = nullptr;
};
