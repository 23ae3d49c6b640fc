#pragma once
// The entry screens on the fake server: a client that has loaded, received the gate's list and shows
// the login view, with helpers for the steps every entry test takes.

#include <string>

#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "ScreenFixture.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUIMessageBox.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/login/RoleCreate.h"
#include "view/login/ServerManager.h"

namespace entrytest {

inline std::string text(const std::string& key) { return (*CStringConfig::getHinstance())[key]; }

class EntryScreenTest : public testsupport::ScreenTest {
protected:
    // The login view on the stage with the gate's list received.
    bool reachLogin() {
        if (!finishLoading()) return false;
        return client().stepUntil(
            [] {
                return engine::Director::getInstance()->getRunningScene() == CLoginScene::m_this &&
                       CLoginScene::m_this != nullptr && CLoginView::m_this != nullptr &&
                       CLoginView::m_this->getParent() != nullptr && !NetServer::isConnected() &&
                       CLoginView::m_this->getTargetServerInfo().id() == kGameServerId;
            },
            120);
    }
    // Start pressed and the login sent to the game server.
    bool pressStart() {
        if (!client().tap(CLoginView::getHinstance()->getStartButton())) return false;
        return client().stepUntil([&] { return server().hasSent(kMsgC2PLoginVostrik); }, 60);
    }
    // The login answered without a role: role creation on the stage.
    bool reachRoleCreation() {
        if (!reachLogin() || !pressStart()) return false;
        server().reply(kMsgP2CLogin, net_protocol::P2CLogin());
        return client().stepUntil(
            [] {
                return CRoleCreate::m_this != nullptr && CRoleCreate::m_this->getNameField() != nullptr &&
                       CRoleCreate::m_this->getParent() != nullptr;
            },
            30);
    }
    int logCount(const std::string& part) {
        int n = 0;
        for (const std::string& line : client().log())
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }
    // Asks the gate again and waits until its list has been handled.
    bool refetchServerList() {
        const int lists = logCount("recv code : 5000001");
        CServerManager::getHinstance()->reauestServerList();
        return client().stepUntil([&] { return logCount("recv code : 5000001") > lists; }, 30) &&
               (client().step(1), true);
    }
    int boxCount() { return static_cast<int>(client().findAll<GUIMessageBox>().size()); }
    // The title of the only message box, "" when there is not exactly one.
    std::string boxTitle() {
        std::vector<GUIMessageBox*> boxes = client().findAll<GUIMessageBox>();
        if (boxes.size() != 1 || boxes.front()->getTitle() == nullptr) return "";
        auto* label = dynamic_cast<engine::LabelTTF*>(boxes.front()->getTitle());
        return label != nullptr ? label->getString() : "";
    }
};

inline net_protocol::P2CRoleProfile profile(std::uint64_t id, const std::string& name, int type) {
    net_protocol::P2CRoleProfile role;
    role.set_role_id(id);
    role.set_name(name);
    role.set_type(static_cast<net_protocol::ERoleType>(type));
    return role;
}

}  // namespace entrytest
