/*
 * Provides one reusable mail dialog that writes, reads, answers and collects attachments,
 * depending on a mode. The opening methods store receiver, mail id, texts and mode, then show the
 * dialog; onEnter turns the mode into the one action button that is visible, so the settings have
 * to be made before show. Button presses send requests to the server, and the replies close the
 * dialog and report the result. The attachment slots use their own visibility as the mark of being
 * filled, which is why they are hidden again between mails.
 */
#include "view/social/EmailBox.h"

#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "TextFormat.h"
#include "Tools.h"
#include "data/PublicDataManager.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/ResultBox.h"
#include "uicontroll/UIEditBox.h"
#include "Net/NetRequest.h"
#include "view/characters/IconContainer.h"
#include "view/social/SocialUi.h"

using namespace net_protocol;

namespace {
const engine::Size kPanel(360, 410);
}

CEmailBox::CEmailBox() {
    init();
    initWithBg("dakuangkuangbeijing.png", engine::Color4B(0, 0, 0, 200));
    setBgSize(kPanel.width, kPanel.height);
    engine::Node* bg = getBg();

    engine::Scale9Sprite* nameBox = CTools::createScale9("qiaokelikuang.png");
    nameBox->setPosition(105, 360);
    bg->addChild(nameBox);
    m_name = socialui::label("", 25, engine::Color3B(255, 165, 0));
    m_name->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_name->setPosition(nameBox->getContentSize().width / 2, nameBox->getContentSize().height / 2);
    nameBox->addChild(m_name);

    engine::Scale9Sprite* textBox = CTools::createScale9("daojuzhi.png");
    // As tall as the field above its bottom margin, so a long text stays inside.
    textBox->setContentSize(engine::Size(310, 250));
    textBox->setPosition(kPanel.width / 2, kPanel.height / 2);
    bg->addChild(textBox);
    m_text = UIEditBox::create("", 20, 250, 200, 1);
    m_text->setColor(engine::Color3B(0, 0, 0));
    m_text->setEnableCursor(false);
    m_text->setMaxCharCount(kMaxText);
    m_text->setPosition(25, 30);
    m_text->setTouchPriority(controlPriority());
    textBox->addChild(m_text);
    // Slot positions are 90 apart, centred on 167.
    const float slotX[kSlots] = {77, 167, 257};
    for (int i = 0; i < kSlots; ++i) {
        m_slots[i] = CIconContainer::create();
        m_slots[i]->setScale(0.85f);
        m_slots[i]->setPosition(slotX[i], 65);
        // Hidden means free: addAttackTemplateId fills the first slot it finds hidden.
        m_slots[i]->setVisible(false);
        textBox->addChild(m_slots[i]);
    }

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* buttons = engine::Node::create();
    buttons->setPosition(win.width / 2, win.height / 2);
    addChild(buttons, 1);
    m_close = GUIButton::create("xiaoxiaolan.png", "xiaoxiaolan2.png", "xiaoguanbi.png", "xiaoguanbi.png");
    m_close->setTag(kCloseTag);
    m_close->setPosition(-100, -160);
    m_send = GUIButton::create("xiaoxiaohong.png", "xiaoxiaohong2.png", "fasong.png", "fasong.png");
    m_send->setTag(kSendTag);
    m_reply = GUIButton::create("xiaoxiaohong.png", "xiaoxiaohong2.png", "huifu.png", "huifu.png");
    m_reply->setTag(kReplyTag);
    m_take = GUIButton::create("xiaoxiaohong.png", "xiaoxiaohong2.png", "lingqu.png", "lingqu.png");
    m_take->setTag(kTakeTag);
    // Send, reply and take share one spot, so no more than one of them may be visible at a time;
    // onEnter sees to that by mode.
    for (GUIButton* b : {m_send, m_reply, m_take}) b->setPosition(100, -160);
    for (GUIButton* b : {m_close, m_send, m_reply, m_take}) {
        b->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CEmailBox::_onButton)));
        b->setTouchPriority(controlPriority());
        buttons->addChild(b);
    }

    CGameMsgHandlerManager* registry = CGameMsgHandlerManager::getHinstance();
    // Both handlers are registered with this object as owner, which lets the destructor remove
    // them with one call.
    registry->Register<CEmailBox, kMsgG2CSendMail, G2CSendMail>(this, &CEmailBox::_onSendMailResult);
    registry->Register<CEmailBox, kMsgG2CGetMailAttachment, G2CGetMailAttachment>(
        this, &CEmailBox::_onAttachmentResult);
}

CEmailBox::~CEmailBox() {
    // The handlers point at this object and must go before it does; when the registry no longer
    // exists there is nothing to remove.
    if (CGameMsgHandlerManager* registry = CGameMsgHandlerManager::m_this) registry->UnregisterOwner(this);
    uictl::replaceCallback(m_hideCallback, nullptr);
}

void CEmailBox::setName(const std::string& name) { m_name->updateData(name); }
void CEmailBox::setContent(const std::string& text) { m_text->setString(text); }
std::string CEmailBox::getContent() const { return m_text->getString(); }

void CEmailBox::setHideCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_hideCallback, callback);
}

GUIButton* CEmailBox::getButton(int tag) const {
    switch (tag) {
        case kCloseTag:
            return m_close;
        case kSendTag:
            return m_send;
        case kReplyTag:
            return m_reply;
        case kTakeTag:
            return m_take;
    }
    return nullptr;
}

// Uses the next free slot, so the slots fill from the left in call order. When all three are taken
// the attachment is not shown. A count of 0 or less shows the picture without a number.
void CEmailBox::addAttackTemplateId(int templateId, int count) {
    for (CIconContainer* slot : m_slots) {
        if (slot->isVisible()) continue;
        slot->setIcon(CPublicDataManager::getHinstance()->getItemIconById(templateId), false);
        slot->setCount(count);
        slot->setCountVisible(count > 0);
        slot->setVisible(true);
        return;
    }
}

void CEmailBox::openToWrite(std::uint64_t roleId, const std::string& name) {
    setName(name);
    setReceiverRoleId(roleId);
    // No mail is being read, so the id of an earlier one must not stay behind.
    setMailId(0);
    setContent("");
    setMode(kWrite);
    setEditable(true);
    show();
}

void CEmailBox::openToRead(const Mail& mail, const std::string& sender) {
    setReceiverRoleId(mail.sender_role_id());
    setEditable(false);
    setMailId(mail.mail_id());
    setName(sender);
    // Cleared first, since only hidden slots can be filled and another mail's attachments would
    // otherwise hold their places.
    for (CIconContainer* slot : m_slots) slot->setVisible(false);
    if (mail.mail_type() == kMailTypeNormal) {
        setContent(mail.content());
        setMode(kReadPlayer);
    } else {
        // Other kinds of mail do not show their own content: the text is looked up by type number,
        // type n under the key "mailType" followed by n.
        setContent(tableString("mailType" + std::to_string(static_cast<int>(mail.mail_type()))));
        const int ids[kSlots] = {mail.template_id1(), mail.template_id2(), mail.template_id3()};
        const int counts[kSlots] = {mail.count1(), mail.count2(), mail.count3()};
        bool any = false;
        for (int i = 0; i < kSlots; ++i) {
            // Ids of 0 or less are unused places and leave no gap: with ids 0, 7 and 9, item 7
            // goes into the first slot and 9 into the second, and the mode becomes kReadSystem.
            // With none above 0 the mail is kReadOnly and has just the close button.
            if (ids[i] <= 0) continue;
            any = true;
            addAttackTemplateId(ids[i], counts[i]);
        }
        // Any attachment can be taken: a system mail with one or two (the bag's overflow) keeps them
        // otherwise for ever.
        setMode(any ? kReadSystem : kReadOnly);
    }
    show();
}

void CEmailBox::onEnter() {
    Dialog::onEnter();
    // The stored settings reach the widgets only here, so changing mode or editability on a dialog
    // already on screen has no visible effect by itself.
    m_text->setEnable(m_editable);
    m_send->setVisible(m_mode == kWrite);
    m_reply->setVisible(m_mode == kReadPlayer);
    m_take->setVisible(m_mode == kReadSystem);
}

void CEmailBox::onExit() {
    // Leaves the slots free for the next opening; openToWrite does not clear them itself.
    for (CIconContainer* slot : m_slots) slot->setVisible(false);
    m_text->loseFocus();
    Dialog::onExit();
}

// The close and send buttons and both server replies end here. The caller's callback runs after
// the dialog's own hiding, and a sent mail passes through on the button and again on the reply.
void CEmailBox::hide() {
    Dialog::hide();
    if (m_hideCallback != nullptr) uictl::runCallback(m_hideCallback, this, this);
}

void CEmailBox::_onButton(engine::Node* button) {
    if (button == nullptr) return;
    switch (button->getTag()) {
        case kCloseTag:
            hide();
            return;
        case kSendTag: {
            // Copied before hide, which runs the caller's callback and could let the field change.
            const std::string text = getContent();
            hide();
            // An empty mail just closes the dialog; no request is sent.
            if (text.empty()) return;
            C2GSendMail msg;
            msg.set_receiver_role_id(m_receiver);
            msg.set_content(text);
            CNetRequest::send(kMsgC2GSendMail, msg, kMsgG2CSendMail);
            return;
        }
        case kReplyTag:
            // The receiver stays the sender of the mail being read.
            setContent("");
            // The dialog is already on screen and onEnter will not run again, so the fields and
            // the widgets are switched to writing by hand.
            m_editable = true;
            m_mode = kWrite;
            m_text->setEnable(true);
            m_reply->setVisible(false);
            m_send->setVisible(true);
            return;
        case kTakeTag: {
            // The dialog stays open until the reply arrives; _onAttachmentResult closes it.
            C2GGetMailAttachment msg;
            msg.set_mail_id(m_mailId);
            CNetRequest::send(kMsgC2GGetMailAttachment, msg, kMsgG2CGetMailAttachment);
            return;
        }
    }
}

void CEmailBox::_onSendMailResult(G2CSendMail& msg) {
    const int result = msg.result();
    // The closure holds only the number, not msg or this, and looks the box up again when it runs,
    // so it does not depend on either still existing. The result is shown even if the box is gone.
    CNetRequest::afterReply([result] {
        if (CEmailBox* box = CEmailBox::m_this) box->hide();
        uictl::showResultBox("mailfasongjieguo", result);
    });
}

void CEmailBox::_onAttachmentResult(G2CGetMailAttachment& msg) {
    const int result = msg.result();
    CNetRequest::afterReply([result] {
        // Closed on failure as well as success, so another try means opening the mail again.
        if (CEmailBox* box = CEmailBox::m_this) box->hide();
        uictl::showResultBox("huoqufujian", result);
    });
}
