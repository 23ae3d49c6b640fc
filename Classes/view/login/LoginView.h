#pragma once
// The login screen's content: the title, the plate with the chosen game server (touch it for the list)
// and the start button. Start runs the channel login of the host; its success connects to the chosen
// server and sends the member id and token; the answer either carries the account's role (the game is
// entered) or not (role creation).

#include <string>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/scene/Layer.h"
#include "view/login/ServerManager.h"

class GUIButton;
class GUILabelFont;
class TouchableSprite;

class CLoginView : public engine::Layer, public CSingleton<CLoginView> {
public:
    CLoginView();
    ~CLoginView() override;

    void setCurrentSelectServer(const ServerInfo& info);
    const ServerInfo& getTargetServerInfo() const { return m_target; }
    void setCurrentID(const std::string& name, const std::string& passwordHash);
    const std::string& getAccountName() const { return m_accountName; }
    const std::string& getPasswordHash() const { return m_passwordHash; }

    void handleLoginSuccess(net_protocol::P2CLogin& msg);

    void _onStartGame(engine::Node* sender);
    void _onShowServerList(engine::Node* sender);
    void _onServerListGetSuccess(engine::Node* sender);
    void _onSdkLoginSuccess(engine::Node* sender);
    void onConnectOk();

    // Checks for a resource update (the update scene is pushed when there is one), then restores a
    // remembered account.
    void onEnterTransitionDidFinish() override;
    // Makes the hub's navigation bar with its first entry selected.
    void onExit() override;

    GUILabelFont* getServerNameLabel() const { return m_serverName; }
    TouchableSprite* getServerPlate() const { return m_serverPlate; }
    GUIButton* getStartButton() const { return m_startButton; }

private:
    // Whether the open connection goes to the target server (it may be the gate's, during a refetch).
    bool connectedToTarget() const;

    ServerInfo m_target;
    GUILabelFont* m_serverName = nullptr;      // child of the plate
    TouchableSprite* m_serverPlate = nullptr;  // child of the panel
    GUIButton* m_startButton = nullptr;        // child
    std::string m_accountName;
    std::string m_passwordHash;
    bool m_awaitingConnect = false;
};
