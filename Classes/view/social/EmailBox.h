#pragma once
// The mail dialog, shared by the social view and the nearby players' panel: write to a player, read a
// player's mail and answer it, or read a system mail and take its attachments.

#include <cstdint>
#include <string>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "uicontroll/Dialog.h"

class CIconContainer;
class GUIButton;
class GUILabelFont;
class UIEditBox;

class CEmailBox : public Dialog, public CSingleton<CEmailBox> {
public:
    enum Mode { kReadOnly = 0, kWrite = 1, kReadPlayer = 2, kReadSystem = 3 };
    enum ButtonTag { kCloseTag = 0, kSendTag = 1, kReplyTag = 2, kTakeTag = 3 };
    static constexpr int kSlots = 3;
    static constexpr int kMaxText = 205;

    CEmailBox();
    ~CEmailBox() override;

    // The settings the caller makes before show().
    void setReceiverRoleId(std::uint64_t roleId) { m_receiver = roleId; }
    std::uint64_t getReceiverRoleId() const { return m_receiver; }
    void setMailId(std::uint64_t mailId) { m_mailId = mailId; }
    std::uint64_t getMailId() const { return m_mailId; }
    void setEditable(bool editable) { m_editable = editable; }
    void setMode(int mode) { m_mode = mode; }
    int getMode() const { return m_mode; }
    void setName(const std::string& name);
    void setContent(const std::string& text);
    std::string getContent() const;
    // The first hidden slot shows the template's picture and count.
    void addAttackTemplateId(int templateId, int count);
    void setHideCallback(engine::CallFuncN* callback);

    // Prepared and shown: a new mail to `roleId`.
    void openToWrite(std::uint64_t roleId, const std::string& name);
    // Prepared and shown: the mail as its row lists it (the caller marks it read).
    void openToRead(const net_protocol::Mail& mail, const std::string& sender);

    void onEnter() override;
    void onExit() override;
    void hide() override;
    void _onButton(engine::Node* button);
    void _onSendMailResult(net_protocol::G2CSendMail& msg);
    void _onAttachmentResult(net_protocol::G2CGetMailAttachment& msg);

    GUIButton* getButton(int tag) const;
    UIEditBox* getTextField() const { return m_text; }
    GUILabelFont* getNameLabel() const { return m_name; }
    CIconContainer* getSlot(int i) const { return i >= 0 && i < kSlots ? m_slots[i] : nullptr; }

private:
    std::uint64_t m_receiver = 0;
    std::uint64_t m_mailId = 0;
    bool m_editable = true;
    int m_mode = kWrite;
    engine::CallFuncN* m_hideCallback = nullptr;  // retained
    GUILabelFont* m_name = nullptr;
    UIEditBox* m_text = nullptr;
    CIconContainer* m_slots[kSlots] = {nullptr, nullptr, nullptr};
    GUIButton* m_close = nullptr;
    GUIButton* m_send = nullptr;
    GUIButton* m_reply = nullptr;
    GUIButton* m_take = nullptr;
};
