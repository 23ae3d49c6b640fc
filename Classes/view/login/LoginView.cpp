/*
 * Takes the player from a chosen server to the game. The arrival of the server list picks a
 * target, the start button calls the SDK, and the SDK's success either reuses a live connection to
 * the target or opens one. onConnectOk then sends the login, and its reply saves the account and
 * server and goes on to the game or to role creation. m_target and m_awaitingConnect tie these
 * callbacks together. Several of them are held by other singletons, so the destructor takes them
 * back.
 */
#include "view/login/LoginView.h"
#include "TextFormat.h"

#include "GameLog.h"
#include "Net/MessageDispatch.h"
#include "Net/MsgHandlerManager.h"
#include "Net/NetServer.h"
#include "Tools.h"
#include "data/LocalSettings.h"
#include "data/PublicDataManager.h"
#include "engine/actions/InstantActions.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "platform/GameSdk.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/TouchableSprite.h"
#include "Net/NetRequest.h"
#include "view/Waiting.h"
#include "view/loading/LoadingScene.h"
#include "view/login/EntryCommon.h"
#include "view/login/LoginScene.h"
#include "view/login/RoleCreate.h"
#include "view/login/ServerCellItem.h"
#include "view/login/ServerListView.h"
#include "view/main/MainScene.h"
#include "view/main/NavBar.h"
#include "view/main/SystemNotice.h"
#include "view/update/UpdateScene.h"

namespace {
constexpr float kPanelWidth = 300;
constexpr float kPanelHeight = 120;
}  // namespace

CLoginView::CLoginView() {
    init();
    setKeypadEnabled(true);
    // Registered at construction, so the handler is in place before this view can send a login.
    CGameMsgHandlerManager::getHinstance()->Register<CLoginView, kMsgP2CLogin, net_protocol::P2CLogin>(
        this, &CLoginView::handleLoginSuccess);

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Node* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg);
    if (engine::Sprite* title = CTools::createSprite("ui/loading/gameTitle.png")) {
        title->setPosition(win.width / 2, win.height / 2 + 180);
        addChild(title);
    }

    engine::Scale9Sprite* panel = CTools::createScale9("dakuangkuangbeijing.png");
    if (panel != nullptr) {
        panel->setContentSize(engine::Size(kPanelWidth, kPanelHeight));
        panel->setPosition(win.width / 2, 250);
        addChild(panel);
    }
    m_serverPlate = TouchableSprite::create("serverNameBg.png");
    m_serverPlate->setTouchEndCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CLoginView::_onShowServerList)));
    if (panel != nullptr) {
        // In the panel's own coordinates: 150 is half of kPanelWidth, so the plate sits at the
        // middle, (150, 60).
        m_serverPlate->setPosition(150, kPanelHeight / 2);
        panel->addChild(m_serverPlate);
    } else {
        // Without the panel image the plate takes the panel's place on the view itself, so a
        // server can still be chosen.
        m_serverPlate->setPosition(win.width / 2, 250);
        addChild(m_serverPlate);
    }
    // This table text is a placeholder until setCurrentSelectServer writes the name of a server.
    m_serverName = GUILabelFont::create(tableString("fuwuqixuanze"), "", 20);
    m_serverName->setFontSize(20);
    m_serverName->setColor(engine::Color3B(255, 255, 255));
    m_serverName->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The label is a child of the plate, so half the plate's size together with the centred anchor
    // puts it in the middle.
    const engine::Size plate = m_serverPlate->getContentSize();
    m_serverName->setPosition(plate.width / 2, plate.height / 2);
    m_serverPlate->addChild(m_serverName);

    m_startButton =
        GUIButton::create("red_normal.png", "red_down.png", "startGame_normal.png", "startGame_down.png");
    m_startButton->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CLoginView::_onStartGame)));
    m_startButton->setPosition(win.width / 2, 120);
    addChild(m_startButton);

    CServerManager::getHinstance()->setGetListSuccessCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CLoginView::_onServerListGetSuccess)));
}

CLoginView::~CLoginView() {
    // The singletons are reached through m_this with a null check, so one that is already gone is
    // skipped.
    if (CServerManager* servers = CServerManager::m_this) servers->setGetListSuccessCallback(nullptr);
    if (CGameSdk* sdk = CGameSdk::m_this) {
        // Another object may have set its own callback since; only one that still targets this
        // view is cleared. The connect callback below follows the same rule.
        if (sdk->getLoginSuccessCallback() != nullptr &&
            sdk->getLoginSuccessCallback()->getTargetCallback() == this)
            sdk->setLoginSuccessCallback(nullptr);
    }
    if (CMessageDispatch* dispatch = CMessageDispatch::m_this) {
        if (dispatch->getConnectCall() != nullptr && dispatch->getConnectCall()->getTargetCallback() == this)
            dispatch->setConnectCall(nullptr);
    }
    // The loading scene's hand-off made this view; it does not outlive it.
    entry::releaseSingleton<CLoadingScene>();
}

void CLoginView::setCurrentSelectServer(const ServerInfo& info) {
    // The target and the name on the plate change together: the login connects to m_target, so the
    // plate must show the same server.
    m_target = info;
    m_serverName->updateData(CServerCellItem::displayName(info));
}

void CLoginView::setCurrentID(const std::string& name, const std::string& passwordHash) {
    // Held in memory only; handleLoginSuccess writes both to the settings once the server has
    // accepted the login.
    m_accountName = name;
    m_passwordHash = passwordHash;
}

void CLoginView::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // Newer data on the update server: the update scene goes over the login scene and asks.
    CUpdateScene* update = CUpdateScene::getHinstance();
    // precheck runs only when shouldCheck agrees. The update scene is pushed, not swapped in, so
    // the login scene stays beneath it.
    if (update->shouldCheck() && update->precheck()) engine::Director::getInstance()->pushScene(update);
    if (settings::hasRestorableAccount()) setCurrentID(settings::getUsername(), settings::getPassword());
}

void CLoginView::onExit() {
    engine::Layer::onExit();
    // The hub's bar is ready on its first entry by the time the main scene shows. Not while the director
    // lets go of every scene at the end: nothing would show it.
    if (engine::Director::getInstance()->getRunningScene() == nullptr) return;
    CNavBar::getHinstance()->setSelected(kHomeView);
}

void CLoginView::_onServerListGetSuccess(engine::Node* sender) {
    const settings::LastServer last = settings::getLastServer();
    ServerInfo chosen;
    // The last server used wins. Otherwise the first one in list order with a count of zero or
    // more is taken: with counts -1, 12 and 3 it is the second. If none qualifies, the blank entry
    // with id 0 and port 0 stays.
    if (last.usable()) {
        chosen.set_id(last.id);
        chosen.set_name(last.name);
        chosen.set_host(last.ip);
        chosen.set_port(last.port);
        chosen.set_conn_count(0);
    } else {
        chosen.set_id(0);
        chosen.set_port(0);
        chosen.set_conn_count(0);
        for (const ServerInfo& info : CServerManager::getHinstance()->getAllServers()) {
            if (info.conn_count() >= 0) {
                chosen = info;
                break;
            }
        }
    }
    setCurrentSelectServer(chosen);
}

void CLoginView::_onShowServerList(engine::Node* sender) {
    CServerListView* list = CServerListView::getHinstance();
    list->setTouchPriority(Dialog::kDefaultTouchPriority);
    list->show();
}

void CLoginView::_onStartGame(engine::Node* sender) {
    // The notice list comes with the entry: its handler must be registered by then.
    CSystemNotice::getHinstance();
    CGameSdk* sdk = CGameSdk::getHinstance();
    // Set before doLogin, so that even an immediate answer finds its callback.
    sdk->setLoginSuccessCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CLoginView::_onSdkLoginSuccess)));
    sdk->doLogin();
}

bool CLoginView::connectedToTarget() const {
    // Host and port must both match, and the host is compared as text, so the same machine under
    // another name counts as a different server. The port is narrowed to 16 bits just as it is for
    // ConnectServer.
    return NetServer::isConnected() && NetServer::lastAddress() == m_target.host() &&
           NetServer::lastPort() == static_cast<std::uint16_t>(m_target.port());
}

void CLoginView::_onSdkLoginSuccess(engine::Node* sender) {
    std::int64_t member = 0;
    if (!CGameSdk::getHinstance()->getMemberIdValue(member)) return;  // refused and logged by the SDK
    // Must be set before either path below, since onConnectOk returns at once without it.
    m_awaitingConnect = true;
    if (connectedToTarget()) {
        // Shown before onConnectOk, which hides it again if the member id can no longer be read.
        CWaiting::getHinstance()->show(CWaiting::kRequestTimeout);
        onConnectOk();
        return;
    }
    // Whatever is open (the gate's connection during a list refetch) gives way to the target server.
    CGameLog("%s,%d", m_target.host().c_str(), m_target.port());
    CWaiting::getHinstance()->show(CWaiting::kRequestTimeout);
    // The callback is in place before the connection is opened, so its success cannot be missed.
    CMessageDispatch::getHinstance()->setConnectCall(
        engine::CallFunc::create(this, ENGINE_CALLFUNC(CLoginView::onConnectOk)));
    NetServer::ConnectServer(m_target.host().c_str(), static_cast<std::uint16_t>(m_target.port()));
}

void CLoginView::onConnectOk() {
    // The connect callback stays set: only the connection this login asked for sends it, and only to
    // the target (never to the gate, whose connection a list refetch may have opened meanwhile).
    if (!m_awaitingConnect || !connectedToTarget()) return;
    // Cleared before sending, so a second connect event returns at the check above and one start
    // sends one login.
    m_awaitingConnect = false;
    CGameSdk* sdk = CGameSdk::getHinstance();
    std::int64_t member = 0;
    // Read again because connecting takes time and the id may be gone by now; the busy indicator
    // must then not stay up.
    if (!sdk->getMemberIdValue(member)) {
        if (CWaiting::m_this != nullptr) CWaiting::m_this->hide();
        return;
    }
    net_protocol::C2PLoginVostrik login;
    login.set_member_id(member);
    login.set_token(sdk->getToken());
    // Naming the awaited reply marks it as pending, which is what handleLoginSuccess checks before
    // it accepts an answer.
    CNetRequest::send(kMsgC2PLoginVostrik, login, kMsgP2CLogin);
}

void CLoginView::handleLoginSuccess(net_protocol::P2CLogin& msg) {
    // Only the answer of a login sent on this connection: one before it would enter a role the account
    // may never have owned.
    if (!CNetRequest::isPending(kMsgP2CLogin)) {
        CGameLog("%d without a login pending, ignored", kMsgP2CLogin);
        return;
    }
    // Logging off sets this flag to true for its own close; from here on a lost connection counts
    // as unexpected again.
    CPublicDataManager::getHinstance()->setExpectedDisconnect(false);
    // Account and server are saved only now, so a failed login leaves the previously stored ones
    // untouched. The saved server is the one _onServerListGetSuccess prefers next time.
    settings::setUsername(m_accountName);
    settings::setPassword(m_passwordHash);
    settings::LastServer last;
    last.name = m_target.name();
    last.ip = m_target.host();
    last.port = m_target.port();
    last.id = m_target.id();
    settings::setLastServer(last);
    settings::flush();

    // An account with a role goes straight into the game; one without goes to role creation.
    if (msg.has_role()) {
        entry::enterGameAs(msg.role());
        return;
    }
    CNetRequest::afterReply([] {
        // The scene is looked up when this runs rather than captured, so nothing happens if it has
        // gone in the meantime.
        if (CLoginScene::m_this != nullptr) CLoginScene::m_this->switchToView(CRoleCreate::getHinstance());
    });
}
