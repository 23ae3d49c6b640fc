#include "view/main/HomeView.h"
#include "TextFormat.h"

#include "protocol/MsgCodes.h"
#include "Net/NetServer.h"
#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/TouchableSprite.h"
#include "view/achieve/AchieveView.h"
#include "view/main/MainScene.h"
#include "view/main/MessageTip.h"
#include "view/main/SystemNotice.h"
#include "view/social/SocialView.h"

CHomeView::CHomeView() {
    init();
    setKeypadEnabled(true);
    // The social and achievement views take answers addressed to the hub: they must exist first.
    CSocialView::getHinstance();
    CAchieveView::getHinstance();

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg, 0);

    m_giftBox = TouchableSprite::create("lipinhe.png");
    m_giftBox->m_scaleOnPress = true;
    m_giftBox->setPosition(win.width - 230, 120);
    m_giftBox->setTouchEndCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CHomeView::_onGiftBox)));
    m_giftBox->setVisible(false);
    addChild(m_giftBox, 2);

    m_messageTip = CMessageTip::getHinstance();
    m_messageTip->setPosition(370, win.height - 170);
    m_messageTip->setCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CHomeView::_onMessageTip)));
    if (m_messageTip->getParent() != nullptr) m_messageTip->removeFromParentAndCleanup(false);
    addChild(m_messageTip, 2);

    // The server's notices (made at login, so that the entry's notice list reaches it).
    CSystemNotice* notice = CSystemNotice::getHinstance();
    if (notice->getParent() != nullptr) notice->removeFromParentAndCleanup(false);
    notice->setPosition(win.width - 470, win.height - 130);
    addChild(notice, 2);

    if (engine::Sprite* npc = CTools::createSprite("ui/loading/npc.png")) {
        npc->setPosition(243, 284);
        addChild(npc, 1);
        addWelcome(npc);
    }
}

void CHomeView::addWelcome(engine::Node* npc) {
    // A speech bubble right of the figure, its tail at the figure's mouth: on the figure itself the
    // text would hide the face and the body behind it.
    constexpr float kTailTipX = 232, kTailTipY = 178;  // in the figure picture
    constexpr float kTail = 10, kPadX = 18, kPadY = 14;
    m_welcome = GUILabelFont::create(tableString("huanyinghuilai"), "", 30);
    m_welcome->setColor(engine::Color3B(255, 255, 255));
    m_welcome->setDimensions(320, 0);
    const engine::Size text = m_welcome->getContentSize();
    m_welcome->setPosition(kTailTipX + kTail + kPadX + text.width / 2, kTailTipY + kPadY + text.height / 2);
    npc->addChild(m_welcome, 1);
    m_bubble = CTools::createScale9("qipao.png");
    m_bubble->setContentSize(engine::Size(text.width + kTail + 2 * kPadX, text.height + 2 * kPadY));
    m_bubble->setAnchorPoint(engine::Vec2(0, 0));
    m_bubble->setPosition(kTailTipX, kTailTipY);
    npc->addChild(m_bubble, 0);
}

CHomeView::~CHomeView() {}

void CHomeView::onEnter() {
    engine::Layer::onEnter();
    // No busy indicator: the page is usable while the list is on its way.
    NetServer::Send(kMsgC2GGetAllMail);
}

void CHomeView::setNewMessageCount(int count) { m_messageTip->setCount(count); }

void CHomeView::setBoxVisible(bool visible) { m_giftBox->setVisible(visible); }

void CHomeView::clearNewMsgState() {
    setNewMessageCount(0);
    setBoxVisible(false);
}

void CHomeView::_onGiftBox(engine::Node*) {
    if (CMainScene::m_this != nullptr) CMainScene::m_this->switchToView(kAchieveView);
}

void CHomeView::_onMessageTip(engine::Node*) {
    setBoxVisible(false);
    // The social view opens on its mailbox.
    CSocialView::getHinstance()->showRecvView();
    if (CMainScene::m_this != nullptr) CMainScene::m_this->switchToView(kSocialView);
}
